import { betrag, esc, briefkopf, fussBank, menge, seite, runden } from './grund.mjs';

// A trade supplier's invoice that grants its business customers a discount on
// the whole order: the items add up to a subtotal, the discount with its
// percentage is taken off it ("abzgl. Gewerberabatt 5 %"), now and then a
// second one after it, and the net amount after them carries the VAT. The
// discount's amount is printed with a minus before or behind it (then without
// its currency) or bare behind "abzgl."; the totals stand in a block of their
// own, the percentages in a column of their own or not, or as the last rows
// of the item table.
const HAENDLER = ['Baustoffhandel Kersting GmbH', 'Fliesen & Naturstein Rauh KG', 'Holzfachmarkt Oberland GmbH', 'Farben Lorenz e.K.'];
const WARE = [['Zementsack 25 kg', 'Sack'], ['Fliesenkleber flexibel 25 kg', 'Sack'], ['Konstruktionsholz 60x120', 'm'],
  ['Dispersionsfarbe weiß 12,5 l', 'Eimer'], ['Gipskartonplatte 12,5 mm', 'Stk.'], ['Dämmplatte WLG 035', 'm²'],
  ['Silikon sanitär transparent', 'Kart.'], ['Schraubenset Edelstahl', 'Pck.']];
const RABATTE = ['Gewerberabatt', 'Firmenkundenrabatt', 'Nachlass', 'Sonderrabatt', 'Objektrabatt', 'Handwerkerrabatt'];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(HAENDLER);
  for (const p of re.positionen) {
    [p.text, p.einheit] = r.wahl(WARE);
    p.satz = 19;
  }
  re.zwischen = re.positionen.reduce((s, p) => s + p.netto, 0);
  // One discount, or a second on the same subtotal ("Objektrabatt 5 %", "Sonderrabatt 2 %").
  const worte = r.ja(0.3) ? [r.wahl(RABATTE.slice(0, 3)), r.wahl(RABATTE.slice(3))] : [r.wahl(RABATTE)];
  re.rabatte = worte.map((wort) => {
    const prozent = r.wahl([2, 3, 5, 8, 10]);
    return { wort, prozent, betrag: runden((re.zwischen * prozent) / 100) };
  });
  re.netto = re.zwischen - re.rabatte.reduce((s, x) => s + x.betrag, 0);
  re.steuern = [{ satz: 19, basis: re.netto, steuer: runden((re.netto * 19) / 100) }];
  re.steuer = re.steuern[0].steuer;
  re.brutto = re.netto + re.steuer;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p, i) => `<tr><td>${i + 1}</td><td>${esc(p.artikel)}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const form = r.zahl(0, 2);
  const rabattBetrag = (c) => [`-${betrag(c)}`, `${betrag(c)}-`, `- ${betrag(c)}`][form];
  const abzgl = form === 0 || r.ja(0.5) ? r.wahl(['abzgl. ', 'abzüglich ', '']) : 'abzgl. ';
  const inTabelle = r.ja(0.3);
  const spalte = !inTabelle && r.ja(0.4);
  const euro = r.ja(0.5) ? ' €' : '';
  const netto = r.wahl(['Netto', 'Nettobetrag', 'Summe netto', 'Warenwert netto']);
  const ust = r.wahl(['MwSt. 19 %', 'zzgl. 19 % USt.', 'Umsatzsteuer 19 %', '+ 19 % MwSt.']);
  const brutto = r.wahl(['Endbetrag', 'Rechnungsbetrag', 'Gesamtbetrag', 'Zu zahlen']);
  const zeile = (label, prozent, wert, fett = false) => {
    const w = wert.endsWith('-') ? wert : `${wert}${euro}`;
    const text = `${label}${prozent ? ` ${prozent}` : ''}`;
    const inhalt = inTabelle
      ? `<td colspan="4"></td><td colspan="2">${text}</td><td class="r">${w}</td>`
      : spalte
        ? `<td>${label}</td><td class="r">${prozent}</td><td class="r">${w}</td>`
        : `<td>${text}</td><td class="r">${w}</td>`;
    return `<tr${fett ? ' class="fett"' : ''}>${inhalt}</tr>`;
  };
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 12mm; }
     .adr { margin: 6mm 0 10mm 0; }
     .summen { width: 95mm; } .fett td { font-weight: bold; border-top: 1px solid #444; }
     th, td.r { white-space: nowrap; }`,
    `<div class="blatt">
${briefkopf(v, k)}
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>
${zeilen}${inTabelle ? '' : '</table>\n<table class="summen">'}
${zeile('Zwischensumme', '', betrag(re.zwischen))}
${re.rabatte.map((x) => zeile(`${abzgl}${x.wort}`, `${x.prozent} %`, rabattBetrag(x.betrag))).join('\n')}
${zeile(netto, '', betrag(re.netto), true)}
${zeile(spalte ? ust.replace(' 19 %', '') : ust, spalte ? '19 %' : '', betrag(re.steuer))}
${zeile(brutto, '', betrag(re.brutto), true)}
</table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'summe_gewerberabatt', html, anpassen, nummer: (r) => `${r.zahl(24, 26)}${r.zahl(10000, 99999)}`, satz: { anzahl: [3, 7], art: 'waren' } };

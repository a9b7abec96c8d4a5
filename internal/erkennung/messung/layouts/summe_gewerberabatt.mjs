import { betrag, esc, fussBank, menge, seite, anschriftZeilen, runden } from './grund.mjs';

// A trade supplier's invoice that grants its business customers a discount on
// the whole order: the items add up to a subtotal, the discount with its
// percentage is taken off it in the totals block ("abzgl. Gewerberabatt 5 %"),
// the net amount after it carries the VAT. The discount's amount is printed
// with a minus before or behind it (then without its currency) or bare
// behind "abzgl.", its percentage in the label or in a column of its own.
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
  const zwischen = re.positionen.reduce((s, p) => s + p.netto, 0);
  const prozent = r.wahl([2, 3, 5, 8, 10]);
  re.rabatt = { wort: r.wahl(RABATTE), prozent, betrag: runden((zwischen * prozent) / 100), zwischen };
  re.netto = zwischen - re.rabatt.betrag;
  re.steuern = [{ satz: 19, basis: re.netto, steuer: runden((re.netto * 19) / 100) }];
  re.steuer = re.steuern[0].steuer;
  re.brutto = re.netto + re.steuer;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const rb = re.rabatt;
  const zeilen = re.positionen
    .map((p, i) => `<tr><td>${i + 1}</td><td>${esc(p.artikel)}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const form = r.zahl(0, 2);
  const rabattBetrag = [`-${betrag(rb.betrag)}`, `${betrag(rb.betrag)}-`, `- ${betrag(rb.betrag)}`][form];
  const abzgl = form === 0 || r.ja(0.5) ? r.wahl(['abzgl. ', 'abzüglich ', '']) : 'abzgl. ';
  const spalte = r.ja(0.4);
  const euro = r.ja(0.5) ? ' €' : '';
  const netto = r.wahl(['Netto', 'Nettobetrag', 'Summe netto', 'Warenwert netto']);
  const ust = r.wahl(['MwSt. 19 %', 'zzgl. 19 % USt.', 'Umsatzsteuer 19 %', '+ 19 % MwSt.']);
  const brutto = r.wahl(['Endbetrag', 'Rechnungsbetrag', 'Gesamtbetrag', 'Zu zahlen']);
  const zeile = (label, prozent, wert, fett = false) => {
    const w = wert.endsWith('-') ? wert : `${wert}${euro}`;
    const inhalt = spalte
      ? `<td>${label}</td><td class="r">${prozent}</td><td class="r">${w}</td>`
      : `<td>${label}${prozent ? ` ${prozent}` : ''}</td><td class="r">${w}</td>`;
    return `<tr${fett ? ' class="fett"' : ''}>${inhalt}</tr>`;
  };
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 12mm; }
     .adr { margin: 6mm 0 10mm 0; }
     .summen { width: 95mm; } .fett td { font-weight: bold; border-top: 1px solid #444; }
     th, td.r { white-space: nowrap; }`,
    `<div class="blatt">
<div class="kopf"><div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>
${zeilen}</table>
<table class="summen">
${zeile('Zwischensumme', '', betrag(rb.zwischen))}
${zeile(`${abzgl}${rb.wort}`, `${rb.prozent} %`, rabattBetrag)}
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

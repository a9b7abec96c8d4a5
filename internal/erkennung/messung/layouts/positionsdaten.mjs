import { betrag, esc, ibanGruppen, seite } from './grund.mjs';

// E-invoice as a viewing toolkit prints it: every datum a "Label: Wert" pair
// named as the standard's terms name it, the parties under "Verkäufer" and
// "Käufer/Leistungsempfänger" with their number, name, a postal address over
// several lines and the VAT id; the items under "Positionsdaten", each a
// block of two pairs per row (position number and article number,
// description, quantity and unit or the quantity with its unit, price and
// rate, net amount), or headed by its number and name with the pairs below;
// then the totals, the VAT breakdown per rate and the payment data, each
// under its own heading, worded in one of the ways such toolkits word them.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const mitWaehrung = r.ja(0.5);
  const zahl = (c) => `${betrag(c)}${mitWaehrung ? ' EUR' : ''}`;
  const euro = r.ja(0.5);
  const geld = (c) => (euro ? `${betrag(c)} EUR` : betrag(c));
  const mengeGetrennt = r.ja(0.5);
  // Some toolkits head each block with its number and name instead of a
  // "Pos.-Nr." pair (chosen from the record, as the draws here run alike).
  const nummerKopf = Number(re.kundennummer) % 5 < 2;
  const paar = (l, w) => `<td class="l">${l}:</td><td>${w}</td>`;
  const zeile = (l, w) => `<tr>${paar(l, w)}</tr>`;
  const anschrift = (p, abteilung) =>
    [...(abteilung ? [esc(abteilung)] : []), esc(p.strasse), `${p.plz} ${esc(p.ort)}`, 'DE'].join('<br>');
  const bloecke = re.positionen
    .map((p) => {
      const m = p.menge.toFixed(2).replace('.', ',');
      const mengeZeile = mengeGetrennt
        ? `<tr>${paar('Menge', m)}${paar('Einheit', esc(p.einheit))}</tr>`
        : `<tr>${paar('Menge', `${m} ${esc(p.einheit)}`)}<td></td><td></td></tr>`;
      if (nummerKopf) {
        // The block headed by its number and the item's name, the pairs indented below.
        return `<table class="pos">
<tr><td class="nr">${p.nr}</td><td colspan="4"><b>${esc(p.text)}</b></td></tr>
<tr><td></td>${paar('Artikel-Nr.', p.artikel)}${paar('Menge', `${m} ${esc(p.einheit)}`)}</tr>
<tr><td></td>${paar('Einzelpreis (netto)', geld(p.preis))}${paar('USt.-Satz', `${p.satz},00 %`)}</tr>
<tr><td></td>${paar('Gesamtpreis (netto)', geld(p.netto))}<td></td><td></td></tr>
</table>`;
      }
      return `<table class="pos">
<tr>${paar('Pos.-Nr.', p.nr)}${paar('Artikel-Nr.', p.artikel)}</tr>
<tr>${paar('Bezeichnung', esc(p.text))}<td></td><td></td></tr>
${mengeZeile}
<tr>${paar('Einzelpreis (netto)', geld(p.preis))}${paar('USt.-Satz', `${p.satz},00 %`)}</tr>
<tr>${paar('Gesamtpreis (netto)', geld(p.netto))}<td></td><td></td></tr>
</table>`;
    })
    .join('');
  const steuern = re.steuern
    .map((s) => `<table class="kv abschnitt">
${zeile('Umsatzsteuerkategorie', 'S')}
${zeile('Umsatzsteuersatz', `${s.satz},00 %`)}
${zeile('Steuerbasisbetrag', zahl(s.basis))}
${zeile('Steuerbetrag', zahl(s.steuer))}
</table>`)
    .join('');
  const tage = r.wahl([14, 30]);
  // Section headings as the toolkits word them.
  const [summenTitel, steuerTitel, zahlungTitel] = [
    r.wahl(['Gesamtbeträge', 'Summen', 'Rechnungssummen', 'Beträge der Rechnung']),
    r.wahl(['Aufschlüsselung der Umsatzsteuer', 'Steueraufschlüsselung', 'Umsatzsteueraufschlüsselung']),
    r.wahl(['Zahlungsdaten', 'Zahlungsinformationen', 'Zahlungsanweisungen']),
  ];
  return seite(
    `.kopf { font-size: 13pt; font-weight: bold; margin: 4mm 0 1.5mm 0; border-bottom: 1px solid #777; }
     .kv td, .pos td { padding: 0.4mm 1.5mm; } .kv td.l { width: 60mm; color: #333; }
     .pos { margin-bottom: 3mm; border: 1px solid #bbb; page-break-inside: avoid; }
     .pos td.l { width: 38mm; color: #333; } .pos td.nr { width: 8mm; font-weight: bold; } .abschnitt { margin-bottom: 2mm; }`,
    `<div class="blatt">
<h1>Rechnung</h1>
<table class="kv">
${zeile('Rechnungsnummer', re.nummer)}
${zeile('Rechnungsdatum', re.datum.de)}
${zeile('Rechnungsart', 'Handelsrechnung (380)')}
${zeile('Währung', 'EUR')}
</table>
<div class="kopf">Verkäufer</div>
<table class="kv">
${zeile('Nummer', `L${r.zahl(1000, 9999)}`)}
${zeile('Name', esc(v.name))}
${zeile('Anschrift', anschrift(v, ''))}
${v.ustIdNr ? zeile('USt.-Id.-Nr.', v.ustIdNr) : ''}
${zeile('Steuernummer', v.steuernummer)}
</table>
<div class="kopf">Käufer/Leistungsempfänger</div>
<table class="kv">
${zeile('Nummer', re.kundennummer)}
${zeile('Name', esc(k.name))}
${zeile('Anschrift', anschrift(k, re.abteilung))}
</table>
<div class="kopf">Positionsdaten</div>
${bloecke}
<div class="kopf">${summenTitel}</div>
<table class="kv">
${zeile('Summe der Nettobeträge aller Positionen', zahl(re.netto))}
${zeile('Gesamtbetrag ohne Umsatzsteuer', zahl(re.netto))}
${zeile('Gesamtbetrag der Umsatzsteuer', zahl(re.steuer))}
${zeile('Gesamtbetrag einschließlich Umsatzsteuer', zahl(re.brutto))}
${zeile('Fälliger Zahlungsbetrag', zahl(re.brutto))}
</table>
<div class="kopf">${steuerTitel}</div>
${steuern}
<div class="kopf">${zahlungTitel}</div>
<table class="kv">
${zeile('Zahlungsart', 'Überweisung (58)')}
${zeile('Kontoinhaber', esc(v.name))}
${zeile('IBAN', ibanGruppen(re.iban))}
${zeile('BIC', `${re.bank.slice(0, 4).toUpperCase()}DEXX`)}
${zeile('Zahlungsbedingungen', `Zahlbar innerhalb von ${tage} Tagen ohne Abzug.`)}
</table>
</div>`,
  );
}

export default { name: 'positionsdaten', html, nummer: (r) => `RE-${r.zahl(2022, 2025)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 7], saetze: [19, 7] } };

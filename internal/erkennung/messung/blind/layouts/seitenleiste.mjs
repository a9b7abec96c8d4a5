// A designer's invoice template: a coloured column down the right edge holds
// the seller (name, address, contacts), the invoice data (number, date, due
// date, customer number, period of service) and the bank and tax data, each
// under a small capital heading; the main column at the left has the
// recipient under "Rechnung an", a large title, a short greeting, the items
// "Leistung | Menge | Einheit | Einzelpreis | Gesamt" with long descriptions
// that wrap in the narrow column, the amounts with "EUR" after them, and the
// totals; no footer.
import { betrag, datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { summen, wahrheit } from './gemeinsam.mjs';

const STUDIOS = ['Studio Kranich Kommunikationsdesign', 'Pixelgarten Webentwicklung GmbH', 'Lichtwerk Fotografie & Film', 'Formfaktor Produktdesign GmbH'];
const LEISTUNGEN = [
  ['Konzeption und Gestaltung der Startseite inklusive zweier Korrekturschleifen', 'Std.', 7500, 11000],
  ['Umsetzung responsives Theme für das bestehende Redaktionssystem', 'Std.', 7000, 9500],
  ['Fotoproduktion im Studio, Halbtagespauschale', 'Pauschal', 45000, 90000],
  ['Bildbearbeitung und Freisteller', 'Stk.', 800, 2500],
  ['Nutzungsrecht Bildmaterial, zeitlich unbegrenzt, Print und Online', 'Pauschal', 30000, 150000],
  ['Hosting Premium inklusive täglicher Sicherung', 'Monat', 1900, 4900],
  ['Abstimmungstermin beim Kunden vor Ort', 'Std.', 6000, 9000],
  ['Druckdaten Geschäftsausstattung (Briefbogen, Visitenkarte)', 'Pauschal', 18000, 42000],
];

function beleg(r) {
  const name = r.wahl(STUDIOS);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const liste = [];
  for (const [text, einheit, von, bis] of LEISTUNGEN) {
    if (!r.ja(0.45) && liste.length > 0) continue;
    const menge = einheit === 'Std.' ? r.zahl(2, 60) / 2 : einheit === 'Stk.' ? r.zahl(5, 40) : einheit === 'Monat' ? r.zahl(1, 12) : 1;
    const preis = r.zahl(von / 100, bis / 100) * 100 + (einheit === 'Stk.' ? r.wahl([0, 50]) : 0);
    liste.push({ text, einheit, menge, preis, netto: runden(menge * preis), satz: 19 });
  }
  const s = summen(liste);
  const nummer = r.wahl([`${d.iso.slice(0, 4)}-${String(r.zahl(1, 250)).padStart(3, '0')}`, `#${r.zahl(1000, 1999)}`, `INV-${r.zahl(100, 999)}`]);
  const konto = iban(r);
  const ust = ustId(r);
  const tag = new Date(`${d.iso}T12:00:00Z`);
  tag.setUTCDate(tag.getUTCDate() + r.wahl([7, 14, 30]));
  const faellig = tag.toISOString().slice(0, 10).split('-').reverse().join('.');
  const re = { nummer, datum: d, verkaeufer: { name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen: liste };
  const menge = (m) => String(m).replace('.', ',');
  const block = (titel, inhalt) => `<div class="block"><div class="titel">${titel}</div>${inhalt}</div>`;
  const html = seite(
    `body { font-family: 'Lato', sans-serif; font-size: 9pt; }
.blatt { padding: 0; display: flex; min-height: 297mm; }
.haupt { width: 138mm; padding: 18mm 8mm 20mm 18mm; } .leiste { width: 72mm; background: #203a43; color: #eef; padding: 18mm 8mm; font-size: 8.5pt; }
.leiste .name { font-size: 13pt; font-weight: bold; margin-bottom: 8mm; line-height: 1.25; } .block { margin-bottom: 7mm; line-height: 1.45; }
.titel { font-size: 7pt; letter-spacing: 1.5px; text-transform: uppercase; color: #9cc; margin-bottom: 1mm; }
.an { margin-top: 22mm; line-height: 1.4; } .an .titel { color: #888; } h1 { font-size: 26pt; font-weight: 300; margin: 14mm 0 6mm 0; }
th { font-size: 7.5pt; text-transform: uppercase; color: #555; } td { border-bottom: 1px solid #e5e5e5; }
.summen { width: 75mm; } .summen td { border: none; } .summen .gross td { font-size: 11pt; font-weight: bold; border-top: 2px solid #203a43; }`,
    `<div class="blatt">
<div class="haupt">
<div class="an"><div class="titel">Rechnung an</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1>
<p>Vielen Dank für die gute Zusammenarbeit. Für die erbrachten Leistungen berechnen wir:</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>
${liste.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}&nbsp;EUR</td><td class="r">${betrag(p.netto)}&nbsp;EUR</td></tr>`).join('')}
</table>
<table class="summen">
<tr><td>Summe netto</td><td class="r">${betrag(s.netto)} EUR</td></tr>
${s.steuern.map((t) => `<tr><td>zzgl. Umsatzsteuer ${t.satz} %</td><td class="r">${betrag(t.steuer)} EUR</td></tr>`).join('')}
<tr class="gross"><td>Gesamt</td><td class="r">${betrag(s.brutto)} EUR</td></tr>
</table>
<p>Bitte überweisen Sie den Gesamtbetrag bis zum ${faellig} unter Angabe der Rechnungsnummer.</p>
</div>
<div class="leiste">
<div class="name">${esc(name)}</div>
${block('Anschrift', `${esc(strasse)}<br>${plz} ${esc(ort)}`)}
${block('Kontakt', `Tel. 0${r.zahl(30, 999)} ${r.zahl(100000, 9999999)}<br>hallo@${esc(name.split(' ')[1].toLowerCase())}.de`)}
${block('Rechnungsnummer', esc(nummer))}
${block('Rechnungsdatum', d.de)}
${block('Fällig am', faellig)}
${block('Kundennummer', `${r.zahl(100, 999)}`)}
${block('Bankverbindung', `${esc(r.wahl(['GLS Bank', 'Sparkasse', 'Volksbank']))}<br>IBAN ${ibanGruppen(konto)}`)}
${block('Steuerdaten', `USt-IdNr. ${ust}<br>St.-Nr. ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`)}
</div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'seitenleiste', beleg };

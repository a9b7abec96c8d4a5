import { betrag, esc, ibanGruppen, runden, seite } from './grund.mjs';

// A service provider's billing by time sheet: the letterhead with the
// provider's name over a line of contact data, the place and date of the
// letter at the right ("Hamburg, 14.03.2025"), the invoice number and the
// period of service in the text; a table "Datum | Tätigkeit | Std. | Satz |
// Betrag", one row per working day, the hours in a column headed by their
// unit and the hourly rate with its currency sign; the sum of the hours
// below the table; a due date in the payment line.
const TAETIGKEITEN = [
  'Entwicklung Modul Auftragsverwaltung', 'Abstimmung mit der Fachabteilung', 'Fehleranalyse Schnittstelle',
  'Tests und Dokumentation', 'Workshop vor Ort', 'Konzeption Datenmodell', 'Einrichtung Testumgebung',
  'Code-Review und Nacharbeiten', 'Migration der Altdaten', 'Projektbesprechung (Video)',
];

function tag(iso, plus) {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + plus);
  return d;
}
const de = (d) => `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.${d.getUTCFullYear()}`;

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  // Every row is hours at one hourly rate: the record follows the sheet.
  const satz = r.wahl([6500, 7500, 8500, 9000, 9500, 11000]);
  const start = -r.zahl(20, 40);
  let versatz = start;
  for (const p of re.positionen) {
    versatz += r.zahl(1, 3);
    p.tag = de(tag(re.datum.iso, versatz));
    p.text = r.wahl(TAETIGKEITEN);
    p.einheit = 'Std.';
    p.menge = r.zahl(1, 18) / 2;
    p.preis = satz;
    p.netto = runden(p.menge * satz);
    p.satz = 19;
  }
  re.netto = re.positionen.reduce((s, p) => s + p.netto, 0);
  const steuer = runden((re.netto * 19) / 100);
  re.steuern = [{ satz: 19, basis: re.netto, steuer }];
  re.steuer = steuer;
  re.brutto = re.netto + steuer;
  const stunden = re.positionen.reduce((s, p) => s + p.menge, 0);
  const h = (x) => x.toFixed(2).replace('.', ',');
  const von = de(tag(re.datum.iso, start));
  const bis = de(tag(re.datum.iso, versatz));
  const faellig = de(tag(re.datum.iso, r.wahl([14, 30])));
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.tag}</td><td>${esc(p.text)}</td><td class="r">${h(p.menge)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  return seite(
    `.kopf { border-bottom: 2px solid #335; padding-bottom: 2mm; margin-bottom: 3mm; }
     .kopf .n { font-size: 18pt; color: #335; }
     .kopf .z { font-size: 7.5pt; color: #444; }
     .an { height: 40mm; margin-top: 8mm; }
     .ort { text-align: right; margin-bottom: 6mm; }
     td.s { border-top: 1px solid #444; font-weight: bold; }`,
    `<div class="blatt">
<div class="kopf"><div class="n">${esc(v.name)}</div>
<div class="z">${r.wahl(['IT-Beratung und Softwareentwicklung', 'Beratung · Entwicklung · Schulung', 'Freiberuflicher Berater'])}</div>
<div class="z">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · Tel. 0${r.zahl(150, 179)} ${r.zahl(1000000, 9999999)}</div></div>
<div class="an">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="ort">${esc(v.ort)}, ${re.datum.de}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Leistungszeitraum: ${von} – ${bis}<br>
Für die im Leistungszeitraum erbrachten Leistungen stelle ich Ihnen gemäß Stundennachweis in Rechnung:</p>
<table><tr><th>Datum</th><th>Tätigkeit</th><th class="r">Std.</th><th class="r">Satz</th><th class="r">Betrag</th></tr>
${zeilen}
<tr><td class="s"></td><td class="s">Summe Stunden</td><td class="r s">${h(stunden)}</td><td class="s"></td><td class="r s">${betrag(re.netto)} €</td></tr></table>
<table class="summen">
<tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
</table>
<p>Bitte überweisen Sie den Gesamtbetrag bis zum ${faellig} ohne Abzug auf das unten genannte Konto.<br>
Mit freundlichen Grüßen<br><br>${esc(v.name)}</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}</div>
<div>Steuernummer ${v.steuernummer}<br>USt-IdNr. ${v.ustIdNr}</div>
<div>Bankverbindung: ${esc(re.bank)}<br>${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default { name: 'stundennachweis', html, nummer: (r) => `${r.zahl(2022, 2025)}-${String(r.zahl(1, 400)).padStart(4, '0')}`, satz: { anzahl: [4, 14], art: 'leistung', person: true } };

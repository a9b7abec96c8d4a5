import { betrag, esc, ibanGruppen, PERSONEN, seite, runden } from './grund.mjs';
import { sollGenau } from './pos_hilfe.mjs';

// A doctor's private fee note to a patient by the fee schedule: the practice
// at the top, the patient in the window, "Rechnung Nr." and date, the
// diagnosis; one row per service and day, "Datum | GOÄ-Nr. | Leistung |
// Faktor | Betrag €", in some practices with "Anzahl" before the factor
// (the amount then covers all of them); the total without VAT under the
// exemption note. The factor is no quantity, the schedule's number no text.
const PRAXEN = [['Dr. med. Sabine Adler', 'Fachärztin für Innere Medizin'], ['Dr. med. Felix Hartung', 'Facharzt für Orthopädie'],
  ['Dr. med. Miriam Schäfer', 'Fachärztin für Dermatologie'], ['Praxis Dr. med. Lukas Brenner', 'Allgemeinmedizin']];
const GOAE = [['1', 'Beratung, auch telefonisch', 466], ['5', 'Symptombezogene Untersuchung', 466], ['7', 'Vollständige körperliche Untersuchung', 933],
  ['250', 'Blutentnahme mittels Spritze', 233], ['410', 'Ultraschalluntersuchung eines Organs', 1166], ['651', 'Elektrokardiographische Untersuchung', 1476],
  ['3511', 'Untersuchung eines Körpermaterials', 291], ['34', 'Erörterung einer lebensverändernden Erkrankung', 1749], ['200', 'Verband', 245]];
const FAKTOREN = [10, 18, 23, 35];

function anpassen(re, r) {
  const [name, fach] = r.wahl(PRAXEN);
  re.verkaeufer.name = name;
  re.fach = fach;
  let patient = r.wahl(PERSONEN);
  while (name.endsWith(patient)) patient = r.wahl(PERSONEN);
  re.kaeufer.name = patient;
  re.mitAnzahl = r.ja(0.5);
  const n = re.positionen.length;
  re.positionen = Array.from({ length: n }, (_, i) => {
    const [nr, text, punkte] = r.wahl(GOAE);
    const faktor = nr.length >= 3 && r.ja(0.5) ? 18 : r.wahl(FAKTOREN);
    const menge = re.mitAnzahl && r.ja(0.3) ? r.zahl(2, 3) : 1;
    const einzel = runden((punkte * faktor) / 10);
    return { nr: String(i + 1), goae: nr, text, einheit: '', menge, faktor, tag: r.zahl(1, 28), preis: einzel, netto: menge * einzel, satz: 0 };
  });
  re.steuern = [];
  re.netto = re.positionen.reduce((s, p) => s + p.netto, 0);
  re.steuer = 0;
  re.brutto = re.netto;
  re.verkaeufer.ustIdNr = '';
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3, 6);
  const faktor = (f) => (f / 10).toFixed(1).replace('.', ',');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${String(p.tag).padStart(2, '0')}.${monat}</td><td>${p.goae}</td><td>${esc(p.text)}</td>${re.mitAnzahl ? `<td class="r">${p.menge}</td>` : ''}<td class="r">${faktor(p.faktor)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.oben { display: flex; justify-content: space-between; margin-bottom: 10mm; } .praxis { text-align: right; font-size: 8.5pt; }`,
    `<div class="blatt">
<div class="oben"><div style="margin-top:18mm"><span class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</span><br>${r.wahl(['Herrn', 'Frau'])}<br>${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="praxis"><b style="font-size:11pt">${esc(v.name)}</b><br>${esc(re.fach)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<h1>Privatärztliche Rechnung</h1>
<table style="width:auto"><tr><td>Rechnung Nr.</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr>
<tr><td>Patient</td><td>${esc(k.name)}, geb. ${String(r.zahl(1, 28)).padStart(2, '0')}.0${r.zahl(1, 9)}.19${r.zahl(40, 99)}</td></tr>
<tr><td>Diagnose</td><td>${r.wahl(['Lumbago', 'Hypertonie', 'Kontaktekzem', 'Gastritis'])}</td></tr></table><br>
<table><tr><th>Datum</th><th>GOÄ-Nr.</th><th>Leistung</th>${re.mitAnzahl ? '<th class="r">Anzahl</th>' : ''}<th class="r">Faktor</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p class="klein">Ärztliche Heilbehandlungen sind gemäß § 4 Nr. 14 UStG von der Umsatzsteuer befreit.</p>
<p>Bitte überweisen Sie den Betrag innerhalb von 30 Tagen unter Angabe der Rechnungsnummer.</p>
<div class="fuss"><div>${esc(v.name)}<br>${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}</div><div>Steuernummer ${v.steuernummer}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div></div>
</div>`,
  );
}

export default { name: 'beleg_arzt', html, soll: sollGenau, anpassen, einheit: false, nummer: (r) => `${r.zahl(2022, 2025)}/${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 8], art: 'leistung' } };

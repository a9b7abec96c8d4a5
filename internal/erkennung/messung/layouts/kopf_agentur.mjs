import { betrag, esc, ibanGruppen, menge, PERSONEN, seite, summenBlock, summenWorte, vermerkt } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// An event agency's invoice: the agency's brand as a logo with a claim, its
// legal name with the legal form only in the return line and the footer; the
// subject names the event with its date ("Ihre Veranstaltung … am …"), the
// data block at the right carries the event date or the period of the event
// beside the invoice date, sometimes above it; the buyer's window address may
// start with the contact person above the firm.
const AGENTUREN = [
  ['eventwerk', 'Erlebnisse mit System', 'Eventwerk Nord GmbH'],
  ['Bühne frei!', 'Veranstaltungstechnik & Catering', 'Bühne frei Veranstaltungsservice GmbH & Co. KG'],
  ['festraum', 'Tagungen · Feiern · Messen', 'Festraum Eventagentur UG (haftungsbeschränkt)'],
  ['Glanzlicht Events', 'Ihre Feier in guten Händen', 'Glanzlicht Events OHG'],
];
const ANLAESSE = ['Sommerfest', 'Weihnachtsfeier', 'Jubiläumsfeier', 'Kundentag', 'Betriebsausflug', 'Messeauftritt'];
const LEISTUNG = [['Moderation', 'Std.'], ['Tontechnik inkl. Aufbau', 'Psch.'], ['Buffet pro Person', 'Pers.'],
  ['Servicepersonal', 'Std.'], ['Dekoration Festsaal', 'Psch.'], ['Fotobox mit Betreuung', 'Tag'], ['Bühnenmiete', 'Tag']];

function anpassen(re, r) {
  const [marke, claim, name] = r.wahl(AGENTUREN);
  re.marke = marke;
  re.claim = claim;
  re.verkaeufer.name = name;
  re.anlass = r.wahl(ANLAESSE);
  re.person = r.ja(0.5) ? `${r.wahl(['Frau', 'Herrn'])} ${r.wahl(PERSONEN)}` : '';
  for (const p of re.positionen) {
    const [text, einheit] = r.wahl(LEISTUNG);
    p.text = text;
    p.einheit = einheit;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const form = r.wahl(['punkt', 'punkt', 'kurz', 'lang-de']);
  const event = verschoben(re.datum.iso, -r.zahl(2, 20));
  const zweiTage = r.ja(0.4);
  const eventText = zweiTage
    ? `${datumIn(event, 'punkt')} – ${datumIn(verschoben(event, 1), 'punkt')}`
    : datumIn(event, form);
  const email = vermerkt(re, 'email', `info@${v.name.split(' ')[0].toLowerCase().replace(/[^a-z]/g, '')}.de`);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const eventZeile = `<tr><td>${zweiTage ? 'Zeitraum' : r.wahl(['Veranstaltung am', 'Veranstaltungsdatum', 'Eventdatum', 'Datum der Veranstaltung'])}</td><td>${eventText}</td></tr>`;
  const datumZeile = `<tr><td>${r.wahl(['Rechnungsdatum', 'Datum'])}</td><td>${datumIn(re.datum.iso, form)}</td></tr>`;
  const nummerZeile = `<tr><td>${r.wahl(['Rechnungsnummer', 'Rechnung Nr.', 'Re.-Nr.'])}</td><td>${re.nummer}</td></tr>`;
  const daten = r.ja(0.5) ? [nummerZeile, eventZeile, datumZeile] : [eventZeile, nummerZeile, datumZeile];
  return seite(
    `.logo { font-size: 20pt; font-weight: bold; color: #a03; }
     .claim { font-size: 8pt; color: #666; margin-bottom: 10mm; }
     .oben { display: flex; justify-content: space-between; height: 50mm; }
     .ruecksende { font-size: 6.5pt; text-decoration: underline; margin-bottom: 3mm; white-space: nowrap; }
     .info td { padding: 0.4mm 1.5mm; font-size: 8.5pt; }
     .betreff { font-weight: bold; margin: 4mm 0; }`,
    `<div class="blatt">
<div class="logo">${esc(re.marke)}</div>
<div class="claim">${esc(re.claim)}</div>
<div class="oben">
<div><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${re.person ? `${esc(re.person)}<br>` : ''}${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="info" style="width:75mm">${daten.join('')}
<tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td></tr>
</table>
</div>
<h1>Rechnung</h1>
<div class="betreff">Ihre Veranstaltung „${esc(re.anlass)}“ am ${datumIn(event, 'punkt')}</div>
<p>${re.person ? `Sehr geehrte${re.person.startsWith('Frau') ? ' Frau' : 'r Herr'} ${esc(re.person.split(' ').pop())},` : 'Sehr geehrte Damen und Herren,'}<br>
vielen Dank für Ihren Auftrag. Für unsere Leistungen berechnen wir Ihnen:</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div>Geschäftsführung: ${esc(r.wahl(PERSONEN))}<br>${v.ustIdNr ? `USt-IdNr.: ${v.ustIdNr}` : `Steuer-Nr.: ${v.steuernummer}`}<br>${esc(email)}</div>
<div>${esc(re.bank)}<br>IBAN: ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default { name: 'kopf_agentur', html, anpassen, nummer: (r) => `${r.zahl(2023, 2025)}-${r.zahl(1000, 1999)}`, satz: { anzahl: [2, 5], art: 'leistung' } };

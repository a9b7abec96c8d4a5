import { betrag, esc, ibanGruppen, menge, PERSONEN, seite, vermerkt } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// A hairdresser's or beauty salon's invoice printed like a till receipt on a
// narrow centred column: the salon's name as the head, the owner or the
// operating company only at the foot; "Bon-Nr." or "Beleg-Nr." as the number,
// the appointment with its time of day ("Termin: … 10:30 Uhr") and the date of
// the print at the foot beside the invoice date; the firm billed after
// "Rechnung an:" with a salutation ("Firma …") or a person above it.
const SALONS = [
  ['Salon Haarmonie', 'Haarmonie Friseur GmbH', 'Inh. Sophie Adler'],
  ['Schnittpunkt', 'Schnittpunkt Coiffeur & Kosmetik GmbH', 'Geschäftsführerin Jana Roth'],
  ['Beauty Lounge Lindental', 'Lindental Kosmetik UG (haftungsbeschränkt)', 'Geschäftsführer Felix Hartung'],
  ['Kamm & Schere', 'Kamm & Schere Friseure OHG', 'Inh. Miriam Schäfer und Lukas Brenner'],
];
const LEISTUNG = [['Styling Fotoshooting', 'Psch.'], ['Make-up Bühne', 'Pers.'], ['Haarschnitt Herren', 'Stück'],
  ['Hochsteckfrisur', 'Stück'], ['Maniküre', 'Stück'], ['Pflegeshampoo 250 ml', 'Stück'], ['Visagistin vor Ort', 'Std.']];

function anpassen(re, r) {
  const [salon, name, inhaber] = r.wahl(SALONS);
  re.salon = salon;
  re.verkaeufer.name = name;
  re.inhaber = inhaber;
  re.adressform = r.wahl(['firma', 'person', 'schlicht']);
  for (const p of re.positionen) {
    const [text, einheit] = r.wahl(LEISTUNG);
    p.text = text;
    p.einheit = einheit;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const uhr = () => `${String(r.zahl(8, 18)).padStart(2, '0')}:${r.wahl(['00', '15', '30', '45'])}`;
  const termin = verschoben(re.datum.iso, -r.zahl(0, 6));
  const gedruckt = verschoben(re.datum.iso, r.zahl(1, 9));
  const telefon = vermerkt(re, 'telefon', `0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}`);
  const an = re.adressform === 'firma' ? `Firma<br>${esc(k.name)}`
    : re.adressform === 'person' ? `${esc(r.wahl(PERSONEN))}<br>${esc(k.name)}` : esc(k.name);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.klein ? '<tr><td colspan="2">Kein Ausweis der Umsatzsteuer (§ 19 UStG)</td></tr>'
    : re.steuern.map((s) => `<tr><td>MwSt ${s.satz} % auf ${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`).join('');
  const kopfDaten = [
    `${r.wahl(['Bon-Nr.', 'Beleg-Nr.', 'Bon'])} ${re.nummer}`,
    `Datum: ${datumIn(re.datum.iso, r.wahl(['punkt', 'kurz']))}`,
  ];
  if (r.ja(0.5)) kopfDaten.reverse();
  return seite(
    `.bon { width: 125mm; margin: 0 auto; font-size: 9pt; }
     .mitte { text-align: center; }
     .salon { font-size: 16pt; font-weight: bold; }
     .strich { border-top: 1px dashed #444; margin: 2mm 0; }
     .bon table td { padding: 0.6mm 1mm; }`,
    `<div class="blatt"><div class="bon">
<div class="mitte"><div class="salon">${esc(re.salon)}</div>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}<br>Tel. ${telefon}</div>
<div class="strich"></div>
<div class="mitte"><b>RECHNUNG</b></div>
<div>${kopfDaten.join('<br>')}<br>Termin: ${datumIn(termin, 'punkt')} ${uhr()} Uhr</div>
<div class="strich"></div>
<div>Rechnung an:<br>${an}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="strich"></div>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis</th><th class="r">Betrag</th></tr>${zeilen}</table>
<div class="strich"></div>
<table>
<tr><td>Netto</td><td class="r">${betrag(re.netto)}</td></tr>
${steuer}
<tr><td><b>SUMME EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>
</table>
<div class="strich"></div>
<div class="mitte">Vielen Dank für Ihren Besuch!<br>Bitte überweisen Sie den Betrag innerhalb von 10 Tagen.</div>
<div class="strich"></div>
<div class="mitte klein">${esc(v.name)} · ${esc(re.inhaber)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}<br>${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}<br>Kasse 1 · ${datumIn(gedruckt, 'punkt')} ${uhr()}</div>
</div></div>`,
  );
}

export default { name: 'kopf_salon', html, anpassen, nummer: (r) => `${r.zahl(1000, 99999)}`, satz: { anzahl: [1, 4], art: 'leistung' } };

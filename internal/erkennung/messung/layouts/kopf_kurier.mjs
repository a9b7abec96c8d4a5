import { betrag, esc, ibanGruppen, menge, seite, summenBlock, summenWorte } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// A courier's invoice: the letter dated beside its place without a label,
// the number under its label; the pick-up with its date and time of day in
// the subject, and the accounting program's print stamp (date and time of the
// print) in the footer.
const KURIERE = ['Blitzkurier Stadtlogistik GmbH', 'Radbote Kurierdienst e.K.', 'Express Nord Transporte GmbH & Co. KG'];
const FAHRTEN = [['Direktfahrt Stadtgebiet', 'Fahrt'], ['Wartezeit', 'Min.'], ['Expresszuschlag', 'Psch.'],
  ['Overnight-Sendung', 'Stk.'], ['Kilometerpauschale Umland', 'km']];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(KURIERE);
  for (const p of re.positionen) [p.text, p.einheit] = r.wahl(FAHRTEN);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeit = () => `${String(r.zahl(0, 23)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}`;
  const abholung = datumIn(verschoben(re.datum.iso, -r.zahl(1, 6)), 'punkt');
  const druck = datumIn(verschoben(re.datum.iso, r.zahl(0, 40)), 'punkt');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.marke { font-size: 15pt; font-weight: bold; margin-bottom: 10mm; }
     .oben { display: flex; justify-content: space-between; height: 46mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 2mm; }
     .stempel { position: absolute; left: 25mm; bottom: 4mm; font-size: 6.5pt; color: #666; }`,
    `<div class="blatt">
<div class="marke">${esc(v.name)}</div>
<div class="oben">
<div><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div style="text-align:right">${esc(v.ort)}, ${datumIn(re.datum.iso, r.wahl(['punkt', 'lang-de']))}</div>
</div>
<h1>Rechnung</h1>
<p>${r.wahl(['Rechnungs-Nr.:', 'Rechnungsnummer:'])} ${re.nummer}<br>
Abholung am ${abholung} um ${zeit()} Uhr, Auftrag ${r.zahl(10000, 99999)}</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div>${v.ustIdNr ? `USt-IdNr.: ${v.ustIdNr}<br>` : ''}Steuernummer: ${v.steuernummer}</div>
<div>${esc(re.bank)}<br>IBAN: ${ibanGruppen(re.iban)}</div>
</div>
<div class="stempel">Datum: ${druck} Zeit: ${zeit()}:${String(r.zahl(0, 59)).padStart(2, '0')} · Seite 1/1</div>
</div>`,
  );
}

export default { name: 'kopf_kurier', html, anpassen, nummer: (r) => `K${r.zahl(100000, 999999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

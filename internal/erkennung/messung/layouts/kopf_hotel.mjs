import { betrag, esc, ibanGruppen, menge, runden, seite, vermerkt } from './grund.mjs';

// A hotel's invoice for a company's guest: the house's name as a centred
// logo, the operating company with its legal form only in the footer; the
// company's address in the window under a return-address line that names the
// house; stay data in two columns (room, arrival, departure, guest), the
// number behind "Rechnung Nr." and the front-office stamp "Datum: … Zeit: …"
// of the day of printing over the table, VAT at 7 % for the rooms and 19 %
// for the rest.
const HAEUSER = [
  ['Hotel Seeblick', 'Seeblick Hotelbetriebs GmbH'], ['Landhotel Eichenhof', 'Eichenhof Gastronomie GmbH & Co. KG'],
  ['Parkhotel Lindental', 'Lindental Hotel GmbH'], ['Hotel Hafenkante', 'Hafenkante Beherbergung GmbH'],
];
const LEISTUNG = [['Übernachtung Einzelzimmer', 'Nacht', 7], ['Übernachtung Doppelzimmer', 'Nacht', 7],
  ['Frühstück', 'Stück', 19], ['Parkplatz', 'Tag', 19], ['Tagungspauschale', 'Tag', 19], ['Minibar', 'Stück', 19]];
const GAESTE = ['Jana Roth', 'Tobias Wendt', 'Miriam Schäfer', 'Lukas Brenner'];

const tag = (iso, plus) => {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + plus);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.${d.getUTCFullYear()}`;
};

function anpassen(re, r) {
  const [haus, firma] = r.wahl(HAEUSER);
  re.haus = haus;
  re.verkaeufer.name = firma;
  for (const p of re.positionen) {
    const [text, einheit, satz] = r.wahl(LEISTUNG);
    p.text = text;
    p.einheit = einheit;
    p.satz = satz;
  }
  re.steuern = [];
  for (const satz of [...new Set(re.positionen.map((p) => p.satz))].sort((a, b) => b - a)) {
    const basis = re.positionen.filter((p) => p.satz === satz).reduce((s, p) => s + p.netto, 0);
    re.steuern.push({ satz, basis, steuer: runden((basis * satz) / 100) });
  }
  re.steuer = re.steuern.reduce((s, t) => s + t.steuer, 0);
  re.brutto = re.netto + re.steuer;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const nacht = r.zahl(1, 5);
  const zeit = `${String(r.zahl(6, 22)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuern = re.steuern
    .map((s) => `<tr><td>MwSt. ${s.satz} % auf ${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)} €</td></tr>`)
    .join('');
  return seite(
    `.logo { text-align: center; font-size: 20pt; font-variant: small-caps; letter-spacing: 2px; margin-bottom: 2mm; }
     .unter { text-align: center; font-size: 7.5pt; color: #555; margin-bottom: 12mm; }
     .oben { display: flex; justify-content: space-between; height: 45mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 3mm; text-decoration: underline; }
     .aufenthalt td { padding: 0.3mm 1.5mm; font-size: 8.5pt; }
     .stempel { font-size: 8pt; margin: 6mm 0 2mm 0; }`,
    `<div class="blatt">
<div class="logo">${esc(re.haus)}</div>
<div class="unter">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · Telefon ${vermerkt(re, 'telefon', `0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}`)}</div>
<div class="oben">
<div><div class="ruecksende">${esc(re.haus)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="aufenthalt" style="width:75mm">
<tr><td>Zimmer</td><td>${r.zahl(101, 420)}</td></tr>
<tr><td>Gast</td><td>${esc(r.wahl(GAESTE))}</td></tr>
<tr><td>Anreise</td><td>${tag(re.datum.iso, -nacht)}</td></tr>
<tr><td>Abreise</td><td>${re.datum.de}</td></tr>
</table>
</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<div class="stempel">Datum: ${re.datum.de} Zeit: ${zeit} · Kasse ${r.zahl(1, 4)} · Bediener ${r.zahl(10, 99)}</div>
<table><tr><th>Leistung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">MwSt.</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:95mm"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>${steuern}
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Der Betrag wurde mit Kreditkarte beglichen. Vielen Dank für Ihren Aufenthalt.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div>Amtsgericht ${esc(v.ort)} HRB ${r.zahl(1000, 99999)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default { name: 'kopf_hotel', html, anpassen, nummer: (r) => String(r.zahl(100000, 999999)), satz: { anzahl: [2, 5], art: 'leistung' } };

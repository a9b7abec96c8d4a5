import { betrag, esc, ibanGruppen, menge, seite, summenBlock, summenWorte, vermerkt } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// A wine estate's invoice in the manner of a letter: the estate's name
// centred in spaced capitals with its place and founding year, the legal name
// with the legal form only in the footer; the letter date as a line of town
// and date ("Deidesheim, 3. März 2024") above a letter-spaced title, the
// number on a line of its own under the title, the delivery date in the text.
const GUETER = [
  ['Weingut Brenner', 'Weingut Brenner GmbH & Co. KG', 'Deidesheim'],
  ['Weingut Hartung', 'Hartung Wein und Sekt GmbH', 'Bernkastel-Kues'],
  ['Weinhof am Sonnenhang', 'Weinhof am Sonnenhang Adler KG', 'Radebeul'],
  ['Domäne Lindental', 'Domäne Lindental Weinbau GmbH', 'Eltville'],
];
const WEINE = [['2022er Riesling trocken 0,75 l', 'Fl.'], ['2021er Spätburgunder 0,75 l', 'Fl.'], ['Winzersekt brut 0,75 l', 'Fl.'],
  ['Weinprobe mit Führung', 'Pers.'], ['Präsentkarton 3er', 'Stück'], ['2023er Grauburgunder 0,75 l', 'Fl.']];

function anpassen(re, r) {
  const [gut, name, ort] = r.wahl(GUETER);
  re.gut = gut;
  re.verkaeufer.name = name;
  re.verkaeufer.ort = ort;
  for (const p of re.positionen) {
    const [text, einheit] = r.wahl(WEINE);
    p.text = text;
    p.einheit = einheit;
  }
}

const gesperrt = (s) => s.split('').join(' ');

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const lieferung = verschoben(re.datum.iso, -r.zahl(1, 10));
  const telefon = vermerkt(re, 'telefon', `0${r.zahl(6000, 6999)} ${r.zahl(1000, 9999)}`);
  const email = vermerkt(re, 'email', `wein@${re.gut.split(' ').pop().toLowerCase()}.de`);
  const ortsdatum = `${esc(v.ort)}, ${r.wahl(['', 'den '])}${datumIn(re.datum.iso, r.wahl(['lang-de', 'lang-de', 'punkt']))}`;
  const titel = r.ja(0.5) ? `<h1 style="letter-spacing: 5pt">RECHNUNG</h1>` : `<h1>${gesperrt('RECHNUNG')}</h1>`;
  const nummer = `${r.wahl(['Nr.', 'Rechnungsnummer:', 'Nummer'])} ${re.nummer}`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.gut { text-align: center; font-size: 17pt; letter-spacing: 3pt; }
     .unter { text-align: center; font-size: 8pt; color: #555; margin-bottom: 10mm; }
     .oben { height: 45mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 3mm; }
     .ortsdatum { text-align: right; margin: 6mm 0; }`,
    `<div class="blatt">
<div class="gut">${esc(re.gut.toUpperCase())}</div>
<div class="unter">seit ${r.zahl(1780, 1950)} · ${esc(v.ort)} · Tel. ${telefon} · ${esc(email)}</div>
<div class="oben"><div class="ruecksende">${esc(re.gut)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="ortsdatum">${ortsdatum}</div>
${titel}
<div style="margin-bottom:4mm">${nummer}</div>
<p>für unsere Lieferung vom ${datumIn(lieferung, 'punkt')} erlauben wir uns zu berechnen:</p>
<table><tr><th>Artikel</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Wir danken für Ihren Auftrag und wünschen viel Freude mit unseren Weinen.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `Steuernummer ${v.steuernummer}`}<br>Betriebsnummer ${r.zahl(100000, 999999)}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default { name: 'kopf_weingut', html, anpassen, nummer: (r) => `${r.zahl(23, 25)}/${String(r.zahl(1, 999)).padStart(4, '0')}`, satz: { anzahl: [2, 6], art: 'waren' } };

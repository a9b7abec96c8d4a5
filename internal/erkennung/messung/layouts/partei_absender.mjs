import { betrag, esc, ibanGruppen, menge, seite, summenBlock, summenWorte } from './grund.mjs';

// A trade's letter whose letterhead, return line and window stand close
// together: the letterhead names the firm either by its brand in large type
// right over the return line (nearly touching it, the window's first line
// close below) or by its full legal name in a narrow block at the top right,
// where a long legal form wraps ("… GmbH & Co." over "KG"). The return line
// is small print with middle dots; the window follows a few points below it.
// The header data stand in a block at the right as labels without colons and
// values set flush right far from them ("Datum        05.05.2024").
const BETRIEBE = [
  ['Glaserei Brockmann', 'Glaserei Brockmann GmbH', 'marke'],
  ['Glas-Wenning', 'Glas-Wenning GmbH & Co. KG', 'rechts'],
  ['Mineralöle Heinsen', 'Mineralöle Heinsen GmbH & Co. KG', 'rechts'],
  ['Elektro Vossmann', 'Vossmann Elektrogroßhandel GmbH & Co. KG', 'rechts'],
  ['Dachdeckerei Ortmann', 'Dachdeckerei Ortmann e.K.', 'marke'],
  ['Steinmetz Kolbe', 'Natursteinwerk Kolbe GmbH', 'marke'],
];
const KOPFLABELS = [
  ['Rechnung', 'Datum', 'Kunde', 'Auftrag'],
  ['Rechnungs-Nr.', 'Datum', 'Kunden-Nr.', 'Auftrags-Nr.'],
  ['Beleg', 'Belegdatum', 'Kunde', 'Auftrag'],
];

function anpassen(re, r) {
  const [marke, name, kopf] = r.wahl(BETRIEBE);
  re.marke = marke;
  re.verkaeufer.name = name;
  re.kopf = kopf;
  re.labels = r.wahl(KOPFLABELS);
  re.auftrag = `${r.wahl(['WA', 'AU', 'K'])} ${r.zahl(100000, 999999)}`;
}

// A legal name in a narrow block: the last word of a long legal form on a line of its own.
function umbrochen(name) {
  const m = /^(.*) (KG|OHG)$/.exec(name);
  return m && name.length > 24 ? `${esc(m[1])}<br>${esc(m[2])}` : esc(name);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [lNr, lDatum, lKunde, lAuftrag] = re.labels;
  const absender = `${esc(r.ja(0.5) ? v.name : re.marke)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const kopfdaten = `<table class="daten">
<tr><td>${lNr}</td><td class="r">${re.nummer}</td></tr>
<tr><td>${lDatum}</td><td class="r">${re.datum.de}</td></tr>
<tr><td>${lKunde}</td><td class="r">${re.kundennummer}</td></tr>
<tr><td>${lAuftrag}</td><td class="r">${re.auftrag}</td></tr>
</table>`;
  const fenster = `<div class="ruecksende">${absender}</div>
<div class="fenster">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>`;
  const oben =
    re.kopf === 'marke'
      ? `<div class="oben"><div><div class="marke">${esc(re.marke)}</div>${fenster}</div>${kopfdaten}</div>`
      : `<div class="oben"><div style="padding-top:14mm">${fenster}</div>
<div><div class="rechts"><b>${umbrochen(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Tel. 0${r.zahl(200, 999)} ${r.zahl(10000, 99999)}</div>${kopfdaten}</div></div>`;
  return seite(
    `.marke { font-size: 16pt; font-weight: bold; margin: 6mm 0 0 0; line-height: 1.05; }
     .oben { display: flex; justify-content: space-between; align-items: flex-start; min-height: 62mm; }
     .ruecksende { font-size: 6.5pt; line-height: 1.1; margin-bottom: 0.3mm; }
     .fenster { line-height: 1.25; }
     .rechts { width: 46mm; font-size: 10pt; margin-bottom: 8mm; }
     .daten { width: 62mm; }
     .daten td { padding: 0.5mm 0; }`,
    `<div class="blatt">
${oben}
<h1>Rechnung</h1>
<p>Wir berechnen Ihnen für die ausgeführten Arbeiten:</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}<br>Amtsgericht ${esc(v.ort)}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default {
  name: 'partei_absender',
  html,
  anpassen,
  nummer: (r) => String(r.zahl(100000, 999999)),
  satz: { anzahl: [2, 5], art: 'gemischt' },
};

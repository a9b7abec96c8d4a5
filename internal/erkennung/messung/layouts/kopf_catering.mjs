import { betrag, esc, fussBank, menge, seite, summenBlock, summenWorte } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// A caterer's invoice: the number in a block of key and value with "vom" as
// the label of its date and the offer it rests on below ("Rechnung" | number,
// "vom" | date, "Angebot" | offer) under the window address or beside it,
// or all in one heading ("Rechnung … vom …"); the event with its own date in
// the subject.
const CATERER = ['Tafelrunde Catering GmbH', 'Kochkunst Events & Catering e.K.', 'Gaumenfreude Partyservice OHG'];
const SPEISEN = [['Fingerfood-Buffet', 'Pers.'], ['Kaffee und Kuchen', 'Pers.'], ['Servicekraft', 'Std.'],
  ['Getränkepauschale', 'Pers.'], ['Geschirrverleih', 'Psch.'], ['Anlieferung und Abholung', 'Psch.']];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(CATERER);
  re.fest = r.wahl(['Sommerfest', 'Firmenjubiläum', 'Weihnachtsfeier', 'Hauptversammlung']);
  re.angebot = `AN-${r.zahl(1000, 9999)}`;
  for (const p of re.positionen) [p.text, p.einheit] = r.wahl(SPEISEN);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const form = r.wahl(['punkt', 'punkt', 'lang-de']);
  const datum = datumIn(re.datum.iso, form);
  const fest = datumIn(verschoben(re.datum.iso, -r.zahl(1, 9)), 'punkt');
  const block = r.ja(0.7)
    ? `<table class="kv"><tr><td>Rechnung</td><td>${re.nummer}</td></tr><tr><td>${r.wahl(['vom', 'vom:'])}</td><td>${datum}</td></tr><tr><td>Angebot</td><td>${re.angebot}</td></tr></table>`
    : `<h1>Rechnung ${re.nummer} vom ${datum}</h1><div>zu unserem Angebot ${re.angebot}</div>`;
  const daneben = block.startsWith('<table') && r.ja(0.75);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.marke { font-size: 18pt; font-style: italic; color: #833; margin-bottom: 10mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 2mm; }
     .oben { display: flex; justify-content: space-between; align-items: flex-start; }
     .fenster { height: 40mm; }
     .kv { width: auto; margin-bottom: 4mm; }
     .kv td { padding: 0.4mm 3mm 0.4mm 0; }
     .betreff { font-weight: bold; margin: 4mm 0; }`,
    `<div class="blatt">
<div class="marke">${esc(v.name)}</div>
<div class="oben"><div class="fenster"><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
${daneben ? block : ''}</div>
${daneben ? '' : block}
<div class="betreff">Ihr ${esc(re.fest)} am ${fest}</div>
<table><tr><th>Leistung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Wir danken für Ihren Auftrag und freuen uns auf das nächste Fest mit Ihnen.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'kopf_catering', html, anpassen, nummer: (r) => `${r.zahl(2023, 2025)}-${r.zahl(100, 999)}`, satz: { anzahl: [2, 5], art: 'leistung', saetze: [19, 7] } };

import { betrag, esc, fussBank, menge, seite, summenBlock, summenWorte } from './grund.mjs';
import { datumIn } from './datumsformen.mjs';

// An agricultural trader's invoice: the co-operative's name over the window
// address; at the right the title as a heading and under it a small table of
// key and value ("Nr." | number, "Datum" | date, customer number, page), in
// either order of number and date.
const HAENDLER = [
  ['Raiffeisen Warengenossenschaft Elbmarsch eG', 'Landhandel · Futter · Dünger'],
  ['Agrarhandel Brockmann GmbH', 'Saatgut und Pflanzenschutz'],
  ['Landhandel Ostheide KG', 'Futtermittel · Brennstoffe · Gartenbedarf'],
];
const WARE = [['Milchleistungsfutter 18/4', 'dt'], ['Kalkammonsalpeter 27 %', 'dt'], ['Saatgut Winterweizen', 'Sack'],
  ['Mineralfutter Rind', 'Sack'], ['Heizöl EL', 'l'], ['Weidezaunpfähle', 'Stk.'], ['Siloplane 12 x 25 m', 'Stk.']];

function anpassen(re, r) {
  const [name, zeile] = r.wahl(HAENDLER);
  re.verkaeufer.name = name;
  re.sparten = zeile;
  for (const p of re.positionen) [p.text, p.einheit] = r.wahl(WARE);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const form = r.wahl(['punkt', 'punkt', 'kurz']);
  const nr = `<tr><td>${r.wahl(['Nr.', 'Nr.:', 'Nummer'])}</td><td>${re.nummer}</td></tr>`;
  const dat = `<tr><td>${r.wahl(['Datum', 'Datum:'])}</td><td>${datumIn(re.datum.iso, form)}</td></tr>`;
  const schluessel = (r.ja(0.6) ? [nr, dat] : [dat, nr]).join('');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.kopf { font-size: 13pt; font-weight: bold; color: #254; }
     .sparten { font-size: 8pt; color: #555; margin-bottom: 12mm; }
     .oben { display: flex; justify-content: space-between; height: 52mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 2mm; }
     .titel { font-size: 16pt; font-weight: bold; letter-spacing: 1pt; margin-bottom: 1mm; }
     .kv td { padding: 0.3mm 2mm 0.3mm 0; font-size: 9pt; }`,
    `<div class="blatt">
<div class="kopf">${esc(v.name)}</div>
<div class="sparten">${esc(re.sparten)}</div>
<div class="oben">
<div><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div style="width:60mm"><div class="titel">${r.wahl(['RECHNUNG', 'Rechnung'])}</div>
<table class="kv" style="width:auto">${schluessel}<tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td></tr><tr><td>Seite</td><td>1 von 1</td></tr></table></div>
</div>
<p>Wir lieferten Ihnen frei Hof:</p>
<table><tr><th>Artikel</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Zahlbar bis zum 15. des Folgemonats ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'kopf_landhandel', html, anpassen, nummer: (r) => String(r.zahl(6000000, 6999999)), satz: { anzahl: [2, 5], art: 'waren', saetze: [19, 7] } };

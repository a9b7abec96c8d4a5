import { betrag, esc, fussBank, menge, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';

// A monthly invoice of a small business whose title names the month only
// ("Rechnung für Februar 2022"): the number stands in the opening sentence,
// beside other numbers of the customer ("für den Monat Februar berechnen wir
// Ihnen mit Rechnung Nr. 2022/202 (Einsteller-Nr. 42) wie folgt:"), the date
// beside the place above it or behind the number in the sentence.
const BETRIEBE = [
  ['Reitanlage Gut Haselhof', 'Einsteller-Nr.', [['Boxenmiete mit Paddock', 'Monat'], ['Heu und Stroh', 'Monat'], ['Weidegang', 'Monat'], ['Hallennutzung', 'Std.']]],
  ['Hundepension Waldblick', 'Kunden-Nr.', [['Tagesbetreuung', 'Tag'], ['Übernachtung', 'Nacht'], ['Futter', 'Tag'], ['Fellpflege', 'Std.']]],
  ['Bootshafen Seeblick GmbH', 'Liegeplatz-Nr.', [['Liegeplatz Steg B', 'Monat'], ['Landstrom', 'kWh'], ['Slipanlage', 'Std.'], ['Winterlager', 'Monat']]],
];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

function anpassen(re, r) {
  const [name, kennung, leistungen] = r.wahl(BETRIEBE);
  re.verkaeufer.name = name;
  re.kennung = kennung;
  for (const p of re.positionen) [p.text, p.einheit] = r.wahl(leistungen);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [j, m] = re.datum.iso.split('-');
  const monat = MONATE[Number(m) - 1];
  const kunde = `${re.kennung} ${r.zahl(2, 180)}`;
  const amOrt = r.ja(0.6);
  const satz = r.wahl([
    () => `für den Monat ${monat} berechnen wir Ihnen mit Rechnung Nr. ${re.nummer} (${kunde}) wie folgt:`,
    () => `unter der Rechnungsnummer ${re.nummer} stellen wir Ihnen für ${monat} ${j} (${kunde}) folgende Leistungen in Rechnung:`,
    () => `hiermit erhalten Sie unsere Rechnung Nr. ${re.nummer}${amOrt ? '' : ` vom ${re.datum.de}`} für Ihre ${kunde} über die folgenden Leistungen:`,
  ])();
  const titel = r.wahl([`Rechnung für ${monat} ${j}`, `Rechnung ${monat} ${j}`, `Monatsrechnung ${monat} ${j}`]);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const datum = amOrt || !satz.includes(' vom ') ? `<div class="r">${esc(v.ort)}, ${r.ja(0.5) ? 'den ' : ''}${re.datum.de}</div>` : '';
  return seite(
    `.adr { margin: 10mm 0 8mm 0; } th, td.r { white-space: nowrap; } div.r { margin-bottom: 6mm; }`,
    `<div class="blatt">
<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
${datum}
<h1>${titel}</h1>
<p>Sehr geehrte Damen und Herren,</p>
<p>${satz}</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Bitte überweisen Sie den Betrag innerhalb von 10 Tagen. Mit freundlichen Grüßen</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'kopf_satznummer', html, anpassen, nummer: (r) => r.wahl([`${r.zahl(2022, 2025)}/${r.zahl(100, 399)}`, String(r.zahl(1000, 9999)), `R-${r.zahl(10000, 99999)}`]), satz: { anzahl: [2, 4], art: 'leistung' } };

import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen } from './grund.mjs';
import { nachlassAufDieSumme, sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten } from './pos_arten.mjs';

// A tree-care or garden firm whose totals block takes a discount off the
// items' plain sum: "Summe" (or "Zwischensumme", "Summe Positionen"), then
// "abzgl. 3 % Treuenachlass" with its negative amount, the net after it, the
// VAT "auf" that net and the total; the block in the item table under the
// amounts or in a table of its own right of it.
const FIRMEN = ['Baumdienst Hollerbach GmbH', 'Grünpflege Lindner & Kamp', 'Arboristik Sauerland e.K.', 'Gartenbau Wiesengrund GmbH'];
const LEISTUNGEN = [
  ['Kronenrückschnitt Eiche, Seilklettertechnik', 'Std.', 6800, 8900],
  ['Fällung Birke in Teilstücken', 'Stk', 32000, 54000],
  ['Häckseln und Abfuhr Schnittgut', 'm³', 3200, 4800],
  ['Stubbenfräsen bis 40 cm', 'Stk', 7500, 11000],
  ['Hubarbeitsbühne 20 m, inkl. Bediener', 'Std.', 9500, 12000],
  ['Verkehrssicherung, Absperrung Gehweg', 'Psch.', 8000, 15000],
  ['Heckenschnitt Hainbuche', 'm', 450, 900],
];
const NACHLAESSE = ['Treuenachlass', 'Stammkundenrabatt', 'Nachlass', 'Rabatt'];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(FIRMEN);
  const frei = [...LEISTUNGEN];
  const anzahl = Math.min(re.positionen.length, frei.length);
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, einheit, von, bis] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const m = einheit === 'Psch.' ? 1 : einheit === 'Std.' ? r.zahl(2, 24) / 2 : r.zahl(2, 30);
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von, bis), satz: 19 }));
  }
  re.positionen.forEach((p, i) => { p.nr = String(i + 1); });
  re.summe = nachlassAufDieSumme(re, r.wahl([2, 3, 5, 10]));
  re.nachlassWort = r.wahl(NACHLAESSE);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const imTabelle = r.ja(0.5);
  const euro = r.ja(0.5) ? ' €' : '';
  const minus = r.wahl(['−', '-']);
  const summeWort = r.wahl(['Summe', 'Zwischensumme', 'Summe Positionen']);
  const abWort = r.wahl([`abzgl. ${re.prozent} % ${re.nachlassWort}`, `abzüglich ${re.prozent} % ${re.nachlassWort}`, `${re.prozent} % ${re.nachlassWort}`]);
  const nettoWort = r.wahl(['Nettosumme', 'Nettobetrag', 'Summe netto']);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const reihen = [
    [summeWort, betrag(re.summe)],
    [abWort, `${minus}${betrag(re.nachlass).replace('-', '')}`],
    [nettoWort, betrag(re.netto)],
    [`zzgl. 19 % USt. auf ${betrag(re.netto)}${euro}`, betrag(re.steuer)],
    [r.wahl(['Gesamtbetrag', 'Rechnungsbetrag']), betrag(re.brutto)],
  ];
  const block = imTabelle
    ? reihen.map(([l, w], i) => `<tr${i === 4 ? ' style="font-weight:bold"' : ''}><td colspan="5" class="r">${esc(l)}</td><td class="r">${w}${euro}</td></tr>`).join('\n')
    : '';
  const summen = imTabelle
    ? ''
    : `<table class="summen" style="width:95mm">${reihen.map(([l, w], i) => `<tr${i === 4 ? ' style="font-weight:bold"' : ''}><td>${esc(l)}</td><td class="r">${w}${euro}</td></tr>`).join('')}</table>`;
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="border-bottom:2px solid #2f5d3a;padding-bottom:2mm"><div style="font-size:17pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Baumpflege · Gartenpflege · Fällungen</div></div>
<div class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} &nbsp; Kunden-Nr.: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">EP €</th><th class="r">Betrag €</th></tr>${zeilen}
${block}</table>
${summen}
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'summe_treuenachlass', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(2025, 2026)}-${r.zahl(100, 999)}`, satz: { anzahl: [3, 7], art: 'leistung' } };

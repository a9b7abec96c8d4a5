import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A law firm's fee note by the statutory fee schedule: the items numbered
// "1.", "2." in a column of their own, then "Gebührentatbestand | VV-Nr. |
// Gegenstandswert € | Satz | Betrag €" with the object value of each fee
// (two matters of different values in one note) and its rate as a factor
// ("1,3"); the flat rate for post and telecoms without value or rate; copies
// and travel with quantity and price in the text ("46 Seiten à 0,50 €",
// "124 km à 0,42 €"). A fee is quantity 1 at its amount.
const VOLLE_GEBUEHR = [[800000, 65900], [1500000, 86100], [2200000, 104800], [4500000, 142400], [12000000, 235700], [50000000, 403300]];
const GEBUEHREN = [
  ['Geschäftsgebühr', '2300', 13], ['Verfahrensgebühr', '3100', 13], ['Terminsgebühr', '3104', 12],
  ['Einigungsgebühr', '1000', 15], ['Verfahrensgebühr Berufung', '3200', 16], ['Erhöhungsgebühr', '1008', 3],
];

function anpassen(re, r) {
  const werte = [r.wahl(VOLLE_GEBUEHR), r.wahl(VOLLE_GEBUEHR)];
  const frei = [...GEBUEHREN];
  re.positionen = [];
  for (let i = r.zahl(2, 4); i > 0; i--) {
    const [text, nr, zehntel] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const [wert, voll] = werte[i % 2];
    const p = posten({ text, menge: 1, preis: runden((voll * zehntel) / 10), satz: 19, art: 'g' });
    Object.assign(p, { vv: nr, wert, zehntel });
    re.positionen.push(p);
  }
  re.positionen.push(Object.assign(posten({ text: 'Post- und Telekommunikationspauschale', menge: 1, preis: 2000, satz: 19, art: 'p' }), { vv: '7002' }));
  if (r.ja(0.6)) re.positionen.push(Object.assign(posten({ text: 'Dokumentenpauschale', menge: r.zahl(8, 50), einheit: 'Seiten', preis: 50, satz: 19, art: 't' }), { vv: '7000' }));
  if (r.ja(0.6)) re.positionen.push(Object.assign(posten({ text: 'Fahrtkosten', menge: r.zahl(20, 400), einheit: 'km', preis: 42, satz: 19, art: 't' }), { vv: '7003' }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const satz = (z) => `${Math.floor(z / 10)},${z % 10}`;
  const text = (p) => (p.art === 't' ? `${esc(p.text)}, ${p.menge} ${p.einheit} à ${betrag(p.preis)} €` : esc(p.text));
  const zeilen = re.positionen
    .map((p, i) => `<tr><td>${i + 1}.</td><td>${text(p)}</td><td class="r">${p.vv}</td><td class="r">${p.art === 'g' ? betrag(p.wert) : ''}</td><td class="r">${p.art === 'g' ? satz(p.zehntel) : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const s = re.steuern[0];
  return seite(
    `${ZAHLEN}.adr { margin: 14mm 0 8mm 0; } td:nth-child(2) { white-space: nowrap; }`,
    `<div class="blatt">
<div style="font-size:15pt">${esc(v.name)}</div>
<div class="klein">Rechtsanwälte · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Kostennote</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Datum: ${re.datum.de}<br>In Sachen ${esc(k.name)} ./. ${r.wahl(['Baumann GmbH', 'Krüger KG', 'Stadtwerke Nord'])}, Az. ${r.zahl(10, 99)}/${r.zahl(21, 25)}</p>
<table><tr><th>Nr.</th><th>Gebührentatbestand</th><th class="r">VV-Nr.</th><th class="r">Gegenstandswert €</th><th class="r">Satz</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>19 % USt Nr. 7008 VV RVG</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_kanzlei', html, soll: sollFrei, anpassen, nummer: (r) => `KN ${r.zahl(100, 999)}/${r.zahl(24, 26)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

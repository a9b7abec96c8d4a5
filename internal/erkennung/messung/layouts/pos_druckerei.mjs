import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei, tausender } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A print shop's invoice by run: each job a heading line with its job number
// and product ("Auftrag 25-0594: Flyer DIN lang, 6 Seiten"), the run and
// its price per thousand on the detail line under it ("Auflage 4/4-farbig,
// 135 g Bilderdruck matt | 5.000 Stück | 34,80 je 1.000 | 174,00"); design
// work by the hour on one line. "Leistung | Menge | Preis € | Betrag €".
const PRODUKTE = [['Flyer DIN lang, 6 Seiten', 2800, 4200], ['Visitenkarten 85 x 55 mm', 1900, 2900], ['Broschüre A5, 24 Seiten', 38000, 52000],
  ['Plakat A2, einseitig', 9000, 14000], ['Briefbogen A4, 1/0-farbig', 2200, 3600]];
const PAPIER = ['4/4-farbig, 135 g Bilderdruck matt', '4/0-farbig, 350 g Karton', '4/4-farbig, 170 g glänzend, geheftet', '1/0-farbig, 90 g Offset'];

function anpassen(re, r) {
  const jahr = re.datum.iso.slice(2, 4);
  re.positionen = [];
  for (let i = r.zahl(1, 3); i > 0; i--) {
    const [produkt, von, bis] = r.wahl(PRODUKTE);
    const tausend = r.wahl([1, 2, 5, 10, 25]);
    const jeTausend = r.zahl(von / 10, bis / 10) * 10;
    re.positionen.push(posten({ text: `Auftrag ${jahr}-${String(r.zahl(1, 9999)).padStart(4, '0')}: ${produkt}`, netto: tausend * jeTausend,
      satz: 19, auflage: tausend * 1000, jeTausend, detail: `Auflage ${r.wahl(PAPIER)}` }));
  }
  if (r.ja(0.6)) re.positionen.push(posten({ text: 'Gestaltung und Satz nach Vorlage', menge: r.zahl(1, 12) / 2, einheit: 'Std.', preis: r.zahl(58, 85) * 100, satz: 19 }));
  if (r.ja(0.4)) re.positionen.push(posten({ text: 'Datencheck und Druckfreigabe-PDF', menge: 1, einheit: 'Psch.', preis: r.zahl(15, 35) * 100, satz: 19 }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => (p.auflage
      ? `<tr><td colspan="4"><b>${esc(p.text)}</b></td></tr><tr><td>${esc(p.detail)}</td><td class="r">${tausender(p.auflage)} Stück</td><td class="r">${betrag(p.jeTausend)} je 1.000</td><td class="r">${betrag(p.netto)}</td></tr>`
      : `<tr><td><b>${esc(p.text)}</b></td><td class="r">${menge(p.menge)} ${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`))
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } td { border-bottom: 0.5px solid #ddd; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between;align-items:flex-end"><div style="font-size:20pt;font-weight:bold;letter-spacing:1px">${esc(v.name)}</div><div class="klein">Offset · Digitaldruck · Weiterverarbeitung</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Nr. ${re.nummer} vom ${re.datum.de} · Kunde ${re.kundennummer}</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug. ${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}${v.ustIdNr ? ` · USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_druckerei', html, soll: sollFrei, anpassen, nummer: (r) => `D${r.zahl(20000, 29999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A brewery's delivery invoice to an inn, quantity and unit in one cell
// before the article ("3 Fass | Pils 50 l"), the article names carrying
// their sizes ("Sekt Hausmarke 0,75 l", "Weißbier 20 x 0,5 l"); the deposits
// as items of their own; under the items a legend of the deposit rates.
const ARTIKEL = [['Pils 50 l', 'Fass', 8900, 11900], ['Export Dunkel 30 l', 'Fass', 6400, 7900], ['Weißbier 20 x 0,5 l', 'Kiste', 1690, 2190],
  ['Radler alkoholfrei 24 x 0,33 l', 'Kiste', 1590, 1990], ['Sekt Hausmarke 0,75 l', 'Fl.', 490, 790], ['Apfelschorle 12 x 1,0 l', 'Kiste', 890, 1190]];
const PFAND = { Fass: 3000, Kiste: 310, 'Fl.': 15 };

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = [];
  const pfand = {};
  for (let i = 0; i < anzahl; i++) {
    const [text, einheit, von, bis] = r.wahl(ARTIKEL);
    if (re.positionen.some((p) => p.text === text)) continue;
    const m = einheit === 'Fass' ? r.zahl(1, 8) : r.zahl(2, 30);
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz: 19 }));
    pfand[einheit] = (pfand[einheit] ?? 0) + m;
  }
  for (const [einheit, m] of Object.entries(pfand)) re.positionen.push(posten({ text: `Pfand ${einheit === 'Fl.' ? 'Flasche' : einheit}`, menge: m, einheit, preis: PFAND[einheit], satz: 19 }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.menge} ${p.einheit}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } td:first-child { width: 22mm; white-space: nowrap; }`,
    `<div class="blatt">
<div style="font-size:18pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein">Brauerei und Getränkevertrieb · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de} · Kundennummer ${re.kundennummer} · Tour ${r.zahl(1, 9)}</p>
<table><tr><th>Menge</th><th>Artikel</th><th class="r">Einzelpreis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<p class="klein">Pfandsätze: Fass 30,00 € · Kiste 3,10 € · Flasche 0,15 €</p>
${summenBlock(re, summenWorte(r))}
<p>Der Betrag wird per Lastschrift eingezogen: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_brauerei', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(400000, 499999)}`, satz: { anzahl: [2, 6], art: 'waren' } };

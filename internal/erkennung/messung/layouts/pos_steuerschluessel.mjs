import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei, tausender } from './pos_hilfe.mjs';
import { posten, abschliessen } from './pos_arten.mjs';

// A trade supplier's invoice whose amounts carry a one-digit tax key in a
// narrow column right beside them ("7.455,70 2"), the key explained in a VAT
// table per key at the end ("1 = 19 %", "2 = 7 %"); large quantities and
// amounts with a thousands point. Sheets and boards are sold by the square
// metre ("m²"), papers and fleeces named by their weight ("80 g/m²"), gravel
// by the cubic metre ("m³"). Some print the key before the VAT rate, some
// after.
const WAREN = [
  ['Kopierpapier A4 80 g/m², 500 Blatt', 'Pck', 1, 290, 690], ['Vlies 150 g/m² Rolle 1,5 x 50 m', 'Rolle', 1, 2900, 6400],
  ['Trittschalldämmung 3 mm', 'm²', 1, 190, 490], ['OSB-Platte 18 mm', 'm²', 1, 690, 1190], ['Teppichfliese 50 x 50 cm', 'm²', 1, 1190, 2490],
  ['Zierkies 16-32 mm', 'm³', 1, 4900, 8900], ['Kabel NYM-J 3x2,5 mm²', 'm', 1, 95, 210], ['Folie 0,2 mm 4 x 25 m', 'Rolle', 1, 3400, 6900],
];
const ERMAESSIGT = [
  ['Fachbuch Bauordnung, 12. Auflage', 'Stk', 1, 2990, 8900], ['Kaffee ganze Bohne 1 kg', 'Stk', 1, 1290, 2490],
  ['Mineralwasser 12 x 0,7 l', 'Kiste', 1, 490, 890], ['Rasensamen Sport 10 kg', 'Sack', 1, 3900, 7900],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, () => {
    const sieben = r.ja(0.35);
    const [text, einheit, , von, bis] = r.wahl(sieben ? ERMAESSIGT : WAREN);
    const menge = einheit === 'm²' || einheit === 'm' ? r.zahl(5, 180) * (r.ja(0.3) ? 10 : 1) : r.zahl(1, r.ja(0.3) ? 400 : 40);
    return posten({ text, menge, einheit, preis: r.zahl(von, bis), satz: sieben ? 7 : 19, schluessel: sieben ? 2 : 1 });
  });
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const vorn = r.ja(0.5);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${tausender(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="s">${p.schluessel}</td></tr>`)
    .join('');
  const ust = re.steuern
    .map((s) => `<tr>${vorn ? `<td>${s.satz === 7 ? 2 : 1}</td><td class="r">${s.satz},00 %</td>` : `<td class="r">${s.satz} %</td><td>${s.satz === 7 ? 2 : 1}</td>`}<td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `th, td.r { white-space: nowrap; } td.s, th.s { padding-left: 0.5mm; padding-right: 0; width: 3mm; } .blatt { padding-right: 16mm; }`,
    `<div class="blatt">
<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · Fachhandel für Bau und Büro</div>
<div style="margin:12mm 0 8mm 0">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<table style="width:auto"><tr><td><b>Rechnung</b></td><td>${re.nummer}</td></tr><tr><td>Datum</td><td>${re.datum.de}</td></tr><tr><td>Kunde</td><td>${re.kundennummer}</td></tr></table><br>
<table><tr><th>Nr.</th><th>Artikelbezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">E-Preis</th><th class="r">Gesamt</th><th class="s">S</th></tr>${zeilen}</table>
<table class="summen" style="width:110mm"><tr>${vorn ? '<th>Schl.</th><th class="r">MwSt.-Satz</th>' : '<th class="r">MwSt.-Satz</th><th>Schl.</th>'}<th class="r">Netto</th><th class="r">MwSt.</th></tr>${ust}</table>
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)}</td></tr>
<tr><td>Umsatzsteuer</td><td class="r">${betrag(re.steuer)}</td></tr>
<tr><td><b>Endbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr></table>
<p>Zahlbar innerhalb 14 Tagen ohne Abzug. ${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}${v.ustIdNr ? ` · USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_steuerschluessel', html, soll: sollFrei, anpassen, nummer: (r) => `RE-${r.zahl(100000, 999999)}`, satz: { anzahl: [3, 22], art: 'waren' } };

import { betrag, esc, ibanGruppen, seite, anschriftZeilen, datum } from './grund.mjs';
import { sollFrei, tausender } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A collective invoice over a month's deliveries: each row with its delivery
// date and the number of its delivery note (weighing slip, voucher, order)
// before the article, the article's size or pack on a second line under it
// ("50.000 Korn", "à 600 kg", "1.000 l"); freight and pallet rows carry no
// note number. An agricultural merchant, a gravel works or a fuel dealer.
const GEWERBE = [
  {
    kopf: 'Landhandel · Saaten · Dünger · Futtermittel', spalte: 'Lieferschein',
    artikel: [['Maissaatgut LG 31.211', '50.000 Korn', 'EH', 9800, 13500, [4, 40]], ['Kalkammonsalpeter 27 % N', 'Big Bag à 600 kg', 'BB', 26000, 34000, [2, 12]],
      ['Milchleistungsfutter 18/4', 'Sack à 25 kg', 'Sack', 980, 1450, [20, 120]], ['Winterweizen Saatgut Z-Saat', 'à 500 kg', 'BB', 42000, 56000, [1, 6]],
      ['Weidezaundraht 2,5 mm', 'Rolle 400 m', 'Rolle', 3400, 5200, [2, 10]]],
    extra: [['Frachtpauschale', 3500, 9500], ['Palettenpfand', 900, 2400]],
  },
  {
    kopf: 'Kieswerk · Transportbeton · Baustoffe', spalte: 'Wiegeschein',
    artikel: [['Kies 16/32 gewaschen', 'Kornabstufung 16–32 mm', 't', 1450, 2400, [12, 80]], ['Füllsand 0/2', 'lose, ab Werk', 't', 850, 1400, [10, 60]],
      ['Schotter 0/45 Frostschutz', 'nach DIN EN 13242', 't', 1200, 1900, [20, 120]], ['Transportbeton C25/30', 'Fahrmischer à 8 m³', 'm³', 11500, 14800, [8, 24]]],
    extra: [['Anfahrt Kipper Stadtgebiet', 6500, 12000], ['Wartezeit Fahrmischer', 2500, 6000]],
  },
  {
    kopf: 'Brennstoffe · Schmierstoffe · Tankdienst', spalte: 'Beleg',
    artikel: [['Heizöl EL schwefelarm', '1.000 l', 'hl', 8900, 11200, [20, 90]], ['Dieselkraftstoff DIN EN 590', 'Tankwagen à 5.000 l', 'l', 142, 178, [800, 5000]],
      ['AdBlue lose', '1.000 l', 'l', 45, 79, [200, 1000]], ['Hydrauliköl HLP 46', 'Fass à 208 l', 'Fass', 38000, 52000, [1, 4]]],
    extra: [['Mindermengenzuschlag', 2500, 4500], ['Gefahrgutpauschale', 1500, 3000]],
  },
];

function anpassen(re, r) {
  const g = r.wahl(GEWERBE);
  re.gewerbe = g;
  re.spalte = r.ja(0.3) ? 'Auftrag' : g.spalte;
  const anzahl = re.positionen.length;
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, groesse, einheit, von, bis, [mVon, mBis]] = r.wahl(g.artikel);
    const stellen = r.zahl(5, 8);
    re.positionen.push(Object.assign(posten({ text: `${text} ${groesse}`, menge: r.zahl(mVon, mBis), einheit, preis: r.zahl(von, bis), satz: 19 }),
      { zeile1: text, zeile2: groesse, tag: datum(r).de.slice(0, 6), schein: String(r.zahl(10 ** (stellen - 1), 10 ** stellen - 1)) }));
  }
  if (r.ja(0.7)) {
    const [text, von, bis] = r.wahl(g.extra);
    re.positionen.push(Object.assign(posten({ text, menge: 1, preis: r.zahl(von, bis), satz: 19 }), { zeile1: text, tag: '', schein: '', pauschal: true }));
  }
  abschliessen(re);
}

function html(re) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const jahr = re.datum.de.slice(6);
  const zeilen = re.positionen
    .map((p) => (p.pauschal
      ? `<tr><td></td><td></td><td>${esc(p.zeile1)}</td><td></td><td></td><td></td><td class="r">${betrag(p.netto)}</td></tr>`
      : `<tr><td>${p.tag}${jahr}</td><td>${p.schein}</td><td>${esc(p.zeile1)}<br><span class="zusatz">${esc(p.zeile2)}</span></td><td class="r">${tausender(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`))
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } .zusatz { color: #333; }`,
    `<div class="blatt">
<div style="font-size:15pt"><b>${esc(v.name)}</b></div><div class="klein">${esc(re.gewerbe.kopf)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Sammelrechnung ${re.nummer}</h1>
<p>Rechnungsdatum ${re.datum.de} · Kunden-Nr. ${re.kundennummer}</p>
<table><tr><th>Datum</th><th>${re.spalte}</th><th>Artikel</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Warenwert netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar bis zum 15. des Folgemonats auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_lieferscheine', html, soll: sollFrei, anpassen, nummer: (r) => `SR${r.zahl(250000, 259999)}`, satz: { anzahl: [2, 6], art: 'waren' } };

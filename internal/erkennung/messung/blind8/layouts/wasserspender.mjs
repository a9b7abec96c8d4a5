// An office water-dispenser service's monthly invoice: a light-blue wave
// across the head with the brand in rounded lower case and the service line
// "Wasser für Ihr Büro" under it; a grey box at the right with "Rechnung",
// "Rechnungsdatum", "Kundennummer", "Vertragsnummer" and "Abrechnungsmonat";
// the items grouped by the customer's delivery site (heading, no item): the
// dispenser's monthly rent with model and device number in the text, each
// delivery as a row of its own with its date in the text and the bottles
// delivered ("Gall." of 18,9 l), the deposit charged on the full bottles and
// refunded on the empties taken back (a negative quantity and amount), the
// hygiene service of the device, cups and cooling water by the carton; an
// article number in a column of its own; quantities without decimals;
// payment by SEPA direct debit from the customer's masked account, the
// creditor id and the mandate in the text, the service's own account in the
// footer; sometimes a credit note for a missed delivery taken off the gross.
import { betrag, dezimal, esc, iban, ibanGruppen, rechnungsdatum, seite, summen, tageNach, ustId, wahrheit, zeilenbetrag, MONATE } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Quellfrisch Bürowasser GmbH', marke: 'quellfrisch', strasse: 'Brunnenstraße 88', plz: '63067', ort: 'Offenbach am Main', glaeubiger: 'DE30ZZZ00000418275', hr: 'HRB 48810, AG Offenbach' },
  { name: 'AquaPunkt Wasserspender-Service GmbH', marke: 'aquapunkt', strasse: 'Otto-Hahn-Ring 6', plz: '30880', ort: 'Laatzen', glaeubiger: 'DE88ZZZ00002201934', hr: 'HRB 207731, AG Hannover' },
  { name: 'Blauquell Getränkeservice Reuter KG', marke: 'blauquell', strasse: 'Im Mühlgrund 14', plz: '72770', ort: 'Reutlingen', glaeubiger: 'DE92ZZZ00000933102', hr: 'HRA 352218, AG Stuttgart' },
];
const KUNDEN = [
  ['Steuerberatung Kowalczyk & Partner mbB', 'Frankfurter Str. 21', '63065', 'Offenbach am Main'], ['Autohaus Brenner GmbH', 'Hildesheimer Str. 301', '30519', 'Hannover'],
  ['Versicherungsbüro Lehmkuhl', 'Marktplatz 4', '72764', 'Reutlingen'], ['IT-Systemhaus Nordwind GmbH', 'Vahrenwalder Str. 7', '30165', 'Hannover'],
  ['Physiotherapie am Park GbR', 'Parkstraße 2', '63263', 'Neu-Isenburg'],
];
const STANDORTE = ['Empfang EG', 'Büro 2. OG', 'Werkstatt', 'Kantine', 'Wartebereich', 'Lager Halle B'];
const GERAETE = [['Standgerät Aqua 500, Kalt/Zimmertemperatur', 1490], ['Standgerät Aqua 700 Heiß/Kalt', 1890], ['Tischgerät Compact, gekühlt', 1290], ['Standgerät Aqua 700 Sprudel', 2490]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [kunde, kstr, kplz, kort] = r.wahl(KUNDEN);
  const d = rechnungsdatum(r);
  const monat = d.m === 1 ? 12 : d.m - 1;
  const jahr = d.m === 1 ? d.j - 1 : d.j;
  const positionen = [];
  const zeilen = [];
  const zeile = (art, text, menge, einheit, preis) => {
    const p = { text, menge, einheit, preis, netto: zeilenbetrag(menge, preis), satz: 19 };
    positionen.push(p);
    zeilen.push(`<tr><td class="art">${art}</td><td>${esc(text)}</td><td class="r">${dezimal(menge, 0)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  const flasche = r.wahl([690, 750, 820]);
  const pfand = r.wahl([600, 800]);
  const nStand = [1, 2, 1, 3, 1][i];
  for (let n = 0; n < nStand; n++) {
    if (nStand > 1) zeilen.push(`<tr class="ort"><td></td><td colspan="5">Lieferstelle ${n + 1}: ${esc(STANDORTE[(n + i) % STANDORTE.length])}</td></tr>`);
    const [geraet, miete] = r.wahl(GERAETE);
    zeile(`WS-${r.zahl(100, 180)}`, `Miete ${geraet}, Gerät-Nr. ${r.zahl(20000, 69999)}, ${MONATE[monat - 1]} ${jahr}`, 1, 'Mon.', miete + r.wahl([0, 500, 1000]));
    const lieferungen = r.zahl(1, nStand > 1 ? 2 : 4);
    for (let l = 0; l < lieferungen; l++) {
      const voll = r.zahl(2, 10);
      const tag = `${String(Math.min(28, 3 + l * 7 + r.zahl(0, 3))).padStart(2, '0')}.${String(monat).padStart(2, '0')}.`;
      zeile('QW-189', `Quellwasser still, Gallone 18,9 l, Lieferung ${tag}`, voll, 'Gall.', flasche);
      zeile('PF-01', 'Pfand Gallone', voll, 'Stk.', pfand);
      const leer = Math.max(0, voll - r.zahl(0, 2));
      if (leer) zeile('PF-02', 'Pfandrückgabe Leergallone', -leer, 'Stk.', pfand);
    }
    if (r.ja(0.5)) zeile('HY-10', 'Hygieneservice: Reinigung und Entkeimung Wasserweg, Filterwechsel', 1, 'Stk.', r.wahl([3900, 4900, 5900]));
    if (r.ja(0.4)) zeile('BE-200', 'Trinkbecher 200 ml, Karton à 1.000 Stück', r.zahl(1, 3), 'Ktn.', r.wahl([2490, 2890]));
  }
  const gutschrift = i === 2 ? r.wahl([1500, 2000]) : 0;
  if (gutschrift) zeile('GS', 'Gutschrift ausgefallene Tour', 1, 'Stk.', -gutschrift);
  const s = summen(positionen);
  const nummer = `${r.wahl(['RE', 'R'])}${d.j}${String(d.m).padStart(2, '0')}${r.zahl(1000, 9999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const kundenKonto = iban(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.5pt; color: #123; }
.welle { background: linear-gradient(180deg, #cfe8f7, #eef7fc); border-radius: 0 0 60% 40%; margin: -15mm -20mm 0 -25mm; padding: 8mm 25mm 6mm; }
.marke { font-size: 26pt; color: #1479b8; font-weight: bold; letter-spacing: -1px; } .slogan { color: #1479b8; font-size: 8pt; }
.mitte { display: flex; justify-content: space-between; margin-top: 8mm; } .adr { width: 85mm; height: 34mm; line-height: 1.45; } .absender { font-size: 6pt; color: #1479b8; margin-bottom: 2mm; }
.box { background: #eef3f6; padding: 2mm 3mm; font-size: 7.8pt; width: 68mm; height: fit-content; } .box td { padding: 0.4mm 1mm; }
h1 { font-size: 15pt; color: #1479b8; font-weight: normal; margin: 3mm 0; } th { background: #1479b8; color: #fff; font-weight: normal; font-size: 7.6pt; }
td { padding: 0.9mm 1.3mm; } td.art { color: #678; font-size: 7.5pt; white-space: nowrap; } th { white-space: nowrap; } .ort td { font-weight: bold; padding-top: 2.5mm; color: #1479b8; }
.summen { width: 85mm; } .summen td.r { white-space: nowrap; } .summen .end td { font-weight: bold; background: #eef3f6; } .hinweis { font-size: 7.8pt; margin-top: 4mm; }`,
    `<div class="blatt"><div class="welle"><div class="marke">${esc(f.marke)}</div><div class="slogan">Wasser für Ihr Büro – Wasserspender · Lieferservice · Hygiene</div></div>
<div class="mitte"><div class="adr"><div class="absender">${esc(f.name)} · ${esc(f.strasse)} · ${f.plz} ${esc(f.ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Buchhaltung<br>' : ''}${esc(kstr)}<br>${kplz} ${esc(kort)}</div>
<table class="box"><tr><td>Rechnung</td><td class="r">${nummer}</td></tr><tr><td>Rechnungsdatum</td><td class="r">${d.de}</td></tr><tr><td>Kundennummer</td><td class="r">${r.zahl(400000, 499999)}</td></tr>
<tr><td>Vertragsnummer</td><td class="r">V-${r.zahl(10000, 39999)}</td></tr><tr><td>Abrechnungsmonat</td><td class="r">${MONATE[monat - 1]} ${jahr}</td></tr></table></div>
<h1>Rechnung</h1>
<table><tr><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Summe €</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Warenwert netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>Mehrwertsteuer 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr class="end"><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr></table>
<p class="hinweis">Den Rechnungsbetrag buchen wir am ${tageNach(d.iso, 7)} von Ihrem Konto IBAN ${kundenKonto.slice(0, 4)} **** **** **** **${kundenKonto.slice(-2)} ab. Gläubiger-ID ${f.glaeubiger}, Mandatsreferenz ${r.zahl(400000, 499999)}-01.
Bestand Leergallonen bei Ihnen: ${r.zahl(2, 14)} Stück. Pfandgallonen bleiben unser Eigentum.</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(f.strasse)}<br>${f.plz} ${esc(f.ort)}</div><div>${esc(f.hr)}<br>USt-IdNr.: ${ust}<br>Service-Hotline 0800 ${r.zahl(1000000, 9999999)}</div>
<div>Bankverbindung:<br>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div></div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'wasserspender', beleg };

// A fire-protection service's invoice after the yearly inspection of a
// customer's extinguishers, as a small firm's trade software prints it: the
// brand in red beside a flame-coloured square, the expert's line under it
// ("Sachkundiger nach DIN 14406-4"); the legal name in the sender line and
// the footer; a box of references at the right whose labels differ from
// firm to firm ("Rechnungs-Nr." / "Beleg-Nr.", "Kd.-Nr.", "Prüfdatum",
// "Wartungsvertrag"); the items grouped under the customer's buildings (a
// heading row, no item); article numbers; extinguishers inspected by type
// and size, refilled powder by the kilogram, spare parts and inspection
// labels, wall hydrants, smoke vents by the hour, new extinguishers and old
// ones taken away, a travel lump sum; a frame-contract discount on the
// whole; the date of the next inspection in a sentence; large sites over
// two pages with the subtotal carried over; one firm collects by direct
// debit, one prints only its tax number and no VAT identifier.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetterMitUebertrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  {
    name: 'Hollmann Brandschutztechnik GmbH', marke: 'HOLLMANN', zusatz: 'Brandschutztechnik', farbe: '#c62828',
    labels: ['Rechnungs-Nr.', 'Datum', 'Kd.-Nr.', 'Prüfdatum', 'Wartungsvertrag'], geld: (c) => betrag(c), waehrung: 'EUR', ustId: true,
  },
  {
    name: 'Feuerlöscher-Service Demirci e.K.', marke: 'FLS Demirci', zusatz: 'Feuerlöscher-Service', farbe: '#d84315',
    labels: ['Beleg-Nr.', 'Belegdatum', 'Kunde', 'Leistungsdatum', 'Vertrag'], geld: (c) => `${betrag(c)} €`, waehrung: '€', ustId: false,
  },
  {
    name: 'Nordfeuer Brandschutzdienste GmbH & Co. KG', marke: 'nordfeuer', zusatz: 'Brandschutzdienste', farbe: '#b71c1c',
    labels: ['Rechnung', 'vom', 'Kundennummer', 'Wartung am', 'WV-Nr.'], geld: (c) => betrag(c, { tausend: '' }), waehrung: 'EUR', ustId: true,
  },
];
// Article number, text, unit, price in cents.
const LOESCHER = [
  ['10106', 'Prüfung Pulverlöscher ABC 6 kg (PG 6) nach DIN 14406-4', 'Stk', 850],
  ['10112', 'Prüfung Pulverlöscher ABC 12 kg (PG 12) nach DIN 14406-4', 'Stk', 1050],
  ['10206', 'Prüfung Schaumlöscher 6 l (S 6) nach DIN 14406-4', 'Stk', 950],
  ['10305', 'Prüfung Kohlendioxidlöscher 5 kg (K 5) inkl. Wiegen', 'Stk', 1100],
  ['10406', 'Prüfung Fettbrandlöscher 6 l (F 6)', 'Stk', 1250],
];
const TEILE = [
  ['20010', 'Prüfplakette mit Prüfdatum', 'Stk', 60],
  ['20020', 'Plombe mit Sicherungsstift', 'Stk', 85],
  ['20031', 'Löschschlauch mit Pistole, ersetzt', 'Stk', 1890],
  ['20040', 'Wandhalterung verzinkt, ersetzt', 'Stk', 650],
  ['20052', 'Brandschutzzeichen F001 langnachleuchtend 200 x 200 mm', 'Stk', 790],
];

function beleg(r, i) {
  const f = FIRMEN[[0, 1, 2, 0, 2][i]];
  const geld = f.geld;
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Florianstraße', 'Gewerbering', 'Am Spritzenhaus', 'Industriestraße'])} ${r.zahl(1, 60)}`;
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis/.test(n))).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const pruefung = tageNach(d, -r.zahl(1, 14));
  const positionen = [];
  const reihen = [];
  let pos = 0;
  const zeile = (artikel, text, menge, einheit, preis) => {
    pos += 1;
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    const mengeText = dezimal(menge, Number.isInteger(menge) ? 0 : 2);
    reihen.push({ hoehe: text.length > 50 ? 2.1 : 1.2, netto: p.netto, html: `<tr><td>${pos}</td><td>${artikel}</td><td>${esc(text)}</td><td class="r">${mengeText}</td><td>${einheit}</td><td class="r">${geld(preis)}</td><td class="r">${geld(p.netto)}</td></tr>` });
  };
  const objekte = [1, 2, 1, 2, 4][i];
  const GEBAEUDE = ['Hauptgebäude', 'Halle 1', 'Lager', 'Verwaltung', 'Werkstatt', 'Küche und Kantine', 'Tiefgarage'];
  const gebaut = [];
  for (let o = 0; o < objekte; o++) {
    let g = r.wahl(GEBAEUDE);
    while (gebaut.includes(g)) g = r.wahl(GEBAEUDE);
    gebaut.push(g);
    if (objekte > 1) reihen.push({ hoehe: 1.3, html: `<tr class="obj"><td colspan="7">Objekt ${o + 1}: ${esc(g)}, ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 99)}</td></tr>` });
    const arten = [];
    while (arten.length < r.zahl(2, 4)) {
      const t = r.wahl(LOESCHER);
      if (!arten.includes(t)) arten.push(t);
    }
    let geraete = 0;
    for (const [nr, text, einheit, preis] of arten) {
      const n = r.zahl(2, 18);
      geraete += n;
      zeile(nr, text, n, einheit, preis);
    }
    if (r.ja(0.5)) zeile('30106', 'Instandsetzung: Neufüllung ABC-Löschpulver', r.zahl(1, 4) * 6, 'kg', r.wahl([390, 420]));
    zeile('20010', 'Prüfplakette mit Prüfdatum', geraete, 'Stk', 60);
    const teile = [];
    while (teile.length < r.zahl(1, 3)) {
      const t = r.wahl(TEILE.slice(1));
      if (!teile.includes(t)) teile.push(t);
    }
    for (const [nr, text, einheit, preis] of teile) zeile(nr, text, r.zahl(1, 6), einheit, preis);
    if (r.ja(0.45)) zeile('40010', 'Prüfung Wandhydrant Typ F (Schlauchhaspel) nach DIN 14462', r.zahl(1, 6), 'Stk', r.wahl([2400, 2800]));
    if (r.ja(0.3)) zeile('40210', 'Funktionsprüfung Rauch- und Wärmeabzugsanlage (RWA)', r.zahl(2, 8) / 4, 'Std', 6800);
  }
  if (r.ja(0.6)) zeile('50006', 'Neugerät Schaumlöscher 6 l, 6 LE, inkl. Wandhalter', r.zahl(1, 4), 'Stk', r.wahl([6900, 7450]));
  if (r.ja(0.5)) zeile('50900', 'Rücknahme und Entsorgung Altlöscher', r.zahl(1, 4), 'Stk', 750);
  zeile('90001', 'Anfahrtspauschale', 1, 'psch', r.wahl([3500, 4200, 4900]));
  const rabatt = i === 1 || i === 4 ? 10 : i === 3 ? 5 : 0;
  const s = summen(positionen, { rabatt });
  const nummer = [`${d.iso.slice(0, 4)}-${r.zahl(1000, 4999)}`, `B${r.zahl(10000, 39999)}`, `${r.zahl(310000, 319999)}`][[0, 1, 2, 0, 2][i]];
  const konto = iban(r);
  const ust = ustId(r);
  const steuernummer = `${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ...(f.ustId ? { ustIdNr: ust } : {}) }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const datumText = f.marke === 'nordfeuer' ? datumsform(d, 'jj') : d.de;
  const [lNr, lDatum, lKunde, lPruef, lVertrag] = f.labels;
  const kopf = `<tr><th>Pos.</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">E-Preis ${f.waehrung}</th><th class="r">Gesamt ${f.waehrung}</th></tr>`;
  const teile = blaetterMitUebertrag(reihen, {
    erste: 34, weitere: 50, reserve: 14,
    uebertrag: (b) => `<tr class="ue"><td colspan="6">Zwischensumme / Übertrag</td><td class="r">${geld(b)}</td></tr>`,
    vortrag: (b) => `<tr class="ue"><td colspan="6">Übertrag</td><td class="r">${geld(b)}</td></tr>`,
  });
  const gf = f.name.includes('e.K.') ? `Inhaber: ${r.wahl(['Emre Demirci', 'Serkan Demirci'])}` : `Geschäftsführer: ${r.wahl(['Rainer Hollmann', 'Kai Petersen', 'Birte Lorenzen'])}`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)} · ${plz} ${esc(ort)}<br>${esc(gf)}</div>
<div>${f.name.includes('e.K.') ? `Amtsgericht ${esc(ort)} HRA ${r.zahl(1000, 9999)}<br>Steuernummer ${steuernummer}` : `Amtsgericht ${esc(ort)} HR${f.name.includes('KG') ? 'A' : 'B'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}`}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const kopfzeile = `<div class="kopf"><div class="logo"><span class="flamme"></span><div><div class="marke">${esc(f.marke)}</div><div class="zusatz">${esc(f.zusatz)}</div></div></div><div class="kontakt">Feuerlöscher · Wandhydranten · RWA · Brandschutzzeichen<br>Sachkundiger nach DIN 14406-4 und ASR A2.2<br>${esc(strasse)} · ${plz} ${esc(ort)} · Tel. 0${r.zahl(300, 999)} ${r.zahl(10000, 99999)}</div></div>`;
  const summenZeilen = [
    `<tr><td>Summe Positionen</td><td class="r">${geld(s.positionsSumme)}</td></tr>`,
    ...(rabatt ? [`<tr><td>abzgl. ${rabatt} % Rahmenvertragsrabatt</td><td class="r">-${geld(s.nachlass)}</td></tr>`, `<tr><td>Summe netto</td><td class="r">${geld(s.netto)}</td></tr>`] : []),
    `<tr><td>zzgl. 19 % USt.</td><td class="r">${geld(s.steuer)}</td></tr>`,
    `<tr class="end"><td>Rechnungsbetrag</td><td class="r">${geld(s.brutto)}</td></tr>`,
  ];
  const naechste = tageNach(pruefung, 365);
  const lastschrift = f.marke === 'FLS Demirci';
  const html = seite(
    `body { font-size: 8.2pt; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; } .fuss > div:last-child { white-space: nowrap; }
.kopf { display: flex; justify-content: space-between; align-items: flex-start; } .logo { display: flex; gap: 3mm; align-items: center; } .flamme { display: inline-block; width: 11mm; height: 11mm; background: linear-gradient(#ffb300, ${f.farbe}); }
.marke { font-size: 20pt; font-weight: bold; color: ${f.farbe}; line-height: 1; } .zusatz { font-size: 9pt; color: ${f.farbe}; } .kontakt { font-size: 7.2pt; text-align: right; line-height: 1.4; }
.adr { margin-top: 12mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; border-bottom: 0.5pt solid #888; display: inline-block; }
.bezug { position: absolute; right: 20mm; top: 42mm; width: 64mm; border-left: 2pt solid ${f.farbe}; } .bezug td { padding: 0.5mm 2mm; font-size: 7.8pt; }
h1 { font-size: 13pt; margin: 3mm 0 2mm; color: ${f.farbe}; } th { border-bottom: 1px solid ${f.farbe}; font-size: 7.5pt; } td.r { white-space: nowrap; } tr.obj td { font-weight: bold; padding-top: 2.5mm; border-bottom: 0.5pt solid #bbb; }
tr.ue td { font-style: italic; border-top: 0.5pt solid #555; } .summen { width: 88mm; } .summen .end td { font-weight: bold; border-top: 1.2pt solid #111; } .folge { margin: 3mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div><br>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Haustechnik', 'z. Hd. Herrn Brenner', 'Facility Management']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="bezug"><tr><td>${lNr}</td><td>${nummer}</td></tr><tr><td>${lDatum}</td><td>${datumText}</td></tr><tr><td>${lKunde}</td><td>${r.zahl(1000, 8999)}</td></tr><tr><td>${lPruef}</td><td>${f.marke === 'nordfeuer' ? datumsform(pruefung, 'jj') : pruefung.de}</td></tr><tr><td>${lVertrag}</td><td>${r.zahl(100, 999)}/${d.iso.slice(2, 4)}</td></tr></table>
<h1>Rechnung</h1>
<p>Gemäß Wartungsvertrag haben wir die Brandschutzeinrichtungen in Ihrem Objekt ${esc(kort)} geprüft und instand gehalten. Wir berechnen:</p>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">${lNr} ${nummer} · Seite ${n + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen">${summenZeilen.join('')}</table>
<p>Die Prüfnachweise liegen bei. Nächste Prüfung fällig: ${datumsform(naechste, 'de').slice(3)}.</p>
<p>${lastschrift ? `Der Rechnungsbetrag wird am ${tageNach(d, 7).de} per SEPA-Lastschrift von Ihrem Konto eingezogen (Mandatsreferenz FLS-${r.zahl(100, 999)}).` : `Zahlbar innerhalb von 14 Tagen ohne Abzug.`}</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'brandschutz', beleg };

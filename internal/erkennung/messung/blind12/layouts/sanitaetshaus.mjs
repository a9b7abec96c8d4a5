// A medical supply store's invoices, as its store software prints them: to
// a health insurer for an insured person's aids (the insured, the insurance
// number, the prescription and the approval in a block at the right, each
// item with its ten-digit aids-list number, the insured's statutory
// co-payment taken off the gross, "Forderungsbetrag"), to a care home for
// beds let by the month and aids bought (the residential areas as heading
// rows, no item), to a firm for first-aid kits with a firm discount, and
// once a credit note to a care home for beds given back early (negative
// days, positive prices, every sum negative). Wheelchairs, walkers,
// orthoses and bandages at 7 %, rentals, delivery, repairs, first-aid kits
// and incontinence products at 19 %, in a rate column and a VAT line per
// rate; the store's institution code ("IK") in the head or footer.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetter, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Sanitätshaus Brückner GmbH', marke: 'Sanitätshaus Brückner', zeile: 'Orthopädie-Technik · Reha-Technik · Homecare', farbe: '#00796b' },
  { name: 'Reha- und Sanitätshaus Oertel OHG', marke: 'Oertel', zeile: 'Sanitätshaus · Reha · Pflegehilfsmittel', farbe: '#5e35b1' },
  { name: 'Orthopädie-Technik Kaya GmbH', marke: 'ortho kaya', zeile: 'Sanitätshaus und Orthopädie-Werkstatt', farbe: '#0277bd' },
];
const KASSEN = ['BKK Nordwerk', 'Gesundheitskasse Mittelland', 'Betriebskrankenkasse Hansewerk'];
const HEIME = ['Seniorenzentrum Am Lindenpark gGmbH', 'Haus Abendrot Pflege GmbH', 'Pflegeheim St. Marien gGmbH'];
// Aids-list number, text, unit, price in cents, rate.
const HILFSMITTEL = [
  ['18.50.02.0047', 'Leichtgewichtrollstuhl faltbar, Sitzbreite 46 cm', 'Stk', 39800, 7],
  ['10.50.04.0012', 'Rollator mit Sitzfläche und Korb, faltbar', 'Stk', 8950, 7],
  ['23.04.05.0231', 'Kniegelenkorthese mit Flexions-/Extensionsbegrenzung', 'Stk', 21400, 7],
  ['05.04.01.0088', 'Sprunggelenkbandage mit Pelotten', 'Stk', 6890, 7],
  ['10.50.01.1003', 'Unterarmgehstütze, höhenverstellbar', 'Paar', 2980, 7],
  ['04.40.01.0015', 'Toilettensitzerhöhung mit Armlehnen', 'Stk', 5490, 7],
];
const DIENSTE = [
  ['Lieferung, Aufbau und Einweisung beim Versicherten', 'psch', 3500, 19],
  ['Individuelle Anpassung durch Orthopädietechniker', 'Std.', 7400, 19],
];

function beleg(r, i) {
  const f = FIRMEN[[0, 1, 2, 0, 1][i]];
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Marktstraße', 'Am Krankenhaus', 'Bahnhofsplatz', 'Lange Straße'])} ${r.zahl(1, 60)}`;
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const art = ['kasse', 'heim', 'firma', 'kasse', 'gutschrift'][i];
  const kunde = art === 'kasse' ? r.wahl(KASSEN) : art === 'firma' ? r.wahl(KUNDEN).filter(Boolean).join(' ') : r.wahl(HEIME);
  const gutschrift = art === 'gutschrift';
  const positionen = [];
  const reihen = [];
  const zeile = (nr, text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    reihen.push({ hoehe: text.length > 48 ? 2.1 : 1.2, html: `<tr><td>${positionen.length}</td><td class="nr">${nr}</td><td>${esc(text)}</td><td class="r">${dezimal(menge, 0)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${satz}</td><td class="r">${betrag(p.netto)}</td></tr>` });
  };
  let zuzahlung = 0;
  const monat = datumsform(tageNach(d, -Number(d.iso.slice(8))), 'de').slice(3);
  if (art === 'kasse') {
    const gewaehlt = [];
    while (gewaehlt.length < r.zahl(1, 3)) {
      const h = r.wahl(HILFSMITTEL);
      if (!gewaehlt.includes(h)) gewaehlt.push(h);
    }
    for (const [nr, text, einheit, preis, satz] of gewaehlt) {
      zeile(nr, text, 1, einheit, preis, satz);
      // 10 % of the price, at least 5 and at most 10 euros, per aid.
      zuzahlung += Math.min(1000, Math.max(500, Math.round((preis * (100 + satz)) / 1000)));
    }
    for (const [text, einheit, preis, satz] of DIENSTE) if (r.ja(0.6)) zeile('', text, einheit === 'psch' ? 1 : r.zahl(1, 3), einheit, preis, satz);
  } else if (art === 'heim' || gutschrift) {
    const bereiche = gutschrift ? ['Wohnbereich 2'] : ['Wohnbereich 1', 'Wohnbereich 2', 'Wohnbereich 3 (Demenz)', 'Kurzzeitpflege'];
    for (const b of bereiche) {
      reihen.push({ hoehe: 1.3, html: `<tr class="bereich"><td></td><td colspan="7">${b}</td></tr>` });
      if (gutschrift) {
        const tage = r.zahl(6, 20);
        zeile('M-PB-01', `Mietrückerstattung Pflegebett elektrisch, Rückgabe am ${tageNach(d, -tage).de}`, -tage, 'Tag', 290, 19);
        zeile('M-PB-02', 'Mietrückerstattung Seitengitter und Aufrichter', -tage, 'Tag', 45, 19);
        zeile('10.50.04.0012', 'Rücknahme Rollator, unbenutzt, originalverpackt', -1, 'Stk', 8950, 7);
        continue;
      }
      const betten = r.zahl(2, 9);
      zeile('M-PB-01', `Miete Pflegebett elektrisch ${monat}`, betten, 'Monat', 8700, 19);
      if (r.ja(0.5)) zeile('M-AD-03', `Miete Wechseldruckmatratze ${monat}`, r.zahl(1, 3), 'Monat', 6400, 19);
      if (r.ja(0.6)) zeile('10.50.04.0012', 'Rollator mit Sitzfläche und Korb, faltbar', r.zahl(1, 3), 'Stk', 8950, 7);
      if (r.ja(0.5)) zeile('04.40.01.0015', 'Toilettensitzerhöhung mit Armlehnen', r.zahl(1, 2), 'Stk', 5490, 7);
      if (r.ja(0.7)) zeile('54.45.01.2201', 'Inkontinenzvorlage Gr. M, Karton à 112 Stk', r.zahl(2, 12), 'Krt', 3890, 19);
      if (r.ja(0.3)) zeile('R-100', 'Reparatur Bremse Rollstuhl inkl. Material', 1, 'psch', 4850, 19);
    }
  } else {
    zeile('EH-13157', 'Erste-Hilfe-Koffer DIN 13157 mit Wandhalterung', r.zahl(2, 10), 'Stk', 4290, 19);
    zeile('EH-13157-N', 'Nachfüllset DIN 13157', r.zahl(3, 15), 'Stk', 2150, 19);
    zeile('EH-AUG', 'Augenspülflasche 500 ml', r.zahl(2, 8), 'Stk', 1190, 19);
    zeile('05.04.01.0088', 'Sprunggelenkbandage mit Pelotten', r.zahl(1, 4), 'Stk', 6890, 7);
    zeile('EH-KUEHL', 'Kältesofortkompresse, 10er Pack', r.zahl(1, 6), 'Pck', 1450, 19);
  }
  const rabatt = art === 'firma' ? 5 : 0;
  const s = summen(positionen, { rabatt, abzug: zuzahlung });
  const nummer = gutschrift ? `GS-${r.zahl(1000, 9999)}` : [`${r.zahl(2400000, 2499999)}`, `RE${d.iso.slice(2, 4)}-${r.zahl(10000, 99999)}`, `${d.iso.slice(0, 4)}${r.zahl(1000, 9999)}`][FIRMEN.indexOf(f)];
  const konto = iban(r);
  const ust = ustId(r);
  const ik = `IK ${r.zahl(330000000, 339999999)}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const rechts = art === 'kasse'
    ? `<tr><td>Rechnungs-Nr.</td><td>${nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${d.de}</td></tr><tr><td>Versicherte/r</td><td>${esc(r.wahl(['Gerda Hoffmann', 'Werner Pietsch', 'Ilse Baumann', 'Hans-Jürgen Kühl']))}, geb. ${r.zahl(10, 28)}.0${r.zahl(1, 9)}.19${r.zahl(30, 59)}</td></tr><tr><td>Versicherten-Nr.</td><td>${r.wahl(['A', 'K', 'M', 'T'])}${r.zahl(100000000, 999999999)}</td></tr><tr><td>Verordnung vom</td><td>${tageNach(d, -r.zahl(10, 40)).de}, Dr. med. ${esc(r.wahl(['Lange', 'Okafor', 'Schubert']))}</td></tr><tr><td>Genehmigung</td><td>KV ${r.zahl(10000, 99999)} vom ${tageNach(d, -r.zahl(3, 9)).de}</td></tr><tr><td>Unser IK</td><td>${ik.slice(3)}</td></tr>`
    : `<tr><td>${gutschrift ? 'Gutschrift-Nr.' : 'Rechnungs-Nr.'}</td><td>${nummer}</td></tr><tr><td>Datum</td><td>${d.de}</td></tr><tr><td>Kunden-Nr.</td><td>${r.zahl(50000, 59999)}</td></tr>${gutschrift ? `<tr><td>zu Rechnung</td><td>${r.zahl(2400000, 2499999)}</td></tr>` : art === 'heim' ? `<tr><td>Mietzeitraum</td><td>${monat}</td></tr>` : ''}`;
  const kopf = '<tr><th>Pos.</th><th>Hilfsmittel-/Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Einzelpreis €</th><th class="r">MwSt. %</th><th class="r">Gesamt €</th></tr>';
  const teile = blaetter(reihen, { erste: 30, weitere: 46, reserve: 16 });
  const kopfzeile = `<div class="kopf"><div><div class="marke">${esc(f.marke)}</div><div class="zeile">${esc(f.zeile)}</div></div><div class="kontakt">${esc(strasse)} · ${plz} ${esc(ort)}<br>Telefon 0${r.zahl(300, 999)} ${r.zahl(100000, 999999)}<br>Mo–Fr 9–18 Uhr, Sa 9–13 Uhr</div></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>${f.name.includes('OHG') ? 'Gesellschafter: Jens und Petra Oertel' : `Geschäftsführer: ${esc(r.wahl(['Frank Brückner', 'Deniz Kaya', 'Ayşe Kaya']))}`}</div><div>Amtsgericht ${esc(ort)} HR${f.name.includes('OHG') ? 'A' : 'B'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}<br>${ik}</div><div>${esc(r.wahl(['Sparkasse', 'Deutsche Apotheker- und Ärztebank', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const summenZeilen = [
    `<tr><td>${rabatt ? 'Warenwert' : 'Summe netto'}</td><td class="r">${betrag(s.positionsSumme)}</td></tr>`,
    ...(rabatt ? [`<tr><td>abzgl. ${rabatt} % Firmenrabatt</td><td class="r">-${betrag(s.nachlass)}</td></tr>`, `<tr><td>Summe netto</td><td class="r">${betrag(s.netto)}</td></tr>`] : []),
    ...s.steuern.map((t) => `<tr><td>MwSt. ${t.satz} % auf ${betrag(t.basis)}</td><td class="r">${betrag(t.steuer)}</td></tr>`),
    `<tr class="end"><td>${gutschrift ? 'Gutschriftsbetrag' : 'Gesamtbetrag brutto'}</td><td class="r">${betrag(s.brutto)}</td></tr>`,
    ...(zuzahlung ? [`<tr><td>abzgl. gesetzliche Zuzahlung des Versicherten</td><td class="r">-${betrag(zuzahlung)}</td></tr>`, `<tr class="end"><td>Forderungsbetrag</td><td class="r">${betrag(s.zahlbetrag)}</td></tr>`] : []),
  ];
  const satz = gutschrift
    ? `Den Gutschriftsbetrag von ${betrag(-s.brutto)} € verrechnen wir mit Ihrer nächsten Monatsrechnung.`
    : art === 'kasse'
      ? `Die Zuzahlung wurde vom Versicherten erhoben. Bitte überweisen Sie den Forderungsbetrag unter Angabe der Rechnungsnummer bis ${tageNach(d, 28).de}.`
      : `Zahlbar innerhalb von 14 Tagen ohne Abzug. Mietgeräte bleiben unser Eigentum.`;
  const html = seite(
    `body { font-size: 8.2pt; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; } .fuss > div:last-child { white-space: nowrap; }
.kopf { display: flex; justify-content: space-between; border-bottom: 2pt solid ${f.farbe}; padding-bottom: 2mm; } .marke { font-size: 19pt; color: ${f.farbe}; font-weight: bold; } .zeile { font-size: 7.6pt; color: ${f.farbe}; } .kontakt { font-size: 7.2pt; text-align: right; line-height: 1.45; }
.adr { margin-top: 10mm; height: 32mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; color: #555; } .rechts { position: absolute; right: 20mm; top: 40mm; width: 78mm; font-size: 7.7pt; } .rechts td { padding: 0.3mm 1mm; }
h1 { font-size: 13pt; margin: 3mm 0 3mm; } th { background: ${f.farbe}; color: #fff; font-size: 7.2pt; border: none; } td.nr { font-size: 7.2pt; white-space: nowrap; } td.r { white-space: nowrap; } tr.bereich td { font-weight: bold; border-bottom: 0.5pt solid ${f.farbe}; padding-top: 2mm; }
tr:nth-child(even) td { background: #f4f4f4; } .summen { width: 96mm; } .summen td { background: none !important; } .summen .end td { font-weight: bold; border-top: 1px solid #111; } .folge { margin: 3mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${art === 'kasse' ? 'Abrechnungsstelle Hilfsmittel<br>' : art === 'firma' ? 'Arbeitssicherheit<br>' : 'Pflegedienstleitung<br>'}${art === 'kasse' ? `Postfach ${r.zahl(1000, 9999)} ${r.zahl(10, 99)}` : `${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}`}<br>${kplz} ${esc(kort)}</div>
<table class="rechts">${rechts}</table>
<h1>${gutschrift ? 'Gutschrift' : 'Rechnung'}</h1>
${art === 'kasse' ? '<p>Für die Versorgung Ihres Versicherten mit Hilfsmitteln gemäß Verordnung und Genehmigung berechnen wir:</p>' : ''}
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rechnung ${nummer} vom ${d.de} · Blatt ${n + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen">${summenZeilen.join('')}</table>
<p>${satz}</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'sanitaetshaus', beleg };

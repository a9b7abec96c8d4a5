// A leasing company's invoice to a firm: a car lessor's monthly invoice for
// one vehicle (its data in a framed block; lease, service and tyre rates, the
// vehicle tax passed on and a gap cover free of VAT, each row with net, VAT
// and gross), a fleet lessor's collective invoice with one row per vehicle,
// the final settlement after a vehicle's return (kilometres driven over or
// under the contract at four-decimal prices, damage by the assessor's
// report), an office-equipment lessor's quarterly invoice collected by
// direct debit, and a machine lessor's first invoice as label–value pairs
// with the special payment.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, dokument, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Autoleasing Rhein-Main GmbH', marke: 'ALRM Autoleasing', farbe: '#1565c0', datum: 'de', ort: 'Offenbach am Main', plz: '63065', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Flottenpartner Leasing AG', marke: 'Flottenpartner', farbe: '#424242', datum: 'jj', ort: 'Essen', plz: '45127', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif" },
  { name: 'Südwest Mobilien-Leasing GmbH', marke: 'SÜDWEST LEASING', farbe: '#c62828', datum: 'lang', ort: 'Mannheim', plz: '68161', schrift: "'DejaVu Serif', serif" },
  { name: 'Bürotechnik Mietservice Hoffmann KG', marke: 'BMH Mietservice', farbe: '#00695c', datum: 'iso', ort: 'Kassel', plz: '34117', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Maschinenleasing Ostbayern GmbH', marke: 'MLO', farbe: '#f9a825', datum: 'kurz', ort: 'Regensburg', plz: '93047', schrift: "'DejaVu Sans Mono', monospace" },
];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
const AUTOS = ['VW Passat Variant 2.0 TDI', 'Skoda Octavia Combi', 'BMW 320d Touring', 'Ford Transit Custom Kastenwagen', 'Opel Vivaro Cargo', 'Audi A4 Avant 35 TFSI', 'Mercedes-Benz Vito 116 CDI'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const [j, m] = d.iso.split('-').map(Number);
  const monat = `${MONATE[m - 1]} ${j}`;
  const zeitraum = `01.${zwei(m)}.${j} – ${new Date(Date.UTC(j, m, 0)).getUTCDate()}.${zwei(m)}.${j}`;
  const vertrag = `${r.zahl(100, 999)}-${r.zahl(100000, 999999)}`;
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const kennz = () => `${r.wahl(['OF', 'F', 'E', 'MA', 'KS', 'R'])}-${String.fromCharCode(65 + r.zahl(0, 25))}${String.fromCharCode(65 + r.zahl(0, 25))} ${r.zahl(10, 9999)}`;
  let mitte;
  let summenHtml;
  const fzg = r.wahl(AUTOS);
  const plate = kennz();
  if (i === 0) {
    posten(`Leasingrate ${monat}`, 1, '', r.zahl(290, 780) * 100 + r.zahl(0, 99), 19);
    posten('Servicerate Wartung und Verschleiß', 1, '', r.zahl(35, 95) * 100, 19);
    posten('Reifenservice (Sommer-/Winterreifen inkl. Einlagerung)', 1, '', r.zahl(18, 42) * 100 + 50, 19);
    posten('Kfz-Steuer (anteilig)', 1, '', r.zahl(900, 2800), 19);
    posten('GAP-Deckung', 1, '', r.zahl(600, 1500), 0);
    const zeilen = positionen.map((p) => `<tr><td>${esc(p.text)}</td><td>${zeitraum}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz ? `${p.satz} %` : '0 %*'}</td><td class="r">${betrag(Math.round(p.netto * (100 + p.satz) / 100))}</td></tr>`);
    mitte = `<table class="box"><tr><td>Fahrzeug</td><td>${fzg}</td><td>Vertrags-Nr.</td><td>${vertrag}</td></tr><tr><td>Kennzeichen</td><td>${plate}</td><td>Laufzeit</td><td>${r.wahl([36, 48])} Monate</td></tr><tr><td>FIN</td><td>WVW${r.zahl(100000, 999999)}ZZ${r.zahl(100000, 999999)}</td><td>Laufleistung</td><td>${dezimal(r.wahl([20000, 25000, 30000, 40000]), 0)} km/Jahr</td></tr></table>
<table class="pos"><tr><th>Leistung</th><th>Zeitraum</th><th class="r">Netto €</th><th class="r">USt</th><th class="r">Brutto €</th></tr>${zeilen.join('')}</table><p class="klein">* GAP-Deckung: Versicherungsleistung, umsatzsteuerfrei nach § 4 Nr. 10 a UStG</p>`;
    const s = summen(positionen);
    summenHtml = [['Summe netto', betrag(s.netto)], ...s.steuern.filter((t) => t.satz).map((t) => [`Umsatzsteuer ${t.satz} %`, betrag(t.steuer)]), ['Rechnungsbetrag', betrag(s.brutto), 'e']];
  } else if (i === 1) {
    const n = r.zahl(4, 9);
    const zeilen = [];
    for (let k = 0; k < n; k++) {
      const auto = r.wahl(AUTOS);
      const kz = kennz();
      const vnr = `${r.zahl(700000, 799999)}`;
      const p = posten(`${auto}, ${kz}`, 1, '', r.zahl(260, 690) * 100 + r.zahl(0, 99), 19);
      zeilen.push(`<tr><td>${k + 1}</td><td>${vnr}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const dienst = posten(`Fuhrparkmanagement-Pauschale (${n} Fahrzeuge)`, n, 'Fzg.', r.wahl([1250, 1500, 1900]), 19);
    zeilen.push(`<tr><td>${n + 1}</td><td></td><td>${esc(dienst.text)} ${n} Fzg. à ${betrag(dienst.preis)}</td><td class="r">${betrag(dienst.netto)}</td></tr>`);
    mitte = `<p>Sammelrechnung für den Abrechnungsmonat ${monat} (Leistungszeitraum ${zeitraum}) zu Rahmenvertrag RV-${r.zahl(1000, 9999)}:</p><table class="pos"><tr><th>Nr.</th><th>Vertrag</th><th>Fahrzeug / Leistung</th><th class="r">Betrag netto EUR</th></tr>${zeilen.join('')}</table>`;
    const s = summen(positionen);
    summenHtml = [['Nettosumme', betrag(s.netto)], ['zzgl. 19 % USt', betrag(s.steuer)], ['Gesamtsumme', betrag(s.brutto), 'e']];
  } else if (i === 2) {
    const ueber = r.ja(0.6);
    const km = r.zahl(1200, 14000);
    const preis = ueber ? r.wahl([6.12, 7.45, 8.12]) : r.wahl([3.06, 3.72, 4.06]);
    posten(ueber ? 'Mehrkilometer' : 'Minderkilometer (Vergütung)', ueber ? km : -km, 'km', preis, 19);
    const schaeden = [['Instandsetzung Stoßfänger hinten (lt. Gutachten)', 24000, 68000], ['Smart-Repair Delle Fahrertür', 9000, 19000], ['Innenraumreinigung Sonderaufwand', 8000, 16000], ['Fehlender Zweitschlüssel', 18000, 38000], ['Felge vorne rechts beschädigt', 14000, 31000]];
    for (const [text, a, b] of schaeden.filter(() => r.ja(0.55)).slice(0, 3)) posten(text, 1, '', r.zahl(a / 100, b / 100) * 100, 19);
    posten('Gutachterkosten Rücknahmegutachten', 1, '', r.wahl([12900, 14900]), 19);
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>das Fahrzeug ${esc(fzg)}, amtliches Kennzeichen ${plate}, aus dem Leasingvertrag Nr. ${vertrag} wurde am ${datumsform(tageNach(d, -r.zahl(10, 30)), v.datum)} zurückgegeben. Vertraglich vereinbart waren ${dezimal(r.wahl([60000, 75000, 90000]), 0)} km; der Kilometerstand bei Rückgabe betrug ${dezimal(r.zahl(40000, 120000), 0)} km. Wir rechnen wie folgt ab:</p>
<table class="pos"><tr><th>Position</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.einheit ? dezimal(p.menge, 0) : ''}</td><td>${p.einheit}</td><td class="r">${p.einheit ? dezimal(p.preis / 100, 4) : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    summenHtml = [['Summe netto', betrag(s.netto)], ['Umsatzsteuer 19 %', betrag(s.steuer)], [s.brutto < 0 ? 'Gutschrift zu Ihren Gunsten' : 'Endbetrag', betrag(s.brutto), 'e']];
  } else if (i === 3) {
    const q = Math.floor((m - 1) / 3) + 1;
    const geraete = [['Multifunktionssystem A3 farbig', 13500, 24500], ['Arbeitsplatzdrucker A4 s/w', 2900, 5400], ['Notebook 14" mit Dockingstation', 6900, 11900], ['Besprechungsraum-Display 65"', 8900, 14900]];
    for (const [text, a, b] of geraete.filter((_, k) => k === 0 || r.ja(0.6))) posten(`Mietrate ${q}. Quartal ${j}: ${text}`, r.zahl(1, 12), 'Stk', r.zahl(a / 100, b / 100) * 100, 19);
    posten('Geräteschutzversicherung', 1, '', r.zahl(30, 160) * 100 + 50, 0);
    mitte = `<p>Mietvertrag ${vertrag} · Rechnung für das ${q}. Quartal ${j} (vierteljährlich im Voraus)</p><table class="pos"><tr><th>Anz.</th><th>Bezeichnung</th><th class="r">Einzel</th><th class="r">USt</th><th class="r">Gesamt</th></tr>${positionen.map((p) => `<tr><td>${p.einheit ? `${p.menge} ${p.einheit}` : ''}</td><td>${esc(p.text)}</td><td class="r">${p.einheit ? betrag(p.preis) : ''}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    summenHtml = [['Warenwert netto', betrag(s.netto)], ['davon steuerfrei (§ 4 Nr. 10 UStG)', betrag(positionen.at(-1).netto)], ['USt 19 % auf ' + betrag(s.steuern[0].basis), betrag(s.steuer)], ['Gesamt', betrag(s.brutto), 'e']];
  } else {
    const objekt = r.wahl(['Elektro-Gabelstapler 2,5 t, Hubhöhe 4.700 mm', 'Minibagger 2,7 t mit Schnellwechsler', 'CNC-Drehmaschine mit Stangenlader', 'Kehrsaugmaschine mit Kabine']);
    posten('Mietsonderzahlung (einmalig)', 1, '', r.zahl(30, 150) * 10000, 19);
    posten(`Leasingrate ${monat}`, 1, '', r.zahl(480, 2900) * 100 + r.zahl(0, 99), 19);
    posten('Bearbeitungsgebühr Vertragsabschluss', 1, '', r.wahl([15000, 25000]), 19);
    const s0 = summen(positionen);
    mitte = `<pre class="lv">Leasingnehmer          : ${esc(kunde)}
Leasingvertrag         : ${vertrag}
Leasingobjekt          : ${esc(objekt)}
Serien-Nr.             : ${r.zahl(10000000, 99999999)}
Standort               : ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)}, ${r.wahl(['93053 Regensburg', '94032 Passau', '84028 Landshut'])}
Vertragsbeginn         : 01.${zwei(m)}.${j}
Laufzeit               : ${r.wahl([48, 54, 60])} Monate

${positionen.map((p) => `${(p.text).padEnd(38)}: ${betrag(p.netto).padStart(12)} EUR`).join('\n')}
${'-'.repeat(60)}
${'Summe netto'.padEnd(38)}: ${betrag(s0.netto).padStart(12)} EUR
${'Umsatzsteuer 19 %'.padEnd(38)}: ${betrag(s0.steuer).padStart(12)} EUR
${'Rechnungsbetrag'.padEnd(38)}: ${betrag(s0.brutto).padStart(12)} EUR
${'='.repeat(60)}</pre>`;
    summenHtml = [];
  }
  const s = summen(positionen);
  const nummer = [`${j}${zwei(m)}${r.zahl(10000, 99999)}`, `SR-${r.zahl(100000, 999999)}`, `EA ${r.zahl(1000, 9999)}/${j}`, `${r.zahl(300000, 399999)}`, `${r.zahl(10, 99)}.${r.zahl(1000, 9999)}`][i];
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const refs = [[['Rechnungs-Nr.', 'Rechnung', 'Abrechnungs-Nr.', 'Beleg', 'Rechnungsnummer'][i], nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', `${r.zahl(10000, 99999)}`]];
  if (i === 1) refs.push(['Seite', '1 von 1']);
  const titel = ['Rechnung', 'Sammelrechnung Leasing', 'Endabrechnung Leasingvertrag', 'Rechnung Gerätemiete', 'Rechnung'][i];
  const zahlung = i === 3 || i === 0
    ? `Der Betrag wird zum ${datumsform(tageNach(d, 5), v.datum)} mit der vereinbarten SEPA-Lastschrift (Mandat ${vertrag}) von Ihrem Konto eingezogen.`
    : s.brutto < 0 ? 'Die Gutschrift überweisen wir auf Ihr bei uns hinterlegtes Konto.' : `Zahlbar bis ${datumsform(tageNach(d, 14), v.datum)} ohne Abzug.`;
  const html = dokument(titel, `body { font-family: ${v.schrift}; font-size: ${i === 4 ? 7.8 : 8.6}pt; } .blatt { padding: 12mm 18mm 30mm 24mm; }
.kopf { display: flex; justify-content: space-between; align-items: flex-end; ${i === 4 ? `background: ${v.farbe}; padding: 3mm;` : `border-bottom: 2.5pt solid ${v.farbe}; padding-bottom: 2mm;`} } .kopf b { font-size: 20pt; ${i === 4 ? 'color: #111; font-weight: 900;' : `color: ${v.farbe};`} } .kopf div { font-size: 7pt; text-align: right; }
.oben { display: flex; justify-content: space-between; margin-top: 10mm; } .adr { line-height: 1.45; } .abs { font-size: 6.3pt; color: #666; margin-bottom: 2mm; } .ref td { padding: 0.4mm 1.5mm; }
h1 { font-size: 12pt; margin: 8mm 0 3mm; } .box { border: 0.8pt solid ${v.farbe}; margin-bottom: 4mm; } .box td { padding: 0.8mm 2mm; } .box td:nth-child(odd) { color: #555; font-size: 7.5pt; }
.pos th { text-align: left; font-size: 7.6pt; padding: 1mm; border-bottom: 1pt solid #333; } .pos td { padding: 1mm; border-bottom: 0.4pt solid #ddd; } .lv { font-family: 'DejaVu Sans Mono', monospace; font-size: 7.8pt; }
.summen { width: 95mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.7mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 1pt solid #111; } .klein { font-size: 7pt; color: #444; }
.fuss { position: absolute; left: 24mm; right: 18mm; bottom: 9mm; font-size: 6.6pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }`,
  `<div class="blatt">
<div class="kopf"><b>${esc(v.marke)}</b><div>${esc(v.name)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)} · ${v.plz} ${esc(v.ort)}<br>Kundenservice 0${r.zahl(200, 999)} ${r.zahl(100000, 999999)}</div></div>
<div class="oben"><div class="adr"><div class="abs">${esc(v.name)} · ${v.plz} ${esc(v.ort)}</div>${esc(kunde)}<br>${i === 1 ? 'Fuhrparkverwaltung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['60311 Frankfurt am Main', '45127 Essen', '68159 Mannheim', '34117 Kassel', '93047 Regensburg'])}</div>
<table class="ref" style="width:64mm">${refs.map(([a, b]) => `<tr><td>${a}</td><td>${b}</td></tr>`).join('')}</table></div>
<h1>${titel}</h1>
${mitte}
${summenHtml.length ? `<table class="summen">${summenHtml.map(([a, b, k]) => `<tr class="${k ?? ''}"><td>${a}</td><td class="r">${b} €</td></tr>`).join('')}</table>` : ''}
<p>${zahlung}</p>
<div class="fuss"><div>${esc(v.name)}<br>${i === 3 ? 'Amtsgericht Kassel HRA' : 'Amtsgericht HRB'} ${r.zahl(1000, 99999)}</div><div>Geschäftsführung: ${esc(r.wahl(['Dirk Hollmann', 'Sabine Reuter', 'Dr. Kai Lorenz']))}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Commerzbank', 'HypoVereinsbank', 'Sparkasse']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`);
  return { html, soll: wahrheit(re) };
}

export default { name: 'leasing', beleg };

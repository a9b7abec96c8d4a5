// An auction house's invoice to a firm that bought: an online machinery
// auction (lots with their hammer prices, the buyer's premium in per cent of
// them as a row under the lots, a loading fee per lot), an art auction under
// the margin scheme (no VAT shown; each lot's premium on a row of its own
// under it, the resale-right levy on some), a vehicle remarketing auction
// with cars taxed in the margin scheme beside cars taxed as usual and a
// buyer's fee per car, a wine auction by bottles with the premium as one row,
// and a publicly appointed auctioneer's insolvency sale whose premium stands
// only in the totals, the deposit paid taken off.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, dokument, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const HAEUSER = [
  { name: 'Industrieauktionen Brenner GmbH', marke: 'BRENNER Industrieauktionen', farbe: '#e65100', datum: 'de', ort: 'Chemnitz', plz: '09111', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Kunst- und Auktionshaus Seidel KG', marke: 'Auktionshaus Seidel', farbe: '#3e2723', datum: 'lang', ort: 'Lübeck', plz: '23552', schrift: "'DejaVu Serif', serif" },
  { name: 'Fahrzeugauktion Nord GmbH', marke: 'FAN Fahrzeugauktion Nord', farbe: '#0277bd', datum: 'jj', ort: 'Neumünster', plz: '24534', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif" },
  { name: 'Weinbauverband Mittelhaardt e.V.', marke: 'Mittelhaardter Weinversteigerung', farbe: '#6a1b4d', datum: 'kurz', ort: 'Neustadt an der Weinstraße', plz: '67433', schrift: "'DejaVu Serif', serif" },
  { name: 'Gerhard Lindqvist', marke: 'Versteigerungen Lindqvist', farbe: '#263238', datum: 'de', ort: 'Bielefeld', plz: '33602', schrift: "'DejaVu Sans Mono', monospace" },
];

const MASCHINEN = ['CNC-Bearbeitungszentrum, Bj. 2014, Steuerung Typ 840D', 'Gabelstapler Diesel 3,0 t, 6.812 Bh', 'Bandsäge automatisch, Schnittbereich 330 mm', 'Kompressor 11 kW mit Kältetrockner', 'Schwerlastregal, 6 Felder', 'Kantenanleimmaschine, Bj. 2017', 'Drehmaschine konventionell, Spitzenweite 1.500 mm', 'Hubarbeitsbühne, Arbeitshöhe 12 m'];
const KUNST = ['Karl Ottens (1889–1961), Hafen im Nebel, Öl auf Leinwand, 60 x 80 cm', 'Unbekannter Künstler, Stillleben mit Zitronen, Öl auf Holz', 'Grete Marwitz (1902–1988), Dünenlandschaft, Aquarell', 'Paar Kerzenleuchter, Silber 800, um 1900', 'Jugendstil-Vase, Glas, farbig überfangen', 'Henrik Solberg (geb. 1950), Komposition Blau, Acryl, 2004'];
const AUTOS = ['VW Golf Variant 1.6 TDI, EZ 03/2019, 142.310 km', 'Ford Transit 2.0 TDCi Kasten, EZ 11/2018, 188.004 km', 'Skoda Superb Combi 2.0 TDI, EZ 06/2020, 97.455 km', 'Opel Astra Sports Tourer, EZ 01/2017, 161.920 km', 'Mercedes-Benz Sprinter 314 CDI, EZ 09/2019, 203.118 km', 'BMW 318d Touring, EZ 04/2020, 121.006 km'];
const WEINE = ['2019 Forster Ungeheuer Riesling Spätlese trocken', '2017 Deidesheimer Hohenmorgen Riesling Großes Gewächs', '2020 Ruppertsberger Reiterpfad Weißburgunder', '2015 Wachenheimer Gerümpel Riesling Auslese', '2018 Königsbacher Idig Spätburgunder', '2021 Forster Pechstein Riesling trocken'];
const INVENTAR = ['Büroarbeitsplatz kpl. (Schreibtisch, Stuhl, Rollcontainer)', 'Aktenschrank Stahl, 5 OH', 'Multifunktionsdrucker A3', 'Werkbank mit Schraubstock', 'Posten Handwerkzeug in Gitterbox', 'Besprechungstisch mit 6 Stühlen', 'Server-Rack 42 HE mit USV', 'Posten Lagerregale, zerlegt'];

function beleg(r, i) {
  const v = HAEUSER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Klinikum|Sportverein|Pflegedienst/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const auktion = tageNach(d, -r.zahl(1, 6));
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz, extra = {}) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz, ...extra };
    positionen.push(p);
    return p;
  };
  const nimm = (liste, n) => { const l = [...liste]; return Array.from({ length: n }, () => l.splice(r.zahl(0, l.length - 1), 1)[0]); };
  const losNr = () => `${r.zahl(1, 899)}`;
  let tabelle;
  let summenZeilen;
  let kaution = 0;
  if (i === 0) {
    const lose = nimm(MASCHINEN, r.zahl(2, 5));
    for (const t of lose) posten(t, 1, '', r.zahl(4, 380) * 5000, 19, { los: losNr() });
    const zuschlaege = positionen.reduce((s, p) => s + p.netto, 0);
    posten(`Aufgeld 18 % auf Zuschläge (${betrag(zuschlaege)} €)`, 1, '', Math.round(zuschlaege * 0.18), 19);
    posten('Verladepauschale', lose.length, 'Los', r.wahl([2500, 3500]), 19);
    tabelle = `<table class="pos"><tr><th>Los</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${positionen.map((p) => `<tr><td>${p.los ?? ''}</td><td>${esc(p.text)}</td><td class="r">${p.einheit ? `${p.menge} ${p.einheit}` : ''}</td><td class="r">${p.einheit ? betrag(p.preis) : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const vorab = summen(positionen);
    kaution = r.ja(0.6) ? Math.min(100000, Math.floor(vorab.brutto / 2 / 10000) * 10000) : 0;
    const s = summen(positionen, { abzug: kaution });
    summenZeilen = [['Summe netto', betrag(s.netto)], ['zzgl. 19 % MwSt.', betrag(s.steuer)], ['Gesamtbetrag', betrag(s.brutto), 'e'], ...(kaution ? [['abzgl. hinterlegte Kaution', `-${betrag(kaution)}`], ['Noch zu zahlen', betrag(s.zahlbetrag), 'e']] : [])];
  } else if (i === 1) {
    const zeilen = [];
    for (const t of nimm(KUNST, r.zahl(2, 4))) {
      const nr = losNr();
      const lot = posten(t, 1, '', r.zahl(3, 90) * 5000, 0);
      const auf = posten(`Aufgeld 27 % zu Los ${nr}`, 1, '', Math.round(lot.netto * 0.27), 0);
      zeilen.push(`<tr><td>${nr}</td><td>${esc(t)}</td><td class="r">${betrag(lot.netto)}</td></tr><tr class="auf"><td></td><td>${auf.text}</td><td class="r">${betrag(auf.netto)}</td></tr>`);
      if (/\(\d{4}–|geb\./.test(t) && !t.startsWith('Karl') && lot.netto >= 100000) {
        const fr = posten(`Folgerechtsumlage 1,5 % zu Los ${nr}`, 1, '', Math.round(lot.netto * 0.015), 0);
        zeilen.push(`<tr class="auf"><td></td><td>${fr.text}</td><td class="r">${betrag(fr.netto)}</td></tr>`);
      }
    }
    tabelle = `<p>Ihre Zuschläge in unserer ${r.zahl(80, 140)}. Kunstauktion am ${datumsform(auktion, v.datum)}:</p><table class="pos"><tr><th>Los-Nr.</th><th>Objekt</th><th class="r">Euro</th></tr>${zeilen.join('')}</table>`;
    const s = summen(positionen);
    summenZeilen = [['Rechnungsbetrag', betrag(s.brutto), 'e']];
  } else if (i === 2) {
    const zeilen = [];
    const start = r.zahl(0, 1);
    for (const [k, t] of nimm(AUTOS, r.zahl(2, 4)).entries()) {
      const regel = (k + start) % 2 === 0;
      const fin = `WF0${r.zahl(1000000, 9999999)}${r.zahl(1000000, 9999999)}`;
      const z = posten(`${t}, FIN ${fin}`, 1, '', r.zahl(45, 320) * 10000, regel ? 19 : 0);
      zeilen.push(`<tr><td>${losNr()}</td><td>${esc(z.text)}</td><td class="c">${regel ? '19 %' : '§ 25a'}</td><td class="r">${betrag(z.netto)}</td></tr>`);
    }
    const n = positionen.length;
    const prov = posten('Käuferprovision je Fahrzeug', n, 'Fzg', r.wahl([19900, 24900, 29900]), 19);
    zeilen.push(`<tr><td></td><td>${prov.text} (${n} × ${betrag(prov.preis)})</td><td class="c">19 %</td><td class="r">${betrag(prov.netto)}</td></tr>`);
    if (r.ja(0.6)) {
      const ue = posten('Überführung zum Käufer', n, 'Fzg', r.wahl([12000, 16500]), 19);
      zeilen.push(`<tr><td></td><td>${ue.text} (${n} × ${betrag(ue.preis)})</td><td class="c">19 %</td><td class="r">${betrag(ue.netto)}</td></tr>`);
    }
    tabelle = `<p>Auktion ${datumsform(auktion, v.datum)} · Online-Bieter-Nr. ${r.zahl(10000, 99999)}</p><table class="pos"><tr><th>Kat.-Nr.</th><th>Fahrzeug / Leistung</th><th class="c">Besteuerung</th><th class="r">Betrag netto</th></tr>${zeilen.join('')}</table><p class="klein">§ 25a: Differenzbesteuerung, die Umsatzsteuer wird nicht gesondert ausgewiesen.</p>`;
    const s = summen(positionen);
    const regel = s.steuern.find((t) => t.satz === 19);
    const diff = s.steuern.find((t) => t.satz === 0);
    summenZeilen = [...(diff ? [['Fahrzeuge differenzbesteuert', betrag(diff.basis)]] : []), ['Regelbesteuert netto', betrag(regel.basis)], ['19 % USt', betrag(regel.steuer)], ['Gesamtsumme', betrag(s.brutto), 'e']];
  } else if (i === 3) {
    for (const t of nimm(WEINE, r.zahl(3, 5))) {
      const fl = r.wahl([6, 12, 18, 24, 36]);
      posten(t, fl, 'Fl.', r.zahl(14, 95) * 100, 19, { los: losNr() });
    }
    const z = positionen.reduce((s, p) => s + p.netto, 0);
    posten('Aufgeld 15 %', 1, '', Math.round(z * 0.15), 19);
    tabelle = `<p>Versteigerung am ${datumsform(auktion, v.datum)} im Saalbau Neustadt – Ihre Zuschläge (Bieter-Nr. ${r.zahl(100, 399)}):</p><table class="pos"><tr><th>Los</th><th>Wein</th><th class="r">Flaschen</th><th class="r">Zuschlag je Fl.</th><th class="r">Betrag</th></tr>${positionen.map((p) => `<tr><td>${p.los ?? ''}</td><td>${esc(p.text)}</td><td class="r">${p.einheit ? `${p.menge} ${p.einheit}` : ''}</td><td class="r">${p.einheit ? betrag(p.preis) : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    summenZeilen = [['Nettobetrag', betrag(s.netto)], ['Mehrwertsteuer 19 %', betrag(s.steuer)], ['Endbetrag', betrag(s.brutto), 'e']];
  } else {
    const zeilen = [];
    for (const t of nimm(INVENTAR, r.zahl(3, 6))) {
      const p = posten(t, 1, '', r.zahl(2, 90) * 1000, 19, { los: losNr() });
      zeilen.push(`${p.los.padStart(4)}  ${esc(t).padEnd(58)}${betrag(p.netto).padStart(12)}`);
    }
    const z = positionen.reduce((s, p) => s + p.netto, 0);
    const auf = posten('Aufgeld 15 % auf die Zuschläge', 1, '', Math.round(z * 0.15), 19);
    const s0 = summen(positionen);
    kaution = r.ja(0.7) ? Math.min(50000, Math.floor(s0.brutto / 3 / 5000) * 5000) : 0;
    const s = summen(positionen, { abzug: kaution });
    tabelle = `<pre class="mono">Versteigerung aus der Insolvenzmasse der ${esc(r.wahl(['Tischlerei Hagedorn GmbH', 'Metallbau Kruse GmbH', 'Druckhaus Lenz KG']))}
am ${datumsform(auktion, v.datum)}, Insolvenzverwalter RA ${esc(r.wahl(['Dr. Jens Möller', 'Katharina Stoll']))}

 Los  Gegenstand${' '.repeat(50)}Zuschlag EUR
${'-'.repeat(76)}
${zeilen.join('\n')}
${'-'.repeat(76)}
${'Summe der Zuschläge'.padEnd(64)}${betrag(z).padStart(12)}
${auf.text.padEnd(64)}${betrag(auf.netto).padStart(12)}
${'Nettobetrag'.padEnd(64)}${betrag(s.netto).padStart(12)}
${'zzgl. 19 % Umsatzsteuer'.padEnd(64)}${betrag(s.steuer).padStart(12)}
${'Bruttobetrag'.padEnd(64)}${betrag(s.brutto).padStart(12)}
${kaution ? `${'abzgl. Bietersicherheit (bar bezahlt)'.padEnd(64)}${`-${betrag(kaution)}`.padStart(12)}\n${'RESTBETRAG'.padEnd(64)}${betrag(s.zahlbetrag).padStart(12)}\n` : ''}${'='.repeat(76)}</pre>`;
    summenZeilen = [];
  }
  const s = summen(positionen, { abzug: kaution });
  const nummer = [`RE-${r.zahl(100000, 999999)}`, `${r.zahl(80, 140)}/${r.zahl(1000, 9999)}`, `${d.iso.slice(2, 4)}${r.zahl(10000, 99999)}`, `WV ${d.iso.slice(0, 4)}-${r.zahl(100, 999)}`, `${r.zahl(1000, 9999)}/${d.iso.slice(2, 4)}`][i];
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const refs = [[['Rechnungs-Nr.', 'Rechnung', 'Käuferrechnung', 'Rechnung Nr.', 'Rechnung'][i], nummer], ['Datum', datumsform(d, v.datum)], [i === 3 ? 'Bieter' : 'Käufer-Nr.', `${r.zahl(1000, 9999)}`]];
  const titel = ['Rechnung Online-Auktion', 'Rechnung für Käufer', 'Käuferrechnung', 'Rechnung', 'Zuschlagsrechnung'][i];
  const zahlung = s.zahlbetrag === 0 ? '' : i === 1 ? `Die ersteigerten Objekte werden nach Zahlungseingang ausgehändigt. Bitte überweisen Sie den Betrag bis ${datumsform(tageNach(d, 10), v.datum)}.` : `Zahlbar sofort ohne Abzug${i === 0 ? `; Abholung nach Zahlungseingang bis ${datumsform(tageNach(d, 12), v.datum)}` : ''}.`;
  const html = dokument(titel, `body { font-family: ${v.schrift}; font-size: ${i === 4 ? 7.6 : 8.6}pt; } .blatt { padding: 12mm 18mm 30mm 24mm; }
.kopf { display: flex; justify-content: space-between; align-items: flex-end; ${i === 1 ? `text-align: center; justify-content: center; flex-direction: column; align-items: center; border-bottom: 0.5pt solid ${v.farbe};` : `border-bottom: 2pt solid ${v.farbe};`} padding-bottom: 2mm; } .kopf b { font-size: ${i === 1 ? 20 : 15}pt; color: ${v.farbe}; ${i === 1 ? 'font-weight: normal; letter-spacing: 2pt; font-variant: small-caps;' : ''} } .kopf div { font-size: 7pt; ${i === 1 ? '' : 'text-align: right;'} }
.oben { display: flex; justify-content: space-between; margin-top: 10mm; } .adr { line-height: 1.45; } .abs { font-size: 6.3pt; color: #666; margin-bottom: 2mm; } .ref td { padding: 0.4mm 1.5mm; }
h1 { font-size: 12pt; margin: 8mm 0 3mm; } .pos th { text-align: left; font-size: 7.6pt; padding: 1mm; border-bottom: 1pt solid ${v.farbe}; } .pos td { padding: 1mm; border-bottom: 0.4pt solid #ddd; vertical-align: top; } .pos .auf td { color: #444; font-style: italic; border-bottom: 0.4pt dotted #bbb; }
.mono { font-family: 'DejaVu Sans Mono', monospace; font-size: 7.3pt; } .summen { width: 95mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.7mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 1pt solid #111; } .klein { font-size: 7pt; color: #444; }
.fuss { position: absolute; left: 24mm; right: 18mm; bottom: 9mm; font-size: 6.6pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }`,
  `<div class="blatt">
<div class="kopf"><b>${esc(v.marke)}</b><div>${i === 4 ? 'Gerhard Lindqvist · öffentlich bestellter und vereidigter Versteigerer<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)} · ${v.plz} ${esc(v.ort)} · Tel. 0${r.zahl(200, 999)} ${r.zahl(10000, 99999)}</div></div>
<div class="oben"><div class="adr"><div class="abs">${esc(v.name)} · ${v.plz} ${esc(v.ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['09111 Chemnitz', '23552 Lübeck', '24534 Neumünster', '67433 Neustadt', '33602 Bielefeld', '20095 Hamburg'])}</div>
<table class="ref" style="width:62mm">${refs.map(([a, b]) => `<tr><td>${a}</td><td>${b}</td></tr>`).join('')}</table></div>
<h1>${titel}</h1>
${tabelle}
${summenZeilen.length ? `<table class="summen">${summenZeilen.map(([a, b, k]) => `<tr class="${k ?? ''}"><td>${a}</td><td class="r">${b} €</td></tr>`).join('')}</table>` : ''}
${i === 1 ? '<p class="klein">Alle Objekte werden differenzbesteuert nach § 25a UStG verkauft; die Umsatzsteuer ist im Aufgeld enthalten und wird nicht gesondert ausgewiesen.</p>' : ''}
<p>${zahlung}</p>
<div class="fuss"><div>${esc(v.name)}<br>${i === 4 ? 'Steuernummer ' + r.zahl(300, 399) + '/' + r.zahl(1000, 9999) + '/' + r.zahl(1000, 9999) : i === 3 ? `Vereinsregister VR ${r.zahl(100, 999)}` : `HRB ${r.zahl(1000, 99999)}`}</div><div>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`);
  return { html, soll: wahrheit(re) };
}

export default { name: 'auktion', beleg };

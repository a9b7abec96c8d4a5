// An insurer's premium invoice to a firm: no VAT (insurance is exempt), the
// insurance tax on the premium instead, at 19 % or at 22 % for fire; the
// policy number beside the document's own number. Five insurers: a
// commercial insurer with a table of lines of business and the tax in a
// column of its own, a motor insurer's fleet bill by vehicle (a vehicle added
// pro rata, one taken off as a negative line), a property insurer writing a
// letter with label … dotted leader … amount, a group accident insurer's
// credit by persons after a change of the contract, and a cargo
// insurer's premium by the declared values in per mille.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, dokument, netto, PUNKTSTIL, punktzeile, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const VERSICHERER = [
  { name: 'Hanseatische Gewerbeversicherung AG', marke: 'HANSEATISCHE', farbe: '#0d47a1', datum: 'de', ust: true, ort: 'Hamburg', plz: '20354', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Mittelrhein Kraftfahrt-Versicherung VVaG', marke: 'Mittelrhein Versicherung', farbe: '#2e7d32', datum: 'jj', ust: false, ort: 'Koblenz', plz: '56068', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif" },
  { name: 'Alemannia Sachversicherung a.G.', marke: 'Alemannia', farbe: '#6d1b1b', datum: 'lang', ust: false, ort: 'Freiburg im Breisgau', plz: '79098', schrift: "'DejaVu Serif', serif" },
  { name: 'Nordkreis Unfallversicherung AG', marke: 'nordkreis', farbe: '#00838f', datum: 'kurz', ust: true, ort: 'Oldenburg', plz: '26122', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Weserkontor Transportversicherung GmbH', marke: 'WESERKONTOR', farbe: '#37474f', datum: 'iso', ust: false, ort: 'Bremen', plz: '28195', schrift: "'DejaVu Sans Mono', monospace" },
];

const KENNZEICHEN = ['KO-HM 412', 'KO-HM 77', 'MYK-TR 1903', 'KO-AB 2210', 'NR-LS 58', 'KO-HM 980'];
const FAHRZEUGE = ['Transporter Kastenwagen 3,5 t', 'Pkw Kombi', 'Pritschenwagen 3,5 t', 'Pkw Limousine', 'Kleintransporter'];

function beleg(r, i) {
  const v = VERSICHERER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Klinikum|Sportverein/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const jahr = Number(d.iso.slice(0, 4));
  const positionen = [];
  const posten = (text, menge, einheit, preis, satzVersSt) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 0, vs: satzVersSt };
    positionen.push(p);
    return p;
  };
  const schein = [`HG-${r.zahl(100, 999)}.${r.zahl(100000, 999999)}`, `K ${r.zahl(10, 99)} ${r.zahl(100000, 999999)}`, `${r.zahl(10, 99)}-${r.zahl(1000000, 9999999)}-${r.zahl(1, 9)}`, `GU ${r.zahl(1000000, 9999999)}`, `TV/${r.zahl(1000, 9999)}/${String(jahr).slice(2)}`][i];
  const nummer = [`BR${jahr}${r.zahl(1000000, 9999999)}`, `${r.zahl(4000000, 4999999)}`, `${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`, `NK-${r.zahl(100000, 999999)}`, `${String(jahr).slice(2)}-${r.zahl(10000, 99999)}`][i];
  const zeitraum = r.wahl([`01.01.${jahr} – 31.12.${jahr}`, `01.04.${jahr} – 31.03.${jahr + 1}`, `01.07.${jahr} – 30.06.${jahr + 1}`]);
  // The insurance tax: one line per rate, on the premiums of that rate.
  const steuerPosten = (text) => {
    for (const vs of [...new Set(positionen.filter((p) => p.vs).map((p) => p.vs))].sort((a, b) => a - b)) {
      const basis = positionen.filter((p) => p.vs === vs).reduce((s, p) => s + p.netto, 0);
      posten(text(vs, basis), 1, '', Math.round((basis * vs) / 100), 0);
    }
  };
  let mitte = '';
  let summenHtml = '';
  if (i === 0) {
    const sparten = [['Betriebshaftpflichtversicherung', 19, [98000, 245000]], ['Inhaltsversicherung (Feuer)', 22, [31000, 88000]], ['Inhaltsversicherung (Einbruchdiebstahl, Leitungswasser, Sturm)', 19, [24000, 61000]], ['Elektronikversicherung', 19, [18000, 52000]], ['Betriebsunterbrechung (Feuer)', 22, [15000, 42000]]];
    const zeilen = sparten.filter((_, k) => k < 2 || r.ja(0.7)).map(([text, vs, [a, b]]) => {
      const p = posten(text, 1, '', r.zahl(a / 100, b / 100) * 100 + r.wahl([0, 50, 25]), vs);
      const st = Math.round((p.netto * vs) / 100);
      return `<tr><td>${esc(text)}</td><td>${schein}</td><td>${zeitraum}</td><td class="r">${betrag(p.netto)}</td><td class="r">${vs} %</td><td class="r">${betrag(st)}</td><td class="r">${betrag(p.netto + st)}</td></tr>`;
    });
    const nettoSumme = positionen.reduce((s, p) => s + p.netto, 0);
    steuerPosten((vs) => `Versicherungsteuer ${vs} %`);
    const steuern = positionen.filter((p) => p.text.startsWith('Versicherungsteuer'));
    mitte = `<table class="pos"><tr><th>Sparte</th><th>Vers.-Schein</th><th>Zeitraum</th><th class="r">Beitrag netto €</th><th class="r">VersSt</th><th class="r">Versicherungsteuer €</th><th class="r">Beitrag €</th></tr>${zeilen.join('')}</table>`;
    summenHtml = `<tr><td>Summe Nettobeitrag</td><td class="r">${betrag(nettoSumme)} €</td></tr>${steuern.map((p) => `<tr><td>${p.text}</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}`;
  } else if (i === 1) {
    const zeilen = [];
    const fz = r.zahl(3, 5);
    const kz = [...KENNZEICHEN];
    for (let k = 0; k < fz; k++) {
      const kennz = kz.splice(r.zahl(0, kz.length - 1), 1)[0];
      const art = r.wahl(FAHRZEUGE);
      const neu = k === fz - 1 && r.ja(0.6);
      const zr = neu ? `01.${zwei(r.zahl(2, 9))}.${jahr} – 31.12.${jahr}` : `01.01.${jahr} – 31.12.${jahr}`;
      for (const [sparte, a, b] of [['Kfz-Haftpflicht', 420, 1350], ['Vollkasko SB 500 €', 380, 1200]]) {
        if (sparte.startsWith('Voll') && art.startsWith('Pritsche')) continue;
        const text = `${kennz}, ${art}: ${sparte}${neu ? ' (anteilig)' : ''}`;
        const p = posten(text, 1, '', r.zahl(a, b) * 100 + r.zahl(0, 99), 19);
        zeilen.push(`<tr><td>${esc(text)}</td><td>${zr}</td><td class="r">${betrag(p.netto)}</td></tr>`);
      }
    }
    if (r.ja(0.7)) {
      const text = `${kz[0]}, ${r.wahl(FAHRZEUGE)}: Abgang zum 30.${zwei(r.zahl(4, 9))}.${jahr}, Rückbeitrag`;
      const p = posten(text, 1, '', -(r.zahl(150, 600) * 100 + r.zahl(0, 99)), 19);
      zeilen.push(`<tr><td>${esc(text)}</td><td></td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    const nettoSumme = positionen.reduce((s, p) => s + p.netto, 0);
    steuerPosten((vs) => `Versicherungsteuer ${vs} %`);
    mitte = `<p>Fuhrparkvertrag ${schein} – Beitragsrechnung für das Versicherungsjahr ${jahr}</p><table class="pos"><tr><th>Fahrzeug / Sparte</th><th>Zeitraum</th><th class="r">Beitrag €</th></tr>${zeilen.join('')}</table>`;
    summenHtml = `<tr><td>Beitrag netto</td><td class="r">${betrag(nettoSumme)}</td></tr><tr><td>+ ${positionen.at(-1).text}</td><td class="r">${betrag(positionen.at(-1).netto)}</td></tr>`;
  } else if (i === 2) {
    const summe = r.zahl(8, 60) * 50000 * 100;
    const gefahren = [[`Feuerversicherung Betriebsgebäude (Versicherungssumme ${betrag(summe).slice(0, -3)} €)`, 22, Math.round(summe * r.wahl([0.0011, 0.0013, 0.0009]) / 100) * 100], ['Einbruchdiebstahl und Vandalismus', 19, r.zahl(180, 900) * 100], ['Leitungswasser', 19, r.zahl(250, 1400) * 100 + 50], ['Sturm und Hagel', 19, r.zahl(120, 700) * 100], ['Glasversicherung (Schaufenster)', 19, r.zahl(90, 400) * 100]];
    for (const [text, vs, preis] of gefahren.filter((_, k) => k < 3 || r.ja(0.6))) posten(text, 1, '', preis, vs);
    steuerPosten((vs, basis) => `Versicherungsteuer ${vs} % auf ${betrag(basis)} €`);
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>für Ihre Geschäftsgebäudeversicherung Nr. ${schein} (${esc(r.wahl(STRASSEN))} ${r.zahl(1, 80)}) berechnen wir für den Zeitraum ${zeitraum}:</p>
<div class="liste">${positionen.map((p) => punktzeile(esc(p.text), `${betrag(p.netto)} €`)).join('')}</div>`;
  } else if (i === 3) {
    const gruppen = [['Gefahrengruppe A (kaufmännisch und verwaltend Tätige)', 3600, 5200], ['Gefahrengruppe B (handwerklich Tätige, Fahrer)', 7400, 11800]];
    const zeilen = [];
    for (const [text, a, b] of gruppen) {
      const preis = r.zahl(a / 10, b / 10) * 10;
      const personen = r.zahl(1, 4);
      const p = posten(`${text}, Abgang zum 01.${zwei(r.zahl(4, 10))}.${jahr}`, -personen, 'Pers.', preis, 19);
      zeilen.push(`<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, 0)} Pers.</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    steuerPosten((vs) => `Versicherungsteuer ${vs} %`);
    mitte = `<p>Nachtrag zur Gruppenunfallversicherung ${schein}: Wegfall versicherter Personen. Der anteilige Beitrag für den Rest des Versicherungsjahres wird Ihnen gutgeschrieben.</p><table class="pos"><tr><th>Versicherte Gruppe</th><th class="r">Anzahl</th><th class="r">Beitrag je Person €</th><th class="r">Betrag €</th></tr>${zeilen.join('')}<tr><td>${positionen.at(-1).text}</td><td></td><td></td><td class="r">${betrag(positionen.at(-1).netto)}</td></tr></table>`;
  } else {
    const werte = r.zahl(400, 4200) * 1000 * 100 + r.zahl(0, 999) * 100;
    const promille = r.wahl([0.45, 0.65, 0.8]);
    const zeilen = [];
    const p1 = posten(`Transportwerte lt. Umsatzmeldung ${r.zahl(1, 4)}. Quartal ${jahr}`, 1, '', Math.round((werte * promille) / 1000), 19);
    zeilen.push([p1.text, ''], [`    ${betrag(werte)} EUR x ${dezimal(promille, 2)} Promille`, betrag(p1.netto)]);
    if (r.ja(0.8)) {
      const n = r.zahl(2, 9);
      const p = posten('Einzelpolicen / Zertifikate', n, 'Stk', 1500, 19);
      zeilen.push([`${p.text}  ${n} Stk x 15,00`, betrag(p.netto)]);
    }
    const p3 = posten('Zuschlag Kriegs- und Streikrisiko', 1, '', Math.round((werte * 0.05) / 1000), 19);
    zeilen.push([p3.text, betrag(p3.netto)]);
    steuerPosten((vs) => `Versicherungsteuer ${vs},00 %`);
    zeilen.push([positionen.at(-1).text, betrag(positionen.at(-1).netto)]);
    mitte = `<pre class="mono">${'-'.repeat(78)}\n${'Position'.padEnd(64)}${'EUR'.padStart(14)}\n${'-'.repeat(78)}\n${zeilen.map(([t, b]) => `${esc(t).padEnd(64)}${b.padStart(14)}`).join('\n')}\n${'-'.repeat(78)}</pre>`;
  }
  const vorab = summen(positionen);
  const guthaben = i === 2 && r.ja(0.6) ? r.zahl(40, 400) * 100 + r.zahl(0, 99) : 0;
  const s = summen(positionen, { abzug: guthaben });
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ...(v.ust ? { ustIdNr: ust } : {}) }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const faellig = datumsform(tageNach(d, 14), v.datum);
  let schluss;
  if (i === 0) schluss = `<table class="summen">${summenHtml}<tr class="e"><td>Gesamtbeitrag</td><td class="r">${betrag(s.brutto)} €</td></tr></table><p>Der Gesamtbeitrag wird am ${faellig} von Ihrem Konto abgebucht.</p>`;
  else if (i === 1) schluss = `<table class="summen">${summenHtml}<tr class="e"><td>Rechnungsbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr></table><p>Zahlbar bis ${faellig} ohne Abzug.</p>`;
  else if (i === 2) schluss = `<div class="liste">${punktzeile('<b>Jahresbeitrag</b>', `<b>${betrag(vorab.brutto)} €</b>`)}${guthaben ? punktzeile('abzüglich Guthaben aus der Vorjahresabrechnung', `-${betrag(guthaben)} €`) + punktzeile('<b>Zu zahlen</b>', `<b>${betrag(s.zahlbetrag)} €</b>`) : ''}</div><p>Bitte überweisen Sie den Betrag bis zum ${faellig}. Mit freundlichen Grüßen<br>Ihre Alemannia</p>`;
  else if (i === 3) schluss = `<table class="summen"><tr class="e"><td>Gutschrift</td><td class="r">${betrag(s.brutto)} €</td></tr></table><p>Den Betrag von ${betrag(-s.brutto)} € erstatten wir auf Ihr Konto.</p>`;
  else schluss = `<pre class="mono">${'GESAMTBEITRAG'.padEnd(64)}${betrag(s.brutto).padStart(14)}\n${'='.repeat(78)}</pre><p>Faellig am ${faellig}.</p>`;
  const titel = ['Beitragsrechnung', 'Beitragsrechnung Fuhrpark', 'Beitragsrechnung', 'Beitragsgutschrift', 'PRAEMIENRECHNUNG'][i];
  const refs = [['Beitragsrechnung Nr.', nummer], ['Versicherungsschein', schein], ['Datum', datumsform(d, v.datum)]];
  if (i === 1) refs.splice(1, 1, ['Vertrags-Nr.', schein], ['Vermittler', `${r.zahl(100, 999)}/${r.zahl(1000, 9999)}`]);
  if (i === 2) refs[0][0] = 'Beleg-Nr.';
  if (i === 3) refs[0][0] = 'Nachtrag Nr.';
  if (i === 4) refs[0][0] = 'Rechnungs-Nr.';
  const html = dokument(titel, `body { font-family: ${v.schrift}; font-size: ${i === 4 ? 7.6 : 8.6}pt; } .blatt { padding: 13mm 18mm 30mm 24mm; }
.kopf { display: flex; justify-content: space-between; align-items: flex-end; border-bottom: 2pt solid ${v.farbe}; padding-bottom: 2mm; } .kopf b { font-size: 18pt; color: ${v.farbe}; ${i === 3 ? 'font-weight: normal; letter-spacing: 1pt;' : ''} }
.oben { display: flex; justify-content: space-between; margin-top: 10mm; } .adr { line-height: 1.45; } .abs { font-size: 6.3pt; color: #555; margin-bottom: 2mm; } .ref td { padding: 0.4mm 1.5mm; }
h1 { font-size: 12pt; margin: 8mm 0 3mm; color: ${v.farbe}; } .pos th { text-align: left; font-size: 7.6pt; background: ${i === 0 ? '#e3ecf8' : 'none'}; border-bottom: 1pt solid ${v.farbe}; padding: 1mm; } .pos td { padding: 1mm; border-bottom: 0.4pt solid #ccc; vertical-align: top; }
.summen { width: 95mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.7mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 1pt solid #111; } .liste { margin: 3mm 0; width: 150mm; } ${PUNKTSTIL}
.mono { font-family: 'DejaVu Sans Mono', monospace; font-size: 7.4pt; } .hinweis { font-size: 7pt; color: #333; margin-top: 4mm; }
.fuss { position: absolute; left: 24mm; right: 18mm; bottom: 9mm; font-size: 6.6pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }`,
  `<div class="blatt">
<div class="kopf"><b>${esc(v.marke)}</b><div style="text-align:right;font-size:7.2pt">${esc(v.name)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)} · ${v.plz} ${esc(v.ort)}<br>Service-Telefon 0${r.zahl(200, 999)} ${r.zahl(100000, 999999)}</div></div>
<div class="oben"><div class="adr"><div class="abs">${esc(v.name)} · Postfach ${r.zahl(1000, 9999)} · ${v.plz} ${esc(v.ort)}</div>${i === 0 || i === 3 ? 'Versicherungsnehmer<br>' : ''}${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['56068 Koblenz', '26122 Oldenburg', '20095 Hamburg', '79098 Freiburg', '28195 Bremen'])}</div>
<table class="ref" style="width:72mm">${refs.map(([a, b]) => `<tr><td>${a}</td><td>${b}</td></tr>`).join('')}</table></div>
<h1>${titel}</h1>
${mitte}
${schluss}
<p class="hinweis">Versicherungsbeiträge sind nach § 4 Nr. 10 UStG von der Umsatzsteuer befreit. Die Versicherungsteuer führen wir an das Bundeszentralamt für Steuern ab (Versicherungsteuer-Nr. ${r.zahl(800, 899)}/V${r.zahl(10000000, 99999999)}).</p>
<div class="fuss"><div>${esc(v.name)}<br>Sitz ${esc(v.ort)}, ${i === 1 || i === 2 ? 'Amtsgericht' : 'Registergericht'} ${esc(v.ort)} HRB ${r.zahl(1000, 99999)}</div><div>Vorstand: ${esc(r.wahl(['Dr. Sven Kordes (Vors.)', 'Anja Pfeiffer', 'Matthias Ruhland']))}${v.ust ? `<br>USt-IdNr. ${ust}` : ''}</div><div>${esc(r.wahl(['Commerzbank', 'Sparkasse', 'Deutsche Bank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`);
  return { html, soll: wahrheit(re) };
}

export default { name: 'versicherung', beleg };

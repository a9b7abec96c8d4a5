// A customs agent's invoice for an import clearance: the agent's own fees
// (declaration, extra tariff lines, presentation, storage, certificates, a
// commission on the duties advanced) at 19 %, and the customs duty and
// import VAT paid on the customer's behalf passed on as disbursements
// without VAT. A port agent with tax keys per row, an airport agent with the
// air waybill and storage days, an express carrier's import charges notice
// as a narrow box, a serif letter crediting a duty refunded after proof of
// origin, and a border forwarder's fixed-pitch invoice.
import { datum, esc, iban, KUNDEN, ustId } from '../../layouts/grund.mjs';
import { anteil, betrag, blatt, datumsform, dezimal, fussZellen, netto, ORTE_KUNDE, strasse, summen, summenTabelle, tageNach, wahrheit } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Elbzoll Abfertigungsgesellschaft mbH', marke: 'ELBZOLL', zusatz: 'Zollabfertigung · Fiskalvertretung · Außenhandelsberatung', strasse: 'Am Sandtorkai 38', plz: '20457', ort: 'Hamburg', gericht: 'Hamburg', bank: 'Hamburger Sparkasse', tel: '040 3289 410', farbe: '#0d3b66', schrift: "'DejaVu Sans', sans-serif", datum: 'de' },
  { name: 'Cargo-Zolldienst Rhein-Main GmbH', marke: 'CZR Cargo-Zolldienst', zusatz: 'Luftfracht-Verzollung im Frachtzentrum', strasse: 'Cargo City Süd, Geb. 537', plz: '60549', ort: 'Frankfurt am Main', gericht: 'Frankfurt am Main', bank: 'Frankfurter Volksbank', tel: '069 69 54 21 0', farbe: '#e36414', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj' },
  { name: 'Blitzkurier Europa Express GmbH', marke: 'blitzkurier express', zusatz: 'Importabgaben', strasse: 'Flughafenring 12', plz: '04435', ort: 'Schkeuditz', gericht: 'Leipzig', bank: 'Deutsche Bank', tel: '0341 4490 77', farbe: '#c1121f', schrift: "'DejaVu Sans', sans-serif", datum: 'iso', groesse: 8.2 },
  { name: 'Zollagentur Hinrichsen & Co. KG', marke: 'Zollagentur Hinrichsen & Co.', zusatz: 'Zollanmeldungen seit 1952', strasse: 'Überseetor 7', plz: '28217', ort: 'Bremen', gericht: 'Bremen', bank: 'Sparkasse Bremen', tel: '0421 38 61 50', farbe: '#2b2d42', schrift: "'DejaVu Serif', serif", datum: 'lang' },
  { name: 'Grenzspedition Oberrhein GmbH', marke: 'Grenzspedition Oberrhein', strasse: 'Zollhofstraße 3', plz: '79576', ort: 'Weil am Rhein', gericht: 'Freiburg i. Br.', bank: 'Sparkasse Lörrach-Rheinfelden', tel: '07621 9812 0', farbe: '#333', schrift: "'DejaVu Sans Mono', monospace", datum: 'de', groesse: 8 },
];
const WAREN = [['Kugellager und Wälzkörper', '8482 10 10'], ['Elektromotoren bis 750 W', '8501 10 99'], ['Baumwollgewebe, gefärbt', '5208 32 16'], ['LED-Leuchten', '9405 42 31'], ['Edelstahlbleche, kaltgewalzt', '7219 33 10'], ['Kunststoffgehäuse', '3926 90 97']];
const LAENDER = ['China', 'Vietnam', 'Indien', 'Türkei', 'USA', 'Taiwan'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein|Pflegedienst/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const [ware, tarif] = r.wahl(WAREN);
  const land = r.wahl(LAENDER);
  const warenwert = r.zahl(800, 60000) * 100 + r.zahl(0, 99);
  const zollsatz = r.wahl([2.7, 3.7, 4.5, 8]);
  const zoll = anteil(warenwert, zollsatz);
  const eust = anteil(warenwert + zoll + r.zahl(200, 2600) * 100, 19);
  const mrn = `${String(d.iso.slice(2, 4))}DE${r.zahl(100000, 999999)}${r.zahl(1000000, 9999999)}A${r.zahl(1, 9)}`;
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: `Amtsgericht ${v.gericht} HR${i === 3 ? 'A' : 'B'} ${r.zahl(1000, 99999)}`, leitung: `Geschäftsführer: ${r.wahl(['Jan Petersen', 'Birgit Lorenzen', 'Ömer Kaya', 'Claudia Weiß'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, i === 0 ? 'Wareneingang / Zoll' : '', strasse(r), r.wahl(ORTE_KUNDE)].filter(Boolean);
  let nummer;
  let refs;
  let mitte;
  let nach = '';
  let titel = 'Rechnung';
  let abzug = 0;
  if (i === 0) {
    nummer = `ZA-${d.iso.slice(0, 4)}-${r.zahl(10000, 99999)}`;
    posten('Zollanmeldung Einfuhr zur Überlassung in den freien Verkehr', 1, '', r.wahl([6500, 7500, 8900]), 19);
    const tp = r.zahl(2, 14);
    posten('Zusätzliche Tarifpositionen', tp, 'Pos.', r.wahl([550, 650, 750]), 19);
    posten('Gestellung und Vorführung beim Zollamt Waltershof', 1, '', r.wahl([3500, 4500]), 19);
    const vorlage = Math.max(1500, anteil(zoll + eust, 2));
    posten(`Vorlageprovision 2 % auf verauslagte Abgaben (${betrag(zoll + eust)} €)`, 1, '', vorlage, 19);
    posten('Zoll lt. Steuerbescheid (verauslagt)', 1, '', zoll, 0);
    posten('Einfuhrumsatzsteuer lt. Steuerbescheid (verauslagt)', 1, '', eust, 0);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', `${r.zahl(40000, 49999)}`], ['Ihr Zeichen', `PO ${r.zahl(4500000, 4599999)}`]];
    mitte = `<table class="rr"><tr><td><small>MRN</small><br>${mrn}</td><td><small>Container</small><br>${r.wahl(['MSKU', 'HLXU', 'CMAU'])}${r.zahl(1000000, 9999999)}</td><td><small>Ware</small><br>${esc(ware)} (${tarif})</td><td><small>Ursprung</small><br>${land}</td></tr></table><br>
<table class="pos"><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th class="r">Einzelpreis</th><th class="r">Betrag EUR</th><th class="c">St.-Kz.</th></tr>${positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${esc(p.text)}</td><td class="r">${p.einheit ? `${p.menge} ${p.einheit}` : ''}</td><td class="r">${p.einheit ? betrag(p.preis) : ''}</td><td class="r">${betrag(p.netto)}</td><td class="c">${p.satz ? 'A' : 'D'}</td></tr>`).join('')}</table>
<p class="klein">St.-Kz. A = 19 % USt · D = durchlaufender Posten, nicht steuerbar (verauslagte Einfuhrabgaben)</p>`;
    const s = summen(positionen);
    nach = summenTabelle([['Leistungen netto (A)', betrag(s.steuern[0].basis)], ['USt 19 % auf A', betrag(s.steuer)], ['Durchlaufende Posten (D)', betrag(s.steuern[1].basis)], ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Zahlbar sofort ohne Abzug. Die verauslagten Abgaben wurden über unser Aufschubkonto entrichtet.</p>`;
  } else if (i === 1) {
    nummer = `${r.zahl(2300000, 2399999)}`;
    const kg = r.zahl(40, 1800);
    const tage = r.zahl(2, 6);
    posten('Verzollung Luftfracht (ATLAS-Einfuhranmeldung)', 1, '', r.wahl([7900, 8500]), 19);
    posten(`Lagergeld Frachtzentrum ${dezimal(kg, 0)} kg`, tage, 'Tage', r.zahl(12, 40) * 100, 19);
    posten('Handling / Freistellung', 1, '', r.wahl([2800, 3200]), 19);
    posten('Zoll (verauslagt)', 1, '', zoll, 0);
    posten('EUSt (verauslagt)', 1, '', eust, 0);
    posten('Auslagenprovision', 1, '', Math.max(1250, anteil(zoll + eust, 2.5)), 19);
    refs = [['Rechnung Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['AWB', `${r.zahl(100, 999)}-${r.zahl(10000000, 99999999)}`], ['Kunde', `${r.zahl(100000, 199999)}`]];
    mitte = `<p>Sendung: ${esc(ware)}, ${r.zahl(1, 12)} Colli, ${dezimal(kg, 0)} kg, Flug ${r.wahl(['XQ', 'RL', 'TY'])} ${r.zahl(100, 999)} vom ${datumsform(tageNach(d, -tage - 1), v.datum)}, MRN ${mrn}</p>
<table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">á EUR</th><th class="r">MwSt</th><th class="r">EUR</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.einheit ? `${p.menge} ${p.einheit}` : '1'}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz ? '19%' : 'n.st.'}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    nach = summenTabelle([['Summe', betrag(s.netto)], ['zzgl. MwSt 19 % von ' + betrag(s.steuern[0].basis), betrag(s.steuer)], ['Gesamt EUR', betrag(s.brutto), 'e']], '') + `<p class="klein">n.st. = nicht steuerbar, Auslagen im Namen und für Rechnung des Empfängers. Zahlungsziel: ${datumsform(tageNach(d, 10), v.datum)}</p>`;
  } else if (i === 2) {
    nummer = `DTB${r.zahl(10000000, 99999999)}`;
    titel = 'Rechnung über Importabgaben';
    const wert = r.zahl(180, 4800) * 100;
    const z = anteil(wert, 4);
    const e = anteil(wert + z + r.zahl(20, 90) * 100, 19);
    posten('Einfuhrumsatzsteuer', 1, '', e, 0);
    posten('Zoll', 1, '', z, 0);
    posten('Auslagenpauschale (Vorlage von Abgaben)', 1, '', Math.max(1250, anteil(e + z, 2)), 19);
    posten('Zollabfertigung', 1, '', r.wahl([990, 1490]), 19);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Sendungsnummer', `${r.zahl(1000, 9999)} ${r.zahl(1000, 9999)} ${r.zahl(10, 99)}`]];
    mitte = `<div style="width:110mm;border:1.2pt solid ${v.farbe};padding:3mm">
<p>Absender: ${esc(r.wahl(['Shenzhen Topway Trading Co., Ltd.', 'Hanoi Garment Export JSC', 'Pacific Parts Inc.']))}<br>Angemeldeter Warenwert: ${betrag(wert)} EUR</p>
<table>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)} EUR</td></tr>`).join('')}
<tr><td>Zwischensumme</td><td class="r">${betrag(s.netto)} EUR</td></tr><tr><td>MwSt. 19 % (auf Serviceentgelte)</td><td class="r">${betrag(s.steuer)} EUR</td></tr>
<tr><td><b>Zu zahlen</b></td><td class="r"><b>${betrag(s.brutto)} EUR</b></td></tr></table></div>
<p>Bitte überweisen Sie den Betrag innerhalb von 7 Tagen unter Angabe der Rechnungsnummer.</p>`;
  } else if (i === 3) {
    nummer = `G-${r.zahl(100, 999)}/${d.iso.slice(2, 4)}`;
    titel = 'Gutschrift';
    const alt = `ZH-${r.zahl(1000, 9999)}/${d.iso.slice(2, 4)}`;
    posten(`Erstattung Zoll nach nachträglicher Vorlage des Präferenznachweises, Abgabenbescheid vom ${datumsform(tageNach(d, -r.zahl(40, 90)), v.datum)}`, 1, '', -zoll, 0);
    posten('Bearbeitung Erstattungsantrag', 1, '', r.wahl([8500, 9500, 12000]), 19);
    const s = summen(positionen);
    refs = [['Gutschrift-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Ihre Kd.-Nr.', `${r.zahl(1000, 9999)}`]];
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>für die Einfuhr ${esc(ware)} (Ursprung ${land}, Zolltarifnummer ${tarif}) haben wir Ihnen mit Rechnung ${alt} den Zoll in Höhe von ${betrag(zoll)} € berechnet. Nach Vorlage des Präferenznachweises hat das Hauptzollamt den Zoll in voller Höhe erstattet. Wir schreiben Ihnen gut:</p>
<table class="pos"><tr><th>Vorgang</th><th class="r">Betrag €</th><th class="r">USt</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz ? '19 %' : '–'}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['Umsatzsteuer 19 % auf ' + betrag(s.steuern[0].basis) + ' €', betrag(s.steuer)], ['Gutschriftsbetrag', betrag(s.brutto), 'e']]) + '<p>Den Betrag überweisen wir auf Ihr bekanntes Konto.</p><p>Mit freundlichen Grüßen<br>Zollagentur Hinrichsen & Co.</p>';
  } else {
    nummer = `${d.iso.slice(0, 4)}/${r.zahl(1000, 9999)}`;
    posten('Einfuhrverzollung CH-DE', 1, '', r.wahl([5800, 6400]), 19);
    posten('Ausfuhranmeldung CH (Fremdleistung)', 1, '', r.wahl([3500, 4000]), 19);
    posten('Präferenzprüfung Ursprungserklärung', 1, '', 1800, 19);
    posten('Einfuhrumsatzsteuer verauslagt', 1, '', eust, 0);
    const vp = Math.max(1000, anteil(eust, 1.5));
    posten('Vorlageprovision 1,5 %', 1, '', vp, 19);
    abzug = r.ja(0.5) ? r.zahl(5, 20) * 1000 : 0;
    const s = summen(positionen, { abzug });
    refs = [['RECHNUNG NR', nummer], ['DATUM', datumsform(d, v.datum)], ['KUNDE', `${r.zahl(100, 999)}`], ['LKW', `LÖ-${String.fromCharCode(65 + r.zahl(0, 25))} ${r.zahl(100, 9999)}`]];
    const z = (a, b) => `${a.padEnd(52)}${b.padStart(14)}`;
    mitte = `<pre>
WARE: ${esc(ware.toUpperCase())}  ZT-NR ${tarif}  URSPRUNG SCHWEIZ (PRAEFERENZ)
MRN ${mrn}
${'-'.repeat(72)}
${positionen.map((p) => z(`${esc(p.text)}${p.satz ? '' : ' *'}`, betrag(p.netto))).join('\n')}
${'-'.repeat(72)}
${z('NETTO', betrag(s.netto))}
${z('MWST 19% AUF ' + betrag(s.steuern[0].basis), betrag(s.steuer))}
${z('RECHNUNGSBETRAG EUR', betrag(s.brutto))}
${abzug ? `${z('ABZUEGL. VORAUSZAHLUNG', betrag(-abzug))}\n${z('OFFEN EUR', betrag(s.zahlbetrag))}\n` : ''}${'='.repeat(72)}
* DURCHLAUFENDER POSTEN OHNE MWST
ZAHLBAR BIS ${datumsform(tageNach(d, 8), v.datum)} NETTO</pre>`;
  }
  const s = summen(positionen, { abzug });
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = blatt({ v, kopf: ['band', 'links', 'linie', 'mitte', 'mono'][i], titel, refs, refsArt: ['tabelle', 'tabelle', 'raster', 'tabelle', 'zeile'][i], adresse, mitte, nach, fuss });
  return { html, soll: wahrheit(re) };
}

export default { name: 'zollagent', beleg };

// A horse boarding yard's monthly invoice: a green letterhead in a serif
// with a horseshoe and the yard's name centred, the owner's farm under it;
// the number and date as a line of text under the salutation; the items
// grouped by horse (name, sex and box number as a heading, no item); a VAT
// key letter in the last column but one ("A" 19 %, "B" 7 %, "C" free)
// explained under the totals; the boarding for the month, feed added by the
// kilogram at 7 %, the farrier's and the vet's costs passed on with their
// invoice in the text, riding lessons of 45 minutes free of VAT as
// instruction; amounts without a currency sign; sometimes the monthly
// advance paid taken off the gross; VAT per rate.
import { datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const HOEFE = [
  { name: 'Pferdepension Gut Lindenau GmbH', hof: 'Gut Lindenau', unter: 'Pensionspferdehaltung · Reitschule · Aufzucht' },
  { name: 'Reitanlage Hollerbusch GbR', hof: 'Reitanlage Hollerbusch', unter: 'Inh. Anke und Jörn Hollerbusch' },
  { name: 'Reit- und Pensionsstall Seeblick KG', hof: 'Pensionsstall Seeblick', unter: 'Offenstall · Boxenhaltung · Reitunterricht' },
];
const KUNDEN = ['Dr. Miriam Schäfer', 'Reitsportverein Blau-Weiß e.V.', 'Tierarztpraxis Wolters GmbH', 'Gestüt Immenhof GmbH', 'Sophie Adler', 'Landhaus Kramer GmbH'];
const PFERDE = [['Donnerhall', 'Wallach'], ['Lady Grey', 'Stute'], ['Fleur', 'Stute'], ['Cassiano', 'Wallach'], ['Pico', 'Pony'], ['Rubina', 'Stute']];

function beleg(r, i) {
  const h = r.wahl(HOEFE);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Lindenauer Weg', 'Koppelweg', 'Zum Seeblick', 'Hofstelle'])} ${r.zahl(1, 20)}`;
  const kunde = r.wahl(KUNDEN);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const monate = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
  const monat = monate[Number(d.iso.slice(5, 7)) - 1];
  const positionen = [];
  const zeilen = [];
  const SCHL = { 19: 'A', 7: 'B', 0: 'C' };
  const zeile = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: runden((Math.round(menge * 100) * preis) / 100), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${dezimal(menge, Number.isInteger(menge) ? 0 : 1)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="c">${SCHL[satz]}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  const pferde = [...PFERDE];
  const nPferde = [1, 2, 1, 3, 1][i];
  for (let n = 0; n < nPferde; n++) {
    const [name, art] = pferde.splice(r.zahl(0, pferde.length - 1), 1)[0];
    zeilen.push(`<tr class="pferd"><td colspan="6">${esc(name)} (${art}) – Box ${r.zahl(1, 40)}</td></tr>`);
    const offen = r.ja(0.3);
    zeile(offen ? `Pension Offenstall mit Weidegang, ${monat}` : `Boxenmiete Vollpension inkl. Heu, Stroh und Misten, ${monat}`, 1, 'Mon.', offen ? r.zahl(28, 38) * 1000 : r.zahl(42, 62) * 1000, 19);
    if (r.ja(0.6)) zeile(`Zusatzfutter ${r.wahl(['Mash', 'Mineralfutter', 'Kraftfutter Müsli'])}`, r.zahl(10, 60) / 2, 'kg', r.wahl([185, 240, 310]), 7);
    if (r.ja(0.5)) zeile(`Hufschmied ${r.wahl(['Beschlag rundum', 'Beschlag vorne, hinten barhuf', 'Barhufbearbeitung'])}, lt. Rg. Schmiede ${r.wahl(['Möhlmann', 'Ahrens'])} vom ${tageNach(d, -r.zahl(5, 25))}`, 1, 'Stk.', r.zahl(45, 180) * 100, 19);
    if (r.ja(0.4)) zeile(`Tierarzt Impfung ${r.wahl(['Influenza/Tetanus', 'Herpes', 'Influenza/Herpes'])}, Auslage lt. Beleg`, 1, 'Stk.', r.zahl(60, 140) * 100, 19);
    if (r.ja(0.4)) zeile('Führanlage / Longieren durch Personal', r.zahl(2, 12), 'x', r.wahl([800, 1000, 1200]), 19);
  }
  if (i !== 2) {
    zeilen.push('<tr class="pferd"><td colspan="6">Reitunterricht</td></tr>');
    zeile(`Reitunterricht Einzelstunde à 45 Min.${r.ja(0.5) ? ' auf eigenem Pferd' : ''}`, r.zahl(2, 8), 'Std.', r.wahl([3800, 4200, 4500]), 0);
    if (r.ja(0.5)) zeile('Gruppenunterricht Dressur à 45 Min., 10er-Karte', 1, 'Stk.', r.wahl([22000, 25000]), 0);
  }
  const s0 = summen(positionen);
  const voraus = i === 1 || i === 3 ? Math.round((s0.brutto * 0.5) / 5000) * 5000 : 0;
  const s = summen(positionen, { abzug: voraus });
  const nummer = `${d.iso.slice(0, 4)}/${String(r.zahl(1, 480)).padStart(3, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: h.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuerZeilen = s.steuern
    .map((t) => `<tr><td>${SCHL[t.satz]} = ${t.satz ? `${t.satz} % MwSt. auf ${betrag(t.basis)}` : `steuerfrei nach § 4 Nr. 21 UStG (${betrag(t.basis)})`}</td><td class="r">${betrag(t.steuer)}</td></tr>`)
    .join('');
  const anrede = kunde.includes('e.V.') || kunde.includes('GmbH') ? 'Sehr geehrte Damen und Herren' : kunde.startsWith('Dr.') || kunde.startsWith('Sophie') ? 'Liebe Frau ' + kunde.split(' ').pop() : 'Sehr geehrte Damen und Herren';
  const html = seite(
    `body { font-family: 'DejaVu Serif', serif; font-size: 8.8pt; color: #1b3a1b; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf { text-align: center; border-bottom: 1px solid #2e7d32; padding-bottom: 2mm; } .eisen { font-size: 18pt; color: #2e7d32; }
.hof { font-size: 20pt; letter-spacing: 1px; color: #2e7d32; } .unter { font-size: 7.5pt; font-style: italic; }
.adr { margin-top: 9mm; line-height: 1.45; height: 34mm; width: 85mm; font-family: 'DejaVu Sans', sans-serif; } .absender { font-size: 6pt; white-space: nowrap; margin-bottom: 2mm; }
.ort { position: absolute; right: 20mm; top: 56mm; } h1 { font-size: 12pt; margin: 0 0 3mm; }
table { font-family: 'DejaVu Sans', sans-serif; font-size: 8.2pt; } th { font-size: 7.5pt; border-bottom: 1px solid #2e7d32; } td { padding: 0.9mm 1.2mm; } td.c { text-align: center; }
.pferd td { font-weight: bold; color: #2e7d32; padding-top: 2.5mm; }
.summen { width: 100mm; } .summen .end td { font-weight: bold; border-top: 1px solid #2e7d32; } .sign { margin-top: 4mm; }`,
    `<div class="blatt">
<div class="kopf"><div class="eisen">∩</div><div class="hof">${esc(h.hof)}</div><div class="unter">${esc(h.unter)}</div></div>
<div class="adr"><div class="absender">${esc(h.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="ort">${esc(ort)}, den ${d.de}</div>
<h1>Rechnung für ${monat} ${d.iso.slice(0, 4)}</h1>
<p>${anrede},<br>für den Monat ${monat} berechnen wir Ihnen mit Rechnung Nr. ${nummer} (Einsteller-Nr. ${r.zahl(10, 99)}) wie folgt:</p>
<table><tr><th>Leistung</th><th class="r">Anzahl</th><th></th><th class="r">Einzelpreis</th><th>St.</th><th class="r">Betrag</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)}</td></tr>${steuerZeilen}
<tr class="end"><td>Rechnungsbetrag in Euro</td><td class="r">${betrag(s.brutto)}</td></tr>
${voraus ? `<tr><td>abzgl. Vorauszahlung ${monat} (Dauerauftrag)</td><td class="r">-${betrag(voraus)}</td></tr><tr class="end"><td>Restzahlung</td><td class="r">${betrag(s.zahlbetrag)}</td></tr>` : ''}</table>
<p>Auslagen für Hufschmied und Tierarzt werden zum Rechnungsbetrag der Fremdleistung weiterberechnet. Bitte überweisen Sie bis zum ${tageNach(d, 10)}.</p>
<p class="sign">Mit freundlichen Grüßen<br>${esc(h.hof)}</p>
<div class="fuss"><div>${esc(h.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Tel. 0${r.zahl(4000, 4999)} ${r.zahl(1000, 9999)}<br>USt-IdNr. ${ust}<br>Betriebs-Nr. ${r.zahl(100000, 999999)}</div>
<div>${esc(r.wahl(['Raiffeisenbank eG', 'Sparkasse', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'reitstall', beleg };

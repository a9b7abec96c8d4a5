// An event-equipment rental's invoice: the logo at the right, the customer's
// address at the left without a label; the title with its number either on
// one line or "Nr." on the line below; the event, its venue and the rental
// period under it; the items in sections (sound, light, stage, staff and
// transport) in the columns "Anz. | Artikel | Tage | Tagesmiete | Gesamt",
// each rental line the count times the days times the day rate; staff by
// the hour with the hours in the text; transport as a lump sum without days;
// an item lost or broken billed at its replacement price; a regular
// customer's discount in per cent before the net; after the gross, a down
// payment deducted with the number and date of its invoice, and the rest as
// the amount due.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const VERLEIHER = [
  { name: 'Rehm Veranstaltungstechnik GmbH', logo: 'REHM', zusatz: 'Ton · Licht · Bühne' },
  { name: 'SoundPark Eventservice GmbH & Co. KG', logo: 'soundpark', zusatz: 'Eventservice & Vermietung' },
  { name: 'Lichtwerk Verleih OHG', logo: 'LICHTWERK', zusatz: 'Vermietung · Planung · Service' },
];
// Sections with their rental articles: text and day rate in cents.
const MIETE = [
  ['Tontechnik', [['Line-Array-System 2 x 4 Tops inkl. Amping', 38000], ['Funkmikrofon Handsender', 2500], ['Digitalmischpult 32 Kanäle', 12000],
    ['Aktivbox 12"/1" 1.200 W', 3500], ['Subwoofer 18" aktiv', 4500], ['Monitorbox 12" aktiv', 2800]]],
  ['Lichttechnik', [['LED-Scheinwerfer RGBW 18 x 10 W', 1800], ['Moving Head Spot 300 W', 6500], ['Lichtsteuerpult DMX 2 Universen', 7500],
    ['Nebelmaschine 1.500 W inkl. Fluid', 4000], ['Traverse 3-Punkt 2,00 m', 900]]],
  ['Bühne', [['Bühnenpodest 2 x 1 m, höhenverstellbar', 1500], ['Bühnentreppe 3 Stufen', 1200], ['Molton schwarz 3 x 6 m', 800],
    ['Stehtisch mit Husse weiß', 1200]]],
];
const ERSATZ = [['Verlust: Mikrofonkapsel Handsender', 8900], ['Bruch: Stehtischhusse, nicht reinigungsfähig', 2450], ['Verlust: DMX-Kabel 10 m', 1890]];
const ANLAESSE = ['Sommerfest', 'Firmenjubiläum', 'Weihnachtsfeier', 'Hausmesse', 'Mitgliederversammlung', 'Hochzeit'];
const ORTE_V = ['Stadthalle', 'Festzelt am Sportplatz', 'Hotel am Stadtpark, Saal 2', 'Werkhalle des Kunden', 'Kulturforum'];

function beleg(r, i) {
  const v = r.wahl(VERLEIHER);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const tage = r.zahl(1, 4);
  const von = tageNach(d, -r.zahl(5, 25));
  const bis = tageNach({ iso: von.split('.').reverse().join('-') }, tage - 1);
  const abschnitte = [];
  const positionen = [];
  for (const [titel, artikel] of MIETE) {
    if (abschnitte.length && !r.ja(0.6)) continue;
    const liste = [];
    const pool = [...artikel];
    for (let n = r.zahl(1, [2, 3, 4, 5, 3][i]); n > 0 && pool.length; n--) {
      const [text, preis] = pool.splice(r.zahl(0, pool.length - 1), 1)[0];
      const anz = r.wahl([1, 2, 2, 4, 6, 8, 10]);
      liste.push({ anz, tage, text, menge: anz * tage, einheit: 'Tag', preis, netto: anz * tage * preis, satz: 19 });
    }
    abschnitte.push({ titel, liste });
    positionen.push(...liste);
  }
  const personal = [];
  const techniker = r.zahl(1, 3);
  const stunden = r.zahl(5, 12);
  personal.push({ anz: techniker, text: `Veranstaltungstechniker, Auf- und Abbau (${stunden} Std.)`, menge: techniker * stunden, einheit: 'Std.', preis: r.wahl([3900, 4500, 4800]), satz: 19 });
  personal.push({ anz: 1, text: r.wahl(['Transport Hin- und Rückfahrt, Pauschale', 'Anlieferung und Abholung mit Lkw 7,5 t']), menge: 1, preis: r.zahl(9, 35) * 1000, satz: 19, pauschal: true });
  for (const p of personal) p.netto = p.menge * p.preis;
  abschnitte.push({ titel: 'Personal und Logistik', liste: personal });
  positionen.push(...personal);
  if (r.ja(0.4)) {
    const [text, preis] = r.wahl(ERSATZ);
    const p = { anz: 1, text, menge: 1, preis, netto: preis, satz: 19, pauschal: true };
    abschnitte.push({ titel: 'Verlust und Beschädigung', liste: [p] });
    positionen.push(p);
  }
  const rabatt = r.ja(0.5) ? r.wahl([5, 10, 15]) : 0;
  const vorab = summen(positionen, { rabatt });
  const anzahlung = i % 2 === 0 ? Math.max(20000, Math.floor(vorab.brutto / 3 / 10000) * 10000) : 0;
  const s = summen(positionen, { rabatt, abzug: anzahlung });
  const jahr = d.iso.slice(0, 4);
  const nummer = `${r.wahl(['V', 'VR-', ''])}${jahr}-${String(r.zahl(1, 1999)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const reihe = (p) => `<tr><td class="r">${p.anz}</td><td>${esc(p.text)}</td><td class="r">${p.pauschal || p.einheit === 'Std.' ? '' : p.tage}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const tabelle = abschnitte.map((a) => `<tr class="abschnitt"><td></td><td colspan="4">${esc(a.titel)}</td></tr>${a.liste.map(reihe).join('')}`).join('');
  const getrennt = r.ja(0.5);
  const html = seite(
    `body { font-family: 'Liberation Sans', sans-serif; font-size: 9pt; }
.logo { position: absolute; right: 20mm; top: 14mm; text-align: right; } .logo b { font-size: 22pt; color: #e65100; display: block; }
.adr { margin-top: 38mm; line-height: 1.4; height: 34mm; } .absender { font-size: 6.5pt; color: #666; margin-bottom: 1mm; }
.info { position: absolute; right: 20mm; top: 50mm; width: 62mm; } .info td { padding: 0.4mm 1mm; }
.abschnitt td { font-weight: bold; padding-top: 3mm; border-bottom: 1px solid #ddd; } h1 { margin-top: 4mm; }
.ende td { font-weight: bold; border-top: 2px solid #e65100; }`,
    `<div class="blatt">
<div class="logo"><b>${esc(v.logo)}</b>${esc(v.zusatz)}</div>
<div class="adr"><div class="absender">${esc(v.name)} | ${esc(strasse)} | ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="info"><tr><td>Datum:</td><td class="r">${d.de}</td></tr><tr><td>Kunden-Nr.:</td><td class="r">${r.zahl(2000, 9999)}</td></tr>
<tr><td>Angebot:</td><td class="r">AN-${jahr}-${r.zahl(100, 999)}</td></tr><tr><td>Bearbeiter:</td><td class="r">${esc(r.wahl(['M. Rehm', 'S. Kowalski', 'T. Brandes']))}</td></tr></table>
${getrennt ? `<h1>RECHNUNG</h1><p><b>Nr. ${nummer}</b></p>` : `<h1>Rechnung Nr. ${nummer}</h1>`}
<p>Veranstaltung: ${esc(r.wahl(ANLAESSE))} ${esc(kunde)}, ${esc(r.wahl(ORTE_V))}<br>Mietzeitraum: ${von} – ${bis} (${tage} ${tage === 1 ? 'Tag' : 'Tage'})</p>
<table><tr><th class="r">Anz.</th><th>Artikel</th><th class="r">Tage</th><th class="r">Tagesmiete / Preis</th><th class="r">Gesamt €</th></tr>${tabelle}</table>
<table class="summen">
${rabatt ? `<tr><td>Zwischensumme</td><td class="r">${betrag(s.positionsSumme)} €</td></tr><tr><td>Stammkundenrabatt ${rabatt} %</td><td class="r">-${betrag(s.nachlass)} €</td></tr>` : ''}
<tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr>
<tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr class="${anzahlung ? '' : 'ende'}"><td>Gesamtbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr>
${anzahlung ? `<tr><td>abzgl. Anzahlung lt. Rechnung AZ-${jahr}-${r.zahl(10, 99)} vom ${tageNach(d, -r.zahl(30, 60))}</td><td class="r">-${betrag(anzahlung)} €</td></tr>
<tr class="ende"><td>Restbetrag</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p>Bitte überweisen Sie den ${anzahlung ? 'Restbetrag' : 'Betrag'} innerhalb von 10 Tagen. Schäden und Verluste werden zum Wiederbeschaffungswert berechnet.</p>
<div class="fuss"><div>${esc(v.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>info@${esc(v.logo.toLowerCase())}.de</div>
<div>Geschäftsführung: ${esc(r.wahl(['Markus Rehm', 'Daniela Kowalski', 'Tim Brandes']))}<br>Amtsgericht ${esc(ort)}, ${v.name.includes('OHG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 30000)}<br>USt-IdNr. ${ust}</div>
<div>Bankverbindung<br>${esc(r.wahl(['Sparkasse', 'Volksbank', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'eventtechnik', beleg };

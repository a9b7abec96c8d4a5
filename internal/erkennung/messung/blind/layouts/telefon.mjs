// A telephone company's monthly statement for a business line over two
// pages: page one holds the customer and invoice data, the billing month in
// the title ("Ihre Rechnung für März 2025") and a summary by kind of charge
// (monthly prices, calls, one-off charges) down to the amount due, which is
// collected by direct debit from a masked account; page two lists the charges
// under the same kinds, each line with its quantity and unit and the price
// per unit (calls by the minute with four decimals), followed by the itemised
// call list, whose amounts add up to the calls' line. The seller's own
// account is in the footer.
import { betrag, datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { summen, wahrheit } from './gemeinsam.mjs';

const ANBIETER = [
  { name: 'Citynetz Telekom AG', kurz: 'citynetz' },
  { name: 'Wellenreiter Kommunikation GmbH', kurz: 'wellenreiter' },
  { name: 'Funklinie Netze GmbH & Co. KG', kurz: 'funklinie' },
];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
const TARIFE = [['Grundpreis Tarif Business Fon M', 2995], ['Grundpreis Tarif Office Komplett L', 4490], ['Grundpreis Anschluss Glasfaser 250', 3990]];
const OPTIONEN = [['Option Rufnummernpaket (10 Rufnummern)', 495], ['Option Festnetz-Flat Mobil', 500], ['Miete Router HX 4000', 499], ['Option feste IP-Adresse', 500]];
const ZIELE = [['Verbindungen in deutsche Mobilfunknetze', 900, '01'], ['Verbindungen ins Ausland Zone 1', 1900, '0033'], ['Verbindungen zu Sonderrufnummern', 1400, '0180']];

const zwei = (n) => String(n).padStart(2, '0');

function beleg(r) {
  const anbieter = r.wahl(ANBIETER);
  const d = datum(r);
  const [jahr, monat] = d.iso.split('-').map(Number);
  const vorMonat = monat === 1 ? 12 : monat - 1;
  const vorJahr = monat === 1 ? jahr - 1 : jahr;
  const letzter = new Date(Date.UTC(vorJahr, vorMonat, 0)).getUTCDate();
  const zeitraum = `01.${zwei(vorMonat)}.${vorJahr} – ${letzter}.${zwei(vorMonat)}.${vorJahr}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [plz, ort] = r.wahl(ORTE);
  const [kplz, kort] = r.wahl(ORTE);
  const monatlich = [];
  const [tarif, tpreis] = r.wahl(TARIFE);
  monatlich.push({ text: tarif, menge: 1, einheit: 'Monat', preis: tpreis, netto: tpreis, satz: 19 });
  for (const [text, preis] of OPTIONEN) {
    if (r.ja(0.4)) monatlich.push({ text, menge: 1, einheit: 'Monat', preis, netto: preis, satz: 19 });
  }
  // Calls: each billed by the started minute.
  const verbindungen = [];
  const evn = [];
  for (const [text, preis, vorwahl] of ZIELE) {
    if (verbindungen.length && !r.ja(0.5)) continue;
    let minuten = 0;
    for (let n = r.zahl(2, 6); n > 0; n--) {
      const sekunden = r.zahl(20, 900);
      const min = Math.ceil(sekunden / 60);
      minuten += min;
      evn.push({
        tag: r.zahl(1, letzter),
        zeit: `${zwei(r.zahl(7, 19))}:${zwei(r.zahl(0, 59))}`,
        nummer: `${vorwahl}${r.zahl(100, 999)}${'x'.repeat(3)}`,
        dauer: `${zwei(Math.floor(sekunden / 3600))}:${zwei(Math.floor(sekunden / 60) % 60)}:${zwei(sekunden % 60)}`,
        betrag: min * preis / 100,
      });
    }
    verbindungen.push({ text, menge: minuten, einheit: 'Min.', preis, preisText: (preis / 10000).toFixed(4), netto: minuten * preis / 100, satz: 19 });
  }
  // The price is per minute in hundredths of a cent; amounts in cents.
  for (const v of verbindungen) v.preis = v.preis / 100;
  evn.sort((a, b) => a.tag - b.tag || a.zeit.localeCompare(b.zeit));
  const einmalig = r.ja(0.3) ? [{ text: 'Bereitstellung Zusatzrufnummer', menge: 1, einheit: '', preis: 999, netto: 999, satz: 19 }] : [];
  const positionen = [...monatlich, ...verbindungen, ...einmalig];
  const s = summen(positionen);
  const nummer = r.wahl([`${r.zahl(100, 999)} ${r.zahl(100, 999)} ${r.zahl(1000, 9999)}`, `R${r.zahl(10000000, 99999999)}`]);
  const kundennr = `${r.zahl(1000000, 9999999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: anbieter.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const summe = (liste) => liste.reduce((a, p) => a + p.netto, 0);
  const preis = (p) => (p.preisText ? `${p.preisText.replace('.', ',')} €` : `${betrag(p.preis)} €`);
  const gruppe = (titel, liste) => (liste.length
    ? `<tr class="gruppe"><td colspan="4">${titel}</td></tr>${liste.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge} ${esc(p.einheit)}</td><td class="r">${preis(p)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}<tr class="zs"><td colspan="3">Summe ${titel}</td><td class="r">${betrag(summe(liste))}</td></tr>`
    : '');
  const fuss = `<div class="fuss"><div>${esc(anbieter.name)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)}, ${plz} ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>Kundenservice 0800 ${r.zahl(100, 999)} ${r.zahl(1000, 9999)}<br>www.${anbieter.kurz}.de</div>
<div>Bankverbindung: ${esc(r.wahl(['Commerzbank', 'Deutsche Bank', 'Landesbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const html = seite(
    `body { font-family: 'Liberation Sans', sans-serif; font-size: 9pt; }
.logo { font-size: 20pt; font-weight: bold; color: #c2185b; } .adr { margin-top: 22mm; line-height: 1.4; }
.daten { position: absolute; right: 20mm; top: 40mm; width: 70mm; font-size: 8.5pt; } .daten td { padding: 0.5mm 1mm; }
h1 { margin-top: 18mm; font-size: 14pt; } .uebersicht td { border-bottom: 1px solid #ccc; padding: 1.6mm; }
.uebersicht .end td { font-weight: bold; border-top: 2px solid #c2185b; font-size: 11pt; }
.blatt2 { page-break-before: always; } .gruppe td { font-weight: bold; background: #f3e5ec; }
.zs td { border-top: 1px solid #999; font-style: italic; } .evn { font-size: 8pt; margin-top: 4mm; } .evn td { padding: 0.5mm 1.5mm; }
h2 { font-size: 11pt; margin: 6mm 0 2mm 0; }`,
    `<div class="blatt">
<div class="logo">${esc(anbieter.kurz)}</div>
<div class="adr"><span class="klein">${esc(anbieter.name)} · Postfach ${r.zahl(1000, 9999)} · ${plz} ${esc(ort)}</span><br>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten">
<tr><td>Kundennummer</td><td class="r">${kundennr}</td></tr>
<tr><td>Rechnungsnummer</td><td class="r">${esc(nummer)}</td></tr>
<tr><td>Rechnungsdatum</td><td class="r">${d.de}</td></tr>
<tr><td>Abrechnungszeitraum</td><td class="r">${zeitraum}</td></tr>
<tr><td>Seite</td><td class="r">1 von 2</td></tr>
</table>
<h1>Ihre Rechnung für ${MONATE[vorMonat - 1]} ${vorJahr}</h1>
<p>Guten Tag,<br>mit dieser Rechnung erhalten Sie die Übersicht Ihrer Kosten. Die Einzelheiten finden Sie auf der folgenden Seite.</p>
<table class="uebersicht">
<tr><td>Monatliche Beträge</td><td class="r">${betrag(summe(monatlich))} €</td></tr>
<tr><td>Verbindungen</td><td class="r">${betrag(summe(verbindungen))} €</td></tr>
<tr><td>Einmalige Beträge</td><td class="r">${betrag(summe(einmalig))} €</td></tr>
<tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr>
${s.steuern.map((t) => `<tr><td>Umsatzsteuer ${t.satz} %</td><td class="r">${betrag(t.steuer)} €</td></tr>`).join('')}
<tr class="end"><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr>
</table>
<p>Den Rechnungsbetrag buchen wir am ${zwei(r.zahl(10, 28))}.${zwei(monat)}.${jahr} von Ihrem Konto IBAN DE${r.zahl(10, 99)} **** **** **** ${r.zahl(1000, 9999)} ab (Mandatsreferenz ${kundennr}-1).</p>
${fuss}
</div>
<div class="blatt blatt2">
<div class="logo">${esc(anbieter.kurz)}</div>
<p>Kundennummer ${kundennr} · Rechnungsnummer ${esc(nummer)} · Seite 2 von 2</p>
<h2>Ihre Rechnung im Einzelnen (Beträge netto in Euro, Zeitraum ${zeitraum})</h2>
<table><tr><th>Leistung</th><th class="r">Menge</th><th class="r">Preis je Einheit</th><th class="r">Betrag</th></tr>
${gruppe('Monatliche Beträge', monatlich)}${gruppe('Verbindungen', verbindungen)}${gruppe('Einmalige Beträge', einmalig)}
<tr class="zs"><td colspan="3"><b>Summe netto</b></td><td class="r"><b>${betrag(s.netto)}</b></td></tr></table>
<h2>Einzelverbindungsnachweis (Zielrufnummern gekürzt)</h2>
<table class="evn"><tr><th>Datum</th><th>Uhrzeit</th><th>Zielrufnummer</th><th class="r">Dauer</th><th class="r">Betrag</th></tr>
${evn.map((e) => `<tr><td>${zwei(e.tag)}.${zwei(vorMonat)}.${vorJahr}</td><td>${e.zeit}</td><td>${e.nummer}</td><td class="r">${e.dauer}</td><td class="r">${betrag(e.betrag)}</td></tr>`).join('')}
</table>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'telefon', beleg };

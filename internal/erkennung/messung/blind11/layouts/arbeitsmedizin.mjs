// An occupational-health and safety service's quarterly invoice to a firm,
// as its practice software prints it: the brand in lower case beside a green
// cross, the legal name in the footer; a grey box at the right with
// "Rechnungsnummer", "Rechnungsdatum", "Kundennummer" and the quarter as
// "Abrechnungszeitraum"; a full grid with a tax-key column ("A", "B")
// explained under the table (A 19 %, B exempt as a medical service); the
// examinations and vaccinations exempt, the safety engineer's hours, the
// basic care per employee and assessments taxable; the items grouped under
// the firm's sites (a heading row, no item); amounts with "EUR" after them;
// the totals split into exempt and taxable with the VAT on the taxable
// part; a large firm onto a second page without carry-over.
import { esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetter, datumsform, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Arbeitsmedizinischer Dienst Weser-Ems GmbH', marke: 'amd weser-ems' },
  { name: 'Dr. Haas Arbeitsmedizin MVZ GmbH', marke: 'arbeitsmedizin haas' },
  { name: 'Sicher & Gesund Betriebsbetreuung GmbH & Co. KG', marke: 'sicher & gesund' },
];
// Text, unit, price in cents, VAT rate.
const FREI = [
  ['Vorsorge Bildschirmarbeitsplatz (G 37) inkl. Sehtest', 'Stk', 5400], ['Vorsorge Lärm (G 20) mit Audiometrie', 'Stk', 5850],
  ['Untersuchung Fahr-, Steuer- und Überwachungstätigkeit (G 25)', 'Stk', 7200], ['Impfung Influenza inkl. Impfstoff', 'Stk', 2450],
  ['Impfung Tetanus/Diphtherie inkl. Impfstoff', 'Stk', 3890], ['Vorsorge Atemschutz (G 26.2) mit Lungenfunktion', 'Stk', 8900],
];
const PFLICHTIG = [
  ['Betreuung durch Fachkraft für Arbeitssicherheit', 'Std', 9800], ['Betriebsbegehung mit Begehungsprotokoll', 'Std', 9800],
  ['Arbeitsmedizinische Beratung, Teilnahme ASA-Sitzung', 'Std', 12500], ['Erstellung Gefährdungsbeurteilung psychische Belastung', 'psch', 64000],
  ['Unterweisung Ersthelfer (Auffrischung)', 'Std', 11000],
];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Gesundheitscampus', 'Am Klinikum', 'Marienstraße', 'Hafenpromenade'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis/.test(n))).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const quartal = r.zahl(1, 4);
  const jahr = r.zahl(2022, 2025);
  const ende = [31, 30, 30, 31][quartal - 1];
  const tagNach = r.zahl(3, 20);
  const monat = quartal * 3 + 1;
  const d = monat > 12 ? { iso: `${jahr + 1}-01-${zwei(tagNach)}`, de: `${zwei(tagNach)}.01.${jahr + 1}` } : { iso: `${jahr}-${zwei(monat)}-${zwei(tagNach)}`, de: `${zwei(tagNach)}.${zwei(monat)}.${jahr}` };
  const positionen = [];
  const reihen = [];
  const zeile = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    reihen.push({ hoehe: text.length > 52 ? 2.1 : 1.3, html: `<tr><td>${positionen.length}</td><td>${esc(text)}</td><td class="r">${String(menge).replace('.', ',')}</td><td>${einheit}</td><td class="r">${betrag(preis)} EUR</td><td class="m">${satz ? 'A' : 'B'}</td><td class="r">${betrag(p.netto)} EUR</td></tr>` });
  };
  const mitarbeiter = r.zahl(18, 340);
  zeile(`Grundbetreuung nach DGUV Vorschrift 2, ${quartal}. Quartal (je Mitarbeiter)`, mitarbeiter, 'MA', r.wahl([380, 420, 465]), 19);
  const standorte = [1, 2, 1, 3, 2][i];
  for (let s = 0; s < standorte; s++) {
    if (standorte > 1) reihen.push({ hoehe: 1.4, html: `<tr class="ort"><td></td><td colspan="6">Standort ${esc(r.wahl(['Werk Nord', 'Verwaltung', 'Lager Hafen', 'Filiale Innenstadt', 'Werk Süd']))}, ${esc(r.wahl(ORTE)[1])}</td></tr>` });
    const frei = [];
    while (frei.length < r.zahl(2, 4)) {
      const t = r.wahl(FREI);
      if (!frei.includes(t)) frei.push(t);
    }
    for (const [text, einheit, preis] of frei) zeile(text, r.zahl(1, 24), einheit, preis, 0);
    const pfl = r.wahl(PFLICHTIG);
    zeile(pfl[0], pfl[1] === 'psch' ? 1 : r.zahl(2, 16) / 2, pfl[1], pfl[2], 19);
  }
  const s = summen(positionen);
  const nummer = `RE-${d.iso.slice(0, 4)}-${String(r.zahl(1, 29999)).padStart(5, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const freiSumme = positionen.filter((p) => !p.satz).reduce((a, p) => a + p.netto, 0);
  const pflSumme = s.netto - freiSumme;
  const kopf = '<tr><th>Nr.</th><th>Leistung</th><th class="r">Anzahl</th><th>Einh.</th><th class="r">Einzelpreis</th><th>St.</th><th class="r">Gesamtpreis</th></tr>';
  const teile = blaetter(reihen, { erste: 34, weitere: 50, reserve: 16 });
  const kopfzeile = `<div class="kopf"><div class="logo"><span class="kreuz">+</span> ${esc(f.marke)}</div><div class="kontakt">${esc(strasse)} · ${plz} ${esc(ort)}<br>Telefon 0${r.zahl(300, 999)} ${r.zahl(10000, 99999)}-0 · abrechnung@${esc(f.marke.replace(/[^a-z]/g, ''))}.de</div></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Amtsgericht ${esc(ort)} HR${f.name.includes('KG') ? 'A' : 'B'} ${r.zahl(1000, 99999)}</div><div>Geschäftsführung: ${esc(r.wahl(['Dr. med. Ulrike Haas', 'Thomas Ahlers', 'Dr. med. Jens Wübbena']))}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Oldenburgische Landesbank', 'Sparkasse', 'Deutsche Apotheker- und Ärztebank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const html = seite(
    `body { font-size: 8.3pt; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; } .fuss > div:last-child { white-space: nowrap; }
.kopf { display: flex; justify-content: space-between; align-items: center; } .logo { font-size: 18pt; color: #2e7d32; } .kreuz { display: inline-block; width: 9mm; height: 9mm; background: #2e7d32; color: #fff; text-align: center; font-weight: bold; border-radius: 1.5mm; }
.kontakt { font-size: 7.3pt; text-align: right; } .adr { margin-top: 12mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; color: #555; }
.info { position: absolute; right: 20mm; top: 40mm; width: 70mm; background: #eeeeee; padding: 2mm; } .info td { padding: 0.4mm 1mm; font-size: 7.8pt; } .info table { width: 100%; }
h1 { font-size: 13pt; margin: 2mm 0 3mm; } table.grid th, table.grid td { border: 0.5pt solid #777; } th { background: #e8f5e9; font-size: 7.6pt; } td.m { text-align: center; } td.r { white-space: nowrap; }
tr.ort td { font-weight: bold; background: #f5f5f5; } .schluessel { font-size: 7.2pt; margin-top: 1mm; } .summen { width: 100mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #111; } .folge { margin: 3mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>Personalabteilung<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="info"><table><tr><td>Rechnungsnummer</td><td>${nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${d.de}</td></tr><tr><td>Kundennummer</td><td>${r.zahl(10000, 19999)}</td></tr><tr><td>Abrechnungszeitraum</td><td>01.${zwei(quartal * 3 - 2)}.${jahr} – ${ende}.${zwei(quartal * 3)}.${jahr}</td></tr><tr><td>Vertrag</td><td>BV-${r.zahl(1000, 9999)}</td></tr></table></div>
<h1>Rechnung</h1>
<p>Für die arbeitsmedizinische und sicherheitstechnische Betreuung im ${quartal}. Quartal ${jahr} berechnen wir:</p>
<table class="grid">${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rechnung ${nummer} vom ${d.de}, Seite ${n + 2}</p><table class="grid">${kopf}${t}</table>`).join('')}
<div class="schluessel">St.: A = 19 % USt · B = steuerfreie Heilbehandlung nach § 4 Nr. 14 a UStG</div>
<table class="summen"><tr><td>Summe steuerfreie Leistungen (B)</td><td class="r">${betrag(freiSumme)} EUR</td></tr><tr><td>Summe steuerpflichtige Leistungen (A)</td><td class="r">${betrag(pflSumme)} EUR</td></tr>
${i % 2 ? `<tr><td>Summe netto</td><td class="r">${betrag(s.netto)} EUR</td></tr>` : ''}<tr><td>Umsatzsteuer 19 % auf ${betrag(pflSumme)} EUR</td><td class="r">${betrag(s.steuer)} EUR</td></tr><tr class="end"><td>Gesamtbetrag</td><td class="r">${betrag(s.brutto)} EUR</td></tr></table>
<p>Bitte überweisen Sie den Gesamtbetrag bis zum ${datumsform(tageNach(d, 21), 'de')} unter Angabe der Rechnungsnummer.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'arbeitsmedizin', beleg };

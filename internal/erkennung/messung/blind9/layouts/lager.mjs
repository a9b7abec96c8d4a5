// A self-storage firm's rental invoice: a dark blue head with the brand and
// a white box symbol, the site's address and opening hours in a grey bar;
// the contract, unit and invoice data in a two-column block at the right of
// the address ("Rechnungs-Nr.", "Rechnungsdatum", "Mietvertrag", "Einheit");
// the unit's rent by the square metre and month with the size and the
// period in the text, a first month charged pro rata by days, the insurance
// by declared value free of VAT, a disc lock, a deposit on the first
// invoice as an item outside VAT, a tax key per row explained under the
// totals; sometimes a unit moved into a larger one and a prepayment of
// several months with a discount; amounts with "EUR" after them.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, MONATE, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Lagerbox Nord Selfstorage GmbH', marke: 'LAGERBOX NORD' },
  { name: 'Platzwunder Self Storage GmbH & Co. KG', marke: 'Platzwunder' },
  { name: 'Depot 24 Mietlager GmbH', marke: 'DEPOT 24' },
];
const GROESSEN = [1.5, 3, 4.5, 6, 7.5, 10, 12, 15, 20];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Lagerstraße', 'Am Zollhof', 'Speditionsweg', 'Gutenbergring'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const m = Number(d.iso.slice(5, 7));
  const j = Number(d.iso.slice(0, 4));
  const tage = new Date(Date.UTC(j, m, 0)).getUTCDate();
  const positionen = [];
  const zeilen = [];
  const SCHL = { 19: '1', 0: '0' };
  const zeile = (text, menge, einheit, preis, satz = 19) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${dezimal(menge, Number.isInteger(menge) ? 0 : 2)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="c">${SCHL[satz]}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  const qmPreis = r.wahl([1390, 1590, 1790, 1990]);
  const einheiten = i === 3 ? 3 : 1;
  const erster = i === 0 || i === 4;
  const nr = [];
  for (let n = 0; n < einheiten; n++) {
    const groesse = r.wahl(GROESSEN);
    const kennung = `${r.wahl(['A', 'B', 'C'])}-${r.zahl(1, 3)}${zwei(r.zahl(1, 60))}`;
    nr.push(kennung);
    if (erster) {
      const ab = r.zahl(3, 26);
      const anteil = tage - ab + 1;
      zeile(`Miete Lagerabteil ${kennung} (${dezimal(groesse, 1)} m²), anteilig ${zwei(ab)}.${zwei(m)}.–${tage}.${zwei(m)}.${j}, ${anteil} von ${tage} Tagen`, Math.round((groesse * anteil * 100) / tage) / 100, 'm²', qmPreis);
    }
    const nm = m === 12 ? 1 : m + 1;
    const monate = i === 2 ? 6 : 1;
    zeile(`Miete Lagerabteil ${kennung} (${dezimal(groesse, 1)} m²), ${monate > 1 ? `${MONATE[nm - 1]}–${MONATE[(nm + 4) % 12]}` : MONATE[nm - 1]} ${nm === 1 ? j + 1 : j}`, Math.round(groesse * monate * 100) / 100, 'm²', qmPreis);
  }
  const wert = r.wahl([2000, 3000, 5000, 10000, 15000]);
  zeile(`Einlagerungsversicherung, Versicherungswert ${dezimal(wert, 0)} EUR`, i === 2 ? 6 : 1, 'Mon.', wert <= 3000 ? 690 : wert <= 5000 ? 990 : 1790, 0);
  if (erster) {
    zeile('Diskusschloss, 2 Schlüssel', 1, 'Stk.', r.wahl([1490, 1990]));
    zeile('Kaution (nicht umsatzsteuerbar)', 1, 'Psch.', r.wahl([10000, 15000, 20000]), 0);
  }
  if (i === 1) zeile('Verwaltungsgebühr Umzug in größere Einheit', 1, 'Psch.', 2500);
  const rabatt = i === 2 ? 10 : 0;
  const s = summen(positionen, { rabatt });
  const nummer = `${r.zahl(100000, 999999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const tel = `0${r.zahl(30, 99)} ${r.zahl(100, 999)} ${r.zahl(100, 999)} ${r.zahl(10, 99)}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust, telefon: tel }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuerZeilen = s.steuern.map((t) => `<tr><td>Steuerschlüssel ${SCHL[t.satz]}: ${t.satz ? `${t.satz} % USt auf ${betrag(t.basis)}` : `steuerfrei / nicht steuerbar ${betrag(t.basis)}`}</td><td class="r">${betrag(t.steuer)} EUR</td></tr>`).join('');
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8.7pt; } .blatt { padding-top: 0; } .kopf { margin: 0 -20mm 0 -25mm; background: #12284c; color: #fff; padding: 6mm 20mm 5mm 25mm; display: flex; justify-content: space-between; align-items: center; }
.marke { font-size: 19pt; font-weight: bold; } .box { display: inline-block; width: 6mm; height: 6mm; border: 2px solid #fff; margin-right: 3mm; vertical-align: -1mm; }
.bar { margin: 0 -20mm 0 -25mm; background: #e5e8ee; padding: 1.5mm 20mm 1.5mm 25mm; font-size: 7.3pt; }
.oben { display: flex; justify-content: space-between; margin-top: 9mm; } .adr { line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; }
.daten td { padding: 0.4mm 2mm; font-size: 8pt; } .daten td:first-child { font-weight: bold; } h1 { margin-top: 12mm; font-size: 13pt; }
th { border-bottom: 1px solid #12284c; color: #12284c; } td.c { text-align: center; } td.r { white-space: nowrap; } .summen { width: 100mm; } .summen .end td { font-weight: bold; border-top: 1px solid #12284c; }`,
    `<div class="blatt">
<div class="kopf"><div class="marke"><span class="box"></span>${esc(f.marke)}</div><div>Tel. ${tel}</div></div>
<div class="bar">Standort ${esc(ort)} · ${esc(strasse)} · Büro Mo–Fr 9–18 Uhr, Sa 9–14 Uhr · Zugang täglich 6–22 Uhr</div>
<div class="oben"><div class="adr"><div class="absender">${esc(f.name)}, ${esc(strasse)}, ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten" style="width:auto"><tr><td>Rechnungs-Nr.</td><td>${nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${d.de}</td></tr><tr><td>Mietvertrag</td><td>MV-${r.zahl(10000, 99999)}</td></tr><tr><td>Einheit</td><td>${nr.join(', ')}</td></tr><tr><td>Fällig am</td><td>${tageNach(d, 10)}</td></tr></table></div>
<h1>Rechnung</h1>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis EUR</th><th class="c">St.</th><th class="r">Betrag EUR</th></tr>${zeilen.join('')}</table>
<table class="summen">${rabatt ? `<tr><td>Summe</td><td class="r">${betrag(s.positionsSumme)} EUR</td></tr><tr><td>Vorauszahlungsrabatt ${rabatt} %</td><td class="r">-${betrag(s.nachlass)} EUR</td></tr>` : ''}<tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)} EUR</td></tr>${steuerZeilen}
<tr class="end"><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} EUR</td></tr></table>
<p>Versicherungsleistungen sind nach § 4 Nr. 10 UStG steuerfrei. Die Kaution wird nach Vertragsende und Räumung des Abteils erstattet.<br>Bitte überweisen Sie den Rechnungsbetrag bis zum ${tageNach(d, 10)} unter Angabe der Rechnungsnummer.</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Geschäftsführer: ${esc(r.wahl(['Henrik Matthiesen', 'Claudia Berg']))}<br>${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}, AG ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Hamburger Sparkasse', 'Commerzbank', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'lager', beleg };

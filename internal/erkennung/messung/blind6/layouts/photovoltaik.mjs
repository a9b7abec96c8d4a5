// A photovoltaic installer's final invoice: a sun-yellow stripe at the left
// edge with the brand in dark blue; the number, date, customer and project
// number under each other at the right; a project line with the system's
// peak power and site; the table in the order quantity, unit, description
// ("Menge", "Einh.", "Bezeichnung"), then the VAT rate per row, the unit and
// the total price; the home system under its own heading at 0 % (modules,
// inverter, storage, mounting per module, installation and the grid
// operator's registration), a wall box or a business roof beside it at 19 %;
// VAT lines per rate with the 0 % one named by its legal ground; instalments
// paid taken off the gross ("abzgl. 1. Abschlag … bezahlt", "Restbetrag").
import { datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const FIRMEN = [
  { name: 'Sonnenstrom Harms GmbH', marke: 'SONNENSTROM HARMS' },
  { name: 'Solartechnik Ebeling e.K.', marke: 'Solartechnik Ebeling' },
  { name: 'PV-Partner Ostfriesland GmbH & Co. KG', marke: 'PV-Partner' },
];
const PRIVAT = ['Thomas und Anke Hansen', 'Dr. Miriam Schäfer', 'Lukas Brenner', 'Familie Demir', 'Sophie und Felix Hartung'];
const GEWERBE = ['Landwirtschaft Gerdes GbR', 'Autohaus Meier GmbH & Co. KG', 'Tischlerei Albers GmbH', 'Reiterhof Lindenau KG'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Solarweg', 'Energiepark', 'An der Windmühle', 'Deichstraße'])} ${r.zahl(1, 40)}`;
  const privat = i !== 2;
  const kunde = privat ? r.wahl(PRIVAT) : r.wahl(GEWERBE);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const abschnitt = (t) => reihen.push({ hoehe: 1.6, html: `<tr class="abs"><td colspan="7">${esc(t)}</td></tr>` });
  const zeile = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: runden(menge * preis), satz };
    positionen.push(p);
    reihen.push({ hoehe: text.length > 50 ? 2 : 1, html: `<tr><td>${positionen.length}</td><td class="r">${dezimal(menge, Number.isInteger(menge) ? 0 : 2)}</td><td>${einheit}</td><td>${esc(text)}</td><td class="r">${satz} %</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
  };
  const anlage = (satz, gross) => {
    const wp = r.wahl([410, 425, 435, 450]);
    const module = gross ? r.zahl(60, 140) : r.zahl(14, 30);
    zeile(`PV-Modul Glas-Glas ${wp} Wp, Full Black, bifazial`, module, 'Stk.', r.zahl(95, 145) * 100, satz);
    zeile(`Wechselrichter Hybrid ${gross ? r.wahl([25, 30, 50]) : r.wahl([6, 8, 10])} kW, 3-phasig`, gross ? r.zahl(1, 2) : 1, 'Stk.', r.zahl(120, 290) * 1000, satz);
    if (!gross && r.ja(0.6)) zeile(`Batteriespeicher ${r.wahl(['7,7', '10,2', '12,8'])} kWh inkl. Batteriemanagement`, 1, 'Stk.', r.zahl(420, 780) * 1000, satz);
    zeile(`Unterkonstruktion ${r.wahl(['Ziegeldach', 'Trapezblech', 'Flachdach aufgeständert'])}, je Modul`, module, 'Stk.', r.zahl(45, 85) * 100, satz);
    zeile('Montage DC-seitig inkl. Verkabelung und Gerüst', 1, 'Psch.', r.zahl(18, 60) * 10000, satz);
    zeile('AC-Anschluss, Ertüchtigung Zählerschrank nach TAB', r.zahl(4, 16) / 2, 'Std.', r.wahl([7500, 8200, 8900]), satz);
    zeile('Anmeldung Netzbetreiber und Marktstammdatenregister', 1, 'Psch.', r.wahl([19000, 25000, 29000]), satz);
    return (module * wp) / 1000;
  };
  let kwp = 0;
  if (privat) {
    abschnitt('A  PV-Anlage Wohnhaus – Nullsteuersatz nach § 12 Abs. 3 UStG');
    kwp = anlage(0, false);
  }
  if (i === 1 || i === 4) {
    abschnitt('B  Ladeinfrastruktur (Regelsteuersatz)');
    zeile('Wallbox 11 kW mit RFID und PV-Überschussladen', 1, 'Stk.', r.zahl(89, 149) * 1000, 19);
    zeile('Installation Wallbox inkl. Leitungsweg bis 15 m', 1, 'Psch.', r.zahl(45, 95) * 1000, 19);
  }
  if (!privat || i === 3) {
    abschnitt(`${privat ? 'B' : 'A'}  PV-Anlage ${r.wahl(['Maschinenhalle', 'Werkstattdach', 'Scheune'])} (gewerblich, 19 %)`);
    kwp += anlage(19, true);
  }
  const vorab = summen(positionen);
  const abschlaege = i === 2 || i === 3 ? [0.3, 0.4] : i === 4 ? [0.5] : [];
  const betraege = abschlaege.map((a) => Math.round((vorab.brutto * a) / 10000) * 10000);
  const s = summen(positionen, { abzug: betraege.reduce((a, b) => a + b, 0) });
  const nummer = `SR-${d.iso.slice(0, 4)}-${String(r.zahl(1, 899)).padStart(3, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Pos.</th><th class="r">Menge</th><th>Einh.</th><th>Bezeichnung</th><th class="r">USt</th><th class="r">Einzelpreis</th><th class="r">Gesamtpreis</th></tr>';
  const blatt = blaetter(reihen, { erste: 34, weitere: 50, reserve: 10 });
  const marke = `<div class="marke">${esc(f.marke)}</div><div class="zusatz">Photovoltaik · Speicher · E-Mobilität</div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${f.name.includes('e.K.') ? 'Inhaber: Jörn Ebeling<br>HRA' : `GF: ${esc(r.wahl(['Kai Harms', 'Tjark Janssen']))}<br>${f.name.includes('KG') ? 'HRA' : 'HRB'}`} ${r.zahl(1000, 99999)} AG ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Raiffeisen-Volksbank eG', 'GLS Bank', 'Oldenburgische Landesbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const steuerZeilen = s.steuern.map((t) => `<tr><td>${t.satz ? `zzgl. ${t.satz} % USt auf ${betrag(t.basis)}` : `0 % USt (§ 12 Abs. 3 UStG) auf ${betrag(t.basis)}`}</td><td class="r">${betrag(t.steuer)} €</td></tr>`).join('');
  const abzug = betraege.map((b, k) => `<tr><td>abzgl. ${k + 1}. Abschlag vom ${tageNach(d, -r.zahl(20, 40) * (abschlaege.length - k))}, bezahlt</td><td class="r">-${betrag(b)} €</td></tr>`).join('');
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.3pt; color: #0d1b3e; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; border-left: 7mm solid #fbc02d; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.marke { font-size: 18pt; font-weight: bold; color: #0d1b3e; } .zusatz { font-size: 7.5pt; color: #f9a825; }
.adr { margin-top: 12mm; line-height: 1.45; height: 32mm; width: 85mm; } .absender { font-size: 5.8pt; white-space: nowrap; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 40mm; width: 60mm; } .daten td { padding: 0.4mm 1mm; } .daten td:first-child { color: #555; }
.projekt { background: #fff8e1; padding: 1.5mm 2.5mm; margin-bottom: 3mm; }
th { font-size: 7.3pt; background: #0d1b3e; color: #fff; border: 0; } td { padding: 0.8mm 1mm; border-bottom: 0.3px solid #ddd; }
.abs td { font-weight: bold; color: #0d1b3e; background: #fff8e1; } td:nth-child(5), td:nth-child(6), td:nth-child(7) { white-space: nowrap; }
.summen { width: 95mm; } .summen td { border: 0; } .summen .end td { font-weight: bold; border-top: 1px solid #0d1b3e; } .folge { font-size: 7.5pt; margin: 3mm 0; }`,
    `<div class="blatt">
${marke}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td>Rechnungsnr.</td><td>${nummer}</td></tr><tr><td>Datum</td><td>${d.de}</td></tr><tr><td>Kundennr.</td><td>K${r.zahl(10000, 39999)}</td></tr><tr><td>Projekt</td><td>P-${r.zahl(2000, 4999)}</td></tr></table>
<h1>Schlussrechnung</h1>
<div class="projekt">Photovoltaikanlage ${dezimal(kwp, 2)} kWp · Standort: ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)}, ${kplz} ${esc(kort)} · Inbetriebnahme ${tageNach(d, -r.zahl(3, 20))}</div>
<table>${kopf}${blatt[0]}</table>${blatt.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${marke}<p class="folge">Schlussrechnung ${nummer} vom ${d.de} · Seite ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr>${steuerZeilen}<tr class="end"><td>Gesamtbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr>
${abzug ? `${abzug}<tr class="end"><td>Restbetrag</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p>${privat ? 'Die Lieferung und Installation der Photovoltaikanlage auf bzw. in der Nähe eines Wohngebäudes unterliegt dem Nullsteuersatz (§ 12 Abs. 3 UStG). ' : ''}Bitte überweisen Sie den ${abzug ? 'Restbetrag' : 'Rechnungsbetrag'} bis zum ${tageNach(d, 14)}.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'photovoltaik', beleg };

// A tyre dealer's invoice to a fleet customer after the seasonal change: the
// dealer's name in heavy italic capitals on a dark band with a tread pattern,
// the services listed under it; a dealer-program label table ("Rechnung",
// "Datum", "Kunde", "Auftrag", "Bearbeiter"); the items grouped by vehicle
// (plate, model and mileage as a heading, no item); an article number in a
// column of its own; tyres by size, load and speed index with the brand and
// pattern, the EU label on a small line under them; fitting, balancing with
// weights, valves, storage of the set for the season, and the disposal fee
// per old tyre; quantities with ",00"; sometimes the trade discount on the
// whole under the sum of the items; a large fleet onto a second page.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const FIRMEN = [
  { name: 'Reifen-Janssen GmbH', marke: 'REIFEN-JANSSEN' },
  { name: 'Pneu-Center Albrecht GmbH & Co. KG', marke: 'PNEU-CENTER ALBRECHT' },
  { name: 'Reifendienst Kuhlmann e.K.', marke: 'KUHLMANN REIFENDIENST' },
];
// Size with load and speed index, price per tyre in cents.
const GROESSEN = [['195/65 R15 91H', 7900], ['205/55 R16 91V', 8900], ['225/45 R17 94W XL', 11900], ['215/65 R16C 109/107T', 13400],
  ['235/55 R18 104V XL', 15900], ['185/65 R15 88T', 6900], ['205/65 R16C 107/105T', 12200]];
const MARKEN = ['Vektra Ecoline 2', 'Norvik WinterGrip 5', 'Tourano AllSeason Pro', 'Baltis Cargo Max', 'Vektra SportDrive', 'Norvik Van Winter'];
const FAHRZEUGE = ['VW Caddy 2.0 TDI', 'Ford Transit Custom', 'Skoda Octavia Combi', 'Mercedes-Benz Vito 114', 'Opel Vivaro', 'BMW 318d Touring', 'Renault Kangoo'];
const KENNER = ['HH', 'OS', 'BRE', 'H', 'LG', 'OL', 'HB', 'UE'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Gewerbestraße', 'Werkstattweg', 'Zum Reifenlager', 'Otto-Hahn-Straße'])} ${r.zahl(1, 90)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const winter = [10, 11, 12, 1, 2].includes(Number(d.iso.slice(5, 7)));
  const positionen = [];
  const reihen = [];
  const zeile = (art, text, menge, einheit, preis, unter = '') => {
    const p = { text: unter ? `${text} ${unter}` : text, menge, einheit, preis, netto: runden(menge * preis), satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: unter ? 1.8 : 1, html: `<tr><td class="art">${art}</td><td>${esc(text)}${unter ? `<div class="label">${esc(unter)}</div>` : ''}</td><td class="r">${dezimal(menge, 2)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
  };
  const nFz = [1, 2, 1, 9, 3][i];
  for (let n = 0; n < nFz; n++) {
    const fz = r.wahl(FAHRZEUGE);
    reihen.push({ hoehe: 1.5, html: `<tr class="fz"><td colspan="6">Fahrzeug ${r.wahl(KENNER)}-${String.fromCharCode(65 + r.zahl(0, 25))}${String.fromCharCode(65 + r.zahl(0, 25))} ${r.zahl(10, 9999)} · ${esc(fz)} · km-Stand ${dezimal(r.zahl(8000, 240000), 0)}</td></tr>` });
    const neu = r.ja(0.6) || nFz === 1;
    if (neu) {
      const [groesse, preis] = r.wahl(GROESSEN);
      const stk = r.ja(0.8) ? 4 : 2;
      zeile(String(r.zahl(100000, 999999)), `${groesse} ${r.wahl(MARKEN)}`, stk, 'Stk', preis + r.zahl(-5, 15) * 100, `EU-Label ${r.wahl(['B', 'C'])}/${r.wahl(['A', 'B'])}/${r.zahl(68, 73)} dB`);
      zeile('M100', 'Reifenmontage inkl. Wuchten, je Rad', stk, 'Stk', r.wahl([1490, 1690, 1990]));
      zeile('M140', 'Gummiventil erneuern', stk, 'Stk', r.wahl([350, 450]));
      zeile('E900', 'Altreifenentsorgung je Reifen', stk, 'Stk', r.wahl([350, 400, 450]));
    } else {
      zeile('M200', `Radwechsel ${winter ? 'Sommer auf Winter' : 'Winter auf Sommer'}, Kompletträder`, 4, 'Stk', r.wahl([650, 750, 890]));
      if (r.ja(0.6)) zeile('M210', 'Auswuchten Komplettrad inkl. Gewichte', 4, 'Stk', r.wahl([990, 1190]));
    }
    if (r.ja(0.5)) zeile('M300', `RDKS-Sensor anlernen${r.ja(0.5) ? ' / Fehlerspeicher löschen' : ''}`, 1, 'Stk', r.wahl([1500, 2500]));
    if (r.ja(0.6)) zeile('L010', `Einlagerung Räder Saison ${winter ? `Winter ${d.iso.slice(2, 4)}/${Number(d.iso.slice(2, 4)) + 1}` : `Sommer ${d.iso.slice(0, 4)}`}, inkl. Reifenwäsche`, 1, 'Satz', r.wahl([3900, 4900, 5900]));
  }
  const rabatt = i === 3 || i === 4 ? r.wahl([5, 8]) : 0;
  const s = summen(positionen, { rabatt });
  const nummer = `${r.zahl(1, 3)}${String(r.zahl(1, 99999)).padStart(5, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">E-Preis</th><th class="r">Gesamt</th></tr>';
  const teile = blaetter(reihen, { erste: 40, weitere: 54, reserve: 10 });
  const band = `<div class="band"><div class="marke">${esc(f.marke)}</div><div class="dienste">Reifen · Felgen · Achsvermessung · Räderhotel · Flottenservice</div></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${f.name.includes('e.K.') ? 'Inhaber Bernd Kuhlmann' : `Geschäftsführer ${esc(r.wahl(['Tim Janssen', 'Ralf Albrecht']))}`}<br>Registergericht ${esc(ort)} ${f.name.includes('KG') || f.name.includes('e.K.') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Targobank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const rabattZeilen = rabatt ? `<tr><td>Zwischensumme</td><td class="r">${betrag(s.positionsSumme)}</td></tr><tr><td>abzgl. Gewerberabatt ${rabatt} %</td><td class="r">-${betrag(s.nachlass)}</td></tr>` : '';
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.3pt; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; padding-top: 0; }
.band { background: repeating-linear-gradient(45deg, #263238 0 3mm, #37474f 3mm 6mm); color: #fff; margin: 0 -20mm 0 -25mm; padding: 6mm 20mm 3mm 25mm; }
.marke { font-size: 19pt; font-weight: bold; font-style: italic; letter-spacing: 1px; } .dienste { font-size: 7.5pt; color: #ffb300; }
.adr { margin-top: 10mm; line-height: 1.45; height: 34mm; width: 85mm; } .absender { font-size: 6pt; white-space: nowrap; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 36mm; width: 58mm; font-size: 8pt; } .daten td { padding: 0.3mm 0; }
h1 { font-size: 12.5pt; margin-bottom: 3mm; }
th { font-size: 7.5pt; border-bottom: 1px solid #263238; border-top: 1px solid #263238; } td { padding: 0.7mm 1.2mm; } td.art { font-size: 7.5pt; color: #555; }
.label { font-size: 6.8pt; color: #666; } .fz td { font-weight: bold; background: #eceff1; padding-top: 1.5mm; }
.summen { width: 80mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #263238; font-size: 9.5pt; } .folge { margin: 4mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${band}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Fuhrparkverwaltung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td>Rechnung</td><td class="r"><b>${nummer}</b></td></tr><tr><td>Datum</td><td class="r">${d.de}</td></tr><tr><td>Kunde</td><td class="r">${r.zahl(10000, 69999)}</td></tr><tr><td>Auftrag</td><td class="r">WA ${r.zahl(100000, 999999)}</td></tr><tr><td>Bearbeiter</td><td class="r">${r.wahl(['Ke', 'Bo', 'St', 'Wi'])}</td></tr></table>
<h1>Rechnung ${winter ? 'Winterumrüstung' : 'Sommerumrüstung'} ${d.iso.slice(0, 4)}</h1>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${band}<p class="folge">Rechnung ${nummer} vom ${d.de} · Blatt ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen">${rabattZeilen}<tr><td>Netto</td><td class="r">${betrag(s.netto)}</td></tr><tr><td>MwSt. 19 %</td><td class="r">${betrag(s.steuer)}</td></tr>
<tr class="end"><td>Endbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr></table>
<p>Leistungsdatum ${tageNach(d, -r.zahl(0, 6))}. Nach 50 km Radmuttern nachziehen lassen. Eingelagerte Räder lagern auf Gefahr des Kunden nur im Rahmen unserer Lagerbedingungen.<br>Zahlbar innerhalb ${r.wahl([8, 14, 30])} Tagen ohne Abzug.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'reifen', beleg };

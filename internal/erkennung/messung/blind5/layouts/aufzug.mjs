// A lift-maintenance firm's quarterly invoice to a building's owner: the
// firm's name in blue capitals with the emergency number in a red bar, the
// invoice data in a ruled grid of four cells under the address ("Rechnung
// Nr.", "Datum", "Kunden-Nr.", "Vertrag"); per lift a shaded row with its
// kind, serial number and site (no item); the contract flat rate for the
// quarter and the emergency-call line by months; call-outs as an italic row
// with date, order and fault, then the fitter's hours, a travel flat rate and
// parts with their article number in a column of their own; quantities with
// two decimals; sometimes the framework discount taken off the subtotal, or
// the inspection body's fee passed on without VAT beside the taxed work;
// estates with several lifts run onto further pages with the head repeated.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const FIRMEN = [
  { name: 'Aufzugsdienst Berghoff GmbH', kopf: 'AUFZUGSDIENST BERGHOFF', not: '0800 2374 9800' },
  { name: 'Lifttechnik Nord Wartungs-GmbH', kopf: 'LIFTTECHNIK NORD', not: '0800 5438 1100' },
  { name: 'Hebetechnik Raddatz GmbH & Co. KG', kopf: 'RADDATZ HEBETECHNIK', not: '0180 6 723 723' },
];
const ANLAGEN = ['Personenaufzug, 630 kg, 8 Personen', 'Personenaufzug, 1.000 kg, 13 Personen', 'Lastenaufzug, 2.000 kg', 'Plattformlift (barrierefrei)', 'Kleingüteraufzug, 100 kg'];
const STOERUNGEN = ['Kabinentür schließt nicht', 'Fahrkorb steht zwischen den Etagen, Personenbefreiung', 'Notruf ohne Funktion',
  'Außentableau 2. OG defekt', 'Anlage nach Stromausfall außer Betrieb'];
const TEILE = [['Türrolle Kabinentür', 'TR-4410', 2890], ['Lichtgitter Kabinentür', 'LG-2030', 38900], ['Drucktaster mit Quittierung', 'DT-0107', 4650],
  ['Notlichtakku 6 V', 'AK-0600', 5990], ['Sicherung 10 A träge', 'SI-0010', 380], ['Führungsschuh-Einlage', 'FS-7720', 1840]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Gewerbering', 'Im Technologiepark', 'Hansestraße', 'Boschstraße'])} ${r.zahl(1, 50)}`;
  const kunde = r.ja(0.5) ? r.wahl(['Wohnungsbaugenossenschaft Eintracht eG', 'WEG Lindenhof, vertr. d. Hausverwaltung Brinkmann KG', 'Seniorenresidenz am Park GmbH'])
    : r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const quartal = Math.floor((Number(d.iso.slice(5, 7)) - 1) / 3) + 1;
  const jahr = d.iso.slice(0, 4);
  const positionen = [];
  const reihen = [];
  const zeile = (text, menge, einheit, preis, art = '', satz = 19) => {
    const p = { text, menge, einheit, preis, netto: runden(menge * preis), satz };
    positionen.push(p);
    reihen.push({ hoehe: text.length > 55 ? 2 : 1, html: `<tr><td>${positionen.length}</td><td>${art}</td><td>${esc(text)}</td><td class="r">${dezimal(menge, 2)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
  };
  const anlagen = [1, 2, 1, 4, 1][i];
  for (let a = 1; a <= anlagen; a++) {
    reihen.push({ hoehe: 1.7, html: `<tr class="anl"><td colspan="7">Anlage ${a}: ${esc(r.wahl(ANLAGEN))} · Fabr.-Nr. ${r.zahl(100000, 999999)} · ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}, ${esc(kort)}</td></tr>` });
    zeile(`${r.wahl(['Vollwartung', 'Wartung und Inspektion'])} gem. Wartungsvertrag, ${quartal}. Quartal ${jahr}`, 1, 'Qu.', r.zahl(180, 690) * 100);
    if (r.ja(0.7)) zeile(`Notrufaufschaltung 24 h auf Leitstelle, ${quartal}. Quartal ${jahr}`, 3, 'Mon.', r.wahl([1850, 2200, 2490]));
    if (r.ja(i === 3 ? 0.4 : 0.6)) {
      const teile = [...TEILE];
      reihen.push({ hoehe: 1.2, html: `<tr class="einsatz"><td></td><td colspan="6">Störungseinsatz am ${tageNach(d, -r.zahl(5, 80))}, Auftrag ${r.zahl(40000, 49999)}: ${esc(r.wahl(STOERUNGEN))}</td></tr>` });
      zeile('Monteurstunden', r.zahl(2, 12) / 4, 'Std', r.wahl([8900, 9450, 9800]));
      zeile(r.ja(0.5) ? 'Anfahrtspauschale Zone 1' : 'Fahrtkostenpauschale', 1, 'Psch', r.wahl([4500, 5900, 6900]));
      if (r.ja(0.3)) zeile('Notdienstzuschlag außerhalb der Geschäftszeit', 1, 'Psch', 8500);
      for (let n = r.zahl(0, 2); n > 0; n--) {
        const [text, art, preis] = teile.splice(r.zahl(0, teile.length - 1), 1)[0];
        zeile(text, r.zahl(1, 4), 'Stk', preis, art);
      }
    }
    if (i === 4) {
      zeile('Begleitung der wiederkehrenden Prüfung durch die ZÜS', 1, 'Psch', r.zahl(120, 220) * 100);
      zeile('Prüfgebühr ZÜS, verauslagt (durchlaufender Posten)', 1, 'Psch', r.zahl(18000, 29000), '', 0);
    }
  }
  const rabatt = i === 2 ? 3 : 0;
  const s = summen(positionen, { rabatt });
  const nummer = `${r.wahl(['W', 'R'])}${jahr.slice(2)}${String(r.zahl(1, 9999)).padStart(5, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Pos</th><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>';
  const teile = blaetter(reihen, { erste: 30, weitere: 46, reserve: 9 });
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(10000, 99999)}`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Tel. ${tel}</div>
<div>Geschäftsführer: ${esc(r.wahl(['Holger Berghoff', 'Andrea Raddatz', 'Stefan Ohlsen']))}<br>${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 29999)} · AG ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Commerzbank AG', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const kopfzeile = `<div class="kopf"><b>${esc(f.kopf)}</b><span>Aufzüge · Wartung · Modernisierung · Prüfvorbereitung</span></div><div class="notruf">24-h-Notdienst ${f.not}</div>`;
  const rabattZeilen = rabatt
    ? `<tr><td>Zwischensumme</td><td class="r">${betrag(s.positionsSumme)}</td></tr><tr><td>abzgl. ${rabatt} % Nachlass lt. Rahmenvertrag</td><td class="r">-${betrag(s.nachlass)}</td></tr>`
    : '';
  const steuerZeilen = s.steuern.map((t) => (t.satz
    ? `<tr><td>MwSt. ${t.satz} % auf ${betrag(t.basis)}</td><td class="r">${betrag(t.steuer)}</td></tr>`
    : `<tr><td>durchlaufender Posten ohne MwSt.</td><td class="r">0,00</td></tr>`)).join('');
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.3pt; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf b { font-size: 18pt; color: #0d47a1; letter-spacing: 0.5px; display: block; } .kopf span { font-size: 7.5pt; color: #0d47a1; }
.notruf { position: absolute; right: 20mm; top: 16mm; background: #c62828; color: #fff; font-weight: bold; padding: 1.5mm 3mm; font-size: 8pt; }
.adr { margin-top: 12mm; line-height: 1.45; height: 31mm; width: 85mm; } .absender { font-size: 6.3pt; margin-bottom: 2mm; }
.raster { display: grid; grid-template-columns: repeat(4, 1fr); border: 0.8px solid #0d47a1; margin-bottom: 4mm; }
.raster div { padding: 1mm 2mm; border-right: 0.8px solid #0d47a1; } .raster div:last-child { border-right: 0; } .raster small { display: block; font-size: 6.5pt; color: #0d47a1; }
th { background: #0d47a1; color: #fff; font-size: 7.5pt; border: 0; } td { padding: 0.8mm 1mm; border-bottom: 0.4px solid #ddd; }
.anl td { background: #e3eaf5; font-weight: bold; padding-top: 1.5mm; } .einsatz td { font-style: italic; color: #444; }
.folge { font-size: 7.5pt; margin: 3mm 0; } td:nth-child(2) { white-space: nowrap; font-size: 7pt; } .summen { width: 90mm; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1>
<div class="raster"><div><small>Rechnung Nr.</small>${nummer}</div><div><small>Datum</small>${d.de}</div><div><small>Kunden-Nr.</small>${r.zahl(300000, 399999)}</div><div><small>Vertrag</small>WV-${r.zahl(1000, 9999)}/${r.zahl(10, 24)}</div></div>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rechnung ${nummer} vom ${d.de}, Blatt ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen">${rabattZeilen}<tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)}</td></tr>${steuerZeilen}
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(s.brutto)}</b></td></tr></table>
<p>Die Wartung erfolgte gemäß Herstellervorgaben und BetrSichV; Prüfbuch und Wartungsnachweise liegen in der Anlage aus.<br>Zahlungsziel: ${tageNach(d, 30)} ohne Abzug.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'aufzug', beleg };

// An exhibition-stand builder's and sign-maker's invoice after a fair: a
// black bar across the top with the brand in white and the trades beside it;
// the fair, the hall and the stand number in a box of their own under the
// subject; the items in numbered sections ("1 Grafik & Druck", "2 Mietmaterial",
// "3 Montage & Logistik"); printed panels by the square metre with their size
// in the text and the area with two decimals and "m²" in one cell; rented stand
// parts by the piece for the fair; fitters' hours, a van by the kilometre and
// transport flat rates; amounts with a leading "€"; sometimes the discount for
// a repeat customer under the sum, or the deposit paid on ordering taken off
// the gross; large stands run onto a second page with the head repeated.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const FIRMEN = [
  { name: 'Standwerk Messe- und Ausstellungsbau GmbH', marke: 'STANDWERK', zusatz: 'Messebau · Displays · Werbetechnik' },
  { name: 'Leuchtschrift Pfeiffer e.K.', marke: 'PFEIFFER', zusatz: 'Werbetechnik · Digitaldruck · Messestände' },
  { name: 'Expoform Wendler GmbH & Co. KG', marke: 'EXPOFORM', zusatz: 'Systemstände · Grafik · Logistik' },
];
const MESSEN = ['IFAT München', 'Agritechnica Hannover', 'Nordbau Neumünster', 'Intergastra Stuttgart', 'MedTec Live Nürnberg', 'Hafenmesse Bremen'];
// Text, price per m² in cents.
const DRUCKE = [['Digitaldruck auf Forex 5 mm, Rückwand', 6400], ['Textildruck Spannrahmen, B1 schwer entflammbar', 5200],
  ['Folienbeschriftung Theke, Plott inkl. Montage', 8900], ['Alu-Dibond 3 mm, UV-Direktdruck', 9800], ['Banner Frontlit 510 g, gesäumt mit Ösen', 2400]];
const MIETE = [['Systemwand 100 x 250 cm, weiß', 3800], ['Infotheke mit Stauraum, abschließbar', 14500], ['Barhocker Chrom, Sitz schwarz', 1900],
  ['LED-Strahler 30 W mit Stromschiene', 1250], ['Prospektständer Acryl A4', 2200], ['Kühlschrank 140 l', 6500], ['Teppich Rips anthrazit, je m²', 690]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Gewerbestraße', 'Am Messering', 'Werkhof', 'Industrieweg'])} ${r.zahl(1, 80)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  let abschnittNr = 0;
  let imAbschnitt = 0;
  const abschnitt = (t) => {
    abschnittNr++;
    imAbschnitt = 0;
    reihen.push({ hoehe: 1.6, html: `<tr class="abs"><td colspan="5">${abschnittNr} ${t}</td></tr>` });
  };
  const zeile = (text, menge, einheit, preis, mengeText) => {
    const p = { text, menge, einheit, preis, netto: runden(menge * preis), satz: 19 };
    positionen.push(p);
    const nr = `${abschnittNr}.${++imAbschnitt}`;
    reihen.push({ hoehe: text.length > 52 ? 2 : 1, html: `<tr><td>${nr}</td><td>${esc(text)}</td><td class="r">${mengeText ?? `${dezimal(menge, Number.isInteger(menge) ? 0 : 2)} ${einheit}`}</td><td class="r">€ ${betrag(preis)}</td><td class="r">€ ${betrag(p.netto)}</td></tr>` });
  };
  const nDruck = [2, 4, 3, 6, 3][i];
  abschnitt('Grafik &amp; Druck');
  const drucke = [...DRUCKE];
  for (let n = 0; n < nDruck; n++) {
    const [text, preis] = drucke.length ? drucke.splice(r.zahl(0, drucke.length - 1), 1)[0] : r.wahl(DRUCKE);
    const b = r.zahl(8, 60) * 10;
    const h = r.wahl([100, 200, 250, 300]);
    const qm = (b * h) / 10000;
    zeile(`${text}, ${b} x ${h} cm`, qm, 'm²', preis);
  }
  if (r.ja(0.6)) zeile('Gestaltung / Datenaufbereitung Druckdaten', r.zahl(2, 12) / 2, 'Std.', 7800);
  if (i !== 1) {
    abschnitt('Mietmaterial (Messezeitraum)');
    const miete = [...MIETE];
    for (let n = [3, 0, 2, 6, 4][i]; n > 0; n--) {
      const [text, preis] = miete.splice(r.zahl(0, miete.length - 1), 1)[0];
      zeile(text, text.endsWith('m²') ? r.zahl(12, 48) : r.zahl(1, 8), text.endsWith('m²') ? 'm²' : 'Stk.', preis);
    }
  }
  abschnitt('Montage &amp; Logistik');
  zeile('Aufbau Messestand, 2 Monteure', r.zahl(8, 40) / 2, 'Std.', r.wahl([6200, 6800, 7400]));
  if (i !== 1) zeile('Abbau und Rücktransport ins Lager', r.zahl(4, 20) / 2, 'Std.', r.wahl([6200, 6800]));
  const km = r.zahl(80, 640);
  zeile('Transporter 3,5 t, An- und Abfahrt', km, 'km', r.wahl([85, 95, 110]), `${dezimal(km, 0)} km`);
  if (r.ja(0.5)) zeile('Einlagerung Standmaterial bis zur nächsten Messe', 1, 'Psch.', r.zahl(90, 240) * 100);
  const rabatt = i === 3 ? 5 : 0;
  const vorab = summen(positionen, { rabatt });
  const anzahlung = i === 2 || i === 4 ? Math.round((vorab.brutto * 0.4) / 10000) * 10000 : 0;
  const s = summen(positionen, { rabatt, abzug: anzahlung });
  const jahr = d.iso.slice(2, 4);
  const nummer = `AR${jahr}-${String(r.zahl(1, 999)).padStart(3, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const messe = r.wahl(MESSEN);
  const kopf = '<tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">Summe</th></tr>';
  const teile = blaetter(reihen, { erste: 36, weitere: 50, reserve: 9 });
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(100000, 999999)}`;
  const balken = `<div class="balken"><b>${f.marke}</b><span>${esc(f.zusatz)}</span></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Tel. ${tel}<br>${f.name.includes('e.K.') ? `Inh. Rolf Pfeiffer<br>HRA ${r.zahl(1000, 9999)}` : `GF: ${esc(r.wahl(['Dirk Wendler', 'Maren Holtkamp']))}<br>${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}`}</div>
<div>USt-IdNr. ${ust}<br>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const rabattZeilen = rabatt ? `<tr><td>Summe Positionen</td><td class="r">€ ${betrag(s.positionsSumme)}</td></tr><tr><td>Stammkundenrabatt ${rabatt} %</td><td class="r">€ -${betrag(s.nachlass)}</td></tr>` : '';
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.4pt; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; padding-top: 0; }
.balken { background: #111; color: #fff; margin: 0 -20mm 0 -25mm; padding: 6mm 20mm 5mm 25mm; display: flex; align-items: baseline; gap: 6mm; }
.balken b { font-size: 20pt; letter-spacing: 3px; } .balken span { font-size: 8pt; color: #ffca28; }
.adr { margin-top: 10mm; line-height: 1.45; height: 32mm; width: 85mm; } .absender { font-size: 5.8pt; white-space: nowrap; text-decoration: underline; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 34mm; font-size: 8pt; } .daten td { padding: 0.4mm 1mm; white-space: nowrap; }
.messe { border-left: 3px solid #ffca28; padding: 1.5mm 3mm; margin-bottom: 4mm; background: #f5f5f5; }
th { border-bottom: 2px solid #111; font-size: 7.5pt; } td { padding: 0.9mm 1mm; } .pos td:first-child { color: #777; width: 10mm; }
.pos .abs td { font-weight: bold; font-size: 9pt; padding-top: 3mm; border-bottom: 0.5px solid #999; color: #111; }
.summen { width: 85mm; } .summen .end td { background: #111; color: #fff; font-weight: bold; } .folge { margin: 4mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${balken}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Marketing / Messen', 'z. Hd. Herrn Brenner', 'Event-Management']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten" style="width:auto"><tr><td>Rechnungs-Nr.</td><td>${nummer}</td></tr><tr><td>Datum</td><td>${d.de}</td></tr><tr><td>Angebot</td><td>AN${jahr}-${r.zahl(100, 999)}</td></tr><tr><td>Kunde</td><td>${r.zahl(2000, 2999)}</td></tr></table>
<h1>Rechnung ${nummer}</h1>
<div class="messe">Projekt: ${esc(messe)} ${d.iso.slice(0, 4)} · Halle ${r.zahl(1, 12)}, Stand ${r.wahl(['A', 'B', 'C'])}${r.zahl(100, 480)} · ${r.zahl(12, 96)} m² · Laufzeit ${tageNach(d, -r.zahl(20, 40))} – ${tageNach(d, -r.zahl(12, 19))}</div>
<table class="pos">${kopf}${teile[0]}</table>${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${balken}<p class="folge">Rechnung ${nummer} vom ${d.de} – Seite ${k + 2}</p><table class="pos">${kopf}${t}</table>`).join('')}
<table class="summen">${rabattZeilen}<tr><td>Netto</td><td class="r">€ ${betrag(s.netto)}</td></tr><tr><td>MwSt. 19 %</td><td class="r">€ ${betrag(s.steuer)}</td></tr>
<tr class="end"><td>Gesamt</td><td class="r">€ ${betrag(s.brutto)}</td></tr>
${anzahlung ? `<tr><td>abzgl. Anzahlung bei Auftrag, erhalten</td><td class="r">€ -${betrag(anzahlung)}</td></tr><tr class="end"><td>Restbetrag</td><td class="r">€ ${betrag(s.zahlbetrag)}</td></tr>` : ''}</table>
<p>Leistungsdatum entspricht dem Messezeitraum. Mietmaterial bleibt unser Eigentum; Beschädigungen werden gesondert berechnet.<br>Zahlbar bis ${tageNach(d, 14)} ohne Abzug.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'messebau', beleg };

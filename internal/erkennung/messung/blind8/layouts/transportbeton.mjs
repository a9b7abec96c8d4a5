// A ready-mixed concrete plant's invoice over the deliveries of a period to
// one building site: the plant's name in heavy grey capitals beside a round
// mark, the works' address and dispatch number at the right; the site and
// the customer's order under the address window; one block per delivery
// note with its number and date as a shaded heading (no item), under it the
// concrete by strength class, exposure, consistency and grain in m³ with
// two decimals, the pump's hours and the pump's flat rate, the truck mixer's
// waiting time beyond the free allowance by started quarter hours, the
// surcharge for a small load and in winter the surcharge per m³; the price
// per unit in a column "Preis/ME"; amounts with "EUR" after the totals only;
// early-payment discount named in the terms; sometimes an advance invoice
// taken off the gross; many deliveries run onto a second page.
import { betrag, blaetter, dezimal, esc, iban, ibanGruppen, rechnungsdatum, seite, summen, tageNach, ustId, wahrheit, zeilenbetrag } from './gemeinsam.mjs';

const WERKE = [
  { name: 'Transportbeton Lindner GmbH & Co. KG', marke: 'LINDNER BETON', werk: 'Werk Oststeinbek', strasse: 'Im Kieswerk 4', plz: '22113', ort: 'Oststeinbek', ag: 'Lübeck', hr: 'HRA 4417 HL' },
  { name: 'Rheinkies Betonwerke GmbH', marke: 'RHEINKIES', werk: 'Lieferwerk Porz', strasse: 'Hafenstraße 112', plz: '51143', ort: 'Köln', ag: 'Köln', hr: 'HRB 60218' },
  { name: 'Fränkische Transportbeton Hössl GmbH', marke: 'HÖSSL BETON', werk: 'Werk Fürth-Süd', strasse: 'Kieselbühl 9', plz: '90765', ort: 'Fürth', ag: 'Fürth', hr: 'HRB 11874' },
];
const KUNDEN = [
  ['Bauunternehmung Terhorst GmbH', 'Industriestraße 17', '22869', 'Schenefeld'],
  ['Hochbau Pfisterer GmbH & Co. KG', 'Am Bauhof 3', '90513', 'Zirndorf'],
  ['Kaya Bau GmbH', 'Widdersdorfer Str. 190', '50825', 'Köln'],
  ['Zimmerei und Bauunternehmen Roloff e.K.', 'Dorfstraße 41', '21465', 'Reinbek'],
  ['GaLaBau Nießen GmbH', 'Oberer Markt 6', '91126', 'Schwabach'],
];
const BAUSTELLEN = ['Neubau MFH, Birkenweg 12', 'Gewerbehalle Am Stadtrand 4', 'Kita Sonnenblume, Schulstraße 2', 'EFH Baugebiet Kreuzfeld, Parz. 17', 'Tiefgarage Marktplatz'];
// Strength class with exposure, consistency and grain, price per m³ in cents.
const SORTEN = [['C20/25 XC1 F3 GK 16', 10450], ['C25/30 XC2 F3 GK 16', 11200], ['C25/30 XC4 XF1 F4 GK 16', 12480],
  ['C30/37 XC4 XF3 F3 GK 16 LP', 13690], ['C8/10 X0 F1 GK 32 (Magerbeton)', 8650], ['C30/37 XC4 XD1 F5 GK 8 (Pumpbeton)', 14120],
  ['C35/45 XC4 XF2 F4 GK 16 WU', 15330]];
const PUMPEN = [['Autobetonpumpe 28 m', 14500, 18000], ['Autobetonpumpe 36 m', 17500, 22000], ['Autobetonpumpe 42 m', 21000, 25000]];

function beleg(r, i) {
  const w = r.wahl(WERKE);
  const [kunde, kstr, kplz, kort] = r.wahl(KUNDEN);
  const d = rechnungsdatum(r);
  const winter = d.m === 12 || d.m <= 2;
  const positionen = [];
  const reihen = [];
  const zeile = (text, menge, einheit, preis, stellen = 2) => {
    const p = { text, menge, einheit, preis, netto: zeilenbetrag(menge, preis), satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: 1, html: `<tr><td></td><td>${esc(text)}</td><td class="r">${dezimal(menge, stellen)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
  };
  const frei = r.wahl([20, 30]);
  const nLief = [2, 4, 1, 9, 5][i];
  let ls = r.zahl(310000, 389000);
  for (let n = 0; n < nLief; n++) {
    ls += r.zahl(3, 400);
    const tag = tageNach(d.iso, -r.zahl(2, 26));
    reihen.push({ hoehe: 1.2, html: `<tr class="ls"><td colspan="6">Lieferschein ${ls} vom ${tag} · Fahrzeug ${r.wahl(['FM 12', 'FM 07', 'FM 21', 'Sub ' + r.zahl(1, 9)])} · Abruf ${esc(r.wahl(['Polier Hansen', 'Hr. Wieck', 'Fr. Demir', 'Bauleitung']))}</td></tr>` });
    const [sorte, preis] = r.wahl(SORTEN);
    const klein = r.ja(0.25);
    const m3 = klein ? r.zahl(4, 18) / 4 : r.zahl(24, 96) / 4;
    zeile(`Transportbeton ${sorte}`, m3, 'm³', preis);
    if (winter) zeile('Winterzuschlag (warmes Anmachwasser)', m3, 'm³', r.wahl([600, 750, 900]));
    if (klein) zeile(`Mindermengenzuschlag Fuhre unter ${r.wahl(['5', '6'])} m³`, 1, 'Psch.', r.wahl([6500, 7500, 8500]));
    if (r.ja(0.45)) {
      const [pumpe, stunde, pauschal] = r.wahl(PUMPEN);
      zeile(`${pumpe}, Bereitstellung An-/Abfahrt`, 1, 'Psch.', pauschal);
      zeile(`${pumpe}, Pumpstunden`, r.zahl(2, 12) / 2, 'Std.', stunde);
    }
    if (r.ja(0.4)) zeile(`Wartezeit Fahrmischer über ${frei} Min. Freizeit, je angef. 15 Min.`, r.zahl(1, 6), 'Einh.', r.wahl([1800, 2100, 2400]), 0);
  }
  const abschlag = i === 1 || i === 3 ? Math.round((summen(positionen).brutto * r.zahl(30, 60)) / 100 / 50000) * 50000 : 0;
  const s = summen(positionen, { abzug: abschlag });
  const nummer = `${r.wahl(['VR', 'RG'])} ${String(d.j).slice(2)}-${r.zahl(10000, 48000)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: w.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const seiten = blaetter(reihen, { erste: 30, weitere: 46, reserve: 12 });
  const kopf = '<tr><th style="width:3mm"></th><th>Sorte / Leistung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis/ME</th><th class="r">Betrag</th></tr>';
  const tabelle = (t) => `<table class="pos">${kopf}${t.map((z) => z.html).join('')}</table>`;
  const fuss = `<div class="fuss"><div>${esc(w.name)}<br>Sitz ${esc(w.ort)}, ${esc(w.hr)}, AG ${esc(w.ag)}<br>USt-IdNr. ${ust}</div>
<div>Geschäftsführung:<br>${esc(r.wahl(['Dipl.-Ing. Matthias Lindner', 'Carsten Wübbel', 'Dr. Regine Hössl']))}</div>
<div>${esc(r.wahl(['Sparkasse Holstein', 'Kreissparkasse Köln', 'Sparkasse Fürth', 'Commerzbank AG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const briefkopf = `<div class="kopf"><div class="mark">${esc(w.marke.slice(0, 1))}</div><div class="marke">${esc(w.marke)}<div class="werk">${esc(w.werk)} · Transportbeton · Pumpendienst · Estrich</div></div>
<div class="disp">${esc(w.strasse)}<br>${w.plz} ${esc(w.ort)}<br>Disposition 0${r.zahl(40, 99)}${r.zahl(10, 99)} ${r.zahl(1000, 9999)}-0</div></div>`;
  const html = seite(
    `body { font-family: 'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif; font-size: 8.3pt; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; padding: 12mm 15mm 28mm 20mm; }
.kopf { display: flex; align-items: center; gap: 4mm; border-bottom: 4px solid #666; padding-bottom: 2mm; }
.mark { width: 13mm; height: 13mm; border-radius: 50%; background: #555; color: #fff; font-size: 20pt; font-weight: bold; text-align: center; line-height: 13mm; }
.marke { font-size: 21pt; font-weight: bold; color: #555; letter-spacing: 2px; flex: 1; } .werk { font-size: 7pt; letter-spacing: 0; font-weight: normal; color: #333; }
.disp { font-size: 7.5pt; text-align: right; }
.adr { margin-top: 8mm; height: 33mm; width: 85mm; line-height: 1.4; font-size: 9pt; } .absender { font-size: 6pt; text-decoration: underline; margin-bottom: 1.5mm; }
.daten { position: absolute; right: 15mm; top: 42mm; font-size: 8pt; } .daten td { padding: 0.3mm 1.5mm; }
h1 { font-size: 13pt; margin: 2mm 0 1mm; } .bv { margin-bottom: 3mm; }
.pos th { background: #ddd; font-size: 7.5pt; border-bottom: 1px solid #555; } .pos td { padding: 0.6mm 1.2mm; }
.ls td { background: #f0f0f0; font-size: 7.5pt; font-weight: bold; padding-top: 1.5mm; }
.summen { width: 95mm; } .summen td.r { white-space: nowrap; } .summen .end td { font-weight: bold; border-top: 1px solid #333; border-bottom: 3px double #333; }
.weiter { text-align: right; font-size: 7.5pt; margin-top: 2mm; }`,
    seiten
      .map(
        (t, n) => `<div class="blatt">${briefkopf}${
          n === 0
            ? `<div class="adr"><div class="absender">${esc(w.name)} · ${esc(w.strasse)} · ${w.plz} ${esc(w.ort)}</div>${esc(kunde)}<br>${esc(kstr)}<br>${kplz} ${esc(kort)}</div>
<table class="daten" style="width:62mm"><tr><td>Rechnungsnummer</td><td class="r">${nummer}</td></tr><tr><td>Rechnungsdatum</td><td class="r">${d.de}</td></tr>
<tr><td>Kunden-Nr.</td><td class="r">${r.zahl(200000, 299999)}</td></tr><tr><td>Ihre Bestellung</td><td class="r">${esc(r.wahl(['tel. Abruf', 'Rahmenvertrag ' + r.zahl(100, 999), 'BV ' + r.zahl(1000, 9999)]))}</td></tr></table>
<h1>Rechnung</h1><div class="bv">Baustelle: ${esc(r.wahl(BAUSTELLEN))}, ${esc(kort)}<br>Lieferzeitraum: ${tageNach(d.iso, -27)} bis ${tageNach(d.iso, -1)}</div>`
            : `<p>Rechnung ${nummer} vom ${d.de} – Seite ${n + 1}</p>`
        }${tabelle(t)}${n < seiten.length - 1 ? '<div class="weiter">Fortsetzung auf der nächsten Seite</div>' : ''}${
          n === seiten.length - 1
            ? `<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} EUR</td></tr><tr><td>USt 19 % auf ${betrag(s.netto)}</td><td class="r">${betrag(s.steuer)} EUR</td></tr>
<tr class="end"><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} EUR</td></tr>
${abschlag ? `<tr><td>abzgl. Abschlagsrechnung ${nummer.slice(0, 5)}${r.zahl(10000, 48000)}, bezahlt</td><td class="r">-${betrag(abschlag)} EUR</td></tr><tr class="end"><td>Restforderung</td><td class="r">${betrag(s.zahlbetrag)} EUR</td></tr>` : ''}</table>
<p>Zahlbar bis ${tageNach(d.iso, 30)} netto oder bis ${tageNach(d.iso, 10)} abzüglich 2 % Skonto. Es gelten unsere Lieferbedingungen für Transportbeton.
Freizeit für Entladung: ${frei} Minuten je Fuhre.</p>`
            : ''
        }${fuss}</div>`,
      )
      .join(''),
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'transportbeton', beleg };

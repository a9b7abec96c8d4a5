// A sawmill and timber merchant's invoice: the firm's name in a brown slab
// serif at the left with "Sägewerk · Holzhandlung · Imprägnierwerk" and a
// small tree line under it, the contact block at the right; "RECHNUNG" with
// number, date, customer number, delivery note and "Lieferung frei Bau" or
// "Abholung" in a two-column grid; timber by the piece with its section in
// millimetres and its length in metres in columns of their own, the volume
// in m³ with three decimals computed from pieces × length × section and
// priced per m³ ("€/m³"); boards and cladding by the m², battens by the
// running metre; planing, impregnation and cross-cutting as surcharges per
// m³ or per cut; freight as a flat rate; sawdust or firewood offcuts at
// 7 %; a dealer's discount in per cent on the whole; a large order onto a
// second page with a carried-over sum.
import { betrag, blaetter, dezimal, esc, iban, ibanGruppen, rechnungsdatum, seite, summen, tageNach, ustId, wahrheit, zeilenbetrag } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Sägewerk Obermaier GmbH & Co. KG', kurz: 'Obermaier', strasse: 'Sägmühle 1', plz: '83358', ort: 'Seebruck', ag: 'Traunstein', hr: 'HRA 9981' },
  { name: 'Holz-Rautenberg GmbH', kurz: 'Holz-Rautenberg', strasse: 'Am Holzplatz 6', plz: '29525', ort: 'Uelzen', ag: 'Lüneburg', hr: 'HRB 110427' },
  { name: 'Schwarzwälder Holzwerk Faller e.K.', kurz: 'Holzwerk Faller', strasse: 'Talstraße 58', plz: '79271', ort: 'St. Peter', ag: 'Freiburg', hr: 'HRA 702215' },
];
const KUNDEN = [
  ['Zimmerei Haslinger GmbH', 'Gewerbestraße 4', '83278', 'Traunstein'], ['Holzbau Westphal GmbH & Co. KG', 'Lüneburger Str. 61', '29549', 'Bad Bevensen'],
  ['Dachbau Kiefer GmbH', 'Bühlweg 9', '79199', 'Kirchzarten'], ['Schreinerei Lutz Dörrer', 'Dorfplatz 3', '83364', 'Neukirchen'],
  ['Landwirtschaftlicher Betrieb Heuer GbR', 'Hof Heuer 1', '29559', 'Wrestedt'],
];
// Text, section (mm × mm), price per m³ in cents.
const KANTHOLZ = [['Konstruktionsvollholz KVH Fichte/Tanne NSi, S10, keilgezinkt', [60, 120], 52500], ['KVH Fichte NSi', [80, 160], 51000],
  ['Bauholz Fichte sägerau, S10, nach Liste', [100, 100], 39500], ['Balken Douglasie sägerau, fein', [140, 140], 61500],
  ['Kantholz Lärche sägerau', [60, 80], 68500], ['BSH Fichte GL24h, Sicht', [120, 240], 78000], ['Dachlatte Fichte sägerau, S10', [30, 50], 42000]];
const BRETTER = [['Rauspund Fichte 24 mm, techn. getrocknet', 146, 1390], ['Schalbretter Fichte 24 mm, besäumt', 160, 990], ['Lärche Stülpschalung 21 mm, gehobelt', 146, 3290], ['Terrassendielen Douglasie 27 mm, glatt/gerillt', 145, 3890]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [kunde, kstr, kplz, kort] = r.wahl(KUNDEN);
  const d = rechnungsdatum(r);
  const positionen = [];
  const reihen = [];
  const zeile = (text, menge, einheit, preis, { stk = '', quer = '', laenge = '', stellen = 2, satz = 19 } = {}) => {
    const p = { text, menge, einheit, preis, netto: zeilenbetrag(menge, preis), satz };
    positionen.push(p);
    reihen.push({ hoehe: text.length > 60 ? 2 : 1, html: `<tr><td class="nr">${positionen.length * 10}</td><td>${esc(text)}</td><td class="r">${stk}</td><td class="c">${quer}</td><td class="r">${laenge}</td><td class="r">${dezimal(menge, stellen)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
  };
  const n = [3, 6, 2, 24, 5][i];
  let kubik = 0;
  for (let k = 0; k < n; k++) {
    if (r.ja(0.7)) {
      const [text, [b, h], preis] = r.wahl(KANTHOLZ);
      const stk = r.zahl(4, 60);
      const laenge = r.wahl([3, 4, 4.5, 5, 6, 7, 8, 10, 13]);
      const m3 = Math.round(stk * laenge * b * h / 1000) / 1000;
      kubik += m3;
      zeile(text, m3, 'm³', preis, { stk: dezimal(stk, 0), quer: `${b}/${h}`, laenge: dezimal(laenge, 2), stellen: 3 });
    } else {
      const [text, breite, preis] = r.wahl(BRETTER);
      const stk = r.zahl(20, 160);
      const laenge = r.wahl([3, 4, 4.5, 5]);
      const m2 = Math.round(stk * laenge * breite / 10) / 100;
      zeile(text, m2, 'm²', preis, { stk: dezimal(stk, 0), quer: `${breite}`, laenge: dezimal(laenge, 2) });
    }
  }
  kubik = Math.round(kubik * 1000) / 1000;
  if (kubik > 0 && r.ja(0.6)) zeile('Hobelzuschlag 4-seitig gehobelt, Kanten gefast', kubik, 'm³', r.wahl([9500, 11000]), { stellen: 3 });
  if (kubik > 0 && r.ja(0.5)) zeile('Kesseldruckimprägnierung grün, Gebrauchsklasse 3', kubik, 'm³', r.wahl([7500, 8800]), { stellen: 3 });
  if (r.ja(0.4)) zeile('Zuschnitt nach Liste, je Schnitt', r.zahl(10, 80), 'Schn.', r.wahl([80, 120]), { stellen: 0 });
  if (i === 1 || i === 3) zeile('Sägespäne lose, Fichte, für Einstreu', r.zahl(2, 8), 'Srm', r.wahl([1800, 2400]), { stellen: 0, satz: 7 });
  const frei = r.ja(0.6);
  if (frei) zeile(`Fracht frei Baustelle ${kort}, LKW mit Kran`, 1, 'Psch.', r.wahl([8500, 11500, 14500]), { stellen: 0 });
  const rabatt = i === 0 || i === 3 ? r.wahl([3, 5]) : 0;
  const s = summen(positionen, { rabatt });
  const nummer = String(r.zahl(2100000, 2499999));
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const seiten = blaetter(reihen, { erste: 32, weitere: 48, reserve: 10 });
  const uebertraege = [];
  let lauf = 0;
  let k = 0;
  for (const t of seiten) {
    lauf += positionen.slice(k, k + t.length).reduce((a, p) => a + p.netto, 0);
    k += t.length;
    uebertraege.push(lauf);
  }
  const kopf = '<tr><th>Pos.</th><th>Artikel</th><th class="r">Stk.</th><th class="c">Quers. mm</th><th class="r">Länge m</th><th class="r">Menge</th><th>ME</th><th class="r">€/ME</th><th class="r">Betrag €</th></tr>';
  const uebertrag = (c, wort) => `<tr class="ueb"><td></td><td colspan="7">${wort}</td><td class="r">${betrag(c)}</td></tr>`;
  const briefkopf = `<div class="kopf"><div><div class="name">${esc(f.kurz)}</div><div class="zeile">Sägewerk · Holzhandlung · Imprägnierwerk</div><div class="baeume">♣ ♣ ♣ ♣ ♣</div></div>
<div class="kontakt">${esc(f.strasse)}<br>${f.plz} ${esc(f.ort)}<br>Telefon 0${r.zahl(7000, 8999)} ${r.zahl(100, 999)}-0<br>Telefax 0${r.zahl(7000, 8999)} ${r.zahl(100, 999)}-19</div></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>Sitz: ${esc(f.ort)}, ${esc(f.hr)}<br>Registergericht ${esc(f.ag)}</div><div>USt-IdNr.: ${ust}<br>Es gelten die Tegernseer<br>Gebräuche</div>
<div>${esc(r.wahl(['Raiffeisenbank eG', 'Sparkasse', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const steuer = s.steuern.map((t) => `<tr><td>MwSt. ${t.satz} % von ${betrag(t.basis)}</td><td class="r">${betrag(t.steuer)}</td></tr>`).join('');
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8pt; color: #2b1d0e; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; padding: 13mm 15mm 28mm 20mm; }
.kopf { display: flex; justify-content: space-between; } .name { font-family: 'DejaVu Serif', serif; font-weight: bold; font-size: 22pt; color: #6b3e12; }
.zeile { font-size: 8pt; color: #6b3e12; letter-spacing: 0.5px; } .baeume { color: #3f6b2a; font-size: 9pt; letter-spacing: 3px; } .kontakt { font-size: 7.5pt; text-align: right; }
.adr { margin-top: 8mm; width: 85mm; height: 32mm; line-height: 1.4; font-size: 9pt; } .absender { font-size: 6pt; border-bottom: 0.5px solid #6b3e12; margin-bottom: 2mm; display: inline-block; }
h1 { font-size: 13pt; letter-spacing: 3px; color: #6b3e12; margin: 2mm 0; } .raster { display: grid; grid-template-columns: 30mm 40mm 30mm 40mm; font-size: 8pt; margin-bottom: 4mm; } .raster span { color: #7a6a58; }
th { font-size: 7pt; border-bottom: 1px solid #6b3e12; border-top: 1px solid #6b3e12; padding: 1mm; } td { padding: 0.7mm 1mm; } td.c, th.c { text-align: center; } td.nr { color: #7a6a58; }
.ueb td { font-style: italic; border-top: 0.5px dotted #6b3e12; } .summen { width: 90mm; } .summen td.r { white-space: nowrap; } .summen .end td { font-weight: bold; border-top: 1px solid #6b3e12; font-size: 9pt; }`,
    seiten
      .map((t, n) => {
        const letzte = n === seiten.length - 1;
        return `<div class="blatt">${briefkopf}${
          n === 0
            ? `<div class="adr"><div class="absender">${esc(f.name)} · ${esc(f.strasse)} · ${f.plz} ${esc(f.ort)}</div><br>${esc(kunde)}<br>${esc(kstr)}<br>${kplz} ${esc(kort)}</div>
<h1>RECHNUNG</h1><div class="raster"><span>Rechnungs-Nr.</span><div>${nummer}</div><span>Kunden-Nr.</span><div>${r.zahl(10000, 69999)}</div>
<span>Datum</span><div>${d.de}</div><span>Lieferschein</span><div>${r.zahl(500000, 599999)} vom ${tageNach(d.iso, -r.zahl(1, 6))}</div>
<span>Versand</span><div>${frei ? 'Lieferung frei Bau' : 'Abholung'}</div><span>Kommission</span><div>${esc(r.wahl(['BV Dachstuhl', 'Carport', 'Stallneubau', 'Lager', 'Fassade Nord']))}</div></div>`
            : `<p style="margin-top:6mm">Rechnung ${nummer} vom ${d.de}, Blatt ${n + 1}</p>`
        }<table>${kopf}${n > 0 ? uebertrag(uebertraege[n - 1], 'Übertrag') : ''}${t.map((z) => z.html).join('')}${letzte ? '' : uebertrag(uebertraege[n], 'Zwischensumme / Übertrag')}</table>${
          letzte
            ? `<table class="summen">${rabatt ? `<tr><td>Warenwert</td><td class="r">${betrag(s.waren)}</td></tr><tr><td>abzgl. ${rabatt} % Händlerrabatt</td><td class="r">-${betrag(s.nachlass)}</td></tr>` : ''}
<tr><td>Netto</td><td class="r">${betrag(s.netto)}</td></tr>${steuer}<tr class="end"><td>Endbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr></table>
<p>Zahlbar innerhalb 8 Tagen mit 2 % Skonto, bis ${tageNach(d.iso, 30)} netto. Die Ware bleibt bis zur vollständigen Bezahlung unser Eigentum.<br>Holz ist ein Naturprodukt; Maßabweichungen nach DIN EN 1313 bleiben vorbehalten.</p>`
            : ''
        }${fuss}</div>`;
      })
      .join(''),
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'saegewerk', beleg };

// A glazier's invoice after a job on site: the workshop's name in a blue
// script-like serif at the left with the trade under it, the address block
// at the right of the head; the number, date, customer number and the job
// ("Bauvorhaben") in a ruled strip across the page; panes by measured size,
// each with its pieces and width by height in millimetres on a small second
// line and the area charged per pane, a pane below the minimum area charged
// at that minimum ("Mindestfläche"); the area in m² with two decimals, the
// price per m²; frames by the piece, glazing beads and silicone joints by the
// running metre, the glaziers' hours, the van's flat rate and the disposal of
// old glass; sometimes a deposit paid taken off the gross; a large building
// runs onto a second page with "Übertrag".
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const FIRMEN = [
  { name: 'Glaserei Brüggemann GmbH', kurz: 'Glaserei Brüggemann', zusatz: 'Glas · Fenster · Spiegel · Reparaturverglasung' },
  { name: 'Glas-Wessels GmbH & Co. KG', kurz: 'Glas-Wessels', zusatz: 'Bauglaserei und Ganzglasanlagen' },
  { name: 'Glaserei und Fensterbau Ohlendorf e.K.', kurz: 'Ohlendorf', zusatz: 'Glaserei · Fensterbau · Insektenschutz' },
];
// Text, price per m² in cents.
const GLAS = [['Isolierglas 2-fach 4/16/4, Ug 1,1 W/m²K', 9850], ['Isolierglas 3-fach 4/12/4/12/4, Ug 0,6 W/m²K', 14900],
  ['Verbundsicherheitsglas VSG 8 mm, klar', 16400], ['Einscheiben-Sicherheitsglas ESG 6 mm, Kanten poliert', 12800],
  ['Ornamentglas Chinchilla weiß 4 mm', 6900], ['Spiegel 5 mm, Kanten geschliffen und poliert', 11200], ['Floatglas 4 mm', 4600]];
const ORTE_BV = ['Treppenhaus', 'Büro 1. OG', 'Schaufenster', 'Eingangstür', 'Wintergarten', 'Sanitärraum EG', 'Besprechungsraum'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Glaserstraße', 'Handwerkerhof', 'Am Stadtgraben', 'Kolpingstraße'])} ${r.zahl(1, 60)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const kstrasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 150)}`;
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const zeile = (text, menge, einheit, preis, unter = '') => {
    const p = { text: unter ? `${text} ${unter}` : text, menge, einheit, preis, netto: runden((Math.round(menge * 100) * preis) / 100), satz: 19 };
    positionen.push(p);
    const mengeText = dezimal(menge, Number.isInteger(menge) && einheit !== 'm²' ? 0 : 2);
    reihen.push({
      hoehe: unter ? 2.1 : text.length > 55 ? 2 : 1,
      html: `<tr><td class="nr">${String(positionen.length).padStart(2, '0')}</td><td>${esc(text)}${unter ? `<div class="mass">${esc(unter)}</div>` : ''}</td><td class="r">${mengeText}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`,
    });
  };
  const mindest = r.wahl([0.5, 0.4]);
  const nGlas = [3, 1, 5, 16, 2][i];
  for (let n = 0; n < nGlas; n++) {
    const [text, preis] = r.wahl(GLAS);
    const stueck = r.ja(0.7) ? 1 : r.zahl(2, 4);
    const klein = r.ja(0.25);
    const b = klein ? r.zahl(18, 45) * 10 : r.zahl(45, 160) * 10;
    const h = klein ? r.zahl(20, 60) * 10 : r.zahl(60, 220) * 10;
    const flaeche = Math.round((b * h) / 10000) / 100;
    const je = Math.max(flaeche, mindest);
    const menge = Math.round(je * stueck * 100) / 100;
    const lage = nGlas > 3 ? `${r.wahl(ORTE_BV)}: ` : '';
    const masz = `${stueck} Stk. à ${dezimal(b, 0)} x ${dezimal(h, 0)} mm = ${dezimal(flaeche, 2)} m²${flaeche < mindest ? `, berechnet Mindestfläche ${dezimal(mindest, 2)} m²` : ''}`;
    zeile(`${lage}${text}`, menge, 'm²', preis, masz);
  }
  if (i === 2 || i === 3) {
    const fenster = r.zahl(1, 3);
    zeile(`Holzfenster Kiefer IV 68, 1-flg. Dreh-Kipp, weiß deckend, inkl. Verglasung Ug 1,1`, fenster, 'Stk.', r.zahl(480, 890) * 100);
  }
  if (r.ja(0.6)) zeile('Glasleisten erneuern, Kiefer gestrichen', r.zahl(3, 24) / 2, 'lfm', r.wahl([690, 850, 920]));
  zeile('Silikonversiegelung, Fugenbreite bis 6 mm', r.zahl(4, 40) / 2, 'lfm', r.wahl([560, 640, 780]));
  zeile(`Glaserarbeiten vor Ort${r.ja(0.5) ? ', 2 Monteure' : ''}`, r.zahl(2, 24) / 2, 'Std.', r.wahl([6450, 6900, 7250]));
  zeile('Anfahrt Montagefahrzeug', 1, 'Psch.', r.wahl([3500, 4200, 4900]));
  if (r.ja(0.6)) zeile('Entsorgung Altglas und Kitt', 1, 'Psch.', r.wahl([1500, 1850, 2500]));
  const vorab = summen(positionen);
  const anzahlung = i === 3 || i === 4 ? Math.round((vorab.brutto * 0.3) / 10000) * 10000 : 0;
  const s = summen(positionen, { abzug: anzahlung });
  const jahr = d.iso.slice(2, 4);
  const nummer = `${jahr}${String(r.zahl(1, 1400)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const bv = `${r.wahl(['Neuverglasung', 'Reparaturverglasung nach Glasbruch', 'Austausch Isolierglas'])}, ${esc(kstrasse)}, ${kplz} ${esc(kort)}`;
  const kopf = '<tr><th>Pos</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">EP €</th><th class="r">GP €</th></tr>';
  const teile = blaetter(reihen, { erste: 36, weitere: 50, reserve: 10 });
  // A page's sum carried to the next.
  const ueber = [];
  let lauf = 0;
  let k = 0;
  for (const t of teile) {
    const n = (t.match(/<tr>/g) || []).length;
    lauf += positionen.slice(k, k + n).reduce((a, p) => a + p.netto, 0);
    k += n;
    ueber.push(lauf);
  }
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(10000, 99999)}`;
  const kopfzeile = `<div class="kopf"><div><div class="marke">${esc(f.kurz)}</div><div class="zusatz">${esc(f.zusatz)}</div></div>
<div class="anschrift">${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}<br>Telefon ${tel}<br>info@${f.kurz.toLowerCase().replace(/[^a-zäöü]/g, '').replace(/ü/g, 'ue').replace(/ä/g, 'ae').replace(/ö/g, 'oe')}.de</div></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${f.name.includes('e.K.') ? 'Inhaber: Jens Ohlendorf' : `Geschäftsführer: ${esc(r.wahl(['Heiko Brüggemann', 'Anja Wessels']))}`}<br>Glasermeisterbetrieb, Handwerkskammer</div>
<div>${f.name.includes('KG') || f.name.includes('e.K.') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}, Amtsgericht ${esc(ort)}<br>USt-IdNr.: ${ust}<br>Steuer-Nr. ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Raiffeisenbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.5pt; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.kopf { display: flex; justify-content: space-between; border-bottom: 3px double #1a4c8b; padding-bottom: 3mm; }
.marke { font-family: 'DejaVu Serif', serif; font-style: italic; font-size: 22pt; color: #1a4c8b; } .zusatz { font-size: 7.5pt; color: #1a4c8b; letter-spacing: 1px; }
.anschrift { font-size: 7.5pt; text-align: right; line-height: 1.35; }
.adr { margin-top: 9mm; line-height: 1.45; height: 34mm; width: 85mm; } .absender { font-size: 6pt; white-space: nowrap; color: #555; margin-bottom: 2mm; }
.streifen { display: flex; gap: 8mm; border-top: 0.5pt solid #999; border-bottom: 0.5pt solid #999; padding: 1.5mm 0; margin-bottom: 4mm; font-size: 8pt; }
.streifen span { color: #666; } h1 { font-size: 14pt; color: #1a4c8b; margin-bottom: 2mm; }
th { font-size: 7.5pt; background: #e6eef8; border-bottom: 1px solid #1a4c8b; } td { padding: 1mm 1.2mm; } td.nr { color: #666; width: 8mm; }
.mass { font-size: 7pt; color: #444; margin-top: 0.5mm; } .ueb td { font-style: italic; border-top: 0.5pt solid #999; }
.summen { width: 85mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #1a4c8b; font-size: 9.5pt; } .folge { margin: 4mm 0 2mm; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.4) ? 'Objektbetreuung<br>' : ''}${esc(kstrasse)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1>
<div class="streifen"><div><span>Rechnungs-Nr.</span> ${nummer}</div><div><span>Datum</span> ${d.de}</div><div><span>Kd.-Nr.</span> ${r.zahl(10000, 19999)}</div><div><span>Ausführung</span> ${tageNach(d, -r.zahl(3, 20))}</div></div>
<p>Bauvorhaben: ${bv}</p>
<table>${kopf}${teile[0]}${teile.length > 1 ? `<tr class="ueb"><td></td><td>Übertrag</td><td></td><td></td><td></td><td class="r">${betrag(ueber[0])}</td></tr>` : ''}</table>${teile
      .slice(1)
      .map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rechnung ${nummer} vom ${d.de} · Seite ${n + 2}</p><table>${kopf}<tr class="ueb"><td></td><td>Übertrag</td><td></td><td></td><td></td><td class="r">${betrag(ueber[n])}</td></tr>${t}</table>`)
      .join('')}
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr class="end"><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr>
${anzahlung ? `<tr><td>abzgl. Anzahlung vom ${tageNach(d, -r.zahl(25, 50))}</td><td class="r">-${betrag(anzahlung)} €</td></tr><tr class="end"><td>Noch zu zahlen</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p>Bitte überweisen Sie den Betrag bis zum ${tageNach(d, 10)} ohne Abzug. Die Ware bleibt bis zur vollständigen Bezahlung unser Eigentum.<br>Glasflächen werden je Scheibe mit mindestens ${dezimal(mindest, 2)} m² berechnet.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'glaserei', beleg };

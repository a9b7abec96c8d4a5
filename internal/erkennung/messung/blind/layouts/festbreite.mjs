// The form print of an old merchandise system, as it still comes out of many
// firms: one fixed-pitch font in capitals, columns made of spaces, rules of
// dashes and equals signs; the document data as "BELEG-NR. :" lines at the
// right, the date with a two-digit year; every item over two lines under a
// header of two lines: the position, the article number and the name, then
// below them the quantity, unit, price per unit, a discount in per cent
// where there is one, and the net amount at the right edge; amounts without
// thousands separators; the totals as "WARENWERT", "+ MWST" and
// "ENDBETRAG EUR"; payment and bank lines in capitals at the end. The truth
// gives the texts as printed, in capitals.
import { datum, esc, iban, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { summen, wahrheit } from './gemeinsam.mjs';

const FIRMEN = ['HOFMANN STAHLHANDEL GMBH', 'GEBR. ALTHAUS EISENWAREN KG', 'RUDOLF PETERS BAUBEDARF GMBH', 'WESTFALIA SCHRAUBEN-VERTRIEB GMBH'];
const KUNDEN = ['METALLBAU SCHRÖDER GMBH', 'TISCHLEREI KAMPS', 'BAUUNTERNEHMUNG HEIDER & SOHN KG', 'STADTWERKE LÜNEBURG GMBH', 'HAUSVERWALTUNG OSTERKAMP'];
const ARTIKEL = [
  ['SECHSKANTSCHRAUBE M12X40 VZ', 'STK', 12, 60], ['U-STAHL 80 S235JR', 'M', 890, 1650], ['FLACHSTAHL 40X5 BLANK', 'M', 310, 720],
  ['WINKEL 50X50X5 FEUERVERZ.', 'M', 540, 980], ['SCHWEISSDRAHT SG2 1,0MM 15KG', 'ROL', 3400, 5900], ['TRENNSCHEIBE 125X1,0 INOX', 'STK', 95, 240],
  ['DUEBEL SX 10X50', 'PAK', 420, 980], ['SICHERHEITSSCHUHE S3 GR.43', 'PAA', 4900, 8900], ['ARBEITSHANDSCHUH NITRIL', 'PAA', 180, 420],
  ['BAUSTAHLMATTE Q188A', 'STK', 3900, 6400],
];

const rechts = (t, n) => String(t).padStart(n);
const links = (t, n) => String(t).padEnd(n).slice(0, n);
const geld = (c) => `${c < 0 ? '-' : ''}${Math.floor(Math.abs(c) / 100)},${String(Math.abs(c) % 100).padStart(2, '0')}`;

function beleg(r) {
  const firma = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`.toUpperCase();
  const kunde = r.wahl(KUNDEN);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const liste = [];
  const genommen = new Set();
  for (let n = r.zahl(3, 9); liste.length < n; ) {
    const [text, einheit, von, bis] = r.wahl(ARTIKEL);
    if (genommen.has(text)) continue;
    genommen.add(text);
    const menge = einheit === 'M' ? r.zahl(2, 60) : einheit === 'STK' && von < 100 ? r.zahl(5, 50) * 10 : r.zahl(1, 30);
    const preis = r.zahl(von, bis);
    const rabatt = r.ja(0.3) ? r.wahl([5, 10, 15]) : 0;
    const brutto = runden(menge * preis);
    liste.push({ text, einheit, menge, preis, rabatt, netto: runden(brutto - (brutto * rabatt) / 100), satz: 19, art: `${r.zahl(1000, 9999)}-${r.zahl(100, 999)}` });
  }
  const s = summen(liste);
  const nummer = String(r.zahl(40000, 89999)).padStart(7, '0');
  const kdnr = r.zahl(10000, 69999);
  const konto = iban(r);
  const ust = ustId(r);
  const kurz = `${d.de.slice(0, 6)}${d.de.slice(8)}`;
  const tag = new Date(`${d.iso}T12:00:00Z`);
  tag.setUTCDate(tag.getUTCDate() + 30);
  const bis = tag.toISOString().slice(2, 10).split('-').reverse().join('.');
  const strich = '-'.repeat(78);
  const z = [];
  z.push(`${links(firma, 50)}${rechts('R E C H N U N G', 28)}`);
  z.push(`${links(`${strasse}, ${plz} ${ort.toUpperCase()}`, 78)}`);
  z.push(`${links(`TEL. 0${r.zahl(200, 999)}/${r.zahl(10000, 99999)}`, 78)}`);
  z.push('');
  z.push(`${links('', 50)}BELEG-NR.  : ${nummer}`);
  z.push(`${links('', 50)}DATUM      : ${kurz}`);
  z.push(`${links(kunde, 50)}KUNDEN-NR. : ${kdnr}`);
  z.push(`${links(`${r.wahl(STRASSEN)} ${r.zahl(1, 99)}`.toUpperCase(), 50)}LIEFERS.NR.: ${r.zahl(300000, 399999)}`);
  z.push(`${links(`${kplz} ${kort.toUpperCase()}`, 50)}SEITE      : 1`);
  z.push('');
  z.push(strich);
  z.push('POS ARTIKEL-NR  BEZEICHNUNG');
  z.push(`${links('', 8)}${rechts('MENGE', 8)} ME   ${rechts('PREIS/ME', 10)} ${rechts('RAB%', 5)}${rechts('BETRAG EUR', 42)}`);
  z.push(strich);
  liste.forEach((p, n) => {
    z.push(`${String(n + 1).padStart(3, '0')} ${links(p.art, 11)}${p.text}`);
    z.push(`${links('', 8)}${rechts(p.menge, 8)} ${links(p.einheit, 4)} ${rechts(geld(p.preis), 10)} ${rechts(p.rabatt ? `${p.rabatt},0` : '', 5)}${rechts(geld(p.netto), 42)}`);
  });
  z.push(strich);
  z.push(`${links('', 40)}${links('WARENWERT', 22)}${rechts(geld(s.netto), 16)}`);
  for (const t of s.steuern) z.push(`${links('', 40)}${links(`+ MWST ${t.satz},0%`, 22)}${rechts(geld(t.steuer), 16)}`);
  z.push(`${links('', 40)}${'='.repeat(38)}`);
  z.push(`${links('', 40)}${links('ENDBETRAG EUR', 22)}${rechts(geld(s.brutto), 16)}`);
  z.push('');
  z.push(`ZAHLBAR BIS ${bis} OHNE ABZUG.`);
  z.push(`BANK: ${r.wahl(['SPARKASSE', 'VOLKSBANK', 'COMMERZBANK']).padEnd(12)} IBAN ${konto}`);
  z.push(`UST-IDNR. ${ust}   ST.-NR. ${r.zahl(100, 399)}/${r.zahl(1000, 9999)}/${r.zahl(1000, 9999)}`);
  z.push(`AMTSGERICHT ${ort.toUpperCase()} HRB ${r.zahl(1000, 29999)}`);
  const re = { nummer, datum: d, verkaeufer: { name: firma, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen: liste };
  const html = seite(
    `pre { font-family: 'Liberation Mono', monospace; font-size: 9pt; line-height: 1.35; margin: 0; }
.blatt { padding: 14mm 12mm 20mm 18mm; }`,
    `<div class="blatt"><pre>${z.map(esc).join('\n')}</pre></div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'festbreite', beleg };

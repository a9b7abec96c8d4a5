import { betrag, esc, seite } from './grund.mjs';
import { genau, genauDe, sollGenau } from './pos_hilfe.mjs';
import { bruttoPositionen } from './beleg_hilfe.mjs';

// A petrol station's receipt as the till prints it, a narrow column in a
// typewriter face: the station's name and address, "Bon-Nr." or
// "Beleg-Nr." with till and time; each item with its amount and tax key
// ("81,37 A"), the fuel with pump, litres and price per litre in a line
// under it, several pieces as "2 x 1,50" under the article; the sum, the
// card payment, the keys' rates and the VAT by key (key | net | VAT | gross).
// No buyer is named (a small amount).
const STATIONEN = [['Autohof Weserbergland', 'GmbH'], ['Tankstelle Brandt', 'e.K.'], ['Freie Tankstelle Nord', 'GmbH'],
  ['Tank- und Rastcenter Süd', 'GmbH & Co. KG']];
const SORTEN = [['Super E10', 1689, 1859], ['Super E5', 1749, 1919], ['Diesel', 1589, 1799]];
const SHOP = [['Kaffee groß', 290, 7], ['Brezel', 150, 7], ['Belegtes Brötchen', 395, 7], ['Scheibenwischer', 1299, 19],
  ['Motoröl 5W-30 1 l', 1899, 19], ['Mineralwasser 0,5 l', 179, 19], ['Tageszeitung', 280, 7], ['Autowäsche Premium', 1490, 19]];
const halb = (p, d) => (p * 2n + d) / (2n * d);

function anpassen(re, r) {
  const [name, form] = r.wahl(STATIONEN);
  re.verkaeufer.name = `${name} ${form}`;
  const [sorte, von, bis] = r.wahl(SORTEN);
  const preis3 = r.zahl(von, bis);
  const hl = r.zahl(1500, 6500);
  const brutto = Math.round((hl * preis3) / 1000);
  const fuel = { text: sorte, einheit: 'l', menge: hl / 100, preis3, bruttoPreis: 0, brutto, satz: 19, saeule: r.zahl(1, 8) };
  re.positionen = [fuel];
  const shop = [...SHOP];
  for (let n = r.zahl(0, 3); n > 0; n--) {
    const [text, preis, satz] = shop.splice(r.zahl(0, shop.length - 1), 1)[0];
    const menge = r.ja(0.3) ? r.zahl(2, 3) : 1;
    re.positionen.push({ text, einheit: '', menge, bruttoPreis: preis, brutto: menge * preis, satz });
  }
  re.positionen.forEach((p, i) => { p.nr = String(i + 1); });
  bruttoPositionen(re);
  fuel.einzelpreis = genau(Number(halb(BigInt(preis3) * 100000n, 11900n)), 4);
  re.kaeufer.name = '';
  re.iban = '';
  re.zahlbetrag = 0;
}

function html(re, r) {
  const v = re.verkaeufer;
  const schluessel = (satz) => (satz === 19 ? 'A' : 'B');
  const zeilen = re.positionen
    .map((p) => {
      const unter = p.einheit === 'l'
        ? `Säule ${p.saeule} ${p.menge.toFixed(2).replace('.', ',')} l x ${genauDe(p.preis3, 3)} EUR/l`
        : p.menge > 1 ? `${p.menge} x ${betrag(p.bruttoPreis)}` : '';
      return `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.brutto)} ${schluessel(p.satz)}</td></tr>${unter ? `<tr><td colspan="2">&nbsp;&nbsp;${unter}</td></tr>` : ''}`;
    })
    .join('');
  const steuer = re.steuern
    .map((s) => `<tr><td>${schluessel(s.satz)} ${s.satz}%</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.brutto)}</td></tr>`)
    .join('');
  const zeit = `${String(r.zahl(6, 22)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}`;
  const karte = r.wahl(['EC-Karte', 'girocard', 'Kreditkarte']);
  return seite(
    `.bon { width: 78mm; margin: 12mm auto; font-family: 'DejaVu Sans Mono', monospace; font-size: 8.5pt; }
     .bon td, .bon th { padding: 0.3mm 0.8mm; font-weight: normal; border: 0; }
     .bon .m { text-align: center; } .strich { border-top: 1px dashed #444; margin: 1.5mm 0; }`,
    `<div class="bon">
<div class="m"><b>${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}</div>
<div class="strich"></div>
<div class="m">RECHNUNG</div>
<table><tr><td>${r.wahl(['Bon-Nr.', 'Beleg-Nr.'])} ${re.nummer}</td><td class="r">Kasse ${r.zahl(1, 4)}</td></tr><tr><td>${re.datum.de}</td><td class="r">${zeit}</td></tr></table>
<div class="strich"></div>
<table>${zeilen}</table>
<div class="strich"></div>
<table><tr><td><b>Summe EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>
<tr><td>Zahlung ${karte}</td><td class="r">${betrag(re.brutto)}</td></tr></table>
<div class="strich"></div>
<div>A = 19 %, B = 7 %</div>
<table><tr><th>MwSt</th><th class="r">Netto</th><th class="r">MwSt</th><th class="r">Brutto</th></tr>${steuer}</table>
<div class="strich"></div>
<div class="m">Vielen Dank für Ihren Besuch!<br>Gute Fahrt</div>
</div>`,
  );
}

export default { name: 'beleg_tankstelle', html, soll: sollGenau, anpassen, einheit: false, nummer: (r) => String(r.zahl(1000, 99999)), satz: { anzahl: [1, 1], art: 'waren' } };

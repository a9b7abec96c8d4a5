// An agricultural trader's invoice to a farm: fertiliser, lime and diesel
// additive at 19 %, feed and seed at 7 %, each delivery a row with its date
// and weighbridge slip in "Lieferdatum | Wiegeschein | Artikel | Menge | ME |
// Preis | Rab. % | Betrag | St", bulk goods in tonnes with three decimals,
// seed in units or quintals, an early-order discount per line, the VAT by its
// key (1 or 2) explained in a table of one row per key (key, rate, net, VAT,
// gross) whose sums are the totals; the title on its own line with "Nr." and
// the date below; after the gross, some invoices set off a grain credit note
// or an advance payment and state the rest; cash discount terms; a footer
// with register and two banks.
import { datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const HAENDLER = [
  { name: 'Agrarhandel Möller GmbH', kopf: 'Agrarhandel Möller' },
  { name: 'Landhandel Thiesen KG', kopf: 'THIESEN Landhandel' },
  { name: 'Grünland Agrarservice eG', kopf: 'Grünland Agrarservice' },
];
const HOEFE = ['Hof Brüning GbR', 'Landwirtschaft Kramer GbR', 'Heinrich Ostermann', 'Milchhof Seegers KG', 'Gut Wiesenthal GmbH & Co. KG', 'Anja Lüdemann'];
// Article, unit, VAT rate, price per unit in cents, quantity range.
const ARTIKEL = [
  ['Kalkammonsalpeter 27 % N, lose', 't', 19, [29850, 34200], () => [3, 28]],
  ['NPK 15-15-15 im Big Bag à 600 kg', 't', 19, [48900, 52500], () => [1, 6]],
  ['Düngekalk kohlensaurer Kalk 85, lose', 't', 19, [4150, 5300], () => [10, 40]],
  ['Milchleistungsfutter 18/4, pelletiert, lose', 't', 7, [36800, 41250], () => [4, 24]],
  ['Kälberaufzuchtfutter 25 kg Sack', 'Sack', 7, [1895, 2240], () => [10, 80]],
  ['Saatmais Sorte Arolo K 220, 50.000 Korn', 'EH', 7, [17900, 21450], () => [6, 40]],
  ['Winterweizen Z-Saatgut, gebeizt', 'dt', 7, [6450, 7120], () => [8, 45]],
  ['AdBlue im IBC 1.000 l', 'l', 19, [62, 79], () => [1000, 1000]],
];

function beleg(r, i) {
  const h = r.wahl(HAENDLER);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const hof = r.wahl(HOEFE);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  for (let n = [2, 4, 6, 9, 3][i]; n > 0; n--) {
    const [text, einheit, satz, [von, bis], mengen] = r.wahl(ARTIKEL);
    const [a, b] = mengen();
    const menge = einheit === 't' ? r.zahl(a * 1000, b * 1000) / 1000 : r.zahl(a, b);
    const preis = r.zahl(von, bis);
    const rabatt = r.ja(0.3) ? r.wahl([2, 3, 4]) : 0;
    const brutto = runden(menge * preis);
    positionen.push({ text, einheit, satz, menge, preis, rabatt, netto: brutto - runden((brutto * rabatt) / 100),
      lieferung: tageNach(d, -r.zahl(1, 40)), schein: einheit === 't' ? String(r.zahl(30000, 39999)) : '' });
  }
  positionen.sort((x, y) => x.lieferung.split('.').reverse().join('').localeCompare(y.lieferung.split('.').reverse().join('')));
  const vorab = summen(positionen);
  const verrechnung = i === 2 ? { text: `Verrechnung mit Gutschrift G-${r.zahl(10000, 99999)} (Getreideankauf Ernte)`, betrag: runden(vorab.brutto * 0.4) }
    : i === 4 ? { text: `abzgl. Vorauszahlung vom ${tageNach(d, -r.zahl(40, 90))}`, betrag: Math.floor(vorab.brutto / 2 / 10000) * 10000 } : null;
  const s = summen(positionen, { abzug: verrechnung?.betrag ?? 0 });
  const nummer = `${r.zahl(4, 9)}${r.zahl(100000, 999999)}`;
  const konto = iban(r);
  const konto2 = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: h.name, ustIdNr: ust }, kaeufer: { name: hof }, ...s, iban: konto, positionen };
  const schluessel = (satz) => (satz === 19 ? 1 : 2);
  const zeilen = positionen.map((p) => `<tr><td>${p.lieferung}</td><td>${p.schein}</td><td>${esc(p.text)}</td><td class="r">${p.einheit === 't' ? dezimal(p.menge, 3) : dezimal(p.menge, 0)}</td><td>${p.einheit}</td>
<td class="r">${betrag(p.preis)}</td><td class="r">${p.rabatt ? dezimal(p.rabatt, 1) : ''}</td><td class="r">${betrag(p.netto)}</td><td class="r">${schluessel(p.satz)}</td></tr>`).join('');
  const mwst = s.steuern.map((t) => `<tr><td>${schluessel(t.satz)}</td><td class="r">${dezimal(t.satz, 2)} %</td><td class="r">${betrag(t.basis)}</td><td class="r">${betrag(t.steuer)}</td><td class="r">${betrag(t.basis + t.steuer)}</td></tr>`).join('');
  const skonto = runden((s.brutto * 2) / 100);
  const html = seite(
    `body { font-family: 'DejaVu Sans Mono', monospace; font-size: 8pt; }
.kopf { font-family: 'DejaVu Sans', sans-serif; font-size: 16pt; font-weight: bold; color: #33691e; } .unter { font-family: 'DejaVu Sans', sans-serif; font-size: 7.5pt; }
.adr { margin-top: 14mm; height: 32mm; line-height: 1.35; } .absender { font-size: 6pt; }
.kopfdaten { position: absolute; right: 20mm; top: 40mm; width: 64mm; } .kopfdaten td { padding: 0.3mm 1mm; }
.mwst { width: 120mm; margin-top: 4mm; } .mwst td, .mwst th { text-align: right; padding: 0.6mm 1.5mm; } .summe td { border-top: 1px solid #000; font-weight: bold; }
th { font-size: 7.5pt; }`,
    `<div class="blatt">
<div class="kopf">${esc(h.kopf)}</div><div class="unter">Dünger · Futtermittel · Saatgut · Agrarbedarf — ${esc(strasse)}, ${plz} ${esc(ort)}</div>
<div class="adr"><div class="absender">${esc(h.name)}, ${esc(strasse)}, ${plz} ${esc(ort)}</div>${esc(hof)}<br>${esc(r.wahl(['Dorfstraße', 'Am Feldrain', 'Kampweg', 'Heideweg']))} ${r.zahl(1, 60)}<br>${kplz} ${esc(kort)}</div>
<table class="kopfdaten"><tr><td colspan="2"><b style="font-size:13pt">RECHNUNG</b></td></tr><tr><td>Nr.</td><td>${nummer}</td></tr><tr><td>Datum</td><td>${d.de}</td></tr>
<tr><td>Kunde</td><td>${r.zahl(10000, 69999)}</td></tr><tr><td>Betriebs-Nr.</td><td>276 ${r.zahl(10, 16)} ${r.zahl(100, 999)} ${r.zahl(1000, 9999)}</td></tr></table>
<p>Wir lieferten Ihnen zu unseren Verkaufs- und Lieferbedingungen:</p>
<table><tr><th>Lieferdatum</th><th>Wiegeschein</th><th>Artikel</th><th class="r">Menge</th><th>ME</th><th class="r">Preis €</th><th class="r">Rab. %</th><th class="r">Betrag €</th><th class="r">St</th></tr>${zeilen}</table>
<table class="mwst"><tr><th>St</th><th>Satz</th><th>Netto</th><th>MwSt.</th><th>Brutto</th></tr>${mwst}
<tr class="summe"><td></td><td>Summe</td><td>${betrag(s.netto)}</td><td>${betrag(s.steuer)}</td><td>${betrag(s.brutto)}</td></tr></table>
${verrechnung ? `<table class="summen"><tr><td>${esc(verrechnung.text)}</td><td class="r">-${betrag(verrechnung.betrag)}</td></tr><tr><td><b>Verbleibender Betrag</b></td><td class="r"><b>${betrag(s.zahlbetrag)}</b></td></tr></table>` : ''}
<p>Zahlungsbedingung: bis ${tageNach(d, 10)} abzüglich 2 % Skonto (${betrag(skonto)} €), bis ${tageNach(d, 30)} netto. Preise je ME; t = Tonne, dt = Doppelzentner, EH = Einheit.</p>
<div class="fuss"><div>${esc(h.name)}<br>Registergericht ${esc(ort)}<br>${h.name.endsWith('eG') ? 'GnR' : 'HRA'} ${r.zahl(100, 9999)} · USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Volksbank Lüneburger Heide', 'Sparkasse Uelzen', 'Landesbank']))}<br>IBAN ${ibanGruppen(konto)}</div>
<div>${esc(r.wahl(['Postbank', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto2)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'landhandel', beleg };

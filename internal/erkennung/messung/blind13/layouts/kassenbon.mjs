// Till receipts of shops a firm buys at for its office, kitchen or site:
// a supermarket, a bakery café, a DIY store, a drugstore and a cash-and-carry
// wholesaler, each printed on a roll 80 mm wide in a fixed-pitch type with its
// own habits: the quantity on a line under the article ("2 Stk x 1,19") or
// before it ("3 X Laugenbrezel"), "à" between quantity and price, the
// article's barcode after "#", the quantity glued to the price ("2x1,19"),
// weighed goods by the kg; rate letters or digits after each amount and the
// VAT table by letter; star rows around the total or the heading; payment by
// card or in cash with change given (nothing left to pay), or on the trade
// customer's account with a due date; the wholesaler prints net prices and
// adds the VAT, the others print gross prices.
import { datum, esc, iban, ibanGruppen, KUNDEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const LAEDEN = [
  { name: 'Lüders Lebensmittel oHG', marke: 'FRISCHMARKT LÜDERS', art: 'markt', datum: 'de', plz: '21335', ort: 'Lüneburg', strasse: 'Bardowicker Str. 18' },
  { name: 'Morgenroth Backwaren GmbH', marke: 'Backstube Morgenroth', art: 'baeckerei', datum: 'jj', plz: '49074', ort: 'Osnabrück', strasse: 'Große Straße 61' },
  { name: 'Kessing Baumärkte GmbH & Co. KG', marke: 'BAUWELT KESSING', art: 'baumarkt', datum: 'de', plz: '33602', ort: 'Bielefeld', strasse: 'Eckendorfer Str. 140' },
  { name: 'Vital Drogeriemärkte GmbH', marke: 'drogerie vital', art: 'drogerie', datum: 'knapp', plz: '97070', ort: 'Würzburg', strasse: 'Domstraße 9' },
  { name: 'Weserland Großhandel GmbH', marke: 'GROSSMARKT WESERLAND', art: 'gross', datum: 'de', plz: '28197', ort: 'Bremen', strasse: 'Am Großmarkt 3' },
];

// Articles: name, unit, net price in cents (gross and net whole cents), rate.
const WAREN = {
  markt: [['H-MILCH 1,5% 1L', 'Stk', 100, 7], ['KAFFEE CREMA BOHNE 1KG', 'Stk', 1300, 7], ['MINERALWASSER 6X1,5L', 'Stk', 300, 19], ['ZUCKER WEISS 1KG', 'Stk', 100, 7], ['KUECHENROLLE 4X64BL', 'Stk', 400, 19], ['SPUELMASCH.TABS 40ST', 'Stk', 600, 19], ['BUTTERKEKSE 200G', 'Stk', 100, 7], ['ORANGENSAFT 1L', 'Stk', 200, 19], ['TEE PFEFFERMINZ 25ST', 'Stk', 200, 7]],
  baeckerei: [['Kaffee Crema', 'Stk', 300, 19], ['Cappuccino groß', 'Stk', 400, 19], ['Laugenbrezel', 'Stk', 100, 7], ['Käsebrötchen', 'Stk', 300, 7], ['Butterkuchen Blech 1/4', 'Stk', 1200, 7], ['Obstkuchen Stück', 'Stk', 300, 7], ['Mineralwasser 0,5 l', 'Stk', 200, 19], ['Mehrkornbrötchen', 'Stk', 100, 7]],
  baumarkt: [['Silikon sanitär transparent 310 ml', 'Stk', 600, 19], ['Abdeckfolie 4x5 m', 'Stk', 200, 19], ['Malerkrepp 50 mm x 50 m', 'Rolle', 400, 19], ['Spax 4,0x40 Senkkopf 200 St.', 'Pck', 900, 19], ['Dispersionsfarbe weiß 10 l', 'Eimer', 3100, 19], ['Cuttermesser 18 mm', 'Stk', 500, 19], ['Buchsbaum im Topf 20 cm', 'Stk', 700, 7], ['Arbeitshandschuhe Gr. 10', 'Paar', 300, 19], ['Kabelbinder 200 mm 100 St.', 'Pck', 400, 19]],
  drogerie: [['Spülmittel Zitrone 500ml', 'Stk', 100, 19], ['Handseife Nachfüll 1l', 'Stk', 200, 19], ['Toilettenpapier 8x150', 'Stk', 300, 19], ['Allzweckreiniger 1l', 'Stk', 100, 19], ['Pflaster Strips 20 St.', 'Stk', 200, 19], ['Kräutertee Bio 20 Btl.', 'Stk', 200, 7], ['Müllbeutel 35l 50 St.', 'Stk', 200, 19], ['Desinfektionstücher 60 St.', 'Stk', 400, 19]],
  gross: [['Kaffee Bohne Espresso 1 kg', 'Btl', 1149, 7], ['Milch H 3,5 % 12 x 1 l', 'Kart', 1188, 7], ['Becher Pappe 0,2 l 1000 St.', 'Kart', 2490, 19], ['Servietten 3-lg. 33x33 250 St.', 'Pck', 689, 19], ['Mineralwasser Kiste 12 x 0,75', 'Kiste', 579, 19], ['Zucker Portion 1000 St.', 'Kart', 1375, 7], ['Spülmaschinentabs 150 St.', 'Eimer', 3290, 19], ['Rührstäbchen Holz 1000 St.', 'Pck', 315, 19]],
};

function beleg(r, i) {
  const f = LAEDEN[i];
  const d = datum(r);
  const positionen = [];
  const zeilen = [];
  const roh = (text) => `<div class="z">${text}</div>`;
  const z = (links, rechts = '') => `<div class="z"><span>${links}</span><span>${rechts}</span></div>`;
  const code = f.art === 'baumarkt' ? { 19: '1', 7: '2' } : { 19: 'A', 7: 'B' };
  const brutto = (c, satz) => (f.art === 'gross' ? c : Math.round((c * (100 + satz)) / 100));
  const artikel = [...WAREN[f.art]];
  const anzahl = [7, 6, 8, 6, 7][i];
  for (let k = 0; k < anzahl && artikel.length; k++) {
    const [text, einheit, preis, satz] = artikel.splice(r.zahl(0, artikel.length - 1), 1)[0];
    const menge = r.ja(0.45) ? 1 : r.zahl(2, f.art === 'baeckerei' ? 8 : 6);
    // The unit as printed: the supermarket's "Stk" under a quantity above one,
    // the DIY store's and the wholesaler's always, the others none.
    const gedruckt = f.art === 'baumarkt' || f.art === 'gross' ? einheit : f.art === 'markt' && menge > 1 ? 'Stk' : '';
    const p = { text, menge, einheit: gedruckt, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    const bp = betrag(brutto(preis, satz));
    const bz = `${betrag(brutto(p.netto, satz))} ${code[satz]}`;
    if (f.art === 'markt') {
      zeilen.push(z(esc(text), bz));
      if (menge > 1) zeilen.push(z(`  ${menge} Stk x ${bp.padStart(6)}`));
    } else if (f.art === 'baeckerei') {
      zeilen.push(z(`${menge} X ${esc(text)}`, bz));
      if (menge > 1) zeilen.push(z(`    à ${bp}`));
    } else if (f.art === 'baumarkt') {
      zeilen.push(z(`# ${r.zahl(4000000, 4099999)}${r.zahl(100000, 999999)}`));
      zeilen.push(z(esc(text)));
      zeilen.push(z(`  ${menge} ${einheit} à ${bp}`, bz));
    } else if (f.art === 'drogerie') {
      zeilen.push(z(`${esc(text)}`, menge > 1 ? '' : bz));
      if (menge > 1) zeilen.push(z(`  ${menge}x${bp}`, bz));
    } else {
      zeilen.push(z(`${r.zahl(100000, 999999)} ${esc(text)}`));
      zeilen.push(z(`  ${menge} ${einheit} x ${bp}`, `${betrag(p.netto)} ${satz === 7 ? '2' : '1'}`));
    }
  }
  // The supermarket and the bakery weigh or cut one article.
  if (f.art === 'markt') {
    const kg = r.wahl([0.25, 0.5, 0.75]);
    const p = { text: 'GOUDA MITTELALT', menge: kg, einheit: 'kg', preis: 1600, netto: netto(kg, 1600), satz: 7 };
    positionen.push(p);
    zeilen.push(z('GOUDA MITTELALT', `${betrag(brutto(p.netto, 7))} B`), z(`  ${dezimal(kg, 3)} kg x ${betrag(1712)} EUR/kg`));
  }
  const kunde = f.art === 'baumarkt' || f.art === 'gross' ? r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Klinikum/.test(n))).filter(Boolean).join(' ') : '';
  const vorab = summen(positionen);
  const aufKonto = f.art === 'baumarkt' && r.ja(0.5);
  const s = summen(positionen, { abzug: aufKonto ? 0 : vorab.brutto });
  const nummer = [`${r.zahl(1000, 9999)}`, `${zwei(r.zahl(1, 4))}/${r.zahl(10000, 99999)}`, `${r.zahl(100, 999)}-${r.zahl(100000, 999999)}`, `${r.zahl(100000, 999999)}`, `R${r.zahl(1000000, 9999999)}`][i];
  const konto = f.art === 'baumarkt' || f.art === 'gross' ? iban(r) : '';
  const ust = ustId(r);
  const zeigtUst = f.art !== 'baeckerei';
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ...(zeigtUst ? { ustIdNr: ust } : {}) }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const zeit = `${zwei(r.zahl(7, 19))}:${zwei(r.zahl(0, 59))}`;
  const strich = '<div class="strich"></div>';
  const sterne = roh('*'.repeat(42));
  const dat = datumsform(d, f.datum);
  let kopf;
  let fuss;
  if (f.art === 'markt') {
    kopf = `${z(`Bon-Nr. ${nummer}`, `Kasse ${r.zahl(1, 6)}`)}${z(dat, zeit)}${z(`Bediener ${r.zahl(100, 999)}`)}`;
    fuss = `${z('Geg. Girocard', betrag(s.brutto))}${strich}${z('Steuer  %     Netto  Steuer  Brutto')}${s.steuern.map((t) => z(`${code[t.satz]}= ${dezimal(t.satz, 1)}%`, `${betrag(t.basis).padStart(8)} ${betrag(t.steuer).padStart(7)} ${betrag(t.basis + t.steuer).padStart(7)}`)).join('')}${z('Gesamtbetrag', `${betrag(s.netto).padStart(8)} ${betrag(s.steuer).padStart(7)} ${betrag(s.brutto).padStart(7)}`)}`;
  } else if (f.art === 'baeckerei') {
    const gegeben = Math.ceil(s.brutto / 1000) * 1000 + (r.ja(0.5) ? 1000 : 0);
    kopf = `${z(`Beleg ${nummer}`, `${dat} ${zeit}`)}${z(`Tisch ${r.zahl(1, 14)}`, `Bed. ${r.wahl(['Anja', 'Mehmet', 'Lena'])}`)}`;
    fuss = `${z('Gegeben BAR', betrag(gegeben))}${z('Rückgeld', betrag(gegeben - s.brutto))}${strich}${s.steuern.map((t) => z(`${code[t.satz]} MwSt ${t.satz}% auf ${betrag(t.basis + t.steuer)}`, betrag(t.steuer))).join('')}${z('Summe Netto', betrag(s.netto))}${strich}<div class="mitte">**** Bewirtungsbeleg ****</div>${z('Anlass: ..........................')}${z('Bewirtete Personen: ..............')}${z('Ort, Datum, Unterschrift: ........')}`;
  } else if (f.art === 'baumarkt') {
    kopf = `${z(`Bon ${nummer}`, dat)}${z(`Kasse ${r.zahl(10, 30)}`, zeit)}${z(`Profikunde ${r.zahl(100000, 999999)}`)}<div>${esc(kunde)}</div>`;
    fuss = `${aufKonto ? `${z('Auf Rechnung (Kundenkonto)', betrag(s.brutto))}${z(`zahlbar bis ${datumsform(tageNach(d, 30), 'de')}`)}` : z('Kartenzahlung Mastercard', betrag(s.brutto))}${strich}${z('MwSt-Nr  Satz    Netto   MwSt')}${s.steuern.map((t) => z(`${code[t.satz]}       ${t.satz}%`, `${betrag(t.basis).padStart(8)} ${betrag(t.steuer).padStart(6)}`)).join('')}`;
  } else if (f.art === 'drogerie') {
    kopf = `${sterne}<div class="mitte">KUNDENBELEG</div>${sterne}${z(`Belegnr. ${nummer}`)}${z(`${dat}  ${zeit}`, `Filiale ${r.zahl(1000, 2999)}`)}`;
    fuss = `${z('EC-Karte', betrag(s.brutto))}${strich}${z('MwSt     Brutto    Netto    MwSt')}${s.steuern.map((t) => z(`${code[t.satz]} ${t.satz}%`, `${betrag(t.basis + t.steuer).padStart(8)} ${betrag(t.basis).padStart(8)} ${betrag(t.steuer).padStart(7)}`)).join('')}`;
  } else {
    kopf = `<div class="mitte gross">*** RECHNUNG ***</div>${z(`Rechnungs-Nr. ${nummer}`)}${z(`Datum ${dat}`, zeit)}${z(`Kunde ${r.zahl(10, 99)}/${r.zahl(100000, 999999)}`)}<div>${esc(kunde)}</div>`;
    fuss = `${z('Warenwert netto', betrag(s.netto))}${s.steuern.map((t) => z(`+ ${t.satz} % MwSt (${t.satz === 7 ? '2' : '1'}) auf ${betrag(t.basis)}`, betrag(t.steuer))).join('')}<div class="z gross"><span>Gesamtbetrag</span><span>${betrag(s.brutto)}</span></div>${z('EC-Cash', betrag(s.brutto))}`;
  }
  const summe = f.art === 'gross' ? '' : f.art === 'drogerie' ? `<div class="z gross"><span>SUMME</span><span>EUR ${betrag(s.brutto)}</span></div>` : f.art === 'markt' ? `${roh('-'.repeat(42))}<div class="z gross"><span>SUMME EUR</span><span>${betrag(s.brutto)}</span></div>` : `<div class="z gross"><span>***** SUMME</span><span>${betrag(s.brutto)} EUR</span></div>`;
  const kopfzeilen = f.art === 'drogerie' ? `<div class="marke" style="font-weight:300;font-style:italic">${esc(f.marke)}</div>` : `<div class="marke">${esc(f.marke)}</div>`;
  const rechtlich = `${esc(f.name)}<br>${esc(f.strasse)}, ${f.plz} ${esc(f.ort)}<br>${zeigtUst ? `USt-IdNr. ${ust}` : `St.-Nr. ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`}${konto ? `<br>${esc(r.wahl(['Sparkasse', 'Volksbank eG']))} IBAN ${ibanGruppen(konto)}` : ''}`;
  const tse = `TSE-Transaktion: ${r.zahl(100000, 999999)}<br>TSE-Start: ${d.iso}T${zeit}:${zwei(r.zahl(0, 59))}<br>TSE-Seriennr.: ${r.zahl(10000000, 99999999)}${r.zahl(10000000, 99999999)}`;
  const hoehe = 150 + zeilen.length * 4.2;
  const html = `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Beleg</title><style>
@page { size: 80mm ${hoehe}mm; margin: 0; } * { box-sizing: border-box; } body { margin: 0; font-family: 'DejaVu Sans Mono', monospace; font-size: 7.3pt; color: #111; }
.bon { width: 80mm; padding: 4mm 3.5mm; } .mitte { text-align: center; } .marke { font-size: 12pt; font-weight: bold; text-align: center; }
.z { display: flex; justify-content: space-between; white-space: pre; } .z span:first-child { overflow: hidden; } .strich { border-top: 1px dashed #000; margin: 1.5mm 0; } .gross { font-size: 9.5pt; font-weight: bold; } .klein { font-size: 6.5pt; }
</style></head><body><div class="bon">
${kopfzeilen}<div class="mitte">${f.art === 'baeckerei' ? 'Meisterbäckerei seit 1958 · Café<br>' : ''}${esc(f.strasse)}<br>${f.plz} ${esc(f.ort)}<br>Tel. 0${r.zahl(200, 999)} ${r.zahl(10000, 999999)}</div>
${strich}${kopf}${strich}${zeilen.join('')}${summe}${fuss}${strich}
<div class="mitte">${f.art === 'gross' ? 'Preise netto zzgl. MwSt.' : 'Preise inkl. MwSt.'}<br><br>${rechtlich}<br><br><span class="klein">${tse}</span><br><br>Vielen Dank für Ihren Einkauf!</div>
</div></body></html>`;
  return { html, soll: wahrheit(re) };
}

export default { name: 'kassenbon', beleg };

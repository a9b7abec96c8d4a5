import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { genau, sollGenau } from './pos_hilfe.mjs';

// A bakery and dairy supplier's delivery invoice to a hotel kitchen, priced
// with VAT as shops print it: "Art.-Nr. | Bezeichnung | Menge | Einh. |
// Preis € | Betrag € |" with the tax key after each amount ("170,00 B"),
// the article names carrying their own figures ("Vollmilch 3,5 %, 12 × 1 l");
// under the items the VAT by key (net, VAT, gross) and the total.
// The line's net is its amount less the VAT it contains, the rounding rest
// of a rate on its largest line; the net price likewise to four decimals
// (for a single unit, the line's net).
const ARTIKEL = [
  ['Vollmilch 3,5 %, 12 × 1 l', 'Kiste', 7, 1190, 1690], ['Sahne 30 %, 10 × 1 l', 'Kiste', 7, 2890, 3890],
  ['Brötchen Sesam 10 Stk', 'Beutel', 7, 290, 490], ['Croissant Butter 60 g', 'Stk', 7, 65, 110],
  ['Roggenmischbrot 1,5 kg', 'Stk', 7, 420, 690], ['Kaffee Crema 1 kg', 'Beutel', 7, 1590, 2490],
  ['Servietten 3-lagig 33 × 33 cm', 'Pack', 19, 390, 790], ['Pfandkiste Milch', 'Stk', 19, 150, 150],
  ['Orangensaft 100 %, 6 × 1 l', 'Kiste', 7, 1290, 1890], ['Backpapier 40 × 60 cm, 500 Bl.', 'Pack', 19, 2190, 3290],
];
const halb = (p, d) => (p * 2n + d) / (2n * d); // p ≥ 0: p / d rounded half up
const enthalten = (brutto, satz) => Number(halb(BigInt(brutto) * BigInt(satz * 100), BigInt(10000 + satz * 100)));

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, (_, i) => {
    const [text, einheit, satz, von, bis] = r.wahl(ARTIKEL);
    const menge = r.zahl(1, einheit === 'Stk' ? 60 : 12);
    const preis = r.zahl(von, bis);
    const brutto = menge * preis;
    return {
      nr: String(i + 1), artikel: String(r.zahl(10000, 99999)), text, einheit, menge, bruttoPreis: preis, brutto, satz,
      netto: brutto - enthalten(brutto, satz),
      einzelpreis: genau(Number(halb(BigInt(preis) * 1000000n, BigInt(10000 + satz * 100))), 4),
    };
  });
  re.steuern = [];
  for (const satz of [...new Set(re.positionen.map((p) => p.satz))].sort((a, b) => b - a)) {
    const zeilen = re.positionen.filter((p) => p.satz === satz);
    const bruttoSumme = zeilen.reduce((s, p) => s + p.brutto, 0);
    const steuer = enthalten(bruttoSumme, satz);
    const basis = bruttoSumme - steuer;
    // The rest of the rounding goes to the line of the largest amount.
    let groesste = zeilen[0];
    for (const p of zeilen) if (Math.abs(p.netto) > Math.abs(groesste.netto)) groesste = p;
    groesste.netto += basis - zeilen.reduce((s, p) => s + p.netto, 0);
    re.steuern.push({ satz, basis, steuer, brutto: bruttoSumme });
  }
  // A single unit's net price is its line's net.
  for (const p of re.positionen) if (p.menge === 1) p.einzelpreis = genau(p.netto, 2);
  re.netto = re.steuern.reduce((s, t) => s + t.basis, 0);
  re.steuer = re.steuern.reduce((s, t) => s + t.steuer, 0);
  re.brutto = re.netto + re.steuer;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const schluessel = (satz) => (satz === 7 ? 'A' : 'B');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${betrag(p.bruttoPreis)}</td><td class="r">${betrag(p.brutto)} ${schluessel(p.satz)}</td></tr>`)
    .join('');
  const steuer = re.steuern
    .map((s) => `<tr><td>${schluessel(s.satz)}</td><td class="r">${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.brutto)}</td></tr>`)
    .join('');
  return seite(
    `.adr { margin: 10mm 0 8mm 0; } .mwst { width: 110mm; margin: 4mm 0 0 auto; } .mwst td, .mwst th { padding: 0.6mm 1.5mm; }`,
    `<div class="blatt">
<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein">Backwaren · Molkereiprodukte · Frühstücksservice · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${r.ja(0.5) ? 'Küche<br>' : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Datum: ${re.datum.de} · Kunden-Nr. ${re.kundennummer} · Lieferung vom ${re.datum.de}</p>
<table><tr><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<p class="klein">Alle Preise inkl. MwSt. A = 7 % MwSt., B = 19 % MwSt.</p>
<table class="mwst"><tr><th>Schl.</th><th class="r">Satz</th><th class="r">Netto</th><th class="r">MwSt.</th><th class="r">Brutto</th></tr>${steuer}</table>
<table class="summen"><tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb von 10 Tagen ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_backwaren', html, soll: sollGenau, anpassen, nummer: (r) => `${r.zahl(24000, 25999)}`, satz: { anzahl: [3, 12], art: 'waren' } };

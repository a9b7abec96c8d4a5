import { betrag, esc, fussBank, menge, seite, summenBlock, summenWorte, anschriftZeilen } from './grund.mjs';

// A wholesaler's invoice printed from its order data: under an item's row
// the data of the item that have fields of their own, set off as notes by
// an asterisk and a label ("* Herkunftsland: DE", "* Bestellung Nr. …
// Zeile 2", "* Anzahl Packstücke: 3 Karton"), and at times a block of its
// attributes ("Weitere Eigenschaften:" over "Farbe: = Blau"). None of it is
// the item's text. Some print the number and the article number's titles
// in one cell and the article number on a line of its own under the row.
const LAENDER = ['DE', 'AT', 'NL', 'PL', 'IT'];
const PACKSTUECKE = ['Karton', 'Palette', 'Kiste', 'Beutel'];
const EIGENSCHAFTEN = [['Farbe', ['Blau', 'Grau', 'Schwarz']], ['Verpackungsart', ['BO', 'CT', 'PK']], ['Material', ['Stahl', 'Kunststoff']]];

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const bestellung = `B-${r.zahl(10000, 99999)}`;
  const artikelUnten = r.ja(0.5);
  const zeilen = re.positionen
    .map((p, i) => {
      const notizen = [];
      if (r.ja(0.6)) notizen.push(`* Herkunftsland: ${r.wahl(LAENDER)}`);
      if (r.ja(0.6)) notizen.push(`* Bestellung Nr. ${bestellung} Zeile ${i + 1}`);
      if (r.ja(0.5)) notizen.push(`* Anzahl Packstücke: ${r.zahl(1, 6)} ${r.wahl(PACKSTUECKE)}`);
      if (r.ja(0.4)) {
        const [name, werte] = r.wahl(EIGENSCHAFTEN);
        notizen.push('Weitere Eigenschaften:', `${name}: = ${r.wahl(werte)}`);
      }
      const unter = notizen.map((n) => `<tr><td></td><td></td><td colspan="4">${esc(n)}</td></tr>`).join('');
      if (artikelUnten) {
        return `<tr><td>${p.nr}</td><td></td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr><tr><td></td><td>${p.artikel}</td><td colspan="4"></td></tr>${unter}`;
      }
      return `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>${unter}`;
    })
    .join('');
  return seite(
    `.adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div>
<div class="adr"><span class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</span><br>${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<table style="width:auto"><tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr>
<tr><td>Kundennummer</td><td>${re.kundennummer}</td></tr></table><br>
<table><tr>${artikelUnten ? '<th colspan="2">Pos Art.-Nr.</th>' : '<th>Pos</th><th>Art.-Nr.</th>'}<th>Beschreibung</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
${fussBank(re)}
</div>`,
  );
}

export default { name: 'zeilen_angaben', html, nummer: (r) => `RG${r.zahl(2000000, 2999999)}`, satz: { anzahl: [2, 6], art: 'waren' } };

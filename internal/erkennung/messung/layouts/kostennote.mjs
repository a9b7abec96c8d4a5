import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';

// A lawyer's fee note: the firm's letterhead, the matter and its value in
// dispute, then the fee lines one under the other, each with its amount at the
// right edge and no table header, the subtotal, the VAT line and the total.
// Every fee counts once: quantity 1 at its amount.
const GEBUEHREN = [
  'Verfahrensgebühr Nr. 3100 VV RVG', 'Terminsgebühr Nr. 3104 VV RVG', 'Einigungsgebühr Nr. 1000 VV RVG',
  'Geschäftsgebühr Nr. 2300 VV RVG', 'Pauschale für Post und Telekommunikation Nr. 7002 VV RVG',
  'Dokumentenpauschale Nr. 7000 VV RVG', 'Fahrtkosten Nr. 7003 VV RVG', 'Abwesenheitsgeld Nr. 7005 VV RVG',
];

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<div class="geb"><span>${esc(p.text)}</span><span>${betrag(p.netto)} €</span></div>`)
    .join('');
  const s = re.steuern[0];
  return seite(
    `.kanzlei { font-size: 14pt; } .adr { margin: 16mm 0 10mm 0; } .geb { display: flex; justify-content: space-between; margin: 2.5mm 0; }
     .summe { display: flex; justify-content: space-between; margin: 1.5mm 0; } .strich { border-top: 1px solid #444; margin-top: 4mm; padding-top: 2mm; }`,
    `<div class="blatt">
<div class="kanzlei">${esc(v.name)}</div>
<div class="klein">Rechtsanwälte · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<p>${esc(v.ort)}, ${re.datum.de}</p>
<h1>Kostennote Nr. ${re.nummer}</h1>
<p>In Sachen ${esc(k.name)} ./. ${r.wahl(['Meyer', 'Schulz', 'Krause', 'Vogel'])} – Az. ${r.zahl(10, 99)}/${r.zahl(20, 25)}<br>
Gegenstandswert: ${betrag(r.zahl(200000, 5000000))} €</p>
${zeilen}
<div class="summe strich"><span>Zwischensumme netto</span><span>${betrag(re.netto)} €</span></div>
<div class="summe"><span>${s.satz} % Umsatzsteuer</span><span>${betrag(re.steuer)} €</span></div>
<div class="summe"><b>Gesamtbetrag</b><b>${betrag(re.brutto)} €</b></div>
<p>Wir bitten um Ausgleich auf unser Konto bei der ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.<br>USt-IdNr. ${v.ustIdNr}</p>
</div>`,
  );
}

// Fees are amounts of their own: quantity 1 at the fee, texts of the fee schedule.
function anpassen(re, r) {
  const texte = [...GEBUEHREN];
  for (const p of re.positionen) {
    p.text = texte.splice(r.zahl(0, texte.length - 1), 1)[0];
    p.menge = 1;
    p.preis = p.netto;
  }
}

export default {
  name: 'kostennote',
  html,
  anpassen,
  einheit: false,
  nummer: (r) => `${r.zahl(2023, 2025)}/${r.zahl(100, 2999)}`,
  satz: { anzahl: [2, 5], art: 'leistung' },
};

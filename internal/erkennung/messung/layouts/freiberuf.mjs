import { betrag, menge, ibanGruppen, esc, seite, anschriftZeilen, summenBlock } from './grund.mjs';

// A freelancer's minimal invoice: a person's name as the letterhead, a
// small business without VAT (or with it), hours and rate.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  const ende = re.klein
    ? `<table class="summen"><tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.</p>`
    : summenBlock(re, { netto: 'Zwischensumme', brutto: 'Gesamt', ust: (s) => `USt ${s} %` });
  return seite(
    `.name { font-size: 20pt; letter-spacing: 1px; } .adr { margin: 18mm 0 12mm 0; }`,
    `<div class="blatt">
<div class="name">${esc(v.name)}</div>
<div>${r.wahl(['Grafikdesign', 'Softwareentwicklung', 'Übersetzungen', 'Fotografie'])}</div>
<div class="klein">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)} · ${r.wahl(['Tel.', 'Telefon'])} 0${r.zahl(30, 999)} ${r.zahl(1000, 99999)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<p>${r.wahl(['Rechnung Nr.', 'Rechnungsnummer:', 'Rechnungsnr.'])} ${re.nummer}<br>${esc(v.ort)}, den ${re.datum.de}</p>
<table><tr><th>Leistung</th><th class="r">Stunden</th><th class="r">Satz</th><th class="r">Betrag</th></tr>${zeilen}</table>
${ende}
<p>Bankverbindung: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `Steuernummer ${v.steuernummer}`}</p>
</div>`,
  );
}

export default { name: 'freiberuf', html, einheit: false, nummer: (r) => `${r.zahl(2022, 2025)}-${String(r.zahl(1, 99)).padStart(3, '0')}`, satz: { anzahl: [1, 4], art: 'leistung', person: true } };

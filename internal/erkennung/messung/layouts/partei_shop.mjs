import { betrag, esc, ibanGruppen, menge, seite, summenBlock, summenWorte, vermerkt } from './grund.mjs';

// An online shop's invoice: the shop's brand as a lower-case logo with a
// slogan, a return line naming the shop's brand and a post-office box; the
// order data in a block at the right under labels such as "Invoice #" or
// "Vorgang"; the legal name with its legal form (or a sole trader's "e.K."
// with "Inh.") and the contacts of the customer service stand only in the
// footer.
const SHOPS = [
  ['bürofuchs', 'Alles fürs Büro', 'Fuchs Versandhandel GmbH', 'buerofuchs.de'],
  ['teekontor24', 'Tee & Gewürze', 'Hofladen Wendt e.K. · Inh. Tobias Wendt', 'teekontor24.de'],
  ['kabelprofi', 'Ihr Elektronik-Shop', 'Berger Elektronik Handels GmbH', 'kabelprofi.de'],
  ['gartenglück', 'Pflanzen online', 'Vogel Gartenbau GmbH & Co. KG', 'gartenglueck.de'],
];
const ETIKETTEN = ['Invoice #', 'Vorgang', 'Rechnungs-/Belegnummer', 'Beleg-Nr.'];

function anpassen(re, r) {
  const [marke, spruch, name, web] = r.wahl(SHOPS);
  re.marke = marke;
  re.spruch = spruch;
  re.web = web;
  // The legal name is the footer's up to the owner.
  re.verkaeufer.name = name.split(' · ')[0];
  re.fussname = name;
  re.etikett = r.wahl(ETIKETTEN);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const email = vermerkt(re, 'email', `service@${re.web}`);
  const telefon = vermerkt(re, 'telefon', `0800 ${r.zahl(100, 999)} ${r.zahl(1000, 9999)}`);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.logo { font-size: 22pt; font-weight: bold; color: #c60; }
     .spruch { font-size: 8pt; color: #666; margin-bottom: 12mm; }
     .oben { display: flex; justify-content: space-between; height: 45mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 3mm; }
     .info td { padding: 0.4mm 1.5mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div class="logo">${esc(re.marke)}</div>
<div class="spruch">${esc(re.spruch)}</div>
<div class="oben">
<div><div class="ruecksende">${esc(re.marke)} · Postfach ${r.zahl(1000, 9999)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="info" style="width:72mm">
<tr><td>${esc(re.etikett)}</td><td>${re.nummer}</td></tr>
<tr><td>Bestellung</td><td>${r.zahl(3000000, 3999999)}</td></tr>
<tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr>
<tr><td>Kundennummer</td><td>${re.kundennummer}</td></tr>
</table>
</div>
<h1>Rechnung</h1>
<table><tr><th>Art.-Nr.</th><th>Artikel</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis</th><th class="r">Summe €</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Vielen Dank für Ihre Bestellung bei ${esc(re.marke)}!</p>
<div class="fuss">
<div>${re.fussname.split(" · ").map(esc).join("<br>")}<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div>Kundenservice: ${telefon}<br>${email}</div>
<div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}<br>${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default {
  name: 'partei_shop',
  html,
  anpassen,
  nummer: (r) => `RE${r.zahl(100000, 999999)}`,
  satz: { anzahl: [1, 5], art: 'waren' },
};

import { betrag, esc, ibanGruppen, menge, seite, summenBlock, summenWorte, vermerkt } from './grund.mjs';

// A trade's invoice under a letterhead in capitals: the brand ("KRÜGER
// MALERBETRIEB") as the logo, under it a line of trade, street and town and a
// line of telephone, e-mail and web address; the return line over the window
// names the brand as well, and only the footer gives the firm's legal name
// with its legal form. The number stands in the block at the right under a
// label of the receipt kind ("Beleg-Nr.", "Rechnungs-/Belegnummer", …).
const BETRIEBE = [
  ['Krüger Malerbetrieb', 'Krüger Malerbetrieb GmbH', 'Meisterbetrieb', 'krueger-maler.de'],
  ['Albers Tischlerei', 'Tischlerei Albers GmbH & Co. KG', 'Innungsbetrieb', 'albers-tischlerei.de'],
  ['Zimmermann Elektrotechnik', 'Elektrotechnik Zimmermann e.K.', 'Elektro-Meisterbetrieb', 'zimmermann-elektro.de'],
  ['Fischer Bad & Heizung', 'Fischer Sanitär- und Heizungstechnik GmbH', 'Meisterbetrieb seit 1978', 'fischer-bad.de'],
  ['Vogel Garten- und Landschaftsbau', 'Vogel Gartenbau GmbH', 'Fachbetrieb', 'vogel-garten.de'],
];
const ETIKETTEN = ['Beleg-Nr.', 'Rechnungs-/Belegnummer', 'Auftrag/Rechnung', 'Belegnummer'];

function anpassen(re, r) {
  const [marke, name, gewerk, web] = r.wahl(BETRIEBE);
  re.marke = marke;
  re.gewerk = gewerk;
  re.web = web;
  re.verkaeufer.name = name;
  re.etikett = r.wahl(ETIKETTEN);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const telefon = vermerkt(re, 'telefon', `0${r.zahl(30, 999)} ${r.zahl(100, 999)} ${r.zahl(10, 99)}-${r.zahl(0, 9)}`);
  const email = vermerkt(re, 'email', `info@${re.web}`);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.marke { font-size: 19pt; font-weight: bold; letter-spacing: 1px; }
     .gewerk { font-size: 8.5pt; margin-top: 1mm; }
     .kontakt { font-size: 8pt; color: #444; margin-bottom: 10mm; }
     .oben { display: flex; justify-content: space-between; height: 48mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 3mm; }
     .info td { padding: 0.4mm 1.5mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div class="marke">${esc(re.marke.toUpperCase())}</div>
<div class="gewerk">${esc(re.gewerk)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="kontakt">Tel. ${telefon} · ${email} · www.${esc(re.web)}</div>
<div class="oben">
<div><div class="ruecksende">${esc(re.marke)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="info" style="width:70mm">
<tr><td>${esc(re.etikett)}</td><td>${re.nummer}</td></tr>
<tr><td>Datum</td><td>${re.datum.de}</td></tr>
<tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td></tr>
</table>
</div>
<h1>Rechnung</h1>
<p>Für die ausgeführten Arbeiten erlauben wir uns zu berechnen:</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}<br>Handwerkskammer ${esc(v.ort)}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default {
  name: 'partei_versalien',
  html,
  anpassen,
  nummer: (r) => `${r.zahl(2022, 2025)}-${String(r.zahl(1, 9999)).padStart(4, '0')}`,
  satz: { anzahl: [2, 6], art: 'gemischt' },
};

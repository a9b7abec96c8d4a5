import { betrag, esc, ibanGruppen, menge, seite, vermerkt, summenWorte, summenBlock } from './grund.mjs';

// A designer's letterhead of a small agency: the brand in large lower-case
// letters at the top, the company's legal name with its legal form, address,
// contacts, VAT id and bank in a grey sidebar at the right; in the main
// column a small "RECHNUNG AN" over the buyer's block, the title set letter
// by letter ("R E C H N U N G") with the number and date on a line of their
// own under it, and the date and time of printing in the footer.
const ANKUENDIGUNG = ['RECHNUNG AN', 'Rechnungsempfänger', 'Rechnung an:'];

const tag = (iso, plus) => {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + plus);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.${d.getUTCFullYear()}`;
};

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const marke = v.name.split(' ')[0].toLowerCase().replace(/[^a-zäöüß]/g, '');
  const telefon = vermerkt(re, 'telefon', `+49 ${r.zahl(30, 999)} ${r.zahl(100000, 999999)}`);
  const email = vermerkt(re, 'email', `hallo@${marke}.de`);
  const bic = vermerkt(re, 'bic', `${re.bank.slice(0, 4).toUpperCase()}DE${r.wahl(['FF', 'MM', '33'])}XXX`);
  const kundeUst = r.ja(0.5) ? `<br>USt-IdNr. DE${r.zahl(100000000, 999999999)}` : '';
  const gedruckt = `${tag(re.datum.iso, r.zahl(1, 400))} Zeit: ${String(r.zahl(0, 23)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}`;
  const nrZeile = r.wahl([
    `Nr. ${re.nummer} vom ${re.datum.de}`,
    `Nr. ${re.nummer}<br>Datum: ${re.datum.de}`,
    `Nummer ${re.nummer} · ${esc(v.ort)}, ${re.datum.de}`,
  ]);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`)
    .join('');
  return seite(
    `.blatt { padding-right: 70mm; } td.r { white-space: nowrap; }
     .leiste { position: absolute; top: 0; right: 0; width: 58mm; height: 297mm; background: #eee; padding: 15mm 6mm; font-size: 7.5pt; line-height: 1.5; }
     .marke { font-size: 26pt; font-weight: bold; letter-spacing: -1px; margin-bottom: 22mm; }
     .an { font-size: 7pt; letter-spacing: 1px; color: #666; margin-bottom: 2mm; }
     .titel { font-size: 18pt; letter-spacing: 6px; margin: 18mm 0 2mm 0; }
     .leiste p { margin: 0 0 4mm 0; }
     .stempel { position: absolute; left: 25mm; bottom: 8mm; font-size: 6.5pt; color: #666; }`,
    `<div class="blatt">
<div class="marke">${esc(marke)}.</div>
<div class="an">${r.wahl(ANKUENDIGUNG)}</div>
<div>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}${kundeUst}</div>
<div class="titel">R E C H N U N G</div>
<div>${nrZeile}</div>
<p>Kundennummer: ${re.kundennummer}<br>Leistungszeitraum: ${tag(re.datum.iso, -r.zahl(20, 40))} – ${tag(re.datum.iso, -r.zahl(1, 10))}</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Betrag</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf das nebenstehende Konto.</p>
<div class="stempel">Datum: ${gedruckt} · Seite 1 von 1</div>
<div class="leiste">
<p><b>${esc(v.name)}</b><br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</p>
<p>T ${telefon}<br>${esc(email)}<br>www.${esc(marke)}.de</p>
<p>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `Steuernummer ${v.steuernummer}`}</p>
<p>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}<br>BIC ${bic}</p>
</div>
</div>`,
  );
}

export default { name: 'kopf_seitenleiste', html, nummer: (r) => `${r.zahl(2022, 2025)}-${String(r.zahl(1, 400)).padStart(4, '0')}`, satz: { anzahl: [1, 5], art: 'leistung' } };

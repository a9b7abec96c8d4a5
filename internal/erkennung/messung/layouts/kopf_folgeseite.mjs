import { betrag, esc, ibanGruppen, menge, seite, vermerkt, summenWorte, summenBlock } from './grund.mjs';

// A wholesaler's invoice over two pages: the brand in capitals as the logo,
// the legal name only in the return-address line (or not at all) and in the
// footer; the window address; the number in the large title line ("Rechnung
// 2024-0815") or under the title on a line of its own ("Nr. …"), the place
// and date at the right; the second page repeats the title, number, date and
// buyer in a short header ("Seite 2 von 2") before the rest of the items and
// the totals.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const marke = v.name.split(' ')[0].toUpperCase();
  const ruecksende = r.ja(0.5);
  const erst = Math.min(re.positionen.length - 1, r.zahl(4, 7));
  const zeile = (p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const kopfzeile = '<tr><th>Pos.</th><th>Artikel</th><th class="r">Menge</th><th>ME</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>';
  const titel = r.ja(0.5)
    ? `<h1>Rechnung ${re.nummer}</h1>`
    : `<h1 style="margin-bottom:1mm">Rechnung</h1><div style="margin-bottom:4mm">Nr. ${re.nummer}</div>`;
  const fuss = `<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div>Tel. ${vermerkt(re, 'telefon', `0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}`)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `Steuernummer ${v.steuernummer}`}</div>
<div>${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}</div>
</div>`;
  return seite(
    `.blatt { page-break-after: always; height: 297mm; overflow: hidden; }
     .logo { font-size: 22pt; font-weight: bold; letter-spacing: 3px; color: #235; height: 25mm; }
     .fenster { height: 45mm; }
     .absender { font-size: 6.5pt; text-decoration: underline; margin-bottom: 3mm; }
     .ortdatum { text-align: right; margin: -10mm 0 6mm 0; }
     .folge { display: flex; justify-content: space-between; border-bottom: 1px solid #999; padding-bottom: 2mm; margin-bottom: 6mm; font-size: 8.5pt; }`,
    `<div class="blatt">
<div class="logo">${esc(marke)}</div>
<div class="fenster">${ruecksende ? `<div class="absender">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>` : ''}
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="ortdatum">${esc(v.ort)}, ${re.datum.de}</div>
${titel}
<p>Kundennummer ${re.kundennummer}</p>
<table>${kopfzeile}${re.positionen.slice(0, erst).map(zeile).join('')}</table>
<p class="r">Übertrag auf Seite 2</p>
${fuss}
</div>
<div class="blatt">
<div class="folge"><div><b>${esc(marke)}</b> · Rechnung ${re.nummer} vom ${re.datum.de}</div><div>${esc(k.name)}</div><div>Seite 2 von 2</div></div>
<table>${kopfzeile}${re.positionen.slice(erst).map(zeile).join('')}</table>
${summenBlock(re, summenWorte(r))}
<p>Zahlbar innerhalb von 30 Tagen ohne Abzug.</p>
${fuss}
</div>`,
  );
}

export default { name: 'kopf_folgeseite', html, nummer: (r) => `${r.zahl(2022, 2025)}-${String(r.zahl(1, 9999)).padStart(4, '0')}`, satz: { anzahl: [8, 14], art: 'waren' } };

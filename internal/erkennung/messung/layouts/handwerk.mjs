import { ABSCHNITTE, betrag, menge, esc, seite, anschriftZeilen, fussBank } from './grund.mjs';

// Craftsman's invoice: numbered sections with their subtotals, and a VAT
// table with rate, net, tax and gross.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const abschnitte = [];
  let n = 0;
  const proAbschnitt = Math.ceil(re.positionen.length / 2);
  for (let i = 0; i < re.positionen.length; i += proAbschnitt) abschnitte.push(re.positionen.slice(i, i + proAbschnitt));
  // Half of them print each section as a table of its own under a heading.
  // Otherwise the headings are numbered, or plain names closed by "Summe NAME".
  const stil = r.zahl(0, 2);
  const getrennt = stil === 0;
  const ohneNummer = stil === 2;
  const kopf = '<tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th class="r">EP</th><th class="r">GP</th></tr>';
  let zeilen = '';
  abschnitte.forEach((liste, a) => {
    const name = esc(ABSCHNITTE[(a + re.positionen.length) % ABSCHNITTE.length]);
    if (getrennt) zeilen += `</table><h3 style="margin:4mm 0 1mm 0">${a + 1}. ${name}</h3><table>${kopf}`;
    else if (ohneNummer) zeilen += `<tr><td colspan="6" style="padding-top:4mm"><b>${name}</b></td></tr>`;
    else zeilen += `<tr><td colspan="6"><b>${a + 1}. ${name}:</b></td></tr>`;
    for (const p of liste) {
      n++;
      zeilen += `<tr><td>${a + 1}.${n}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)} ${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
    }
    n = 0;
    const summe = betrag(liste.reduce((s, p) => s + p.netto, 0));
    zeilen += getrennt || ohneNummer
      ? `<tr><td></td><td><i>Summe ${name}</i></td><td></td><td></td><td class="r"><i>${summe}</i></td></tr>`
      : `<tr><td></td><td><i>Summe Titel ${a + 1}</i></td><td></td><td></td><td class="r"><i>${summe}</i></td></tr>`;
  });
  if (getrennt) zeilen = zeilen.replace(/^<\/table>/, '');
  const steuer = re.steuern
    .map((s) => `<tr><td>${getrennt ? `USt ${s.satz} %` : `${s.satz},00 %`}</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.basis + s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 12mm; }
     .absender { font-size: 7pt; border-bottom: 1px solid #666; display: inline-block; margin-bottom: 2mm; }`,
    `<div class="blatt">
<div class="kopf"><div style="font-size:18pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Meisterbetrieb<br>Tel. 0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}</div></div>
<div style="height:40mm">
<div class="absender">${esc(v.name)} | ${esc(v.strasse)} | ${v.plz} ${esc(v.ort)}</div><br>
${r.ja(0.5) ? 'Firma<br>' : ''}${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}
</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} &nbsp;&nbsp; Kunden-Nr.: ${re.kundennummer}</p>
<p>Bauvorhaben: ${esc(k.strasse)}, ${esc(k.ort)}</p>
${getrennt ? '' : `<table>${kopf}`}
${zeilen}</table>
<table class="summen"><tr><td>Nettosumme</td><td class="r">${betrag(re.netto)} €</td></tr></table>
<table style="width:130mm;margin-top:4mm">${getrennt ? '<tr><th>Umsatzsteuer</th><th class="r">Nettobetrag</th><th class="r">Steuerbetrag</th><th class="r">Bruttobetrag</th></tr>' : '<tr><th>USt-Satz</th><th class="r">Netto</th><th class="r">USt</th><th class="r">Brutto</th></tr>'}${steuer}</table>
<table class="summen"><tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 10 Tagen.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'handwerk', html, nummer: (r) => `${r.zahl(2022, 2025)}${r.zahl(100, 999)}`, satz: { anzahl: [3, 8], art: 'leistung' } };

import { PERSONEN, ABSCHNITTE, betrag, menge, esc, seite, anschriftZeilen, fussBank } from './grund.mjs';

// Construction invoice: a table whose sections are headed by "Titel"
// rows and closed by their subtotal, positions numbered per section, the net
// total and then a VAT table with rate, net, VAT and gross before the amount due.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const teile = [];
  const je = Math.max(1, Math.ceil(re.positionen.length / 3));
  for (let i = 0; i < re.positionen.length; i += je) teile.push(re.positionen.slice(i, i + je));
  let zeilen = '';
  teile.forEach((liste, t) => {
    const titel = String(t + 1).padStart(2, '0');
    zeilen += `<tr><td><b>${titel}</b></td><td colspan="5"><b>${r.wahl(['Titel', 'Los', 'Gewerk'])} ${titel} ${esc(ABSCHNITTE[(t + re.positionen.length) % ABSCHNITTE.length])}</b></td></tr>`;
    liste.forEach((p, n) => {
      zeilen += `<tr><td>${titel}.${String(n + 1).padStart(3, '0')}</td><td>${esc(p.text)}<br><span class="klein">${esc(r.wahl(['inkl. Material und Kleinteile', 'nach Aufmaß', 'gemäß Angebot vom Vormonat']))}</span></td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
    });
    zeilen += `<tr><td></td><td colspan="4">Summe ${r.wahl(['Titel', 'Titel'])} ${titel}</td><td class="r">${betrag(liste.reduce((s, p) => s + p.netto, 0))}</td></tr>`;
  });
  const steuer = re.steuern
    .map((s) => `<tr><td>${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.basis + s.steuer)}</td></tr>`)
    .join('');
  return seite(
    `.absender { font-size: 7pt; white-space: nowrap; margin-bottom: 2mm; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:17pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : ''}</div></div>
<div style="margin-top:16mm;height:38mm">
<div class="absender">${esc(v.name)} – ${esc(v.strasse)} – ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${r.ja(0.5) ? `z. Hd. ${r.wahl(['Herrn', 'Frau'])} ${esc(r.wahl(PERSONEN))}<br>` : ''}${anschriftZeilen(k).join('<br>')}
</div>
<table style="width:95mm;margin-left:auto"><tr><td>${r.wahl(['Rechnungsnummer', 'Rechnungs-Nr.'])}:</td><td>${re.nummer}</td></tr><tr><td>${r.wahl(['Rechnungsdatum', 'Datum'])}:</td><td>${re.datum.de}</td></tr><tr><td>Bauvorhaben:</td><td>${esc(k.ort)}, ${esc(k.strasse)}</td></tr></table>
<h1>${r.wahl(['Rechnung', 'Schlussrechnung'])}</h1>
<table><tr><th>Pos.</th><th>Leistungsbeschreibung</th><th class="r">Menge</th><th>Einheit</th><th class="r">EP (€)</th><th class="r">GP (€)</th></tr>
${zeilen}</table>
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr></table>
<table style="width:130mm;margin-top:3mm"><tr><th>MwSt.-Satz</th><th class="r">Nettobetrag</th><th class="r">MwSt.-Betrag</th><th class="r">Bruttobetrag</th></tr>${steuer}</table>
<table class="summen"><tr><td><b>Zu zahlender Betrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'bau', html, nummer: (r) => `${r.zahl(2022, 2025)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [3, 9], art: 'leistung' } };

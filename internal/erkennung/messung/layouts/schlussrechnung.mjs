import { betrag, esc, fussBank, menge, runden, seite } from './grund.mjs';

// A craftsman's final invoice ("Schlussrechnung") for a building project:
// the project and its site address and the period of work under the title,
// the table "Pos. | Leistung | Menge | Einheit | EP € | GP €", the order's net
// and gross sums, then the partial invoices already paid deducted with their
// numbers and dates, and the rest as the amount due.
const tag = (iso, plus) => {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + plus);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.${d.getUTCFullYear()}`;
};
const VORHABEN = ['Neubau Einfamilienhaus', 'Sanierung Bürogebäude', 'Umbau Erdgeschoss', 'Anbau Lagerhalle',
  'Modernisierung Sanitärräume'];

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  // Partial invoices of round net sums, each with its VAT, together less than the whole.
  const abschlaege = [];
  let bezahlt = 0;
  const anzahl = r.zahl(1, 3);
  for (let i = 0; i < anzahl; i++) {
    const netto = Math.floor((re.netto * r.zahl(15, 25)) / 100 / 10000) * 10000;
    if (netto <= 0) break;
    const brutto = netto + runden((netto * 19) / 100);
    if (bezahlt + brutto >= re.brutto) break;
    bezahlt += brutto;
    abschlaege.push({ nr: `AR-${r.zahl(100, 999)}`, datum: tag(re.datum.iso, -r.zahl(20, 90) + i * 10), brutto });
  }
  re.zahlbetrag = re.brutto - bezahlt;
  const [ort1, ort2] = [r.wahl(['Gartenweg', 'Am Sportplatz', 'Birkenallee', 'Feldstraße']), r.zahl(1, 60)];
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>zzgl. ${s.satz} % MwSt.</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const abzug = abschlaege
    .map((a, i) => `<tr><td>abzüglich ${i + 1}. Abschlagsrechnung Nr. ${a.nr} vom ${a.datum} (brutto)</td><td class="r">-${betrag(a.brutto)} €</td></tr>`)
    .join('');
  return seite(
    `.kopf { display: flex; justify-content: space-between; border-bottom: 3px solid #a33; padding-bottom: 2mm; margin-bottom: 6mm; }
     .an { height: 38mm; }
     .ruecksende { font-size: 6.5pt; color: #555; margin-bottom: 2mm; }
     .daten { width: 72mm; margin: -38mm 0 0 auto; font-size: 8.5pt; }
     .daten td { padding: 0.4mm 1mm; }
     .bv { margin: 10mm 0 4mm 0; }
     .summen { width: 125mm; }
     .fett td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
<div class="kopf"><div><div style="font-size:16pt;font-weight:bold;color:#a33">${esc(v.name)}</div><div class="klein">Meisterbetrieb · Ausführung aller Arbeiten nach VOB</div></div>
<div class="klein">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Tel. 0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}</div></div>
<div class="an"><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table class="daten"><tr><td>Rechnungs-Nr.:</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum:</td><td>${re.datum.de}</td></tr>
<tr><td>Kunden-Nr.:</td><td>${re.kundennummer}</td></tr><tr><td>Auftrag vom:</td><td>${tag(re.datum.iso, -r.zahl(100, 200))}</td></tr></table>
<div class="bv"><h1>Schlussrechnung</h1>
Bauvorhaben: ${r.wahl(VORHABEN)}, ${ort1} ${ort2}, ${k.plz} ${esc(k.ort)}<br>
Ausführungszeitraum: ${tag(re.datum.iso, -r.zahl(40, 80))} bis ${tag(re.datum.iso, -r.zahl(2, 10))}</div>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">EP €</th><th class="r">GP €</th></tr>
${zeilen}</table>
<table class="summen">
<tr><td>Auftragssumme netto</td><td class="r">${betrag(re.netto)} €</td></tr>
${steuer}
<tr><td>Auftragssumme brutto</td><td class="r">${betrag(re.brutto)} €</td></tr>
${abzug}
<tr class="fett"><td>${r.wahl(['Noch zu zahlender Betrag', 'Restbetrag', 'Verbleibender Zahlbetrag'])}</td><td class="r">${betrag(re.zahlbetrag)} €</td></tr>
</table>
<p>Zahlbar innerhalb von 10 Tagen nach Rechnungseingang ohne Abzug.<br>Die Gewährleistung beginnt mit der Abnahme am ${tag(re.datum.iso, -r.zahl(1, 5))}.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'schlussrechnung', html, nummer: (r) => `SR-${r.zahl(2022, 2025)}-${String(r.zahl(1, 300)).padStart(4, '0')}`, satz: { anzahl: [4, 10], art: 'leistung' } };

import { betrag, esc, ibanGruppen, runden, seite, vermerkt, PERSONEN, STRASSEN, ORTE } from './grund.mjs';

// A trade supplier's program: the invoice address and the delivery address
// side by side under their labels, the document data as a ruled strip of
// labels over values (number, date, customer, delivery note, order); the
// table "Art.-Nr. | Bezeichnung | Menge | Einh. | Preis/Einh. | Rabatt % |
// Betrag | St." with the discount as a bare figure and the VAT by its key
// (1 or 2), explained in the tax table under it; payment terms with cash
// discount and its amounts; a footer in three columns with register court
// and managing directors.
function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const schluessel = (satz) => (satz === 19 ? 1 : 2);
  const anderswo = r.ja(0.5);
  const [lplz, lort] = anderswo ? r.wahl(ORTE) : [k.plz, k.ort];
  const lieferung = {
    zeile1: r.wahl([k.name, `${k.name} – Lager`, `Baustelle ${r.wahl(STRASSEN)}`]),
    zeile2: r.ja(0.5) ? `z. Hd. ${r.wahl(PERSONEN)}` : '',
    strasse: `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`,
    ort: `${lplz} ${lort}`,
  };
  const lieferschein = `LS ${r.zahl(100000, 999999)}`;
  const auftrag = `AB-${r.zahl(10000, 99999)}`;
  const rabattLeer = r.ja(0.5);
  const rabatt = (p) => (p.rabatt ? `${p.rabatt},00` : rabattLeer ? '' : '0,00');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${p.menge.toFixed(2).replace('.', ',')}</td><td>${esc(p.einheit)}</td>
<td class="r">${betrag(p.preis)}</td><td class="r">${rabatt(p)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${schluessel(p.satz)}</td></tr>`)
    .join('');
  const steuerZeilen = re.steuern
    .map((s) => `<tr><td>${schluessel(s.satz)}</td><td class="r">${s.satz},00 %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`)
    .join('');
  const skonto = r.wahl([2, 3]);
  const skontoBetrag = runden((re.brutto * skonto) / 100);
  const d = new Date(`${re.datum.iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + 10);
  const bis = `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.${d.getUTCFullYear()}`;
  const gf = [r.wahl(PERSONEN), r.wahl(PERSONEN)];
  return seite(
    `.absender { font-size: 7pt; color: #444; margin: 14mm 0 2mm 0; }
     .anschriften { display: flex; gap: 12mm; height: 36mm; }
     .anschriften > div { flex: 1; }
     .anschriften .l { font-size: 7.5pt; color: #555; margin-bottom: 1mm; }
     .leiste { margin: 6mm 0 5mm 0; border: 1px solid #666; }
     .leiste th { font-size: 7.5pt; font-weight: normal; background: #e8e8e8; border-bottom: 1px solid #666; }
     .liste th { font-size: 8.5pt; }
     .steuer { width: 100mm; margin-top: 4mm; font-size: 8.5pt; }
     .fuss { font-size: 7pt; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:20pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Telefon 0${r.zahl(30, 999)} ${r.zahl(10000, 99999)}-0</div></div>
<div class="absender">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="anschriften">
<div><div class="l">Rechnungsanschrift</div>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div><div class="l">Lieferanschrift</div>${esc(lieferung.zeile1)}<br>${lieferung.zeile2 ? `${esc(lieferung.zeile2)}<br>` : ''}${esc(lieferung.strasse)}<br>${esc(lieferung.ort)}</div>
</div>
<h1>Rechnung</h1>
<table class="leiste"><tr><th>Rechnungs-Nr.</th><th>Datum</th><th>Kunden-Nr.</th><th>Lieferschein-Nr.</th><th>Auftrags-Nr.</th></tr>
<tr><td>${re.nummer}</td><td>${re.datum.de}</td><td>${re.kundennummer}</td><td>${lieferschein}</td><td>${auftrag}</td></tr></table>
<table class="liste"><tr><th>Art.-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis/Einh.</th><th class="r">Rabatt %</th><th class="r">Betrag</th><th class="r">St.</th></tr>
${zeilen}</table>
<table class="steuer"><tr><th>St.</th><th class="r">USt-Satz</th><th class="r">Netto</th><th class="r">USt</th></tr>${steuerZeilen}</table>
<table class="summen">
<tr><td>Warenwert netto</td><td class="r">${betrag(re.netto)}</td></tr>
<tr><td>USt gesamt</td><td class="r">${betrag(re.steuer)}</td></tr>
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>
</table>
<p>Zahlungsbedingungen: ${skonto} % Skonto bei Zahlung bis ${bis} (Skontobetrag ${betrag(skontoBetrag)} €, Zahlbetrag ${betrag(re.brutto - skontoBetrag)} €), 30 Tage netto.<br>
Die Ware bleibt bis zur vollständigen Bezahlung unser Eigentum.</p>
<div class="fuss">
<div>${esc(v.name)}<br>Sitz ${esc(v.ort)}, Registergericht Amtsgericht ${esc(v.ort)} HRB ${r.zahl(1000, 99999)}<br>Geschäftsführer: ${esc(gf[0])}${gf[1] !== gf[0] ? `, ${esc(gf[1])}` : ''}</div>
<div>USt-IdNr.: ${v.ustIdNr}<br>Steuer-Nr.: ${v.steuernummer}</div>
<div>${esc(re.bank)}<br>IBAN: ${ibanGruppen(re.iban)}<br>BIC: ${vermerkt(re, 'bic', `${re.bank.slice(0, 4).toUpperCase()}DE${r.zahl(10, 99)}XXX`)}</div>
</div>
</div>`,
  );
}

export default { name: 'lieferanschrift', html, nummer: (r) => `${r.wahl([7, 8, 9])}${r.zahl(1000000, 9999999)}`, satz: { anzahl: [3, 10], art: 'waren', saetze: [19, 7], rabatt: true } };

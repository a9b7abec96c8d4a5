// A tax adviser's fee invoice to a business client, as a letter: a serif
// letterhead with the advisers' names and titles at the right, the client's
// address in the window, a reference line under it with small labels above
// the values ("Mandanten-Nr.", "Unser Zeichen", "Rechnungs-Nr.", "Datum");
// the subject "Vergütungsberechnung gemäß § 9 StBVV"; per item the activity
// with its provision of the fee schedule in the text, then the object value,
// the tenths rate and the fee table in columns of their own, the fee at the
// right; payroll by count of statements and time fees by half hours stated
// inside the value column; the expenses flat rate for post and telephone;
// sometimes an advance already paid deducted; the chamber and the
// professional rules named in the footer.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const KANZLEIEN = [
  { name: 'Dr. Hallerbach & Kollegen Steuerberatungsgesellschaft mbH', kopf: 'HALLERBACH & KOLLEGEN', unter: 'Steuerberatungsgesellschaft',
    berater: ['Dr. Jörg Hallerbach, Steuerberater', 'Dipl.-Kffr. Sabine Ostendorf, Steuerberaterin', 'Kai Lüders, Steuerberater, Fachberater für Unternehmensnachfolge'], kammer: 'Niedersachsen' },
  { name: 'Steuerkanzlei Annegret Wilms', kopf: 'Annegret Wilms', unter: 'Steuerberaterin · Dipl.-Betriebswirtin (FH)',
    berater: ['Annegret Wilms, Steuerberaterin', 'in Kooperation mit: Tim Reuter, Rechtsanwalt'], kammer: 'Hamburg' },
  { name: 'Treukontor Mertens Steuerberatungsgesellschaft mbH', kopf: 'TREUKONTOR MERTENS', unter: 'Steuerberatung · Wirtschaftsprüfung',
    berater: ['Frank Mertens, Wirtschaftsprüfer, Steuerberater', 'Elif Demirci, Steuerberaterin'], kammer: 'Köln' },
];

// Tabelle A/B/C of the fee schedule, as the full fee for an object value
// (a smooth stand-in: rises with the value, steps of 500 € etc.).
function volleGebuehr(tabelle, wert) {
  const basis = { A: 0.0125, B: 0.0024, C: 0.011 }[tabelle];
  const boden = { A: 2600, B: 4300, C: 6100 }[tabelle];
  return Math.round(boden + Math.sqrt(wert) * basis * 1000) * 10;
}
const TAETIGKEITEN = [
  ['Erstellung der Einkommensteuererklärung {j} (§ 24 Abs. 1 Nr. 1 StBVV)', 'A', [1, 6], [30000, 240000]],
  ['Erstellung der Körperschaftsteuererklärung {j} (§ 24 Abs. 1 Nr. 3 StBVV)', 'A', [1, 6], [20000, 400000]],
  ['Erstellung der Gewerbesteuererklärung {j} (§ 24 Abs. 1 Nr. 5 StBVV)', 'A', [1, 6], [20000, 300000]],
  ['Erstellung der Umsatzsteuererklärung {j} (§ 24 Abs. 1 Nr. 8 StBVV)', 'A', [1, 8], [50000, 900000]],
  ['Erklärung zur gesonderten und einheitlichen Feststellung {j} (§ 24 Abs. 1 Nr. 2 StBVV)', 'A', [1, 5], [40000, 300000]],
  ['Aufstellung des Jahresabschlusses {j} (§ 35 Abs. 1 Nr. 1a StBVV)', 'B', [10, 40], [400000, 4800000]],
  ['Entwicklung der steuerlichen Gewinnermittlung aus dem Jahresabschluss {j} (§ 35 Abs. 1 Nr. 7 StBVV)', 'B', [2, 10], [400000, 4800000]],
  ['Finanzbuchhaltung 01–12/{j} nach vom Mandanten kontierten Belegen (§ 33 Abs. 1 StBVV)', 'C', [2, 12], [150000, 900000]],
];

function beleg(r, i) {
  const k = r.wahl(KANZLEIEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Am Wall', 'Contrescarpe', 'Ballindamm', 'Theodor-Heuss-Ring', 'Schwanenwall'])} ${r.zahl(2, 60)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const jahr = Number(d.iso.slice(0, 4)) - 1;
  const positionen = [];
  const reihen = [];
  const pool = [...TAETIGKEITEN];
  for (let n = [2, 4, 3, 5, 3][i]; n > 0; n--) {
    const [vorlage, tabelle, [min, max], [wmin, wmax]] = pool.splice(r.zahl(0, pool.length - 1), 1)[0];
    const text = vorlage.replace('{j}', String(jahr));
    const wert = Math.round(r.zahl(wmin, wmax) / 500) * 50000;
    const zehntel = r.zahl(min, Math.min(max, min + 4));
    const gebuehr = runden((volleGebuehr(tabelle, wert / 100) * zehntel) / 10);
    positionen.push({ text, menge: 1, preis: gebuehr, netto: gebuehr, satz: 19 });
    reihen.push([text, `${betrag(wert)} €`, `${zehntel}/10`, tabelle, gebuehr]);
  }
  if (i !== 1) {
    const anzahl = r.zahl(3, 24) * 12;
    const preis = r.wahl([1150, 1250, 1400, 1680]);
    const text = `Lohnbuchführung 01–12/${jahr} (§ 34 Abs. 2 StBVV), je Arbeitnehmer und Abrechnungszeitraum`;
    positionen.push({ text, menge: anzahl, preis, netto: anzahl * preis, satz: 19 });
    reihen.push([text, `${anzahl} Abrechnungen à ${betrag(preis)} €`, '', '', anzahl * preis]);
  }
  if (i === 1 || i === 3) {
    const halbe = r.zahl(3, 18);
    const preis = r.wahl([3000, 4000, 5000, 6500]);
    const text = r.wahl(['Zeitgebühr (§ 13 StBVV): Begleitung der Betriebsprüfung', 'Zeitgebühr (§ 13 StBVV): Besprechung zur Gestaltung der Unternehmensnachfolge',
      'Zeitgebühr (§ 13 StBVV): Schriftverkehr mit dem Finanzamt wegen Einspruch']);
    positionen.push({ text, menge: halbe, preis, netto: halbe * preis, satz: 19 });
    reihen.push([text, `${dezimal(halbe, 0)} halbe Std. à ${betrag(preis)} €`, '', '', halbe * preis]);
  }
  const text = 'Pauschale für Post- und Telekommunikationsdienstleistungen (§ 16 StBVV)';
  positionen.push({ text, menge: 1, preis: 2000, netto: 2000, satz: 19 });
  reihen.push([text, '', '', '', 2000]);
  const vorab = summen(positionen);
  const vorschuss = i === 2 || i === 3 ? Math.round(vorab.brutto / 3 / 10000) * 10000 : 0;
  const s = summen(positionen, { abzug: vorschuss });
  const nummer = `${String(jahr + 1).slice(2)}-${r.zahl(1000, 4999)}`;
  const mandant = `${r.zahl(10000, 69999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: k.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const zeilen = reihen.map(([t, wert, satz, tab, netto], n) => `<tr><td>${n + 1}.</td><td>${esc(t)}</td><td class="r">${wert}</td><td class="r">${satz}</td><td>${tab}</td><td class="r">${betrag(netto)}</td></tr>`).join('');
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(10000, 99999)}-0`;
  const html = seite(
    `body { font-family: 'DejaVu Serif', serif; font-size: 9pt; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf { display: flex; justify-content: space-between; border-bottom: 0.5pt solid #555; padding-bottom: 3mm; }
.kopf b { font-size: 16pt; letter-spacing: 1.5px; font-weight: normal; display: block; } .kopf .unter { font-size: 8pt; font-style: italic; }
.berater { font-size: 7pt; text-align: right; line-height: 1.45; color: #333; }
.adr { margin-top: 14mm; line-height: 1.45; height: 34mm; width: 85mm; } .absender { font-size: 6.5pt; margin-bottom: 2mm; }
.bezug { display: flex; gap: 10mm; margin: 2mm 0 6mm 0; } .bezug div { font-size: 9pt; } .bezug small { display: block; font-size: 6.5pt; color: #555; }
th { font-size: 8pt; font-weight: normal; font-style: italic; border-bottom: 0.5pt solid #555; } td { padding: 1.4mm 1.2mm; }
.sum td { padding: 0.8mm 1.2mm; } .sum .strich td { border-top: 0.5pt solid #555; }`,
    `<div class="blatt">
<div class="kopf"><div><b>${esc(k.kopf)}</b><span class="unter">${esc(k.unter)}</span></div><div class="berater">${k.berater.map(esc).join('<br>')}</div></div>
<div class="adr"><div class="absender">${esc(k.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'z. Hd. der Geschäftsführung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="bezug"><div><small>Mandanten-Nr.</small>${mandant}</div><div><small>Unser Zeichen</small>${esc(k.kopf.slice(0, 2).toUpperCase())}/${r.wahl(['so', 'ed', 'kl', 'aw'])}</div><div><small>Rechnungs-Nr.</small>${nummer}</div><div><small>Telefon</small>${tel}</div><div><small>Datum</small>${d.de}</div></div>
<p><b>Vergütungsberechnung gemäß § 9 StBVV</b></p>
<p>Sehr geehrte Damen und Herren,<br>für unsere Tätigkeit im Zusammenhang mit Ihren steuerlichen Angelegenheiten ${jahr} erlauben wir uns, wie folgt abzurechnen:</p>
<table><tr><th></th><th>Gegenstand der Tätigkeit</th><th class="r">Gegenstandswert</th><th class="r">Satz</th><th>Tab.</th><th class="r">Betrag €</th></tr>${zeilen}
<tr class="sum strich"><td></td><td colspan="4">Summe der Gebühren und Auslagen</td><td class="r">${betrag(s.netto)}</td></tr>
<tr class="sum"><td></td><td colspan="4">zuzüglich 19 % Umsatzsteuer (§ 15 StBVV)</td><td class="r">${betrag(s.steuer)}</td></tr>
<tr class="sum strich"><td></td><td colspan="4"><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)}</b></td></tr>
${vorschuss ? `<tr class="sum"><td></td><td colspan="4">abzüglich Vorschuss gemäß § 8 StBVV, gezahlt am ${tageNach(d, -r.zahl(40, 120))}</td><td class="r">-${betrag(vorschuss)}</td></tr>
<tr class="sum strich"><td></td><td colspan="4"><b>Noch zu zahlen</b></td><td class="r"><b>${betrag(s.zahlbetrag)}</b></td></tr>` : ''}</table>
<p>Wir bitten um Ausgleich innerhalb von 10 Tagen auf das unten genannte Konto. Sofern Sie am SEPA-Lastschriftverfahren teilnehmen, ziehen wir den Betrag zum Fälligkeitstermin ein.</p>
<p>Mit freundlichen Grüßen<br><br>${esc(k.berater[0].split(',')[0])}</p>
<div class="fuss"><div>${esc(k.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}</div>
<div>Zuständige Kammer: Steuerberaterkammer ${esc(k.kammer)}<br>Berufsrechtliche Regelungen: StBerG, BOStB, StBVV<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Deutsche Bank AG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'steuerberater', beleg };

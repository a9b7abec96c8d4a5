import { betrag, esc, fussBank, runden, seite } from './grund.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';
import { sollFrei } from './pos_hilfe.mjs';

// A planner's or builder's cumulative partial invoice ("3. Abschlagsrechnung",
// "Schlussrechnung"): everything done so far as items (work stages with the
// stage's share of the fee and the share done, work by the hour, a flat
// ancillary charge as a percentage of the fee), subtotals among them ("Honorar
// Grundleistungen", "Summe der erbrachten Leistungen, netto"), then the
// earlier partial invoices deducted with their net amounts before VAT, the
// net invoice amount, VAT and gross; the deductions as rows of the table or
// in the block of sums under it, signed or not. Some take a payment on
// account off the gross amount after that. The truth gives each deduction
// before VAT as an item of negative amount, as the other layouts give
// allowances on the whole invoice (pos_garten, pos_moebel).
const PHASEN = [['Grundlagenermittlung', 2], ['Vorplanung', 7], ['Entwurfsplanung', 15], ['Genehmigungsplanung', 3],
  ['Ausführungsplanung', 25], ['Vorbereitung der Vergabe', 10], ['Mitwirkung bei der Vergabe', 4], ['Objektüberwachung', 32],
  ['Objektbetreuung', 2]];
const STUNDEN = ['Bauherrenbesprechungen', 'Besondere Leistungen Bestandsaufnahme', 'Mehraufwand Umplanung Dachgeschoss',
  'Teilnahme an Gemeinderatssitzungen'];
const BUEROS = [['Architektur', 'Architekten'], ['Tragwerksplanung', 'Ingenieurbüro'], ['Technische Gebäudeausrüstung', 'Planungsbüro']];
const BAU = [['Baustelleneinrichtung', '', 'psch', 180000, 420000], ['Erdaushub Baugrube', 'm³', 'mass', 1850, 2900],
  ['Stahlbeton Bodenplatte C25/30', 'm³', 'mass', 21500, 26800], ['Mauerwerk KS 17,5 cm', 'm²', 'mass', 4650, 5900],
  ['Stahlbetondecke d = 20 cm', 'm²', 'mass', 8900, 11200], ['Regiestunden Facharbeiter', 'Std.', 'std', 5200, 6400],
  ['Abdichtung erdberührter Bauteile', 'm²', 'mass', 2800, 3900], ['Schalung Stützen', 'm²', 'mass', 3600, 4800]];
const prozentText = (p) => `${String(p).replace('.', ',')} %`;
const mengeText = (m) => String(m).replace('.', ',');

// A builder's table of quantities done so far, with a subtotal after the shell work.
function bauPosten(re, r) {
  const frei = [...BAU];
  const n = r.zahl(4, 6);
  re.positionen = [];
  for (let i = 0; i < n; i++) {
    const [text, einheit, art, von, bis] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const preis = r.zahl(von, bis);
    if (art === 'psch') re.positionen.push(posten({ text, preis, satz: 19, art: 'stufe' }));
    else re.positionen.push(posten({ text, menge: art === 'std' ? r.zahl(8, 60) : r.zahl(120, 4000) / 10, einheit, preis, satz: 19, art: 'stufe' }));
  }
  re.zwischenNach = r.zahl(2, n - 1);
  re.grund = re.positionen.slice(0, re.zwischenNach).reduce((s, p) => s + p.netto, 0);
}

function anpassen(re, r) {
  re.bau = r.ja(0.35);
  if (re.bau) bauPosten(re, r);
  else planerPosten(re, r);
  re.erbracht = re.positionen.reduce((s, p) => s + p.netto, 0);
  const anzahl = r.zahl(1, 3);
  re.abschlaege = [];
  let bisher = 0;
  for (let i = 0; i < anzahl; i++) {
    const netto = Math.floor((re.erbracht * r.zahl(18, 28)) / 100 / 10000) * 10000;
    if (netto <= 0 || bisher + netto >= re.erbracht) break;
    bisher += netto;
    const datum = `${String(r.zahl(1, 28)).padStart(2, '0')}.${String(r.zahl(1, 12)).padStart(2, '0')}.${Number(re.datum.iso.slice(0, 4)) - 1}`;
    re.abschlaege.push({ nr: i + 1, datum, netto });
  }
  const wort = r.wahl(['abzüglich', 'abzgl.', './.']);
  for (const a of re.abschlaege) {
    a.text = `${wort} ${a.nr}. Abschlagsrechnung vom ${a.datum}, netto`;
    re.positionen.push(posten({ text: a.text, netto: -a.netto, satz: 19, art: 'abzug' }));
  }
  abschliessen(re);
  re.titel = re.abschlaege.length && r.ja(0.3) ? 'Schlussrechnung' : `${re.abschlaege.length + 1}. Abschlagsrechnung`;
  // Some pay part of the invoice ahead (a payment on account): taken off the gross amount only.
  if (r.ja(0.3)) {
    re.bezahltBrutto = Math.floor((re.brutto * r.zahl(10, 30)) / 100 / 10000) * 10000;
    if (re.bezahltBrutto > 0) re.zahlbetrag = re.brutto - re.bezahltBrutto;
  }
}

function planerPosten(re, r) {
  const honorar = r.zahl(40, 180) * 1000 * 100;  // the whole fee in cents
  const ab = r.zahl(0, 2);
  const stufen = PHASEN.slice(ab, ab + r.zahl(3, 5));
  re.positionen = stufen.map(([name, anteil], i) => {
    const erbracht = i < stufen.length - 1 ? 100 : r.wahl([25, 40, 50, 60, 75]);
    return posten({ text: `LPH ${ab + i + 1} ${name}`, preis: runden((honorar * anteil * erbracht) / 10000), satz: 19, anteil, erbracht, art: 'stufe' });
  });
  re.grund = re.positionen.reduce((s, p) => s + p.netto, 0);
  if (r.ja(0.6)) {
    const s = r.zahl(4, 30) / 2;
    const satz = r.wahl([8500, 9500, 11000]);
    const text = r.wahl(STUNDEN);
    re.positionen.push(posten({ text, menge: s, einheit: 'Std.', preis: satz, satz: 19, art: 'stunden', druck: `${text}, ${String(s).replace('.', ',')} Std. à ${betrag(satz)} €` }));
  }
  if (r.ja(0.7)) {
    const p = r.wahl([3, 5, 6]);
    re.positionen.push(posten({ text: `Nebenkosten pauschal ${p} % des Honorars`, preis: runden((re.grund * p) / 100), satz: 19, art: 'neben' }));
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [fach, art] = re.bau ? ['Hoch- und Tiefbau', 'Bauunternehmung'] : r.wahl(BUEROS);
  const stufen = re.positionen.filter((p) => p.art === 'stufe');
  const weitere = re.positionen.filter((p) => p.art === 'stunden' || p.art === 'neben');
  const abzuege = re.positionen.filter((p) => p.art === 'abzug');
  // The deductions as rows of the table, or in the block of sums under it.
  const imBlock = r.ja(0.5);
  // Some print the deductions without a sign: their word takes them off.
  const minus = r.ja(0.3) ? '' : '-';
  const spalten = re.bau ? 6 : 4;
  const zeile = (zellen, klasse = '') => `<tr${klasse ? ` class="${klasse}"` : ''}>${zellen.map((z, i) => `<td${i ? ' class="r"' : ''}>${z}</td>`).join('')}</tr>`;
  const nurBetrag = (text, b, klasse) => zeile([esc(text), ...Array(spalten - 2).fill(''), b], klasse);
  const zwischen = re.bau ? r.wahl(['Zwischensumme Rohbau', 'Summe Titel 1']) : r.wahl(['Honorar Grundleistungen', 'Zwischensumme Grundleistungen', 'Summe Leistungsphasen']);
  const gesamt = r.wahl(['Summe der erbrachten Leistungen, netto', 'Gesamtleistung bisher netto', 'Summe erbrachte Leistungen netto']);
  const posten = re.bau
    ? stufen.map((p, i) => zeile([esc(p.text), p.menge === '' ? '' : mengeText(p.menge), p.menge === '' ? 'psch' : esc(p.einheit), p.menge === '' ? '' : betrag(p.preis), betrag(p.netto)].map((z, j) => (j === 0 ? `${i + 1}. ${z}` : z))))
    : stufen.map((p) => zeile([esc(p.text), prozentText(p.anteil), prozentText(p.erbracht), betrag(p.netto)]));
  if (re.bau) posten.splice(re.zwischenNach, 0, nurBetrag(zwischen, betrag(re.grund), 'zw'));
  else posten.push(nurBetrag(zwischen, betrag(re.grund), 'zw'));
  const rows = [
    ...posten,
    ...weitere.map((p) => nurBetrag(p.druck ?? p.text, betrag(p.netto))),
    ...(imBlock ? [] : [nurBetrag(gesamt, betrag(re.erbracht), 'fett'), ...abzuege.map((p) => nurBetrag(p.text, `${minus}${betrag(-p.netto)}`))]),
  ].join('');
  const kopf = re.bau
    ? '<th>Pos. Leistung</th><th class="r">Menge</th><th class="r">Einheit</th><th class="r">EP €</th><th class="r">GP €</th>'
    : '<th>Leistung</th><th class="r">Anteil Honorar</th><th class="r">erbracht</th><th class="r">Betrag €</th>';
  const summe = (text, b, fett = false) => `<tr><td>${fett ? `<b>${text}</b>` : text}</td><td class="r">${fett ? `<b>${b} €</b>` : `${b} €`}</td></tr>`;
  const steuer = re.steuern[0];
  const block = [
    ...(imBlock ? [summe(gesamt, betrag(re.erbracht)), ...abzuege.map((p) => summe(esc(p.text), `${minus}${betrag(-p.netto)}`))] : []),
    summe(r.wahl(['Rechnungsbetrag netto', 'Nettobetrag dieser Rechnung', 'Netto']), betrag(re.netto)),
    summe(`zzgl. ${steuer.satz} % ${r.wahl(['USt', 'MwSt.', 'Umsatzsteuer'])}`, betrag(steuer.steuer)),
    summe(re.bezahltBrutto ? 'Rechnungsbetrag brutto' : r.wahl(['Rechnungsbetrag brutto', 'Zahlbetrag', 'Gesamtbetrag']), betrag(re.brutto), !re.bezahltBrutto),
    ...(re.bezahltBrutto
      ? [summe(r.wahl(['abzüglich bereits gezahlt (brutto)', 'abzgl. Vorauszahlung vom ' + re.datum.de]), `-${betrag(re.bezahltBrutto)}`), summe(r.wahl(['Noch zu zahlen', 'Restbetrag']), betrag(re.zahlbetrag), true)]
      : []),
  ].join('');
  return seite(
    `${ZAHLEN}td:first-child { white-space: nowrap; } .adr { margin: 10mm 0 8mm 0; } .zw td { font-style: italic; border-top: 1px solid #bbb; } .fett td { font-weight: bold; border-top: 1px solid #444; }
     .summen { width: 120mm; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between;border-bottom:1px solid #333;padding-bottom:2mm"><div><b style="font-size:14pt">${esc(v.name)}</b><div class="klein">${art} · ${fach}</div></div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<h1>${re.titel}</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>${re.bau ? 'Bauvorhaben' : 'Projekt'}: ${r.wahl(['Neubau Kita Am Weiher', 'Sanierung Rathaus Nordflügel', 'Wohnanlage Lindenhof, 24 WE'])}<br>
Leistungsstand zum ${re.datum.de}, ${re.bau ? 'Bauvertrag' : 'Honorar nach Vertrag'} vom ${String(r.zahl(1, 28)).padStart(2, '0')}.0${r.zahl(1, 9)}.${Number(re.datum.iso.slice(0, 4)) - 2}</p>
<table><tr>${kopf}</tr>
${rows}</table>
<table class="summen">${block}</table>
<p>Zahlbar innerhalb von 21 Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'abschlag_kumuliert', html, anpassen, soll: sollFrei, nummer: (r) => `${r.zahl(2023, 2025)}-${r.zahl(100, 999)}`, satz: { anzahl: [2, 3], art: 'leistung' } };

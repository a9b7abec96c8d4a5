// A security service's monthly invoice for guarding a site: the firm's name in
// a dark band with a framed emblem and the licence line under it, the
// invoice data in a grey panel at the right ("Rechnungs-Nr.", "Datum",
// "Kunden-Nr.", "Objekt", "Leistungszeitraum"); the guard hours by shift in
// the columns "Pos. | Leistung | Menge | Einheit | Preis/Einheit € | Gesamt €",
// hours with two decimals; night, Sunday and holiday surcharges as rows of
// their own at a rate per hour; patrol checks and alarm call-outs by count;
// large sites billed week by week; sometimes a payment on account deducted
// after the gross; the guarding licence named in the footer.
import { datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const FIRMEN = [
  { name: 'Nordwall Sicherheitsdienste GmbH', kurz: 'NORDWALL', zeile: 'Sicherheitsdienste · Objektschutz · Revierdienst', farbe: '#1f2a44' },
  { name: 'Objektschutz Kaya & Brandl GmbH', kurz: 'KAYA & BRANDL', zeile: 'Objektschutz · Empfangsdienst · Baustellenbewachung', farbe: '#3b3b3b' },
  { name: 'Rheinwacht Sicherheit und Service GmbH', kurz: 'RHEINWACHT', zeile: 'Ihr Partner für Sicherheit seit 1994', farbe: '#0d3b2e' },
];
const KUNDEN = [
  ['Logistikzentrum Elbtal GmbH', 'Lager Elbtal, Tor 3'], ['Einkaufszentrum Mühlenhof Verwaltungs GmbH', 'EKZ Mühlenhof'],
  ['Bauprojekt Hafenkante GmbH & Co. KG', 'Baustelle Hafenkante, Baufeld B'], ['Messe- und Kongresszentrum Weserbogen GmbH', 'Halle 2 und Freigelände'],
  ['Solarpark Heidegrund GmbH', 'Solarpark Heidegrund'],
];
const FEIERTAGE = ['Ostermontag', 'Pfingstmontag', 'Tag der Deutschen Einheit', 'Christi Himmelfahrt', '1. Mai'];

const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`;
  const [kunde, objekt] = r.wahl(KUNDEN);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  // The month before the invoice's date is billed.
  const [j, m] = d.iso.split('-').map(Number);
  const bj = m === 1 ? j - 1 : j;
  const bm = m === 1 ? 12 : m - 1;
  const tage = new Date(Date.UTC(bj, bm, 0)).getUTCDate();
  const von = `01.${String(bm).padStart(2, '0')}.${bj}`;
  const bis = `${tage}.${String(bm).padStart(2, '0')}.${bj}`;
  const satz = r.zahl(2150, 2890);
  const proWoche = i === 1 || i === 3;
  const positionen = [];
  const neu = (text, menge, einheit, preis) => positionen.push({ text, menge, einheit, preis, netto: runden(menge * preis), satz: 19 });
  const wochen = proWoche ? [1, 2, 3, 4, 5].map((w) => `KW ${String(((bm - 1) * 4 + w) % 52 || 52).padStart(2, '0')}`) : [''];
  let nacht = 0;
  for (const w of wochen) {
    const tag = proWoche ? r.zahl(6, 7) * 12 : tage * 12 - r.zahl(0, 4) * 12;
    const na = proWoche ? 7 * 12 : tage * 12;
    neu(`Objektschutz Tagdienst 06:00–18:00 Uhr${w ? `, ${w}` : ''}`, tag, 'Std.', satz);
    neu(`Objektschutz Nachtdienst 18:00–06:00 Uhr${w ? `, ${w}` : ''}`, na, 'Std.', satz);
    nacht += na;
  }
  const nz = r.wahl([10, 25]);
  neu(`Nachtzuschlag ${nz} % (22:00–06:00 Uhr)`, (nacht * 8) / 12, 'Std.', runden((satz * nz) / 100));
  const sonntage = proWoche ? 5 : r.zahl(4, 5);
  neu('Sonntagszuschlag 50 %', sonntage * 24, 'Std.', runden(satz / 2));
  if (r.ja(0.6)) neu(`Feiertagszuschlag 100 % (${r.wahl(FEIERTAGE)})`, 24, 'Std.', satz);
  if (r.ja(0.7)) neu('Revierkontrolle mit Schließdienst', r.zahl(20, 62), 'Kontr.', r.zahl(9, 19) * 100 + r.wahl([0, 50]));
  if (i !== 0 && r.ja(0.7)) neu('Alarmverfolgung / Intervention inkl. Anfahrt', r.zahl(1, 4), 'Einsatz', r.zahl(55, 95) * 100);
  if (i === 4) neu('Einweisung Ersatzpersonal', r.zahl(2, 6), 'Std.', satz);
  const vorab = summen(positionen);
  const abschlag = i === 2 || i === 4 ? Math.floor(vorab.brutto / 2 / 10000) * 10000 : 0;
  const s = summen(positionen, { abzug: abschlag });
  const nummer = `RE-${bj}${String(bm).padStart(2, '0')}-${r.zahl(100, 999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };

  const zeilen = positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, 2)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(100000, 999999)}`;
  const bank = r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank AG']);
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.6pt; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.band { background: ${f.farbe}; color: #fff; margin: -15mm -20mm 0 -25mm; padding: 8mm 20mm 5mm 25mm; display: flex; align-items: center; }
.schild { border: 2px solid #fff; width: 13mm; height: 15mm; border-radius: 0 0 7mm 7mm; margin-right: 5mm; text-align: center; font-size: 14pt; font-weight: bold; line-height: 14mm; }
.band b { font-size: 18pt; letter-spacing: 1px; display: block; } .band span { font-size: 7.5pt; }
.lizenz { font-size: 7pt; color: #555; margin-top: 1.5mm; }
.adr { margin-top: 14mm; line-height: 1.45; width: 85mm; height: 35mm; } .absender { font-size: 6.5pt; text-decoration: underline; margin-bottom: 2mm; }
.panel { position: absolute; right: 20mm; top: 44mm; width: 74mm; background: #eef0f3; padding: 2mm 3mm; } .panel td { padding: 0.5mm 1mm; }
thead th { background: ${f.farbe}; color: #fff; font-size: 8pt; border: 0; } tbody td { border-bottom: 1px solid #ddd; padding: 1mm 1.2mm; }
`,
    `<div class="blatt">
<div class="band"><div class="schild">${esc(f.kurz[0])}</div><div><b>${esc(f.kurz)}</b><span>${esc(f.zeile)}</span></div></div>
<div class="lizenz">Bewachungsunternehmen nach § 34a GewO · zertifiziert nach DIN 77200-1 · Notruf-Leitstelle 24/7: ${tel}</div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Facility Management<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="panel"><tr><td>Rechnungs-Nr.</td><td class="r"><b>${nummer}</b></td></tr><tr><td>Datum</td><td class="r">${d.de}</td></tr><tr><td>Kunden-Nr.</td><td class="r">K${r.zahl(1000, 9999)}</td></tr>
<tr><td>Objekt</td><td class="r">${esc(objekt)}</td></tr><tr><td>Leistungszeitraum</td><td class="r">${von} – ${bis}</td></tr></table>
<h1>Rechnung</h1>
<p>Sehr geehrte Damen und Herren,<br>für die im ${MONATE[bm - 1]} ${bj} erbrachten Bewachungsleistungen gemäß Bewachungsvertrag vom ${tageNach({ iso: `${bj - 1}-0${r.zahl(1, 9)}-15` }, 0)} berechnen wir:</p>
<table><thead><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis/Einheit €</th><th class="r">Gesamt €</th></tr></thead><tbody>${zeilen}</tbody></table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr>
${abschlag ? `<tr><td>abzgl. Abschlagszahlung vom ${tageNach(d, -18)}</td><td class="r">-${betrag(abschlag)} €</td></tr><tr><td><b>Zahlbetrag</b></td><td class="r"><b>${betrag(s.zahlbetrag)} €</b></td></tr>` : ''}</table>
<p>Die Stundennachweise (Wachbuch) liegen dieser Rechnung als Anlage bei. Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Tel. ${tel}</div>
<div>Erlaubnis nach § 34a GewO erteilt<br>durch die Stadt ${esc(ort)}<br>HRB ${r.zahl(1000, 39999)} · AG ${esc(ort)}</div>
<div>USt-IdNr. ${ust}<br>${esc(bank)}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'sicherheit', beleg };

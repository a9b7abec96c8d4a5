// A trade association's yearly contribution invoice to a member firm: the
// association's name centred or at the left with its seal colour, the member
// number beside the invoice number; the contribution itself outside VAT (a
// basic contribution, a contribution by the number of employees or by the
// payroll in per mille of a printed sum as an amount only, a levy passed on
// to the federal association), beside it services at 7 % (the association's
// journal) and 19 % (the wage-agreement and legal service, a seminar
// voucher); a rate column ("0 %", "7 %", "19 %") or a letter explained under
// the table; sometimes last year's contribution corrected as a negative line;
// payment in two instalments or by direct debit; one association prints
// only its tax number.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const VERBAENDE = [
  { name: 'Fachverband Garten-, Landschafts- und Sportplatzbau Mittelland e.V.', kurz: 'FGL Mittelland', farbe: '#558b2f', datum: 'de', spalte: 'satz', ust: true, ort: 'Hannover', plz: '30159' },
  { name: 'Hotel- und Gaststättenverband Seetal e.V.', kurz: 'HGV Seetal', farbe: '#8d6e63', datum: 'lang', spalte: 'buchstabe', ust: false, ort: 'Konstanz', plz: '78462' },
  { name: 'Unternehmerverband Metall und Elektro Ostholm e.V.', kurz: 'UVME Ostholm', farbe: '#37474f', datum: 'iso', spalte: 'satz', ust: true, ort: 'Kiel', plz: '24103' },
];

function beleg(r, i) {
  const v = VERBAENDE[[0, 1, 2, 1, 0][i]];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Klinikum|Sportverein/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const jahr = Number(d.iso.slice(0, 4)) + (d.iso.slice(5, 7) > '10' ? 1 : 0);
  const positionen = [];
  const zeilen = [];
  const schluessel = { 0: 'N', 7: 'E', 19: 'V' };
  const zeile = (text, menge, einheit, preis, satz, zeigeMenge = true, stellen = 0) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    const st = v.spalte === 'satz' ? `${satz} %` : schluessel[satz];
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${zeigeMenge ? dezimal(menge, stellen) : ''}</td><td>${zeigeMenge ? einheit : ''}</td><td class="r">${zeigeMenge ? betrag(preis) : ''}</td><td class="r">${betrag(p.netto)}</td><td class="c">${st}</td></tr>`);
  };
  zeile(`Grundbeitrag ${jahr}`, 1, '', r.wahl([24000, 36000, 48000, 62000]), 0, false);
  const besch = r.zahl(4, 140);
  if (v.spalte === 'buchstabe') zeile(`Beitrag nach Betriebsgröße (${r.wahl(['Sitzplätze', 'Gästebetten'])} lt. Meldung)`, r.zahl(20, 260), 'Stk.', r.wahl([150, 180, 225]), 0);
  else zeile(`Zusatzbeitrag je Beschäftigten (Stand 31.12.${jahr - 1})`, besch, 'Besch.', r.wahl([1200, 1650, 2100]), 0);
  if (v.kurz !== 'HGV Seetal') {
    const lohn = r.zahl(180, 6400) * 1000 * 100;
    const pm = r.wahl([0.5, 0.8, 1.2]);
    zeile(`Umlage Berufsbildung ${dezimal(pm, 1)} ‰ der Bruttolohnsumme ${jahr - 1} (${betrag(lohn)} €)`, 1, '', Math.round((lohn * pm) / 1000), 0, false);
  }
  zeile(`Weitergeleiteter Beitrag ${r.wahl(['Bundesverband', 'Dachverband', 'Landesverband'])} ${jahr}`, 1, '', r.wahl([6500, 9800, 12000]), 0, false);
  zeile(`Verbandszeitschrift „${r.wahl(['Grün im Betrieb', 'Gastgeber aktuell', 'M+E Report'])}“, Jahresbezug`, r.zahl(1, 3), 'Abo', r.wahl([3600, 4200, 4800]), 7);
  if (r.ja(0.7)) zeile('Tarif- und Rechtsberatung, Servicepauschale', 1, 'Jahr', r.wahl([9500, 12000, 18000]), 19);
  if (i === 2 || i === 4) zeile(`Seminargutschein (${r.zahl(1, 3)} Teilnehmer)`, 1, 'psch', r.wahl([19000, 24500]), 19);
  if (i === 1 || i === 3) zeile(`Korrektur Beitrag ${jahr - 1} nach Meldung der Betriebsgröße`, 1, '', -r.wahl([4200, 6750, 9000]), 0, false);
  const s = summen(positionen);
  const nummer = [`B${jahr}-${r.zahl(10000, 99999)}`, `${r.zahl(1000, 9999)}/${String(jahr).slice(2)}`, `BR ${r.zahl(100000, 999999)}`][VERBAENDE.indexOf(v)];
  const mitglied = `${r.zahl(100, 9999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ...(v.ust ? { ustIdNr: ust } : {}) }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuerZeilen = s.steuern.filter((t) => t.satz > 0).map((t) => `<tr><td>zzgl. ${t.satz} % USt auf ${betrag(t.basis)} €</td><td class="r">${betrag(t.steuer)} €</td></tr>`);
  const frei = s.steuern.find((t) => t.satz === 0);
  const rate = Math.round(s.brutto / 2);
  const zahlung = i % 2
    ? `<p>Der Betrag wird zum ${datumsform(tageNach(d, 14), v.datum)} von Ihrem Konto DE•• •••• •••• •••• ••${r.zahl(10, 99)} ${r.zahl(10, 99)} abgebucht (Mandatsreferenz M-${mitglied}, Gläubiger-ID DE${r.zahl(10, 99)}ZZZ0000${r.zahl(1000000, 9999999)}).</p>`
    : `<p>Bitte zahlen Sie in zwei Raten: ${betrag(rate)} € bis ${datumsform(tageNach(d, 21), v.datum)} und ${betrag(s.brutto - rate)} € bis 15.09.${jahr}, jeweils unter Angabe der Rechnungs- und Mitgliedsnummer.</p>`;
  const html = `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Beitragsrechnung</title><style>
@page { size: A4; margin: 0; } * { box-sizing: border-box; } body { margin: 0; font-family: ${v.kurz === 'HGV Seetal' ? "'DejaVu Serif', serif" : "'DejaVu Sans', sans-serif"}; font-size: 8.8pt; color: #111; }
.blatt { position: relative; width: 210mm; min-height: 297mm; padding: 14mm 20mm 28mm 25mm; } .kopf { ${v.kurz === 'HGV Seetal' ? 'text-align: center;' : 'display: flex; justify-content: space-between; align-items: center;'} border-bottom: 2pt solid ${v.farbe}; padding-bottom: 2mm; }
.kopf b { font-size: 17pt; color: ${v.farbe}; letter-spacing: 0.5pt; } .kopf small { display: block; font-size: 7.5pt; } .oben { display: flex; justify-content: space-between; margin-top: 10mm; } .adr { line-height: 1.45; } .abs { font-size: 6.3pt; margin-bottom: 2mm; color: #444; }
.ref td { padding: 0.3mm 1.5mm; } table { border-collapse: collapse; width: 100%; } h1 { font-size: 12.5pt; margin: 8mm 0 3mm; } .pos th { text-align: left; border-bottom: 1pt solid ${v.farbe}; padding: 1mm 1.5mm; font-size: 8pt; }
.pos td { padding: 1.1mm 1.5mm; border-bottom: 0.4pt dotted #777; vertical-align: top; } .r { text-align: right !important; white-space: nowrap; } .c { text-align: center; } .summen { width: 92mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.7mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 1pt solid #111; }
.klein { font-size: 7pt; color: #333; } .fuss { position: absolute; left: 25mm; right: 20mm; bottom: 9mm; font-size: 6.8pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }
</style></head><body><div class="blatt">
<div class="kopf"><div><b>${esc(v.kurz)}</b><small>${esc(v.name)}</small></div>${v.kurz === 'HGV Seetal' ? '' : `<div class="klein">${esc(r.wahl(STRASSEN))} ${r.zahl(1, 40)}<br>${v.plz} ${esc(v.ort)}</div>`}</div>
<div class="oben"><div class="adr"><div class="abs">${esc(v.name)} · ${v.plz} ${esc(v.ort)}</div>Mitglied<br>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['29525 Uelzen', '24103 Kiel', '78462 Konstanz', '30159 Hannover'])}</div>
<table class="ref" style="width:66mm"><tr><td>Rechnungs-Nr.</td><td>${nummer}</td></tr><tr><td>Mitglieds-Nr.</td><td>${mitglied}</td></tr><tr><td>Datum</td><td>${datumsform(d, v.datum)}</td></tr><tr><td>Beitragsjahr</td><td>${jahr}</td></tr></table></div>
<h1>Beitragsrechnung ${jahr}</h1>
<p>Sehr geehrte Damen und Herren,<br>gemäß Beitragsordnung in der Fassung vom ${r.zahl(1, 28)}.${r.zahl(1, 12)}.${jahr - r.zahl(1, 4)} berechnen wir Ihnen für das Jahr ${jahr}:</p>
<table class="pos"><tr><th>Bezeichnung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">je €</th><th class="r">Betrag €</th><th class="c">${v.spalte === 'satz' ? 'USt' : 'St.'}</th></tr>${zeilen.join('')}</table>
${v.spalte === 'buchstabe' ? '<p class="klein">St.: N = nicht steuerbarer Mitgliedsbeitrag · E = 7 % USt · V = 19 % USt</p>' : ''}
<table class="summen"><tr><td>Summe</td><td class="r">${betrag(s.positionsSumme)} €</td></tr>${frei ? `<tr><td>davon nicht steuerbar (echter Mitgliedsbeitrag)</td><td class="r">${betrag(frei.summe)} €</td></tr>` : ''}${steuerZeilen.join('')}<tr class="e"><td>${r.wahl(['Rechnungsbetrag', 'Gesamtbetrag', 'Zu zahlen'])}</td><td class="r">${betrag(s.brutto)} €</td></tr></table>
${zahlung}
<p class="klein">Mitgliedsbeiträge sind als Betriebsausgaben abzugsfähig. Der Beitrag ist nicht umsatzsteuerbar, soweit er nicht auf Einzelleistungen entfällt.</p>
<div class="fuss"><div>${esc(v.name)}<br>Vereinsregister ${esc(v.ort)} VR ${r.zahl(100, 9999)}</div><div>Hauptgeschäftsführer: ${esc(r.wahl(['Dr. Till Amsel', 'Ines Berkemeyer', 'Marco Sturm']))}<br>${v.ust ? `USt-IdNr. ${ust}` : `Steuernummer ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`}</div><div>${esc(r.wahl(['Sparkasse', 'Deutsche Bank', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div></body></html>`;
  return { html, soll: wahrheit(re) };
}

export default { name: 'verbandsbeitrag', beleg };

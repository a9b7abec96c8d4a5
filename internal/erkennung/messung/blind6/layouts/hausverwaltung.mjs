// A property management firm's invoice to an owners' association or a
// landlord, written as a letter: a serif letterhead with the firm's name left
// and its membership line under it, place and date right above the subject,
// the number in the subject ("Rechnung Nr. 2025-0412 – Verwaltervergütung
// 2. Quartal 2025"), the property with its object number in a line of its
// own, a salutation and a sentence before the table; the management fee per
// dwelling or parking unit for the quarter (the monthly rate in the text),
// special services by the hour with their date, a rent-management fee as a
// per cent of the rents collected printed with its amount only, postage and
// copies at 19 %, court and land-registry fees passed on without VAT in the
// rate column as "0"; amounts with "EUR" before them; the sum debited from the
// association's account by agreement (no account printed), or, for a
// landlord, the amount set off against the rents already paid over.
import { datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const FIRMEN = [
  { name: 'Haus- und Grundbesitzverwaltung Treuwert GmbH', kurz: 'TREUWERT', verband: 'Mitglied im Verband der Immobilienverwalter' },
  { name: 'Immobilienverwaltung Oltmanns & Reich OHG', kurz: 'Oltmanns & Reich', verband: 'WEG- und Mietverwaltung seit 1994' },
  { name: 'Kerstin Albrecht Hausverwaltung e.K.', kurz: 'Albrecht Hausverwaltung', verband: 'zertifizierte Verwalterin nach § 26a WEG' },
];
const OBJEKTE = ['Lindenstraße 12–14', 'Am Stadtgraben 3', 'Parkallee 88', 'Wiesenweg 5a–5d', 'Hafenblick 21'];
const SONDER = ['Teilnahme an außerordentlicher Eigentümerversammlung', 'Begleitung Sachverständiger, Feuchteschaden Keller',
  'Einholung von drei Angeboten Dachsanierung', 'Abwicklung Versicherungsschaden Leitungswasser', 'Ortstermin mit Handwerkern, Heizungsausfall'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Ballindamm', 'Königstraße', 'Marktplatz', 'Theaterstraße'])} ${r.zahl(1, 40)}`;
  const objekt = r.wahl(OBJEKTE);
  const weg = i !== 2;
  const kunde = weg ? `WEG ${objekt}` : r.wahl(['Dr. Jens Mahlke', 'Erbengemeinschaft Schröder', 'Grundstücksgesellschaft Möller GbR']);
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const monat = Number(d.iso.slice(5, 7));
  const quartal = Math.floor((monat - 1) / 3) + 1;
  const jahr = d.iso.slice(0, 4);
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, satz = 19, nurBetrag = false) => {
    const p = { text, menge, einheit: nurBetrag ? undefined : einheit, preis, netto: runden(menge * preis), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r">${nurBetrag ? '' : dezimal(menge, Number.isInteger(menge) ? 0 : 2)}</td><td>${nurBetrag ? '' : einheit}</td><td class="r">${nurBetrag ? '' : `EUR ${betrag(preis)}`}</td><td class="c">${satz}</td><td class="r">EUR ${betrag(p.netto)}</td></tr>`);
  };
  if (weg) {
    const monatlich = r.zahl(2400, 3400);
    zeile(`Verwaltervergütung ${quartal}. Quartal ${jahr}, Wohneinheiten (3 Monate à EUR ${betrag(monatlich)})`, r.zahl(6, 48), 'WE', 3 * monatlich);
    if (r.ja(0.7)) zeile(`Verwaltervergütung ${quartal}. Quartal ${jahr}, Tiefgaragenstellplätze`, r.zahl(4, 30), 'Stpl.', 3 * r.wahl([300, 350, 450]));
  } else {
    const soll = r.zahl(600000, 2400000);
    const satz = r.wahl([4, 5, 6]);
    zeile(`Mietverwaltung ${quartal}. Quartal ${jahr}: ${satz} % der vereinnahmten Mieten (EUR ${betrag(soll)})`, 1, '', runden((soll * satz) / 100), 19, true);
    zeile('Mieterwechsel Whg. 3 OG links inkl. Übergabeprotokoll', 1, 'Psch.', r.wahl([15000, 19500, 25000]));
  }
  const sonder = [...SONDER];
  for (let n = [1, 0, 1, 3, 2][i]; n > 0; n--) {
    zeile(`Sonderleistung am ${tageNach(d, -r.zahl(5, 80))}: ${sonder.splice(r.zahl(0, sonder.length - 1), 1)[0]}`, r.zahl(2, 16) / 4, 'Std.', r.wahl([6500, 7200, 8500]));
  }
  if (r.ja(0.7)) zeile('Porto, Kopien und Versand Einladungen (Auslagen lt. Aufstellung)', 1, '', r.zahl(1800, 9800), 19, true);
  if (i === 3 || i === 4) zeile(`Gebühr Grundbuchamt, Grundbuchauszug, verauslagt`, r.zahl(1, 3), 'Stk.', 1000, 0);
  if (i === 4) zeile('Gerichtskostenvorschuss Beschlussklage, verauslagt', 1, '', r.zahl(20000, 80000), 0, true);
  const s = summen(positionen);
  const nummer = `${jahr}-${String(r.zahl(1, 1999)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuerZeilen = s.steuern.map((t) => (t.satz
    ? `<tr><td>zzgl. ${t.satz} % Umsatzsteuer auf EUR ${betrag(t.basis)}</td><td class="r">EUR ${betrag(t.steuer)}</td></tr>`
    : `<tr><td>durchlaufende Posten (0 %) EUR ${betrag(t.basis)}</td><td class="r">EUR 0,00</td></tr>`)).join('');
  const schluss = weg
    ? 'Der Rechnungsbetrag wird vereinbarungsgemäß dem Bewirtschaftungskonto der Gemeinschaft belastet. Bitte nehmen Sie keine Überweisung vor.'
    : `Den Rechnungsbetrag verrechnen wir mit der Mietabrechnung ${quartal}. Quartal ${jahr}; ein etwaiger Ausgleich erfolgt auf unser unten genanntes Konto.`;
  const html = seite(
    `body { font-family: 'DejaVu Serif', serif; font-size: 9pt; color: #222; }
.fuss { font-family: 'DejaVu Sans', sans-serif; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.kopf { border-bottom: 0.6px solid #7a5c2e; padding-bottom: 2mm; } .kopf b { font-size: 17pt; color: #7a5c2e; font-weight: normal; letter-spacing: 1px; } .kopf span { display: block; font-size: 7.5pt; color: #777; font-style: italic; }
.adr { margin-top: 12mm; line-height: 1.5; height: 34mm; width: 85mm; } .absender { font-size: 5.8pt; white-space: nowrap; margin-bottom: 2mm; color: #777; }
.ort { text-align: right; margin: 2mm 0 5mm 0; } .betreff { font-weight: bold; margin-bottom: 1mm; } .objekt { margin-bottom: 4mm; color: #555; }
th { font-size: 7.5pt; border-bottom: 0.6px solid #7a5c2e; font-weight: normal; color: #7a5c2e; } td { padding: 1mm 1mm; border-bottom: 0.3px dotted #bbb; } .c { text-align: center; }
td:nth-child(4), td:nth-child(6) { white-space: nowrap; } .summen { width: 100mm; } .summen td { border: 0; } .summen .end td { border-top: 0.6px solid #222; font-weight: bold; }`,
    `<div class="blatt">
<div class="kopf"><b>${esc(f.kurz)}</b><span>${esc(f.verband)}</span></div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${weg ? `c/o Verwaltungsbeirat ${esc(r.wahl(['Herr Busch', 'Frau Yilmaz', 'Herr Dr. Lange']))}<br>` : ''}${weg ? esc(objekt) : `${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}`}<br>${kplz} ${esc(kort)}</div>
<div class="ort">${esc(ort)}, ${d.de}</div>
<div class="betreff">Rechnung Nr. ${nummer} – ${weg ? `Verwaltervergütung ${quartal}. Quartal ${jahr}` : `Verwaltung ${quartal}. Quartal ${jahr}`}</div>
<div class="objekt">Objekt-Nr. ${r.zahl(100, 899)} · ${esc(objekt)}, ${kplz} ${esc(kort)}</div>
<p>Sehr geehrte Damen und Herren,<br>für unsere Tätigkeit im Abrechnungszeitraum berechnen wir Ihnen wie folgt:</p>
<table><tr><th>Leistung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="c">USt %</th><th class="r">Betrag</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">EUR ${betrag(s.netto)}</td></tr>${steuerZeilen}<tr class="end"><td>Rechnungsbetrag</td><td class="r">EUR ${betrag(s.brutto)}</td></tr></table>
<p>${schluss}</p>
<p>Mit freundlichen Grüßen<br><br>${esc(f.kurz)}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Tel. 0${r.zahl(30, 99)} ${r.zahl(100000, 999999)}</div>
<div>${f.name.includes('e.K.') ? 'Inhaberin Kerstin Albrecht<br>HRA' : f.name.includes('OHG') ? 'Gesellschafter: H. Oltmanns, P. Reich<br>HRA' : 'GF: Bernd Treuwert<br>HRB'} ${r.zahl(1000, 99999)}, AG ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>Geschäftskonto:<br>${esc(r.wahl(['Hamburger Sparkasse', 'Deutsche Bank', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'hausverwaltung', beleg };

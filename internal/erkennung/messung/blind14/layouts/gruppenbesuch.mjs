// A museum's or venue's invoice to a firm for a group booking (a staff
// outing, a customer event): a town museum whose entrance and guided tour are
// free of VAT beside a catalogue at 7 % and free places for escorts at 0,00;
// a private technology museum with entrance at 7 %, an exclusive tour, a room
// and a drinks package at 19 %; a palace administration's booking
// confirmation that prints gross prices and the VAT they contain; a concert
// hall's group tickets by price category with booking and system fees per
// ticket; a zoo's invoice with the booking deposit taken off.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, dokument, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const HAEUSER = [
  { name: 'Stadt Wehrheim', marke: 'Stadtmuseum Wehrheim', farbe: '#455a64', datum: 'de', ust: false, ort: 'Wehrheim', plz: '61273', schrift: "'DejaVu Serif', serif" },
  { name: 'Technikwelt Ruhrtal gGmbH', marke: 'technikwelt', farbe: '#ef6c00', datum: 'iso', ust: true, ort: 'Witten', plz: '58452', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Schlösserverwaltung Hohenfels', marke: 'Schloss Hohenfels', farbe: '#1a237e', datum: 'lang', ust: true, ort: 'Hohenfels', plz: '78355', schrift: "'DejaVu Serif', serif" },
  { name: 'Konzerthaus am Stadtgarten Betriebs-GmbH', marke: 'KONZERTHAUS AM STADTGARTEN', farbe: '#880e4f', datum: 'de', ust: true, ort: 'Wuppertal', plz: '42103', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif" },
  { name: 'Tierpark Eichenhain gGmbH', marke: 'Tierpark Eichenhain', farbe: '#33691e', datum: 'jj', ust: true, ort: 'Gotha', plz: '99867', schrift: "'DejaVu Sans', sans-serif" },
];

function beleg(r, i) {
  const v = HAEUSER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const besuch = tageNach(d, -r.zahl(2, 12));
  const gruppe = r.zahl(14, 48);
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  let tabelle;
  let summenZeilen;
  let anzahlung = 0;
  if (i === 0) {
    const frei = Math.floor(gruppe / 15);
    posten('Eintritt Gruppe (ab 10 Personen)', gruppe, 'Pers.', r.wahl([400, 450, 550]), 0);
    if (frei) posten('Freiplatz Begleitperson', frei, 'Pers.', 0, 0);
    posten(`Führung „${r.wahl(['Stadtgeschichte im Überblick', 'Handwerk und Zünfte', 'Die Römer am Limes'])}“, 60 Min.`, Math.ceil(gruppe / 25), 'Führung', r.wahl([5500, 6500]), 0);
    if (r.ja(0.7)) posten('Begleitband zur Dauerausstellung', r.zahl(1, 4), 'Stk.', r.wahl([1402, 1869]), 7);
    tabelle = `<table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Betrag</th><th class="c">USt</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td><td class="c">${p.satz ? `${p.satz} %` : 'frei*'}</td></tr>`).join('')}</table><p class="klein">* umsatzsteuerfrei nach § 4 Nr. 20 a UStG (Bescheinigung der zuständigen Landesbehörde liegt vor)</p>`;
    const s = summen(positionen);
    summenZeilen = [['Summe', betrag(s.positionsSumme)], ...s.steuern.filter((t) => t.satz).map((t) => [`zzgl. ${t.satz} % USt auf ${betrag(t.basis)} €`, betrag(t.steuer)]), ['Rechnungsbetrag', betrag(s.brutto), 'e']];
  } else if (i === 1) {
    posten('Eintritt Erwachsene Gruppentarif', gruppe, 'Pers.', r.wahl([841, 935, 1028]), 7);
    posten('Exklusivführung außerhalb der Öffnungszeiten (90 Min.)', 1, 'psch.', r.wahl([18000, 24000]), 19);
    posten('Raummiete Foyer „Dampfhalle“', r.zahl(2, 5), 'Std.', r.wahl([9500, 12500]), 19);
    posten('Getränkepauschale (Kaffee, Wasser, Säfte)', gruppe, 'Pers.', r.wahl([650, 850]), 19);
    tabelle = `<table class="pos"><tr><th>Pos.</th><th>Beschreibung</th><th class="r">Menge</th><th class="r">EP netto</th><th class="r">MwSt.</th><th class="r">Gesamt netto</th></tr>${positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${esc(p.text)}</td><td class="r">${p.menge} ${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz}%</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    summenZeilen = [['Nettobetrag', betrag(s.netto)], ...s.steuern.map((t) => [`MwSt. ${t.satz}%`, betrag(t.steuer)]), ['Gesamtbetrag EUR', betrag(s.brutto), 'e']];
  } else if (i === 2) {
    // Gross prices; nets whole cents.
    const erm = r.zahl(0, Math.floor(gruppe / 4));
    posten('Gruppenkarte Schlossführung', gruppe - erm, 'Pers.', r.wahl([900, 1100]), 0);
    if (erm) posten('Gruppenkarte ermäßigt (Schüler, Studierende, Schwerbehinderte)', erm, 'Pers.', r.wahl([700, 800]), 0);
    posten('Audioguide Park und Orangerie', r.zahl(5, gruppe), 'Stk.', 300, 19);
    posten('Reservierungsgebühr Gruppe', 1, '', 2500, 19);
    const brutto = (c, satz) => Math.round((c * (100 + satz)) / 100);
    tabelle = `<p>Ihr Besuch am ${datumsform(besuch, v.datum)}, ${zwei(r.zahl(9, 15))}:${r.wahl(['00', '30'])} Uhr, Buchungsnummer SH-${r.zahl(100000, 999999)}</p><table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">Preis inkl. USt</th><th class="r">Betrag</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge}${p.einheit ? ` ${p.einheit}` : ''}</td><td class="r">${betrag(brutto(p.preis, p.satz))} €</td><td class="r">${betrag(brutto(p.netto, p.satz))} €</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    summenZeilen = [['Gesamtbetrag', betrag(s.brutto), 'e'], ...s.steuern.map((t) => [t.satz ? `darin enthaltene USt ${t.satz} % (netto ${betrag(t.basis)} €)` : `steuerfrei nach § 4 Nr. 20 UStG`, t.satz ? betrag(t.steuer) : betrag(t.basis)])];
  } else if (i === 3) {
    const konzert = `${r.wahl(['Sinfoniekonzert', 'Neujahrskonzert', 'Jazz im Saal', 'Kammermusik am Abend'])} am ${datumsform(tageNach(d, r.zahl(20, 60)), 'de')}`;
    const kat = r.zahl(2, 3);
    const n1 = Math.ceil(gruppe / 2);
    posten(`${konzert}, PK ${kat}`, n1, 'Karten', r.wahl([3178, 3645, 4112]), 7);
    posten(`${konzert}, PK ${kat + 1}`, gruppe - n1, 'Karten', r.wahl([2243, 2617]), 7);
    posten('Vorverkaufsgebühr', gruppe, 'Karten', r.wahl([168, 210]), 19);
    posten('Systemgebühr', gruppe, 'Karten', 84, 19);
    if (r.ja(0.6)) posten('Versand Hardtickets (Einschreiben)', 1, '', 420, 19);
    tabelle = `<table class="pos"><tr><th>Veranstaltung / Leistung</th><th class="r">Anzahl</th><th class="r">Preis netto</th><th class="r">USt %</th><th class="r">Summe netto</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge}${p.einheit ? ` ${p.einheit}` : ''}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    summenZeilen = [['Summe netto', betrag(s.netto)], ...s.steuern.map((t) => [`USt ${t.satz} % auf ${betrag(t.basis)}`, betrag(t.steuer)]), ['Rechnungsbetrag', betrag(s.brutto), 'e']];
  } else {
    const kinder = r.zahl(0, 12);
    posten('Tageskarte Erwachsene (Gruppe ab 15 Personen)', gruppe, 'Pers.', r.wahl([1028, 1121]), 7);
    if (kinder) posten('Tageskarte Kinder 4–14 Jahre (Gruppe)', kinder, 'Pers.', r.wahl([467, 561]), 7);
    posten('Themenführung „Hinter den Kulissen“ inkl. Schaufütterung', Math.ceil((gruppe + kinder) / 20), 'Gruppe', r.wahl([9000, 11000]), 19);
    posten('Busparkplatz Tagesticket', r.zahl(1, 2), 'Bus', 1500, 19);
    const vorab = summen(positionen);
    anzahlung = Math.round(vorab.brutto * 0.3 / 1000) * 1000;
    tabelle = `<table class="pos"><tr><th>Menge</th><th>Artikel</th><th class="r">Einzel €</th><th class="r">Gesamt €</th><th>St</th></tr>${positionen.map((p) => `<tr><td>${p.menge} ${p.einheit}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td>${p.satz === 7 ? 'B' : 'A'}</td></tr>`).join('')}</table><p class="klein">A = 19 % MwSt · B = 7 % MwSt · Preise netto</p>`;
    const s = summen(positionen, { abzug: anzahlung });
    summenZeilen = [['Zwischensumme netto', betrag(s.netto)], ...s.steuern.map((t) => [`${t.satz === 7 ? 'B' : 'A'}: ${t.satz} % MwSt.`, betrag(t.steuer)]), ['Endbetrag', betrag(s.brutto), 'e'], [`abzgl. Anzahlung vom ${datumsform(tageNach(d, -r.zahl(20, 40)), v.datum)}`, `-${betrag(anzahlung)}`], ['Restbetrag', betrag(s.zahlbetrag), 'e']];
  }
  const s = summen(positionen, { abzug: anzahlung });
  const nummer = [`${d.iso.slice(0, 4)}/SM/${r.zahl(100, 999)}`, `TW-${r.zahl(10000, 99999)}`, `${r.zahl(70000000, 79999999)}`, `KH ${r.zahl(1000, 9999)}-${String(d.iso.slice(2, 4))}`, `${r.zahl(1000, 9999)}`][i];
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ...(v.ust ? { ustIdNr: ust } : {}) }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const refs = [[['Rechnungs-Nr.', 'Rechnung', 'Rechnungsnummer', 'Rechnung Nr.', 'Beleg-Nr.'][i], nummer], [i === 3 ? 'Rechnungsdatum' : 'Datum', datumsform(d, v.datum)], ...(i === 2 ? [] : [['Besuchstag', datumsform(besuch, v.datum)]]), ['Gruppe', `${gruppe} Personen`]];
  if (i === 3) refs.splice(2, 2, ['Auftrag', `Gruppenbestellung ${r.zahl(100, 999)}`]);
  const titel = ['Rechnung Gruppenbesuch', 'Rechnung', 'Buchungsbestätigung und Rechnung', 'Rechnung Gruppenkarten', 'Rechnung'][i];
  const zahlung = s.zahlbetrag === 0 ? '' : `Bitte überweisen Sie ${i === 4 ? 'den Restbetrag' : 'den Betrag'} bis ${datumsform(tageNach(d, 14), v.datum)} unter Angabe der ${i === 0 ? 'Rechnungsnummer und des Kassenzeichens ' + r.zahl(6100000, 6199999) : 'Rechnungsnummer'}.`;
  const html = dokument(titel, `body { font-family: ${v.schrift}; font-size: 8.7pt; } .blatt { padding: 12mm 18mm 30mm 24mm; }
.kopf { ${i === 3 ? `background: ${v.farbe}; color: #fff; padding: 4mm 5mm; margin: -12mm -18mm 0 -24mm; padding-left: 24mm;` : `border-bottom: 1pt solid ${v.farbe}; padding-bottom: 2mm;`} display: flex; justify-content: space-between; align-items: flex-end; }
.kopf b { font-size: ${i === 3 ? 13 : 19}pt; ${i === 3 ? 'letter-spacing: 1.5pt;' : `color: ${v.farbe};`} ${i === 1 ? 'font-weight: 900; text-transform: lowercase;' : ''} ${i === 2 ? 'font-style: italic; font-weight: normal;' : ''} } .kopf div { font-size: 7pt; text-align: right; }
.oben { display: flex; justify-content: space-between; margin-top: 10mm; } .adr { line-height: 1.45; } .abs { font-size: 6.3pt; color: #666; margin-bottom: 2mm; } .ref td { padding: 0.4mm 1.5mm; }
h1 { font-size: 12pt; margin: 8mm 0 3mm; } .pos th { text-align: left; font-size: 7.6pt; padding: 1mm; border-bottom: 1pt solid #333; ${i === 1 ? `background: #fff3e0;` : ''} } .pos td { padding: 1.1mm 1mm; ${i === 4 ? '' : 'border-bottom: 0.4pt solid #ccc;'} }
.summen { width: 100mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.7mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 0.8pt solid #111; } .klein { font-size: 7pt; color: #444; }
.fuss { position: absolute; left: 24mm; right: 18mm; bottom: 9mm; font-size: 6.6pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }`,
  `<div class="blatt">
<div class="kopf"><b>${esc(v.marke)}</b><div>${i === 0 ? 'Der Magistrat · Fachbereich Kultur<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 40)} · ${v.plz} ${esc(v.ort)}<br>Gruppenbuchung: Tel. 0${r.zahl(200, 999)} ${r.zahl(1000, 9999)}-${r.zahl(10, 99)}</div></div>
<div class="oben"><div class="adr"><div class="abs">${esc(v.marke)} · ${v.plz} ${esc(v.ort)}</div>${esc(kunde)}<br>${esc(r.wahl(['z. Hd. Frau Albers', 'Personalabteilung', 'Herrn Kowalski']))}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['61352 Bad Homburg', '44787 Bochum', '78462 Konstanz', '42275 Wuppertal', '99084 Erfurt'])}</div>
<table class="ref" style="width:66mm">${refs.map(([a, b]) => `<tr><td>${a}</td><td>${b}</td></tr>`).join('')}</table></div>
<h1>${titel}</h1>
${i === 2 || i === 3 ? '' : `<p>vielen Dank für Ihren Besuch${i === 4 ? ' bei uns im Tierpark' : ''}. Wir berechnen${i === 1 ? ' für Ihre Veranstaltung' : ''}:</p>`}
${tabelle}
<table class="summen">${summenZeilen.map(([a, b, k]) => `<tr class="${k ?? ''}"><td>${a}</td><td class="r">${b} €</td></tr>`).join('')}</table>
<p>${zahlung}</p>
<div class="fuss"><div>${esc(v.name)}${i === 0 ? '<br>Stadtkasse Wehrheim' : `<br>${i === 2 ? 'Landesbetrieb' : `HRB ${r.zahl(1000, 9999)}`}`}</div><div>${v.ust ? `USt-IdNr. ${ust}` : `Steuernummer ${r.zahl(10, 99)} ${r.zahl(100, 999)} ${r.zahl(10000, 99999)}`}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Landesbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`);
  return { html, soll: wahrheit(re) };
}

export default { name: 'gruppenbesuch', beleg };

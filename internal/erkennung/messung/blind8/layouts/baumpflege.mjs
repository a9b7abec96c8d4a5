// A tree-care firm's invoice, written as a letter: a green leaf and the
// firm's name in a light serif centred over a thin rule, the certified
// arborists' titles under it; the address window at the left and a column of
// reference data at the right ("Unser Zeichen", "Rechnungsnummer", "Datum");
// the heading "Rechnung Nr. … – Objekt …" and a short letter; a table
// without a unit column, the unit written after the quantity ("6,5 Std.",
// "4 Bäume"); the items grouped by property or tree group (headings, no
// item): the crew's hours with the number of climbers in the text, the
// aerial platform by the hour, tree inspections per tree, stump grinding by
// the piece, green waste by the m³ taken away, traffic safety as a flat
// rate; firewood from the felled trees sold at 7 %; VAT per rate with its
// base; sometimes a payment on account taken off the gross, sometimes the
// firm's small "Treuenachlass" in per cent on the whole.
import { betrag, dezimal, esc, iban, ibanGruppen, rechnungsdatum, seite, summen, tageNach, ustId, wahrheit, zeilenbetrag } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Baumpflege Grünwerk GmbH', kurz: 'Grünwerk', titel: 'Baumpflege · Baumkontrolle · Fällungen', inhaber: 'Geschäftsführer: Till Ahrendt, European Tree Technician', strasse: 'Lohmühlenweg 3', plz: '37085', ort: 'Göttingen' },
  { name: 'Kronenwerk Seilklettertechnik Sander e.K.', kurz: 'Kronenwerk', titel: 'Seilklettertechnik · Baumgutachten · Spezialfällungen', inhaber: 'Inhaberin: Nele Sander, Fachagrarwirtin Baumpflege', strasse: 'Buchenallee 19', plz: '33602', ort: 'Bielefeld' },
  { name: 'Arbor Baumdienste Voigtländer GmbH', kurz: 'Arbor Voigtländer', titel: 'Zertifizierte Baumpflege nach ZTV-Baumpflege', inhaber: 'Geschäftsführer: Dirk Voigtländer', strasse: 'Am Forsthaus 7', plz: '01445', ort: 'Radebeul' },
];
const KUNDEN = [
  ['Wohnungsbaugenossenschaft Eintracht eG', 'Hausverwaltung', 'Leinestraße 40', '37073', 'Göttingen'],
  ['Gemeinde Weyhausen', 'Bauamt', 'Rathausplatz 1', '38554', 'Weyhausen'],
  ['Evangelische Kirchengemeinde St. Marien', 'Friedhofsverwaltung', 'Kirchplatz 2', '33611', 'Bielefeld'],
  ['Hausverwaltung Czerny GmbH', '', 'Königsbrücker Str. 55', '01099', 'Dresden'],
  ['Seniorenresidenz Parkblick GmbH', 'Technische Leitung', 'Parkstraße 12', '01445', 'Radebeul'],
];
const OBJEKTE = ['Wohnanlage Leinebogen', 'Friedhof Nord, Abt. C', 'Schulhof Grundschule', 'Parkplatz Ost', 'Grünanlage Mühlenteich', 'Innenhof Haus 3–5'];
const BAEUME = ['Stieleiche', 'Rotbuche', 'Bergahorn', 'Winterlinde', 'Hängebirke', 'Gemeine Esche', 'Rosskastanie', 'Schwarzkiefer'];
const ARBEITEN = ['Kronenpflege, Totholz über 3 cm entfernt', 'Lichtraumprofil hergestellt auf 4,50 m', 'Kronensicherung dynamisch eingebaut', 'Fällung in Teilstücken mit Seilklettertechnik', 'Kroneneinkürzung um ca. 20 %', 'Entfernen von Stämmlingen und Stockaustrieben'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [kunde, abt, kstr, kplz, kort] = r.wahl(KUNDEN);
  const d = rechnungsdatum(r);
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, satz = 19, stellen = 1) => {
    const p = { text, menge, einheit, preis, netto: zeilenbetrag(menge, preis), satz };
    positionen.push(p);
    const mengeText = Number.isInteger(menge) ? dezimal(menge, 0) : dezimal(menge, stellen);
    zeilen.push(`<tr><td>${esc(text)}</td><td class="r nb">${mengeText} ${einheit}</td><td class="r nb">${betrag(preis)} €</td><td class="r nb">${betrag(p.netto)} €</td></tr>`);
  };
  const gruppen = [1, 2, 1, 2, 2][i];
  for (let g = 0; g < gruppen; g++) {
    zeilen.push(`<tr class="gruppe"><td colspan="4">${esc(r.wahl(OBJEKTE))}${r.ja(0.5) ? `, Baum-Nr. ${r.zahl(1, 40)}–${r.zahl(41, 90)} lt. Kataster` : ''}</td></tr>`);
    const baum = r.wahl(BAEUME);
    const kletterer = r.zahl(2, 3);
    zeile(`${baum}: ${r.wahl(ARBEITEN)}, Kolonne ${kletterer} Personen (${kletterer === 3 ? '2 Kletterer, 1 Bodenmann' : '1 Kletterer, 1 Bodenmann'})`, r.zahl(6, 36) / 2, 'Std.', r.wahl([6200, 6800, 7400]) * kletterer / 2);
    if (r.ja(0.5)) zeile(`Hubarbeitsbühne ${r.wahl(['21 m', '27 m', '35 m'])} auf LKW, inkl. Bediener`, r.zahl(4, 16) / 2, 'Std.', r.wahl([9500, 11500, 13900]));
    if (r.ja(0.45)) zeile('Baumkontrolle nach FLL-Richtlinie mit Eintrag ins Kataster', r.zahl(6, 60), 'Bäume', r.wahl([850, 950, 1200]), 19, 0);
    if (r.ja(0.3)) zeile('Wurzelstock ausfräsen bis 20 cm unter Gelände', r.zahl(1, 4), 'Stk.', r.wahl([9500, 12000, 14500]));
    zeile('Abfuhr und Verwertung Grünschnitt, lose', r.zahl(4, 40) / 2, 'm³', r.wahl([2200, 2800, 3400]));
  }
  zeile('Verkehrssicherung, Absperrung mit Baken und Beschilderung', 1, 'Psch.', r.wahl([9500, 14000, 18500]));
  if (i === 1 || i === 3) zeile(`Brennholz ${r.wahl(['Eiche', 'Buche', 'Laubholz gemischt'])}, 33 cm gespalten, aus der Fällung`, r.zahl(2, 8), 'RM', r.wahl([8500, 9500]), 7);
  const rabatt = i === 4 ? 3 : 0;
  const vorab = summen(positionen, { rabatt });
  const abschlag = i === 3 || i === 0 ? Math.round((vorab.brutto * 0.4) / 10000) * 10000 : 0;
  const s = summen(positionen, { rabatt, abzug: abschlag });
  const nummer = `${d.j}-${String(r.zahl(40, 890)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuer = s.steuern.map((t) => `<tr><td>zzgl. ${t.satz} % USt. auf ${betrag(t.basis)} €</td><td class="r nb">${betrag(t.steuer)} €</td></tr>`).join('');
  const html = seite(
    `body { font-family: 'DejaVu Serif', serif; font-size: 8.8pt; color: #222; }
.kopf { text-align: center; border-bottom: 0.6pt solid #3a6b35; padding-bottom: 2mm; } .blatt1 { font-size: 16pt; color: #3a6b35; } .name { font-size: 19pt; color: #3a6b35; font-weight: normal; }
.titel { font-size: 7.5pt; letter-spacing: 1.5px; color: #555; } .mitte { display: flex; justify-content: space-between; margin-top: 8mm; }
.adr { width: 85mm; height: 36mm; line-height: 1.45; font-family: 'DejaVu Sans', sans-serif; } .absender { font-size: 6pt; color: #3a6b35; margin-bottom: 2mm; }
.ref { font-size: 7.8pt; line-height: 1.6; } .ref span { display: inline-block; width: 28mm; color: #666; }
h2 { font-size: 10.5pt; margin: 4mm 0 2mm; } table { font-family: 'DejaVu Sans', sans-serif; font-size: 8pt; }
th { border-bottom: 0.6pt solid #3a6b35; color: #3a6b35; font-weight: normal; } .nb { white-space: nowrap; } .gruppe td { font-style: italic; color: #3a6b35; padding-top: 2.5mm; }
.summen { width: 95mm; } .summen .end td { font-weight: bold; border-top: 0.6pt solid #3a6b35; }`,
    `<div class="blatt"><div class="kopf"><div class="blatt1">❧</div><div class="name">${esc(f.kurz)}</div><div class="titel">${esc(f.titel)}</div></div>
<div class="mitte"><div class="adr"><div class="absender">${esc(f.name)} · ${esc(f.strasse)} · ${f.plz} ${esc(f.ort)}</div>${esc(kunde)}<br>${abt ? `${esc(abt)}<br>` : ''}${esc(kstr)}<br>${kplz} ${esc(kort)}</div>
<div class="ref"><div><span>Unser Zeichen</span>${esc(f.kurz.slice(0, 2).toUpperCase())}/${r.zahl(10, 99)}</div><div><span>Ihr Auftrag vom</span>${tageNach(d.iso, -r.zahl(30, 90))}</div>
<div><span>Rechnungsnummer</span>${nummer}</div><div><span>Datum</span>${d.de}</div><div><span>Leistungszeitraum</span>${tageNach(d.iso, -r.zahl(8, 20))} – ${tageNach(d.iso, -r.zahl(1, 7))}</div></div></div>
<h2>Rechnung Nr. ${nummer} – Baumpflegearbeiten ${esc(kort)}</h2>
<p>Sehr geehrte Damen und Herren,<br>für die nach Ihrem Auftrag ausgeführten Arbeiten erlauben wir uns, wie folgt zu berechnen:</p>
<table><tr><th>Leistung</th><th class="r">Menge</th><th class="r">Einzelpreis</th><th class="r">Betrag</th></tr>${zeilen.join('')}</table>
<table class="summen">${rabatt ? `<tr><td>Summe</td><td class="r nb">${betrag(s.waren)} €</td></tr><tr><td>abzgl. ${rabatt} % Treuenachlass</td><td class="r nb">-${betrag(s.nachlass)} €</td></tr>` : ''}
<tr><td>Nettosumme</td><td class="r nb">${betrag(s.netto)} €</td></tr>${steuer}<tr class="end"><td>Gesamtbetrag</td><td class="r nb">${betrag(s.brutto)} €</td></tr>
${abschlag ? `<tr><td>abzgl. Abschlagszahlung vom ${tageNach(d.iso, -r.zahl(20, 40))}</td><td class="r nb">-${betrag(abschlag)} €</td></tr><tr class="end"><td>Zu zahlender Betrag</td><td class="r nb">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p>Der Grünschnitt wurde einer zugelassenen Kompostierungsanlage zugeführt. Bitte überweisen Sie den Betrag innerhalb von 14 Tagen unter Angabe der Rechnungsnummer.</p><p>Mit freundlichen Grüßen<br>${esc(f.name)}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(f.strasse)}, ${f.plz} ${esc(f.ort)}<br>${esc(f.inhaber)}</div><div>USt-IdNr. ${ust}<br>St.-Nr. ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Sparkasse', 'GLS Bank', 'Volksbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div></div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'baumpflege', beleg };

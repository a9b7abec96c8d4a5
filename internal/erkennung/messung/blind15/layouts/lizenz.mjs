// A licence invoice for music and press used in a business, with the rights
// fees at 7 %: a collecting society's annual invoice for background music in
// a shop (tariff by area, a surcharge, the discount for members of a
// contracting association as a negative row), the same kind of society's
// invoice for a firm's party (room size, admission, a surcharge for a DJ), an
// in-store radio provider's monthly invoice with its subscription at 19 % and
// the rights share passed on at 7 %, a press licensing agency's quarterly
// invoice for an electronic press review (users, articles), and a society's
// corrected invoice after the area was reported smaller.
import { datum, esc, iban, KUNDEN, ustId } from '../../layouts/grund.mjs';
import { anteil, betrag, blatt, datumsform, dezimal, fussZellen, netto, ORTE_KUNDE, strasse, summen, summenTabelle, tageNach, wahrheit } from './gemeinsam.mjs';

const GEBER = [
  { name: 'MUTARA Gesellschaft für musikalische Aufführungsrechte wirtschaftlicher Verein', marke: 'MUTARA', zusatz: 'Bezirksdirektion Nord', strasse: 'Rosenstraße 20', plz: '20095', ort: 'Hamburg', tel: '040 3037 40', farbe: '#9d0208', schrift: "'DejaVu Sans', sans-serif", datum: 'de', bank: 'Hamburger Sparkasse' },
  { name: 'TONRECHT Verwertungsgesellschaft für Musiknutzung rechtsfähiger Verein', marke: 'TONRECHT', zusatz: 'Kundencenter Veranstaltungen', strasse: 'Lessingstraße 5', plz: '04109', ort: 'Leipzig', tel: '0341 21 55 60', farbe: '#1b4332', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', bank: 'Sparkasse Leipzig' },
  { name: 'Ladenfunk Media GmbH', marke: 'ladenfunk', zusatz: 'Musik und Durchsagen für Ihre Filialen', strasse: 'Zollhof 4', plz: '40221', ort: 'Düsseldorf', tel: '0211 5403 77', farbe: '#f72585', schrift: "'DejaVu Sans', sans-serif", datum: 'iso', gericht: 'Düsseldorf', bank: 'Commerzbank' },
  { name: 'Pressrecht Lizenzagentur GmbH', marke: 'Pressrecht', zusatz: 'Lizenzen für Pressespiegel und Archive', strasse: 'Friedrichstraße 191', plz: '10117', ort: 'Berlin', tel: '030 2093 4410', farbe: '#003049', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'Charlottenburg', bank: 'Deutsche Bank' },
  { name: 'MUTARA Gesellschaft für musikalische Aufführungsrechte wirtschaftlicher Verein', marke: 'MUTARA', zusatz: 'Bezirksdirektion Süd', strasse: 'Herzog-Wilhelm-Straße 28', plz: '80331', ort: 'München', tel: '089 5403 90', farbe: '#9d0208', schrift: "'DejaVu Sans Mono', monospace", datum: 'de', groesse: 8, bank: 'Stadtsparkasse München' },
];
const BETRIEBE = ['Filiale', 'Verkaufsraum', 'Gastraum', 'Empfangsbereich', 'Kantine'];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein|Klinikum/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const j = Number(d.iso.slice(0, 4));
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz = 7) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const ust = ustId(r);
  const konto = iban(r);
  const verein = i === 0 || i === 1 || i === 4;
  const fuss = fussZellen(v, { register: verein ? `Vereinsregister ${v.ort} VR ${r.zahl(1000, 9999)}` : `Amtsgericht ${v.gericht} HRB ${r.zahl(1000, 99999)}`, leitung: `${verein ? 'Vorstand' : 'Geschäftsführung'}: ${r.wahl(['Dr. Harald Winkler', 'Ines Baumgart', 'Rolf Seidel'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, strasse(r), r.wahl(ORTE_KUNDE)];
  const kdnr = `${r.zahl(10, 99)} ${r.zahl(100, 999)} ${r.zahl(100, 999)}`;
  const betrieb = `${r.wahl(BETRIEBE)} ${r.wahl(['Innenstadt', 'Nord', 'am Markt', 'West'])}`;
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `${r.zahl(1000000000, 1999999999)}`;
    const qm = r.zahl(3, 20) * 10;
    const grund = r.zahl(180, 900) * 100 + r.zahl(0, 9) * 10;
    posten(`Hintergrundmusik Tarif HM, Betriebsfläche ${qm} m², Zeitraum 01.01.${j}–31.12.${j}`, 1, '', grund);
    const zuschlag = anteil(grund, 30);
    posten('Zuschlag für Tonfilm/Video-Wiedergabe 30 %', 1, '', zuschlag);
    posten('Gesamtvertragsnachlass 20 %', 1, '', -anteil(grund + zuschlag, 20));
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['Vertragsnummer', `${r.zahl(1000000, 9999999)}`]];
    mitte = `<p>Musiknutzung in Ihrem Betrieb: ${esc(betrieb)}</p>
<table class="pos"><tr><th>Vergütung</th><th class="r">Betrag in EUR</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Vergütung netto', betrag(s.netto)], ['zzgl. 7 % USt.', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Bitte überweisen Sie den Rechnungsbetrag bis zum ${datumsform(tageNach(d, 30), v.datum)} unter Angabe der Kundennummer. Die Vergütung unterliegt dem ermäßigten Steuersatz nach § 12 Abs. 2 Nr. 7c UStG.</p>`;
  } else if (i === 1) {
    nummer = `V-${r.zahl(100000, 999999)}`;
    const qm = r.zahl(2, 12) * 100;
    const vd = tageNach(d, -r.zahl(10, 40));
    const grund = r.zahl(120, 780) * 100 + r.zahl(0, 99);
    posten(`Veranstaltung „${r.wahl(['Sommerfest', 'Jubiläumsfeier', 'Weihnachtsfeier', 'Tag der offenen Tür'])}“ am ${datumsform(vd, v.datum)}, Tarif U-V, bis ${dezimal(qm, 0)} m², Eintritt frei`, 1, '', grund);
    posten('Zuschlag DJ-Wiedergabe (Tonträger) 30 %', 1, '', anteil(grund, 30));
    if (r.ja(0.5)) posten('Vervielfältigungsrecht für Tonträgerwiedergabe', 1, '', r.zahl(30, 90) * 100);
    const s = summen(positionen);
    refs = [['Rechnung Nr.', nummer], ['vom', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr], ['Veranstaltungsort', esc(r.wahl(['Werkshalle 2', 'Festsaal im Betrieb', 'Betriebsgelände']))]];
    refsArt = 'raster';
    mitte = `<table class="pos"><tr><th>Nutzung</th><th class="r">Netto</th><th class="r">USt 7 %</th><th class="r">Brutto</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${betrag(anteil(p.netto, 7))}</td><td class="r">${betrag(p.netto + anteil(p.netto, 7))}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ['Umsatzsteuer 7 %', betrag(s.steuer)], ['Gesamtbetrag', betrag(s.brutto), 'e']], ' EUR') + '<p class="klein">Die Rechnung ergeht auf Grundlage Ihrer Veranstaltungsmeldung. Bei verspäteter Meldung kann ein Kontrollzuschlag erhoben werden.</p>';
  } else if (i === 2) {
    nummer = `LF-${d.iso.slice(0, 7).replace('-', '')}-${r.zahl(1000, 9999)}`;
    const fil = r.zahl(2, 14);
    posten('Ladenfunk Abo Standard je Filiale', fil, 'Filialen', r.wahl([2900, 3900, 4900]), 19);
    if (r.ja(0.6)) posten('Werbedurchsagen Produktion (Sprecher)', r.zahl(1, 4), 'Spots', r.wahl([9500, 14900]), 19);
    posten('Lizenzanteil Urheber- und Leistungsschutzrechte je Filiale', fil, 'Filialen', r.wahl([1250, 1680, 2140]), 7);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennr.', `LF${r.zahl(10000, 99999)}`]];
    mitte = `<table class="pos"><tr><th>Artikel</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">MwSt.</th><th class="r">Summe</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge} ${p.einheit}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${p.satz}%</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Netto', betrag(s.netto)], ...s.steuern.map((t) => [`MwSt. ${t.satz}% auf ${betrag(t.basis)} €`, betrag(t.steuer)]), ['Summe brutto', betrag(s.brutto), 'e']]) + '<p>Wird per Lastschrift eingezogen. Mandatsreferenz siehe Kundenkonto.</p>';
  } else if (i === 3) {
    nummer = `PR/${j}/${r.zahl(1000, 9999)}`;
    const q = r.zahl(1, 4);
    const nutzer = r.zahl(8, 120);
    posten(`Elektronischer Pressespiegel, ${q}. Quartal ${j}: Nutzerlizenz`, nutzer, '', r.wahl([1840, 2290]));
    const art = r.zahl(150, 1400);
    posten('Artikelvergütung je übernommenem Artikel', art, '', r.wahl([4.5, 6.2, 8.8]));
    const s = summen(positionen);
    refs = [['Rechnung', nummer], ['Datum', datumsform(d, v.datum)], ['Lizenzvertrag', `PS-${r.zahl(100, 999)}`]];
    refsArt = 'zeile';
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>auf Grundlage Ihrer Nutzungsmeldung für das ${q}. Quartal ${j} berechnen wir die Vergütung für Ihren elektronischen Pressespiegel wie folgt:</p>
<table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">Satz €</th><th class="r">Betrag €</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, 0)}</td><td class="r">${dezimal(p.preis / 100, 3)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Nettovergütung', betrag(s.netto)], ['7 % Umsatzsteuer', betrag(s.steuer)], ['Endbetrag', betrag(s.brutto), 'e']]) + '<p>Zahlbar innerhalb von 30 Tagen ohne Abzug.</p><p>Mit freundlichen Grüßen<br>Pressrecht Lizenzagentur</p>';
  } else {
    nummer = `${r.zahl(2000000000, 2999999999)}`;
    titel = 'Korrekturrechnung';
    const alt = `${r.zahl(1000000000, 1999999999)}`;
    const alt_qm = r.zahl(12, 30) * 10;
    const neu_qm = alt_qm - r.zahl(3, 8) * 10;
    const satzAlt = r.zahl(400, 900) * 100;
    const satzNeu = Math.round(satzAlt * neu_qm / alt_qm / 10) * 10;
    posten(`Storno Hintergrundmusik Tarif HM ${alt_qm} m² (Rechnung ${alt})`, 1, '', -satzAlt);
    posten(`Hintergrundmusik Tarif HM ${neu_qm} m² lt. Flächenmeldung`, 1, '', satzNeu);
    const s = summen(positionen);
    refs = [['RECHNUNGSNR', nummer], ['DATUM', datumsform(d, v.datum)], ['KUNDENNR', kdnr]];
    refsArt = 'zeile';
    const z = (a, b) => `${a.padEnd(58)}${b.padStart(14)}`;
    mitte = `<pre>NUTZUNGSZEITRAUM 01.01.${j} - 31.12.${j}   BETRIEB: ${esc(betrieb.toUpperCase())}
${'-'.repeat(72)}
${positionen.map((p) => z(esc(p.text), betrag(p.netto))).join('\n')}
${'-'.repeat(72)}
${z('SUMME NETTO', betrag(s.netto))}
${z('UMSATZSTEUER 7 %', betrag(s.steuer))}
${z(s.brutto < 0 ? 'GUTSCHRIFT' : 'NACHFORDERUNG', betrag(s.brutto))}
${'='.repeat(72)}
DER BETRAG WIRD MIT IHREM KUNDENKONTO VERRECHNET.</pre>`;
    nach = '';
  }
  const s = summen(positionen);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = blatt({ v, kopf: ['band', 'linie', 'links', 'mitte', 'mono'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
  return { html, soll: wahrheit(re) };
}

export default { name: 'lizenz', beleg };

// A sports club's invoice to a firm for its sponsorship: a professional
// club's package for the season (LED boards, logo on the shirt, business
// seats; season tickets at 7 %), a second club billing the first half of a
// contract as an instalment, an amateur club that charges no VAT as a small
// business (§ 19 UStG) with its tax number, a credit for home games played
// without spectators, and a handball club's invoice as label–value lines with
// the computation under each label and the VAT per rate.
import { datum, esc, iban, ustId } from '../../layouts/grund.mjs';
import { abschluss, betrag, datumsform, dezimal, fussZellen, gruppenZeile, kundeAus, ORTE_KUNDE, postenListe, strasse, summen, summenTabelle, tageNach, wertZeile } from './gemeinsam.mjs';

const GEBER = [
  { name: 'SV Rot-Weiß Ahlen Spielbetriebs-GmbH', marke: 'ROT-WEISS AHLEN', zusatz: 'Partner & Sponsoring', strasse: 'Stadionallee 1', plz: '59229', ort: 'Ahlen', tel: '02382 7088 0', farbe: '#c1121f', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'Münster', bank: 'Sparkasse Münsterland Ost' },
  { name: 'Eishockey Club Grizzlys Weißwasser Betriebs GmbH', marke: 'Grizzlys Weißwasser', zusatz: 'Marketing', strasse: 'Jahnstraße 17', plz: '02943', ort: 'Weißwasser/O.L.', tel: '03576 2099 60', farbe: '#0b3954', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'Dresden', bank: 'Ostsächsische Sparkasse Dresden' },
  { name: 'TuS Eintracht Hollenbek 1921 e.V.', marke: 'TuS Eintracht Hollenbek 1921 e.V.', zusatz: 'Fußball · Turnen · Tischtennis', strasse: 'Am Sportplatz 4', plz: '23883', ort: 'Hollenbek', tel: '04545 7312', farbe: '#2b9348', schrift: "'DejaVu Serif', serif", datum: 'de', bank: 'Raiffeisenbank Lauenburg' },
  { name: 'SV Rot-Weiß Ahlen Spielbetriebs-GmbH', marke: 'ROT-WEISS AHLEN', zusatz: 'Partner & Sponsoring', strasse: 'Stadionallee 1', plz: '59229', ort: 'Ahlen', tel: '02382 7088 0', farbe: '#c1121f', schrift: "'DejaVu Sans', sans-serif", datum: 'kurz', gericht: 'Münster', bank: 'Sparkasse Münsterland Ost' },
  { name: 'HSG Wesertal Handball Marketing GmbH', marke: 'HSG WESERTAL', zusatz: 'Handball in der 2. Liga', strasse: 'Weserufer 12', plz: '37603', ort: 'Holzminden', tel: '05531 9410 70', farbe: '#ff7f11', schrift: "'DejaVu Serif', serif", datum: 'lang', gericht: 'Hildesheim', bank: 'Volksbank Weserbergland' },
];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = kundeAus(r, /Praxis|Zahnarzt|Sportverein|Klinikum|Pflegedienst/);
  const d = datum(r);
  const j = Number(d.iso.slice(0, 4));
  const saison = `${j}/${String(j + 1).slice(2)}`;
  const { positionen, posten } = postenListe(19);
  const ust = i === 2 ? null : ustId(r);
  const steuernr = `${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`;
  const konto = iban(r);
  const fuss = fussZellen(v, { register: i === 2 ? `Vereinsregister Amtsgericht Lübeck VR ${r.zahl(100, 999)} RZ` : `Amtsgericht ${v.gericht} HRB ${r.zahl(1000, 99999)}`, leitung: i === 2 ? `1. Vorsitzender: ${r.wahl(['Klaus Petersen', 'Heike Rathjens'])}` : `Geschäftsführer: ${r.wahl(['Dirk Lammers', 'Nina Sommerfeld', 'Marco Ulbrich'])}`, ust, steuernr, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Marketing', 'Geschäftsleitung', 'Buchhaltung']), strasse(r), r.wahl(ORTE_KUNDE)];
  const vertrag = `SP-${r.zahl(100, 999)}`;
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Rechnung';
  let refsArt = 'tabelle';
  if (i === 0) {
    nummer = `${j}${r.zahl(10000, 99999)}`;
    const zeilen = [];
    zeilen.push(gruppenZeile('Werbeleistungen', 5));
    for (const p of [
      posten(`LED-Bandenwerbung ${r.wahl([60, 90, 120])} Sekunden je Heimspiel`, 17, 'Heimspiele', r.wahl([45000, 62000])),
      posten('Logo auf dem Trikotärmel, Saison ' + saison, 1, 'pauschal', r.wahl([1500000, 2200000])),
      posten('Nennung in der Stadionzeitung, ½ Seite', 17, 'Ausgaben', 18000),
    ]) zeilen.push(p);
    zeilen.push(gruppenZeile('Hospitality und Tickets', 5));
    const vip = r.zahl(2, 6);
    zeilen.push(posten('Business-Seat inkl. Catering im VIP-Bereich', vip, 'Plätze', r.wahl([290000, 340000])));
    zeilen.push(posten('Dauerkarte Sitzplatz Tribüne Nord', r.zahl(4, 12), 'Stück', r.wahl([28000, 34000]), 7));
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Vertrag', vertrag], ['Saison', saison]];
    mitte = `<table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">Einzelpreis €</th><th class="r">USt</th><th class="r">Gesamt €</th></tr>${zeilen.map((p) => (typeof p === 'string' ? p : `<tr><td>${esc(p.text)}</td><td class="r">${p.menge} ${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`)).join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ...s.steuern.map((t) => [`zzgl. ${t.satz} % USt auf ${betrag(t.basis)} €`, betrag(t.steuer)]), ['Gesamtbetrag', betrag(s.brutto), 'e']]) + `<p>Zahlbar bis ${datumsform(tageNach(d, 14), v.datum)}. Vielen Dank für Ihre Partnerschaft!</p>`;
  } else if (i === 1) {
    nummer = `GW-${r.zahl(1000, 9999)}`;
    const paket = r.wahl([3600000, 4800000, 5400000]);
    posten(`Sponsoringpaket „Premium Partner“ Saison ${saison}, 1. Teilbetrag (50 %)`, 1, '', paket / 2);
    posten('Eisflächenwerbung Mittelkreis, anteilig', 1, '', r.wahl([400000, 650000]));
    if (r.ja(0.6)) posten('Produktionskosten Bandenfolie', r.zahl(2, 6), 'Stk', r.wahl([14500, 18900]));
    const s = summen(positionen);
    refs = [['Rechnung Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Vertrags-Nr.', vertrag], ['Fällig am', datumsform(tageNach(d, 10), v.datum)]];
    refsArt = 'raster';
    mitte = `<p>Gemäß Sponsoringvertrag ${vertrag} vom ${datumsform(tageNach(d, -r.zahl(40, 120)), v.datum)} stellen wir Ihnen in Rechnung:</p><table class="pos"><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">Betrag</th></tr>${positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${esc(p.text)}</td><td class="r">${p.menge}${p.einheit ? ` ${p.einheit}` : ''}</td><td class="r">EUR ${betrag(p.preis)}</td><td class="r">EUR ${betrag(p.netto)}</td></tr>`).join('')}</table>
<p class="klein">Der 2. Teilbetrag wird zum 15.01.${j + 1} fällig und gesondert berechnet.</p>`;
    nach = summenTabelle([['Nettobetrag', `EUR ${betrag(s.netto)}`], ['Umsatzsteuer 19 %', `EUR ${betrag(s.steuer)}`], ['Bruttobetrag', `EUR ${betrag(s.brutto)}`, 'e']], '');
  } else if (i === 2) {
    nummer = `${j}-${r.zahl(1, 40)}`;
    posten(`Bandenwerbung Sportplatz, Bande ${r.wahl(['3,0 × 0,8 m', '4,0 × 1,0 m'])}, Saison ${saison}`, r.zahl(1, 2), 'Banden', r.wahl([25000, 35000]));
    posten('Anzeige im Vereinsheft, ½ Seite, 4 Ausgaben', 1, '', 12000);
    if (r.ja(0.6)) posten('Trikotsatz Jugend mit Firmenlogo (Beflockung)', 1, 'Satz', r.wahl([38000, 45000]));
    const s = summen(positionen.map((p) => Object.assign(p, { satz: 0 })));
    refs = [['Rechnungsnummer', nummer], ['Datum', datumsform(d, v.datum)]];
    refsArt = 'zeile';
    mitte = `<p>Liebe Sponsoren, vielen Dank für Ihre Unterstützung unseres Vereins! Wie vereinbart berechnen wir:</p><table class="pos"><tr><th>Anzahl</th><th>Leistung</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>${positionen.map((p) => `<tr><td>${p.menge}${p.einheit ? ` ${p.einheit}` : ''}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.</p><p>Bitte überweisen Sie den Betrag bis zum ${datumsform(tageNach(d, 30), v.datum)}.</p><p>Sportliche Grüße<br>Der Vorstand</p>`;
  } else if (i === 3) {
    nummer = `GS ${j}${r.zahl(100, 999)}`;
    titel = 'Gutschrift';
    const alt = `${j}${r.zahl(10000, 99999)}`;
    const spiele = r.zahl(1, 3);
    posten(`Business-Seats, ${spiele} Heimspiel${spiele > 1 ? 'e' : ''} ohne Zuschauer`, -spiele * r.zahl(2, 6), 'Plätze', r.wahl([17000, 20000]));
    posten('Nennung in der Stadionzeitung, entfallene Ausgaben', -spiele, 'Ausgaben', 18000);
    if (r.ja(0.5)) posten('Dauerkarte Sitzplatz, anteilige Erstattung', -r.zahl(4, 12), 'Stück', r.wahl([1650, 2000]), 7);
    const s = summen(positionen);
    refs = [['Gutschrift Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['zu Rechnung', alt], ['Vertrag', vertrag]];
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>für die Heimspiele, die auf behördliche Anordnung ohne Zuschauer ausgetragen wurden, erstatten wir die nicht erbrachten Leistungen aus Rechnung ${alt}:</p><table class="pos"><tr><th>Leistung</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">USt</th><th class="r">Betrag €</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, 0)} ${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ...s.steuern.map((t) => [`USt ${t.satz} %`, betrag(t.steuer)]), ['Gutschriftsbetrag', betrag(s.brutto), 'e']]) + '<p>Der Betrag wird Ihrem Konto innerhalb von 14 Tagen gutgeschrieben.</p>';
  } else {
    nummer = `${r.zahl(100, 999)}-${j}`;
    const heim = r.zahl(13, 17);
    posten('Hallenbandenwerbung 6 m', heim, 'Heimspiele', r.wahl([12000, 15000]));
    posten('Hallensprecher-Durchsage vor Anpfiff', heim, 'Heimspiele', 5000);
    posten('Logo auf dem Aufwärmshirt', 1, '', r.wahl([450000, 600000]));
    posten('Tageskarten Sitzplatz für Kundenaktion', r.zahl(20, 80), 'Karten', r.wahl([1500, 1800]), 7);
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', `${r.zahl(1000, 9999)}`]];
    refsArt = 'zeile';
    mitte = `<p>für die Saison ${saison} berechnen wir Ihnen vereinbarungsgemäß:</p><table style="width:150mm">${positionen.map((p) => wertZeile(`${esc(p.text)}${p.einheit ? `<br><span class="klein">${p.menge} ${p.einheit} × ${betrag(p.preis)} € (${p.satz} % USt)</span>` : ''}`, `${betrag(p.netto)} €`)).join('')}
<tr><td colspan="2"><hr></td></tr>${wertZeile('Nettobetrag', `${betrag(s.netto)} €`)}${s.steuern.map((t) => wertZeile(`Umsatzsteuer ${t.satz} %`, `${betrag(t.steuer)} €`)).join('')}${wertZeile('<b>Rechnungsbetrag</b>', `<b>${betrag(s.brutto)} €</b>`)}</table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>`;
    nach = '';
  }
  return abschluss({ v, nummer, datum: d, ust, kunde, konto, positionen }, { kopf: ['band', 'links', 'mitte', 'band', 'linie'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
}

export default { name: 'sponsoring', beleg };

// A travel management company's invoice to a firm for its business trips:
// a collective invoice of the month with one row per ticket (date, traveller,
// route, ticket number; domestic flights at 19 %, cross-border flights free
// of VAT, long-distance rail at 7 %, service fees at 19 %), a collective
// invoice grouped by traveller with a subtotal under each, a single
// invoice for a team's rail trip with gross prices and the VAT contained,
// a credit for a cancelled flight less the cancellation fees, and a
// fixed-pitch invoice from an older booking system.
import { datum, esc, iban, KUNDEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blatt, datumsform, fussZellen, netto, ORTE_KUNDE, strasse, summen, summenTabelle, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const GEBER = [
  { name: 'Dienstreise Kontor GmbH', marke: 'DIENSTREISE KONTOR', zusatz: 'Business Travel Management', strasse: 'Theresienhöhe 13', plz: '80339', ort: 'München', tel: '089 4161 52 0', farbe: '#023e8a', schrift: "'DejaVu Sans', sans-serif", datum: 'de', gericht: 'München', bank: 'HypoVereinsbank' },
  { name: 'Reisebüro am Dom Firmenreisen GmbH & Co. KG', marke: 'Reisebüro am Dom', zusatz: 'Firmenreisedienst', strasse: 'Domkloster 2', plz: '50667', ort: 'Köln', tel: '0221 2577 30', farbe: '#6a040f', schrift: "'DejaVu Serif', serif", datum: 'kurz', gericht: 'Köln', bank: 'Sparkasse KölnBonn' },
  { name: 'Teamreise Service GmbH', marke: 'teamreise', zusatz: 'Gruppen- und Teamreisen', strasse: 'Kaiserstraße 44', plz: '76133', ort: 'Karlsruhe', tel: '0721 9128 44', farbe: '#2d6a4f', schrift: "'DejaVu Sans', sans-serif", datum: 'iso', gericht: 'Mannheim', bank: 'Volksbank pur' },
  { name: 'Dienstreise Kontor GmbH', marke: 'DIENSTREISE KONTOR', zusatz: 'Business Travel Management', strasse: 'Theresienhöhe 13', plz: '80339', ort: 'München', tel: '089 4161 52 0', farbe: '#023e8a', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif", datum: 'jj', gericht: 'München', bank: 'HypoVereinsbank' },
  { name: 'Hanse Travel Partner GmbH', marke: 'HANSE TRAVEL PARTNER', strasse: 'Ballindamm 17', plz: '20095', ort: 'Hamburg', tel: '040 30 97 55 0', farbe: '#222', schrift: "'DejaVu Sans Mono', monospace", datum: 'de', gericht: 'Hamburg', bank: 'Haspa', groesse: 7.8 },
];
const REISENDE = ['Jana Roth', 'Tobias Wendt', 'Miriam Schäfer', 'Lukas Brenner', 'Sophie Adler', 'Felix Hartung', 'Deniz Aydın', 'Clara Voigt'];
const INLAND = [['MUC', 'HAM'], ['FRA', 'BER'], ['DUS', 'MUC'], ['STR', 'HAM'], ['CGN', 'BER']];
const AUSLAND = [['MUC', 'LHR'], ['FRA', 'MAD'], ['HAM', 'CPH'], ['DUS', 'VIE'], ['BER', 'WAW']];
const BAHN = [['München Hbf', 'Berlin Hbf'], ['Köln Hbf', 'Frankfurt (Main) Hbf'], ['Hamburg Hbf', 'Hannover Hbf'], ['Stuttgart Hbf', 'Mannheim Hbf']];

function beleg(r, i) {
  const v = GEBER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Sportverein|Gasthaus|Bäckerei/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const [j, m] = d.iso.split('-').map(Number);
  const positionen = [];
  const posten = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const ust = ustId(r);
  const konto = iban(r);
  const fuss = fussZellen(v, { register: `Amtsgericht ${v.gericht} HR${i === 1 ? 'A' : 'B'} ${r.zahl(1000, 99999)}`, leitung: `Geschäftsführer: ${r.wahl(['Stefan Aigner', 'Bettina Krull', 'Marco Lenz'])}`, ust, bank: v.bank, konto });
  const adresse = [kunde, r.wahl(['Reisestelle', 'Travel Management', 'Buchhaltung / Reisekosten']), strasse(r), r.wahl(ORTE_KUNDE)];
  const kdnr = `${r.zahl(10000, 99999)}`;
  const ticket = () => `${r.zahl(100, 999)}-${r.zahl(1000000000, 9999999999)}`;
  const tag = (k) => tageNach({ iso: `${j}-${zwei(m)}-01` }, k - 32);
  // One trip's rows: a ticket (flight in or out of the country, or rail) and the fee for it.
  const reise = (wer) => {
    const art = r.wahl(['inland', 'ausland', 'bahn']);
    const t = tag(r.zahl(0, 28));
    let p;
    if (art === 'bahn') {
      const [a, b] = r.wahl(BAHN);
      p = posten(`Bahn ${a} – ${b} ${r.ja(0.5) ? 'und zurück ' : ''}1. Kl., ${wer}`, 1, '', r.zahl(89, 310) * 100 + r.zahl(0, 99), 7);
    } else {
      const [a, b] = r.wahl(art === 'inland' ? INLAND : AUSLAND);
      p = posten(`Flug ${a}-${b}-${a}, ${wer}`, 1, '', r.zahl(180, 890) * 100 + r.zahl(0, 99), art === 'inland' ? 19 : 0);
    }
    const g = posten(`Servicegebühr ${art === 'bahn' ? 'Bahn' : 'Flug'}`, 1, '', art === 'bahn' ? 900 : 2500, 19);
    return { t, p, g };
  };
  let nummer;
  let refs;
  let mitte;
  let nach;
  let titel = 'Sammelrechnung';
  let refsArt = 'tabelle';
  const kz = (satz) => ({ 19: 'A', 7: 'B', 0: 'C' })[satz];
  if (i === 0) {
    nummer = `SR${j}${zwei(m)}${r.zahl(100, 999)}`;
    const zeilen = [];
    for (let k = r.zahl(3, 6); k > 0; k--) {
      const { t, p, g } = reise(r.wahl(REISENDE));
      const tk = ticket();
      zeilen.push(`<tr><td>${datumsform(t, v.datum)}</td><td>${esc(p.text)}</td><td>${tk}</td><td class="c">${kz(p.satz)}</td><td class="r">${betrag(p.netto)}</td></tr>`, `<tr><td></td><td>${g.text}</td><td>${tk}</td><td class="c">A</td><td class="r">${betrag(g.netto)}</td></tr>`);
    }
    const s = summen(positionen);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Kundennummer', kdnr], ['Kostenstelle', `${r.zahl(4000, 4999)}`]];
    mitte = `<table class="pos"><tr><th>Reisedatum</th><th>Leistung / Reisender</th><th>Ticket-Nr.</th><th class="c">St</th><th class="r">Betrag EUR</th></tr>${zeilen.join('')}</table>
<p class="klein">A = 19 % USt · B = 7 % USt · C = grenzüberschreitende Beförderung im Luftverkehr, steuerfrei (§ 26 Abs. 3 UStG)</p>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ...s.steuern.filter((t) => t.satz).map((t) => [`USt ${t.satz} % auf ${betrag(t.basis)}`, betrag(t.steuer)]), ['Rechnungsbetrag', betrag(s.brutto), 'e']]) + `<p>Der Betrag wird per Lastschrift am ${datumsform(tageNach(d, 10), v.datum)} eingezogen.</p>`;
  } else if (i === 1) {
    nummer = `FR-${r.zahl(10000, 99999)}`;
    const wer = [...new Set([r.wahl(REISENDE), r.wahl(REISENDE), r.wahl(REISENDE)])];
    const bloecke = wer.map((w) => {
      const vor = positionen.length;
      for (let k = r.zahl(1, 2); k > 0; k--) reise(w);
      const eigene = positionen.slice(vor);
      return `<tr><td colspan="4"><b>Reisende/r: ${esc(w)}</b></td></tr>${eigene.map((p) => `<tr><td>${esc(p.text.replace(`, ${w}`, ''))}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td><td></td></tr>`).join('')}<tr><td><i>Summe ${esc(w)}</i></td><td></td><td></td><td class="r"><i>${betrag(eigene.reduce((a, p) => a + p.netto, 0))}</i></td></tr>`;
    });
    // The rows of this producer print the ticket without the traveller, who stands above them.
    for (const p of positionen) p.text = p.text.replace(/, [^,]+$/, '');
    const s = summen(positionen);
    refs = [['Rechnungs-Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr]];
    refsArt = 'zeile';
    mitte = `<p>Für die im ${['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'][(m + 10) % 12]} gebuchten Reisen berechnen wir:</p>
<table class="pos"><tr><th>Leistung</th><th class="r">USt</th><th class="r">netto €</th><th class="r">Summe €</th></tr>${bloecke.join('')}</table>`;
    nach = summenTabelle([['Nettobetrag', betrag(s.netto)], ...s.steuern.filter((t) => t.satz).map((t) => [`zzgl. ${t.satz} % USt`, betrag(t.steuer)]), ['Gesamtbetrag', betrag(s.brutto), 'e']]) + `<p>Zahlbar innerhalb von 14 Tagen. Flüge ins Ausland sind nach § 26 Abs. 3 UStG nicht mit Umsatzsteuer belastet.</p>`;
  } else if (i === 2) {
    nummer = `TR-${j}-${r.zahl(1000, 9999)}`;
    titel = 'Rechnung';
    const pers = r.zahl(6, 24);
    const [a, b] = r.wahl(BAHN);
    // Gross prices: whole-euro net amounts keep net and gross in whole cents.
    posten(`Gruppenfahrt ${a} – ${b} und zurück, 2. Klasse`, pers, 'Pers.', r.zahl(39, 119) * 100, 7);
    posten('Sitzplatzreservierung', pers, 'Pers.', 500, 7);
    posten('Gruppenbearbeitungsentgelt', 1, '', r.wahl([3000, 5000]), 19);
    const s = summen(positionen);
    const brutto = (p) => Math.round(p * (100 + 7) / 100);
    refs = [['Rechnungsnummer', nummer], ['Rechnungsdatum', datumsform(d, v.datum)], ['Buchungsnummer', `${r.zahl(100000, 999999)}`], ['Reisetermin', datumsform(tageNach(d, r.zahl(10, 40)), v.datum)]];
    refsArt = 'raster';
    mitte = `<table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">Einzelpreis inkl. USt</th><th class="r">Gesamtpreis inkl. USt</th></tr>${positionen.map((p) => {
      const f = p.satz === 7 ? brutto : (x) => Math.round(x * 1.19);
      return `<tr><td>${esc(p.text)}</td><td class="r">${p.einheit ? `${p.menge} ${p.einheit}` : '1'}</td><td class="r">${betrag(f(p.preis))} €</td><td class="r">${betrag(f(p.netto))} €</td></tr>`;
    }).join('')}</table>`;
    nach = summenTabelle([['Gesamtbetrag', betrag(s.brutto), 'e'], ...s.steuern.map((t) => [`darin enthaltene USt ${t.satz} % (netto ${betrag(t.basis)} €)`, betrag(t.steuer)])]) + '<p>Bitte überweisen Sie den Gesamtbetrag spätestens 14 Tage vor Reiseantritt.</p>';
  } else if (i === 3) {
    nummer = `GS${j}${zwei(m)}${r.zahl(100, 999)}`;
    titel = 'Gutschrift / Stornorechnung';
    const wer = r.wahl(REISENDE);
    const [a, b] = r.wahl(r.ja(0.5) ? INLAND : AUSLAND);
    const inl = INLAND.some(([x, y]) => x === a && y === b);
    const preis = r.zahl(220, 900) * 100 + r.zahl(0, 99);
    posten(`Storno Flug ${a}-${b}-${a}, ${wer}`, 1, '', -preis, inl ? 19 : 0);
    posten('Stornogebühr der Fluggesellschaft', 1, '', r.zahl(50, 150) * 100, inl ? 19 : 0);
    posten('Bearbeitungsentgelt Storno', 1, '', 2500, 19);
    const s = summen(positionen);
    refs = [['Gutschrift Nr.', nummer], ['Datum', datumsform(d, v.datum)], ['Kunden-Nr.', kdnr], ['Ursprungsrechnung', `SR${j}${zwei(m)}${r.zahl(100, 999)}`]];
    mitte = `<table class="pos"><tr><th>Pos.</th><th>Text</th><th class="r">USt %</th><th class="r">Betrag €</th></tr>${positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${esc(p.text)}</td><td class="r">${p.satz}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    nach = summenTabelle([['Summe netto', betrag(s.netto)], ...s.steuern.filter((t) => t.satz).map((t) => [`USt ${t.satz} %`, betrag(t.steuer)]), [s.brutto < 0 ? 'Gutschrift' : 'Rechnungsbetrag', betrag(s.brutto), 'e']]) + '<p>Der Betrag wird mit der nächsten Sammelrechnung verrechnet.</p>';
  } else {
    nummer = `${r.zahl(700000, 799999)}`;
    const zeilen = [];
    for (let k = r.zahl(3, 5); k > 0; k--) {
      const { t, p, g } = reise(r.wahl(REISENDE));
      zeilen.push([datumsform(t, v.datum), p], ['', g]);
    }
    // The old system prints the text in capitals, cut to its column.
    for (const p of positionen) p.text = p.text.toUpperCase().slice(0, 45).trim();
    const s = summen(positionen);
    refs = [['RECHNUNG NR', nummer], ['DATUM', datumsform(d, v.datum)], ['KUNDE', kdnr], ['SEITE', '1/1']];
    refsArt = 'zeile';
    const z = (a, b, c, e) => `${a.padEnd(11)}${b.padEnd(46)}${c.padStart(4)}${e.padStart(11)}`;
    mitte = `<pre>${z('DATUM', 'LEISTUNG', 'MWST', 'EUR')}
${'-'.repeat(72)}
${zeilen.map(([t, p]) => z(t, esc(p.text), String(p.satz), betrag(p.netto))).join('\n')}
${'-'.repeat(72)}
${z('', 'NETTOBETRAG', '', betrag(s.netto))}
${s.steuern.filter((t) => t.satz).map((t) => z('', `MWST ${t.satz}% VON ${betrag(t.basis)}`, '', betrag(t.steuer))).join('\n')}
${z('', 'RECHNUNGSBETRAG', '', betrag(s.brutto))}
${'='.repeat(72)}
ZAHLBAR BIS ${datumsform(tageNach(d, 14), v.datum)} OHNE ABZUG</pre>`;
    nach = '';
  }
  const s = summen(positionen);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = blatt({ v, kopf: ['band', 'mitte', 'links', 'linie', 'mono'][i], titel, refs, refsArt, adresse, mitte, nach, fuss });
  return { html, soll: wahrheit(re) };
}

export default { name: 'reisebuero', beleg };

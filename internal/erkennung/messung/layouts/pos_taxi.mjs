import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A taxi firm's monthly statement to a company account: one row per ride
// with its date and time, the route and the passenger, the distance in km,
// the waiting minutes ("–" for none), the customer's cost centre, the VAT rate
// of the ride (7 % up to 50 km, 19 % beyond) and its net fare; now and then a
// second line under the route (a stop on the way, luggage). The rides are
// grouped by cost centre, each group closed by its subtotal row; under the
// table the sum of the rides, on most statements the customer's discount per
// rate, and the VAT per rate. Firms print the date and time in one cell or in
// two, the cost centre as a column or as the group's heading, the rate glued
// to its sign ("7%") or apart.
const ORTE = [
  'Hotel Sonnenhof', 'Bahnhof Süd', 'Hauptbahnhof', 'Flughafen Terminal 1', 'Messe Eingang Nord', 'Werk II',
  'Klinikum Mitte', 'Stadthalle', 'Verwaltung Nord', 'Kanzlei Roth', 'Congress Center', 'Hafenlager',
];
const FAHRGAESTE = ['Fr. Adler', 'Hr. Brenner', 'Hr. Dr. Wendt', 'Fr. Schäfer', 'Hr. Hartung', 'Fr. Roth', 'Gast Fr. Lindqvist', 'Hr. Yilmaz'];
const ZUSAETZE = ['Zwischenhalt Apotheke', 'inkl. Gepäckzuschlag', 'Großraumtaxi', 'Rückfahrt mit Wartezeit', 'Abholung laut Vorbestellung'];
const STELLEN = ['4101', '4102', '4210', '5300', '6120', '7001'];

function anpassen(re, r) {
  const monat = re.datum.iso.slice(5, 7);
  const stellen = [];
  const anzahlStellen = r.zahl(2, 4);
  while (stellen.length < anzahlStellen) {
    const s = r.wahl(STELLEN);
    if (!stellen.includes(s)) stellen.push(s);
  }
  stellen.sort();
  re.positionen = [];
  for (const stelle of stellen) {
    const fahrten = r.zahl(2, 6);
    const tage = [];
    for (let i = 0; i < fahrten; i++) tage.push(r.zahl(1, 28));
    tage.sort((a, b) => a - b);
    for (const t of tage) {
      const von = r.wahl(ORTE);
      let nach = r.wahl(ORTE);
      while (nach === von) nach = r.wahl(ORTE);
      const km = r.ja(0.15) ? r.zahl(510, 900) / 10 : r.zahl(25, 420) / 10;
      const minuten = r.ja(0.7) ? 0 : r.zahl(2, 25);
      const zusatz = r.ja(0.25) ? r.wahl(ZUSAETZE) : '';
      const text = `${von} – ${nach}, ${r.wahl(FAHRGAESTE)}`;
      re.positionen.push(posten({
        text: zusatz ? `${text} ${zusatz}` : text,
        netto: runden(350 + km * 205 + minuten * 45),
        satz: km > 50 ? 19 : 7,
        erste: text,
        zusatz,
        stelle,
        tag: `${String(t).padStart(2, '0')}.${monat}.`,
        zeit: `${String(r.zahl(6, 22)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}`,
        km: km.toFixed(1).replace('.', ','),
        minuten,
      }));
    }
  }
  abschliessen(re);
  // The customer's discount per rate, taken off before the VAT.
  re.fahrten = re.netto;
  re.rabatt = r.ja(0.7) ? r.wahl([3, 5, 10]) : 0;
  if (re.rabatt) {
    for (const s of re.steuern) {
      s.nachlass = runden((s.basis * re.rabatt) / 100);
      s.basis -= s.nachlass;
      s.steuer = runden((s.basis * s.satz) / 100);
    }
    re.nachlass = re.steuern.reduce((s, t) => s + t.nachlass, 0);
    re.netto = re.fahrten - re.nachlass;
    re.steuer = re.steuern.reduce((s, t) => s + t.steuer, 0);
    re.brutto = re.netto + re.steuer;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  // Date and time in one cell or in two; the cost centre as a column or as
  // the group's heading; the rate as "7%" or "7 %".
  const getrennt = r.ja(0.4);
  const stelleSpalte = r.ja(0.6);
  const satz = r.ja(0.6) ? (s) => `${s}%` : (s) => `${s} %`;
  const warten = (p) => (p.minuten ? String(p.minuten) : r.wahl(['–', '–', '-']));
  const summenWort = r.wahl(['Summe Kostenstelle', 'Summe KSt.', 'Summe KST']);
  const kopf = `<tr>${[...(getrennt ? ['Datum', 'Uhrzeit'] : ['Datum Zeit']), 'Fahrt / Fahrgast'].map((t) => `<th>${t}</th>`).join('')}<th class="r">km</th><th class="r">Min.</th>${stelleSpalte ? '<th>KSt.</th>' : ''}<th class="r">USt</th><th class="r">€</th></tr>`;
  const breite = (getrennt ? 2 : 1) + (stelleSpalte ? 5 : 4);
  const zeilen = [];
  let gruppe = null;
  let summe = 0;
  const abschluss = () => {
    zeilen.push(`<tr class="zs"><td colspan="${breite}">${summenWort} ${gruppe}</td><td class="r">${betrag(summe)}</td></tr>`);
  };
  for (const p of re.positionen) {
    if (p.stelle !== gruppe) {
      if (gruppe !== null) abschluss();
      gruppe = p.stelle;
      summe = 0;
      if (!stelleSpalte) zeilen.push(`<tr><td colspan="${breite + 1}"><b>Kostenstelle ${gruppe}</b></td></tr>`);
    }
    summe += p.netto;
    const wann = getrennt ? `<td>${p.tag}</td><td>${p.zeit}</td>` : `<td>${p.tag} ${p.zeit}</td>`;
    const text = p.zusatz ? `${esc(p.erste)}<br>${esc(p.zusatz)}` : esc(p.erste);
    zeilen.push(`<tr>${wann}<td>${text}</td><td class="r">${p.km}</td><td class="r">${warten(p)}</td>${stelleSpalte ? `<td>${p.stelle}</td>` : ''}<td class="r">${satz(p.satz)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  }
  abschluss();
  const summen = [`<tr><td>Summe Fahrten netto</td><td class="r">${betrag(re.fahrten)} €</td></tr>`];
  if (re.rabatt) {
    summen.push(`<tr><td>abzgl. ${re.rabatt} % Kundenrabatt</td><td class="r">-${betrag(re.nachlass)} €</td></tr>`);
    summen.push(`<tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>`);
  }
  for (const s of re.steuern) summen.push(`<tr><td>USt ${s.satz} % auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`);
  summen.push(`<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>`);
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 6mm 0; } td, th { font-size: 8pt; padding: 0.6mm 1.2mm; } tr.zs td { border-top: 1px solid #999; font-weight: bold; }`;
  return seite(stil, `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div><div style="font-size:17pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Taxi · Mietwagen · Kurierfahrten · Tel. Zentrale rund um die Uhr</div></div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}${v.ustIdNr ? `<br>USt-IdNr. ${v.ustIdNr}` : ''}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>${r.wahl(['Monatsabrechnung', 'Sammelrechnung'])} Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} · Kundennummer: ${re.kundennummer} · Fahrten im ${re.datum.de.slice(3)}</p>
<table>${kopf}${zeilen.join('')}</table>
<table class="summen" style="width:110mm">${summen.join('')}</table>
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.</p>
</div>`);
}

export default { name: 'pos_taxi', html, soll: sollFrei, anpassen, nummer: (r) => `T${r.zahl(2024000, 2024999)}`, satz: { anzahl: [3, 5], art: 'leistung' } };

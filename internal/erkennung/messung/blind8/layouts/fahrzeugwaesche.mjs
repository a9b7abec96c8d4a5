// A car-wash's monthly statement for a fleet customer: a dark-blue bar with
// the wash park's name in white italic, the sites in small type at the
// right; "Monatsabrechnung Flottenkunde" with the month as the heading and a
// line of reference data ("Beleg-Nr.", "Datum", "Kundenkonto", "Karten");
// one row per wash with date and time, the plate and the card in columns of
// their own and the programme in the text, extras (interior, rims) in rows
// of their own; the washes grouped by cost centre (heading, no item) with a
// count and subtotal row after each group (no item); net prices per wash;
// the fleet discount in per cent under the sum of the washes; VAT at 19 %;
// collected by direct debit; busy months onto further pages with the
// heading of the table repeated.
import { betrag, blaetter, esc, iban, ibanGruppen, rechnungsdatum, seite, summen, tageNach, ustId, wahrheit, MONATE } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Glanzpunkt Waschpark GmbH', kurz: 'Glanzpunkt Waschpark', orte: 'Kassel-Waldau · Baunatal · Vellmar', strasse: 'Leipziger Straße 201', plz: '34123', ort: 'Kassel' },
  { name: 'Wasch-Center Ruhrtal Kemper GmbH & Co. KG', kurz: 'Wasch-Center Ruhrtal', orte: 'Witten · Hattingen · Bochum-Süd', strasse: 'Ruhrdeich 14', plz: '58452', ort: 'Witten' },
  { name: 'SB- und Portalwäsche Möllenkamp e.K.', kurz: 'Möllenkamp Autopflege', orte: 'Münster-Hiltrup · Telgte', strasse: 'Marktallee 96', plz: '48165', ort: 'Münster' },
];
const KUNDEN = ['Pflegedienst Lebensfreude GmbH', 'Stadtwerke Baunatal GmbH', 'Elektro Szymański GmbH', 'Autovermietung Quickcar GmbH', 'Sanitär Heitkamp GmbH & Co. KG'];
const KOSTENSTELLEN = [['100', 'Geschäftsleitung'], ['210', 'Kundendienst'], ['220', 'Montage'], ['300', 'Außendienst Vertrieb'], ['410', 'Ambulante Pflege Nord'], ['420', 'Ambulante Pflege Süd']];
// Programme, net price in cents.
const PROGRAMME = [['Waschprogramm Basis', 840], ['Waschprogramm Glanz mit Unterbodenwäsche', 1260], ['Waschprogramm Premium mit Heißwachs', 1680],
  ['Waschprogramm Premium Plus, Keramikversiegelung', 2100], ['Transporter-Wäsche bis 3,5 t', 1850]];
const EXTRAS = [['Innenreinigung Saugen und Scheiben', 1500], ['Felgenreinigung intensiv', 420], ['Insektenentferner Vorwäsche', 250], ['Innenraum komplett inkl. Polster', 4900]];
const KREISE = { Kassel: 'KS', Witten: 'EN', Münster: 'MS' };

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const kunde = r.wahl(KUNDEN);
  const d = rechnungsdatum(r);
  const monat = d.m === 1 ? 12 : d.m - 1;
  const jahr = d.m === 1 ? d.j - 1 : d.j;
  const kreis = KREISE[f.ort];
  const positionen = [];
  const reihen = [];
  const zeile = (tag, kennzeichen, karte, text, preis) => {
    const p = { text, menge: 1, einheit: '', preis, netto: preis, satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: 1, html: `<tr><td>${tag}</td><td>${kennzeichen}</td><td>${karte}</td><td>${esc(text)}</td><td class="r">${betrag(preis)}</td></tr>` });
  };
  const nStellen = [1, 2, 2, 3, 1][i];
  const stellen = [...KOSTENSTELLEN];
  for (let k = stellen.length - 1; k > 0; k--) {
    const j = r.zahl(0, k);
    [stellen[k], stellen[j]] = [stellen[j], stellen[k]];
  }
  stellen.length = nStellen;
  for (const [ks, ksName] of stellen) {
    reihen.push({ hoehe: 1.3, html: `<tr class="ks"><td colspan="5">Kostenstelle ${ks} – ${esc(ksName)}</td></tr>` });
    const autos = Array.from({ length: r.zahl(1, 4) }, () => [`${kreis}-${String.fromCharCode(65 + r.zahl(0, 25))}${String.fromCharCode(65 + r.zahl(0, 25))} ${r.zahl(10, 9999)}`, `K${r.zahl(100, 999)}`]);
    const anzahl = i === 3 ? r.zahl(10, 18) : r.zahl(3, 9);
    const tage = Array.from({ length: anzahl }, () => r.zahl(1, 28)).sort((a, b) => a - b);
    let summe = 0;
    let waeschen = 0;
    for (const t of tage) {
      const [kennzeichen, karte] = r.wahl(autos);
      const tag = `${String(t).padStart(2, '0')}.${String(monat).padStart(2, '0')}. ${String(r.zahl(7, 19)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}`;
      const [prog, preis] = r.wahl(PROGRAMME);
      zeile(tag, kennzeichen, karte, prog, preis);
      summe += preis;
      waeschen += 1;
      if (r.ja(0.2)) {
        const [extra, ep] = r.wahl(EXTRAS);
        zeile(tag, kennzeichen, karte, extra, ep);
        summe += ep;
      }
    }
    reihen.push({ hoehe: 1.2, html: `<tr class="zs"><td colspan="3"></td><td>Summe Kostenstelle ${ks} (${waeschen} Wäschen)</td><td class="r">${betrag(summe)}</td></tr>` });
  }
  const rabatt = r.wahl([5, 10, 0]) || (i === 0 ? 7.5 : 0);
  const s = summen(positionen, { rabatt });
  const nummer = `MA-${String(jahr).slice(2)}${String(monat).padStart(2, '0')}-${r.zahl(100, 999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const seiten = blaetter(reihen, { erste: 32, weitere: 50, reserve: 11 });
  const kopf = '<tr><th>Datum / Uhrzeit</th><th>Kennzeichen</th><th>Karte</th><th>Programm / Leistung</th><th class="r">Netto €</th></tr>';
  const bar = `<div class="bar"><div class="name">${esc(f.kurz)}</div><div class="orte">${esc(f.orte)}</div></div>`;
  const fuss = (n) => `<div class="fuss"><div>${esc(f.name)}<br>${esc(f.strasse)}, ${f.plz} ${esc(f.ort)}</div><div>USt-IdNr. ${ust}<br>Amtsgericht ${esc(f.ort)}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG']))} · IBAN ${ibanGruppen(konto)}<br>Seite ${n + 1} von ${seiten.length}</div></div>`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8pt; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; padding: 0 15mm 26mm 18mm; }
.bar { background: #14284b; color: #fff; margin: 0 -15mm 0 -18mm; padding: 6mm 15mm 5mm 18mm; display: flex; justify-content: space-between; align-items: flex-end; }
.name { font-style: italic; font-weight: bold; font-size: 20pt; } .orte { font-size: 7pt; color: #bcd; }
.adr { margin-top: 10mm; width: 85mm; height: 30mm; line-height: 1.4; font-size: 9pt; } .absender { font-size: 6pt; color: #555; margin-bottom: 2mm; }
h1 { font-size: 12.5pt; margin: 3mm 0 2mm; color: #14284b; } .ref { display: flex; gap: 7mm; font-size: 7.8pt; margin-bottom: 3mm; background: #eef1f6; padding: 1.5mm 2mm; }
.ref b { font-weight: normal; color: #556; } th { font-size: 7.3pt; background: #14284b; color: #fff; font-weight: normal; } td { padding: 0.5mm 1.2mm; }
.ks td { font-weight: bold; padding-top: 2mm; color: #14284b; } .zs td { border-top: 0.5px solid #999; font-style: italic; }
.summen { width: 95mm; } .summen td.r { white-space: nowrap; } .summen .end td { font-weight: bold; border-top: 1.5px solid #14284b; }`,
    seiten
      .map((t, n) => {
        const letzte = n === seiten.length - 1;
        return `<div class="blatt">${bar}${
          n === 0
            ? `<div class="adr"><div class="absender">${esc(f.name)} · ${esc(f.strasse)} · ${f.plz} ${esc(f.ort)}</div>${esc(kunde)}<br>Fuhrparkverwaltung<br>${esc(r.wahl(['Hauptstraße', 'Industriestraße', 'Am Ring']))} ${r.zahl(1, 90)}<br>${f.plz.slice(0, 3)}${r.zahl(10, 99)} ${esc(f.ort)}</div>
<h1>Monatsabrechnung Flottenkunde ${MONATE[monat - 1]} ${jahr}</h1>
<div class="ref"><div><b>Beleg-Nr.</b> ${nummer}</div><div><b>Datum</b> ${d.de}</div><div><b>Kundenkonto</b> ${r.zahl(7000, 7999)}</div><div><b>Karten</b> ${r.zahl(2, 12)} aktiv</div></div>`
            : `<p style="margin-top:5mm">Monatsabrechnung ${nummer} – Fortsetzung</p>`
        }<table>${kopf}${t.map((z) => z.html).join('')}</table>${
          letzte
            ? `<table class="summen"><tr><td>Summe Wäschen und Leistungen</td><td class="r">${betrag(s.waren)} €</td></tr>${
                rabatt ? `<tr><td>Flottenrabatt ${String(rabatt).replace('.', ',')} %</td><td class="r">-${betrag(s.nachlass)} €</td></tr><tr><td>Netto nach Rabatt</td><td class="r">${betrag(s.netto)} €</td></tr>` : ''
              }<tr><td>zzgl. USt 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr><tr class="end"><td>Abrechnungsbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr></table>
<p>Der Betrag wird am ${tageNach(d.iso, 5)} per SEPA-Lastschrift eingezogen. Einwände gegen einzelne Wäschen bitte innerhalb von 14 Tagen unter Angabe von Datum und Kennzeichen.</p>`
            : ''
        }${fuss(n)}</div>`;
      })
      .join(''),
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'fahrzeugwaesche', beleg };

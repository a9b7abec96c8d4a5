import { betrag, esc, briefkopf, fussBank, seite } from './grund.mjs';
import { nachlassAufDieSumme, sollFrei } from './pos_hilfe.mjs';

// A car wash's monthly statement for a fleet customer: one row per wash,
// the vehicle's plate, the wash card or the cost centre in columns of their
// own before the programme ("Datum / Uhrzeit | Kennzeichen | Karte |
// Programm / Leistung | Netto €"), the rows grouped by vehicle with the plate
// printed once per group or on every row, long programmes wrapping in their
// cell. In the totals block right of the table the sum of the washes, the
// fleet discount with its percentage taken off it, the net after it, the VAT
// and the amount due.
const FIRMEN = ['Waschpark Aasee GmbH', 'CleanCar Center Nord KG', 'Autopflege Sternenhof GmbH', 'Glanzwerk Fahrzeugpflege e.K.'];
const PROGRAMME = [
  ['Waschprogramm Basis', 790, 990],
  ['Waschprogramm Komfort mit Unterbodenwäsche', 1290, 1490],
  ['Waschprogramm Premium Plus, Keramikversiegelung', 1890, 2190],
  ['Innenreinigung Standard, Saugen und Cockpitpflege', 2490, 2990],
  ['Felgenreinigung', 450, 600],
  ['Lackpolitur Hand, inkl. Wachsversiegelung und Scheibenversiegelung', 6900, 8900],
  ['Motorwäsche', 1500, 1900],
];
const ORTE = ['MS', 'HH', 'OS', 'BI', 'DO', 'HB'];
const RABATTE = ['Flottenrabatt', 'Großkundenrabatt', 'Mengenrabatt', 'Rahmenvertragsrabatt'];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(FIRMEN);
  const ort = r.wahl(ORTE);
  const kennung = r.ja(0.5) ? 'karte' : 'stelle';
  const fahrzeuge = Array.from({ length: r.zahl(2, 4) }, () => ({
    kennzeichen: `${ort}-${String.fromCharCode(65 + r.zahl(0, 25))}${String.fromCharCode(65 + r.zahl(0, 25))} ${r.zahl(10, 9999)}`,
    code: kennung === 'karte' ? `K${r.zahl(100, 999)}` : `KST ${r.zahl(1000, 4999)}`,
  }));
  re.kennung = kennung;
  re.positionen = [];
  for (const f of fahrzeuge) {
    for (let n = r.zahl(1, 4); n > 0; n--) {
      const [text, von, bis] = r.wahl(PROGRAMME);
      const netto = r.zahl(von / 10, bis / 10) * 10;
      const tag = r.zahl(1, 28);
      re.positionen.push({
        fahrzeug: f, zeit: `${String(tag).padStart(2, '0')}.${String(re.datum.iso.slice(5, 7))}. ${String(r.zahl(7, 19)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}`,
        text, menge: '', einheit: '', einzelpreis: '', preis: netto, netto, satz: 19,
      });
    }
  }
  re.zwischen = nachlassAufDieSumme(re, r.wahl([3, 5, 7.5, 10, 12.5]));
  re.rabattWort = r.wahl(RABATTE);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const einmal = r.ja(0.5); // the plate once per vehicle
  const codeKopf = re.kennung === 'karte' ? r.wahl(['Karte', 'Karten-Nr.', 'Waschkarte']) : r.wahl(['Kostenstelle', 'KSt.']);
  const leistungKopf = r.wahl(['Programm / Leistung', 'Leistung', 'Waschprogramm / Leistung']);
  const betragKopf = r.wahl(['Netto €', 'Betrag €', 'Netto']);
  const prozent = String(re.prozent).replace('.', ',');
  const minus = r.wahl(['−', '-']);
  const summeWort = r.wahl(['Summe Wäschen und Leistungen', 'Summe Wäschen', 'Summe Leistungen', 'Summe Fahrzeugpflege']);
  const nachWort = r.wahl(['Netto nach Rabatt', 'Nettobetrag', 'Netto']);
  const ustWort = r.wahl(['zzgl. USt 19 %', 'zzgl. 19 % MwSt.', 'Umsatzsteuer 19 %']);
  const endWort = r.wahl(['Rechnungsbetrag', 'Gesamtbetrag', 'Zu zahlen']);
  let vorher = null;
  const zeilen = re.positionen
    .map((p) => {
      const zeigen = !einmal || p.fahrzeug !== vorher;
      vorher = p.fahrzeug;
      return `<tr><td>${p.zeit}</td><td>${zeigen ? esc(p.fahrzeug.kennzeichen) : ''}</td><td>${zeigen || re.kennung === 'karte' ? esc(p.fahrzeug.code) : ''}</td><td class="text">${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
    })
    .join('');
  const summe = (label, wert, fett = false) => `<tr${fett ? ' class="fett"' : ''}><td>${label}</td><td class="r">${wert} €</td></tr>`;
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 10mm; }
     .adr { margin: 6mm 0 10mm 0; }
     .liste td, .liste th { font-size: 8.5pt; } td.text { width: 62mm; } th, td.r { white-space: nowrap; }
     .summen { width: 92mm; } .fett td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
${briefkopf(v, k)}
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}<br>Abrechnung Flottenwäschen</p>
<table class="liste"><tr><th>Datum / Uhrzeit</th><th>Kennzeichen</th><th>${codeKopf}</th><th>${leistungKopf}</th><th class="r">${betragKopf}</th></tr>
${zeilen}</table>
<table class="summen">
${summe(summeWort, betrag(re.zwischen))}
${summe(`${re.rabattWort} ${prozent} %`, `${minus}${betrag(re.nachlass)}`)}
${summe(nachWort, betrag(re.netto), true)}
${summe(ustWort, betrag(re.steuer))}
${summe(endWort, betrag(re.brutto), true)}
</table>
<p>Der Betrag wird zum Monatsende von Ihrem Konto eingezogen.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_flottenwaesche', html, soll: sollFrei, anpassen, nummer: (r) => `FW-${r.zahl(2025, 2026)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [1, 1], art: 'leistung' } };

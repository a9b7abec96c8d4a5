import { betrag, esc, briefkopf, fussBank, seite } from './grund.mjs';
import { nachlassAufDieSumme, sollFrei } from './pos_hilfe.mjs';

// A car wash's statement for a fleet billed by the customer's cost centres:
// "Datum / Uhrzeit | Kennzeichen | Karte | Programm / Leistung | Netto €",
// each cost centre opened by its line at the left margin ("Kostenstelle 220 –
// Montage") and closed by its subtotal under the programme column ("Summe
// Kostenstelle 220 (8 Wäschen)"), one to four centres and up to some fifty
// washes running over to a second page; then the sum of the washes, the fleet
// discount with its percentage, the net after it, the VAT and the amount due.
const FIRMEN = ['Waschstraße Kanalhafen GmbH', 'Autoglanz Westfalen KG', 'Fahrzeugpflege Brinkmann e.K.', 'Washtec Park Süd GmbH'];
const STELLEN = ['Montage', 'Vertrieb', 'Kundendienst', 'Geschäftsleitung', 'Logistik', 'Werkstatt'];
const PROGRAMME = [
  ['Waschprogramm Glanz mit Unterbodenwäsche', 1290, 1490],
  ['Waschprogramm Basis', 690, 890],
  ['Waschprogramm Premium, Heißwachs und Felgenreinigung', 1790, 2190],
  ['Innenreinigung Komfort', 2490, 2990],
  ['Vorwäsche Hochdruck', 300, 450],
  ['Nano-Versiegelung Lack, inkl. Scheiben', 3900, 4900],
];
const ORTE = ['MS', 'KN', 'RE', 'GT', 'BO', 'HA'];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(FIRMEN);
  const frei = [...STELLEN];
  const lang = r.ja(0.4);
  re.gruppen = [];
  re.positionen = [];
  for (let n = r.zahl(1, 4); n > 0; n--) {
    const gruppe = { nummer: r.zahl(1, 9) * 100 + r.zahl(1, 9) * 10, name: frei.splice(r.zahl(0, frei.length - 1), 1)[0], posten: [] };
    const ort = r.wahl(ORTE);
    const fahrzeuge = Array.from({ length: r.zahl(1, 3) }, () => ({
      kennzeichen: `${ort}-${String.fromCharCode(65 + r.zahl(0, 25))}${String.fromCharCode(65 + r.zahl(0, 25))} ${r.zahl(10, 9999)}`,
      karte: `${r.zahl(1000, 9999)}-${String(r.zahl(1, 999)).padStart(4, '0')}`,
    }));
    for (let i = lang ? r.zahl(8, 16) : r.zahl(2, 6); i > 0; i--) {
      const [text, von, bis] = r.wahl(PROGRAMME);
      const netto = r.zahl(von / 10, bis / 10) * 10;
      const f = r.wahl(fahrzeuge);
      const p = {
        fahrzeug: f, zeit: `${String(r.zahl(1, 28)).padStart(2, '0')}.${re.datum.iso.slice(5, 7)}. ${String(r.zahl(6, 20)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}`,
        text, menge: '', einheit: '', einzelpreis: '', preis: netto, netto, satz: 19,
      };
      gruppe.posten.push(p);
      re.positionen.push(p);
    }
    re.gruppen.push(gruppe);
  }
  re.zwischen = nachlassAufDieSumme(re, r.wahl([5, 8, 10, 12]));
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const karteKopf = r.wahl(['Karte', 'Karten-Nr.', 'Waschkarte']);
  const leistungKopf = r.wahl(['Programm / Leistung', 'Leistung', 'Waschprogramm / Leistung']);
  const betragKopf = r.wahl(['Netto €', 'Betrag €', 'Netto']);
  const fettKopf = r.ja(0.5);
  const wort = r.wahl(['Wäschen', 'Leistungen', 'Positionen']);
  const summeWort = (g) => r.wahl([`Summe Kostenstelle ${g.nummer} (${g.posten.length} ${wort})`, `Summe Kostenstelle ${g.nummer}`, `Zwischensumme KSt. ${g.nummer} (${g.posten.length} ${wort})`]);
  const kopfWort = (g) => r.wahl([`Kostenstelle ${g.nummer} – ${g.name}`, `Kostenstelle ${g.nummer} - ${g.name}`, `KSt. ${g.nummer} ${g.name}`]);
  const minus = r.wahl(['−', '-']);
  const zeilen = re.gruppen
    .map((g) => {
      const kopf = `<tr><td colspan="5" style="padding-top:3mm${fettKopf ? ';font-weight:bold' : ''}">${esc(kopfWort(g))}</td></tr>`;
      const posten = g.posten
        .map((p) => `<tr><td>${p.zeit}</td><td>${esc(p.fahrzeug.kennzeichen)}</td><td>${esc(p.fahrzeug.karte)}</td><td class="text">${esc(p.text)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
        .join('');
      const summe = g.posten.reduce((s, p) => s + p.netto, 0);
      const fuss = `<tr class="zs"><td></td><td></td><td></td><td>${esc(summeWort(g))}</td><td class="r">${betrag(summe)}</td></tr>`;
      return kopf + posten + fuss;
    })
    .join('\n');
  const summe = (label, wert, fett = false) => `<tr${fett ? ' class="fett"' : ''}><td>${label}</td><td class="r">${wert} €</td></tr>`;
  return seite(
    `.kopf { display: flex; justify-content: space-between; margin-bottom: 10mm; }
     .adr { margin: 6mm 0 10mm 0; }
     .liste td, .liste th { font-size: 8.5pt; } td.text { width: 64mm; } th, td.r { white-space: nowrap; }
     tr.zs td { border-top: 1px solid #999; font-style: italic; white-space: nowrap; }
     .summen { width: 95mm; } .fett td { font-weight: bold; border-top: 1px solid #444; }`,
    `<div class="blatt">
${briefkopf(v, k)}
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Rechnungsdatum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}<br>Flottenabrechnung nach Kostenstellen</p>
<table class="liste"><tr><th>Datum / Uhrzeit</th><th>Kennzeichen</th><th>${karteKopf}</th><th>${leistungKopf}</th><th class="r">${betragKopf}</th></tr>
${zeilen}</table>
<table class="summen">
${summe('Summe Wäschen und Leistungen', betrag(re.zwischen))}
${summe(`${r.wahl(['Flottenrabatt', 'Rahmenvertragsrabatt'])} ${re.prozent} %`, `${minus}${betrag(re.nachlass)}`)}
${summe(r.wahl(['Netto nach Rabatt', 'Nettobetrag']), betrag(re.netto), true)}
${summe('zzgl. USt 19 %', betrag(re.steuer))}
${summe(r.wahl(['Abrechnungsbetrag', 'Rechnungsbetrag']), betrag(re.brutto), true)}
</table>
<p>Der Betrag wird zum Monatsende von Ihrem Konto eingezogen.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'pos_flottenstellen', html, soll: sollFrei, anpassen, nummer: (r) => `FA-${r.zahl(2025, 2026)}-${r.zahl(10000, 99999)}`, satz: { anzahl: [1, 1], art: 'leistung' } };

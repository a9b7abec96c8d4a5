import { betrag, esc, fussBank, menge, seite, summenBlock, summenWorte } from './grund.mjs';
import { posten, abschliessen, ZAHLEN } from './pos_arten.mjs';
import { sollFrei } from './pos_hilfe.mjs';

// A service firm's invoice whose table has no unit column: "Pos. |
// Bezeichnung | Menge | Einzelpreis | Gesamt". The description alone says
// what is counted where it is time ("Normalstunden Monteur", "Überstunden
// Geselle 25 %", "Std.-Satz Meister", "Techniker je Einsatztag", "Tagessatz
// Bauleitung"); material and flat rates name no unit, and the truth gives
// them none.
const ZEIT = [
  ['Normalstunden Monteur', 'Std.'], ['Überstunden Geselle (Zuschlag 25 %)', 'Std.'], ['Std.-Satz Meister', 'Std.'],
  ['Arbeitsstunden Helfer', 'Std.'], ['Servicetechniker je Einsatztag', 'Tag'], ['Tagessatz Bauleitung', 'Tag'],
  ['Arbeitsstunden Elektroniker', 'Std.'], ['Normalstunden Auszubildender', 'Std.'],
];
const SONST = ['Kleinmaterial und Befestigung', 'Anfahrt Stadtgebiet', 'Dichtungssatz Edelstahl', 'Entsorgung Altmaterial',
  'Kabelkanal weiß 2 m'];

function anpassen(re, r) {
  const n = re.positionen.length;
  const zeit = [...ZEIT];
  re.positionen = [];
  for (let i = 0; i < n; i++) {
    if (i === 0 || r.ja(0.55)) {
      const [text, einheit] = zeit.splice(r.zahl(0, zeit.length - 1), 1)[0];
      const m = einheit === 'Tag' ? r.zahl(1, 5) : r.zahl(2, 24) / 2;
      re.positionen.push(posten({ text, menge: m, einheit, preis: einheit === 'Tag' ? r.zahl(480, 980) * 100 : r.zahl(45, 98) * 100 + r.wahl([0, 50]), satz: 19 }));
    } else {
      re.positionen.push(posten({ text: r.wahl(SONST), menge: r.zahl(1, 12), einheit: '', preis: r.zahl(150, 9000), satz: 19 }));
    }
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 14mm 0 10mm 0; }`,
    `<div class="blatt">
<div style="border-bottom:2px solid #146;padding-bottom:2mm"><b style="font-size:15pt">${esc(v.name)}</b><div class="klein">${r.wahl(['Haustechnik · Wartung · Notdienst', 'Montage und Service', 'Elektro- und Anlagenbau'])} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<h1>Rechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Kundennummer: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Leistungsdatum entspricht dem Rechnungsdatum. Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'einheit_text', html, anpassen, soll: sollFrei, nummer: (r) => `${r.zahl(2024, 2026)}${String(r.zahl(1, 9999)).padStart(5, '0')}`, satz: { anzahl: [3, 6], art: 'leistung' } };

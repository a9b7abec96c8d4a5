import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A building services firm billing a customer's cost centres: "Pos. |
// Beschreibung | Menge | Einheit | EP | Gesamt", the items grouped by cost
// centre, each centre's line ("Kostenstelle 198 – Haustechnik", "Allgemein")
// above its items, in bold or in the number column; descriptions of two or
// three lines in the same type as the rows.
const STELLEN = ['Kostenstelle 198 – Haustechnik', 'Kostenstelle 210 – Verwaltung', 'Kostenstelle 305 – Lager und Versand', 'Allgemein', 'Kostenstelle 4410 – Kantine'];
const LEISTUNGEN = [
  ['Wartung Lüftungsanlage\nFilterwechsel F7, Sichtprüfung Keilriemen', 'Psch.', 18000, 32000],
  ['Prüfung ortsveränderlicher Geräte nach DGUV V3\nje Gerät, inkl. Prüfprotokoll', 'Stk', 450, 800],
  ['Störungsbeseitigung Heizkreispumpe\nPumpe entlüftet, Druck geprüft', 'Std.', 6500, 8200],
  ['Austausch Leuchtmittel Flur', 'Stk', 900, 1600],
  ['Notdienst am Wochenende\nAnfahrt und erste Stunde\nZuschlag gemäß Vertrag', 'Psch.', 14000, 19000],
  ['Reinigung Dachrinnen', 'm', 350, 600],
];

function anpassen(re, r) {
  re.positionen = [];
  const frei = [...STELLEN];
  for (let n = r.zahl(2, 3); n > 0; n--) {
    const stelle = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    for (let i = r.zahl(1, 3); i > 0; i--) {
      const [text, einheit, von, bis] = r.wahl(LEISTUNGEN);
      const menge = einheit === 'Psch.' ? 1 : einheit === 'Std.' ? r.zahl(2, 12) / 2 : r.zahl(2, 40);
      re.positionen.push(posten({ text, menge, einheit, preis: r.zahl(von, bis), satz: 19, stelle }));
    }
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const vorn = r.ja(0.5); // the centre's line begins in the number column
  const fett = !vorn || r.ja(0.5);
  const zahl = (n) => (Number.isInteger(n) ? String(n) : n.toFixed(2).replace('.', ','));
  let stelle = '';
  const zeilen = re.positionen
    .map((p) => {
      let kopf = '';
      if (p.stelle !== stelle) {
        stelle = p.stelle;
        const t = fett ? `<b>${esc(stelle)}</b>` : esc(stelle);
        kopf = vorn ? `<tr class="ks"><td colspan="6">${t}</td></tr>` : `<tr class="ks"><td></td><td colspan="5">${t}</td></tr>`;
      }
      const [erste, ...weitere] = p.text.split('\n');
      const unten = weitere.map((t) => `<tr class="unter"><td></td><td>${esc(t)}</td><td></td><td></td><td></td><td></td></tr>`).join('');
      return `${kopf}<tr><td>${p.nr}</td><td>${esc(erste)}</td><td class="r">${zahl(p.menge)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>${unten}`;
    })
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } tr.unter td { padding-top: 0; padding-bottom: 0.4mm; } tr.ks td { padding-top: 3mm; }`,
    `<div class="blatt">
<div style="font-size:15pt"><b>${esc(v.name)}</b></div><div class="klein">Gebäudetechnik · Service · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Kundennummer: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Beschreibung</th><th class="r">Menge</th><th>Einheit</th><th class="r">EP €</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Zahlbar innerhalb von 30 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_kostenstellen', html, soll: sollFrei, anpassen, nummer: (r) => `R-${r.zahl(2025, 2026)}-${r.zahl(10000, 99999)}`, satz: { anzahl: [3, 6], art: 'leistung' } };

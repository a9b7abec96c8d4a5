import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A riding stable billing its boarders by the month: "Leistung | Menge |
// Einzelpreis | USt | Betrag" without item numbers, the items grouped by
// horse, each horse and its box named on a line of its own above its items
// ("Cassiano (Wallach) – Box 14"), set off by a wider gap and some in bold;
// riding lessons at the end under a heading of their own, taxed at another
// rate. Some services carry a second line of text (the dates, the farrier).
const PFERDE = ['Cassiano (Wallach)', 'Donna Bella (Stute)', 'Fleur (Stute)', 'Lord Lennox (Wallach)', 'Quintus (Wallach)', 'Amira (Stute)'];
const BOXEN = [
  ['Boxenmiete mit Vollpension', 'Monat', 38000, 52000], ['Paddockbox mit Vollpension', 'Monat', 42000, 58000],
];
const EXTRA = [
  ['Zusatzfutter Mineral, je Woche', 'Woche', 450, 900, ''], ['Hufschmied, Beschlag vorn', 'Psch.', 7500, 9500, 'Termin am {d}, Schmiede Hansen'],
  ['Entwurmung', 'Psch.', 1800, 2600, ''], ['Longieren durch Bereiter', 'Std.', 2500, 3500, 'jeweils dienstags und freitags'],
  ['Decken waschen und imprägnieren', 'Stk', 1500, 2500, ''], ['Weidegang Sommer', 'Monat', 3000, 4500, ''],
];
const UNTERRICHT = [['Einzelunterricht Dressur, 45 Min.', 'Std.', 4200, 5500], ['Gruppenunterricht Springen', 'Std.', 2200, 3000], ['Theoriestunde Reitabzeichen', 'Std.', 1500, 2200]];

function anpassen(re, r) {
  re.positionen = [];
  const frei = [...PFERDE];
  for (let n = r.zahl(1, 3); n > 0; n--) {
    const pferd = `${frei.splice(r.zahl(0, frei.length - 1), 1)[0]} – Box ${r.zahl(1, 40)}`;
    const [text, einheit, von, bis] = r.wahl(BOXEN);
    re.positionen.push(posten({ text, menge: 1, einheit, preis: r.zahl(von, bis), satz: 19, gruppe: pferd }));
    for (let i = r.zahl(1, 3); i > 0; i--) {
      const [t, e, v, b, zweite] = r.wahl(EXTRA);
      const zweiteZeile = zweite.replace('{d}', `${String(r.zahl(1, 28)).padStart(2, '0')}.${String(r.zahl(1, 12)).padStart(2, '0')}.`);
      re.positionen.push(posten({ text: zweiteZeile ? `${t}\n${zweiteZeile}` : t, menge: e === 'Psch.' ? 1 : r.zahl(1, 4), einheit: e, preis: r.zahl(v, b), satz: 19, gruppe: pferd }));
    }
  }
  if (re.positionen.length < 3 || r.ja(0.6)) {
    for (let i = r.zahl(1, 2); i > 0; i--) {
      const [t, e, v, b] = r.wahl(UNTERRICHT);
      re.positionen.push(posten({ text: t, menge: r.zahl(1, 8), einheit: e, preis: r.zahl(v, b), satz: 7, gruppe: 'Reitunterricht' }));
    }
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const fett = r.ja(0.5);
  const [mengeT, epT, betragT] = r.wahl([['Menge', 'Einzelpreis', 'Betrag'], ['Anzahl', 'Preis €', 'Gesamt €']]);
  let gruppe = '';
  const zeilen = re.positionen
    .map((p) => {
      let kopf = '';
      if (p.gruppe !== gruppe) {
        gruppe = p.gruppe;
        kopf = `<tr class="gr"><td colspan="5">${fett ? `<b>${esc(gruppe)}</b>` : esc(gruppe)}</td></tr>`;
      }
      const [erste, ...weitere] = p.text.split('\n');
      const unten = weitere.map((t) => `<tr class="unter"><td>${esc(t)}</td><td></td><td></td><td></td><td></td></tr>`).join('');
      const menge = `${p.menge} ${p.einheit}`;
      return `${kopf}<tr><td>${esc(erste)}</td><td class="r">${menge}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>${unten}`;
    })
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } tr.unter td { padding-top: 0; color: #333; } tr.gr td { padding-top: 4.5mm; }`,
    `<div class="blatt">
<div style="font-size:16pt"><b>${esc(v.name)}</b></div><div class="klein">Pensionsstall und Reitschule · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Datum: ${re.datum.de}<br>Einstellerkonto: ${re.kundennummer}</p>
<table><tr><th>Leistung</th><th class="r">${mengeT}</th><th class="r">${epT}</th><th class="r">USt</th><th class="r">${betragT}</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Bitte überweisen Sie den Betrag bis zum 10. des Monats auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_reitstall', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(2025, 2026)}/${r.zahl(100, 999)}`, satz: { anzahl: [3, 6], art: 'leistung' } };

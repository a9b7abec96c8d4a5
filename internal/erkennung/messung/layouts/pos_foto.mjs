import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A photo studio's invoice for a commission: "Leistung | Menge | Einheit |
// Satz € | Betrag € | USt", day rates in halves, retouching by the image,
// travel by the kilometre at 0,30 €, the usage rights as a share of the fee
// printed in their text ("Nutzungsrechte …, 50 % des Honorars") without
// quantity or rate and taxed at 7 % beside the 19 % work; under some items a
// line of small print on the shoot; an advance already paid deducted.
const ARBEIT = [
  ['Fotoproduktion Tagessatz', 'Tag', 95000, 180000, 'tag', true], ['Fotoassistenz Tagessatz', 'Tag', 28000, 45000, 'tag', false],
  ['Studiomiete inkl. Blitzanlage', 'Tag', 35000, 60000, 'tag', false], ['Bildbearbeitung und Retusche', 'Bild', 1250, 3500, 'bild', false],
  ['Videoschnitt Imagefilm 90 Sekunden', 'Std.', 7500, 11000, 'stunde', true], ['Styling und Requisite', 'Std.', 4500, 6500, 'stunde', false],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const frei = [...ARBEIT];
  re.positionen = [];
  for (let i = 0; i < Math.min(anzahl, 5); i++) {
    const [text, einheit, von, bis, art, notiz] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const m = art === 'tag' ? r.zahl(1, 6) / 2 : art === 'bild' ? r.zahl(8, 60) : r.zahl(2, 24) / 2;
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von / 500, bis / 500) * 500, satz: 19, notiz }));
  }
  const honorar = re.positionen.filter((p) => p.einheit === 'Tag').reduce((s, p) => s + p.netto, 0) || re.positionen[0].netto;
  const anteil = r.wahl([30, 50, 80, 100]);
  re.positionen.push(posten({
    text: `Nutzungsrechte ${r.wahl(['Print und Online', 'Online und Social Media', 'Werbung national'])}, ${r.wahl([12, 24, 36])} Monate, ${anteil} % des Honorars`,
    netto: runden((honorar * anteil) / 100), satz: 7,
  }));
  if (r.ja(0.7)) re.positionen.push(posten({ text: 'Fahrtkosten', menge: r.zahl(40, 480), einheit: 'km', preis: 30, satz: 19 }));
  abschliessen(re, r.ja(0.5) ? runden(re.positionen.reduce((s, p) => s + p.netto, 0) * 0.3 / 10000) * 10000 : 0);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const projekt = r.wahl(['Frühjahrskollektion', 'Geschäftsbericht', 'Produktkatalog', 'Website-Relaunch']);
  const zeilen = re.positionen
    .map((p) => {
      const flach = p.menge === '';
      const zeile = `<tr class="${p.notiz ? 'mit' : ''}"><td>${esc(p.text)}</td><td class="r">${flach ? '' : menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${flach ? '' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz} %</td></tr>`;
      return p.notiz ? `${zeile}<tr><td colspan="6" class="notiz">Produktion ${esc(projekt)} am ${re.datum.de.slice(0, 6)}, ${r.wahl(['Studio', 'on location', 'Außenaufnahmen'])}</td></tr>` : zeile;
    })
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>${s.satz} % USt auf ${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`).join('');
  const rest = re.bezahlt
    ? `<tr><td>abzüglich Anzahlung</td><td class="r">-${betrag(re.bezahlt)}</td></tr><tr><td><b>Restbetrag</b></td><td class="r"><b>${betrag(re.zahlbetrag)}</b></td></tr>`
    : '';
  return seite(
    `${ZAHLEN}.adr { margin: 14mm 0 8mm 0; } tr.mit td { padding-bottom: 0; } .notiz { font-size: 7.5pt; font-style: italic; color: #444; padding-top: 0; }`,
    `<div class="blatt">
<div style="font-size:18pt;letter-spacing:2px">${esc(v.name)}</div>
<div class="klein">Fotografie · Film · Postproduktion — ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<table style="width:auto"><tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr><tr><td>Projekt</td><td>${esc(projekt)}</td></tr></table><br>
<table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Satz €</th><th class="r">Betrag €</th><th class="r">USt</th></tr>${zeilen}</table>
<table class="summen" style="width:90mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)}</td></tr>${steuer}
<tr><td><b>Gesamtbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>${rest}</table>
<p>Die Nutzungsrechte gehen mit vollständiger Zahlung über. Zahlbar innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_foto', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(2022, 2025)}/${String(r.zahl(1, 250)).padStart(3, '0')}`, satz: { anzahl: [2, 5], art: 'leistung' } };

import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A tax adviser's fee note by the fee schedule: "Nr. | Gegenstand der
// Tätigkeit | Gegenstandswert | Satz | Tab. | Betrag €", the items numbered
// "1.", "2." in a column of their own, each fee with its object value, its
// rate as a fraction ("3/10") and the table's letter; the texts wrap in a
// narrow column; a fee by count prints the count beside its first line and
// the price beside its second ("84 Abrechnungen" / "à 14,00 €"); the flat
// rate for post and telecoms alone with its amount. A fee is quantity 1 at
// its amount.
const GEBUEHREN = [
  ['Erstellung der Einkommensteuererklärung', '(§ 24 Abs. 1 Nr. 1 GebV)', 'A'],
  ['Erstellung der Gewerbesteuererklärung', '(§ 24 Abs. 1 Nr. 5 GebV)', 'A'],
  ['Ermittlung des Überschusses der Betriebseinnahmen über die Betriebsausgaben', '(§ 25 Abs. 1 GebV)', 'B'],
  ['Erstellung der Erklärung zur gesonderten Feststellung', '(§ 24 Abs. 1 Nr. 2 GebV)', 'A'],
  ['Aufstellung des Jahresabschlusses', '(§ 35 Abs. 1 Nr. 1 GebV)', 'B'],
];
const ZAEHLBAR = [
  ['Lohnabrechnungen {jahr} (§ 34 Abs. 2 GebV), je Arbeitnehmer und Abrechnungszeitraum', 'Abrechnungen', [1000, 1800]],
  ['Laufende Finanzbuchhaltung 01–12/{jahr} (§ 33 Abs. 1 GebV), je Monat', 'Buchungsmonate', [4000, 9000]],
  ['Beratung zur Umstellung der Buchführung (§ 13 GebV), Zeitgebühr', 'Std.', [3000, 7000]],
];
const BRUECHE = ['1/10', '2/10', '3/10', '5/10', '6/10', '10/10', '13/10', '1/2'];

function anpassen(re, r) {
  const jahr = Number(re.datum.de.slice(6)) - 1;
  const frei = [...GEBUEHREN];
  re.positionen = [];
  for (let i = r.zahl(1, 3); i > 0; i--) {
    const [text, norm, tab] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const p = posten({ text: `${text} ${jahr} ${norm}`, menge: 1, preis: r.zahl(80, 1400) * 100 + r.zahl(0, 99), satz: 19, art: 'g' });
    Object.assign(p, { wert: r.zahl(20, 600) * 50000, bruch: r.wahl(BRUECHE), tab });
    re.positionen.push(p);
  }
  if (r.ja(0.8)) {
    const [text, einheit, [von, bis]] = r.wahl(ZAEHLBAR);
    const menge = einheit === 'Std.' ? r.zahl(2, 9) : r.zahl(6, 96);
    re.positionen.push(posten({ text: text.replace('{jahr}', jahr), menge, einheit, preis: r.zahl(von / 50, bis / 50) * 50, satz: 19, art: 'z' }));
  }
  re.positionen.push(posten({ text: 'Pauschale für Post- und Telekommunikationsdienstleistungen (§ 16 GebV)', menge: 1, preis: 2000, satz: 19, art: 'p' }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const wertZelle = (p) => {
    if (p.art === 'g') return `${betrag(p.wert)} €`;
    if (p.art === 'z') return `${p.menge} ${esc(p.einheit)}<br>à ${betrag(p.preis)} €`;
    return '';
  };
  const zeilen = re.positionen
    .map((p, i) => `<tr><td>${i + 1}.</td><td class="t">${esc(p.text)}</td><td class="r">${wertZelle(p)}</td><td class="r">${p.art === 'g' ? p.bruch : ''}</td><td>${p.art === 'g' ? p.tab : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const s = re.steuern[0];
  return seite(
    `${ZAHLEN}.adr { margin: 14mm 0 8mm 0; } td { vertical-align: top; padding-bottom: 3mm; } td.t { width: 80mm; }`,
    `<div class="blatt">
<div style="font-size:15pt">${esc(v.name)}</div>
<div class="klein">Steuerberatung · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Gebührenrechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Datum: ${re.datum.de}<br>Mandantennummer: ${re.kundennummer}</p>
<table><tr><th>Nr.</th><th>Gegenstand der Tätigkeit</th><th class="r">Gegenstandswert</th><th class="r">Satz</th><th>Tab.</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe der Gebühren und Auslagen</td><td class="r">${betrag(re.netto)}</td></tr>
<tr><td>zuzüglich 19 % Umsatzsteuer (§ 15 GebV)</td><td class="r">${betrag(s.steuer)}</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_gebuehrennote', html, soll: sollFrei, anpassen, nummer: (r) => `GR ${r.zahl(100, 999)}/${r.zahl(24, 26)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

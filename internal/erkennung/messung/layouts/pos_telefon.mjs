import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { neuSummieren, genau, genauDe, sollGenau } from './pos_hilfe.mjs';

// A telecom bill for business lines: first "Ihre Rechnung im Überblick" with
// the sum of each section, then per section ("Monatliche Beträge",
// "Verbindungen", "Einmalige Beträge") its items with "Menge | Einheit |
// Preis € | Betrag €" and the section's sum; usage priced per minute or per
// megabyte with four decimals ("0,0900"), the contract discount as an item
// of its own with a negative amount.
const GRUND = [['Business Mobil L (Rufnummer 0151 …)', 2941, 4621], ['Festnetz Business Flat', 2520, 3360],
  ['Internet Glasfaser 500', 3899, 5873], ['Zusatzoption Datenvolumen 10 GB', 840, 1260], ['Mehrkartenoption', 420, 840]];
const NUTZUNG = [['Inlandsverbindungen ins Mobilfunknetz', 'Min.', 900, 1900], ['Verbindungen ins Ausland (EU)', 'Min.', 1200, 2900],
  ['Servicerufnummern 0180', 'Min.', 1400, 4200], ['Daten Roaming Nicht-EU', 'MB', 4900, 9900], ['SMS Inland', 'Stk', 900, 1900]];
const EINMAL = [['Bereitstellungsentgelt', 2513, 6975], ['SIM-Karte Ersatz', 840, 1500], ['Rufnummernmitnahme', 2017, 2521]];

function anpassen(re, r) {
  const positionen = [];
  const bereich = (name, liste) => liste.forEach((p) => positionen.push({ ...p, bereich: name }));
  const monat = GRUND.filter(() => r.ja(0.6));
  if (!monat.length) monat.push(GRUND[0]);
  bereich('Monatliche Beträge', monat.map(([text, von, bis]) => {
    const menge = r.zahl(1, 6);
    const preis = r.zahl(von, bis);
    return { text, einheit: 'Monat', menge, preis, netto: menge * preis };
  }));
  if (r.ja(0.5)) {
    const basis = positionen.reduce((s, p) => s + p.netto, 0);
    bereich('Monatliche Beträge', [{ text: 'Rabatt Rahmenvertrag 10 %', einheit: 'Stk', menge: 1, preis: -runden(basis / 10), netto: -runden(basis / 10) }]);
  }
  const nutzung = NUTZUNG.filter(() => r.ja(0.5));
  bereich('Verbindungen', nutzung.map(([text, einheit, von, bis]) => {
    const menge = r.zahl(12, 1400);
    const preis4 = r.zahl(von, bis); // hundredths of a cent
    return { text, einheit, menge, preis4, netto: runden((menge * preis4) / 100), einzelpreis: genau(preis4, 4) };
  }));
  if (r.ja(0.4)) {
    const [text, von, bis] = r.wahl(EINMAL);
    const preis = r.zahl(von, bis);
    bereich('Einmalige Beträge', [{ text, einheit: 'Stk', menge: 1, preis, netto: preis }]);
  }
  positionen.forEach((p, i) => {
    p.nr = String(i + 1);
    p.satz = 19;
  });
  re.positionen = positionen;
  neuSummieren(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const bereiche = [...new Set(re.positionen.map((p) => p.bereich))].map((b) => [b, re.positionen.filter((p) => p.bereich === b)]);
  const summe = (l) => l.reduce((s, p) => s + p.netto, 0);
  const preis = (p) => (p.preis4 !== undefined ? genauDe(p.preis4, 4) : betrag(p.preis));
  const ueberblick = bereiche.map(([b, l]) => `<tr><td>${b}</td><td class="r">${betrag(summe(l))} €</td></tr>`).join('');
  const tabellen = bereiche
    .map(([b, l]) => `<h3>${b}</h3><table><tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>
${l.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${preis(p)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}
<tr><td colspan="4"><b>Summe ${b}</b></td><td class="r"><b>${betrag(summe(l))}</b></td></tr></table>`)
    .join('');
  return seite(
    `h3 { font-size: 10pt; margin: 5mm 0 1mm 0; color: #6a1b5a; } .ueber { width: 110mm; border: 1px solid #999; margin: 4mm 0; } .ueber td { padding: 0.8mm 2mm; }`,
    `<div class="blatt">
<div style="font-size:18pt;font-weight:bold;color:#6a1b5a">${esc(v.name)}</div>
<div style="margin:12mm 0 6mm 0"><span class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</span><br>${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Ihre Rechnung für ${r.wahl(['Januar', 'März', 'Juni', 'Oktober'])}</h1>
<table style="width:auto"><tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr><tr><td>Kundennummer</td><td>${re.kundennummer}</td></tr></table>
<table class="ueber"><tr><th colspan="2">Ihre Rechnung im Überblick</th></tr>${ueberblick}
<tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<h2 style="font-size:12pt">Einzelaufstellung</h2>
${tabellen}
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Den Rechnungsbetrag buchen wir frühestens 5 Tage nach Rechnungsdatum von Ihrem Konto ab.</p>
<div class="fuss"><div>${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : ''}<br>IBAN ${ibanGruppen(re.iban)}</div></div>
</div>`,
  );
}

export default { name: 'pos_telefon', html, soll: sollGenau, anpassen, nummer: (r) => `${r.zahl(100000000, 999999999)}`, satz: { anzahl: [1, 1], art: 'leistung' } };

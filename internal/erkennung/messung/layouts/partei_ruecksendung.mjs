import { betrag, esc, ibanGruppen, menge, seite, summenBlock, summenWorte } from './grund.mjs';

// A supplier's letter whose firm is named by the return line over the
// window and by the footer, with no letterhead, a brand word at the top right
// or the name over a line of contacts at the top left. The return line is
// small print with middle dots, its name often a compound with a hyphen
// ("SB- und Portalwäsche …", "An- und Verkauf …"); the window's address
// follows right below it. The header block at the right begins on the return
// line's height, its first row the number — beside its label, or below a
// label that ends the row ("Rechnung Nr." over "2205-349"). The footer
// repeats the legal name beside the VAT id and the bank.
const BETRIEBE = [
  'SB- und Portalwäsche Möllenkamp e.K.',
  'An- und Verkauf Brüning GmbH',
  'Rheinkies Betonwerke GmbH',
  'Fränkische Transportbeton Hössl GmbH',
  'Blauquell Wassertechnik GmbH & Co. KG',
  'Heizungs- und Sanitärtechnik Kaltenbach GmbH',
  'Eickhoff Baustoffe AG',
  'Kies- und Sandwerk Ostermann KG',
];
const NUMMERN = [
  ['Rechnung', 'neben'],
  ['Rechnung Nr.', 'unter'],
  ['Rechnungs-Nr.', 'neben'],
  ['Rechnungsnummer', 'unter'],
];

function anpassen(re, r) {
  re.verkaeufer.name = r.wahl(BETRIEBE);
  re.nummernlabel = r.wahl(NUMMERN);
  re.trenner = r.wahl([' · ', ' · ', ' - ', ' | ']);
  re.briefkopf = r.wahl(['ohne', 'marke', 'name']);
  re.telefon = `0${r.zahl(200, 999)} ${r.zahl(10000, 99999)}`;
}

function briefkopf(re) {
  const v = re.verkaeufer;
  if (re.briefkopf === 'marke') return `<div class="kopf"><div class="marke">${esc(v.name.split(' ')[0].replace(/-$/, ''))}</div></div>`;
  if (re.briefkopf === 'name') return `<div class="kopf"><div class="name">${esc(v.name)}</div><div class="klein">Telefon ${re.telefon}</div></div>`;
  return '<div class="kopf"></div>';
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const [label, stellung] = re.nummernlabel;
  const s = re.trenner;
  const absender = `${esc(v.name)}${s}${esc(v.strasse)}${s}${v.plz} ${esc(v.ort)}`;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const erste =
    stellung === 'neben'
      ? `<tr><td><b>${label}</b></td><td class="r"><b>${re.nummer}</b></td></tr>`
      : `<tr><td colspan="2"><b>${label}</b></td></tr><tr><td colspan="2"><b>${re.nummer}</b></td></tr>`;
  const kopfdaten = `<table class="daten">${erste}
<tr><td>Datum</td><td class="r">${re.datum.de}</td></tr>
<tr><td>Kunden-Nr.</td><td class="r">${re.kundennummer}</td></tr>
</table>`;
  return seite(
    `.oben { display: flex; justify-content: space-between; align-items: flex-start; margin-top: 30mm; min-height: 62mm; }
     .ruecksende { font-size: 7pt; line-height: 1.1; margin-bottom: 0.6mm; white-space: nowrap; }
     .fenster { line-height: 1.25; }
     .daten { width: 58mm; }
     .daten td { padding: 0 0 0.8mm 0; }`,
    `<div class="blatt">
${briefkopf(re)}
<div class="oben"><div><div class="ruecksende">${absender}</div>
<div class="fenster">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div></div>
${kopfdaten}</div>
<p>Sehr geehrte Damen und Herren,<br>wir berechnen Ihnen die folgenden Lieferungen und Leistungen:</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<p>Zahlbar innerhalb von 10 Tagen ohne Abzug.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}<br>Amtsgericht ${esc(v.ort)}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default {
  name: 'partei_ruecksendung',
  html,
  anpassen,
  nummer: (r) => r.wahl([() => `R${r.zahl(2022, 2025)}${r.zahl(100000, 999999)}`, () => `${r.zahl(2201, 2512)}-${r.zahl(100, 999)}`, () => String(r.zahl(100000, 999999))])(),
  satz: { anzahl: [2, 5], art: 'gemischt' },
};

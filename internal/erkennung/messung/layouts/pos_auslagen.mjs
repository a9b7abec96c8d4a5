import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// Services and what the firm laid out for them, each row with its VAT rate
// in a column of its own: the services with count and price, the outlays
// (postage, fees, a charge as a share of some value) with only their rate
// and amount, and fees of authorities passed on untaxed at 0 %. An expert's
// office or a customs agent; the rate printed as "19", "19 %" or "19,00".
const GEWERBE = [
  {
    kopf: 'Kfz-Sachverständigenbüro',
    leistungen: [['Grundgebühr Schadengutachten', 'Stück', 28000, 52000, [1, 1]], ['Fotodokumentation digital', 'Foto', 200, 350, [12, 40]],
      ['Fahrtkosten Besichtigung', 'km', 70, 90, [18, 140]], ['Restwertermittlung Restwertbörse', 'Stück', 2500, 4500, [1, 1]],
      ['Schreibkosten Gutachten, je Seite', 'Seite', 180, 350, [8, 24]]],
    auslagen: [['Porto und Telekommunikation pauschal', 19, 1500, 6000], ['Fahrzeugdatenabfrage Hersteller', 19, 800, 2400],
      ['Nebenkosten 3 % des Grundhonorars', 19, 840, 1560], ['Halterauskunft Kraftfahrt-Bundesamt (durchlaufender Posten)', 0, 510, 1020],
      ['Gebühr Zulassungsbehörde, verauslagt', 0, 1260, 2730]],
  },
  {
    kopf: 'Zollagentur und Spedition',
    leistungen: [['Zollabfertigung Einfuhr, je Zollanmeldung', 'Vorgang', 4500, 8900, [1, 4]], ['Präferenznachweis Warenverkehrsbescheinigung', 'Stück', 2500, 4000, [1, 3]],
      ['Lagergeld Zolllager', 'Tag', 900, 1800, [2, 14]], ['Vorführung der Ware bei der Zollstelle', 'Std.', 5500, 7800, [1, 4]]],
    auslagen: [['Avalprovision 2,5 % auf den Zollbetrag', 19, 600, 4800], ['Porto, Kurier und Telefon', 19, 1800, 5547],
      ['Einfuhrumsatzsteuer verauslagt', 0, 9000, 48000], ['Zoll verauslagt', 0, 4000, 27218], ['Vorlageprovision 2 % der verauslagten Abgaben', 19, 500, 2200]],
  },
];

function anpassen(re, r) {
  const g = r.wahl(GEWERBE);
  const leistungen = [...g.leistungen];
  const auslagen = [...g.auslagen];
  re.gewerbe = g.kopf;
  re.positionen = [];
  const nL = Math.min(leistungen.length, r.zahl(1, 3));
  for (let i = 0; i < nL; i++) {
    const [text, einheit, von, bis, [mVon, mBis]] = leistungen.splice(r.zahl(0, leistungen.length - 1), 1)[0];
    re.positionen.push(posten({ text, menge: r.zahl(mVon, mBis), einheit, preis: r.zahl(von, bis), satz: 19 }));
  }
  // The outlays without count and price: one unit at their amount.
  const nA = r.zahl(2, 4);
  for (let i = 0; i < nA; i++) {
    const [text, satz, von, bis] = auslagen.splice(r.zahl(0, auslagen.length - 1), 1)[0];
    re.positionen.push(Object.assign(posten({ text, menge: 1, preis: r.zahl(von, bis), satz }), { auslage: true }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const form = r.wahl([(s) => String(s), (s) => `${s} %`, (s) => `${s},00`]);
  const zeilen = re.positionen
    .map((p) => (p.auslage
      ? `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td></td><td></td><td></td><td class="r">${form(p.satz)}</td><td class="r">${betrag(p.netto)}</td></tr>`
      : `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${form(p.satz)}</td><td class="r">${betrag(p.netto)}</td></tr>`))
    .join('');
  const steuern = re.steuern
    .map((s) => (s.satz ? `<tr><td>zzgl. ${s.satz} % USt auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`
      : `<tr><td>nicht steuerbar (0 %) ${betrag(s.basis)} €</td><td class="r">0,00 €</td></tr>`))
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } .summen { width: 95mm; }`,
    `<div class="blatt">
<div style="font-size:14pt"><b>${esc(v.name)}</b></div><div class="klein">${esc(re.gewerbe)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} &nbsp; Ihr Zeichen: ${re.kundennummer}</p>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Einzelpreis €</th><th class="r">USt %</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
${steuern}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar ohne Abzug bis 14 Tage nach Rechnungsdatum. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_auslagen', html, soll: sollFrei, anpassen, nummer: (r) => `${r.zahl(2025, 2025)}/${r.zahl(1000, 4999)}`, satz: { anzahl: [1, 3], art: 'leistung' } };

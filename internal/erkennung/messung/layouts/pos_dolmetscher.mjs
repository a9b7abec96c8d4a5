import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// An interpreting and conference-technology firm's invoice for an event:
// "Pos. | Leistung | Menge | Einheit | Satz € | Betrag €" in sections
// ("Dolmetschleistungen", "Konferenztechnik", "Reise und Auslagen"),
// interpreters by the day and half day (0,5 Tag), travel time by the hour
// at half the rate (named in the text), booth and receivers per day,
// expenses passed on at cost without VAT in a section of their own, a
// hotel at 7 %; the event and its dates above the table.
const DOLMETSCHEN = [
  ['Simultandolmetschen Deutsch–Englisch, je Dolmetscher/in', 'Tag', 95000, 125000], ['Konsekutivdolmetschen Deutsch–Französisch', 'Tag', 85000, 110000],
  ['Simultandolmetschen Deutsch–Spanisch, Halbtag bis 4 Std.', 'Tag', 95000, 115000], ['Vorbereitung und Terminologiearbeit', 'Std.', 6500, 9000],
];
const TECHNIK = [
  ['Dolmetschkabine nach ISO 4043 inkl. Auf- und Abbau', 'Tag', 45000, 69000], ['Infrarot-Empfänger mit Kopfhörer', 'Stk', 450, 750],
  ['Konferenztechniker/in', 'Std.', 6500, 8500], ['Diskussionsanlage, Sprechstelle', 'Stk', 2500, 3900],
];

function anpassen(re, r) {
  const tage = r.zahl(1, 3);
  re.positionen = [];
  const anzahl = r.zahl(1, 3);
  for (let i = 0; i < anzahl; i++) {
    const [text, einheit, von, bis] = DOLMETSCHEN[i];
    const m = einheit === 'Std.' ? r.zahl(2, 8) : text.includes('Halbtag') ? 0.5 : tage + (r.ja(0.4) ? 0.5 : 0);
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von / 100, bis / 100) * 100, satz: 19, teil: 'Dolmetschleistungen' }));
  }
  if (r.ja(0.7)) {
    for (const [text, einheit, von, bis] of TECHNIK.filter(() => r.ja(0.6))) {
      const m = einheit === 'Tag' ? tage : einheit === 'Std.' ? r.zahl(8, 30) / 2 : r.zahl(10, 150);
      re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz: 19, teil: 'Konferenztechnik' }));
    }
  }
  const satz = re.positionen[0].preis / 8;
  re.positionen.push(posten({ text: 'Reisezeit, 50 % des Stundensatzes', menge: r.zahl(2, 12) / 2, einheit: 'Std.', preis: Math.round(satz / 2 / 10) * 10, satz: 19, teil: 'Reise und Auslagen' }));
  if (r.ja(0.6)) re.positionen.push(posten({ text: 'Übernachtung Hotel inkl. Frühstück', menge: tage, einheit: 'Nacht', preis: r.zahl(89, 159) * 100, satz: 7, teil: 'Reise und Auslagen' }));
  for (const [text, von, bis] of [['Bahnfahrt 1. Klasse, Hin- und Rückfahrt (Auslage)', 8900, 25900], ['Taxi Bahnhof – Veranstaltungsort (Auslage)', 1800, 4500], ['Parkgebühren (Auslage)', 600, 2400]]) {
    if (r.ja(0.6)) re.positionen.push(posten({ text, netto: r.zahl(von, bis), satz: 0, teil: 'Reise und Auslagen' }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  let zeilen = '';
  let teil = null;
  for (const p of re.positionen) {
    if (p.teil !== teil) {
      teil = p.teil;
      zeilen += `<tr><td></td><td colspan="5" class="gr">${esc(teil)}</td></tr>`;
    }
    const flach = p.menge === '';
    zeilen += `<tr><td>${p.nr}</td><td>${esc(p.text)}${p.satz === 7 ? ' *' : p.satz === 0 ? ' **' : ''}</td><td class="r">${flach ? '' : menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${flach ? '' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  }
  const steuer = re.steuern.filter((s) => s.satz).map((s) => `<tr><td>${s.satz} % USt auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const anlass = r.wahl(['Fachkonferenz Wasserstoff', 'Jahreshauptversammlung', 'Betriebsratsschulung', 'Partnertreffen EU-Projekt']);
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } .gr { font-weight: bold; font-variant: small-caps; padding-top: 3mm; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Dolmetschen · Übersetzen · Konferenztechnik · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<div style="display:flex;justify-content:space-between"><h1>Rechnung</h1><div>Nr. ${re.nummer}<br>Datum: ${re.datum.de}</div></div>
<p>Veranstaltung: ${anlass}, ${esc(k.ort)}</p>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Satz €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:95mm"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p class="klein">* ermäßigter Steuersatz 7 % &nbsp; ** Auslagen, in Ihrem Namen verauslagt, ohne USt</p>
<p>Zahlbar innerhalb von 30 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_dolmetscher', html, soll: sollFrei, anpassen, nummer: (r) => `D-${r.zahl(2024, 2025)}-${r.zahl(100, 999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

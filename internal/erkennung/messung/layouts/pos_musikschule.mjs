import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A music school's invoice for a term: "Nr. | Leistung | Schüler/in |
// Anzahl | Einheit | Preis € | USt | Betrag €", the pupil's name in a column
// of its own; lessons exempt from VAT (note under the totals) beside sheet
// music at 7 % and instrument rent or material at 19 %; a sibling discount
// in percent as a negative line of the exempt lessons; some with the
// registration fee; the monthly fees already paid deducted.
const UNTERRICHT = [
  ['Einzelunterricht Klavier 45 Min.', 'Monat', 9500, 12500], ['Einzelunterricht Gitarre 30 Min.', 'Monat', 6500, 8500],
  ['Partnerunterricht Violine 45 Min.', 'Monat', 5500, 7500], ['Musikalische Früherziehung, Gruppe (4-6 J.)', 'Monat', 3200, 4200],
  ['Bandworkshop Wochenende, 2 x 5 UE', 'Kurs', 8900, 12900], ['Gesang Einzelstunde 60 Min.', 'Std.', 4500, 6500],
];
const MATERIAL = [
  ['Notenheft Klavierschule Band 1', 'Stk', 7, 1295, 1995], ['Liederbuch Gitarre mit Akkorden', 'Stk', 7, 1490, 2290],
  ['Mietinstrument Violine 3/4 inkl. Bogen', 'Monat', 19, 1500, 2500], ['Saitensatz Konzertgitarre', 'Stk', 19, 890, 1490],
  ['Notenständer klappbar', 'Stk', 19, 1290, 1890],
];
const KINDER = ['Emma', 'Paul', 'Lina', 'Noah', 'Mia', 'Ben'];

function anpassen(re, r) {
  const kinder = r.ja(0.6) ? [r.wahl(KINDER.slice(0, 3)), r.wahl(KINDER.slice(3))] : [r.wahl(KINDER)];
  const monate = r.wahl([3, 4, 6]);
  re.positionen = [];
  for (const kind of kinder) {
    const [text, einheit, von, bis] = r.wahl(UNTERRICHT);
    const m = einheit === 'Monat' ? monate : einheit === 'Kurs' ? 1 : r.zahl(2, 10);
    re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von / 10, bis / 10) * 10, satz: 0, kind }));
  }
  if (kinder.length > 1) {
    const basis = re.positionen[1].netto;
    re.positionen.push(posten({ text: `Geschwisterermäßigung 10 % auf ${re.positionen[1].text}`, netto: -runden(basis / 10), satz: 0, kind: kinder[1] }));
  }
  if (r.ja(0.3)) re.positionen.push(posten({ text: 'Anmeldegebühr einmalig', menge: 1, einheit: 'Stk', preis: 2500, satz: 0, kind: kinder[0] }));
  const anzahl = r.zahl(0, 3);
  for (let i = 0; i < anzahl; i++) {
    const [text, einheit, satz, von, bis] = r.wahl(MATERIAL);
    re.positionen.push(posten({ text, menge: einheit === 'Monat' ? monate : r.zahl(1, 3), einheit, preis: r.zahl(von, bis), satz, kind: r.wahl(kinder) }));
  }
  abschliessen(re);
  if (r.ja(0.5)) {
    re.bezahlt = runden(re.brutto * 0.5 / 100) * 100;
    re.zahlbetrag = re.brutto - re.bezahlt;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td>${p.kind}</td><td class="r">${p.menge}</td><td>${esc(p.einheit)}</td><td class="r">${p.menge === '' ? '' : betrag(p.preis)}</td><td class="r">${p.satz ? `${p.satz} %` : 'frei'}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern.filter((s) => s.satz).map((s) => `<tr><td>zzgl. ${s.satz} % USt auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const frei = re.steuern.find((s) => !s.satz);
  const rest = re.bezahlt
    ? `<tr><td>abzgl. bereits gezahlte Monatsbeiträge</td><td class="r">-${betrag(re.bezahlt)} €</td></tr><tr><td><b>Noch zu zahlen</b></td><td class="r"><b>${betrag(re.zahlbetrag)} €</b></td></tr>`
    : '';
  const halbjahr = r.wahl(['1. Halbjahr', '2. Halbjahr', 'Frühjahrstrimester']);
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } th { border-bottom: 2px solid #7a3e9d; }`,
    `<div class="blatt">
<div style="text-align:center;font-size:17pt;color:#7a3e9d">${esc(v.name)}</div><div class="klein" style="text-align:center">Musikschule · Unterricht für Kinder und Erwachsene · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${halbjahr} ${re.datum.iso.slice(0, 4)}</h1>
<p>Rechnungsnummer: ${re.nummer} &nbsp; Datum: ${re.datum.de} &nbsp; Vertragsnummer: ${re.kundennummer}</p>
<table><tr><th>Nr.</th><th>Leistung</th><th>Schüler/in</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Preis €</th><th class="r">USt</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:100mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>${rest}</table>
${frei ? `<p class="klein">Unterrichtsleistungen in Höhe von ${betrag(frei.basis)} € sind nach § 4 Nr. 21 UStG von der Umsatzsteuer befreit.</p>` : ''}
<p>Bitte überweisen Sie den Betrag unter Angabe der Rechnungsnummer auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_musikschule', html, soll: sollFrei, anpassen, nummer: (r) => `MS ${r.zahl(2024, 2025)}/${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

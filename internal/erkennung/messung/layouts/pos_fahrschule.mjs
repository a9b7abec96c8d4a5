import { betrag, esc, ibanGruppen, seite, anschriftZeilen, datum } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A driving school's invoice to a learner: "Anzahl | Leistung | Einzelpreis
// | USt | Betrag", the count before the text and no unit; lessons by type
// with their length in the text ("Sonderfahrt Autobahn (45 Min.)"), the
// basic fee as a flat line without count, the testing body's exam fees
// passed on without VAT ("frei") beside taxed lessons and learning material;
// a first aid course exempt from VAT; payments already made deducted.
const LEISTUNGEN = [
  ['Übungsfahrt (45 Min.)', 19, 5500, 7500, [2, 20]], ['Sonderfahrt Überland (45 Min.)', 19, 6000, 8000, [1, 5]],
  ['Sonderfahrt Autobahn (45 Min.)', 19, 6000, 8000, [1, 4]], ['Sonderfahrt Nachtfahrt (45 Min.)', 19, 6000, 8000, [1, 3]],
  ['Vorstellung zur praktischen Prüfung Klasse B', 19, 12000, 18000, [1, 1]], ['Lehrmaterial Lern-App Klasse B', 19, 4990, 8990, [1, 1]],
  ['Prüfungsgebühr TÜV theoretische Prüfung', 0, 2514, 2514, [1, 2]], ['Prüfungsgebühr TÜV praktische Prüfung', 0, 11716, 11716, [1, 2]],
  ['Erste-Hilfe-Kurs 9 Unterrichtseinheiten', 0, 4500, 6500, [1, 1]],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const frei = [...LEISTUNGEN];
  re.positionen = [posten({ text: 'Grundbetrag Ausbildung Klasse B', preis: r.zahl(25000, 45000), satz: 19 })];
  for (let i = 1; i < anzahl && frei.length; i++) {
    const [text, satz, von, bis, [a, b]] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    re.positionen.push(posten({ text, menge: r.zahl(a, b), preis: r.zahl(von, bis), satz }));
  }
  const vorher = r.ja(0.6) ? r.zahl(2, 6) * 10000 : 0;
  abschliessen(re, vorher);
  re.anzahlungAm = datum(r).de;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const ust = (s) => (s ? `${s} %` : 'frei');
  const zeilen = re.positionen
    .map((p) => `<tr><td class="r">${p.menge}</td><td>${esc(p.text)}</td><td class="r">${p.menge === '' ? '' : betrag(p.preis)}</td><td class="r">${ust(p.satz)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const steuer = re.steuern.map((s) => (s.satz
    ? `<tr><td>zzgl. ${s.satz} % USt auf ${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td></tr>`
    : `<tr><td>umsatzsteuerfrei (Prüfungsgebühren, Kurs)</td><td class="r">${betrag(s.basis)}</td></tr>`)).join('');
  const rest = re.bezahlt
    ? `<tr><td>abzgl. Anzahlung vom ${re.anzahlungAm}</td><td class="r">-${betrag(re.bezahlt)}</td></tr><tr><td><b>Noch zu zahlen</b></td><td class="r"><b>${betrag(re.zahlbetrag)}</b></td></tr>`
    : '';
  const schueler = `${r.wahl(['Lena', 'Jonas', 'Emily', 'Noah', 'Mia', 'Elias'])} ${r.wahl(['Becker', 'Wolf', 'Neumann', 'Schwarz'])}`;
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein" style="text-align:right">Fahrschule · Klassen B, BE, A<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Datum: ${re.datum.de} · Fahrschüler/in: ${schueler} · Schüler-Nr. ${re.kundennummer}</p>
<table><tr><th class="r">Anzahl</th><th>Leistung</th><th class="r">Einzelpreis €</th><th class="r">USt</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:100mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)}</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>${rest}</table>
<p class="klein">Prüfungsgebühren werden im Namen und für Rechnung des Fahrschülers verauslagt (durchlaufende Posten). Erste-Hilfe-Kurs umsatzsteuerfrei nach § 4 Nr. 21 UStG.</p>
<p>Bitte überweisen Sie den Betrag auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_fahrschule', html, soll: sollFrei, anpassen, nummer: (r) => `FS-${r.zahl(1000, 9999)}`, satz: { anzahl: [3, 8], art: 'leistung' } };

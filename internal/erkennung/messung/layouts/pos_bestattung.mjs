import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen, umbruch } from './pos_arten.mjs';

// A funeral home's invoice: "Pos. | Bezeichnung | Anzahl | Einzelpreis € |
// Gesamt €" in two sections, the home's own services and goods at 19 %
// and the fees it laid out for others (cemetery, registry office,
// crematorium) passed on without VAT, each section under its heading and
// closed by its sum; some services flat without count; the deceased named
// above the items; an insurer's or the family's payment deducted; long
// invoices over two pages; the name in small capitals at the head, as
// written in the footer.
const LEISTUNGEN = [
  ['Sarg Kiefer massiv, natur lasiert, mit Innenausstattung', 1, 89000, 189000], ['Urne Messing, graviert', 1, 19000, 39000],
  ['Überführung vom Sterbeort zum Bestattungshaus, bis 25 km', 0, 18000, 26000], ['Hygienische Versorgung und Einkleidung', 0, 15000, 24000],
  ['Kühlraumnutzung je Tag', [2, 7], 3500, 5500], ['Trauerdrucksachen 4-seitig, Karton 250 g', [40, 150], 150, 290],
  ['Gestaltung und Aufgabe der Traueranzeige', 0, 9000, 15000], ['Organisation der Trauerfeier', 0, 25000, 45000],
  ['Blumenschmuck Sargbukett', 1, 14000, 29000],
];
const AUSLAGEN = [
  ['Friedhofsgebühr Urnenwahlgrab, 20 Jahre', 1, 120000, 240000], ['Sterbeurkunde Standesamt', [2, 6], 1200, 1200],
  ['Krematoriumsgebühr einschließlich Urnenversand', 1, 35000, 52000], ['Zweite Leichenschau', 1, 4500, 6500],
  ['Nutzung Trauerhalle Friedhof', 1, 18000, 32000],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  const n1 = Math.max(2, Math.ceil(anzahl * 0.6));
  const ziehen = (liste, n, satz) => {
    const frei = [...liste];
    return Array.from({ length: Math.min(n, liste.length) }, () => {
      const [text, m, von, bis] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
      const menge = m === 0 ? '' : Array.isArray(m) ? r.zahl(m[0], m[1]) : m;
      return posten({ text, menge, preis: r.zahl(von / 100, bis / 100) * 100, satz });
    });
  };
  re.positionen = [...ziehen(LEISTUNGEN, n1, 19), ...ziehen(AUSLAGEN, anzahl - n1, 0)];
  abschliessen(re);
  if (r.ja(0.5)) {
    re.zahler = r.wahl(['Zahlung Sterbegeldversicherung', 'Anzahlung der Familie']);
    re.bezahlt = Math.min(re.brutto - 10000, r.zahl(5, 30) * 10000);
    re.zahlbetrag = re.brutto - re.bezahlt;
  }
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kopf = '<tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Anzahl</th><th class="r">Einzelpreis €</th><th class="r">Gesamt €</th></tr>';
  const zeilen = [];
  const abschnitt = (satz, titel) => {
    const liste = re.positionen.filter((p) => p.satz === satz);
    if (!liste.length) return;
    zeilen.push(`<tr><td colspan="5" class="gr">${titel}</td></tr>`);
    for (const p of liste) {
      zeilen.push(`<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${p.menge === '' ? 'pauschal' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
    }
    zeilen.push(`<tr class="zw"><td></td><td colspan="3">Summe ${titel.split(' (')[0]}</td><td class="r">${betrag(liste.reduce((s, p) => s + p.netto, 0))}</td></tr>`);
  };
  abschnitt(19, 'Leistungen des Bestattungshauses');
  abschnitt(0, 'Fremdleistungen (durchlaufende Posten, ohne USt)');
  const steuer19 = re.steuern.find((s) => s.satz === 19);
  const rest = re.bezahlt
    ? `<tr><td>abzgl. ${re.zahler}</td><td class="r">-${betrag(re.bezahlt)} €</td></tr><tr><td><b>Verbleibender Betrag</b></td><td class="r"><b>${betrag(re.zahlbetrag)} €</b></td></tr>`
    : '';
  const schluss = `<table class="summen" style="width:100mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
${steuer19 ? `<tr><td>19 % USt auf ${betrag(steuer19.basis)} €</td><td class="r">${betrag(steuer19.steuer)} €</td></tr>` : ''}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>${rest}</table>
<p>Wir danken für Ihr Vertrauen. Bitte überweisen Sie den Betrag innerhalb von 30 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  const verstorben = `${r.wahl(['Herta', 'Walter', 'Gisela', 'Heinz', 'Ursula'])} ${r.wahl(['Brandt', 'Vogel', 'Lorenz', 'Kühn'])}`;
  const fuss = `<div class="fuss"><div>${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><div>${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}</div></div>`;
  const kopfteil = `<div style="text-align:center;font-size:16pt;font-variant:small-caps">${esc(v.name)}</div>
<div class="klein" style="text-align:center">Bestattungen · Vorsorge · Trauerbegleitung — ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1><p>Datum: ${re.datum.de}<br>Sterbefall: ${verstorben}, verstorben am ${r.zahl(1, 28)}.${re.datum.de.slice(3)}</p>`;
  const stil = `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } .gr { font-weight: bold; padding-top: 3mm; } .zw td { border-top: 1px solid #aaa; font-weight: bold; }`;
  const n = umbruch(r, zeilen.length, 12);
  if (n === zeilen.length) return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${zeilen.join('')}</table>${schluss}${fuss}</div>`);
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${zeilen.slice(0, n).join('')}</table><p class="r">Fortsetzung auf Seite 2</p>${fuss}</div>
<div class="blatt"><p class="klein">Rechnung Nr. ${re.nummer} · Seite 2 von 2</p><table>${kopf}${zeilen.slice(n).join('')}</table>${schluss}${fuss}</div>`,
  );
}

export default { name: 'pos_bestattung', html, soll: sollFrei, anpassen, nummer: (r) => `B ${r.zahl(100, 999)}/${r.zahl(22, 25)}`, satz: { anzahl: [5, 13], art: 'leistung' } };

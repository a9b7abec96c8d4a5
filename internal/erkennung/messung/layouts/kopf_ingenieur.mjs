import { ABTEILUNGEN, betrag, esc, ibanGruppen, menge, PERSONEN, seite, summenBlock, summenWorte, vermerkt } from './grund.mjs';
import { datumIn, verschoben } from './datumsformen.mjs';

// An engineering firm's invoice: the firm's short name as a letterhead with
// the contact engineer beside it, the title with the document type code and
// the number on a line of its own under it, the period of service and the
// project over the table; the buyer's window address starting with a
// department or carrying a c/o line; a footer of three columns in which the
// VAT id is grouped and wraps under its label and the IBAN wraps over two
// lines beside the bank's name and BIC.
const BUEROS = [
  ['PLANUNGSBÜRO NORD', 'Planungsbüro Nord Ingenieurgesellschaft mbH'],
  ['Pohl + Partner', 'Pohl + Partner Beratende Ingenieure PartGmbB'],
  ['IBK Ingenieure', 'IBK Ingenieurbüro Kessler GmbH'],
  ['statik plus', 'Statik Plus Tragwerksplanung GmbH'],
];
const VERWALTER = ['Hausverwaltung Krüger GmbH', 'Objektbetreuung Weber KG', 'Facility Service Nord GmbH'];
const LEISTUNG = [['Tragwerksplanung Lph. 4', 'Std.'], ['Bauüberwachung', 'Std.'], ['Gutachten Bestand', 'Psch.'],
  ['Ortstermin inkl. Protokoll', 'Std.'], ['Energieberatung', 'Std.'], ['Nebenkosten pauschal', 'Psch.']];

function anpassen(re, r) {
  const [marke, name] = r.wahl(BUEROS);
  re.marke = marke;
  re.verkaeufer.name = name;
  re.fenster = r.wahl(['abteilung', 'co', 'zhd']);
  for (const p of re.positionen) {
    const [text, einheit] = r.wahl(LEISTUNG);
    p.text = text;
    p.einheit = einheit;
  }
}

const ustGruppen = (u) => `${u.slice(0, 2)} ${u.slice(2, 5)} ${u.slice(5, 8)} ${u.slice(8)}`;

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const abteilung = r.wahl(ABTEILUNGEN);
  const fenster = re.fenster === 'abteilung' ? `${esc(abteilung)}<br>${esc(k.name)}`
    : re.fenster === 'co' ? `${esc(k.name)}<br>c/o ${esc(r.wahl(VERWALTER))}`
      : `${esc(k.name)}<br>${esc(abteilung)}<br>z. Hd. ${r.wahl(['Frau', 'Herrn'])} ${esc(r.wahl(PERSONEN))}`;
  const ende = verschoben(re.datum.iso, -r.zahl(1, 8));
  const anfang = verschoben(ende, -r.zahl(14, 40));
  const bic = vermerkt(re, 'bic', `${re.bank.replace(/[^A-Za-z]/g, '').slice(0, 4).toUpperCase()}DEFF${r.zahl(100, 999)}`);
  const email = vermerkt(re, 'email', `rechnung@${re.marke.split(' ')[0].toLowerCase().replace(/ü/g, 'ue').replace(/[^a-z]/g, '')}.de`);
  const iban = ibanGruppen(re.iban);
  const titel = r.wahl(['Rechnung (380)', 'Rechnung Typ 380', 'Abschlagsrechnung (875)', 'Schlussrechnung (380)']);
  const form = r.wahl(['punkt', 'punkt', 'strich']);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.oben { display: flex; justify-content: space-between; }
     .marke { font-size: 16pt; font-weight: bold; color: #046; }
     .kontakt { font-size: 8pt; text-align: right; line-height: 1.4; }
     .fenster { margin-top: 14mm; height: 36mm; }
     .ruecksende { font-size: 6.5pt; margin-bottom: 3mm; }
     .nr { font-size: 11pt; margin-bottom: 4mm; }
     .fuss > div { width: 33%; }`,
    `<div class="blatt">
<div class="oben">
<div><div class="marke">${esc(re.marke)}</div>
<div class="fenster"><div class="ruecksende">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>${fenster}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div></div>
<div class="kontakt">Ihr Ansprechpartner:<br>Dipl.-Ing. ${esc(r.wahl(PERSONEN))}<br>${esc(email)}<br><br>${r.wahl(['Datum', 'Rechnungsdatum'])}: ${datumIn(re.datum.iso, form)}<br>Kunden-Nr.: ${re.kundennummer}</div>
</div>
<h1 style="margin-bottom:1mm">${titel}</h1>
<div class="nr">${r.wahl(['Nr. ', ''])}${re.nummer}</div>
<p>Projekt ${r.zahl(100, 999)}: ${r.wahl(['Neubau Lagerhalle', 'Sanierung Verwaltungsgebäude', 'Erweiterung Parkdeck'])}<br>
Leistungszeitraum: ${datumIn(anfang, form)} bis ${datumIn(ende, form)}</p>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Satz €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, summenWorte(r))}
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div>
<div>Amtsgericht ${esc(v.ort)} HRB ${r.zahl(1000, 99999)}<br>${v.ustIdNr ? `USt-IdNr.<br>${ustGruppen(v.ustIdNr)}` : `Steuernummer<br>${v.steuernummer}`}</div>
<div>${esc(re.bank)} · BIC ${bic}<br>IBAN ${iban.slice(0, 14)}<br>${iban.slice(15)}</div>
</div>
</div>`,
  );
}

export default { name: 'kopf_ingenieur', html, anpassen, nummer: (r) => `RE-${r.zahl(23, 25)}-${String(r.zahl(1, 999)).padStart(4, '0')}`, satz: { anzahl: [1, 5], art: 'leistung' } };

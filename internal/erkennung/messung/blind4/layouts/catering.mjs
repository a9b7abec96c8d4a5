// A caterer's invoice for a company event: the brand in lower case with a
// line of script under it, the full company only in the sender line and the
// footer; the event in a box above the items ("Veranstaltung", "Datum der
// Veranstaltung", "Ort", "Personen"); the columns "Pos. | Menge | Einh. |
// Bezeichnung | St. | Einzelpreis | Gesamtpreis" with a VAT code letter per
// row explained under the table (A = 19 %, B = 7 %): menus per person,
// drinks by the bottle, service staff and cooks by the hour, crockery and
// furniture hire, delivery, crate deposits; food delivered without service
// at 7 %, the whole event at 19 % where staff serve; sometimes a regular
// customer's discount on the whole; a code table of net, VAT and gross per
// rate, summed under two rates; the down payment taken at booking deducted
// from the total.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const CATERER = [
  { name: 'Tafelwerk Catering GmbH', marke: 'tafelwerk', spruch: 'catering & events', farbe: '#7a3e12' },
  { name: 'Landgasthof Brenneke Partyservice e.K.', marke: 'brenneke', spruch: 'Partyservice vom Landgasthof', farbe: '#4d5d1f' },
  { name: 'Genussmanufaktur Özdemir GmbH', marke: 'genussmanufaktur', spruch: 'mediterranes Catering', farbe: '#1e4f6b' },
];
const ANLAESSE = ['Sommerfest', 'Betriebsversammlung', 'Jubiläumsempfang 25 Jahre', 'Weihnachtsfeier', 'Kundentag', 'Richtfest'];
const MENUES = [
  ['Fingerfood-Buffet „Sommerwiese“, je Person', 2490], ['Mittagsbuffet „Mediterran“ mit zwei Hauptgängen, je Person', 2850],
  ['Kaffee- und Kuchenbuffet, je Person', 890], ['Grillbuffet „Landhaus“ inkl. Salatbar, je Person', 3190],
  ['Frühstücksbuffet „Business“, je Person', 1450], ['Flying Dinner, 6 Gänge, je Person', 4200],
];
const GETRAENKE = [['Mineralwasser still/medium 0,75 l', 'Fl.', 390], ['Apfelschorle 0,33 l', 'Fl.', 240], ['Hauswein weiß/rot 0,75 l', 'Fl.', 1650],
  ['Pils vom Fass 30 l', 'Fass', 14900], ['Kaffee, Tee, Milch und Zucker, je Person', 'Pers.', 290]];
const MIETE = [['Geschirr- und Besteckmiete, je Gedeck', 'Gedeck', 180], ['Stehtisch mit Husse', 'Stk.', 1400], ['Chafing Dish, Miete', 'Stk.', 950],
  ['Gläsermiete, je Glas', 'Stk.', 35], ['Tischwäsche weiß', 'Stk.', 650]];

function beleg(r, i) {
  const c = r.wahl(CATERER);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const service = i === 1 || i === 3 || i === 4;
  const personen = r.zahl(3, 24) * 10;
  const essen = service ? 19 : 7;
  const positionen = [];
  const neu = (text, menge, einheit, preis, satz) => positionen.push({ text, menge, einheit, preis, netto: runden(menge * preis), satz });
  const menues = [...MENUES];
  for (let n = i === 2 ? 2 : 1; n > 0; n--) {
    const [t, p] = menues.splice(r.zahl(0, menues.length - 1), 1)[0];
    neu(t, n === 2 ? personen - r.zahl(1, 4) * 5 : personen, 'Pers.', p, essen);
  }
  if (r.ja(0.5)) neu('Vegetarische Alternative statt Fleischgericht, Aufpreis je Person', r.zahl(4, 20), 'Pers.', 350, essen);
  const getraenke = [...GETRAENKE];
  for (let n = r.zahl(1, 3); n > 0; n--) {
    const [t, e, p] = getraenke.splice(r.zahl(0, getraenke.length - 1), 1)[0];
    neu(t, e === 'Pers.' ? personen : e === 'Fass' ? r.zahl(1, 3) : r.zahl(2, 8) * 6, e, p, 19);
  }
  if (service) {
    const std = r.zahl(10, 18) / 2;
    const kraefte = r.zahl(2, 6);
    neu(`Servicepersonal, ${kraefte} Kräfte à ${dezimal(std, 1)} Std.`, kraefte * std, 'Std.', r.wahl([3200, 3450, 3600]), 19);
    if (r.ja(0.6)) neu('Koch am Buffet / Live-Cooking', std, 'Std.', 4500, 19);
  }
  const miete = [...MIETE];
  for (let n = r.zahl(1, 3); n > 0; n--) {
    const [t, e, p] = miete.splice(r.zahl(0, miete.length - 1), 1)[0];
    neu(t, e === 'Gedeck' || t.startsWith('Gläser') ? personen * (t.startsWith('Gläser') ? 2 : 1) : r.zahl(4, 16), e, p, 19);
  }
  neu(`Lieferung, Aufbau und Abholung nach ${kort}`, 1, 'Psch.', r.zahl(6, 18) * 1000, service ? 19 : 7);
  if (r.ja(0.5)) neu('Pfand Getränkekisten', r.zahl(3, 12), 'Kiste', 330, 19);
  const rabatt = i === 0 || i === 3 ? 5 : 0;
  const vorab = summen(positionen, { rabatt });
  const anzahlung = i === 2 || i === 4 ? Math.round(vorab.brutto * 0.3 / 10000) * 10000 : 0;
  const s = summen(positionen, { rabatt, abzug: anzahlung });
  const nummer = `${r.zahl(20, 99)}${r.zahl(1000, 9999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: c.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const code = (satz) => (satz === 19 ? 'A' : 'B');
  const zeilen = positionen.map((p, k) => `<tr><td>${k + 1}</td><td class="r">${dezimal(p.menge, Number.isInteger(p.menge) ? 0 : 1)}</td><td>${p.einheit}</td><td>${esc(p.text)}</td><td>${code(p.satz)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  const feier = tageNach(d, -r.zahl(2, 12));
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(10000, 99999)}`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.5pt; color: #222; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.marke { font-size: 24pt; color: ${c.farbe}; font-weight: bold; letter-spacing: -0.5px; } .spruch { font-family: 'DejaVu Serif', serif; font-style: italic; color: ${c.farbe}; margin-top: -1mm; }
.kontakt { position: absolute; right: 20mm; top: 16mm; text-align: right; font-size: 7.5pt; line-height: 1.5; }
.adr { margin-top: 14mm; line-height: 1.45; height: 33mm; width: 85mm; } .absender { font-size: 6.5pt; color: #666; margin-bottom: 2mm; }
.re { position: absolute; right: 20mm; top: 58mm; width: 62mm; } .re td { padding: 0.4mm 1mm; }
.fest { border: 1px solid ${c.farbe}; padding: 2mm 3mm; margin: 2mm 0 4mm 0; display: grid; grid-template-columns: 1fr 1fr; gap: 0.5mm 6mm; }
th { color: ${c.farbe}; border-bottom: 1.5px solid ${c.farbe}; font-size: 8pt; } td { border-bottom: 0.5px solid #ddd; padding: 1mm 1.2mm; }
.codes { width: 110mm; margin-top: 4mm; } .codes td, .codes th { padding: 0.5mm 1.5mm; text-align: right; border: 0; color: #222; } .legende { font-size: 7pt; color: #555; } .codes .ges td { border-top: 0.5px solid #222; font-weight: bold; }`,
    `<div class="blatt">
<div class="marke">${esc(c.marke)}</div><div class="spruch">${esc(c.spruch)}</div>
<div class="kontakt">${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. ${tel}<br>hallo@${c.marke}.de<br>www.${c.marke}.de</div>
<div class="adr"><div class="absender">${esc(c.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Frau Roth', 'Herrn Wendt', 'Personalabteilung']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="re"><tr><td>Rechnung</td><td class="r"><b>${nummer}</b></td></tr><tr><td>vom</td><td class="r">${d.de}</td></tr><tr><td>Angebot</td><td class="r">AN-${r.zahl(1000, 9999)}</td></tr></table>
<h1>Rechnung ${nummer}</h1>
<div class="fest"><div>Veranstaltung: <b>${esc(r.wahl(ANLAESSE))}</b></div><div>Datum der Veranstaltung: ${feier}</div><div>Ort: ${esc(kort)}, ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 99)}</div><div>Personen: ${personen}</div></div>
<table><tr><th>Pos.</th><th class="r">Menge</th><th>Einh.</th><th>Bezeichnung</th><th>St.</th><th class="r">Einzelpreis</th><th class="r">Gesamtpreis</th></tr>${zeilen}</table>
<div class="legende">St. = Steuerschlüssel: A = 19 % USt., B = 7 % USt. Alle Preise in Euro zzgl. Umsatzsteuer.</div>
<table class="codes"><tr><th>St.</th><th>Warenwert</th>${rabatt ? `<th>Rabatt ${rabatt} %</th>` : ''}<th>Netto</th><th>USt.</th><th>Brutto</th></tr>
${s.steuern.map((t) => `<tr><td>${code(t.satz)} ${t.satz} %</td><td>${betrag(t.summe)}</td>${rabatt ? `<td>-${betrag(t.summe - t.basis)}</td>` : ''}<td>${betrag(t.basis)}</td><td>${betrag(t.steuer)}</td><td>${betrag(t.basis + t.steuer)}</td></tr>`).join('')}
${s.steuern.length > 1 ? `<tr class="ges"><td>Summe</td><td>${betrag(s.positionsSumme)}</td>${rabatt ? `<td>-${betrag(s.nachlass)}</td>` : ''}<td>${betrag(s.netto)}</td><td>${betrag(s.steuer)}</td><td>${betrag(s.brutto)}</td></tr>` : ''}</table>
<table class="summen"><tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr>
${anzahlung ? `<tr><td>abzgl. Anzahlung vom ${tageNach(d, -r.zahl(20, 60))}</td><td class="r">${betrag(anzahlung)} €</td></tr><tr><td><b>Restbetrag</b></td><td class="r"><b>${betrag(s.zahlbetrag)} €</b></td></tr>` : ''}</table>
<p>Leistungsdatum entspricht dem Datum der Veranstaltung. Vielen Dank für Ihren Auftrag – wir freuen uns auf Ihre nächste Feier!<br>Bitte überweisen Sie den ${anzahlung ? 'Restbetrag' : 'Betrag'} bis zum ${tageNach(d, 14)}.</p>
<div class="fuss"><div>${esc(c.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${c.name.endsWith('e.K.') ? `Inhaber: Heiner Brenneke<br>HRA ${r.zahl(1000, 9999)}` : `Geschäftsführung: ${esc(r.wahl(['Lena Voigt', 'Murat Özdemir', 'Jan Tiedemann']))}<br>HRB ${r.zahl(10000, 99999)}`}, AG ${esc(ort)}<br>USt-IdNr.: ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Hamburger Sparkasse']))}<br>IBAN: ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'catering', beleg };

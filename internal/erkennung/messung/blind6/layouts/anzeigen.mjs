// A newspaper publisher's advertisement invoice: the paper's title in a
// heavy black serif with the publishing house in small print under it;
// "Anzeigenrechnung" with the number, customer number and order number in a
// grey box; the insertions in rows with the issue date, edition and section,
// the size as height in mm by columns ("90 x 2 Sp.") and the millimetres
// charged with "mm" in a column of their own, the price per mm with three
// decimals; the list price summed, then the frequency discount and, for an
// agency, the agency commission taken off the whole before the VAT
// ("Malstaffel", "AE-Provision 15 %"); the advertiser named under the
// agency's address; sometimes online add-ons per thousand views; long
// series of insertions run onto a second page.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const VERLAGE = [
  { name: 'Heide-Kurier Verlagsgesellschaft mbH', titel: 'Heide-Kurier', unter: 'Unabhängige Tageszeitung für die Lüneburger Heide' },
  { name: 'Mittelrhein Medien GmbH & Co. KG', titel: 'Rhein-Echo', unter: 'Die Zeitung der Region · seit 1948' },
  { name: 'Verlag Weserland Anzeigenblätter GmbH', titel: 'Weserland Wochenblatt', unter: 'Kostenlos an alle Haushalte' },
];
const AUSGABEN = ['Gesamtausgabe', 'Lokalausgabe Nord', 'Lokalausgabe Stadt', 'Wochenendausgabe'];
const RUBRIKEN = ['Stellenmarkt', 'Immobilien', 'Geschäftsanzeigen', 'Veranstaltungen', 'Familienanzeigen', 'Motor'];
const AGENTUREN = ['Werbeagentur Funke GmbH', 'Mediaplan Nord GmbH', 'Kreativbüro Sandmann & Co. KG'];

function beleg(r, i) {
  const v = r.wahl(VERLAGE);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Pressehaus, Am Sande', 'Zeitungsweg', 'Druckereistraße', 'Verlagsplatz'])} ${r.zahl(1, 30)}`;
  const agentur = i === 1 || i === 3;
  const werbung = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const kunde = agentur ? r.wahl(AGENTUREN) : werbung;
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const mmPreis = r.wahl([1650, 1890, 2140, 2480, 3120]);
  const rubrik = r.wahl(RUBRIKEN);
  const schaltungen = [1, 4, 3, 26, 6][i];
  const hoehe = r.wahl([45, 60, 90, 120, 150]);
  const spalten = r.wahl([1, 2, 3, 4]);
  for (let n = 0; n < schaltungen; n++) {
    const et = tageNach(d, -7 * (schaltungen - n) - r.zahl(0, 3));
    const ausgabe = r.wahl(AUSGABEN);
    const mm = hoehe * spalten;
    const preis = ausgabe === 'Wochenendausgabe' ? mmPreis + 300 : mmPreis;
    const farbe = n === 0 && r.ja(0.5);
    const text = `${ausgabe}, ${rubrik}, ${hoehe} x ${spalten} Sp.${farbe ? ', 4c' : ''}`;
    const p = { text, menge: mm, einheit: 'mm', preisText: (preis / 1000).toFixed(3), netto: runden((mm * preis) / 10), satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: 1, html: `<tr><td>${et}</td><td>${esc(text)}</td><td class="r">${dezimal(mm, 0)}</td><td>mm</td><td class="r">${dezimal(preis / 1000, 3)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
    if (farbe) {
      const zuschlag = r.wahl([9500, 14000, 19500]);
      positionen.push({ text: 'Farbzuschlag 4c', menge: 1, preis: zuschlag, netto: zuschlag, satz: 19 });
      reihen.push({ hoehe: 1, html: `<tr><td></td><td>Farbzuschlag 4c</td><td></td><td></td><td></td><td class="r">${betrag(zuschlag)}</td></tr>` });
    }
  }
  if (i === 2 || i === 4) {
    const tausend = r.wahl([10, 20, 25, 50]);
    const tkp = r.wahl([1200, 1800, 2500]);
    const p = { text: `Online-Kombi: Banner Medium Rectangle auf ${v.titel.toLowerCase().replace(/ /g, '-')}.de, Laufzeit ${schaltungen} Wochen`, menge: tausend, einheit: 'TKP', preis: tkp, netto: tausend * tkp, satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: 2, html: `<tr><td></td><td>${esc(p.text)}</td><td class="r">${tausend}</td><td>TKP</td><td class="r">${betrag(tkp)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
  }
  const grund = positionen.reduce((s, p) => s + p.netto, 0);
  const malProzent = schaltungen >= 12 ? 15 : schaltungen >= 6 ? 10 : schaltungen >= 3 ? 5 : 0;
  const mal = runden((grund * malProzent) / 100);
  const nachMal = grund - mal;
  const ae = agentur ? runden((nachMal * 15) / 100) : 0;
  const netto = nachMal - ae;
  const steuer = runden((netto * 19) / 100);
  const s = { netto, steuer, brutto: netto + steuer, zahlbetrag: netto + steuer };
  const nummer = `${r.zahl(7, 8)}${r.zahl(1000000, 9999999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>ET</th><th>Ausgabe / Rubrik / Format</th><th class="r">Menge</th><th></th><th class="r">Preis</th><th class="r">Betrag EUR</th></tr>';
  const blatt = blaetter(reihen, { erste: 34, weitere: 50, reserve: 10 });
  const titel = `<div class="titel">${esc(v.titel)}</div><div class="unter">${esc(v.unter)} · ${esc(v.name)}</div>`;
  const fuss = `<div class="fuss"><div>${esc(v.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Anzeigenabteilung Tel. 0${r.zahl(400, 699)} ${r.zahl(1000, 9999)}-${r.zahl(100, 299)}</div>
<div>Geschäftsführung: ${esc(r.wahl(['Dr. Hartmut Lahrs', 'Birte Sommerfeld']))}<br>${v.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}, AG ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Norddeutsche Landesbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const abzuege = `${malProzent ? `<tr><td>Malstaffel ${malProzent} %</td><td class="r">-${betrag(mal)}</td></tr>` : ''}${agentur ? `<tr><td>Zwischensumme</td><td class="r">${betrag(nachMal)}</td></tr><tr><td>AE-Provision 15 %</td><td class="r">-${betrag(ae)}</td></tr>` : ''}`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.3pt; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.titel { font-family: 'DejaVu Serif', serif; font-weight: bold; font-size: 24pt; letter-spacing: -0.5px; border-bottom: 2px solid #000; }
.unter { font-size: 7pt; color: #444; margin-top: 1mm; }
.adr { margin-top: 10mm; line-height: 1.45; height: 36mm; width: 85mm; } .absender { font-size: 5.8pt; white-space: nowrap; margin-bottom: 2mm; }
.box { position: absolute; right: 20mm; top: 42mm; width: 62mm; background: #eee; padding: 2mm 3mm; } .box td { padding: 0.3mm 0; }
h1 { font-size: 13pt; } .auftrag { margin-bottom: 3mm; }
th { font-size: 7.5pt; border-bottom: 1px solid #000; border-top: 1px solid #000; } td { padding: 0.8mm 1mm; } td:first-child { white-space: nowrap; }
.summen { width: 80mm; } .summen .end td { font-weight: bold; border-top: 1px solid #000; } .folge { font-size: 7.5pt; margin: 3mm 0; }`,
    `<div class="blatt">
${titel}
<div class="adr"><div class="absender">${esc(v.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="box"><tr><td>Rechnungs-Nr.</td><td class="r"><b>${nummer}</b></td></tr><tr><td>Rechnungsdatum</td><td class="r">${d.de}</td></tr><tr><td>Kunden-Nr.</td><td class="r">${r.zahl(100000, 999999)}</td></tr><tr><td>Auftrags-Nr.</td><td class="r">${r.zahl(3000000, 3999999)}</td></tr></table>
<h1>Anzeigenrechnung</h1>
<div class="auftrag">${agentur ? `Werbungtreibender: ${esc(werbung)} · ` : ''}Motiv: ${esc(r.wahl(['Sommeraktion', 'Stellenanzeige Elektriker/in (m/w/d)', 'Eröffnung', 'Tag der offenen Tür', 'Jubiläum']))}</div>
<table>${kopf}${blatt[0]}</table>${blatt.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${titel}<p class="folge">Anzeigenrechnung ${nummer} vom ${d.de}, Seite ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td>Grundpreis</td><td class="r">${betrag(grund)}</td></tr>${abzuege}<tr><td>Netto</td><td class="r">${betrag(netto)}</td></tr><tr><td>+ 19 % MwSt.</td><td class="r">${betrag(steuer)}</td></tr>
<tr class="end"><td>Rechnungsbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr></table>
<p>Es gilt die Anzeigenpreisliste Nr. ${r.zahl(60, 75)} vom 01.01.${d.iso.slice(0, 4)}. Belegexemplare gehen Ihnen gesondert zu.<br>Der Betrag wird am ${tageNach(d, 10)} fällig.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'anzeigen', beleg };

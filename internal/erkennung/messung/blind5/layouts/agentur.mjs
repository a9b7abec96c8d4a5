// An advertising agency's invoice for a job: the brand in heavy lower case
// with a coloured full stop, the legal firm only in the sender line and the
// footer; the invoice data at the right as small labels over their values
// ("Rechnungsnummer", "Datum", "Kunden-Nr.", "Job-Nr.", "Ihr Kontakt"); a
// subject naming the job; the items in sections with headings of their own:
// creative hours by role with the hours and the hourly rate (the head says
// "Std."), third-party costs passed on with only their amount and the
// supplier in the text, a handling mark-up in per cent on them as a row of
// its own, media bookings with the edition in the text; a subtotal under
// each section; sometimes an advance invoiced before taken off the gross;
// large jobs run onto a second page that repeats the brand, the number and
// the column heads.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const AGENTUREN = [
  { name: 'Kornblum Kommunikation GmbH', marke: 'kornblum', farbe: '#3949ab', claim: 'Agentur für Marke & Kommunikation', aufschlag: 15, leute: ['Nele Kornblum', 'Jan-Ole Petersen'] },
  { name: 'Studio Wellenreiter GmbH & Co. KG', marke: 'wellenreiter', farbe: '#00897b', claim: 'Werbung · Digital · Messe', aufschlag: 10, leute: ['Jonas Wellmann', 'Svea Ramdohr'] },
  { name: 'Fuchs & Rabe Werbeagentur OHG', marke: 'fuchs&rabe', farbe: '#e64a19', claim: 'Ideen, die verkaufen.', aufschlag: 12, leute: ['Lara Fuchs', 'Tim Rabe'] },
];
const ROLLEN = [['Beratung / Projektleitung', [9500, 11500]], ['Konzeption / Strategie', [11000, 13500]], ['Art Direction', [9500, 12000]],
  ['Grafikdesign / Layout', [7500, 9000]], ['Reinzeichnung / Druckvorstufe', [6500, 7800]], ['Text / Copywriting', [8500, 10500]],
  ['Bildbearbeitung / Composing', [7000, 8500]], ['Online-Redaktion / Social Media', [7000, 8800]]];
const FREMD = [
  'Druck Flyer DIN lang, 4/4-farbig, 5.000 Ex. (Druckhaus Seeger)', 'Bildrechte Stockfotos, 6 Motive, Nutzung 2 Jahre (Bildagentur)',
  'Fotoproduktion 1 Tag inkl. Studio und Assistenz (Fotograf M. Lenz)', 'Druck Plakate DIN A1, 250 Ex., Affichenpapier',
  'Roll-up-Display 85 x 200 cm inkl. Tasche', 'Sprecheraufnahme Funkspot 30 Sek. inkl. Studio', 'Kurier- und Versandkosten',
];
const MEDIEN = ['Anzeige Stadtanzeiger, 1/4 Seite 4c, ET {t}', 'Anzeige Regionalzeitung Wochenende, 2-spaltig 90 mm, ET {t}',
  'Social-Media-Kampagne, Werbebudget Laufzeit ab {t}', 'Funkspot Lokalradio, 12 Schaltungen ab {t}'];
const JOBS = ['Frühjahrskampagne', 'Relaunch Website', 'Messeauftritt', 'Imagebroschüre', 'Jubiläumskampagne 50 Jahre', 'Recruiting-Kampagne'];

function beleg(r, i) {
  const a = r.wahl(AGENTUREN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Schanzenstraße', 'Speicherstadt', 'Kreativquartier', 'Alte Weberei', 'Hafenkante'])} ${r.zahl(1, 60)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const abschnitt = (titel) => reihen.push({ hoehe: 1.8, html: `<tr class="abs"><td colspan="5">${esc(titel)}</td></tr>` });
  const zwischen = (titel, von) => {
    const summe = positionen.slice(von).reduce((s, p) => s + p.netto, 0);
    reihen.push({ hoehe: 1.3, html: `<tr class="zws"><td></td><td colspan="3">Zwischensumme ${esc(titel)}</td><td class="r">${betrag(summe)} EUR</td></tr>` });
  };
  const zeile = (p, mengeText, preisText) => {
    positionen.push(p);
    reihen.push({ hoehe: p.text.length > 60 ? 2 : 1, html: `<tr><td>${positionen.length}</td><td>${esc(p.text)}</td><td class="r">${mengeText}</td><td class="r">${preisText}</td><td class="r">${betrag(p.netto)} EUR</td></tr>` });
  };
  abschnitt('Kreation & Beratung');
  const rollen = [...ROLLEN];
  for (let n = [3, 4, 2, 7, 5][i]; n > 0; n--) {
    const [text, [min, max]] = rollen.splice(r.zahl(0, rollen.length - 1), 1)[0];
    const std = r.zahl(2, 96) / 4;
    const preis = Math.round(r.zahl(min, max) / 500) * 500;
    zeile({ text, menge: std, einheit: 'Std.', preis, netto: runden(std * preis), satz: 19 }, dezimal(std, 2), betrag(preis));
  }
  zwischen('Kreation & Beratung', 0);
  if (i !== 0) {
    const von = positionen.length;
    abschnitt('Fremdkosten');
    const fremd = [...FREMD];
    let summe = 0;
    for (let n = [0, 2, 1, 4, 2][i]; n > 0; n--) {
      const text = fremd.splice(r.zahl(0, fremd.length - 1), 1)[0];
      const preis = r.zahl(40, 1800) * 100 + r.zahl(0, 99);
      summe += preis;
      zeile({ text, menge: 1, preis, netto: preis, satz: 19 }, '', '');
    }
    const zuschlag = runden((summe * a.aufschlag) / 100);
    zeile({ text: `Handling Fee ${a.aufschlag} % auf Fremdkosten`, menge: 1, preis: zuschlag, netto: zuschlag, satz: 19 }, '', '');
    zwischen('Fremdkosten', von);
  }
  if (i === 2 || i === 3) {
    const von = positionen.length;
    abschnitt('Mediakosten');
    for (let n = i === 3 ? 3 : 1; n > 0; n--) {
      const text = r.wahl(MEDIEN).replace('{t}', tageNach(d, -r.zahl(10, 60)));
      const preis = r.zahl(300, 4800) * 100;
      zeile({ text, menge: 1, preis, netto: preis, satz: 19 }, '', '');
    }
    zwischen('Mediakosten', von);
  }
  const vorab = summen(positionen);
  const akonto = i === 3 || i === 4 ? Math.round(vorab.brutto * r.wahl([0.3, 0.5]) / 10000) * 10000 : 0;
  const s = summen(positionen, { abzug: akonto });
  const jahr = d.iso.slice(0, 4);
  const nummer = `RE-${jahr}-${String(r.zahl(1, 999)).padStart(4, '0')}`;
  const job = `${jahr.slice(2)}-${r.zahl(1000, 1999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: a.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Pos.</th><th>Leistung</th><th class="r">Std.</th><th class="r">Satz</th><th class="r">Betrag</th></tr>';
  const teile = blaetter(reihen, { erste: 27, weitere: 44, reserve: 10 });
  const fuss = `<div class="fuss"><div>${esc(a.name)}<br>${esc(strasse)} · ${plz} ${esc(ort)}<br>Geschäftsführung: ${esc(a.leute.join(', '))}</div>
<div>${a.name.includes('KG') || a.name.includes('OHG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)} · AG ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Hamburger Sparkasse', 'Commerzbank', 'GLS Bank', 'Berliner Volksbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const marke = `<div class="marke">${esc(a.marke)}<span>.</span></div>`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.4pt; color: #222; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.fuss { border-top: 0; color: #777; font-size: 6.8pt; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.marke { font-size: 30pt; font-weight: 900; letter-spacing: -1.5px; } .marke span { color: ${a.farbe}; } .claim { font-size: 7.5pt; color: #888; margin-top: -1mm; }
.meta { position: absolute; right: 20mm; top: 17mm; width: 42mm; font-size: 8pt; } .meta div { margin-bottom: 1.6mm; } .meta small { display: block; font-size: 6.3pt; color: ${a.farbe}; text-transform: uppercase; letter-spacing: 0.6px; }
.adr { margin-top: 16mm; line-height: 1.45; height: 32mm; width: 85mm; } .absender { font-size: 6.3pt; color: #888; margin-bottom: 2mm; }
h1 { font-size: 12pt; font-weight: bold; margin: 4mm 0 1mm 0; } .job { color: #666; margin-bottom: 4mm; }
th { font-size: 7pt; text-transform: uppercase; color: #888; font-weight: normal; border-bottom: 1px solid #222; } td { padding: 0.9mm 1mm; }
.abs td { font-weight: bold; color: ${a.farbe}; padding-top: 3mm; } .zws td { border-top: 0.5px solid #bbb; color: #555; font-style: italic; }
.folge { font-size: 7.5pt; color: #666; margin: 3mm 0 4mm 0; }
.summen td { padding: 0.8mm 1mm; } .summen .end td { border-top: 1.5px solid #222; font-weight: bold; font-size: 10pt; }`,
    `<div class="blatt">
${marke}<div class="claim">${esc(a.claim)}</div>
<div class="meta"><div><small>Rechnungsnummer</small>${nummer}</div><div><small>Datum</small>${d.de}</div><div><small>Kunden-Nr.</small>${r.zahl(10100, 10999)}</div>
<div><small>Job-Nr.</small>${job}</div><div><small>Ihr Kontakt</small>${esc(r.wahl(a.leute))}</div></div>
<div class="adr"><div class="absender">${esc(a.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Marketing', 'z. Hd. Frau Schäfer', 'Unternehmenskommunikation']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1><div class="job">Job ${job} · ${esc(r.wahl(JOBS))} · Leistungszeitraum ${tageNach(d, -r.zahl(40, 70))} – ${tageNach(d, -r.zahl(1, 9))}</div>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${marke}<p class="folge">Rechnung ${nummer} vom ${d.de} · Seite ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)} EUR</td></tr><tr><td>USt. 19 %</td><td class="r">${betrag(s.steuer)} EUR</td></tr>
<tr class="end"><td>Gesamtbetrag</td><td class="r">${betrag(s.brutto)} EUR</td></tr>
${akonto ? `<tr><td>abzgl. Akontorechnung vom ${tageNach(d, -r.zahl(30, 80))}, bezahlt</td><td class="r">-${betrag(akonto)} EUR</td></tr><tr class="end"><td>Offener Betrag</td><td class="r">${betrag(s.zahlbetrag)} EUR</td></tr>` : ''}</table>
<p>Fremdkosten werden zu den Konditionen unserer Lieferanten weiterberechnet. Die Nutzungsrechte gehen mit vollständiger Zahlung auf Sie über.<br>Zahlbar innerhalb von 14 Tagen ohne Abzug. Vielen Dank für die gute Zusammenarbeit!</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'agentur', beleg };

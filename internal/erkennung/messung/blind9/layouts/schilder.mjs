// A sign maker's invoice after a job: the brand in heavy orange capitals with
// a slanted bar, the legal name and contacts in a narrow column at the right
// of the head; the number, date, customer number and project in a label block
// at the right under the contacts; columns in the order position, quantity,
// unit, text, unit price, amount; foil lettering by the square metre with the
// colour and the size on a small second line, printed panels by the piece
// with their size in the text, design hours, mounting at height with a
// lifting platform by the day; sometimes a discount on the whole, sometimes
// an advance invoiced before taken off; a large job runs onto a second page.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetter, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Schilder-Dreyer Werbetechnik GmbH', marke: 'DREYER', unter: 'Werbetechnik · Schilder · Lichtwerbung' },
  { name: 'Signwerk Kolbe e.K.', marke: 'SIGNWERK', unter: 'Beschriftung · Digitaldruck · Leitsysteme' },
  { name: 'Lettering Studio Hanke GmbH & Co. KG', marke: 'HANKE', unter: 'Fahrzeug- und Fensterbeschriftung' },
];
const FOLIEN = [['Schaufensterbeschriftung, Folie geplottet, Schriftzug und Logo', 'm²', 6400], ['Milchglasfolie Sichtschutz, Streifen 40 cm, mit Aussparungen', 'm²', 4200],
  ['Fahrzeugbeschriftung Seitenflächen, Digitaldruck auf Gussfolie, laminiert', 'm²', 8900], ['Öffnungszeiten und Hinweise, Folienschrift weiß', 'm²', 5800]];
const FARBEN = ['RAL 3020 verkehrsrot', 'weiß matt', 'anthrazit', 'Milchglas satiniert', 'RAL 5015 himmelblau', 'gold metallic'];
const PLATTEN = [['Alu-Verbundplatte 3 mm, Digitaldruck, UV-Laminat', 2], ['Acrylglas 5 mm, hinterdruckt, mit Edelstahl-Abstandshaltern', 3],
  ['Bauschild Hohlkammerplatte 10 mm, beidseitig bedruckt', 1], ['Türschild Edelstahl gebürstet, graviert', 4]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Gewerbering', 'Druckerweg', 'Im Kleefeld', 'Siemensstraße'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const zeile = (text, menge, einheit, preis, unter = '') => {
    const p = { text: unter ? `${text} ${unter}` : text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    reihen.push({
      hoehe: (unter ? 1 : 0) + (text.length > 48 ? 2 : 1),
      html: `<tr><td>${positionen.length}.</td><td class="r">${dezimal(menge, einheit === 'm²' || !Number.isInteger(menge) ? 2 : 0)}</td><td>${einheit}</td><td>${esc(text)}${unter ? `<div class="unter">${esc(unter)}</div>` : ''}</td><td class="r">${betrag(preis)} €</td><td class="r">${betrag(p.netto)} €</td></tr>`,
    });
  };
  const nFolien = [2, 1, 3, 9, 1][i];
  for (let n = 0; n < nFolien; n++) {
    const [text, einheit, preis] = r.wahl(FOLIEN);
    const b = r.zahl(40, 320) * 10;
    const h = r.zahl(20, 150) * 10;
    const qm = Math.round((b * h) / 10000) / 100;
    zeile(text, qm, einheit, preis + r.wahl([0, 500, 900]), `Farbe ${r.wahl(FARBEN)}, ${dezimal(b, 0)} x ${dezimal(h, 0)} mm`);
  }
  const nPlatten = [1, 2, 0, 6, 1][i];
  for (let n = 0; n < nPlatten; n++) {
    const [text, faktor] = r.wahl(PLATTEN);
    const b = r.wahl([300, 400, 600, 800, 1000, 1500, 2000]);
    const h = r.wahl([200, 300, 400, 600, 1000]);
    zeile(`${text}, ${b} x ${h} mm`, r.zahl(1, 6), 'Stk.', Math.round((b * h * faktor) / 10000) * 10 + 1800);
  }
  zeile(r.wahl(['Gestaltung und Reinzeichnung nach Vorgabe CI', 'Datenaufbereitung, Vektorisierung Logo', 'Entwurf, zwei Korrekturläufe']), r.zahl(2, 12) / 2, 'Std.', r.wahl([7500, 8200, 8900]));
  if (i !== 1) {
    zeile(`Montage vor Ort in Höhe bis ${r.wahl([8, 12, 16])} m, je Monteur`, r.zahl(4, 32) / 2, 'Std.', r.wahl([6200, 6800]));
    zeile(`Hubarbeitsbühne ${r.wahl(['LKW-Bühne 20 m', 'Scherenbühne 12 m', 'Gelenkteleskop 16 m'])}, inkl. An- und Abtransport`, r.wahl([0.5, 1, 2]), 'Tag', r.wahl([29000, 38500, 44000]));
    zeile('Anfahrt Montagefahrzeug', 1, 'pausch.', r.wahl([4500, 5900]));
  }
  const rabatt = i === 2 || i === 3 ? r.wahl([3, 5]) : 0;
  const vorab = summen(positionen, { rabatt });
  const abschlag = i === 3 || i === 4 ? Math.round((vorab.brutto * 0.4) / 5000) * 5000 : 0;
  const s = summen(positionen, { rabatt, abzug: abschlag });
  const nummer = `RE${d.iso.slice(0, 4)}-${String(r.zahl(10, 980)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const tel = `0${r.zahl(200, 999)} ${r.zahl(1000, 99999)}-0`;
  const web = `${f.marke.toLowerCase()}-werbetechnik.de`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Pos.</th><th class="r">Menge</th><th>Einh.</th><th>Bezeichnung</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>';
  const teile = blaetter(reihen, { erste: 30, weitere: 48, reserve: 12 });
  const projekt = r.wahl(['Beschriftung Filiale', 'Neubau Außenwerbung', 'Leitsystem Verwaltung', 'Fahrzeugflotte Frühjahr']);
  const kopfzeile = `<div class="kopf"><div><div class="marke">${f.marke}<span class="balken"></span></div><div class="unterzeile">${esc(f.unter)}</div></div>
<div class="kontakt">${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. ${tel}<br>www.${web}</div></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${f.name.includes('e.K.') ? 'Inhaber: Marco Kolbe' : `Geschäftsführung: ${esc(r.wahl(['Sven Dreyer', 'Petra Hanke']))}`}<br>${f.name.includes('e.K.') || f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)} · AG ${esc(ort)}</div>
<div>USt-IdNr. ${ust}<br>Steuernummer ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Kreissparkasse', 'Volksbank eG', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const rabattZeilen = rabatt ? `<tr><td>Summe Positionen</td><td class="r">${betrag(s.positionsSumme)} €</td></tr><tr><td>abzgl. ${rabatt} % Projektrabatt</td><td class="r">-${betrag(s.nachlass)} €</td></tr>` : '';
  const abschlagZeilen = abschlag ? `<tr><td>abzgl. Abschlagsrechnung vom ${tageNach(d, -r.zahl(20, 60))}</td><td class="r">-${betrag(abschlag)} €</td></tr><tr class="end"><td>Restbetrag</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : '';
  const html = seite(
    `body { font-size: 8.6pt; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; padding-top: 12mm; }
.kopf { display: flex; justify-content: space-between; } .marke { font-size: 28pt; font-weight: 900; color: #e36c0a; letter-spacing: 2px; }
.balken { display: inline-block; width: 16mm; height: 5mm; margin-left: 3mm; background: #e36c0a; transform: skewX(-25deg); }
.unterzeile { font-size: 8pt; color: #555; } .kontakt { font-size: 7.5pt; line-height: 1.4; width: 55mm; }
.adr { margin-top: 12mm; width: 85mm; line-height: 1.45; } .absender { font-size: 6pt; text-decoration: underline; margin-bottom: 2mm; white-space: nowrap; }
.meta { position: absolute; right: 20mm; top: 50mm; width: 55mm; font-size: 8pt; } .meta td { padding: 0.4mm 0; } .meta td:first-child { color: #666; }
h1 { margin-top: 14mm; font-size: 14pt; } th { background: #f3f3f3; border-bottom: 1.5px solid #e36c0a; font-size: 7.8pt; } td { padding: 1mm 1.2mm; }
td.r { white-space: nowrap; } .unter { font-size: 7pt; color: #555; } .summen { width: 88mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #222; }
.folge { font-size: 7.5pt; margin: 6mm 0 2mm; } .fuss > div:last-child { white-space: nowrap; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `z. Hd. ${esc(r.wahl(['Frau Roth', 'Herrn Wendt', 'Marketing']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)}<br>${kplz} ${esc(kort)}</div>
<table class="meta"><tr><td>Rechnungsnummer</td><td>${nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${d.de}</td></tr><tr><td>Kundennummer</td><td>${r.zahl(20000, 29999)}</td></tr><tr><td>Auftrag</td><td>AB-${r.zahl(1000, 9999)}</td></tr><tr><td>Leistungsdatum</td><td>${tageNach(d, -r.zahl(1, 12))}</td></tr></table>
<h1>Rechnung</h1>
<p>Projekt: ${esc(projekt)}<br>Wir danken für Ihren Auftrag und berechnen wie folgt:</p>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Fortsetzung Rechnung ${nummer} vom ${d.de} – Seite ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen">${rabattZeilen}<tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>MwSt. 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr class="end"><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr>${abschlagZeilen}</table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug. Die Beschriftungen bleiben bis zur vollständigen Bezahlung unser Eigentum.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'schilder', beleg };

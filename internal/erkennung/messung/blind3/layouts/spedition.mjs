// A freight forwarder's invoice for general cargo: a coloured bar with the
// firm's name and its contacts at the right, the address window with a
// sender line, the document data in a box ("Rechnungs-Nr.", "Datum",
// "Kunden-Nr.", "Abrechnungszeitraum"); one row per consignment in the
// columns "Datum | Sendungs-Nr. | Relation | Pal. | Gewicht kg | LDM |
// Fracht EUR", the route written as "PLZ Ort – PLZ Ort", weights with a
// thousands point and loading metres with one decimal; after the
// consignments the surcharges as rows of their own (the diesel floater in
// per cent with one decimal on the freight, a toll share, sometimes waiting
// time or pallet exchange); long statements run over pages with the
// subtotal carried forward; the terms of the forwarding conditions in small
// print and a footer in four columns.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, seitenweise, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const SPEDITEURE = [
  { name: 'Brückner Stückgut-Logistik GmbH', kurz: 'BRÜCKNER', farbe: '#1d4e89', mail: 'brueckner-logistik.de' },
  { name: 'Spedition Harm Ossenkamp GmbH & Co. KG', kurz: 'OSSENKAMP', farbe: '#8a1c1c', mail: 'ossenkamp-spedition.de' },
  { name: 'Weserland Transporte GmbH', kurz: 'WESERLAND', farbe: '#2f6b3a', mail: 'weserland-transporte.de' },
];
const ZIELE = [['21079', 'Hamburg'], ['30159', 'Hannover'], ['33602', 'Bielefeld'], ['34117', 'Kassel'], ['37073', 'Göttingen'],
  ['49074', 'Osnabrück'], ['59065', 'Hamm'], ['26122', 'Oldenburg'], ['38100', 'Braunschweig'], ['45127', 'Essen'],
  ['60311', 'Frankfurt am Main'], ['68159', 'Mannheim'], ['97070', 'Würzburg'], ['06108', 'Halle (Saale)'], ['18055', 'Rostock']];

function beleg(r, i) {
  const s0 = r.wahl(SPEDITEURE);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Speicherstraße', 'Im Gewerbepark', 'Zum Güterbahnhof', 'Logistikring', 'Hafenstraße'])} ${r.zahl(1, 60)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const anzahl = [4, 9, 14, 26, 7][i];
  const sendungen = [];
  for (let k = 0; k < anzahl; k++) {
    const [zplz, zort] = r.wahl(ZIELE);
    const pal = r.zahl(1, 8);
    const kg = pal * r.zahl(120, 690);
    const ldm = runden(pal * 4) / 10;
    const fracht = r.zahl(45, 160) * pal * 100 + r.zahl(0, 99);
    sendungen.push({ am: tageNach(d, -r.zahl(3, 30)), nr: `${r.zahl(10, 99)}${r.zahl(1000000, 9999999)}`, text: `${kplz} ${kort} – ${zplz} ${zort}`, pal, kg, ldm, fracht });
  }
  sendungen.sort((a, b) => a.am.split('.').reverse().join('').localeCompare(b.am.split('.').reverse().join('')));
  const positionen = sendungen.map((x) => ({ text: x.text, menge: 1, preis: x.fracht, netto: x.fracht, satz: 19 }));
  const frachtSumme = sendungen.reduce((s, x) => s + x.fracht, 0);
  const floater = r.zahl(85, 245) / 10;
  const zuschlaege = [{ text: `Dieselzuschlag ${dezimal(floater, 1)} % auf Fracht`, netto: runden((frachtSumme * floater) / 100) }];
  zuschlaege.push({ text: 'Mautkostenanteil', netto: runden(frachtSumme * r.zahl(40, 80) / 1000) });
  if (r.ja(0.5)) zuschlaege.push({ text: r.wahl(['Standgeld Entladestelle', 'Avisgebühr', 'Palettentausch EUR-Paletten']), netto: r.zahl(15, 90) * 100 });
  for (const z of zuschlaege) positionen.push({ text: z.text, menge: 1, preis: z.netto, netto: z.netto, satz: 19 });
  const s = summen(positionen);
  const jahr = d.iso.slice(0, 4);
  const nummer = `${jahr.slice(2)}${r.zahl(100000, 999999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: s0.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };

  const kopf = '<tr><th>Datum</th><th>Sendungs-Nr.</th><th>Relation</th><th class="r">Pal.</th><th class="r">Gewicht kg</th><th class="r">LDM</th><th class="r">Fracht EUR</th></tr>';
  const reihen = sendungen.map((x) => ({ netto: x.fracht, html: `<tr><td>${x.am}</td><td>${x.nr}</td><td>${esc(x.text)}</td><td class="r">${x.pal}</td><td class="r">${dezimal(x.kg, 0)}</td><td class="r">${dezimal(x.ldm, 1)}</td><td class="r">${betrag(x.fracht)}</td></tr>` }));
  reihen.push({ html: `<tr class="zw"><td colspan="6">Summe Fracht</td><td class="r">${betrag(frachtSumme)}</td></tr>` });
  for (const z of zuschlaege) reihen.push({ netto: z.netto, html: `<tr><td></td><td></td><td colspan="4">${esc(z.text)}</td><td class="r">${betrag(z.netto)}</td></tr>` });
  const teile = seitenweise(reihen, {
    erste: 18,
    weitere: 30,
    kopf,
    uebertrag: (summe) => `<tr class="zw"><td colspan="6">Zwischensumme / Übertrag</td><td class="r">${betrag(summe)}</td></tr>`,
    vortrag: (summe) => `<tr class="zw"><td colspan="6">Übertrag</td><td class="r">${betrag(summe)}</td></tr>`,
  });
  const n = teile.length;
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(10000, 99999)}-0`;
  const fuss = `<div class="fuss"><div>${esc(s0.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Geschäftsführer: ${esc(r.wahl(['Harm Ossenkamp', 'Jens Brückner', 'Katrin Wübbena']))}<br>Registergericht ${esc(ort)}<br>${s0.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 29999)}</div>
<div>USt-IdNr.: ${ust}<br>Steuer-Nr.: ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank', 'Commerzbank']))} ${esc(ort)}<br>IBAN: ${ibanGruppen(konto)}</div></div>`;
  const kopfzeile = `<div class="balken"><b>${esc(s0.kurz)}</b> <span>Spedition · Logistik · Lagerung</span></div>`;
  const erste = `<div class="blatt">${kopfzeile}
<div class="kontakt">Telefon ${tel}<br>Fax ${tel.replace(/-0$/, '-99')}<br>disposition@${s0.mail}<br>www.${s0.mail}</div>
<div class="adr"><div class="absender">${esc(s0.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Versandabteilung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="box"><tr><td>Rechnungs-Nr.</td><td><b>${nummer}</b></td></tr><tr><td>Datum</td><td>${d.de}</td></tr><tr><td>Kunden-Nr.</td><td>${r.zahl(10000, 99999)}</td></tr>
<tr><td>Abrechnungszeitraum</td><td>${sendungen[0].am} – ${sendungen[sendungen.length - 1].am}</td></tr><tr><td>Seite</td><td>1 von ${n}</td></tr></table>
<h1>Rechnung</h1><p>Für die Durchführung der nachstehenden Stückgutsendungen berechnen wir Ihnen:</p>
<div class="tab">${teile[0]}`;
  const weitere = teile.slice(1).map((t, k) => `</div>${fuss}</div><div class="blatt">${kopfzeile}<p class="klein">Rechnung ${nummer} vom ${d.de} · Seite ${k + 2} von ${n}</p><div class="tab">${t}`).join('');
  const html = seite(
    `body { font-family: 'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif; font-size: 8.5pt; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; padding-top: 10mm; }
.balken { background: ${s0.farbe}; color: #fff; padding: 3mm 4mm; margin-left: -5mm; } .balken b { font-size: 18pt; letter-spacing: 2px; } .balken span { font-size: 8pt; margin-left: 4mm; }
.kontakt { position: absolute; right: 20mm; top: 32mm; font-size: 7.5pt; text-align: right; line-height: 1.4; }
.adr { margin-top: 20mm; line-height: 1.4; height: 36mm; width: 85mm; } .absender { font-size: 6.5pt; border-bottom: 1px solid #999; margin-bottom: 2mm; }
.box { position: absolute; right: 20mm; top: 62mm; width: 72mm; border: 1px solid #888; } .box td { padding: 0.6mm 1.5mm; }
.tab { margin-top: 3mm; } th { background: #eee; font-size: 8pt; } td { padding: 0.8mm 1.2mm; } .zw td { font-weight: bold; border-top: 1px solid #666; }`,
    `${erste}${weitere}
<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)} EUR</td></tr>
<tr><td>USt. 19 %</td><td class="r">${betrag(s.steuer)} EUR</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} EUR</b></td></tr></table>
<p>Zahlbar innerhalb von ${r.wahl([14, 21, 30])} Tagen nach Rechnungsdatum ohne Abzug. Bitte geben Sie bei Zahlung die Rechnungsnummer an.</p>
<p class="agb">Wir arbeiten ausschließlich auf Grundlage der Allgemeinen Deutschen Spediteurbedingungen 2017 (ADSp 2017). Hinweis: Die ADSp 2017 weichen in Ziffer 23 hinsichtlich des Haftungshöchstbetrages für Güterschäden (§ 431 HGB) vom Gesetz ab. Der Dieselzuschlag richtet sich nach dem monatlich veröffentlichten Dieselpreis.</p>
</div>${fuss}</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'spedition', beleg };

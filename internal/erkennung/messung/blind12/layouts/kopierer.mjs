// An office-equipment dealer's quarterly invoice for copiers and printers let
// on an all-in page-price contract, as its contract software prints it: the
// brand in a coloured bar or beside a grey square, the legal name in the
// sender line and footer; the invoice data as "Label:" lines at the right or
// in a row of small captions; the contract and the billing period; for each
// machine a heading row with model, serial number and where it stands (no
// item); the monthly rate for the quarter ("3 Monat"), then the pages over
// the free volume by meter reading: one firm prints the old and new meter
// reading in columns of the item row, one in a grey line under the heading,
// one as a sentence in the description; page prices with four decimals
// ("0,0085"), page counts with a thousands point; a correction of a meter
// reading estimated last quarter as a negative line; a toner delivery or a
// service call outside the contract; a contract with many machines over two
// pages without carry-over.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetter, datumsform, dezimal, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Wiegand Bürotechnik GmbH', marke: 'WIEGAND', zeile: 'bürotechnik · drucksysteme · service', farbe: '#1565c0', stil: 'spalten' },
  { name: 'Albers Dokumentensysteme GmbH & Co. KG', marke: 'Albers Dokumentensysteme', zeile: 'Kopieren · Drucken · Scannen · Archivieren', farbe: '#37474f', stil: 'grau' },
  { name: 'Officeline Systemhaus Röder e.K.', marke: 'officeline', zeile: 'Ihr Partner für Druck und Dokument', farbe: '#00838f', stil: 'satz' },
];
const GERAETE = [
  ['MFP C 4520 Farbe A3', true], ['MFP C 3010 Farbe A4', true], ['MFP B 5050 s/w A3', false], ['Etagendrucker P 4025 s/w', false], ['MFP C 6070 Farbe A3 mit Finisher', true],
];
const STANDORTE = ['Empfang EG', 'Buchhaltung 1. OG', 'Vertrieb 2. OG', 'Lager', 'Geschäftsleitung', 'Flur Verwaltung'];

function beleg(r, i) {
  const f = FIRMEN[[0, 1, 2, 0, 1][i]];
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Robert-Bosch-Straße', 'Gutenbergring', 'Im Gewerbepark', 'Daimlerweg'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  // The invoice follows the end of a calendar quarter by a few days.
  const jahr = r.zahl(2022, 2025);
  const quartal = r.zahl(1, 4);
  const bisMonat = quartal * 3;
  const bisTag = [31, 30, 30, 31][quartal - 1];
  const bis = { iso: `${jahr}-${zwei(bisMonat)}-${bisTag}`, de: `${bisTag}.${zwei(bisMonat)}.${jahr}` };
  const von = { iso: `${jahr}-${zwei(bisMonat - 2)}-01`, de: `01.${zwei(bisMonat - 2)}.${jahr}` };
  const d = tageNach(bis, r.zahl(2, 12));
  const positionen = [];
  const reihen = [];
  const seitenpreis = (c) => dezimal(c / 100, 4);
  const zeile = (text, menge, einheit, preis, { alt = '', neu = '', preisText = betrag(preis) } = {}) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    const mengeText = dezimal(menge, 0);
    const zellen = f.stil === 'spalten'
      ? `<td>${esc(text)}</td><td class="r">${alt}</td><td class="r">${neu}</td><td class="r">${mengeText}</td><td>${einheit}</td><td class="r">${preisText}</td><td class="r">${betrag(p.netto)}</td>`
      : `<td>${positionen.length}</td><td>${esc(text)}</td><td class="r">${mengeText}</td><td>${einheit}</td><td class="r">${preisText}</td><td class="r">${betrag(p.netto)}</td>`;
    reihen.push({ hoehe: text.length > 58 ? 2.1 : 1.2, html: `<tr>${zellen}</tr>` });
  };
  const spalten = f.stil === 'spalten' ? 7 : 6;
  const anzahl = [1, 2, 2, 5, 1][i];
  const rate = r.wahl([4900, 6900, 8900, 12900]);
  for (let g = 0; g < anzahl; g++) {
    const [modell, farbe] = r.wahl(GERAETE);
    const serie = `${r.wahl(['A7R', 'QK', 'N14'])}${r.zahl(100000, 999999)}`;
    reihen.push({ hoehe: 1.3, html: `<tr class="geraet"><td colspan="${spalten}">${esc(modell)} · Serien-Nr. ${serie} · Standort: ${esc(r.wahl(STANDORTE))}</td></tr>` });
    const nachKopf = reihen.length;
    zeile(f.stil === 'satz' ? `Servicepauschale ${modell.split(' ').slice(0, 2).join(' ')} ${datumsform(von, 'de').slice(3)} – ${datumsform(bis, 'de').slice(3)}` : `Monatsrate lt. Vertrag ${zwei(bisMonat - 2)}–${zwei(bisMonat)}/${jahr}`, 3, 'Monat', g ? r.wahl([3900, 4900, 6900]) : rate);
    const zaehler = [['s/w', r.wahl([69, 75, 85, 95]) / 100, r.wahl([3000, 5000, 6000])]];
    if (farbe) zaehler.push(['Farbe', r.wahl([490, 550, 590, 690]) / 100, r.wahl([0, 500, 1000])]);
    const graueZeile = [];
    for (const [art, preis, frei] of zaehler) {
      const alt = r.zahl(20000, 480000);
      const verbrauch = r.zahl(frei + 400, frei + 24000);
      const neu = alt + verbrauch;
      const mehr = verbrauch - frei;
      if (f.stil === 'spalten') {
        zeile(`${frei ? 'Mehrseiten' : 'Seiten'} ${art}${frei ? ` (Freivolumen ${dezimal(frei, 0)})` : ''}`, mehr, 'Seiten', preis, { alt: dezimal(alt, 0), neu: dezimal(neu, 0), preisText: seitenpreis(preis) });
      } else if (f.stil === 'grau') {
        graueZeile.push(`Zähler ${art}: ${dezimal(alt, 0)} → ${dezimal(neu, 0)} = ${dezimal(verbrauch, 0)} Seiten${frei ? `, frei ${dezimal(frei, 0)}` : ''}`);
        zeile(`Seitenpreis ${art} über Freivolumen`, mehr, 'Stk', preis, { preisText: seitenpreis(preis) });
      } else {
        zeile(`Drucke ${art}: Zählerstand ${dezimal(neu, 0)} abzgl. ${dezimal(alt, 0)}${frei ? ` abzgl. ${dezimal(frei, 0)} inklusive` : ''}`, mehr, 'Seiten', preis, { preisText: seitenpreis(preis) });
      }
    }
    // The meter readings go in a grey line between the heading and the items.
    if (graueZeile.length) reihen.splice(nachKopf, 0, { hoehe: 1.2, html: `<tr class="zaehler"><td></td><td colspan="5">${graueZeile.join(' · ')}</td></tr>` });
  }
  if (i === 2 || i === 4) {
    // Last quarter's reading was estimated; the read one was lower.
    const zuViel = r.zahl(300, 2500);
    const preis = r.wahl([75, 85]) / 100;
    const text = `Korrektur Zählerstand s/w Vorquartal (geschätzt, tatsächlich ${dezimal(zuViel, 0)} Seiten weniger)`;
    zeile(text, -zuViel, f.stil === 'grau' ? 'Stk' : 'Seiten', preis, { preisText: seitenpreis(preis) });
  }
  if (r.ja(0.4)) zeile('Technikereinsatz außerhalb Vertrag (Papierstau durch Fremdpapier)', r.zahl(1, 4) / 2, 'Std', 9500);
  if (r.ja(0.35)) zeile('Heftklammerkassette Finisher (nicht im Vertrag)', r.zahl(1, 3), 'Stk', 3450);
  const s = summen(positionen);
  const nummer = [`RG${jahr}${r.zahl(10000, 99999)}`, `${r.zahl(7000000, 7999999)}`, `O-${r.zahl(1000, 9999)}/${String(jahr).slice(2)}`][FIRMEN.indexOf(f)];
  const vertrag = `SV-${r.zahl(10000, 99999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const bic = r.wahl(['DEUTDEDBXXX', 'GENODEF1S01', 'COBADEFFXXX']);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, bic, positionen };
  const kopf = f.stil === 'spalten'
    ? '<tr><th>Leistung</th><th class="r">Zähler alt</th><th class="r">Zähler neu</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>'
    : '<tr><th>Pos</th><th>Beschreibung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>';
  const teile = blaetter(reihen, { erste: 32, weitere: 48, reserve: 14 });
  const kopfzeile = f.stil === 'spalten'
    ? `<div class="balken"><span class="marke">${esc(f.marke)}</span><span>${esc(f.zeile)}</span></div>`
    : `<div class="kopf"><div><span class="quadrat"></span><span class="marke">${esc(f.marke)}</span><div class="zeile">${esc(f.zeile)}</div></div><div class="kontakt">${esc(strasse)}<br>${plz} ${esc(ort)}<br>Service-Hotline 0800 ${r.zahl(100000, 999999)}</div></div>`;
  const daten = f.stil === 'satz'
    ? `<div class="reihe"><div>Rechnungsnummer<b>${nummer}</b></div><div>Datum<b>${datumsform(d, 'kurz')}</b></div><div>Kundennummer<b>${r.zahl(10000, 59999)}</b></div><div>Vertrag<b>${vertrag}</b></div><div>Zeitraum<b>${von.de} – ${bis.de}</b></div></div>`
    : `<div class="label">Rechnungs-Nr.: ${nummer}<br>Rechnungsdatum: ${d.de}<br>Kunden-Nr.: ${r.zahl(10000, 59999)}<br>Vertragsnummer: ${vertrag}<br>Abrechnungszeitraum: ${von.de} bis ${bis.de}</div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>${f.name.includes('e.K.') ? 'Inhaber: Dirk Röder' : `Geschäftsführung: ${esc(r.wahl(['Heiko Wiegand', 'Sabine Albers', 'Marc Albers']))}`}</div><div>Amtsgericht ${esc(ort)} HR${f.name.includes('GmbH') && !f.name.includes('KG') ? 'B' : 'A'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Deutsche Bank']))}<br>IBAN ${ibanGruppen(konto)}<br>BIC ${bic}</div></div>`;
  const summenHtml = `<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr><tr class="end"><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr></table>`;
  const html = seite(
    `body { font-size: 8.2pt; font-family: 'Liberation Sans', sans-serif; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; } .fuss > div:last-child { white-space: nowrap; }
.balken { background: ${f.farbe}; color: #fff; margin: -15mm -20mm 0 -25mm; padding: 5mm 20mm 4mm 25mm; display: flex; justify-content: space-between; align-items: baseline; } .balken .marke { font-size: 20pt; font-weight: bold; letter-spacing: 2pt; }
.kopf { display: flex; justify-content: space-between; } .quadrat { display: inline-block; width: 8mm; height: 8mm; background: ${f.farbe}; margin-right: 2mm; vertical-align: middle; } .kopf .marke { font-size: 17pt; color: ${f.farbe}; vertical-align: middle; } .zeile { font-size: 7.5pt; color: #555; } .kontakt { font-size: 7.3pt; text-align: right; }
.adr { margin-top: 12mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; color: #444; } .label { position: absolute; right: 20mm; top: ${f.stil === 'spalten' ? 44 : 40}mm; font-size: 7.8pt; line-height: 1.5; }
.reihe { display: flex; gap: 7mm; margin: 2mm 0 4mm; font-size: 7.4pt; color: #555; } .reihe b { display: block; color: #111; font-size: 8.4pt; }
h1 { font-size: 13pt; margin: 3mm 0 2mm; } th { border-bottom: 1px solid #333; font-size: 7.4pt; } td.r { white-space: nowrap; } tr.geraet td { font-weight: bold; border-top: 0.5pt solid #999; padding-top: 2mm; } tr.zaehler td { background: #eeeeee; font-size: 7.3pt; }
.summen { width: 85mm; } .summen .end td { font-weight: bold; border-top: 1px solid #111; border-bottom: 2.5px double #111; } .folge { margin: 3mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(['Buchhaltung', 'Kreditorenbuchhaltung', 'Verwaltung']))}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
${f.stil === 'satz' ? '' : daten}
<h1>Rechnung${f.stil === 'grau' ? ' Seitenpreisvertrag' : ''}</h1>
${f.stil === 'satz' ? daten : `<p>Abrechnung Ihres Servicevertrags ${vertrag} für den Zeitraum ${von.de} – ${bis.de}. Toner, Ersatzteile und Arbeitszeit sind im Seitenpreis enthalten.</p>`}
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Rechnung ${nummer} vom ${d.de} – Seite ${n + 2}</p><table>${kopf}${t}</table>`).join('')}
${summenHtml}
<p>Bitte überweisen Sie den Rechnungsbetrag bis zum ${tageNach(d, 14).de}. Zählerstände ${f.stil === 'satz' ? 'wurden per Fernabfrage übermittelt' : `abgelesen am ${tageNach(bis, -r.zahl(0, 3)).de}`}.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'kopierer', beleg };

// A scaffolding firm's invoice after measurement on site: the firm's name in
// heavy capitals with a diagonal stripe band, the building project and the
// order in a block under the address ("Bauvorhaben", "Auftrag vom",
// "Aufmaß vom"); the items numbered as in the bill of quantities ("01.010")
// in the columns "Pos. | Menge | ME | Leistungsbeschreibung | EP € | GP €",
// the long texts of the bill wrapped over several lines; façade scaffold per
// m² with the basic hire period, hire beyond it per m² and week ("m²Wo"),
// edge protection and netting per m, a stair tower per week, transport flat;
// a final invoice deducts the instalment invoice already paid after the
// gross; work for a building firm is invoiced net with the customer liable
// for the tax (the customer's VAT id printed, no VAT line).
import { datum, esc, iban, ibanGruppen, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const FIRMEN = [
  { name: 'Gerüstbau Wendeborn GmbH', kopf: 'GERÜSTBAU WENDEBORN', farbe: '#f9a825' },
  { name: 'Altmark Gerüstbau & Vermietung GmbH', kopf: 'ALTMARK GERÜSTBAU', farbe: '#1565c0' },
  { name: 'Steigerwald Rüstungen GmbH & Co. KG', kopf: 'STEIGERWALD', farbe: '#d84315' },
];
const BAUHERREN = ['Wohnungsbaugenossenschaft Eintracht eG', 'Dachdeckerei Lorenz GmbH', 'Malerbetrieb Krüger GmbH', 'Hausverwaltung Brinkmann KG', 'Bauunternehmung Tjarks GmbH & Co. KG'];
const VORHABEN = ['Neubau Mehrfamilienhaus', 'Fassadensanierung', 'Dachsanierung', 'Anstrich Fassade Wohnanlage', 'Energetische Sanierung Schule'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Industriering', 'Am Bauhof', 'Werkstraße', 'Gewerbestraße'])} ${r.zahl(1, 40)}`;
  const bau13b = i === 3;
  const kunde = bau13b ? 'Bauunternehmung Tjarks GmbH & Co. KG' : r.wahl(BAUHERREN.slice(0, 4));
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const flaeche = r.zahl(8000, 95000) / 100;
  const woche = r.wahl([4, 4, 6]);
  const ueber = r.zahl(2, 14);
  const lk = r.wahl([3, 4]);
  const satz = bau13b ? 0 : 19;
  const positionen = [];
  const neu = (text, menge, einheit, preis) => positionen.push({ text, menge, einheit, preis, netto: runden(menge * preis), satz });
  neu(`Fassadengerüst als Arbeits- und Schutzgerüst, Lastklasse ${lk}, Breitenklasse W09, liefern, auf- und abbauen, einschl. ${woche} Wochen Grundstandzeit`, flaeche, 'm²', r.zahl(780, 1290));
  neu(`Gebrauchsüberlassung Fassadengerüst über die Grundstandzeit hinaus, je m² und Woche, ${ueber} Wochen`, runden(flaeche * ueber * 100) / 100, 'm²Wo', r.zahl(12, 38));
  if (r.ja(0.7)) neu('Dachfanggerüst / Seitenschutz an der Traufe, als Zulage zum Fassadengerüst', r.zahl(120, 900) / 10, 'm', r.zahl(650, 1400));
  if (r.ja(0.6)) neu('Schutznetz (Staubschutz) an der Gerüstaußenseite anbringen und entfernen', runden(flaeche * r.zahl(40, 100)) / 100, 'm²', r.zahl(180, 320));
  if (r.ja(0.5)) neu('Innenkonsolen 0,30 m, zweilagig, einschl. Belag', r.zahl(200, 1800) / 10, 'm', r.zahl(450, 890));
  if (i === 1 || i === 4) neu('Treppenturm als Zugang, Höhe bis 12 m, Gebrauchsüberlassung je Woche', woche + ueber, 'Wo', r.zahl(45, 85) * 100);
  if (r.ja(0.4)) neu('Umsetzen von Gerüstteilen auf Anordnung der Bauleitung', r.zahl(4, 16) / 2, 'Std.', r.wahl([5200, 5800, 6400]));
  neu('An- und Abtransport des Gerüstmaterials', 1, 'Psch.', r.zahl(18, 65) * 1000);
  const vorab = summen(positionen);
  const abschlag = i === 1 || i === 4 ? Math.round(vorab.brutto * r.wahl([0.4, 0.5]) / 10000) * 10000 : 0;
  const s = summen(positionen, { abzug: abschlag });
  const nummer = `${d.iso.slice(0, 4)}-${r.zahl(100, 899)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const zeilen = positionen.map((p, k) => `<tr><td>01.${String((k + 1) * 10).padStart(3, '0')}</td><td class="r">${dezimal(p.menge, p.einheit === 'Psch.' || p.einheit === 'Wo' ? 0 : 2)}</td><td>${p.einheit}</td><td>${esc(p.text)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  const titel = abschlag ? 'Schlussrechnung' : 'Rechnung';
  const summenBlock = bau13b
    ? `<table class="summen"><tr><td><b>Rechnungsbetrag netto</b></td><td class="r"><b>${betrag(s.netto)} €</b></td></tr></table>
<p class="hinweis">Steuerschuldnerschaft des Leistungsempfängers gemäß § 13b Abs. 2 Nr. 4 i. V. m. Abs. 5 UStG. Die Umsatzsteuer ist vom Leistungsempfänger anzumelden und abzuführen. USt-IdNr. des Leistungsempfängers: ${ustId(r)}</p>`
    : `<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>zzgl. 19 % MwSt.</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Summe brutto</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr>
${abschlag ? `<tr><td>abzgl. Abschlagsrechnung Nr. ${d.iso.slice(0, 4)}-${r.zahl(100, 899)} vom ${tageNach(d, -r.zahl(30, 90))}, bezahlt</td><td class="r">-${betrag(abschlag)} €</td></tr><tr><td><b>Restforderung</b></td><td class="r"><b>${betrag(s.zahlbetrag)} €</b></td></tr>` : ''}</table>`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.6pt; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.streifen { height: 5mm; margin: -15mm -20mm 6mm -25mm; background: repeating-linear-gradient(135deg, ${f.farbe} 0 6mm, #222 6mm 12mm); }
.kopf b { font-size: 20pt; font-weight: 900; letter-spacing: 1px; } .kopf span { display: block; font-size: 8pt; }
.kontakt { position: absolute; right: 20mm; top: 20mm; text-align: right; font-size: 7.5pt; line-height: 1.45; }
.adr { margin-top: 12mm; line-height: 1.45; height: 32mm; width: 85mm; } .absender { font-size: 6.5pt; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 55mm; width: 60mm; } .daten td { padding: 0.4mm 1mm; }
.bv { background: #f3f3f3; padding: 2mm 3mm; margin-bottom: 4mm; line-height: 1.5; }
th { border-bottom: 2px solid #222; font-size: 8pt; } td { border-bottom: 0.5px solid #ccc; padding: 1.2mm 1.2mm; } td:nth-child(4) { width: 92mm; }
.hinweis { border: 1px solid #222; padding: 2mm; font-weight: bold; }`,
    `<div class="blatt"><div class="streifen"></div>
<div class="kopf"><b>${esc(f.kopf)}</b><span>Gerüstbau · Gerüstvermietung · Wetterschutzdächer</span></div>
<div class="kontakt">${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. 0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(10000, 99999)}<br>Mobil 01${r.zahl(51, 79)} ${r.zahl(1000000, 9999999)}</div>
<div class="adr"><div class="absender">${esc(f.name)}, ${esc(strasse)}, ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td>Rechnungs-Nr.</td><td class="r">${nummer}</td></tr><tr><td>Datum</td><td class="r">${d.de}</td></tr><tr><td>Kd.-Nr.</td><td class="r">${r.zahl(100, 999)}</td></tr></table>
<h1>${titel}</h1>
<div class="bv">Bauvorhaben: <b>${esc(r.wahl(VORHABEN))}, ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 80)}, ${esc(r.wahl(ORTE)[1])}</b><br>
Auftrag vom ${tageNach(d, -r.zahl(60, 150))} · Aufmaß vom ${tageNach(d, -r.zahl(2, 10))} · Standzeit ${woche + ueber} Wochen</div>
<table><tr><th>Pos.</th><th class="r">Menge</th><th>ME</th><th>Leistungsbeschreibung</th><th class="r">EP €</th><th class="r">GP €</th></tr>${zeilen}</table>
${summenBlock}
<p>Die Abrechnung erfolgt nach gemeinsamem Aufmaß. Zahlbar innerhalb von ${r.wahl([14, 21, 30])} Tagen ohne Abzug. Es gilt die VOB/B.</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Geschäftsführer: ${esc(r.wahl(['Uwe Wendeborn', 'Marcel Steigerwald', 'Sven Rathje']))}<br>${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 29999)}, AG ${esc(ort)}<br>USt-IdNr.: ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank AG']))}<br>IBAN ${ibanGruppen(konto)}<br>Mitglied der BG BAU</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'geruest', beleg };

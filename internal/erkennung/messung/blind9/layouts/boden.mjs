// A floor layer's invoice after a job, by the measured quantities: the firm's
// name in green over a parquet-like strip, the address and contacts at the
// right; the number, date, customer and the job's address in a box under the
// heading ("Schlussrechnung" or "Rechnung"); positions numbered by section
// ("1.01", "2.03") under the section headings "Material" and "Arbeitslohn"
// (no item), each section closed by a subtotal row; areas in m² and skirting
// in running metres with two decimals, levelling compound by the kilogram,
// the removal of old flooring and its disposal; the labour share named under
// the totals; sometimes a discount and the payments on account taken off;
// a large job runs onto further pages with the carry-over.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetter, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Bodenbeläge Terhaar GmbH', marke: 'Terhaar Bodenbeläge', meister: 'Raumausstattermeister Bernd Terhaar' },
  { name: 'Parkett & Design Wiesner e.K.', marke: 'Parkett & Design Wiesner', meister: 'Inh. Parkettlegermeister Jan Wiesner' },
  { name: 'Fußbodentechnik Rasmussen GmbH & Co. KG', marke: 'RASMUSSEN Fußbodentechnik', meister: 'Estrich · Parkett · Designbelag' },
];
const BELAEGE = [['Designbelag Vinyl zum Kleben, 2,5 mm, Nutzschicht 0,55 mm, Eiche grau', 3290], ['Kautschukbelag 3 mm, Objektqualität, anthrazit', 4180],
  ['Fertigparkett Eiche Landhausdiele, geölt, 14 mm', 5690], ['Nadelvlies Teppichboden, Rollenware 400 cm breit', 1890], ['Linoleum 2,5 mm, marmoriert', 2740]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Handwerkerstraße', 'Am Sägewerk', 'Dielenweg', 'Ziegeleistraße'])} ${r.zahl(1, 70)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const reihen = [];
  const abschnitte = [];
  const raeume = ['Büro 1.01', 'Büro 1.02', 'Flur EG', 'Besprechung', 'Empfang', 'Teeküche', 'Treppenhaus', 'Lager', 'Büro 2.04', 'Sozialraum'];
  const abschnitt = (nr, titel, posten) => {
    reihen.push({ hoehe: 1.4, html: `<tr class="ab"><td>${nr}</td><td colspan="5">${titel}</td></tr>` });
    let zw = 0;
    posten.forEach(([text, menge, einheit, preis], k) => {
      const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
      positionen.push(p);
      zw += p.netto;
      reihen.push({ hoehe: text.length > 52 ? 2 : 1, html: `<tr><td>${nr}.${String(k + 1).padStart(2, '0')}</td><td>${esc(text)}</td><td class="r">${dezimal(menge, einheit === 'Stk.' || einheit === 'Psch.' ? 0 : 2)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
    });
    reihen.push({ hoehe: 1.4, html: `<tr class="zw"><td></td><td colspan="4">Summe ${nr} ${titel}</td><td class="r">${betrag(zw)}</td></tr>` });
    abschnitte.push([titel, zw]);
  };
  const nRaeume = [2, 1, 4, 9, 3][i];
  const flaechen = [];
  for (let n = 0; n < nRaeume; n++) flaechen.push([raeume[n], r.zahl(900, 6500) / 100]);
  const [belag, belagPreis] = r.wahl(BELAEGE);
  const material = [];
  const lohn = [];
  let gesamt = 0;
  for (const [raum, qm] of flaechen) {
    gesamt += qm;
    material.push([`${belag}, ${raum}, inkl. 5 % Verschnitt`, Math.round(qm * 105) / 100, 'm²', belagPreis]);
  }
  material.push(['Ausgleichsmasse zementär, selbstverlaufend', r.zahl(4, 40) * 25, 'kg', r.wahl([98, 112, 125])]);
  material.push(['Dispersionskleber lösemittelfrei', Math.round(gesamt * 100) / 100, 'm²', r.wahl([290, 340])]);
  if (i !== 1) material.push([`Sockelleiste ${r.wahl(['Eiche furniert 60 mm', 'MDF weiß 80 mm', 'Kunststoff grau 50 mm'])}`, r.zahl(1200, 9000) / 100, 'lfm', r.wahl([690, 890, 1140])]);
  if (i === 2 || i === 3) lohn.push(['Altbelag Teppich aufnehmen, Kleberreste abschleifen', Math.round(gesamt * 100) / 100, 'm²', r.wahl([650, 780])]);
  if (i === 2 || i === 3) lohn.push(['Entsorgung Altbelag inkl. Container', 1, 'Psch.', r.wahl([24000, 31000])]);
  lohn.push(['Untergrund grundieren und spachteln, bis 3 mm', Math.round(gesamt * 100) / 100, 'm²', r.wahl([720, 850])]);
  lohn.push([`Verlegen ${belag.split(',')[0]}, verklebt`, Math.round(gesamt * 100) / 100, 'm²', r.wahl([1450, 1690, 1820])]);
  if (i !== 1) lohn.push(['Sockelleisten montieren, Ecken auf Gehrung', r.zahl(1200, 9000) / 100, 'lfm', r.wahl([520, 640])]);
  if (r.ja(0.5)) lohn.push(['Übergangsprofile Alu eloxiert, montiert', r.zahl(1, 6), 'Stk.', r.wahl([2850, 3400])]);
  lohn.push(['Regiestunden Möbel rücken und Nebenarbeiten', r.zahl(1, 8), 'Std.', r.wahl([5600, 6200])]);
  abschnitt(1, 'Material', material);
  abschnitt(2, 'Arbeitslohn', lohn);
  const rabatt = i === 4 ? 3 : 0;
  const vorab = summen(positionen, { rabatt });
  const abschlaege = i === 3 ? [Math.round(vorab.brutto * 0.3 / 100) * 100, Math.round(vorab.brutto * 0.3 / 100) * 100] : i === 2 ? [Math.round(vorab.brutto * 0.5 / 100) * 100] : [];
  const s = summen(positionen, { rabatt, abzug: abschlaege.reduce((a, b) => a + b, 0) });
  const nummer = `${r.zahl(2000, 8999)}/${d.iso.slice(2, 4)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">EP</th><th class="r">GP</th></tr>';
  const teile = blaetter(reihen, { erste: 34, weitere: 50, reserve: 14 });
  // A page's running sum carried to the next.
  const ueber = [];
  let lauf = 0;
  let k = 0;
  for (const t of teile) {
    const n = (t.match(/<tr><td>\d/g) || []).length;
    lauf += positionen.slice(k, k + n).reduce((a, p) => a + p.netto, 0);
    k += n;
    ueber.push(lauf);
  }
  const titel = abschlaege.length ? 'Schlussrechnung' : 'Rechnung';
  const kopfzeile = `<div class="kopf"><div><div class="marke">${esc(f.marke)}</div><div class="meister">${esc(f.meister)}</div></div><div class="anschrift">${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. 0${r.zahl(30, 99)}${r.zahl(1, 9)}/${r.zahl(1000, 99999)}</div></div><div class="dielen"></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Mitglied der Handwerkskammer</div>
<div>USt-IdNr. ${ust}<br>${f.name.includes('GmbH') ? `HRB ${r.zahl(1000, 99999)}` : `HRA ${r.zahl(1000, 9999)}`}, Amtsgericht ${esc(ort)}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Oldenburgische Landesbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const ueberZeile = (b) => `<tr class="zw"><td></td><td colspan="4">Übertrag</td><td class="r">${betrag(b)}</td></tr>`;
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8.5pt; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.kopf { display: flex; justify-content: space-between; align-items: flex-end; } .marke { font-size: 18pt; font-weight: bold; color: #2e7d32; } .meister { font-size: 7.5pt; }
.anschrift { font-size: 7.5pt; text-align: right; } .dielen { height: 3mm; margin-top: 2mm; background: repeating-linear-gradient(90deg, #a1887f 0 18mm, #8d6e63 18mm 19mm, #bcaaa4 19mm 37mm, #8d6e63 37mm 38mm); }
.adr { margin-top: 10mm; height: 32mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; }
h1 { font-size: 14pt; margin-bottom: 2mm; } .box { border: 1px solid #2e7d32; padding: 2mm; display: grid; grid-template-columns: 1fr 1fr; gap: 1mm 6mm; margin-bottom: 4mm; font-size: 8pt; }
th { border-bottom: 1.5px solid #2e7d32; } tr.ab td { font-weight: bold; padding-top: 3mm; } tr.zw td { border-top: 0.5pt solid #888; font-style: italic; }
td.r { white-space: nowrap; } .summen { width: 95mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #2e7d32; } .folge { margin: 4mm 0 2mm; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>${titel}</h1>
<div class="box"><div>Rechnungs-Nr.: ${nummer}</div><div>Rechnungsdatum: ${d.de}</div><div>Kunden-Nr.: ${r.zahl(1000, 9999)}</div><div>Ausführung: ${tageNach(d, -r.zahl(14, 30))} bis ${tageNach(d, -r.zahl(2, 13))}</div>
<div style="grid-column: span 2">Bauvorhaben: ${esc(r.wahl(['Umbau Verwaltung', 'Sanierung Büroetage', 'Neubau Praxisräume']))}, ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 99)}, ${esc(kort)} – nach örtlichem Aufmaß</div></div>
<table>${kopf}${teile[0]}${teile.length > 1 ? ueberZeile(ueber[0]) : ''}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">${titel} ${nummer} vom ${d.de}, Seite ${n + 2}</p><table>${kopf}${ueberZeile(ueber[n])}${t}${n + 2 < teile.length ? ueberZeile(ueber[n + 1]) : ''}</table>`).join('')}
<table class="summen">${abschnitte.map(([t, b]) => `<tr><td>${t}</td><td class="r">${betrag(b)} €</td></tr>`).join('')}${rabatt ? `<tr><td>abzgl. ${rabatt} % Nachlass</td><td class="r">-${betrag(s.nachlass)} €</td></tr>` : ''}
<tr><td>Nettosumme</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr><tr class="end"><td>Gesamtsumme</td><td class="r">${betrag(s.brutto)} €</td></tr>
${abschlaege.map((a, n) => `<tr><td>abzgl. ${n + 1}. Abschlagszahlung vom ${tageNach(d, -r.zahl(20, 60))}</td><td class="r">-${betrag(a)} €</td></tr>`).join('')}${abschlaege.length ? `<tr class="end"><td>Verbleibender Betrag</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p>Im Rechnungsbetrag sind Lohnkosten von ${betrag(abschnitte[1][1])} € netto enthalten. Zahlbar innerhalb von 10 Tagen ohne Abzug.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'boden', beleg };

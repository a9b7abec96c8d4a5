// A roofer's final invoice after re-roofing, as a trade's tendering program
// prints it from the bill of quantities: the firm's name in capitals over a
// red roof line; dates as "17. Okt. 2025"; "Schlussrechnung Nr." with the
// building project and the period of work; positions numbered by title and
// item ("01.0010"), the short text in bold with the long text of the bill
// of quantities under it in the same cell; title headings and title sums;
// areas in m², ridges and gutters in m, pieces, hours; the title sums
// repeated as a recapitulation; the whole work's net, VAT and gross; then
// the advance invoices already paid in a block of their own (number, date,
// net, VAT, gross, their sum), the rest net, VAT and gross as the amount
// due; a large job onto further pages.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetter, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Dachdeckerei Hinrichs GmbH', marke: 'DACHDECKEREI HINRICHS', zeile: 'Bedachungen · Bauklempnerei · Fassaden' },
  { name: 'Bedachungen Lütke-Wöste GmbH & Co. KG', marke: 'LÜTKE-WÖSTE', zeile: 'Meisterbetrieb des Dachdeckerhandwerks' },
  { name: 'Dach + Wand Oberholz e.K.', marke: 'DACH + WAND OBERHOLZ', zeile: 'Steildach · Flachdach · Solar' },
];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Zum Ziegelhof', 'Schieferweg', 'Handwerkerhof', 'Industriestraße'])} ${r.zahl(1, 60)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const flaeche = r.zahl(9000, 42000) / 100;
  const first = r.zahl(800, 2400) / 100;
  const traufe = r.zahl(1600, 5200) / 100;
  // Titles of the bill of quantities: short text, long text, quantity, unit, price.
  const titel = [
    ['Baustelleneinrichtung und Gerüst', [
      ['Baustelle einrichten', 'Baustelleneinrichtung mit Container, Aufzug und Toilettenkabine vorhalten und räumen.', 1, 'psch', r.wahl([85000, 120000])],
      ['Dachfanggerüst', 'Fanggerüst an der Traufe als Schutzwand, Standzeit 4 Wochen.', traufe, 'm', r.wahl([1850, 2200])],
    ]],
    ['Abbrucharbeiten', [
      ['Dacheindeckung abbrechen', `Vorhandene Eindeckung aus ${r.wahl(['Betondachsteinen', 'Tonziegeln', 'Faserzementplatten'])} einschl. Lattung aufnehmen und entsorgen.`, flaeche, 'm²', r.wahl([1450, 1780])],
      ['Dachrinne demontieren', 'Halbrunde Rinne mit Haltern abbauen und entsorgen.', traufe, 'm', r.wahl([650, 790])],
    ]],
    ['Dachdeckungsarbeiten', [
      ['Unterdeckbahn', 'Diffusionsoffene Unterdeckbahn, sd ≤ 0,1 m, überlappend verlegt und verklebt.', flaeche, 'm²', r.wahl([890, 1040])],
      ['Konterlattung und Lattung', 'Konterlattung 30/50 mm, Traglattung 30/50 mm, S10, imprägniert.', flaeche, 'm²', r.wahl([1620, 1890])],
      ['Dachziegel eindecken', `Flachdachpfanne ${r.wahl(['Ton engobiert schiefergrau', 'Ton naturrot', 'Beton anthrazit'])}, sturmsicher geklammert nach Fachregel.`, flaeche, 'm²', r.wahl([4450, 5290, 6120])],
      ['First trocken', 'Firstausbildung mit Firstrolle und Firstziegeln, trocken verlegt.', first, 'm', r.wahl([6800, 7900])],
      ['Dachflächenfenster', 'Dachflächenfenster 78 x 118 cm, Schwingflügel, mit Eindeckrahmen einbauen.', r.zahl(1, 4), 'St', r.wahl([89000, 104000])],
    ]],
    ['Klempnerarbeiten', [
      ['Hängerinne Titanzink', 'Halbrunde Hängedachrinne RG 333, Titanzink, mit Rinnenhaltern und Stutzen.', traufe, 'm', r.wahl([5900, 6800])],
      ['Fallrohr Titanzink', 'Fallrohr DN 100 mit Schellen, Bögen und Standrohranschluss.', r.zahl(600, 2400) / 100, 'm', r.wahl([4800, 5600])],
      ['Regiestunden', 'Stundenlohnarbeiten nach Nachweis, Geselle.', r.zahl(4, 30), 'Std', r.wahl([6400, 6950])],
    ]],
  ];
  if (i === 0) titel.splice(3, 1);
  const positionen = [];
  const reihen = [];
  const titelSummen = [];
  titel.forEach(([name, posten], t) => {
    const tnr = String(t + 1).padStart(2, '0');
    reihen.push({ hoehe: 1.5, html: `<tr class="titel"><td>${tnr}</td><td colspan="5">${esc(name)}</td></tr>` });
    let summe = 0;
    posten.forEach(([kurz, lang, menge, einheit, preis], k) => {
      const p = { text: `${kurz} ${lang}`, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
      positionen.push(p);
      summe += p.netto;
      reihen.push({ hoehe: 2.6, html: `<tr><td>${tnr}.${String((k + 1) * 10).padStart(4, '0')}</td><td><b>${esc(kurz)}</b><div class="lang">${esc(lang)}</div></td><td class="r">${dezimal(menge, einheit === 'St' || einheit === 'psch' || einheit === 'Std' ? 0 : 2)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
    });
    reihen.push({ hoehe: 1.5, html: `<tr class="tsum"><td></td><td colspan="4">Summe Titel ${tnr} ${esc(name)}</td><td class="r">${betrag(summe)}</td></tr>` });
    titelSummen.push([tnr, name, summe]);
  });
  const vorab = summen(positionen);
  // The advance invoices: a share of the gross each, net and VAT printed.
  const anzahl = [1, 2, 3, 2, 4][i];
  const abschlaege = [];
  const abstand = r.zahl(14, 24);
  for (let n = 0; n < anzahl; n++) {
    const an = Math.round((vorab.netto * r.zahl(12, 20)) / 100 / 50000) * 50000;
    abschlaege.push({ nr: `${d.iso.slice(2, 4)}-${r.zahl(100, 899)}`, datum: tageNach(d, -(anzahl - n) * abstand - r.zahl(0, 4)), netto: an, steuer: Math.round(an * 0.19), brutto: an + Math.round(an * 0.19) });
  }
  const bezahlt = abschlaege.reduce((a, b) => a + b.brutto, 0);
  const s = summen(positionen, { abzug: bezahlt });
  const nummer = `SR ${d.iso.slice(0, 4)}-${r.zahl(100, 999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const telefon = `0${r.zahl(2000, 9999)} ${r.zahl(1000, 99999)}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust, telefon }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>OZ</th><th>Leistung</th><th class="r">Menge</th><th>ME</th><th class="r">EP €</th><th class="r">GP €</th></tr>';
  const teile = blaetter(reihen, { erste: 30, weitere: 46, reserve: 26 });
  const briefkopf = `<div class="kopf"><div class="marke">${esc(f.marke)}</div><div class="zeile">${esc(f.zeile)}</div></div><div class="dach"></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. ${telefon}</div>
<div>Amtsgericht ${esc(ort)}<br>${f.name.includes('e.K.') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Raiffeisenbank eG']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const abBlock = `<table class="ab"><tr><th colspan="5">abzüglich bereits gestellter Abschlagsrechnungen</th></tr><tr><td>Nr.</td><td>vom</td><td class="r">netto</td><td class="r">USt 19 %</td><td class="r">brutto</td></tr>
${abschlaege.map((a, n) => `<tr><td>${n + 1}. AR ${a.nr}</td><td>${datumsform(a.datum, 'kurz')}</td><td class="r">${betrag(a.netto)}</td><td class="r">${betrag(a.steuer)}</td><td class="r">${betrag(a.brutto)}</td></tr>`).join('')}
<tr class="s"><td colspan="2">Summe Abschläge</td><td class="r">${betrag(abschlaege.reduce((x, a) => x + a.netto, 0))}</td><td class="r">${betrag(abschlaege.reduce((x, a) => x + a.steuer, 0))}</td><td class="r">${betrag(bezahlt)}</td></tr></table>`;
  const restNetto = s.netto - abschlaege.reduce((x, a) => x + a.netto, 0);
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8.3pt; } .blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.kopf { text-align: center; } .marke { font-size: 17pt; font-weight: bold; letter-spacing: 1.5pt; } .zeile { font-size: 7.5pt; }
.dach { height: 6mm; margin: 1mm 30mm 0; background: linear-gradient(165deg, transparent 48%, #b71c1c 49%, #b71c1c 55%, transparent 56%), linear-gradient(15deg, transparent 48%, #b71c1c 49%, #b71c1c 55%, transparent 56%); background-size: 50% 100%; background-repeat: no-repeat; background-position: left, right; }
.adr { margin-top: 8mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6pt; margin-bottom: 2mm; } .rechts { position: absolute; right: 20mm; top: 48mm; font-size: 8pt; text-align: right; }
h1 { font-size: 13pt; margin: 4mm 0 1mm; } .bv { margin-bottom: 3mm; } .lang { font-size: 7pt; color: #333; } tr.titel td { font-weight: bold; padding-top: 3mm; border-bottom: 0.5pt solid #999; }
tr.tsum td { font-weight: bold; border-top: 0.5pt solid #999; } td.r { white-space: nowrap; } .summen { width: 100mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #111; }
table.ab { width: 140mm; margin: 4mm 0 0 auto; } table.ab td { padding: 0.6mm 1.5mm; } table.ab tr.s td { border-top: 1px solid #111; font-weight: bold; } .folge { font-size: 7.5pt; margin: 3mm 0; }`,
    `<div class="blatt">
${briefkopf}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="rechts">${esc(ort)}, ${datumsform(d, 'kurz')}<br>Kunden-Nr. ${r.zahl(10000, 39999)}<br>Auftrag vom ${datumsform(tageNach(d, -r.zahl(90, 200)), 'kurz')}</div>
<h1>Schlussrechnung Nr. ${nummer}</h1>
<div class="bv">Bauvorhaben: Neueindeckung ${esc(r.wahl(['Wohnhaus', 'Mehrfamilienhaus', 'Lagerhalle', 'Bürogebäude']))}, ${esc(r.wahl(STRASSEN))} ${r.zahl(1, 99)}, ${esc(kort)}<br>Ausführungszeitraum: ${datumsform(tageNach(d, -r.zahl(60, 80)), 'kurz')} bis ${datumsform(tageNach(d, -r.zahl(5, 20)), 'kurz')} · Abrechnung nach Aufmaß</div>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${briefkopf}<p class="folge">Schlussrechnung ${nummer} vom ${datumsform(d, 'kurz')} – Seite ${n + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td colspan="2"><b>Zusammenstellung</b></td></tr>${titelSummen.map(([tnr, name, b]) => `<tr><td>Titel ${tnr} ${esc(name)}</td><td class="r">${betrag(b)} €</td></tr>`).join('')}
<tr class="end"><td>Gesamtleistung netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>zzgl. 19 % Umsatzsteuer</td><td class="r">${betrag(s.steuer)} €</td></tr><tr class="end"><td>Gesamtleistung brutto</td><td class="r">${betrag(s.brutto)} €</td></tr></table>
${abBlock}
<table class="summen"><tr><td>Restforderung netto</td><td class="r">${betrag(restNetto)} €</td></tr><tr><td>zzgl. 19 % Umsatzsteuer</td><td class="r">${betrag(s.zahlbetrag - restNetto)} €</td></tr><tr class="end"><td>Restforderung brutto</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr></table>
<p>Bitte überweisen Sie die Restforderung bis zum ${datumsform(tageNach(d, 21), 'kurz')}. Gewährleistung nach VOB/B ab Abnahme am ${datumsform(tageNach(d, -r.zahl(1, 4)), 'kurz')}.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'dachdecker', beleg };

// A workwear and linen rental service's monthly invoice: a teal band with
// the brand in small capitals and a slogan; "Rechnung" with the billing
// period, and at the right a label list ("Beleg-Nr.", "Belegdatum",
// "Kunden-Nr.", "Vertrag"); the items grouped by the customer's cost centres
// (headings, no item) with the article number in a column of its own; the
// rent per piece and week with the pieces and weeks in the text and the
// piece-weeks as quantity ("TW"), the washing per piece, the replacement of
// lost pieces with the wearer, prices with three decimals where the rate is
// below a euro; a monthly service flat rate and an energy surcharge in per
// cent of the rent printed with its amount only; the amount collected by
// direct debit from the customer's masked account, the service's own account
// and creditor id in the footer; long contracts onto a second page.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit, zwei } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const FIRMEN = [
  { name: 'Textilservice Hambrock GmbH', marke: 'HAMBROCK', spruch: 'Berufskleidung · Mietwäsche · Hygiene' },
  { name: 'Wäscherei Nordstern GmbH & Co. KG', marke: 'NORDSTERN', spruch: 'Ihr Textilpartner für Handwerk und Gastronomie' },
  { name: 'Blaumann Mietservice GmbH', marke: 'BLAUMANN', spruch: 'Arbeitskleidung im Vollservice' },
];
// Article, text, rent per piece and week in tenths of a cent, washing per piece in tenths of a cent.
const ARTIKEL = [
  ['BH-210', 'Bundhose Mischgewebe, marine', 395, 880], ['BJ-110', 'Bundjacke Mischgewebe, marine/grau', 465, 950],
  ['LH-305', 'Latzhose Baumwolle, kornblau', 420, 920], ['WJ-880', 'Warnschutzjacke EN ISO 20471 Kl. 3, gelb', 1150, 1680],
  ['PS-040', 'Poloshirt Baumwolle, anthrazit, mit Logo', 215, 690], ['KJ-502', 'Kochjacke weiß, Druckknöpfe', 310, 780],
  ['SW-770', 'Schweißerschutzhose EN ISO 11611', 980, 1450], ['HT-015', 'Handtuchrolle Baumwolle 40 m', 640, 1240],
  ['FM-090', 'Schmutzfangmatte 85 x 150 cm, grau', 1890, 0],
];
const KOSTENSTELLEN = ['Werkstatt', 'Montage', 'Lager / Versand', 'Küche', 'Haustechnik', 'Produktion Halle 2'];
const TRAEGER = ['Schulz', 'Yilmaz', 'Kowalski', 'Brenner', 'Hartung', 'Adler', 'Wendt', 'Petersen'];

// A rate in tenths of a cent as printed: three decimals below a euro.
const satzText = (z) => (z < 1000 ? dezimal(z / 1000, 3) : betrag(z / 10));

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Industriering', 'Wäschereiweg', 'Gewerbepark Süd', 'Carl-Benz-Straße'])} ${r.zahl(1, 50)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const [jahr, monat] = [Number(d.iso.slice(0, 4)), Number(d.iso.slice(5, 7))];
  const vm = monat === 1 ? 12 : monat - 1;
  const vj = monat === 1 ? jahr - 1 : jahr;
  const letzter = new Date(Date.UTC(vj, vm, 0)).getUTCDate();
  const zeitraum = `01.${zwei(vm)}.${vj} – ${letzter}.${zwei(vm)}.${vj}`;
  const wochen = r.wahl([4, 5]);
  const positionen = [];
  const reihen = [];
  const zeile = (art, text, menge, einheit, zehntel) => {
    const p = { text, menge, einheit, netto: runden((menge * zehntel) / 10), satz: 19 };
    if (zehntel % 10) p.preisText = (zehntel / 1000).toFixed(3);
    else p.preis = zehntel / 10;
    positionen.push(p);
    reihen.push({ hoehe: text.length > 48 ? 2 : 1, html: `<tr><td class="art">${art}</td><td>${esc(text)}</td><td class="r">${dezimal(menge, 0)}</td><td>${einheit}</td><td class="r">${satzText(zehntel)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
    return p;
  };
  let miete = 0;
  const nKst = [1, 2, 1, 4, 2][i];
  const kst = [...KOSTENSTELLEN];
  for (let k = 0; k < nKst; k++) {
    const name = kst.splice(r.zahl(0, kst.length - 1), 1)[0];
    reihen.push({ hoehe: 1.5, html: `<tr class="kst"><td colspan="6">Kostenstelle ${r.zahl(100, 899)} – ${esc(name)}</td></tr>` });
    const arts = [...ARTIKEL];
    for (let n = [3, 2, 4, 4, 3][i]; n > 0; n--) {
      const [nr, text, mietsatz, waschsatz] = arts.splice(r.zahl(0, arts.length - 1), 1)[0];
      const teile = r.zahl(3, 40);
      miete += zeile(nr, `Miete ${text}, ${teile} Teile x ${wochen} Wo.`, teile * wochen, 'TW', mietsatz).netto;
      if (waschsatz) zeile(nr, `Wäsche ${text.split(',')[0]}, je Teil`, teile * wochen - r.zahl(0, teile), 'Stk.', waschsatz);
    }
    if (r.ja(0.5)) {
      const [nr, text] = r.wahl(ARTIKEL.slice(0, 7));
      zeile(nr, `Ersatz bei Verlust: ${text.split(',')[0]}, Gr. ${r.wahl([48, 50, 52, 54, 56, 98, 102])}, Träger ${zwei(r.zahl(1, 60))} ${r.wahl(TRAEGER)}`, r.zahl(1, 2), 'Stk.', r.zahl(28, 64) * 1000 + 500);
    }
  }
  reihen.push({ hoehe: 1.5, html: '<tr class="kst"><td colspan="6">Allgemein</td></tr>' });
  zeile('SV-01', 'Servicepauschale monatlich (Tourenabholung, Reparatur, Kennzeichnung)', 1, 'Mon.', r.wahl([2490, 3490, 4950]) * 10);
  if (i !== 1) {
    const prozent = r.wahl([3, 4, 5]);
    const netto = runden((miete * prozent) / 100);
    const p = { text: `Energie- und Logistikzuschlag ${prozent} % auf Mietanteil ${betrag(miete)} €`, menge: 1, preis: netto, netto, satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: 1, html: `<tr><td class="art"></td><td>${esc(p.text)}</td><td></td><td></td><td></td><td class="r">${betrag(netto)}</td></tr>` });
  }
  const s = summen(positionen);
  const nummer = `${r.wahl(['90', '91'])}${r.zahl(100000, 999999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kundenNr = r.zahl(400000, 499999);
  const kundenKonto = iban(r);
  const kopf = '<tr><th>Artikel</th><th>Bezeichnung</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis</th><th class="r">Betrag EUR</th></tr>';
  const teile = blaetter(reihen, { erste: 40, weitere: 54, reserve: 10 });
  const band = `<div class="band"><span class="marke">${f.marke}</span><span class="spruch">${esc(f.spruch)}</span></div>`;
  const glaeubiger = `DE${zwei(r.zahl(10, 99))}ZZZ0000${r.zahl(1000000, 9999999)}`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Kundenservice 0800 ${r.zahl(100, 999)} ${r.zahl(1000, 9999)}</div>
<div>Geschäftsführung: ${esc(r.wahl(['Carsten Hambrock', 'Imke Stührenberg', 'Oliver Dreyer']))}<br>${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)} · USt-IdNr. ${ust}<br>Gläubiger-ID ${glaeubiger}</div>
<div>${esc(r.wahl(['Commerzbank', 'Sparkasse', 'Deutsche Bank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.2pt; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; padding-top: 0; }
.band { background: #00796b; color: #fff; margin: 0 -20mm 0 -25mm; padding: 5mm 20mm 4mm 25mm; display: flex; justify-content: space-between; align-items: baseline; }
.marke { font-size: 17pt; font-variant: small-caps; letter-spacing: 2px; font-weight: bold; } .spruch { font-size: 7.5pt; }
.adr { margin-top: 12mm; line-height: 1.45; height: 34mm; width: 85mm; } .absender { font-size: 6pt; white-space: nowrap; border-bottom: 0.5pt solid #999; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 34mm; width: 62mm; font-size: 8pt; } .daten td { padding: 0.4mm 0; } .daten td:first-child { color: #00796b; }
h1 { font-size: 13pt; margin-bottom: 1mm; } .zeitraum { margin-bottom: 4mm; }
th { font-size: 7.5pt; border-bottom: 1.5px solid #00796b; color: #00796b; } td { padding: 0.8mm 1.2mm; } td.art { font-size: 7.5pt; color: #555; white-space: nowrap; }
.kst td { font-weight: bold; padding-top: 2.5mm; border-bottom: 0.5pt dotted #00796b; }
.summen { width: 85mm; } .summen .end td { font-weight: bold; background: #e0f2f1; } .folge { margin: 4mm 0; font-size: 7.5pt; }
.lastschrift { border: 0.5pt solid #00796b; padding: 2mm 3mm; margin-top: 4mm; font-size: 7.8pt; }`,
    `<div class="blatt">
${band}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Kreditorenbuchhaltung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td>Beleg-Nr.</td><td class="r">${nummer}</td></tr><tr><td>Belegdatum</td><td class="r">${d.de}</td></tr><tr><td>Kunden-Nr.</td><td class="r">${kundenNr}</td></tr><tr><td>Vertrag</td><td class="r">MV-${kundenNr}-${r.zahl(1, 9)}</td></tr></table>
<h1>Rechnung</h1>
<div class="zeitraum">Abrechnungszeitraum ${zeitraum} · ${wochen} Liefertouren (${r.wahl(['montags', 'dienstags', 'donnerstags'])})</div>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${band}<p class="folge">Beleg-Nr. ${nummer} · Kunden-Nr. ${kundenNr} · Seite ${k + 2} von ${teile.length}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)}</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(s.steuer)}</td></tr>
<tr class="end"><td>Rechnungsbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr></table>
<div class="lastschrift">Der Rechnungsbetrag wird am ${tageNach(d, 7)} per SEPA-Lastschrift von Ihrem Konto IBAN ${kundenKonto.slice(0, 4)} **** **** **** **${kundenKonto.slice(18, 20)} ${kundenKonto.slice(20)} eingezogen (Mandatsreferenz ${kundenNr}-01). Fehlteile bitte innerhalb von 14 Tagen melden.</div>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'mietwaesche', beleg };

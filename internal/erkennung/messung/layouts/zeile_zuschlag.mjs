import { betrag, cent, esc, fussBank, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen } from './pos_arten.mjs';

// A monthly statement of rented space and services (warehouse, storage
// boxes, parking), whose last row is a surcharge worked out as a percentage
// of some rows before it: only its text, which names the percentage and its
// base, and its amount ("Energie- und Logistikzuschlag 4 % auf Mietanteil
// 175,50 €  |  7,02"), no quantity, unit or price.
const MIETE = [['Lagerfläche Halle 3', 'm²', 20, 120, 290, 650], ['Freifläche Hof', 'm²', 30, 200, 120, 300],
  ['Lagerbox 10 m²', 'Stk.', 1, 4, 6900, 9900], ['Stellplatz überdacht', 'Stk.', 1, 6, 3500, 5500],
  ['Büroraum Erdgeschoss', 'm²', 12, 40, 850, 1250]];
const DIENSTE = [['Staplerstunden', 'Std.', 1, 12, 4500, 6500], ['Palettenein- und -auslagerung', 'Pal.', 5, 60, 250, 480],
  ['Kommissionierung', 'Std.', 1, 8, 3900, 5200]];
const ZUSCHLAEGE = [
  ['Energie- und Logistikzuschlag', 'Mietanteil'], ['Energiekostenzuschlag', 'Mietanteil'], ['Nebenkostenzuschlag', 'Mietanteil'],
  ['Heizkostenzuschlag', 'Flächenmiete'], ['Versicherungszuschlag', 'Lagermiete']];

function anpassen(re, r) {
  const zeile = ([text, einheit, von, bis, pVon, pBis]) => {
    const m = einheit === 'm²' ? r.zahl(von * 2, bis * 2) / 2 : r.zahl(von, bis);
    return posten({ text, menge: m, einheit, preis: r.zahl(pVon / 5, pBis / 5) * 5, satz: 19, miete: true });
  };
  const miete = MIETE.filter((_, i) => i === 0 || r.ja(0.5)).map(zeile);
  const dienste = DIENSTE.filter(() => r.ja(0.5)).map((d) => ({ ...zeile(d), miete: false }));
  const basis = miete.reduce((s, p) => s + p.netto, 0);
  const prozent = r.wahl([2, 3, 4, 5, 2.5]);
  const [wort, anteil] = r.wahl(ZUSCHLAEGE);
  const euro = r.ja(0.6) ? ' €' : '';
  const text = `${wort} ${String(prozent).replace('.', ',')} % auf ${anteil} ${betrag(basis)}${euro}`;
  re.positionen = [...miete, ...dienste, posten({ text, preis: runden((basis * prozent) / 100), satz: 19 })];
  abschliessen(re);
}

// The surcharge is one unit at its amount, as a bookkeeper enters it.
function soll(re) {
  const s = sollFrei(re);
  Object.assign(s.positionen.at(-1), { menge: '1', einzelpreis: cent(re.positionen.at(-1).netto) });
  return s;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3);
  const nr = r.ja(0.5);
  const zeilen = re.positionen
    .map((p, i) => `<tr>${nr ? `<td>${i + 1}</td>` : ''}<td class="t">${esc(p.text)}</td><td class="r">${p.menge === '' ? '' : String(p.menge).replace('.', ',')}</td><td>${esc(p.einheit)}</td><td class="r">${p.menge === '' ? '' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const leer = `<td></td><td></td><td></td>${nr ? '<td></td>' : ''}`;
  return seite(
    `.adr { margin: 14mm 0 8mm 0; } th, td.r, td.t { white-space: nowrap; } .linie td { border-top: 1px solid #444; }`,
    `<div class="blatt">
<div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Lager und Logistik · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>${r.wahl(['Mietabrechnung', 'Rechnung', 'Monatsabrechnung'])} ${monat}</h1>
<p>Rechnungs-Nr.: ${re.nummer}<br>Datum: ${re.datum.de}<br>Mieter-Nr.: ${re.kundennummer}</p>
<table><tr>${nr ? '<th>Nr.</th>' : ''}<th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>
${zeilen}
<tr class="linie">${leer}<td>Summe netto</td><td class="r">${betrag(re.netto)}</td></tr>
<tr>${leer}<td>zzgl. 19 % USt.</td><td class="r">${betrag(re.steuer)}</td></tr>
<tr>${leer}<td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr></table>
<p>Der Betrag wird zum Monatsende von Ihrem Konto abgebucht.</p>
${fussBank(re)}
</div>`,
  );
}

export default { name: 'zeile_zuschlag', html, soll, anpassen, nummer: (r) => `ML${r.zahl(2023, 2026)}-${r.zahl(100, 999)}`, satz: { anzahl: [2, 3], art: 'leistung' } };

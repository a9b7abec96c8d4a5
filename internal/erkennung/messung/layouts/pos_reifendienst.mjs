import { betrag, esc, ibanGruppen, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A tyre and service workshop billing a fleet: "Art.-Nr. | Bezeichnung |
// Menge | ME | Einzelpreis | Gesamt", the items grouped by vehicle, each
// vehicle named on a line of its own that begins in the article column
// ("Fahrzeug OL-SV 7472 · Mercedes-Benz Vito 114 · km-Stand 217.838"); a
// tyre's size on the item row and its EU label on the line under it
// ("EU-Label B/B/70 dB"), some with the DOT week as a further line.
const FAHRZEUGE = ['Mercedes-Benz Vito 114', 'VW Crafter 35 2.0 TDI', 'Ford Transit Custom 320', 'Opel Vivaro 1.5 D', 'Renault Master dCi 135', 'VW Caddy 2.0 TDI'];
const REIFEN = [
  ['Reifen 205/65 R16C 107/105T Sommer', 9800, 13900], ['Reifen 215/65 R16C 109/107R Allwetter', 11900, 15900],
  ['Reifen 225/75 R16C 121/120R Winter', 12900, 17900], ['Reifen 195/65 R15 91H Sommer', 6400, 8900],
];
const DIENSTE = [
  ['Reifenmontage inkl. Wuchten, je Rad', 'Stk', 1800, 2600], ['Ventil RDKS-Sensor erneuert', 'Stk', 3900, 5900],
  ['Altreifenentsorgung', 'Stk', 300, 450], ['Einlagerung Radsatz, Saison', 'Satz', 3900, 5900],
  ['Achsvermessung', 'Psch.', 6900, 8900], ['Ölwechsel inkl. Filter', 'Psch.', 8900, 12900],
];
const LABEL = 'ABCDE';

function anpassen(re, r) {
  const wagen = r.zahl(2, 3);
  re.positionen = [];
  for (let f = 0; f < wagen; f++) {
    const fahrzeug = `Fahrzeug OL-${r.wahl(['SV', 'KA', 'MB', 'T'])} ${r.zahl(100, 9999)} · ${r.wahl(FAHRZEUGE)} · km-Stand ${String(r.zahl(12000, 289000)).replace(/\B(?=(\d{3})+(?!\d))/g, '.')}`;
    for (let i = r.zahl(2, 4); i > 0; i--) {
      if (r.ja(0.45)) {
        const [text, von, bis] = r.wahl(REIFEN);
        const label = `EU-Label ${r.wahl(LABEL.split(''))}/${r.wahl(LABEL.split(''))}/${r.zahl(68, 73)} dB`;
        const zeilen = [text, label];
        if (r.ja(0.3)) zeilen.push(`DOT ${String(r.zahl(1, 52)).padStart(2, '0')}${r.zahl(23, 25)}`);
        re.positionen.push(posten({ text: zeilen.join('\n'), menge: r.wahl([2, 4]), einheit: 'Stk', preis: r.zahl(von, bis), satz: 19, fahrzeug, artikel: String(r.zahl(100000, 999999)) }));
      } else {
        const [text, einheit, von, bis] = r.wahl(DIENSTE);
        const menge = einheit === 'Psch.' ? 1 : r.wahl([1, 2, 4]);
        re.positionen.push(posten({ text, menge, einheit, preis: r.zahl(von, bis), satz: 19, fahrzeug, artikel: `DL${r.zahl(100, 999)}` }));
      }
    }
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const [artT, epT, gpT] = r.wahl([['Art.-Nr.', 'Einzelpreis', 'Gesamt'], ['Artikel', 'EP €', 'GP €'], ['Art.Nr.', 'Preis', 'Betrag']]);
  const fett = r.ja(0.5);
  let fahrzeug = '';
  const zeilen = re.positionen
    .map((p) => {
      let kopf = '';
      if (p.fahrzeug !== fahrzeug) {
        fahrzeug = p.fahrzeug;
        kopf = `<tr class="fz"><td colspan="6">${fett ? `<b>${esc(fahrzeug)}</b>` : esc(fahrzeug)}</td></tr>`;
      }
      const [erste, ...weitere] = p.text.split('\n');
      const unten = weitere.map((t) => `<tr class="unter"><td></td><td>${esc(t)}</td><td></td><td></td><td></td><td></td></tr>`).join('');
      return `${kopf}<tr><td>${p.artikel}</td><td>${esc(erste)}</td><td class="r">${p.menge}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>${unten}`;
    })
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; } tr.unter td { padding-top: 0; } tr.fz td { padding-top: ${fett ? 3 : 2.5}mm; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:15pt"><b>${esc(v.name)}</b></div><div class="klein" style="text-align:right">Reifen · Räder · Service<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungs-Nr.: ${re.nummer} · Datum: ${re.datum.de} · Kunden-Nr.: ${re.kundennummer}</p>
<table><colgroup><col style="width:20mm"><col><col style="width:14mm"><col style="width:12mm"><col style="width:24mm"><col style="width:24mm"></colgroup>
<tr><th>${artT}</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">${epT}</th><th class="r">${gpT}</th></tr>${zeilen}</table>
${summenBlock(re, w)}
<p>Zahlbar bis 14 Tage nach Rechnungsdatum auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_reifendienst', html, soll: sollFrei, anpassen, nummer: (r) => `RE${r.zahl(250000, 259999)}`, satz: { anzahl: [3, 6], art: 'waren' } };

import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, summenBlock, summenWorte } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// An IT service's quarterly invoice: "Pos. | Leistung | Menge Einheit |
// Monate | Einzelpreis | Gesamt", licences and hosting counted per user or
// per month and billed for a number of months (the amount quantity × months ×
// monthly price), work by the hour without a months cell, the items grouped
// under headings. The quantity and unit are the printed ones, the unit price
// months × monthly price.
const GRUPPEN = [
  ['Lizenzen', [['Microsoft 365 Business Standard', 'Benutzer', [5, 40], [1050, 1260]], ['Virenschutz Endpoint', 'Gerät', [5, 60], [250, 490]], ['Backup-Speicher 100 GB', 'Paket', [1, 5], [990, 1990]]]],
  ['Betrieb', [['Managed Server Wartung', 'Monat', [1, 1], [14900, 24900]], ['Hosting Webserver', 'Monat', [1, 1], [2900, 8900]], ['Firewall-Überwachung', 'Monat', [1, 1], [4900, 9900]]]],
];
const STUNDEN = [['Einrichtung neuer Arbeitsplatz', 'Std.'], ['Fernwartung nach Aufwand', 'Std.'], ['Vor-Ort-Service', 'Std.']];

function anpassen(re, r) {
  const monate = r.wahl([1, 3, 3, 6, 12]);
  re.positionen = [];
  re.gruppen = [];
  for (const [titel, liste] of GRUPPEN) {
    const frei = [...liste];
    for (let i = r.zahl(1, 2); i > 0; i--) {
      const [text, einheit, [mn, mx], [von, bis]] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
      const m = einheit === 'Monat' ? r.wahl([1, 1, 2]) : r.zahl(mn, mx);
      const preis = r.zahl(von / 10, bis / 10) * 10;
      const mo = r.ja(0.85) ? monate : Math.max(1, monate - 1);
      re.positionen.push(posten({ text, menge: m, einheit: einheit === 'Monat' && m > 1 ? 'Monate' : einheit, preis: preis * mo, satz: 19, monate: mo, monatspreis: preis, gruppe: titel }));
    }
  }
  if (r.ja(0.7)) {
    const [text, einheit] = r.wahl(STUNDEN);
    re.positionen.push(posten({ text, menge: r.zahl(2, 16) / 2, einheit, preis: r.zahl(80, 120) * 100, satz: 19, gruppe: 'Dienstleistungen' }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const w = summenWorte(r);
  const getrennt = r.ja(0.4);
  const [mT, moT, eT, gT] = r.wahl([['Menge Einheit', 'Monate', 'Einzelpreis', 'Gesamt'], ['Anzahl', 'Monate', 'Preis/Monat', 'Betrag'], ['Menge', 'Monate', 'Einzel €', 'Gesamt €']]);
  const kopf = getrennt
    ? `<tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">${moT}</th><th class="r">${eT}</th><th class="r">${gT}</th></tr>`
    : `<tr><th>Pos.</th><th>Leistung</th><th class="r">${mT}</th><th class="r">${moT}</th><th class="r">${eT}</th><th class="r">${gT}</th></tr>`;
  let zeilen = '';
  let gruppe = '';
  const spalten = getrennt ? 7 : 6;
  re.positionen.forEach((p) => {
    if (p.gruppe !== gruppe) {
      gruppe = p.gruppe;
      zeilen += `<tr><td></td><td colspan="${spalten - 1}"><b>${esc(gruppe)}</b></td></tr>`;
    }
    const mo = p.monate ? String(p.monate) : '';
    const preis = p.monate ? p.monatspreis : p.preis;
    const mz = getrennt ? `<td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td>` : `<td class="r">${menge(p.menge)} ${esc(p.einheit)}</td>`;
    zeilen += `<tr><td>${p.nr}</td><td>${esc(p.text)}</td>${mz}<td class="r">${mo}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  });
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="font-size:16pt"><b>${esc(v.name)}</b></div><div class="klein">IT-Service · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Kundennummer: ${re.kundennummer}</p>
<table>${kopf}${zeilen}</table>
${summenBlock(re, w)}
<p>Der Rechnungsbetrag wird zum Fälligkeitstermin von Ihrem Konto eingezogen. Unsere Bankverbindung: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}. USt-IdNr. ${v.ustIdNr}</p>
</div>`,
  );
}

export default { name: 'pos_monate', html, soll: sollFrei, anpassen, nummer: (r) => `R${r.zahl(2024, 2026)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [3, 6], art: 'leistung' } };

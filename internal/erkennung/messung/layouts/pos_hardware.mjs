import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen, umbruch } from './pos_arten.mjs';

// A computer reseller's invoice to a business: "Pos. | Artikel-Nr. |
// Bezeichnung | Menge | Einzelpreis € | Gesamtpreis €", the maker's part
// number in a column of its own; the serial numbers of the devices in small
// print under their item ("S/N: …", one line or more, not part of the
// text); the copyright levy per device on a line of its own right after
// it; licences per user or seat for a term; a set-up service by the hour
// and sometimes a project discount; long invoices over two pages.
const GERAETE = [
  ['Notebook 14" i7-1355U, 16 GB RAM, 512 GB SSD, Win 11 Pro', 'NB14-7355-16', 89900, 129900, 1319],
  ['Monitor 27" IPS, 2560 x 1440, USB-C 90 W', 'MO27-QHD-C', 24900, 38900, 0],
  ['Desktop-PC Mini i5-13500T, 16 GB, 512 GB NVMe', 'PC-MINI-5T', 69900, 89900, 1319],
  ['Tablet 11" 128 GB WLAN', 'TB11-128W', 39900, 54900, 1000],
  ['Multifunktionsdrucker Laser A4 Farbe, Duplex, LAN', 'MFP-C4-LAN', 34900, 49900, 875],
];
const ZUBEHOER = [
  ['Dockingstation USB-C, 2x DisplayPort, 100 W', 'DK-USBC-100', 'Stk', 14900, 21900],
  ['Tastatur-Maus-Set kabellos, DE-Layout', 'KB-SET-DE', 'Stk', 3990, 5990],
  ['Netzwerkkabel Cat.6a S/FTP 3 m, grau', 'CAT6A-3M', 'Stk', 390, 690],
];
const LIZENZEN = [
  ['Office-Paket Business, Abo 12 Monate, je Benutzer', 'LIC-OFB-12', 'Lizenz', 12960, 15840],
  ['Endpoint-Schutz Business, 36 Monate, je Gerät', 'LIC-EPS-36', 'Lizenz', 4590, 6990],
  ['Backup-Software Workstation, je Arbeitsplatz', 'LIC-BKW-1', 'Lizenz', 3490, 5490],
];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = [];
  const sn = (art) => `${art.slice(0, 2)}${r.zahl(10, 99)}${String.fromCharCode(65 + r.zahl(0, 25))}${r.zahl(100000, 999999)}`;
  while (re.positionen.length < anzahl) {
    const wurf = r.zahl(0, 9);
    if (wurf < 5) {
      const [text, artikel, von, bis, abgabe] = r.wahl(GERAETE);
      const m = r.zahl(1, 6);
      re.positionen.push(posten({ text, menge: m, einheit: 'Stk', preis: r.zahl(von / 10, bis / 10) * 10, satz: 19, artikel, serien: Array.from({ length: m }, () => sn(artikel)) }));
      if (abgabe) re.positionen.push(posten({ text: 'Urheberrechtsabgabe je Gerät (ZPÜ)', menge: m, einheit: 'Stk', preis: abgabe, satz: 19, artikel: 'ABG-ZPUE' }));
    } else {
      const [text, artikel, einheit, von, bis] = wurf < 8 ? r.wahl(LIZENZEN) : r.wahl(ZUBEHOER);
      re.positionen.push(posten({ text, menge: r.zahl(1, 25), einheit, preis: r.zahl(von, bis), satz: 19, artikel }));
    }
  }
  if (r.ja(0.5)) re.positionen.push(posten({ text: 'Einrichtung und Inbetriebnahme vor Ort', menge: r.zahl(2, 12) / 2, einheit: 'Std.', preis: r.wahl([8900, 9500, 11500]), satz: 19, artikel: 'DL-TECH' }));
  if (r.ja(0.35)) re.positionen.push(posten({ text: 'Projektrabatt', netto: -r.zahl(50, 300) * 100, satz: 19, artikel: '' }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kopf = '<tr><th>Pos.</th><th>Artikel-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">Gesamtpreis €</th></tr>';
  const zeile = (p) => {
    const serien = p.serien ? `<tr class="sn"><td></td><td></td><td colspan="4" class="klein">S/N: ${p.serien.join(', ')}</td></tr>` : '';
    return `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${p.menge === '' ? '' : `${p.menge} ${esc(p.einheit)}`}</td><td class="r">${p.menge === '' ? '' : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>${serien}`;
  };
  const schluss = `<table class="summen"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Bruttobetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlungsziel: 14 Tage netto. ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}<br><span class="klein">Die Geräte sind nach ElektroG registriert. Gewährleistung gemäß unseren AGB.</span></p>`;
  const fuss = `<div class="fuss"><div>${esc(v.name)} · IT-Systemhaus</div><div>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>`;
  const kopfteil = `<div style="display:flex;justify-content:space-between"><div style="font-size:16pt;font-weight:bold;font-family:monospace">${esc(v.name)}</div><div class="klein" style="text-align:right">IT-Systemhaus<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1><table style="width:auto"><tr><td>Rechnungsnummer:</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum:</td><td>${re.datum.de}</td></tr><tr><td>Ihre Bestellung:</td><td>PO-${r.zahl(4000, 9999)}</td></tr></table>`;
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 6mm 0; } tr.sn td { padding-top: 0; color: #555; white-space: normal; } td:nth-child(2) { white-space: nowrap; }`;
  const n = umbruch(r, re.positionen.length, 10);
  if (n === re.positionen.length) return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${re.positionen.map(zeile).join('')}</table>${schluss}${fuss}</div>`);
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${re.positionen.slice(0, n).map(zeile).join('')}</table>${fuss}</div>
<div class="blatt"><p class="klein">Rechnung ${re.nummer} · Seite 2</p><table>${kopf}${re.positionen.slice(n).map(zeile).join('')}</table>${schluss}${fuss}</div>`,
  );
}

export default { name: 'pos_hardware', html, soll: sollFrei, anpassen, nummer: (r) => `R${r.zahl(2024, 2025)}-${r.zahl(10000, 99999)}`, satz: { anzahl: [3, 12], art: 'waren' } };

// A hosting and cloud provider's monthly invoice, as the billing system of
// such a provider prints it: the brand as lower-case logo text, the legal
// name only in the footer; the dates with English month abbreviations
// ("05-FEB-2026"); the usage of the month grouped by project (a heading row,
// no item) with the resource's name and its ID on a small grey second line;
// hours, gigabytes and terabytes with four decimals at unit prices of four
// decimals, each amount rounded to the cent; a support plan by the month;
// sometimes prepaid credit taken off the gross; the amount drawn by direct
// debit from the customer's masked account.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, blaetter, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Nubis Rechenzentren GmbH', marke: 'nubis', farbe: '#d50c2d', kuerzel: 'NB' },
  { name: 'Serverwerft Hosting AG', marke: 'serverwerft', farbe: '#0b6bcb', kuerzel: 'SW' },
  { name: 'Kumulus Infrastruktur GmbH & Co. KG', marke: 'kumulus.cloud', farbe: '#00897b', kuerzel: 'KC' },
];
const SERVER = [['CX22', 2, 4, 0.71], ['CX32', 4, 8, 1.19], ['CPX41', 8, 16, 3.69], ['CCX33', 8, 32, 7.26]];
const PROJEKTE = ['webshop-prod', 'intranet', 'staging', 'backup', 'erp-test', 'monitoring'];
// Hours of a month the resource ran, from the period's days.
const stunden = (tage) => tage * 24;

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Rechenzentrumsweg', 'Am Datenpark', 'Industriestraße', 'Gutenbergring'])} ${r.zahl(1, 40)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  // The period is the month before the invoice's.
  const ende = tageNach(d, -Number(d.iso.slice(8)));
  const tage = Number(ende.iso.slice(8));
  const beginn = tageNach(ende, -(tage - 1));
  const positionen = [];
  const reihen = [];
  const zeile = (text, id, menge, einheit, preis, stellen = 4) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    reihen.push({ hoehe: 1.8, html: `<tr><td>${esc(text)}<div class="id">${esc(id)}</div></td><td class="r">${dezimal(menge, stellen)}</td><td>${einheit}</td><td class="r">${dezimal(preis / 100, 4)} €</td><td class="r">${betrag(p.netto)} €</td></tr>` });
  };
  const nProjekte = [1, 2, 1, 4, 2][i];
  const voll = stunden(tage);
  for (let n = 0; n < nProjekte; n++) {
    const projekt = PROJEKTE[(n + i) % PROJEKTE.length];
    reihen.push({ hoehe: 1.4, html: `<tr class="projekt"><td colspan="5">Projekt: ${projekt}</td></tr>` });
    const nServer = r.zahl(1, i === 3 ? 4 : 2);
    for (let s = 0; s < nServer; s++) {
      const [typ, cpu, ram, preis] = r.wahl(SERVER);
      const h = r.ja(0.7) ? voll : r.zahl(20, voll - 1);
      zeile(`Cloud-Server ${typ} (${cpu} vCPU, ${ram} GB RAM)`, `${projekt}-${['web', 'app', 'db', 'worker'][s]}${s + 1} · ID ${r.zahl(40000000, 59999999)}`, h, 'h', preis, 0);
    }
    if (r.ja(0.7)) zeile('Block-Storage Volume', `vol-${projekt}-${r.zahl(1, 9)} · ${r.wahl([50, 100, 250, 500])} GB`, Math.round(r.wahl([50, 100, 250, 500]) * (r.ja(0.6) ? 10000 : r.zahl(3000, 9999))) / 10000, 'GB', 4.4);
    if (r.ja(0.6)) zeile('Snapshots', `${r.zahl(2, 14)} Snapshots · Ø ${r.zahl(10, 90)} GB`, r.zahl(100000, 900000) / 10000, 'GB', 1.19);
    if (r.ja(0.5)) zeile('Objektspeicher Standard', `bucket ${projekt}-assets`, r.zahl(1000000, 9000000) / 10000, 'GB', 0.59);
    zeile('Primäre IPv4-Adresse', `${r.zahl(100, 199)}.${r.zahl(0, 255)}.${r.zahl(0, 255)}.${r.zahl(1, 254)}`, voll, 'h', 0.08, 0);
    if (r.ja(0.4)) zeile('Load Balancer LB11', `lb-${projekt}`, voll, 'h', 0.9, 0);
    if (r.ja(0.5)) zeile('Datentransfer ausgehend über Inklusivvolumen', `${datumsform(beginn, 'en')} – ${datumsform(ende, 'en')}`, r.zahl(100, 25000) / 10000, 'TB', 100);
  }
  zeile(`Support-Plan ${r.wahl(['Business', 'Professional'])}`, `${datumsform(beginn, 'en')} – ${datumsform(ende, 'en')}`, 1, 'Monat', r.wahl([4900, 14900]), 0);
  const vorab = summen(positionen);
  const guthaben = i === 2 ? Math.min(vorab.brutto, r.wahl([2500, 5000, 10000])) : 0;
  const s = summen(positionen, { abzug: guthaben });
  const nummer = `${f.kuerzel}-${d.iso.slice(0, 4)}-${String(r.zahl(1, 999999)).padStart(7, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const email = `billing@${f.marke.replace('.cloud', '')}.${f.marke.endsWith('.cloud') ? 'cloud' : 'de'}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust, email }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Beschreibung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis je Einheit</th><th class="r">Betrag</th></tr>';
  const teile = blaetter(reihen, { erste: 26, weitere: 40, reserve: 12 });
  const logo = `<div class="logo"><span class="wolke"></span>${esc(f.marke)}</div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Registergericht: Amtsgericht ${esc(ort)}, HRB ${r.zahl(10000, 99999)}<br>USt-IdNr.: ${ust}<br>${email}</div>
<div>${esc(r.wahl(['Sparkasse', 'Commerzbank', 'Deutsche Bank']))}<br>IBAN: ${ibanGruppen(konto)}</div></div>`;
  const maske = `DE** **** **** **** **${r.zahl(10, 99)} ${r.zahl(10, 99)}`;
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8.5pt; font-family: 'Liberation Sans', sans-serif; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.oben { display: flex; justify-content: space-between; align-items: flex-start; } .logo { font-size: 24pt; font-weight: bold; color: ${f.farbe}; letter-spacing: -0.5pt; }
.wolke { display: inline-block; width: 9mm; height: 5mm; border-radius: 3mm; background: ${f.farbe}; margin-right: 2mm; }
.meta td { padding: 0.5mm 1.5mm; font-size: 8pt; } .meta td:first-child { color: #666; }
.adr { margin-top: 8mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6pt; color: #666; margin-bottom: 2mm; }
h1 { font-size: 16pt; font-weight: normal; color: ${f.farbe}; } .id { font-size: 6.5pt; color: #888; }
tr.projekt td { font-weight: bold; background: #f2f2f2; } th { border-bottom: 1px solid ${f.farbe}; font-weight: normal; color: #555; }
td.r { white-space: nowrap; } .summen .end td { font-weight: bold; border-top: 1px solid #111; } .folge { font-size: 7.5pt; color: #666; margin: 4mm 0; }`,
    `<div class="blatt">
<div class="oben">${logo}<table class="meta" style="width:auto"><tr><td>Rechnungsnummer</td><td>${nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${datumsform(d, 'en')}</td></tr>
<tr><td>Kundennummer</td><td>${r.zahl(100000, 999999)}</td></tr><tr><td>Leistungszeitraum</td><td>${datumsform(beginn, 'en')} – ${datumsform(ende, 'en')}</td></tr></table></div>
<div class="adr"><div class="absender">${esc(f.marke)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'IT / Rechnungseingang<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1>
<p>Vielen Dank, dass Sie ${esc(f.marke)} nutzen. Nachfolgend die Nutzung Ihrer Ressourcen im Leistungszeitraum.</p>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, n) => `${fuss}</div><div class="blatt">${logo}<p class="folge">Rechnung ${nummer} · ${datumsform(d, 'en')} · Seite ${n + 2} von ${teile.length}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>USt. 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr><tr class="end"><td>Summe brutto</td><td class="r">${betrag(s.brutto)} €</td></tr>
${guthaben ? `<tr><td>Prepaid-Guthaben verrechnet</td><td class="r">-${betrag(guthaben)} €</td></tr><tr class="end"><td>Offener Betrag</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p>${s.zahlbetrag ? `Der Betrag von ${betrag(s.zahlbetrag)} € wird frühestens am ${datumsform(tageNach(d, 5), 'en')} per SEPA-Lastschrift von Ihrem Konto ${maske} eingezogen (Mandatsreferenz ${f.kuerzel}${r.zahl(100000, 999999)}).` : 'Der Betrag ist durch Ihr Prepaid-Guthaben beglichen.'}
Preise je Einheit auf vier Nachkommastellen, Beträge je Zeile kaufmännisch gerundet. Fragen zur Rechnung: ${email}</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'cloud', beleg };

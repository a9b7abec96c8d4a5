// An IT service provider's invoice for managed services: a slim letterhead
// with the logo at the left and the contacts at the right, the address at the
// left, a grid of data under the title (invoice number, date, customer
// number, contract number, service period, contact person); the items in
// blocks (licences and cloud services per user or device and month, a flat
// managed-services fee, support by effort), in the columns "Pos. |
// Beschreibung | Menge | Einheit | Einzelpreis | Gesamt"; a quarter's
// licences with a column "Monate" (the line is count × months × monthly
// price); support tickets with hours in quarters, the ticket number, day and
// technician in small type under the text; the customer's masked account for
// the direct debit with mandate reference and creditor id; a footer with
// register, management and bank.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit, zwei } from '../../blind2/layouts/gemeinsam.mjs';

const FIRMEN = [
  { name: 'Netzhafen IT-Services GmbH', logo: 'netzhafen', web: 'netzhafen-it.de' },
  { name: 'Brandl Systemhaus GmbH', logo: 'BRANDL systemhaus', web: 'brandl-systemhaus.de' },
  { name: 'Quadrat Datentechnik GmbH & Co. KG', logo: 'quadrat²', web: 'quadrat-dt.de' },
];
const LIZENZEN = [
  ['Cloud-Arbeitsplatz Business Standard', 'Benutzer', 1170], ['Cloud-Arbeitsplatz Business Premium', 'Benutzer', 2060],
  ['E-Mail-Archivierung revisionssicher', 'Postfach', 290], ['Endpoint-Schutz Advanced', 'Gerät', 385],
  ['Online-Backup 1 TB', 'Stück', 4900], ['Passwort-Manager Team', 'Benutzer', 350], ['Mobile-Device-Management', 'Gerät', 250],
];
const DIENSTE = [['Managed Server, Überwachung und Patchmanagement', 'Monat', 18900], ['Firewall-Wartung inkl. Updates', 'Monat', 4500],
  ['Servicepauschale Arbeitsplätze bis 25 PC', 'Monat', 39000]];
const TICKETS = ['Drucker Buchhaltung neu eingerichtet', 'Benutzer angelegt, Postfach und Rechte', 'VPN-Zugang Homeoffice eingerichtet',
  'Fehlerbehebung Zeiterfassung nach Update', 'Austausch Festplatte Notebook', 'Wiederherstellung gelöschter Dateien', 'Router-Tausch Außenstelle'];
const TECHNIKER = ['M. Sander', 'J. Petrović', 'L. Kuhn', 'A. Berisha'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const quartal = i === 2 || i === 4;
  const monate = quartal ? 3 : 1;
  const [j, m] = d.iso.split('-').map(Number);
  const letzter = new Date(Date.UTC(j, m - 1 + monate, 0)).getUTCDate();
  const zeitraum = `01.${zwei(m)}.${j} – ${zwei(letzter)}.${zwei(((m - 1 + monate - 1) % 12) + 1)}.${m - 1 + monate > 12 ? j + 1 : j}`;
  const bloecke = [];
  const positionen = [];
  let pos = 1;
  const lizenzen = [];
  const pool = [...LIZENZEN];
  for (let n = r.zahl(2, 5); n > 0; n--) {
    const [text, einheit, preis] = pool.splice(r.zahl(0, pool.length - 1), 1)[0];
    const anz = einheit === 'Stück' ? 1 : r.zahl(3, 48);
    lizenzen.push({ pos: pos++, text: `${text}, je ${einheit} und Monat`, anz, einheit, menge: anz * monate, preis, netto: anz * monate * preis, satz: 19 });
  }
  bloecke.push(['Lizenzen und Cloud-Dienste', lizenzen]);
  const dienste = [];
  for (const [text, einheit, preis] of DIENSTE) {
    if (dienste.length && r.ja(0.5)) continue;
    dienste.push({ pos: pos++, text, anz: 1, einheit, menge: monate, preis, netto: monate * preis, satz: 19 });
  }
  bloecke.push(['Managed Services', dienste]);
  if (i !== 3) {
    const support = [];
    for (let n = r.zahl(1, 5); n > 0; n--) {
      const std = r.zahl(1, 14) / 4;
      const preis = r.wahl([8900, 9500, 11500]);
      support.push({ pos: pos++, text: r.wahl(TICKETS), anz: std, einheit: 'Std.', menge: std, preis, netto: runden(std * preis), satz: 19,
        klein: `Ticket #${r.zahl(40000, 49999)} · ${tageNach(d, -r.zahl(1, 25))} · ${r.wahl(TECHNIKER)}` });
    }
    bloecke.push(['Support nach Aufwand', support]);
  }
  for (const [, l] of bloecke) for (const p of l) positionen.push(p);
  const wahr = positionen.map((p) => ({ ...p, einheit: quartal && p.einheit !== 'Std.' ? 'Monat' : p.einheit }));
  const s = summen(positionen);
  const nummer = `RE${d.iso.slice(2, 4)}${r.zahl(10000, 99999)}`;
  const konto = iban(r);
  const kundenKonto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen: wahr };
  const spalten = quartal ? 7 : 6;
  const tabelle = bloecke.map(([titel, l]) => `<tr class="block"><td colspan="${spalten}">${esc(titel)}</td></tr>${l.map((p) => `<tr><td>${p.pos}</td><td>${esc(p.text)}${p.klein ? `<div class="klein">${esc(p.klein)}</div>` : ''}</td><td class="r">${dezimal(p.anz, p.einheit === 'Std.' ? 2 : 0)}</td><td>${p.einheit}</td>${quartal ? `<td class="r">${p.einheit === 'Std.' ? '' : monate}</td>` : ''}<td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}`).join('');
  const tel = `+49 ${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(100000, 999999)}`;
  const html = seite(
    `body { font-family: 'Liberation Sans', sans-serif; font-size: 9pt; color: #222; }
.logo { font-size: 20pt; font-weight: bold; color: #00897b; } .kontakt { position: absolute; right: 20mm; top: 15mm; text-align: right; font-size: 7.5pt; line-height: 1.45; }
.adr { margin-top: 22mm; line-height: 1.4; height: 30mm; } .absender { font-size: 6.5pt; color: #777; margin-bottom: 1.5mm; }
.raster { display: grid; grid-template-columns: repeat(3, 1fr); gap: 1.5mm 6mm; margin: 2mm 0 5mm 0; font-size: 8.5pt; } .raster span { display: block; color: #777; font-size: 7pt; }
.block td { font-weight: bold; color: #00897b; padding-top: 3mm; border-bottom: 1px solid #b2dfdb; } th { border-bottom: 2px solid #00897b; }
.klein { font-size: 7pt; color: #666; } .lastschrift { font-size: 8pt; margin-top: 6mm; }`,
    `<div class="blatt">
<div class="logo">${esc(f.logo)}</div>
<div class="kontakt">${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. ${tel}<br>buchhaltung@${f.web}<br>www.${f.web}</div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `z. Hd. ${esc(r.wahl(['Frau Roth', 'Herrn Wendt', 'IT-Leitung']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1>
<div class="raster"><div><span>Rechnungsnummer</span>${nummer}</div><div><span>Rechnungsdatum</span>${d.de}</div><div><span>Kundennummer</span>K-${r.zahl(1000, 9999)}</div>
<div><span>Vertragsnummer</span>MSV-${d.iso.slice(0, 4) - r.zahl(0, 3)}-${r.zahl(100, 999)}</div><div><span>Leistungszeitraum</span>${zeitraum}</div><div><span>Ihr Ansprechpartner</span>${esc(r.wahl(TECHNIKER))}</div></div>
<table><tr><th>Pos.</th><th>Beschreibung</th><th class="r">Menge</th><th>Einheit</th>${quartal ? '<th class="r">Monate</th>' : ''}<th class="r">Einzelpreis</th><th class="r">Gesamt</th></tr>${tabelle}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr></table>
<p class="lastschrift">Der Rechnungsbetrag wird am ${tageNach(d, 7)} per SEPA-Lastschrift von Ihrem Konto ${kundenKonto.slice(0, 4)} **** **** **** **${kundenKonto.slice(-4, -2)} ${kundenKonto.slice(-2)} eingezogen.<br>
Mandatsreferenz: ${nummer.slice(0, 2)}-${r.zahl(100000, 999999)} · Gläubiger-ID: DE${zwei(r.zahl(10, 99))}ZZZ0000${r.zahl(1000000, 9999999)}</p>
<div class="fuss"><div>${esc(f.name)}<br>Sitz: ${esc(ort)}<br>Amtsgericht ${esc(ort)} ${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 40000)}</div>
<div>Geschäftsführung:<br>${esc(r.wahl(['Sebastian Brandl', 'Nadine Okafor', 'Peter Quandt']))}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Volksbank', 'Sparkasse', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}<br>BIC ${r.wahl(['GENODEF1S01', 'SSKMDEMMXXX', 'COBADEFFXXX'])}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'itservice', beleg };

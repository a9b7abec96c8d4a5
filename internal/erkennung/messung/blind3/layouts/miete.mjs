// A rent invoice for commercial premises, as a standing invoice for the
// months ahead: issued either by a property manager in the name and for the
// account of the owner (the manager's letterhead and footer, the owner named
// with its own VAT id in the text) or by the owning company itself; the
// object and the tenancy above the table ("Mietobjekt", "Mietvertrag vom",
// "Mieter-Nr."); per line the rented part with its area in m² with two
// decimals or its count, the price per m² or per piece, and net, VAT and
// gross in columns of their own; a flat in the same building let free of VAT
// beside the taxed commercial parts; advance payments for operating and
// heating costs per m²; sometimes a credit from the last settlement of
// operating costs set off after the gross; the note that the invoice stands
// for every month until a new one comes.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const VERWALTER = [
  { name: 'Klaasen Immobilienmanagement GmbH', kurz: 'KLAASEN', zusatz: 'Haus- und Gewerbeverwaltung' },
  { name: 'Hausverwaltung Ramcke & Partner GmbH', kurz: 'Ramcke & Partner', zusatz: 'Immobilienverwaltung seit 1986' },
];
const EIGENTUEMER = ['Grundstücksgesellschaft Lindenhof GbR', 'Bürohaus am Wall GmbH & Co. KG', 'Gewerbepark Süd Objekt GmbH', 'Erbengemeinschaft Overbeck'];
const SELBST = [{ name: 'Gewerbehof Nord GmbH & Co. KG', kurz: 'GEWERBEHOF NORD' }, { name: 'Hafenspeicher Vermietungs-GmbH', kurz: 'Hafenspeicher' }];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

function beleg(r, i) {
  const verwaltet = i !== 1 && i !== 3;
  const v = verwaltet ? r.wahl(VERWALTER) : { ...r.wahl(SELBST), zusatz: 'Vermietung von Gewerbeflächen' };
  const eigner = verwaltet ? r.wahl(EIGENTUEMER) : v.name;
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const mieter = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const objektStr = `${r.wahl(['Am Wall', 'Speicherstraße', 'Gewerbering', 'Lindenhof'])} ${r.zahl(1, 40)}`;
  const d = datum(r);
  const [, m] = d.iso.split('-').map(Number);
  const ab = `${MONATE[m % 12]} ${m === 12 ? Number(d.iso.slice(0, 4)) + 1 : d.iso.slice(0, 4)}`;
  const positionen = [];
  const flaeche = (von, bis) => r.zahl(von * 100, bis * 100) / 100;
  const buero = flaeche(80, 620);
  positionen.push({ text: `Büro ${r.wahl(['EG', '1. OG', '2. OG', '3. OG'])}`, menge: buero, einheit: 'm²', preis: r.zahl(850, 1650), satz: 19 });
  if (r.ja(0.6)) positionen.push({ text: 'Lager UG', menge: flaeche(20, 180), einheit: 'm²', preis: r.zahl(350, 690), satz: 19 });
  if (r.ja(0.7)) positionen.push({ text: r.wahl(['Tiefgaragenstellplatz', 'Stellplatz Außen']), menge: r.zahl(1, 6), einheit: 'Stk', preis: r.wahl([3500, 4500, 6500, 8000]), satz: 19 });
  const summeFlaeche = positionen.filter((p) => p.einheit === 'm²').reduce((s, p) => s + p.menge, 0);
  const wohnung = i === 0 || i === 3 ? flaeche(45, 95) : 0;
  positionen.push({ text: 'Betriebskostenvorauszahlung', menge: runden(summeFlaeche * 100) / 100, einheit: 'm²', preis: r.zahl(210, 420), satz: 19 });
  positionen.push({ text: 'Heizkostenvorauszahlung', menge: 1, einheit: '', preis: r.zahl(80, 450) * 100, satz: 19 });
  if (wohnung) {
    positionen.push({ text: 'Wohnung DG (umsatzsteuerfrei)', menge: wohnung, einheit: 'm²', preis: r.zahl(750, 1200), satz: 0 });
    positionen.push({ text: 'Nebenkostenvorauszahlung Wohnung', menge: 1, einheit: '', preis: r.zahl(120, 260) * 100, satz: 0 });
  }
  for (const p of positionen) {
    p.netto = runden(p.menge * p.preis);
    if (!p.einheit) delete p.einheit;
  }
  const guthaben = i === 2 || i === 4 ? r.zahl(5000, 90000) : 0;
  // VAT is worked out per line, as the columns show it, and summed.
  const s = summen(positionen, { abzug: guthaben });
  s.steuer = positionen.reduce((t, p) => t + runden((p.netto * p.satz) / 100), 0);
  s.brutto = s.netto + s.steuer;
  s.zahlbetrag = s.brutto - guthaben;
  const nummer = `${r.wahl(['MR', 'DR', 'M'])}-${d.iso.slice(0, 4)}-${String(r.zahl(1, 999)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: eigner, ustIdNr: ust }, kaeufer: { name: mieter }, ...s, iban: konto, positionen };
  const eigeneUst = verwaltet ? ustId(r) : ust;
  const zeilen = positionen.map((p) => {
    const st = runden((p.netto * p.satz) / 100);
    return `<tr><td>${esc(p.text)}</td><td class="r">${p.einheit ? `${dezimal(p.menge, p.einheit === 'm²' ? 2 : 0)} ${p.einheit}` : ''}</td><td class="r">${p.einheit ? betrag(p.preis) : ''}</td><td class="r">${betrag(p.netto)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(st)}</td><td class="r">${betrag(p.netto + st)}</td></tr>`;
  }).join('');
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.8pt; }
.kopf { border-bottom: 1px solid #6d4c41; padding-bottom: 2mm; } .kopf b { font-size: 16pt; color: #6d4c41; } .kopf span { float: right; font-size: 8pt; margin-top: 3mm; }
.adr { margin-top: 22mm; line-height: 1.4; height: 32mm; } .absender { font-size: 6.5pt; margin-bottom: 1.5mm; }
.rechts { position: absolute; right: 20mm; top: 44mm; width: 60mm; font-size: 8.5pt; line-height: 1.5; }
.obj td { padding: 0.3mm 1mm; } table.pos th { font-size: 7.8pt; background: #efebe9; } table.pos td.r, .summen td.r { white-space: nowrap; } .hinweis { font-size: 8pt; }`,
    `<div class="blatt">
<div class="kopf"><b>${esc(v.kurz)}</b><span>${esc(v.zusatz)}</span></div>
<div class="adr"><div class="absender">${esc(v.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(mieter)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${r.wahl(ORTE).join(' ')}</div>
<div class="rechts">${esc(ort)}, ${d.de}<br>Sachbearbeitung: ${esc(r.wahl(['Frau Klaasen', 'Herr Ramcke', 'Frau Demir']))}<br>Telefon 0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(10000, 99999)}-${r.zahl(10, 30)}</div>
<h1>${r.wahl(['Rechnung', 'Dauerrechnung', 'Mietrechnung'])} Nr. ${nummer}</h1>
<table class="obj"><tr><td>Mietobjekt:</td><td>${esc(objektStr)}, ${r.wahl(ORTE).join(' ')}</td></tr><tr><td>Mietvertrag vom:</td><td>${String(r.zahl(1, 28)).padStart(2, '0')}.${String(r.zahl(1, 12)).padStart(2, '0')}.${r.zahl(2012, 2021)}</td></tr>
<tr><td>Mieter-Nr.:</td><td>${r.zahl(100, 999)}.${r.zahl(10, 99)}</td></tr><tr><td>Gültig ab:</td><td>${ab}</td></tr></table>
${verwaltet ? `<p>Im Namen und für Rechnung der Vermieterin <b>${esc(eigner)}</b>, USt-IdNr. ${ust}, berechnen wir Ihnen die monatliche Miete wie folgt:</p>` : '<p>Wir berechnen Ihnen die monatliche Miete wie folgt:</p>'}
<table class="pos"><tr><th>Mietgegenstand</th><th class="r">Fläche / Anzahl</th><th class="r">€ je Einheit</th><th class="r">Netto €</th><th class="r">USt</th><th class="r">USt €</th><th class="r">Brutto €</th></tr>${zeilen}
<tr><td colspan="3"><b>Summe monatlich</b></td><td class="r"><b>${betrag(s.netto)}</b></td><td></td><td class="r"><b>${betrag(s.steuer)}</b></td><td class="r"><b>${betrag(s.brutto)}</b></td></tr></table>
${guthaben ? `<table class="summen"><tr><td>Summe brutto</td><td class="r">${betrag(s.brutto)} €</td></tr><tr><td>abzgl. Guthaben aus Betriebskostenabrechnung ${Number(d.iso.slice(0, 4)) - 1}</td><td class="r">-${betrag(guthaben)} €</td></tr><tr><td><b>Zahlbetrag ${esc(ab)}</b></td><td class="r"><b>${betrag(s.zahlbetrag)} €</b></td></tr></table>` : ''}
<p class="hinweis">Die Miete ist monatlich im Voraus, spätestens bis zum 3. Werktag eines Monats, auf das unten genannte Konto zu zahlen. Diese Rechnung gilt als Dauerrechnung ab ${esc(ab)} für jeden folgenden Monat, bis sie durch eine neue ersetzt wird.${wohnung ? ' Die Vermietung der Wohnung ist nach § 4 Nr. 12a UStG steuerfrei.' : ''}</p>
<div class="fuss"><div>${esc(v.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${verwaltet ? `Geschäftsführer: ${esc(r.wahl(['Hauke Klaasen', 'Birte Ramcke']))}<br>HRB ${r.zahl(1000, 30000)}, Amtsgericht ${esc(ort)}<br>USt-IdNr. ${eigeneUst}` : `Komplementärin: ${esc(v.kurz)} Verwaltungs-GmbH<br>HRA ${r.zahl(1000, 9999)}, Amtsgericht ${esc(ort)}<br>USt-IdNr. ${ust}`}</div>
<div>${verwaltet ? 'Mietkonto (Treuhand)' : 'Bankverbindung'}<br>${esc(r.wahl(['Hamburger Sparkasse', 'Volksbank', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'miete', beleg };

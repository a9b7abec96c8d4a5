// A building-cleaning company's monthly invoice: the title names the month
// ("Rechnung Unterhaltsreinigung Mai 2025"), the invoice data in a framed box
// at the right (number, date, contract, period of service), the customer's
// address without a label; the items per cleaned building, each headed by
// the object's number and address and closed by its sum ("Summe Objekt 2"),
// in the columns "Leistung | Menge | Einheit | Einzelpreis | Gesamtpreis":
// the monthly lump sum of the contract, window cleaning by the square metre
// with two decimals, extra work by the hour, consumables; many objects run
// over pages with "Übertrag" at the foot and head; every page carries a
// stamp "Seite 1 von 2 · erstellt am … um … Uhr" with the print date, which
// differs from the invoice date; the footer with register and bank.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, seitenweise, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Glanzwerk Gebäudedienste GmbH', kurz: 'glanzwerk' },
  { name: 'Petrović Reinigungsservice GmbH', kurz: 'petrovic-reinigung' },
  { name: 'Clean & Facility Nord GmbH & Co. KG', kurz: 'cfn' },
];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
const OBJEKTE = ['Verwaltungsgebäude', 'Lager und Sozialräume', 'Filiale', 'Arztpraxis', 'Kindertagesstätte', 'Treppenhaus Wohnanlage', 'Schulungszentrum'];
const EXTRA = [
  ['Glasreinigung innen und außen', 'm²', [115, 135, 160]],
  ['Grundreinigung Teppichboden', 'm²', [280, 320, 390]],
  ['Sonderreinigung nach Handwerkerarbeiten', 'Std.', [2890, 2980, 3150]],
  ['Hygieneartikel (Handtuchpapier, Seife, Toilettenpapier)', 'Psch.', [4800, 7250, 9900]],
  ['Reinigung Jalousien', 'Stk', [850, 1100]],
];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const [jahr, monat] = d.iso.split('-').map(Number);
  const vm = monat === 1 ? 12 : monat - 1;
  const vj = monat === 1 ? jahr - 1 : jahr;
  const letzter = new Date(Date.UTC(vj, vm, 0)).getUTCDate();
  const positionen = [];
  const objekte = [];
  for (let o = 0; o < [1, 2, 4, 6, 3][i]; o++) {
    const liste = [];
    const mal = r.wahl([2, 3, 5]);
    const pauschale = r.zahl(28, 420) * 1000 + r.wahl([0, 500, 250]);
    liste.push({ text: `Unterhaltsreinigung lt. Leistungsverzeichnis, ${mal} x wöchentlich`, menge: 1, einheit: 'Monat', preis: pauschale, netto: pauschale, satz: 19 });
    for (const [text, einheit, preise] of EXTRA) {
      if (!r.ja(0.35)) continue;
      const preis = r.wahl(preise);
      const menge = einheit === 'm²' ? r.zahl(4000, 90000) / 100 : einheit === 'Std.' ? r.zahl(2, 16) / 2 : einheit === 'Stk' ? r.zahl(4, 30) : 1;
      liste.push({ text, menge, einheit, preis, netto: runden(menge * preis), satz: 19 });
    }
    objekte.push({ nr: o + 1, name: r.wahl(OBJEKTE), adresse: `${r.wahl(STRASSEN)} ${r.zahl(1, 150)}, ${r.wahl(ORTE).join(' ')}`, liste });
    positionen.push(...liste);
  }
  const s = summen(positionen);
  const nummer = `${r.wahl(['RG', 'RE'])}-${vj}${zwei(vm)}-${String(r.zahl(1, 999)).padStart(3, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const mengeText = (p) => (Number.isInteger(p.menge) ? String(p.menge) : dezimal(p.menge, p.einheit === 'm²' ? 2 : 1));
  const reihen = [];
  for (const o of objekte) {
    reihen.push({ html: `<tr class="objekt"><td colspan="5">Objekt ${o.nr}: ${esc(o.name)}, ${esc(o.adresse)}</td></tr>` });
    for (const p of o.liste) {
      reihen.push({ netto: p.netto, html: `<tr><td>${esc(p.text)}</td><td class="r">${mengeText(p)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
    }
    reihen.push({ html: `<tr class="zs"><td colspan="4">Summe Objekt ${o.nr}</td><td class="r">${betrag(o.liste.reduce((a, p) => a + p.netto, 0))}</td></tr>` });
  }
  const teile = seitenweise(reihen, {
    erste: 18,
    weitere: 30,
    kopf: '<tr><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis €</th><th class="r">Gesamtpreis €</th></tr>',
    uebertrag: (summe) => `<tr class="ue"><td colspan="4">Übertrag</td><td class="r">${betrag(summe)}</td></tr>`,
    vortrag: (summe) => `<tr class="ue"><td colspan="4">Übertrag</td><td class="r">${betrag(summe)}</td></tr>`,
  });
  const erstellt = `${tageNach(d, r.zahl(0, 3))} um ${zwei(r.zahl(5, 21))}:${zwei(r.zahl(0, 59))} Uhr`;
  const stempel = (n) => `<div class="stempel">Seite ${n} von ${teile.length} · erstellt am ${erstellt}</div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Amtsgericht ${esc(ort)} HRB ${r.zahl(1000, 40000)}<br>Geschäftsführer: ${esc(r.wahl(['Dragan Petrović', 'Heike Sander', 'Olaf Kruse']))}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank', 'Deutsche Bank']))}<br>IBAN ${ibanGruppen(konto)}<br>www.${f.kurz}.de</div></div>`;
  const monatName = `${MONATE[vm - 1]} ${vj}`;
  const weitere = teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${stempel(k + 2)}<p class="klein">${esc(kunde)} · Rechnung ${nummer}</p>${t}`).join('');
  const html = seite(
    `body { font-family: 'Liberation Sans', sans-serif; font-size: 8.8pt; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.stempel { position: absolute; left: 25mm; top: 7mm; font-size: 7pt; color: #666; }
.marke { font-size: 17pt; font-weight: bold; color: #00838f; margin-top: 2mm; } .adr { margin-top: 16mm; line-height: 1.4; height: 36mm; width: 85mm; }
.absender { font-size: 6.5pt; color: #555; margin-bottom: 1mm; }
.kasten { position: absolute; right: 20mm; top: 38mm; width: 72mm; border: 1px solid #00838f; padding: 2mm; } .kasten td { padding: 0.4mm 1mm; }
.objekt td { font-weight: bold; background: #e0f2f1; padding-top: 2mm; } .zs td { font-style: italic; border-top: 1px solid #aaa; }
.ue td { font-weight: bold; border-top: 1px solid #000; }`,
    `<div class="blatt">${stempel(1)}
<div class="marke">${esc(f.name)}</div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Objektverwaltung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="kasten"><tr><td>Rechnung-Nr.</td><td>${nummer}</td></tr><tr><td>Datum</td><td>${d.de}</td></tr>
<tr><td>Vertrag</td><td>${r.zahl(100, 999)}/${String(vj).slice(2)}</td></tr><tr><td>Leistungszeitraum</td><td>01.${zwei(vm)}.${vj}–${letzter}.${zwei(vm)}.${vj}</td></tr></table>
<h1>Rechnung Unterhaltsreinigung ${monatName}</h1>
<p>Sehr geehrte Damen und Herren,<br>für die im ${monatName} erbrachten Leistungen berechnen wir vereinbarungsgemäß:</p>
${teile[0]}${weitere}
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>zzgl. USt 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr></table>
<p>Der Betrag ist sofort nach Erhalt ohne Abzug fällig. Bitte geben Sie bei der Zahlung die Rechnungsnummer an.</p>
${fuss}</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'reinigung', beleg };

// A car dealer's invoice for a vehicle sold to a business: the dealer's name
// with its brands' service line at the top, the salesperson and the purchase
// contract at the right; the vehicle described in a box (model, vehicle
// identification number, colour, first registration or "Neufahrzeug",
// mileage); the vehicle and its extras, transfer and number plates in the
// columns "Pos. | Bezeichnung | Menge | Einzelpreis € | USt. | Gesamt €";
// the registration fees paid for the customer as a transitory item without
// VAT; the totals by taxed and untaxed parts, then a down payment and a
// trade-in vehicle deducted from the gross with the rest payable on
// delivery; a footer with register, management and two banks.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';

const HAENDLER = [
  { name: 'Autohaus Feldmann GmbH & Co. KG', kopf: 'Autohaus Feldmann', zeile: 'Verkauf · Service · Teile · Nutzfahrzeuge' },
  { name: 'Nutzfahrzeugzentrum Ehlers GmbH', kopf: 'NFZ EHLERS', zeile: 'Transporter · Lkw bis 7,5 t · Werkstatt' },
  { name: 'Auto Petersen e.K.', kopf: 'Auto Petersen', zeile: 'Ihr Partner für Neu- und Gebrauchtwagen' },
];
const MODELLE = [['Keltra Cargo Kastenwagen L2H2 2,0 Diesel 96 kW', 3199000], ['Varuna Kombi 1,5 TSE 110 kW Business', 2874000],
  ['Keltra Pritsche Doppelkabine 2,0 Diesel 120 kW', 3642000], ['Ostra e-Van 75 kWh Elektro 150 kW', 4189000], ['Varuna SUV Hybrid 1,6 136 kW', 3515000]];
const EXTRAS = [['Anhängerkupplung abnehmbar', 89000], ['Winterkompletträder 16 Zoll', 31900], ['Gummifußmatten, Satz', 6490],
  ['Laderaumverkleidung Holz', 69000], ['Navigationssystem mit Online-Diensten', 129000], ['Sitzheizung vorn', 39000], ['Dachträger Aluminium', 45900]];
const FARBEN = ['Candyweiß', 'Indiumgrau Metallic', 'Tiefschwarz Perleffekt', 'Reflexsilber Metallic'];
const ZEICHEN = 'ABCDEFGHJKLMNPRSTUVWXYZ0123456789';

function beleg(r, i) {
  const h = r.wahl(HAENDLER);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Industriestraße', 'An der Autobahn', 'Gewerbegebiet Ost', 'Ringstraße'])} ${r.zahl(1, 90)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const [modell, preis] = r.wahl(MODELLE);
  const neu = i !== 2;
  let fin = 'W';
  while (fin.length < 17) fin += ZEICHEN[r.zahl(0, ZEICHEN.length - 1)];
  const positionen = [{ text: `${neu ? 'Neufahrzeug' : 'Gebrauchtfahrzeug'} ${modell}`, menge: 1, preis: neu ? preis : Math.round(preis * 0.62 / 100) * 100, satz: 19 }];
  const pool = [...EXTRAS];
  for (let n = [1, 3, 0, 4, 2][i]; n > 0; n--) {
    const [text, p] = pool.splice(r.zahl(0, pool.length - 1), 1)[0];
    positionen.push({ text, menge: text.startsWith('Winter') ? 4 : 1, einheit: 'Stk', preis: p, satz: 19 });
  }
  positionen.push({ text: neu ? 'Überführung und Zulassungsvorbereitung' : 'Fahrzeugaufbereitung und HU/AU neu', menge: 1, preis: r.zahl(49, 99) * 1000, satz: 19 });
  const zulassung = i % 2 === 0;
  if (zulassung) {
    positionen.push({ text: 'Kennzeichenschilder, Satz', menge: 1, einheit: 'Stk', preis: 3950, satz: 19 });
    positionen.push({ text: 'Zulassungsgebühren (durchlaufender Posten)', menge: 1, preis: r.zahl(3000, 4500), satz: 0 });
  }
  for (const p of positionen) p.netto = p.menge * p.preis;
  const vorab = summen(positionen);
  const anzahlung = i === 0 || i === 3 ? r.zahl(2, 8) * 100000 : 0;
  const inzahlung = i === 1 || i === 3 ? r.zahl(40, 180) * 10000 : 0;
  const s = summen(positionen, { abzug: anzahlung + inzahlung });
  const nummer = String(r.zahl(40000000, 49999999));
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: h.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const b19 = s.steuern.find((t) => t.satz === 19);
  const b0 = s.steuern.find((t) => t.satz === 0);
  const zeilen = positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${esc(p.text)}</td><td class="r">${p.menge}${p.einheit ? ` ${p.einheit}` : ''}</td><td class="r">${betrag(p.preis)}</td><td class="r">${p.satz ? `${p.satz} %` : 'ohne'}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  const km = neu ? r.zahl(5, 60) : r.zahl(15000, 98000);
  const html = seite(
    `body { font-family: 'Liberation Sans', sans-serif; font-size: 9pt; }
.kopf { display: flex; justify-content: space-between; align-items: flex-end; border-bottom: 3px solid #333; padding-bottom: 2mm; } .kopf b { font-size: 20pt; font-style: italic; } .kopf span { font-size: 8pt; }
.adr { margin-top: 14mm; line-height: 1.4; height: 34mm; width: 85mm; } .absender { font-size: 6.5pt; margin-bottom: 2mm; }
.info { position: absolute; right: 20mm; top: 40mm; width: 70mm; } .info td { padding: 0.4mm 1mm; }
.fzg { border: 1px solid #333; padding: 2mm 3mm; margin: 3mm 0 4mm 0; display: grid; grid-template-columns: 1fr 1fr; gap: 0.8mm 5mm; font-size: 8.5pt; }
.fzg .ganz { grid-column: 1 / 3; font-weight: bold; } .summen td.r { white-space: nowrap; }`,
    `<div class="blatt">
<div class="kopf"><b>${esc(h.kopf)}</b><span>${esc(h.zeile)}</span></div>
<div class="adr"><div class="absender">${esc(h.name)} - ${esc(strasse)} - ${plz} ${esc(ort)}</div>Firma<br>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="info"><tr><td>Rechnungs-Nr.</td><td class="r">${nummer}</td></tr><tr><td>Rechnungsdatum</td><td class="r">${d.de}</td></tr>
<tr><td>Kaufvertrag vom</td><td class="r">${tageNach(d, -r.zahl(14, 90))}</td></tr><tr><td>Kunden-Nr.</td><td class="r">${r.zahl(100000, 999999)}</td></tr>
<tr><td>Verkäufer</td><td class="r">${esc(r.wahl(['Herr Feldmann', 'Frau Janßen', 'Herr Lüders']))}</td></tr></table>
<h1>Rechnung</h1>
<div class="fzg"><div class="ganz">${esc(modell)}</div><div>Fahrgestell-Nr. (FIN): ${fin}</div><div>Farbe: ${esc(r.wahl(FARBEN))}</div>
<div>Erstzulassung: ${neu ? 'Neufahrzeug' : `${String(r.zahl(1, 12)).padStart(2, '0')}/${r.zahl(2018, 2022)}`}</div><div>Kilometerstand: ${dezimal(km, 0)} km</div>
${zulassung ? `<div>Amtl. Kennzeichen: ${r.wahl(['HH', 'HB', 'UE', 'OL'])}-${r.wahl(['FM', 'EH', 'AP'])} ${r.zahl(100, 9999)}</div><div>Lieferung: ${tageNach(d, 0)}</div>` : ''}</div>
<table><tr><th>Pos.</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">USt.</th><th class="r">Gesamt €</th></tr>${zeilen}</table>
<table class="summen" style="width: 95mm"><tr><td>Summe netto (19 % USt.)</td><td class="r">${betrag(b19.basis)} €</td></tr><tr><td>zzgl. 19 % USt.</td><td class="r">${betrag(b19.steuer)} €</td></tr>
${b0 ? `<tr><td>Durchlaufende Posten (ohne USt.)</td><td class="r">${betrag(b0.basis)} €</td></tr>` : ''}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr>
${anzahlung ? `<tr><td>abzgl. Anzahlung vom ${tageNach(d, -r.zahl(10, 60))}</td><td class="r">-${betrag(anzahlung)} €</td></tr>` : ''}
${inzahlung ? `<tr><td>abzgl. Inzahlungnahme Gebrauchtfahrzeug lt. Ankaufvertrag</td><td class="r">-${betrag(inzahlung)} €</td></tr>` : ''}
${anzahlung || inzahlung ? `<tr><td><b>Restzahlung bei Übergabe</b></td><td class="r"><b>${betrag(s.zahlbetrag)} €</b></td></tr>` : ''}</table>
<p>Der Rechnungsbetrag ist bei Fahrzeugübergabe ohne Abzug fällig. Das Fahrzeug bleibt bis zur vollständigen Bezahlung unser Eigentum. Die Zulassungsgebühren haben wir in Ihrem Namen und für Ihre Rechnung verauslagt.</p>
<div class="fuss"><div>${esc(h.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${h.name.endsWith('e.K.') ? `Inhaber: ${esc(r.wahl(['Jens Petersen', 'Anke Petersen']))}<br>HRA ${r.zahl(1000, 9999)}` : `Geschäftsführung: ${esc(r.wahl(['Uwe Feldmann', 'Sandra Ehlers']))}<br>HR${h.name.includes('KG') ? 'A' : 'B'} ${r.zahl(1000, 30000)}`}, AG ${esc(ort)}<br>USt-IdNr.: ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank']))}<br>IBAN ${ibanGruppen(konto)}</div>
<div>Hausbank Fahrzeugfinanzierung<br>IBAN ${ibanGruppen(iban(r))}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'autohaus', beleg };

// A card-payment provider's monthly fee statement to a merchant: the
// service fees on card turnover free of VAT (in per cent of a printed
// turnover, or per transaction), the terminal, its network and the till
// software at 19 %. A bank's merchant service with a table mixing both kinds
// of row, settled against the payouts; a payment start-up's overview as
// label–value pairs addressed with "du", also kept back from the payouts; a
// terminal network operator billing everything at 19 % by direct debit; an
// online payment gateway by payment method with charge-back fees; and a
// credit for fees charged too high.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, dokument, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const ANBIETER = [
  { name: 'Merkur Händlerservice GmbH', marke: 'Merkur Händlerservice', farbe: '#c62828', datum: 'de', ort: 'Stuttgart', plz: '70174', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'Kassello Payments GmbH', marke: 'kassello', farbe: '#6a1b9a', datum: 'knapp', ort: 'Berlin', plz: '10115', schrift: "'DejaVu Sans', sans-serif" },
  { name: 'TerminalNet Nord GmbH', marke: 'TerminalNet', farbe: '#1565c0', datum: 'jj', ort: 'Hannover', plz: '30159', schrift: "'DejaVu Sans Condensed', 'DejaVu Sans', sans-serif" },
  { name: 'Zahlwerk Online-Payment AG', marke: 'ZAHLWERK', farbe: '#2e7d32', datum: 'iso', ort: 'München', plz: '80335', schrift: "'DejaVu Sans Mono', monospace" },
  { name: 'Payline Kartenservice GmbH', marke: 'Payline', farbe: '#ad6800', datum: 'lang', ort: 'Düsseldorf', plz: '40210', schrift: "'DejaVu Serif', serif" },
];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

function beleg(r, i) {
  const v = ANBIETER[i];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt|Klinikum|Ingenieur|Kanzlei|Architekten|Stadtwerke|Pflegedienst|Immobilien/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const [j, m] = d.iso.split('-').map(Number);
  const vm = m === 1 ? 12 : m - 1;
  const vj = m === 1 ? j - 1 : j;
  const monat = `${MONATE[vm - 1]} ${vj}`;
  const zeitraum = `01.${zwei(vm)}.${vj} – ${new Date(Date.UTC(vj, vm, 0)).getUTCDate()}.${zwei(vm)}.${vj}`;
  const positionen = [];
  const zeilen = [];
  const prozent = (text, umsatz, satzProzent, anzahl, vorzeichen = 1) => {
    const betragC = vorzeichen * Math.round((umsatz * satzProzent) / 100);
    const p = { text, menge: 1, einheit: '', preis: betragC, netto: betragC, satz: 0, umsatz, satzProzent, anzahl };
    positionen.push(p);
    return p;
  };
  const stueck = (text, menge, einheit, preis, satz) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    return p;
  };
  const umsatz = (a, b) => r.zahl(a, b) * 100 + r.zahl(0, 99);
  let mitte;
  let summenHtml;
  let verrechnet = false;
  const mid = `${r.zahl(4500000, 4599999)}${r.zahl(100, 999)}`;
  if (i === 0) {
    const n1 = r.zahl(300, 2400);
    prozent('Entgelt girocard', umsatz(9000, 60000), 0.25, n1);
    const n2 = r.zahl(40, 600);
    prozent('Disagio Visa/Mastercard Consumer', umsatz(2000, 25000), r.wahl([0.89, 0.95, 1.05]), n2);
    if (r.ja(0.7)) prozent('Disagio Visa/Mastercard Business', umsatz(500, 9000), r.wahl([1.89, 2.15]), r.zahl(5, 80));
    stueck('Transaktionsentgelt Kreditkarten', n2, 'Stk.', 5, 0);
    stueck(`Terminalmiete ${r.wahl(['Desk 3500', 'Move 5000 mobil'])}`, r.zahl(1, 3), 'Stk.', r.wahl([1490, 1990, 2490]), 19);
    stueck('Servicepauschale', 1, 'Mon.', 590, 19);
    zeilen.push(...positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${p.anzahl ? dezimal(p.anzahl, 0) : `${dezimal(p.menge, 0)} ${p.einheit}`}</td><td class="r">${p.umsatz ? betrag(p.umsatz) : ''}</td><td class="r">${p.umsatz ? `${dezimal(p.satzProzent, 2)} %` : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td><td class="c">${p.satz ? '19 %' : 'frei'}</td></tr>`));
    mitte = `<p>Vertragsunternehmen-Nr. ${mid} · Abrechnungszeitraum ${zeitraum}</p><table class="pos"><tr><th>Leistung</th><th class="r">Anzahl</th><th class="r">Umsatz EUR</th><th class="r">Satz / Preis</th><th class="r">Entgelt EUR</th><th class="c">USt</th></tr>${zeilen.join('')}</table>`;
    const s = summen(positionen);
    const frei = s.steuern.find((t) => t.satz === 0);
    summenHtml = [['Summe Entgelte netto', betrag(s.netto)], ['davon umsatzsteuerfrei (§ 4 Nr. 8 UStG)', betrag(frei.basis)], ['zzgl. 19 % USt auf ' + betrag(s.steuern[0].basis), betrag(s.steuer)], ['Gesamtbetrag', betrag(s.brutto), 'e'], ['mit Auszahlungen verrechnet', `-${betrag(s.brutto)}`], ['Offener Betrag', '0,00', 'e']];
    verrechnet = true;
  } else if (i === 1) {
    const u = umsatz(3000, 30000);
    const n = r.zahl(200, 1800);
    const p1 = prozent('Transaktionsgebühr Kartenzahlungen', u, r.wahl([0.79, 0.99, 1.39]), n);
    const abo = stueck(`Kassensystem Abo ${r.wahl(['Pro', 'Plus'])}`, 1, '', r.wahl([2900, 4900, 6900]), 19);
    const zus = r.ja(0.6) ? stueck('Zusätzliches Kartenterminal', r.zahl(1, 3), 'Stk', 990, 19) : null;
    const s = summen(positionen);
    mitte = `<p class="gross">Hallo ${esc(kunde)},<br>hier ist deine Gebührenübersicht für ${monat}.</p>
<table class="lv"><tr><td>Kartenzahlungen</td><td>${dezimal(n, 0)}</td></tr><tr><td>Kartenumsatz</td><td>${betrag(u)} €</td></tr><tr><td>${p1.text} (${dezimal(p1.satzProzent, 2)} %)</td><td>${betrag(p1.netto)} €</td></tr><tr><td>${abo.text}</td><td>${betrag(abo.netto)} €</td></tr>${zus ? `<tr><td>${zus.text} (${zus.menge} Stk × ${betrag(zus.preis)} €)</td><td>${betrag(zus.netto)} €</td></tr>` : ''}
<tr class="trenn"><td>Zwischensumme</td><td>${betrag(s.netto)} €</td></tr><tr><td>USt 19 % (auf Abo${zus ? ' und Terminal' : ''})</td><td>${betrag(s.steuer)} €</td></tr><tr class="e"><td>Gesamt</td><td>${betrag(s.brutto)} €</td></tr></table>
<p>Die Transaktionsgebühren sind nach § 4 Nr. 8 UStG umsatzsteuerfrei. Wir haben den Gesamtbetrag bereits von deinen Auszahlungen einbehalten – du musst nichts weiter tun.</p>`;
    summenHtml = [];
    verrechnet = true;
  } else if (i === 2) {
    for (const [text, menge, einheit, preis] of [[`Terminalmiete ${r.wahl(['T 410 stationär', 'M 70 mobil'])}`, r.zahl(1, 4), 'Stk', r.wahl([1950, 2450])], ['Netzbetrieb girocard', r.zahl(400, 3200), 'Trx', r.wahl([4, 6, 8])], ['Mobilfunkkarte (SIM)', r.zahl(0, 2), 'Stk', 390], ['Servicepauschale 24/7-Hotline', 1, 'pauschal', r.wahl([500, 750])], ['Händlerbelege Thermorollen 57 mm', r.zahl(0, 3), 'Karton', 1890]]) {
      if (menge) stueck(text, menge, einheit, preis, 19);
    }
    mitte = `<table class="pos"><tr><th>Leistung</th><th>Zeitraum</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Betrag</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td>${p.text.startsWith('Händler') ? datumsform(tageNach(d, -r.zahl(3, 20)), v.datum) : zeitraum}</td><td class="r">${dezimal(p.menge, 0)}</td><td>${p.einheit}</td><td class="r">${p.preis < 100 ? dezimal(p.preis / 100, 3) : betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    summenHtml = [['Nettobetrag', betrag(s.netto)], ['Umsatzsteuer 19 %', betrag(s.steuer)], ['Rechnungsbetrag', betrag(s.brutto), 'e']];
  } else if (i === 3) {
    for (const [text, a, b, pz] of [['Kreditkarte', 4000, 40000, 1.4], ['PayLater Rechnungskauf', 1000, 15000, 2.49], ['Sofortüberweisung', 500, 8000, 0.9]]) {
      if (text.startsWith('Sofort') && r.ja(0.4)) continue;
      const u = umsatz(a, b);
      prozent(`${text} – Disagio`, u, pz, r.zahl(50, 900));
    }
    const cb = r.zahl(1, 4);
    stueck('Rückbelastungsgebühr (Chargeback)', cb, 'Stk', 1500, 0);
    stueck('Monatliche Grundgebühr Gateway', 1, 'Monat', r.wahl([1900, 3900]), 19);
    const rows = positionen.map((p) => [p.umsatz ? `${p.text} ${dezimal(p.satzProzent, 2)}% von ${betrag(p.umsatz)}` : `${p.text} ${p.menge} ${p.einheit} x ${betrag(p.preis)}`, betrag(p.netto), p.satz ? 'A' : 'B']);
    mitte = `<pre class="mono">Haendler-ID ${mid}   Zeitraum ${zeitraum}\n${'='.repeat(84)}\n${rows.map(([t, b, k]) => `${t.padEnd(66)}${b.padStart(14)}  ${k}`).join('\n')}\n${'='.repeat(84)}\nA = 19 % USt   B = steuerfrei gem. § 4 Nr. 8 UStG</pre>`;
    const s = summen(positionen);
    summenHtml = [['Summe netto', betrag(s.netto)], ['USt 19 % (A)', betrag(s.steuer)], ['Zu zahlen', betrag(s.brutto), 'e']];
  } else {
    const monate = r.zahl(2, 4);
    for (let k = monate; k >= 1; k--) {
      const mm = ((m - 1 - k + 12) % 12) + 1;
      const u = umsatz(2000, 25000);
      prozent(`Korrektur Disagio Visa/Mastercard ${MONATE[mm - 1]}: 1,05 % statt 0,89 % berechnet`, u, 0.16, 0, -1);
    }
    mitte = `<p>Sehr geehrte Damen und Herren,</p><p>bei der Umstellung Ihres Akzeptanzvertrags ${mid} auf den Tarif „Handel Plus“ wurde das Disagio für Kreditkarten versehentlich weiter mit dem alten Satz berechnet. Wir schreiben Ihnen die Differenz gut:</p>
<table class="pos"><tr><th>Leistung</th><th class="r">Umsatz EUR</th><th class="r">Differenz</th><th class="r">Betrag EUR</th></tr>${positionen.map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.umsatz)}</td><td class="r">0,16 %</td><td class="r">${betrag(p.netto)}</td></tr>`).join('')}</table>`;
    const s = summen(positionen);
    summenHtml = [['Gutschriftsbetrag (umsatzsteuerfrei)', betrag(s.brutto), 'e']];
  }
  const s = summen(positionen, { abzug: verrechnet ? summen(positionen).brutto : 0 });
  const nummer = [`EA${vj}${zwei(vm)}-${r.zahl(100000, 999999)}`, `KS-${r.zahl(1000000, 9999999)}`, `${r.zahl(2000000, 2999999)}`, `ZW/${vj}/${r.zahl(10000, 99999)}`, `GS${j}-${r.zahl(10000, 99999)}`][i];
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: v.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const refs = [[['Abrechnungs-Nr.', 'Beleg-Nr.', 'Rechnungsnummer', 'Invoice / Rechnung', 'Gutschrift-Nr.'][i], nummer], ['Datum', datumsform(d, v.datum)], [i === 3 ? 'Händler-ID' : 'Kunden-Nr.', i === 3 ? mid : `${r.zahl(100000, 999999)}`]];
  const titel = ['Entgeltabrechnung Kartenakzeptanz', 'Deine Gebührenübersicht', 'Rechnung', 'Rechnung Zahlungsabwicklung', 'Gutschrift'][i];
  const zahlung = i === 2 ? `Der Rechnungsbetrag wird am ${datumsform(tageNach(d, 7), v.datum)} per SEPA-Lastschrift von Ihrem Konto abgebucht.` : i === 3 ? `Zahlbar innerhalb von 14 Tagen auf das unten genannte Konto.` : i === 4 ? 'Der Betrag wird mit Ihrer nächsten Auszahlung verrechnet.' : i === 0 ? `Die Entgelte wurden mit der Auszahlung vom ${datumsform(tageNach(d, -1), v.datum)} verrechnet.` : '';
  const html = dokument(titel, `body { font-family: ${v.schrift}; font-size: ${i === 3 ? 7.4 : 8.6}pt; } .blatt { padding: 12mm 17mm 30mm 23mm; }
.kopf { display: flex; justify-content: space-between; align-items: center; ${i === 1 ? '' : `border-bottom: 1.5pt solid ${v.farbe}; padding-bottom: 2mm;`} } .kopf b { font-size: ${i === 1 ? 24 : 16}pt; color: ${v.farbe}; ${i === 1 ? 'font-weight: 900; letter-spacing: -0.5pt;' : ''} } .kopf div { font-size: 7pt; text-align: right; }
.oben { display: flex; justify-content: space-between; margin-top: 10mm; } .adr { line-height: 1.45; } .abs { font-size: 6.3pt; color: #666; margin-bottom: 2mm; } .ref td { padding: 0.4mm 1.5mm; }
h1 { font-size: ${i === 1 ? 15 : 12}pt; margin: 8mm 0 3mm; ${i === 1 ? `color: ${v.farbe};` : ''} } .pos th { text-align: left; font-size: 7.4pt; padding: 1mm; border-bottom: 1pt solid ${v.farbe}; background: ${i === 0 ? '#fdecea' : 'none'}; } .pos td { padding: 1mm; border-bottom: 0.4pt solid #ddd; }
.gross { font-size: 10pt; } .lv { width: 120mm; } .lv td { padding: 1.6mm 0; border-bottom: 0.4pt solid #eee; } .lv td:last-child { text-align: right; } .lv .trenn td { border-top: 1pt solid #999; } .lv .e td { font-weight: bold; font-size: 10pt; }
.mono { font-family: 'DejaVu Sans Mono', monospace; font-size: 7pt; } .summen { width: 100mm; margin: 3mm 0 0 auto; } .summen td { padding: 0.7mm 1.5mm; } .summen .e td { font-weight: bold; border-top: 1pt solid #111; }
.fuss { position: absolute; left: 23mm; right: 17mm; bottom: 9mm; font-size: 6.6pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }`,
  `<div class="blatt">
<div class="kopf"><b>${esc(v.marke)}</b><div>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 90)} · ${v.plz} ${esc(v.ort)}<br>${i === 1 ? 'hallo@kassello.example' : `Händlerhotline 0${r.zahl(200, 999)} ${r.zahl(100000, 999999)}`}</div></div>
<div class="oben"><div class="adr"><div class="abs">${esc(v.name)} · ${v.plz} ${esc(v.ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${r.wahl(['70173 Stuttgart', '10178 Berlin', '30159 Hannover', '80331 München', '72764 Reutlingen'])}</div>
<table class="ref" style="width:66mm">${refs.map(([a, b]) => `<tr><td>${a}</td><td>${b}</td></tr>`).join('')}</table></div>
<h1>${titel}${i === 0 || i === 3 ? ` ${monat}` : ''}</h1>
${mitte}
${summenHtml.length ? `<table class="summen">${summenHtml.map(([a, b, k]) => `<tr class="${k ?? ''}"><td>${a}</td><td class="r">${b} €</td></tr>`).join('')}</table>` : ''}
<p>${zahlung}</p>
<div class="fuss"><div>${esc(v.name)}<br>Amtsgericht ${esc(v.ort)} HRB ${r.zahl(10000, 99999)}</div><div>${i === 1 ? 'E-Geld-Institut unter Aufsicht der BaFin' : `Vorstand / GF: ${esc(r.wahl(['Jörg Tiedemann', 'Elif Arslan', 'Dr. Rainer Voß']))}`}<br>USt-IdNr. ${ust}</div><div>${esc(r.wahl(['Landesbank', 'Commerzbank', 'Stadtsparkasse']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`);
  return { html, soll: wahrheit(re) };
}

export default { name: 'kartenzahlung', beleg };

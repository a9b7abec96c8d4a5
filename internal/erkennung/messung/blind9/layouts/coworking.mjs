// A coworking space's monthly invoice to a member firm, as a booking system
// prints it: the brand in lower case with a coloured dot, a thin rule; the
// invoice data in a row of small caption-over-value cells ("Rechnungsnr.",
// "Datum", "Mitglied", "Zeitraum"); the items in a plain table with the VAT
// rate per row and the euro sign in every amount: desks and offices per
// month, the business address with the mail service, meeting rooms by the
// hour with the date and time, printing by pages with prices of three
// decimals, sometimes snacks from the kiosk at 7 %, a desk added in the
// month pro rata by days; sometimes a credit from the deposit account taken
// off; the net, VAT per rate with its base, and the total; the amount drawn
// by direct debit.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, MONATE, netto, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Hafenwerk Coworking GmbH', marke: 'hafenwerk', farbe: '#0097a7' },
  { name: 'Kontor 21 Arbeitswelten UG (haftungsbeschränkt)', marke: 'kontor21', farbe: '#8e44ad' },
  { name: 'Gleisdreieck Space GmbH & Co. KG', marke: 'gleis3eck', farbe: '#e67e22' },
];
const RAEUME = ['Kajüte', 'Leuchtturm', 'Werkbank', 'Salon', 'Bibliothek', 'Dachgarten'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Speicherstadt', 'Alte Gießerei', 'Kontorhausweg', 'Am Güterbahnhof'])} ${r.zahl(1, 30)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const m = Number(d.iso.slice(5, 7));
  const j = d.iso.slice(0, 4);
  const tage = new Date(Date.UTC(Number(j), m, 0)).getUTCDate();
  const zeitraum = `01.${zwei(m)}.${j} – ${tage}.${zwei(m)}.${j}`;
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, satz = 19, nebenbei = '') => {
    const p = { text: nebenbei ? `${text} ${nebenbei}` : text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    const preisText = Number.isInteger(preis) ? betrag(preis) : (preis / 100).toFixed(3).replace('.', ',');
    zeilen.push(`<tr><td>${esc(text)}${nebenbei ? `<div class="neben">${esc(nebenbei)}</div>` : ''}</td><td class="r">${String(menge).replace('.', ',')} ${einheit}</td><td class="r">${preisText} €</td><td class="r">${satz} %</td><td class="r">${betrag(p.netto)} €</td></tr>`);
  };
  const plaetze = [1, 3, 2, 6, 1][i];
  if (i === 3) zeile(`Teambüro ${r.wahl(['A', 'B', 'C'])}${r.zahl(1, 9)} (4 Arbeitsplätze, abschließbar), ${MONATE[m - 1]} ${j}`, 1, 'Monat', r.wahl([149000, 168000]));
  zeile(`Fix Desk, fester Arbeitsplatz, ${MONATE[m - 1]} ${j}`, plaetze, 'Monat', r.wahl([26900, 29000, 31500]));
  if (i === 1 || i === 4) {
    const ab = r.zahl(8, 24);
    zeile(`Flex Desk, anteilig ${zwei(ab)}.${zwei(m)}.–${tage}.${zwei(m)}.${j}`, tage - ab + 1, 'Tage', r.wahl([650, 720]));
  }
  if (r.ja(0.7)) zeile(`Geschäftsadresse mit Postservice (Scan und Weiterleitung)`, 1, 'Monat', r.wahl([3900, 4900]));
  const nMeeting = [2, 4, 1, 7, 0][i];
  for (let n = 0; n < nMeeting; n++) {
    const tag = r.zahl(1, tage);
    const von = r.zahl(8, 15);
    const dauer = r.wahl([1, 1.5, 2, 3, 4]);
    const bis = `${von + Math.floor(dauer)}:${dauer % 1 ? '30' : '00'}`;
    zeile(`Meetingraum „${r.wahl(RAEUME)}“`, dauer, 'Std.', r.wahl([2500, 3500, 4500]), 19, `${zwei(tag)}.${zwei(m)}.${j}, ${von}:00–${bis} Uhr`);
  }
  zeile('Druck/Kopie A4 schwarz-weiß', r.zahl(40, 900), 'Seiten', r.wahl([8, 8.5, 9]));
  if (r.ja(0.6)) zeile('Druck/Kopie A4 Farbe', r.zahl(10, 300), 'Seiten', r.wahl([25, 29.5]));
  if (i === 0 || i === 3) zeile('Snacks und Getränke aus dem Kiosk (lt. Kassenliste)', r.zahl(4, 40), 'Stk.', r.wahl([180, 220, 250]), 7);
  const guthaben = i === 2 ? r.wahl([5000, 10000]) : 0;
  const s = summen(positionen, { abzug: guthaben });
  const nummer = `${f.marke.slice(0, 2).toUpperCase()}-${j}${zwei(m)}-${String(r.zahl(1, 999)).padStart(4, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const mail = `buchhaltung@${f.marke}.de`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust, email: mail }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuerZeilen = s.steuern.map((t) => `<tr><td>USt ${t.satz} % auf ${betrag(t.basis)} €</td><td class="r">${betrag(t.steuer)} €</td></tr>`).join('');
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.6pt; color: #222; } .blatt { padding-top: 14mm; }
.kopf { display: flex; justify-content: space-between; align-items: center; border-bottom: 0.5pt solid #bbb; padding-bottom: 3mm; }
.marke { font-size: 22pt; font-weight: bold; letter-spacing: -0.5px; } .marke span { color: ${f.farbe}; } .web { font-size: 8pt; color: #777; }
.adr { margin-top: 10mm; line-height: 1.45; height: 30mm; } .absender { font-size: 6.5pt; color: #888; margin-bottom: 1.5mm; }
h1 { font-size: 18pt; font-weight: normal; margin: 4mm 0 3mm; } .felder { display: flex; gap: 10mm; margin-bottom: 7mm; }
.felder div { font-size: 9pt; } .felder small { display: block; font-size: 6.5pt; color: #888; text-transform: uppercase; letter-spacing: 0.5px; }
th { font-weight: normal; color: #888; font-size: 7pt; text-transform: uppercase; border-bottom: 0.5pt solid #bbb; } td { border-bottom: 0.3pt solid #eee; }
td.r { white-space: nowrap; } .neben { font-size: 7pt; color: #888; } .summen { width: 85mm; } .summen td { border: none; } .summen .end td { font-weight: bold; font-size: 10pt; border-top: 1px solid #222; }`,
    `<div class="blatt">
<div class="kopf"><div class="marke">${f.marke}<span>.</span></div><div class="web">${f.marke}.de · ${esc(strasse)}, ${plz} ${esc(ort)}</div></div>
<div class="adr"><div class="absender">${esc(f.name)}, ${esc(strasse)}, ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1>
<div class="felder"><div><small>Rechnungsnr.</small>${nummer}</div><div><small>Datum</small>${d.de}</div><div><small>Mitglied</small>M-${r.zahl(100, 999)}</div><div><small>Zeitraum</small>${zeitraum}</div></div>
<table><tr><th>Beschreibung</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">USt</th><th class="r">Betrag</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Zwischensumme (netto)</td><td class="r">${betrag(s.netto)} €</td></tr>${steuerZeilen}
<tr class="end"><td>Gesamt</td><td class="r">${betrag(s.brutto)} €</td></tr>${guthaben ? `<tr><td>Verrechnet mit Guthaben</td><td class="r">-${betrag(guthaben)} €</td></tr><tr class="end"><td>Fällig</td><td class="r">${betrag(s.zahlbetrag)} €</td></tr>` : ''}</table>
<p>Der Betrag wird am ${tageNach(d, 5)} per SEPA-Lastschrift von Ihrem Konto DE•• •••• •••• •••• ${r.zahl(1000, 9999)} eingezogen (Mandat ${f.marke.toUpperCase()}-${r.zahl(100, 999)}).<br>Fragen zur Rechnung? ${mail}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Geschäftsführung: ${esc(r.wahl(['Lea Brandt', 'Jonas Petersen', 'Nils Okafor']))}</div>
<div>Registergericht ${esc(ort)}, ${f.name.includes('KG') ? 'HRA' : 'HRB'} ${r.zahl(1000, 99999)}<br>USt-ID ${ust}<br>Gläubiger-ID DE${r.zahl(10, 99)}ZZZ0000${r.zahl(1000000, 9999999)}</div>
<div>${esc(r.wahl(['GLS Bank', 'Sparkasse', 'N26 Bank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'coworking', beleg };

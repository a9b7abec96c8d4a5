// A translation agency's or a sole translator's invoice: the name and the
// languages in the letterhead, the customer's address without a label, a
// strip of labels over values (invoice number, date, project, your
// reference, language pair); per document translated the text count as the
// translation tool analyses it, words in thousands with a point and prices
// per word with three decimals, matches from the translation memory at a
// share of the price ("Fuzzy-Matches 75–99 %"); certified translations by
// the standard line; proofreading by the hour; a rush surcharge in per cent
// of the translation as a line of its own; a minimum charge. A sole translator
// under the small-business rule charges no VAT and says so.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const BUEROS = [
  { name: 'Lingua Connect Übersetzungen GmbH', kopf: 'LINGUA CONNECT', zeile: 'Fachübersetzungen · Dolmetschen · Lokalisierung' },
  { name: 'Sprachwerk Fachübersetzungen GmbH', kopf: 'Sprachwerk', zeile: 'Technik · Recht · Medizin' },
];
const PERSONEN = [
  { name: 'Katharina Wolff', kopf: 'Katharina Wolff', zeile: 'Dipl.-Übersetzerin · öffentlich bestellt und allgemein beeidigt für Englisch' },
  { name: 'Dr. Jean-Luc Bertrand', kopf: 'Dr. Jean-Luc Bertrand', zeile: 'Übersetzungen Französisch · Deutsch' },
];
const PAARE = ['Deutsch › Englisch', 'Englisch › Deutsch', 'Deutsch › Französisch', 'Deutsch › Polnisch', 'Italienisch › Deutsch'];
const DOKUMENTE = ['Betriebsanleitung Kompressor KX 200', 'Allgemeine Geschäftsbedingungen 2025', 'Produktdatenblätter Serie M',
  'Pressemitteilung Hausmesse', 'Sicherheitsdatenblatt Reiniger R7', 'Website, 14 Seiten (XLIFF)', 'Arbeitsvertrag Muster'];
const URKUNDEN = ['Handelsregisterauszug', 'Geburtsurkunde', 'Abschlusszeugnis', 'Gesellschaftsvertrag'];

function beleg(r, i) {
  const klein = i === 3;
  const b = klein ? r.wahl(PERSONEN) : r.wahl(i === 1 ? PERSONEN : BUEROS);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const paar = r.wahl(PAARE);
  const satz = klein ? 0 : 19;
  const positionen = [];
  const wortpreis = r.wahl([105, 115, 125, 135, 145, 160]); // tenths of a cent
  const posten = (text, menge, einheit, preisMilli, mengeText) => {
    const p = { text, menge, einheit, preis: preisMilli / 10, preisText: String(preisMilli / 1000), netto: runden((menge * preisMilli) / 10), satz, mengeText };
    positionen.push(p);
    return p;
  };
  const dokumente = [...DOKUMENTE];
  for (let n = [1, 2, 1, 1, 3][i]; n > 0; n--) {
    const dok = dokumente.splice(r.zahl(0, dokumente.length - 1), 1)[0];
    const neu = r.zahl(300, 9000);
    if (r.ja(0.5)) {
      posten(`Übersetzung ${dok}, neue Wörter`, neu, 'Wörter', wortpreis);
      posten('Fuzzy-Matches 75–99 % (60 %)', r.zahl(100, 2500), 'Wörter', runden(wortpreis * 0.6));
      posten('100 %-Matches und Wiederholungen (30 %)', r.zahl(100, 3000), 'Wörter', runden(wortpreis * 0.3));
    } else {
      posten(`Übersetzung ${dok}`, neu, 'Wörter', wortpreis);
    }
  }
  if (r.ja(0.5) || i === 3) {
    const urkunde = r.wahl(URKUNDEN);
    posten(`Beglaubigte Übersetzung ${urkunde}`, r.zahl(20, 160), 'Normzeilen', r.wahl([1450, 1550, 1750]));
    posten('Bestätigung der Richtigkeit und Vollständigkeit', 1, 'Stk', 15000);
  }
  if (r.ja(0.4)) posten('Lektorat durch Zweitübersetzer', r.zahl(2, 8) / 2, 'Std.', 58000);
  if (r.ja(0.4) && i !== 3) {
    const prozent = r.wahl([25, 30, 50]);
    const basis = positionen.filter((p) => p.text.startsWith('Übersetzung') || p.text.includes('Matches')).reduce((s, p) => s + p.netto, 0);
    const zuschlag = runden((basis * prozent) / 100);
    positionen.push({ text: `Eilzuschlag ${prozent} % auf die Übersetzung (Lieferung innerhalb von 24 Stunden)`, menge: 1, preis: zuschlag, netto: zuschlag, satz });
  }
  const s = summen(positionen);
  const jahr = d.iso.slice(0, 4);
  const nummer = r.wahl([`${jahr}${String(r.zahl(1, 999)).padStart(3, '0')}`, `Ü-${jahr}-${r.zahl(100, 999)}`, `${r.zahl(1000, 4999)}`]);
  const konto = iban(r);
  const ust = klein ? '' : ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: b.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const menge = (p) => (Number.isInteger(p.menge) ? dezimal(p.menge, 0) : dezimal(p.menge, 1));
  const preis = (p) => (p.preisText && p.einheit !== 'Std.' && p.einheit !== 'Stk' && p.preisText.split('.')[1]?.length > 2 ? dezimal(Number(p.preisText), 3) : betrag(p.preis));
  const zeilen = positionen.map((p, k) => `<tr><td>${k + 1}</td><td>${esc(p.text)}</td><td class="r">${menge(p)}</td><td>${p.einheit ?? ''}</td><td class="r">${preis(p)}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  // Prices the e-invoice carries: three decimals where printed so.
  for (const p of positionen) if (p.preisText && !(p.preisText.split('.')[1]?.length > 2)) delete p.preisText;
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.8pt; }
.kopf { border-bottom: 3px solid #2e7d32; padding-bottom: 3mm; } .kopf b { font-size: 18pt; color: #2e7d32; } .kopf div { font-size: 8pt; }
.adr { margin-top: 14mm; height: 34mm; line-height: 1.4; } .absender { font-size: 6.5pt; color: #666; }
.streifen { margin: 4mm 0 6mm 0; } .streifen td { font-size: 7.5pt; color: #555; padding: 0 2mm 0 0; } .streifen tr + tr td { font-size: 9pt; color: #000; }`,
    `<div class="blatt">
<div class="kopf"><b>${esc(b.kopf)}</b><div>${esc(b.zeile)}</div></div>
<div class="adr"><div class="absender">${esc(b.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Marketing', 'Rechtsabteilung', 'Technische Dokumentation']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung</h1>
<table class="streifen"><tr><td>Rechnungsnummer</td><td>Rechnungsdatum</td><td>Projekt</td><td>Ihr Zeichen</td><td>Sprachrichtung</td></tr>
<tr><td>${nummer}</td><td>${d.de}</td><td>P${r.zahl(10000, 99999)}</td><td>${esc(r.wahl(['TD/kr', 'Frau Adler', 'Bestellung vom ' + tageNach(d, -r.zahl(5, 30))]))}</td><td>${paar}</td></tr></table>
<p>Für die am ${tageNach(d, -r.zahl(0, 5))} gelieferten Übersetzungen berechne${klein || i === 1 ? ' ich' : 'n wir'} Ihnen:</p>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Preis/Einheit €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen">${klein
    ? `<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr>`
    : `<tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)} €</td></tr><tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(s.steuer)} €</td></tr><tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(s.brutto)} €</b></td></tr>`}</table>
${klein ? '<p>Gemäß § 19 UStG wird keine Umsatzsteuer berechnet.</p>' : ''}
<p>Zahlbar bis ${tageNach(d, 14)} ohne Abzug. Eine Normzeile umfasst 55 Anschläge einschließlich Leerzeichen.</p>
<div class="fuss"><div>${esc(b.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}</div>
<div>${ust ? `USt-IdNr. ${ust}` : `Steuernummer ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}`}<br>${b.name.includes('GmbH') ? `HRB ${r.zahl(1000, 99999)}, Amtsgericht ${esc(ort)}` : 'Mitglied im Fachverband'}</div>
<div>${esc(r.wahl(['GLS Bank', 'Sparkasse', 'ING']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'uebersetzung', beleg };

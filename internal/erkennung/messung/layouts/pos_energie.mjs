import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { neuSummieren, genau, tausender, sollGenau } from './pos_hilfe.mjs';

// An energy supplier's yearly statement: the meter with its old and new
// reading and the consumption above the items; the table "Zeitraum |
// Bezeichnung | Menge | Preis | Betrag" whose energy price is in cent per
// kilowatt hour ("33,96 ct/kWh"), split at a change of price, the consumption
// with a thousands point ("1.929 kWh"), the standing charge per month
// ("11,90 €/Monat"); then the net sum, the VAT, the gross amount and the
// monthly instalments already paid, the rest as the amount due.
const TAG = (t, m, j) => `${String(t).padStart(2, '0')}.${String(m).padStart(2, '0')}.${j}`;

function anpassen(re, r) {
  const jahr = Number(re.datum.iso.slice(0, 4)) - 1;
  const wechsel = r.ja(0.5);
  const verbrauch = r.zahl(1200, 9800);
  const teil = wechsel ? runden((verbrauch * r.zahl(40, 60)) / 100) : verbrauch;
  const zeitraeume = wechsel ? [[`01.01.${jahr}`, `30.06.${jahr}`, teil, 6], [`01.07.${jahr}`, `31.12.${jahr}`, verbrauch - teil, 6]]
    : [[`01.01.${jahr}`, `31.12.${jahr}`, verbrauch, 12]];
  const positionen = [];
  // Energy prices in hundredths of a cent per kWh, standing charges in cents per month.
  for (const [von, bis, kwh, monate] of zeitraeume) {
    const ct = r.zahl(2400, 4200);
    positionen.push({ zeitraum: `${von} – ${bis}`, text: 'Arbeitspreis', einheit: 'kWh', menge: kwh, ct, netto: runden((kwh * ct) / 100), einzelpreis: genau(ct, 4) });
    const monat = r.zahl(800, 1590);
    positionen.push({ zeitraum: `${von} – ${bis}`, text: 'Grundpreis', einheit: 'Monat', menge: monate, preis: monat, netto: monate * monat });
  }
  if (r.ja(0.6)) {
    const monat = r.zahl(150, 600);
    positionen.push({ zeitraum: `01.01.${jahr} – 31.12.${jahr}`, text: 'Entgelt Messstellenbetrieb', einheit: 'Monat', menge: 12, preis: monat, netto: 12 * monat });
  }
  positionen.forEach((p, i) => {
    p.nr = String(i + 1);
    p.satz = 19;
  });
  re.positionen = positionen;
  neuSummieren(re);
  re.abschlag = Math.max(100, Math.floor((re.brutto * r.zahl(80, 95)) / 100 / 11 / 500) * 500);
  re.zahlbetrag = re.brutto - 11 * re.abschlag;
  re.zaehler = { nummer: `1ESY${r.zahl(1000000, 9999999)}`, alt: r.zahl(10000, 60000) };
  re.jahr = jahr;
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const preis = (p) => (p.ct !== undefined ? `${genau(p.ct, 2).replace('.', ',')} ct/kWh` : `${betrag(p.preis)} €/Monat`);
  const mengeText = (p) => (p.einheit === 'kWh' ? `${tausender(p.menge)} kWh` : `${p.menge} ${p.menge === 1 ? 'Monat' : 'Monate'}`);
  const zeilen = re.positionen
    .map((p) => `<tr><td class="klein">${p.zeitraum}</td><td>${esc(p.text)}</td><td class="r">${mengeText(p)}</td><td class="r">${preis(p)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const verbrauch = re.positionen.filter((p) => p.einheit === 'kWh').reduce((s, p) => s + p.menge, 0);
  const z = re.zaehler;
  const nachzahlung = re.zahlbetrag >= 0;
  return seite(
    `.kasten { border: 1px solid #888; padding: 2mm 3mm; margin: 4mm 0; } .kasten td { padding: 0.4mm 2mm; }
     .liste th { background: #e6eef5; } .adr { margin: 14mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:17pt;font-weight:bold;color:#1a4f7a">${esc(v.name)}</div>
<div class="klein" style="text-align:right">${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Kundenservice 0800 ${r.zahl(100000, 999999)}</div></div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Jahresabrechnung Strom ${re.jahr}</h1>
<table style="width:auto"><tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr>
<tr><td>Vertragskonto</td><td>${re.kundennummer}</td></tr><tr><td>Tarif</td><td>${r.wahl(['Gewerbestrom Plus', 'Business Strom 24', 'Strom Klassik Gewerbe'])}</td></tr></table>
<div class="kasten"><b>Ihr Verbrauch</b>
<table style="width:auto"><tr><th>Zähler-Nr.</th><th>Ablesedatum</th><th class="r">Zählerstand alt</th><th class="r">Zählerstand neu</th><th class="r">Verbrauch</th></tr>
<tr><td>${z.nummer}</td><td>${TAG(31, 12, re.jahr)}</td><td class="r">${tausender(z.alt)}</td><td class="r">${tausender(z.alt + verbrauch)}</td><td class="r">${tausender(verbrauch)} kWh</td></tr></table></div>
<table class="liste"><tr><th>Zeitraum</th><th>Bezeichnung</th><th class="r">Menge</th><th class="r">Preis</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:125mm">
<tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag brutto</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
<tr><td>abzüglich geleistete Abschläge (11 × ${betrag(re.abschlag)} €)</td><td class="r">-${betrag(11 * re.abschlag)} €</td></tr>
<tr><td><b>${nachzahlung ? 'Nachzahlung' : 'Guthaben'}</b></td><td class="r"><b>${betrag(Math.abs(re.zahlbetrag))} €</b></td></tr>
</table>
<p>${nachzahlung ? `Den Betrag von ${betrag(re.zahlbetrag)} € buchen wir von Ihrem Konto ab.` : 'Das Guthaben erstatten wir Ihnen.'} Ihr neuer monatlicher Abschlag beträgt ${betrag(Math.ceil(re.brutto / 12 / 100) * 100)} €.</p>
<div class="fuss"><div>${esc(v.name)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : ''}</div><div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div></div>
</div>`,
  );
}

export default { name: 'pos_energie', html, soll: sollGenau, anpassen, nummer: (r) => `${r.zahl(300000000, 399999999)}`, satz: { anzahl: [1, 1], art: 'leistung' } };

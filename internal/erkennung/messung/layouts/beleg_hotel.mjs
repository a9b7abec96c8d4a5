import { betrag, esc, ibanGruppen, seite, runden } from './grund.mjs';
import { sollGenau } from './pos_hilfe.mjs';
import { bruttoPositionen } from './beleg_hilfe.mjs';

// A hotel's folio for a business guest: the house at the top, the company
// under "Rechnungsanschrift", the folio number and stay over the table;
// every posting priced with VAT ("Datum | Leistung | Anzahl | Preis | Betrag
// €"), the local levy on the overnight stays as a percentage of the room
// price outside VAT; under the postings the VAT by rate (rate | net | VAT |
// gross, the levy as a row of 0 %), the total, the card payment and a
// balance of 0,00.
const HAEUSER = [['Hotel am Stadtpark', 'Stadtpark Hotel GmbH'], ['Ringhotel Zur Post', 'Zur Post Hotelbetrieb GmbH & Co. KG'],
  ['Business Inn Messe', 'Messe Inn Betriebs GmbH'], ['Hotel Alte Mühle', 'Alte Mühle Gastronomie GmbH']];
const ABGABE = [['Beherbergungsabgabe', 5], ['City Tax', 5], ['Kulturförderabgabe', 7.5]];
const EXTRA = [['Frühstück', 1950, 19], ['Parkgarage', 1500, 19], ['Minibar', 650, 19], ['Wäscheservice', 1200, 19]];

const tag = (iso, minus) => {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() - minus);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.`;
};

function anpassen(re, r) {
  const [haus, firma] = r.wahl(HAEUSER);
  re.haus = haus;
  re.verkaeufer.name = firma;
  const naechte = r.zahl(1, 4);
  const zimmer = r.zahl(7900, 18900);
  const [abgabe, prozent] = r.wahl(ABGABE);
  re.positionen = [{ text: 'Übernachtung Einzelzimmer', tag: tag(re.datum.iso, naechte), menge: naechte, bruttoPreis: zimmer, satz: 7 }];
  for (const [text, preis, satz] of EXTRA) {
    if (r.ja(0.5)) re.positionen.push({ text, tag: tag(re.datum.iso, r.zahl(1, naechte)), menge: text === 'Frühstück' ? naechte : r.zahl(1, 2), bruttoPreis: preis, satz });
  }
  const levy = runden((zimmer * prozent) / 100);
  re.positionen.push({ text: `${abgabe} ${String(prozent).replace('.', ',')} %`, tag: tag(re.datum.iso, 0), menge: naechte, bruttoPreis: levy, satz: null });
  re.positionen.forEach((p, i) => { p.nr = String(i + 1); p.brutto = p.menge * p.bruttoPreis; p.einheit = ''; });
  bruttoPositionen(re);
  re.zahlbetrag = 0;
  re.karte = r.wahl(['Visa', 'Mastercard', 'EC-Karte', 'American Express']);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.tag}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${betrag(p.bruttoPreis)}</td><td class="r">${betrag(p.brutto)}</td></tr>`)
    .join('');
  const steuer = re.steuern
    .map((s) => `<tr><td>${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.brutto)}</td></tr>`)
    .join('');
  const nummer = r.wahl(['Folio', 'Folio-Nr.', 'Rechnungs-/Belegnummer']);
  return seite(
    `.haus { text-align: center; font-size: 18pt; letter-spacing: 1px; } .unter { text-align: center; font-size: 7.5pt; margin-bottom: 10mm; }
     .mwst { width: 110mm; margin: 4mm 0 0 auto; } .mwst td, .mwst th { padding: 0.6mm 1.5mm; }`,
    `<div class="blatt">
<div class="haus">${esc(re.haus)}</div>
<div class="unter">${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div style="display:flex;justify-content:space-between;margin-bottom:8mm">
<div><span class="klein">Rechnungsanschrift</span><br>${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<table style="width:72mm"><tr><td>${nummer}</td><td>${re.nummer}</td></tr><tr><td>Datum</td><td>${re.datum.de}</td></tr>
<tr><td>Zimmer</td><td>${r.zahl(101, 512)}</td></tr><tr><td>Gast</td><td>${esc(r.wahl(['Jana Roth', 'Tobias Wendt', 'Sophie Adler']))}</td></tr></table></div>
<h1>Rechnung</h1>
<table><tr><th>Datum</th><th>Leistung</th><th class="r">Anzahl</th><th class="r">Preis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="mwst"><tr><th>MwSt.</th><th class="r">Netto</th><th class="r">MwSt.</th><th class="r">Brutto</th></tr>${steuer}</table>
<table class="summen" style="width:100mm"><tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>
<tr><td>Zahlung ${re.karte}</td><td class="r">-${betrag(re.brutto)} €</td></tr>
<tr><td>Saldo</td><td class="r">0,00 €</td></tr></table>
<p class="klein">Die Abgabe auf Übernachtungen ist nicht umsatzsteuerbar. Vielen Dank für Ihren Aufenthalt.</p>
<div class="fuss"><div>${esc(v.name)}<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `St.-Nr. ${v.steuernummer}`}</div>
<div>${esc(re.bank)}<br>IBAN ${ibanGruppen(re.iban)}</div></div>
</div>`,
  );
}

export default { name: 'beleg_hotel', html, soll: sollGenau, anpassen, einheit: false, nummer: (r) => String(r.zahl(100000, 999999)), satz: { anzahl: [1, 1], art: 'leistung' } };

import { betrag, esc, seite } from './grund.mjs';
import { sollGenau } from './pos_hilfe.mjs';
import { bruttoPositionen } from './beleg_hilfe.mjs';

// A restaurant's receipt for a business meal: the house and its address, the
// receipt's number and table, the dishes and drinks priced with VAT with the
// count before the text ("2 x Tagesgericht … 27,80 B"), the total, the tip
// the guest added and the card payment of both, the VAT by key (key | rate |
// net | VAT | gross) and the form for the business meal left blank for the host. No buyer is
// named (a small amount).
const HAEUSER = [['Gasthaus Zum Anker', 'Anker Gastronomie GmbH'], ['Trattoria Bella Vista', 'Bella Vista Gastro GmbH'],
  ['Brauhaus am Markt', 'Brauhaus am Markt GmbH & Co. KG'], ['Restaurant Lindenhof', 'Lindenhof Betriebs GmbH']];
const KARTE = [['Tagesgericht', 1390, 7], ['Rinderroulade mit Rotkohl', 2150, 7], ['Caesar Salad', 1450, 7],
  ['Wiener Schnitzel', 2390, 7], ['Espresso', 280, 7], ['Mineralwasser 0,75 l', 690, 19], ['Pils 0,4 l', 480, 19],
  ['Apfelschorle 0,4 l', 420, 19], ['Hauswein rot 0,2 l', 720, 19], ['Dessert des Tages', 850, 7]];

function anpassen(re, r) {
  const [haus, firma] = r.wahl(HAEUSER);
  re.haus = haus;
  re.verkaeufer.name = firma;
  const karte = [...KARTE];
  re.positionen = [];
  for (let n = r.zahl(2, 6); n > 0; n--) {
    const [text, preis, satz] = karte.splice(r.zahl(0, karte.length - 1), 1)[0];
    const menge = r.zahl(1, 4);
    re.positionen.push({ nr: String(re.positionen.length + 1), text, einheit: '', menge, bruttoPreis: preis, brutto: menge * preis, satz });
  }
  bruttoPositionen(re);
  re.trinkgeld = r.wahl([200, 300, 500, 1000]);
  re.kaeufer.name = '';
  re.iban = '';
  re.zahlbetrag = 0;
}

function html(re, r) {
  const v = re.verkaeufer;
  const schluessel = (satz) => (satz === 19 ? 'A' : 'B');
  const zeilen = re.positionen
    .map((p) => `<tr><td>${p.menge} x</td><td>${esc(p.text)}</td><td class="r">${betrag(p.bruttoPreis)}</td><td class="r">${betrag(p.brutto)} ${schluessel(p.satz)}</td></tr>`)
    .join('');
  const steuer = re.steuern
    .map((s) => `<tr><td>${schluessel(s.satz)}</td><td class="r">${s.satz} %</td><td class="r">${betrag(s.basis)}</td><td class="r">${betrag(s.steuer)}</td><td class="r">${betrag(s.brutto)}</td></tr>`)
    .join('');
  return seite(
    `.bon { width: 95mm; margin: 12mm auto; font-size: 8.5pt; } .bon td, .bon th { padding: 0.4mm 1mm; }
     .m { text-align: center; } .strich { border-top: 1px solid #444; margin: 2mm 0; } .feld { border-bottom: 1px solid #999; height: 5mm; }`,
    `<div class="bon">
<div class="m"><b style="font-size:13pt">${esc(re.haus)}</b><br>${esc(v.name)}<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}<br>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `Steuernummer ${v.steuernummer}`}</div>
<div class="strich"></div>
<table><tr><td>Rechnung Nr. ${re.nummer}</td><td class="r">Tisch ${r.zahl(1, 40)}</td></tr>
<tr><td>${re.datum.de} ${String(r.zahl(11, 22)).padStart(2, '0')}:${String(r.zahl(0, 59)).padStart(2, '0')}</td><td class="r">Bedienung: ${r.wahl(['Anna', 'Marco', 'Lena', 'Kemal'])}</td></tr></table>
<div class="strich"></div>
<table>${zeilen}</table>
<div class="strich"></div>
<table><tr><td><b>Gesamt EUR</b></td><td class="r"><b>${betrag(re.brutto)}</b></td></tr>
<tr><td>Trinkgeld</td><td class="r">${betrag(re.trinkgeld)}</td></tr>
<tr><td>Bezahlt ${r.wahl(['Kreditkarte', 'EC-Karte'])}</td><td class="r">${betrag(re.brutto + re.trinkgeld)}</td></tr></table>
<div class="strich"></div>
<div>A = 19 % MwSt., B = 7 % MwSt.</div>
<table><tr><th>Schl.</th><th class="r">Satz</th><th class="r">Netto</th><th class="r">MwSt.</th><th class="r">Brutto</th></tr>${steuer}</table>
<div class="strich"></div>
<div class="klein">Bewirtungsbeleg – Angaben zum Nachweis der Bewirtungsaufwendungen</div>
<table><tr><td style="width:35mm">Bewirtende Firma</td><td class="feld"></td></tr>
<tr><td>Bewirtete Personen</td><td class="feld"></td></tr><tr><td>Anlass der Bewirtung</td><td class="feld"></td></tr>
<tr><td>Ort, Datum, Unterschrift</td><td class="feld"></td></tr></table>
</div>`,
  );
}

export default { name: 'beleg_restaurant', html, soll: sollGenau, anpassen, einheit: false, nummer: (r) => `${r.zahl(1, 9)}-${r.zahl(10000, 99999)}`, satz: { anzahl: [1, 1], art: 'leistung' } };

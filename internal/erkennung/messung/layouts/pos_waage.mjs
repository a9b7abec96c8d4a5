import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei, tausender } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A scrap dealer billing by the weighbridge: "Wiegeschein | Sorte | Brutto
// kg | Tara kg | Netto t | Preis €/t | Betrag €", the gross and tare weights
// with a thousands point ("24.380"), the net weight in tonnes to three
// decimals ("12,477"), the container flat without weights. Half of the
// invoices print only the net weight.
const SORTEN = [['Mischschrott Sorte 2/8', 18000, 26000], ['Stahlschrott E3', 21000, 29000], ['Kupferkabel blank', 520000, 690000], ['Aluminium Profile', 98000, 139000], ['Späne Grauguss', 9000, 15000]];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, von, bis] = r.wahl(SORTEN);
    const netto = r.zahl(400, 24000);
    const tara = r.zahl(8000, 14000);
    const preis = r.zahl(von / 10, bis / 10) * 10;
    // The quantity in tonnes to three decimals, the amount from the kilograms.
    re.positionen.push(Object.assign(posten({ text, menge: netto / 1000, einheit: 't', preis, satz: 19, netto: runden((netto * preis) / 1000) }), { kg: netto, tara, schein: r.zahl(10000, 99999) }));
  }
  if (r.ja(0.6)) re.positionen.push(Object.assign(posten({ text: 'Containerstellung Abrollcontainer 30 m³', menge: 1, preis: r.zahl(6, 16) * 1000, satz: 19 }), { pauschal: true }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const brutto = r.ja(0.5);
  const t = (kg) => `${Math.floor(kg / 1000)},${String(kg % 1000).padStart(3, '0')}`;
  const zeilen = re.positionen
    .map((p) => (p.pauschal
      ? `<tr><td></td><td>${esc(p.text)}</td>${brutto ? '<td></td><td></td>' : ''}<td></td><td></td><td class="r">${betrag(p.netto)}</td></tr>`
      : `<tr><td>${p.schein}</td><td>${esc(p.text)}</td>${brutto ? `<td class="r">${tausender(p.kg + p.tara)}</td><td class="r">${tausender(p.tara)}</td>` : ''}<td class="r">${t(p.kg)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`))
    .join('');
  return seite(
    `${ZAHLEN}.adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="font-size:15pt"><b>${esc(v.name)}</b></div><div class="klein">Schrott · Metalle · Containerdienst · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1>
<p>Datum ${re.datum.de} · Kunde ${re.kundennummer} · Anlieferung Waage 1</p>
<table><tr><th>Wiegeschein</th><th>Sorte</th>${brutto ? '<th class="r">Brutto kg</th><th class="r">Tara kg</th>' : ''}<th class="r">Netto t</th><th class="r">Preis €/t</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % USt</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb 10 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_waage', html, soll: sollFrei, anpassen, nummer: (r) => `S${r.zahl(240000, 269999)}`, satz: { anzahl: [1, 5], art: 'waren' } };

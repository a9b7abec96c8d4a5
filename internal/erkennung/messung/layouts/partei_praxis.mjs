import { betrag, esc, ibanGruppen, menge, PERSONEN, seite, summenBlock, vermerkt } from './grund.mjs';

// A practice's or office's fee note: no return line over the window, the
// patient's or client's address at the left, the practice's own address block
// at the right (a person's name with a title, the trade under it, street,
// town, telephone); the title names the kind of invoice ("Honorarrechnung",
// "Sammelrechnung", …) with the number behind it, and the footer repeats the
// name with the tax number and the bank.
const PRAXEN = [
  ['Dr. med. vet. Sabine Adler', 'Fachtierärztin für Kleintiere'],
  ['Dr. med. dent. Felix Hartung', 'Zahnarzt'],
  ['Dipl.-Ing. Miriam Schäfer', 'Architektin'],
  ['Dr. rer. pol. Tobias Wendt', 'Steuerberater'],
  ['Praxis für Physiotherapie Lukas Brenner', 'Krankengymnastik · Manuelle Therapie'],
];
const TITEL = ['Honorarrechnung', 'Sammelrechnung', 'Mietrechnung', 'Rechnung/Lieferschein'];
const ANREDE = ['Herrn', 'Frau', ''];

function anpassen(re, r) {
  const [name, beruf] = r.wahl(PRAXEN);
  re.verkaeufer.name = name;
  re.beruf = beruf;
  let kunde = r.wahl(PERSONEN);
  while (name.endsWith(kunde)) kunde = r.wahl(PERSONEN);
  re.kaeufer.name = kunde;
  re.anrede = r.wahl(ANREDE);
  re.titel = r.wahl(TITEL);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const telefon = vermerkt(re, 'telefon', `0${r.zahl(30, 999)}/${r.zahl(10000, 999999)}`);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  return seite(
    `.oben { display: flex; justify-content: space-between; height: 62mm; margin-top: 12mm; }
     .fenster { margin-top: 16mm; }
     .absender { text-align: right; font-size: 8.5pt; line-height: 1.45; }
     .absender b { font-size: 11pt; }
     .datum { text-align: right; margin-bottom: 6mm; }`,
    `<div class="blatt">
<div class="oben">
<div class="fenster">${re.anrede ? `${re.anrede}<br>` : ''}${esc(k.name)}<br>${esc(k.strasse)}<br>${k.plz} ${esc(k.ort)}</div>
<div class="absender"><b>${esc(v.name)}</b><br>${esc(re.beruf)}<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}<br>Telefon ${telefon}</div>
</div>
<div class="datum">${esc(v.ort)}, den ${re.datum.de}</div>
<h1>${re.titel} Nr. ${re.nummer}</h1>
<table><tr><th>Leistung</th><th class="r">Anzahl</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">Betrag €</th></tr>${zeilen}</table>
${summenBlock(re, { netto: 'Summe netto', brutto: 'Rechnungsbetrag', ust: (s) => `zzgl. ${s} % USt.` })}
<p>Bitte überweisen Sie den Betrag unter Angabe der Rechnungsnummer.</p>
<div class="fuss">
<div>${esc(v.name)}<br>${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}</div>
<div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : `Steuernummer ${v.steuernummer}`}</div>
<div>${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)}</div>
</div>
</div>`,
  );
}

export default {
  name: 'partei_praxis',
  html,
  anpassen,
  nummer: (r) => `${r.zahl(2022, 2025)}/${r.zahl(100, 999)}`,
  satz: { anzahl: [1, 4], art: 'leistung' },
};

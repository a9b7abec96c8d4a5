import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { neuSummieren, sollGenau } from './pos_hilfe.mjs';

// A veterinary laboratory's invoice to a practice, by the fee schedule:
// "Datum | GOT-Nr. | Leistung | Anzahl | Einfachsatz € | Faktor | Betrag €",
// the fee of one service the single rate times the factor (1,0 to 3,0),
// printed nowhere; the patient and its owner named above the items.
const LEISTUNGEN = [
  ['Blutbild, groß (Hämatologie)', '520', 962], ['Organprofil Niere', '524', 1150], ['Schilddrüsenwert T4', '530', 1924],
  ['Parasitologische Kotuntersuchung', '545', 770], ['Harnstatus mit Sediment', '548', 866], ['Blutgasanalyse', '552', 2309],
  ['Bakteriologische Untersuchung mit Antibiogramm', '560', 2694], ['Versandpauschale Probenmaterial', '900', 580],
];
const FAKTOREN = [10, 15, 20, 23, 25, 30];

function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = Array.from({ length: anzahl }, (_, i) => {
    const [text, got, satz] = r.wahl(LEISTUNGEN);
    const faktor = r.wahl(FAKTOREN);
    const menge = r.ja(0.7) ? 1 : r.zahl(2, 4);
    // The fee of one service in hundredths of a cent: single rate × factor;
    // no unit price is printed, so the truth has none.
    const gebuehr = satz * faktor * 10;
    return { nr: String(i + 1), got, text, einheit: 'Stk', menge, satzCent: satz, faktor, tag: r.zahl(1, 28),
      netto: runden((menge * gebuehr) / 100), satz: 19, einzelpreis: '' };
  });
  neuSummieren(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = re.datum.de.slice(3);
  const zeilen = re.positionen
    .map((p) => `<tr><td>${String(p.tag).padStart(2, '0')}.${monat.slice(0, 3)}</td><td>${p.got}</td><td>${esc(p.text)}</td><td class="r">${p.menge}</td><td class="r">${betrag(p.satzCent)}</td><td class="r">${(p.faktor / 10).toFixed(1).replace('.', ',')}</td><td class="r">${betrag(p.netto)}</td></tr>`)
    .join('');
  const tier = r.wahl(['Hund „Bella“', 'Katze „Minka“', 'Pferd „Fiete“', 'Hund „Bruno“']);
  return seite(
    `.adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:15pt;font-weight:bold">${esc(v.name)}</div>
<div class="klein" style="text-align:right">Veterinärmedizinisches Labor<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr"><span class="klein">${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</span><br>${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<table style="width:auto"><tr><td>Rechnungsnummer</td><td>${re.nummer}</td></tr><tr><td>Rechnungsdatum</td><td>${re.datum.de}</td></tr>
<tr><td>Einsender-Nr.</td><td>${re.kundennummer}</td></tr><tr><td>Patient</td><td>${tier}, Besitzer: ${r.wahl(['Meier', 'Schulz', 'Yilmaz', 'Krause'])}</td></tr></table><br>
<table><tr><th>Datum</th><th>GOT-Nr.</th><th>Leistung</th><th class="r">Anzahl</th><th class="r">Einfachsatz €</th><th class="r">Faktor</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % USt</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_labor', html, soll: sollGenau, anpassen, einheit: false, nummer: (r) => `L-${r.zahl(100000, 999999)}`, satz: { anzahl: [2, 9], art: 'leistung' } };

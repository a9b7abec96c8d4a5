import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A payroll bureau billing by statements: "Leistung | Monat | Betrag €", the
// count, unit and price written into the text ("Lohnabrechnungen, 84
// Abrechnungen à 14,00 €"), consultations in half hours ("6 halbe Std. à
// 40,00 €") or as two factors whose product is billed ("Schulung, 4 × 2 Std.
// à 55,00 €"); the annual reports flat without a quantity.
function anpassen(re, r) {
  const anzahl = re.positionen.length;
  re.positionen = [posten({ text: 'Lohn- und Gehaltsabrechnungen', menge: r.zahl(8, 140), einheit: 'Abrechnungen', preis: r.zahl(24, 36) * 50, satz: 19, form: 'a' })];
  for (let i = 1; i < anzahl; i++) {
    const art = r.wahl(['beratung', 'schulung', 'meldung', 'bescheinigung']);
    if (art === 'beratung') re.positionen.push(posten({ text: 'Beratung Sozialversicherung', menge: r.zahl(1, 8), einheit: 'halbe Std.', preis: r.zahl(7, 10) * 500, satz: 19, form: 'a' }));
    else if (art === 'schulung') {
      const tage = r.zahl(2, 5);
      const std = r.zahl(2, 4);
      re.positionen.push(posten({ text: 'Schulung Zeiterfassung', menge: tage * std, einheit: 'Std.', preis: r.zahl(9, 13) * 500, satz: 19, form: 'x', tage, std }));
    } else if (art === 'meldung') re.positionen.push(posten({ text: 'Jahresmeldungen und Lohnsteuerbescheinigungen', menge: 1, preis: r.zahl(8, 30) * 1000, satz: 19, form: 'p' }));
    else re.positionen.push(posten({ text: 'Bescheinigungen für Arbeitsagentur', menge: r.zahl(1, 6), einheit: 'Stück', preis: runden(r.zahl(25, 45) * 100), satz: 19, form: 'a' }));
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const monat = `${re.datum.de.slice(3)}`;
  const mal = r.wahl(['×', 'x']);
  const text = (p) => {
    if (p.form === 'p') return esc(p.text);
    if (p.form === 'x') return `${esc(p.text)}, ${p.tage} ${mal} ${p.std} ${p.einheit} à ${betrag(p.preis)} €`;
    return `${esc(p.text)}, ${p.menge} ${esc(p.einheit)} à ${betrag(p.preis)} €`;
  };
  const zeilen = re.positionen.map((p) => `<tr><td>${text(p)}</td><td>${monat}</td><td class="r">${betrag(p.netto)}</td></tr>`).join('');
  return seite(
    `${ZAHLEN}.adr { margin: 14mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="font-size:15pt">${esc(v.name)}</div>
<div class="klein">Lohnbuchhaltung · Personalwesen · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} · Mandant ${re.kundennummer}</p>
<table><tr><th>Leistung</th><th>Monat</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>19 % USt</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Gesamt</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Der Betrag wird am ${r.zahl(10, 28)}. von Ihrem Konto abgebucht. Unsere Bank: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_lohnbuero', html, soll: sollFrei, anpassen, nummer: (r) => `LB-${r.zahl(1000, 9999)}`, satz: { anzahl: [1, 4], art: 'leistung' } };

import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A landscaping firm's invoice: the items under sub-headings of the work
// ("Rasenpflege", "Pflanzarbeiten", "Entsorgung"), each group closed by its
// subtotal; "Pos. | Leistung | Menge | Einheit | EP € | USt | GP €", areas in
// m² with decimals, hours in halves, plants by piece at 7 %, disposal by m³,
// a container as a flat rate ("pauschal" in the quantity column); some with a
// regular customer's discount as a line of its own, and the labour cost for
// the household tax reduction noted under the totals.
const GRUPPEN = [
  ['Rasenpflege', [
    ['Rasen mähen inkl. Schnittgutaufnahme', 'm²', 19, 18, 45, 'flaeche'], ['Rasen vertikutieren und nachsäen', 'm²', 19, 65, 140, 'flaeche'],
    ['Rasendünger Langzeit 3 Monate ausgebracht', 'm²', 19, 15, 40, 'flaeche'], ['Gartenpflege Gärtner', 'Std.', 19, 4200, 5600, 'stunden']]],
  ['Pflanzarbeiten', [
    ['Buchsbaum Kugel Ø 30 cm', 'Stk', 7, 1890, 3490, 'stueck'], ['Hainbuche Heckenpflanze 125-150 cm, Ballen', 'Stk', 7, 890, 1590, 'stueck'],
    ['Lavendel Hidcote, Topf 2 l', 'Stk', 7, 390, 690, 'stueck'], ['Pflanzarbeiten Gärtner', 'Std.', 19, 4200, 5600, 'stunden'],
    ['Rindenmulch 10-40 mm geliefert und verteilt', 'm³', 19, 3900, 6900, 'raum']]],
  ['Entsorgung', [
    ['Grünschnitt entsorgen', 'm³', 19, 2500, 4500, 'raum'], ['Wurzelstock fräsen bis Ø 40 cm', 'Stk', 19, 4500, 9500, 'stueck'],
    ['Containergestellung 7 m³ inkl. Abfuhr', '', 19, 18000, 29000, 'pauschal']]],
];

function anpassen(re, r) {
  const gruppen = GRUPPEN.filter((g, i) => i === 1 || r.ja(0.7));
  re.positionen = [];
  for (const [titel, liste] of gruppen) {
    const anzahl = r.zahl(1, Math.min(4, liste.length));
    const frei = [...liste];
    for (let i = 0; i < anzahl; i++) {
      const [text, einheit, satz, von, bis, art] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
      const m = art === 'flaeche' ? r.zahl(400, 9000) / 10 : art === 'stunden' ? r.zahl(1, 16) / 2 : art === 'raum' ? r.zahl(1, 12) / 2 : art === 'stueck' ? r.zahl(1, 40) : '';
      re.positionen.push(posten({ text, menge: m, einheit, preis: r.zahl(von, bis), satz, gruppe: titel }));
    }
  }
  if (r.ja(0.5)) {
    const prozent = r.wahl([3, 5]);
    const basis = re.positionen.filter((p) => p.satz === 19).reduce((s, p) => s + p.netto, 0);
    re.positionen.push(posten({ text: `Stammkundennachlass ${prozent} % auf Arbeitsleistungen`, netto: -runden((basis * prozent) / 100), satz: 19, gruppe: '' }));
  }
  abschliessen(re);
  re.lohn = re.positionen.filter((p) => p.einheit === 'Std.').reduce((s, p) => s + p.netto, 0);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  let zeilen = '';
  let gruppe = null;
  const schliessen = () => {
    if (!gruppe) return;
    const summe = re.positionen.filter((p) => p.gruppe === gruppe).reduce((s, p) => s + p.netto, 0);
    zeilen += `<tr class="zw"><td></td><td colspan="5">Zwischensumme ${esc(gruppe)}</td><td class="r">${betrag(summe)}</td></tr>`;
  };
  for (const p of re.positionen) {
    if (p.gruppe !== gruppe) {
      schliessen();
      gruppe = p.gruppe;
      if (gruppe) zeilen += `<tr><td colspan="7" class="gr">${esc(gruppe)}</td></tr>`;
    }
    const flach = p.menge === '';
    zeilen += `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td class="r">${flach ? (p.netto < 0 ? '' : 'pauschal') : menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${flach ? '' : betrag(p.preis)}</td><td class="r">${p.satz} %</td><td class="r">${betrag(p.netto)}</td></tr>`;
  }
  schliessen();
  const steuer = re.steuern.map((s) => `<tr><td>zzgl. ${s.satz} % USt auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } .gr { font-weight: bold; padding-top: 3mm; } .zw td { font-style: italic; border-top: 1px solid #bbb; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between;align-items:flex-end;border-bottom:2px solid #2a6b2a;padding-bottom:2mm">
<div style="font-size:17pt;font-weight:bold;color:#2a6b2a">${esc(v.name)}</div><div class="klein" style="text-align:right">Garten- und Landschaftsbau<br>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung Nr. ${re.nummer}</h1>
<p>Datum: ${re.datum.de} &nbsp; Kunden-Nr.: ${re.kundennummer} &nbsp; Objekt: ${esc(k.strasse)}, ${esc(k.ort)}</p>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">EP €</th><th class="r">USt</th><th class="r">GP €</th></tr>${zeilen}</table>
<table class="summen" style="width:95mm"><tr><td>Nettobetrag</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p class="klein">Im Rechnungsbetrag enthaltene Arbeitskosten nach § 35a EStG: ${betrag(runden(re.lohn * 1.19))} € brutto.</p>
<p>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_garten', html, soll: sollFrei, anpassen, nummer: (r) => `GL-${r.zahl(2022, 2025)}-${r.zahl(100, 999)}`, satz: { anzahl: [3, 9], art: 'leistung' } };

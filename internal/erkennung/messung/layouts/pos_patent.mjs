import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen } from './pos_arten.mjs';

// A patent attorneys' fee note: the matter (application, opposition) and its
// object value above the fees, then one fee a line: "Gebühr | Gegenstandswert
// | Satz | Betrag €", the rate as a factor ("1,3") or in tenths ("5/10") of
// the full fee, printed nowhere; the flat rate for post and telecoms as 20 %
// of the fees, at most 20,00 €; the office's fees laid out without VAT under
// a heading of their own; an advance already paid deducted under the total.
// Every fee is entered as it stands: quantity 1 at its amount.
const VOLLE_GEBUEHR = [[500000, 39400], [1000000, 61400], [2500000, 94000], [5000000, 139400], [10000000, 181000], [25000000, 337000]];
const GEBUEHREN = [
  ['Geschäftsgebühr Nr. 2300 VV RVG', 13], ['Verfahrensgebühr Nr. 3100 VV RVG', 13], ['Terminsgebühr Nr. 3104 VV RVG', 12],
  ['Einigungsgebühr Nr. 1000 VV RVG', 15], ['Verfahrensgebühr Beschwerde Nr. 3200 VV RVG', 16], ['Verfahrensgebühr, vorzeitige Beendigung Nr. 3101 VV RVG', 8],
  ['Erhöhungsgebühr Nr. 1008 VV RVG', 3], ['Gebühr Recherche und Stellungnahme zum Stand der Technik', 5],
];
const AMT = [
  ['Anmeldegebühr DPMA (elektronisch)', 4000], ['Prüfungsantragsgebühr DPMA', 35000], ['Recherchegebühr DPMA', 30000],
  ['Jahresgebühr 3. Patentjahr', 7000], ['Einspruchsgebühr DPMA', 20000], ['Akteneinsicht, Auslagenpauschale', 1500],
];

function anpassen(re, r) {
  const [wert, voll] = r.wahl(VOLLE_GEBUEHR);
  re.gegenstandswert = wert;
  const frei = [...GEBUEHREN];
  const anzahl = r.zahl(1, 4);
  re.positionen = [];
  for (let i = 0; i < anzahl; i++) {
    const [text, zehntel] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const p = posten({ text, menge: 1, preis: runden((voll * zehntel) / 10), satz: 19, teil: 'g' });
    p.zehntel = zehntel;
    re.positionen.push(p);
  }
  const gebuehren = re.positionen.reduce((s, p) => s + p.netto, 0);
  re.positionen.push(posten({ text: 'Pauschale für Post und Telekommunikation Nr. 7002 VV RVG', menge: 1, preis: Math.min(2000, runden(gebuehren / 5)), satz: 19, teil: 'p' }));
  if (r.ja(0.5)) re.positionen.push(posten({ text: 'Dokumentenpauschale Nr. 7000 VV RVG', menge: 1, preis: r.zahl(10, 60) * 50, satz: 19, teil: 'p' }));
  if (r.ja(0.7)) {
    const amt = [...AMT];
    for (let i = r.zahl(1, 3); i > 0; i--) {
      const [text, preis] = amt.splice(r.zahl(0, amt.length - 1), 1)[0];
      re.positionen.push(posten({ text, menge: 1, preis, satz: 0, teil: 'a' }));
    }
  }
  abschliessen(re, r.ja(0.5) ? Math.min(re.positionen[0].netto, r.zahl(2, 10) * 10000) : 0);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const bruch = r.ja(0.5);
  const satz = (z) => (bruch ? `${z}/10` : `${Math.floor(z / 10)},${z % 10}`);
  const wert = `${betrag(re.gegenstandswert)} €`;
  // Many add the office's fees laid out only after the VAT, between it and
  // the total.
  const amtNachSteuer = re.positionen.some((p) => p.teil === 'a') && r.ja(0.5);
  let zeilen = '';
  let amt = amtNachSteuer;
  for (const p of re.positionen.filter((q) => !amtNachSteuer || q.teil !== 'a')) {
    if (p.teil === 'a' && !amt) {
      amt = true;
      zeilen += '<tr><td colspan="4" class="gr">Verauslagte Amtsgebühren (ohne USt)</td></tr>';
    }
    zeilen += `<tr><td>${esc(p.text)}</td><td class="r">${p.teil === 'g' ? wert : ''}</td><td class="r">${p.teil === 'g' ? satz(p.zehntel) : p.teil === 'p' && p.text.includes('Post') ? '20 %' : ''}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  }
  const s19 = re.steuern.find((s) => s.satz === 19);
  const rest = re.bezahlt
    ? `<tr><td>abzüglich Vorschuss vom ${r.zahl(1, 28)}.${re.datum.de.slice(3)}</td><td class="r">-${betrag(re.bezahlt)} €</td></tr><tr><td><b>noch zu zahlen</b></td><td class="r"><b>${betrag(re.zahlbetrag)} €</b></td></tr>`
    : '';
  return seite(
    `th, td.r { white-space: nowrap; } .adr { margin: 14mm 0 8mm 0; } .gr { font-style: italic; padding-top: 3mm; }`,
    `<div class="blatt">
<div style="font-size:14pt;letter-spacing:1px">${esc(v.name)}</div>
<div class="klein">Patentanwälte · European Patent Attorneys · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<div style="display:flex;justify-content:space-between"><h1>Kostenrechnung</h1><div>Nr. ${re.nummer}<br>${esc(v.ort)}, ${re.datum.de}</div></div>
<p>Unser Zeichen: P${r.zahl(1000, 9999)}DE · Ihr Zeichen: ${r.wahl(['EK-', 'RA-', 'TL-'])}${r.zahl(10, 99)}<br>
Gegenstand: ${r.wahl(['Patentanmeldung', 'Einspruchsverfahren gegen DE 10 2021', 'Gebrauchsmuster', 'Markenanmeldung'])} ${r.zahl(100, 999)} ${r.zahl(100, 999)}.${r.zahl(1, 9)} · Gegenstandswert: ${wert}</p>
<table><tr><th>Gebühr / Auslage</th><th class="r">Gegenstandswert</th><th class="r">Satz</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:100mm">${amtNachSteuer
    ? `<tr><td>Zwischensumme netto</td><td class="r">${betrag(s19.basis)} €</td></tr><tr><td>19 % USt</td><td class="r">${betrag(s19.steuer)} €</td></tr>
<tr><td colspan="2"><i>zzgl. verauslagte Amtsgebühren (ohne USt)</i></td></tr>${re.positionen.filter((p) => p.teil === 'a').map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${betrag(p.netto)} €</td></tr>`).join('')}`
    : `<tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
${s19 ? `<tr><td>19 % USt auf ${betrag(s19.basis)} €</td><td class="r">${betrag(s19.steuer)} €</td></tr>` : ''}`}
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr>${rest}</table>
<p>Zahlbar ohne Abzug auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_patent', html, soll: sollFrei, anpassen, nummer: (r) => `KR-${r.zahl(2024, 2026)}/${r.zahl(1000, 4999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A coffee-machine leasing and service firm's monthly invoice: "Pos. |
// Beschreibung | Zeitraum / Datum | Menge | Einzelpreis € | Betrag €", the
// lease of each machine for the month with its serial number, service
// call-outs on their dates by the hour with a call-out flat rate, coffee and
// milk powder at 7 %, credits for days a machine stood still and for the
// deposit of a returned machine as negative lines; the amount collected by
// direct debit.
const GERAETE = [['Kaffeevollautomat Gastro 2-gruppig', 8900, 18900], ['Siebträgermaschine 2-gruppig', 12900, 24900],
  ['Tischautomat mit Milchsystem', 4900, 8900], ['Heißwasserspender 20 l', 1900, 3900]];
const WAREN = [['Espressobohnen Crema 1 kg', 'kg', 1690, 2490], ['Milchpulver Topping 1 kg', 'Btl.', 890, 1390], ['Trinkschokolade 1 kg', 'Btl.', 990, 1490]];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

function anpassen(re, r) {
  const [jahr, monat] = re.datum.iso.split('-').map(Number);
  const monatText = `${MONATE[monat - 1]} ${jahr}`;
  const datum = () => `${String(r.zahl(1, 28)).padStart(2, '0')}.${String(monat).padStart(2, '0')}.${jahr}`;
  re.positionen = [];
  const geraete = [];
  for (let i = r.zahl(1, 3); i > 0; i--) {
    const [text, von, bis] = r.wahl(GERAETE);
    const g = { text, rate: r.zahl(von / 100, bis / 100) * 100, sn: `SN ${r.zahl(100000, 999999)}` };
    geraete.push(g);
    re.positionen.push(posten({ text: `Leasingrate ${text}, ${g.sn}`, menge: 1, preis: g.rate, satz: 19, wann: monatText }));
  }
  for (let i = r.zahl(0, 2); i > 0; i--) {
    // Service visits are planned by calendar week.
    const wann = r.ja(0.4) ? `KW ${r.zahl(1, 52)}/${jahr}` : datum();
    re.positionen.push(posten({ text: 'Serviceeinsatz Anfahrtspauschale', menge: 1, preis: r.zahl(39, 69) * 100, satz: 19, wann }));
    re.positionen.push(posten({ text: `Arbeitszeit Techniker, ${r.wahl(['Entkalkung', 'Brühgruppe getauscht', 'Mühle justiert', 'Dichtungen erneuert'])}`, menge: r.zahl(1, 6) / 2, einheit: 'Std.', preis: r.zahl(79, 98) * 100, satz: 19, wann }));
  }
  for (const [text, einheit, von, bis] of WAREN) {
    if (r.ja(0.5)) re.positionen.push(posten({ text, menge: r.zahl(2, 20), einheit, preis: r.zahl(von, bis), satz: 7, wann: datum() }));
  }
  if (r.ja(0.5)) {
    const tage = r.zahl(2, 6);
    const g = geraete[0];
    re.positionen.push(posten({ text: `Gutschrift Ausfall ${tage} Tage, ${g.sn}`, menge: tage, einheit: 'Tag', preis: -runden(g.rate / 30), satz: 19, wann: monatText }));
  }
  if (r.ja(0.3)) {
    // A deposit returned, never more than the month's charges at its rate.
    const kaution = posten({ text: 'Gutschrift Kaution Rückgabe Altgerät', menge: 1, preis: -r.zahl(2, 5) * 5000, satz: 19, wann: datum() });
    if (re.positionen.filter((p) => p.satz === 19).reduce((x, p) => x + p.netto, 0) + kaution.netto > 0) re.positionen.push(kaution);
  }
  // Some firms print a lease or a flat rate by its amount alone, its
  // quantity and price cells empty: the truth then has neither.
  if (r.ja(0.5)) {
    for (const p of re.positionen) {
      if (p.menge === 1 && !p.einheit) Object.assign(p, { menge: '', einzelpreis: '' });
    }
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const zeilen = re.positionen
    .map((p) => (p.menge === ''
      ? `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td>${p.wann}</td><td></td><td></td><td class="r">${betrag(p.netto)}</td></tr>`
      : `<tr><td>${p.nr}</td><td>${esc(p.text)}</td><td>${p.wann}</td><td class="r">${menge(p.menge)}${p.einheit ? ` ${p.einheit}` : ''}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`))
    .join('');
  const steuer = re.steuern.map((s) => `<tr><td>MwSt. ${s.satz} % (Basis ${betrag(s.basis)} €)</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  return seite(
    `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } th { background: #5a3a22; color: #fff; border: none; } tr:nth-child(odd) td { background: #f6f0ea; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between;align-items:center"><div style="font-size:18pt;font-weight:bold;color:#5a3a22">${esc(v.name)}</div><div class="klein" style="text-align:right">Kaffeetechnik · Leasing · Service<br>${esc(v.strasse)}, ${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1>
<p>Rechnungsnummer: ${re.nummer} · Rechnungsdatum: ${re.datum.de} · Kundennummer: ${re.kundennummer} · Leasingvertrag: LV-${r.zahl(1000, 9999)}</p>
<table><tr><th>Pos.</th><th>Beschreibung</th><th>Zeitraum / Datum</th><th class="r">Menge</th><th class="r">Einzelpreis €</th><th class="r">Betrag €</th></tr>${zeilen}</table>
<table class="summen" style="width:95mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Der Rechnungsbetrag wird zum ${r.zahl(5, 15)}.${re.datum.de.slice(3)} per SEPA-Lastschrift von Ihrem Konto eingezogen. Unsere Bankverbindung: ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_kaffee', html, soll: sollFrei, anpassen, nummer: (r) => `K${r.zahl(2024, 2026)}-${r.zahl(10000, 99999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

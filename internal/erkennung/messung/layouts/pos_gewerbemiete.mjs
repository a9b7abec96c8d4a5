import { betrag, esc, ibanGruppen, seite, anschriftZeilen } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { posten, abschliessen } from './pos_arten.mjs';

// A commercial landlord's rent invoice (a standing invoice for one or more
// months): "Mietobjekt / Leistung | Zeitraum | Anzahl | Monatsbetrag € |
// Betrag €", per unit the base rent and the service charge advance for each
// month, parking spaces by count, a flat for the caretaker let free of VAT,
// the refund of last year's service charge statement as a negative line; or,
// in the plainer form, only "Leistung | Zeitraum | Betrag €". The months as
// dates ("01.03.2026 – 31.03.2026") or by name ("März 2026").
const EINHEITEN = [
  ['Büro 2. OG, Einheit 2.04', 180000, 320000], ['Ladenlokal EG links', 250000, 480000], ['Lagerhalle Nord, Tor 3', 90000, 210000],
  ['Praxisfläche 1. OG', 160000, 290000], ['Werkstatt Hof, Einheit H2', 70000, 150000],
];
const MONATE = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];

function anpassen(re, r) {
  const [jahr, monat] = re.datum.iso.split('-').map(Number);
  const anzahlMonate = r.wahl([1, 1, 2, 3]);
  const frei = [...EINHEITEN];
  const einheiten = Array.from({ length: r.zahl(1, 2) }, () => frei.splice(r.zahl(0, frei.length - 1), 1)[0]);
  re.einfach = r.ja(0.35);
  re.perioden = Array.from({ length: anzahlMonate }, (_, i) => {
    const m = ((monat - 1 + i) % 12) + 1;
    const j = jahr + Math.floor((monat - 1 + i) / 12);
    return { m, j, letzter: new Date(Date.UTC(j, m, 0)).getUTCDate() };
  });
  const preise = einheiten.map(([text, von, bis]) => [text, r.zahl(von / 100, bis / 100) * 100, r.zahl(20, 90) * 1000]);
  const stellplaetze = r.ja(0.7) ? [r.zahl(1, 6), r.zahl(6, 12) * 1000] : null;
  const wohnung = r.ja(0.3) ? r.zahl(45, 75) * 1000 : 0;
  re.positionen = [];
  for (const per of re.perioden) {
    for (const [text, miete, nk] of preise) {
      re.positionen.push(posten({ text: `Nettokaltmiete ${text}`, menge: 1, preis: miete, satz: 19, per }));
      re.positionen.push(posten({ text: `Betriebskostenvorauszahlung ${text}`, menge: 1, preis: nk, satz: 19, per }));
    }
    if (stellplaetze) {
      const [n, preis] = stellplaetze;
      re.positionen.push(posten({ text: `Tiefgaragenstellplatz Nr. ${10 + 1}${n > 1 ? `–${10 + n}` : ''}`, menge: re.einfach ? 1 : n, preis: re.einfach ? n * preis : preis, satz: 19, per, stueck: n }));
    }
    if (wohnung) re.positionen.push(posten({ text: 'Hausmeisterwohnung DG (steuerfrei nach § 4 Nr. 12 UStG)', menge: 1, preis: wohnung, satz: 0, per }));
  }
  if (r.ja(0.4)) {
    const posten1 = posten({ text: `Guthaben aus Betriebskostenabrechnung ${jahr - 1}`, menge: 1, preis: -r.zahl(50, 900) * 100, satz: 19 });
    re.positionen.push(posten1);
  }
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const namen = r.ja(0.5);
  const zz = (t, p) => `${String(t).padStart(2, '0')}.${String(p.m).padStart(2, '0')}.${p.j}`;
  const zeitraum = (p) => (!p ? '' : namen ? `${MONATE[p.m - 1]} ${p.j}` : `${zz(1, p)} – ${zz(p.letzter, p)}`);
  const zeilen = re.positionen
    .map((p) => (re.einfach
      ? `<tr><td>${esc(p.text)}</td><td>${zeitraum(p.per)}</td><td class="r">${betrag(p.netto)}</td></tr>`
      : `<tr><td>${esc(p.text)}</td><td>${zeitraum(p.per)}</td><td class="r">${p.menge}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`))
    .join('');
  // The plain form prints its lines under a title row, or with none.
  const kopf = re.einfach
    ? (r.ja(0.5) ? '<tr><th>Leistung</th><th>Zeitraum</th><th class="r">Betrag €</th></tr>' : '')
    : '<tr><th>Mietobjekt / Leistung</th><th>Zeitraum</th><th class="r">Anzahl</th><th class="r">Monatsbetrag €</th><th class="r">Betrag €</th></tr>';
  const steuer = re.steuern.map((s) => (s.satz
    ? `<tr><td>zzgl. ${s.satz} % USt auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`
    : `<tr><td>steuerfreie Umsätze ${betrag(s.basis)} €</td><td class="r">0,00 €</td></tr>`)).join('');
  const objekt = `${r.wahl(['Gewerbepark', 'Geschäftshaus', 'Technologiezentrum'])} ${esc(k.ort)}, ${esc(k.strasse)}`;
  return seite(
    `th, td.r { white-space: nowrap; } .adr { margin: 12mm 0 8mm 0; }`,
    `<div class="blatt">
<div style="display:flex;justify-content:space-between"><div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein" style="text-align:right">Immobilienverwaltung<br>${esc(v.strasse)}<br>${v.plz} ${esc(v.ort)}</div></div>
<div class="adr">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Mietrechnung</h1>
<p>Rechnungsnummer: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Mieternummer: ${re.kundennummer}<br>Mietobjekt: ${objekt}</p>
<p>Für die Überlassung der Mietflächen berechnen wir Ihnen gemäß Mietvertrag vom ${r.zahl(10, 28)}.0${r.zahl(1, 9)}.${r.zahl(2015, 2022)}:</p>
<table>${kopf}${zeilen}</table>
<table class="summen" style="width:100mm"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Die Miete ist monatlich im Voraus bis zum dritten Werktag fällig. Bitte überweisen Sie auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>
</div>`,
  );
}

export default { name: 'pos_gewerbemiete', html, soll: sollFrei, anpassen, nummer: (r) => `MR-${r.zahl(2024, 2026)}-${r.zahl(1000, 9999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

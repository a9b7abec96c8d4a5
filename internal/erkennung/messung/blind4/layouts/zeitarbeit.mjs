// A temporary-staffing agency's weekly or monthly invoice for employees it
// hires out: the agency's logo with a claim at the left, the invoice data as
// label/value lines at the right ("Rechnungsnummer", "Rechnungsdatum",
// "Kundennummer", "Abrechnungszeitraum", "Kostenstelle"); per employee a
// shaded row with the name (surname first), staff number and job, then one
// row per week and kind of hours in the columns "KW | Stundenart | Stunden |
// Verrechnungssatz | Betrag": normal hours, overtime, night and Sunday work
// at surcharged rates printed as their own rate, and a travel allowance by
// days; some agencies close each employee with a subtotal row; many
// employees run onto further pages, each with the invoice's number, the page
// and the column heads and the footer; the timesheets signed by the customer
// named as the basis; the labour-leasing permit in the footer.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, tageNach, wahrheit } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from './blaetter.mjs';

const AGENTUREN = [
  { name: 'Proserva Personaldienste GmbH', logo: 'proserva', claim: 'Menschen. Arbeit. Zukunft.', farbe: '#c62828', zwischen: true },
  { name: 'Team Kramer Zeitarbeit GmbH', logo: 'TEAM KRAMER', claim: 'Zeitarbeit · Personalvermittlung', farbe: '#283593', zwischen: false },
  { name: 'Hanse Personal Service GmbH', logo: 'HANSE PERSONAL', claim: 'Ihr Personaldienstleister im Norden', farbe: '#00838f', zwischen: true },
];
const LEUTE = ['Müller, Stefan', 'Kowalski, Marek', 'Yıldız, Emre', 'Schneider, Anja', 'Popescu, Andrei', 'Becker, Lars', 'Hoffmann, Nicole',
  'Nowak, Piotr', 'Wagner, Dennis', 'Ahmadi, Reza', 'Krause, Melanie', 'Ivanov, Dimitar'];
const JOBS = [['Lagerhelfer/in', 2480], ['Staplerfahrer/in', 2790], ['Produktionshelfer/in', 2390], ['Elektriker/in', 3850], ['Schweißer/in', 3620],
  ['Kommissionierer/in', 2450], ['Maschinenbediener/in', 2950]];

function beleg(r, i) {
  const a = r.wahl(AGENTUREN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`;
  const kunde = r.wahl(KUNDEN.filter(([n]) => !n.startsWith('Praxis') && !n.startsWith('Zahnarzt'))).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const kw1 = r.zahl(2, 46);
  const wochen = [1, 1, 4, 2, 4][i];
  const leute = [...LEUTE];
  const positionen = [];
  const reihen = [];
  const neu = (kw, text, menge, einheit, preis) => {
    const p = { text, menge, einheit, preis, netto: runden(menge * preis), satz: 19 };
    positionen.push(p);
    reihen.push({ html: `<tr><td>${kw}</td><td>${esc(text)}</td><td class="r">${dezimal(menge, 2)}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>` });
    return p.netto;
  };
  for (let n = [2, 5, 3, 6, 8][i]; n > 0; n--) {
    const name = leute.splice(r.zahl(0, leute.length - 1), 1)[0];
    const [job, satz] = r.wahl(JOBS);
    reihen.push({ html: `<tr class="ma"><td colspan="5">${esc(name)} · Pers.-Nr. ${r.zahl(10000, 19999)} · ${esc(job)}</td></tr>`, hoehe: 1.3 });
    let summe = 0;
    for (let w = 0; w < wochen; w++) {
      const kw = `${String(kw1 + w).padStart(2, '0')}/${d.iso.slice(0, 4)}`;
      summe += neu(kw, 'Normalstunden', r.zahl(120, 160) / 4, 'Std.', satz);
      if (r.ja(0.45)) summe += neu(kw, 'Überstunden 25 %', r.zahl(2, 24) / 4, 'Std.', runden(satz * 1.25));
      if (r.ja(0.25)) summe += neu(kw, 'Nachtarbeit 25 %', r.zahl(8, 40) / 2, 'Std.', runden(satz * 1.25));
      if (r.ja(0.15)) summe += neu(kw, 'Sonntagsarbeit 50 %', r.zahl(4, 16) / 2, 'Std.', runden(satz * 1.5));
    }
    if (r.ja(0.3)) summe += neu('', 'Fahrtkostenpauschale je Einsatztag', wochen * 5 - r.zahl(0, 2), 'Tag', r.wahl([600, 800, 1000]));
    if (a.zwischen) reihen.push({ html: `<tr class="zw"><td></td><td colspan="3">Summe ${esc(name)}</td><td class="r">${betrag(summe)}</td></tr>` });
  }
  const s = summen(positionen);
  const nummer = `${a.logo.slice(0, 2).toUpperCase()}${d.iso.slice(2, 4)}-${r.zahl(10000, 99999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: a.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const zeitraum = wochen === 1 ? `KW ${String(kw1).padStart(2, '0')}/${d.iso.slice(0, 4)}` : `KW ${String(kw1).padStart(2, '0')} – ${String(kw1 + wochen - 1).padStart(2, '0')}/${d.iso.slice(0, 4)}`;
  const tel = `0${r.zahl(30, 99)}${r.zahl(1, 9)} ${r.zahl(100000, 999999)}`;
  const fuss = `<div class="fuss"><div>${esc(a.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>Tel. ${tel}</div>
<div>Erlaubnis zur Arbeitnehmerüberlassung gem. § 1 AÜG<br>erteilt durch die Bundesagentur für Arbeit,<br>Regionaldirektion ${esc(r.wahl(['Nord', 'Nordrhein-Westfalen', 'Bayern']))}<br>USt-IdNr. ${ust} · HRB ${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Postbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const kopf = '<tr><th>KW</th><th>Stundenart</th><th class="r">Stunden</th><th class="r">Verrechnungssatz</th><th class="r">Betrag</th></tr>';
  const tabelle = (t) => `<table>${kopf}${t}</table>`;
  const teile = blaetter(reihen, { erste: 34, weitere: 48, reserve: 9 });
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.6pt; }
.fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; } .folge { font-size: 7.5pt; color: #555; margin: 2mm 0 3mm 0; }
.logo { font-size: 21pt; font-weight: bold; color: ${a.farbe}; } .claim { font-size: 8pt; color: #555; }
.adr { margin-top: 14mm; line-height: 1.45; height: 34mm; width: 85mm; } .absender { font-size: 6.5pt; margin-bottom: 2mm; border-bottom: 0.5px solid #999; }
.daten { position: absolute; right: 20mm; top: 22mm; width: 75mm; font-size: 8pt; } .daten td { padding: 0.5mm 1mm; }
th { background: ${a.farbe}; color: #fff; border: 0; font-size: 8pt; } td { padding: 0.7mm 1.2mm; }
.ma td { background: #eee; font-weight: bold; padding-top: 1.2mm; } .zw td { border-top: 0.5px solid #777; font-style: italic; }`,
    `<div class="blatt">
<div class="logo">${esc(a.logo)}</div><div class="claim">${esc(a.claim)}</div>
<table class="daten"><tr><td>Rechnungsnummer:</td><td><b>${nummer}</b></td></tr><tr><td>Rechnungsdatum:</td><td>${d.de}</td></tr><tr><td>Kundennummer:</td><td>${r.zahl(3000, 8999)}</td></tr>
<tr><td>Abrechnungszeitraum:</td><td>${zeitraum}</td></tr><tr><td>Kostenstelle:</td><td>${r.zahl(100, 999)}-${esc(r.wahl(['Lager', 'Montage', 'Versand', 'Werk 2']))}</td></tr><tr><td>Ihr Ansprechpartner:</td><td>${esc(r.wahl(['Frau Lindner', 'Herr Aksoy', 'Frau Brandt']))}</td></tr></table>
<div class="adr"><div class="absender">${esc(a.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Rechnung Arbeitnehmerüberlassung</h1>
<p>Auf Grundlage der von Ihnen gegengezeichneten Stundennachweise berechnen wir für den Einsatz unserer Mitarbeiter/innen:</p>
${tabelle(teile[0])}${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt"><div class="logo">${esc(a.logo)}</div><p class="folge">Rechnung ${nummer} vom ${d.de} · Seite ${k + 2} von ${teile.length}</p>${tabelle(t)}`).join('')}
<table class="summen"><tr><td>Zwischensumme netto</td><td class="r">${betrag(s.netto)} EUR</td></tr><tr><td>zzgl. USt. 19 %</td><td class="r">${betrag(s.steuer)} EUR</td></tr>
<tr><td><b>Endbetrag</b></td><td class="r"><b>${betrag(s.brutto)} EUR</b></td></tr></table>
<p>Zahlungsziel: ${tageNach(d, r.wahl([8, 14]))} ohne Abzug. Es gelten unsere Allgemeinen Geschäftsbedingungen für die Arbeitnehmerüberlassung.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'zeitarbeit', beleg };

// A taxi and chauffeur service's monthly statement to a firm: a yellow
// checkered strip under the name, the dispatch number large at the right;
// "Sammelrechnung" with the month in the subject and a label column
// ("Rechnung Nr.", "Datum", "Kundenkonto"); one row per trip with its date
// and time, the route with the passenger, the kilometres with one decimal,
// the waiting time in minutes, the customer's cost centre and the VAT rate
// (7 % within the local area up to 50 km, 19 % beyond and for the chauffeur
// service), the fare net; the trips grouped by cost centre with a subtotal
// row after each group; VAT per rate; sometimes a discount for the firm's
// account on the whole; a busy month runs onto a second page.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, summen, wahrheit, zwei } from '../../blind2/layouts/gemeinsam.mjs';
import { blaetter } from '../../blind4/layouts/blaetter.mjs';

const FIRMEN = [
  { name: 'Taxi-Zentrale Möller GmbH', marke: 'Taxi Möller', ruf: '22 33 44' },
  { name: 'City-Car Personenbeförderung Özdemir e.K.', marke: 'CITY-CAR', ruf: '19 4 10' },
  { name: 'Funktaxi und Chauffeurdienst Reimers GmbH & Co. KG', marke: 'Reimers Taxi & Limousinen', ruf: '60 60 60' },
];
const ZIELE = ['Hauptbahnhof', 'Flughafen Terminal 1', 'Flughafen Terminal 2', 'Messegelände Eingang Nord', 'Hotel am Stadtpark',
  'Klinikum, Haupteingang', 'Amtsgericht', 'Werk 2, Tor 4', 'Kongresszentrum', 'Bahnhof Süd', 'Kanzlei Roth, Am Markt 3'];
const GAESTE = ['Hr. Berger', 'Fr. Dr. Lange', 'Hr. Kowalski', 'Fr. Adler', 'Gäste Fa. Nordhaus (3 Pers.)', 'Hr. Wendt', 'Fr. Petersen'];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Bahnhofsvorplatz', 'Droschkenweg', 'Am Taxistand', 'Ringstraße'])} ${r.zahl(1, 30)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const [jahr, monat] = [Number(d.iso.slice(0, 4)), Number(d.iso.slice(5, 7))];
  const vm = monat === 1 ? 12 : monat - 1;
  const vj = monat === 1 ? jahr - 1 : jahr;
  const monate = ['Januar', 'Februar', 'März', 'April', 'Mai', 'Juni', 'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember'];
  const positionen = [];
  const reihen = [];
  const nFahrten = [7, 12, 5, 31, 10][i];
  const ksts = [String(r.zahl(4100, 4199)), String(r.zahl(5200, 5299)), String(r.zahl(7000, 7099))].slice(0, [1, 2, 1, 3, 2][i]);
  const fahrten = [];
  for (let n = 0; n < nFahrten; n++) {
    const tag = r.zahl(1, 28);
    const std = r.zahl(6, 22);
    const weit = r.ja(0.2);
    const km = weit ? r.zahl(520, 1800) / 10 : r.zahl(25, 420) / 10;
    const warte = r.ja(0.35) ? r.wahl([5, 10, 15, 20, 30, 45]) : 0;
    const chauffeur = f.name.includes('Chauffeur') && r.ja(0.3);
    const satz = weit || chauffeur ? 19 : 7;
    const netto = runden((420 + km * (weit ? 230 : 260) + warte * 55 + (chauffeur ? 2500 : 0)) / (1 + satz / 100));
    const [von, nach] = r.ja(0.5) ? [kunde.split(' ').slice(0, 2).join(' '), r.wahl(ZIELE)] : [r.wahl(ZIELE), kunde.split(' ').slice(0, 2).join(' ')];
    const text = `${von} – ${nach}${chauffeur ? ' (Limousine mit Fahrer)' : ''}, ${r.wahl(GAESTE)}`;
    fahrten.push({ tag, zeit: `${zwei(std)}:${zwei(r.zahl(0, 59))}`, km, warte, satz, netto, text, kst: r.wahl(ksts) });
  }
  fahrten.sort((a, b) => a.kst.localeCompare(b.kst) || a.tag - b.tag || a.zeit.localeCompare(b.zeit));
  let kst = null;
  let zwischen = 0;
  const schliessen = () => {
    if (kst !== null) reihen.push({ hoehe: 1.3, html: `<tr class="zw"><td colspan="6">Summe Kostenstelle ${kst}</td><td class="r">${betrag(zwischen)}</td></tr>` });
  };
  for (const t of fahrten) {
    if (t.kst !== kst) {
      schliessen();
      kst = t.kst;
      zwischen = 0;
    }
    zwischen += t.netto;
    positionen.push({ text: t.text, menge: 1, preis: t.netto, netto: t.netto, satz: t.satz });
    reihen.push({ hoehe: t.text.length > 46 ? 2 : 1, html: `<tr><td>${zwei(t.tag)}.${zwei(vm)}. ${t.zeit}</td><td>${esc(t.text)}</td><td class="r">${dezimal(t.km, 1)}</td><td class="r">${t.warte ? t.warte : '–'}</td><td class="r">${t.kst}</td><td class="r">${t.satz} %</td><td class="r">${betrag(t.netto)}</td></tr>` });
  }
  schliessen();
  const rabatt = i === 1 || i === 3 ? r.wahl([5, 10]) : 0;
  const s = summen(positionen, { rabatt });
  const nummer = `SR-${vj}${zwei(vm)}-${String(r.zahl(1, 400)).padStart(3, '0')}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kopf = '<tr><th>Datum / Zeit</th><th>Fahrt / Fahrgast</th><th class="r">km</th><th class="r">Warte&shy;zeit Min.</th><th class="r">KSt.</th><th class="r">USt</th><th class="r">Netto €</th></tr>';
  const teile = blaetter(reihen, { erste: 36, weitere: 50, reserve: 10 });
  const kopfzeile = `<div class="kopf"><div class="marke">${esc(f.marke)}</div><div class="ruf">☎ ${f.ruf}</div></div><div class="karo"></div>`;
  const fuss = `<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>Konzession Nr. ${r.zahl(100, 999)}/${r.zahl(10, 99)}<br>${f.name.includes('e.K.') ? 'Inh. Murat Özdemir' : `GF ${esc(r.wahl(['Kai Möller', 'Sandra Reimers']))}`}<br>USt-IdNr. ${ust}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Postbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>`;
  const steuerZeilen = s.steuern.map((t) => `<tr><td>${t.satz} % USt auf ${betrag(t.basis)} €</td><td class="r">${betrag(t.steuer)} €</td></tr>`).join('');
  const rabattZeilen = rabatt ? `<tr><td>Summe Fahrten netto</td><td class="r">${betrag(s.positionsSumme)} €</td></tr><tr><td>Firmenkundenrabatt ${rabatt} %</td><td class="r">-${betrag(s.nachlass)} €</td></tr>` : '';
  const html = seite(
    `body { font-family: 'DejaVu Sans', sans-serif; font-size: 8.3pt; } .fuss > div:last-child { white-space: nowrap; flex-shrink: 0; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; }
.kopf { display: flex; justify-content: space-between; align-items: baseline; } .marke { font-size: 20pt; font-weight: bold; } .ruf { font-size: 16pt; font-weight: bold; }
.karo { height: 4mm; margin-top: 1mm; background: repeating-linear-gradient(90deg, #fdd835 0 4mm, #111 4mm 8mm); }
.adr { margin-top: 10mm; line-height: 1.45; height: 34mm; width: 85mm; } .absender { font-size: 6pt; white-space: nowrap; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 42mm; width: 60mm; } .daten td { padding: 0.5mm 0; }
h1 { font-size: 13pt; margin-bottom: 1mm; } .betreff { margin-bottom: 4mm; }
th { font-size: 7.2pt; border-bottom: 1px solid #000; vertical-align: bottom; } td { padding: 0.8mm 1mm; } td:first-child, td.r { white-space: nowrap; }
.zw td { font-style: italic; border-top: 0.5pt solid #888; text-align: right; padding-bottom: 2mm; }
.summen { width: 90mm; } .summen .end td { font-weight: bold; border-top: 1.5px solid #000; } .folge { margin: 3mm 0; font-size: 7.5pt; }`,
    `<div class="blatt">
${kopfzeile}
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Empfang / Fahrtenabrechnung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td>Rechnung Nr.</td><td class="r">${nummer}</td></tr><tr><td>Datum</td><td class="r">${d.de}</td></tr><tr><td>Kundenkonto</td><td class="r">${r.zahl(200, 899)}</td></tr></table>
<h1>Sammelrechnung</h1>
<div class="betreff">Fahrten auf Rechnung im ${monate[vm - 1]} ${vj} laut Fahrtenbuch und Fahraufträgen Ihres Hauses</div>
<table>${kopf}${teile[0]}</table>${teile.slice(1).map((t, k) => `${fuss}</div><div class="blatt">${kopfzeile}<p class="folge">Sammelrechnung ${nummer} – Seite ${k + 2}</p><table>${kopf}${t}</table>`).join('')}
<table class="summen">${rabattZeilen}<tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)} €</td></tr>${steuerZeilen}
<tr class="end"><td>Rechnungsbetrag</td><td class="r">${betrag(s.brutto)} €</td></tr></table>
<p>${nFahrten} Fahrten. Ermäßigter Steuersatz für Beförderungen im Pflichtfahrgebiet bis 50 km (§ 12 Abs. 2 Nr. 10 UStG).<br>Bitte überweisen Sie den Betrag innerhalb von 14 Tagen unter Angabe der Rechnungsnummer.</p>
${fuss}
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'taxi', beleg };

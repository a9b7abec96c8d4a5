// A locksmith's and emergency door service's invoice, written from the job
// sheet: a black and yellow head with the 24-hour number in large type, the
// title "Einsatzbericht / Rechnung"; a framed grid with the call's date, the
// arrival and end times, the place of the job and the fitter; columns
// quantity, article number, text, unit price, amount, the article number
// empty for labour; the call-out fee, the working time per started quarter
// hour, a night or weekend surcharge in per cent of call-out and labour
// printed with its amount only, cylinders and small parts, sometimes an
// order for a key system by the security card; payment by card on site
// taken off, sometimes all of it ("Restbetrag 0,00").
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, netto, summen, wahrheit, zwei } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Schlüssel-Kröger Sicherheitstechnik GmbH', marke: 'SCHLÜSSEL-KRÖGER', notruf: '0800 24 24 365' },
  { name: 'Türnotdienst Yıldız e.K.', marke: 'TÜR-NOTDIENST YILDIZ', notruf: '0171 555 81 90' },
  { name: 'Sicherheitstechnik Pohlmann & Lenz OHG', marke: 'POHLMANN & LENZ', notruf: '0800 77 00 11' },
];
const ZYLINDER = [['Profilzylinder 30/35 mm, Not- und Gefahrenfunktion, 5 Schlüssel', 6890], ['Profilzylinder 30/40 mm, Sicherungskarte, 3 Schlüssel', 8450],
  ['Halbzylinder 10/30 mm, 3 Schlüssel', 3990], ['Knaufzylinder 35/K35 mm, 5 Schlüssel', 11200]];
const TEILE = [['Schutzbeschlag ES1 Edelstahl, Drücker/Knauf', 8900], ['Einsteckschloss PZ 55/72, Dornmaß 55', 3450], ['Schließblech Stahl, verzinkt', 1290],
  ['Türschließer Gleitschiene EN 2–4', 16800], ['Befestigungsmaterial', 450]];

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Bahnhofstraße', 'Schlossergasse', 'An der Wache', 'Lange Reihe'])} ${r.zahl(1, 80)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, artikel = '') => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz: 19 };
    positionen.push(p);
    zeilen.push(`<tr><td class="r">${String(menge).replace('.', ',')}${einheit ? ` ${einheit}` : ''}</td><td class="art">${artikel}</td><td>${esc(text)}</td><td class="r">${betrag(preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  const nacht = i === 0 || i === 2 || i === 3;
  const stunde = i === 3 ? r.zahl(9, 15) : nacht ? r.wahl([21, 22, 23, 0, 1, 5]) : r.zahl(8, 16);
  const minute = r.zahl(0, 59);
  const viertel = r.zahl(1, 9);
  const ende = stunde * 60 + minute + viertel * 15 - r.zahl(1, 14);
  const zeit = (x) => `${zwei(Math.floor(x / 60) % 24)}:${zwei(x % 60)}`;
  const anfahrt = r.wahl([6900, 7900, 8900]);
  const lohnPreis = r.wahl([1950, 2250, 2400]);
  zeile(`Anfahrt und Einsatzpauschale ${r.wahl(['Stadtgebiet', 'Zone 1', 'bis 15 km'])}`, 1, '', anfahrt);
  zeile('Arbeitszeit je angefangene Viertelstunde', viertel, '', lohnPreis);
  if (nacht) {
    const prozent = stunde >= 20 || stunde < 6 ? r.wahl([50, 100]) : 50;
    const basis = anfahrt + viertel * lohnPreis;
    const zuschlag = runden((basis * prozent) / 100);
    const p = { text: `${stunde >= 20 || stunde < 6 ? 'Nachtzuschlag' : 'Wochenend-/Feiertagszuschlag'} ${prozent} % auf Anfahrt und Arbeitszeit`, menge: 1, einheit: '', preis: zuschlag, netto: zuschlag, satz: 19 };
    positionen.push(p);
    zeilen.push(`<tr><td></td><td></td><td>${esc(p.text)}</td><td></td><td class="r">${betrag(zuschlag)}</td></tr>`);
  }
  zeile(r.wahl(['Türöffnung zerstörungsfrei (Fallenöffnung)', 'Türöffnung, Zylinder aufgebohrt', 'Schloss demontiert und instand gesetzt']), 1, '', r.wahl([0, 2500, 4500]) || 1500);
  const nTeile = [1, 2, 0, 3, 1][i];
  const [zt, zp] = r.wahl(ZYLINDER);
  zeile(zt, r.zahl(1, 2), 'St.', zp, `PZ-${r.zahl(1000, 9999)}`);
  for (let n = 0; n < nTeile; n++) {
    const [t, p] = r.wahl(TEILE);
    zeile(t, 1, 'St.', p, `${r.wahl(['SB', 'ES', 'BM'])}-${r.zahl(100, 999)}`);
  }
  if (i === 1 || i === 3) {
    const ka = `SA-${r.zahl(10000, 99999)}`;
    zeile(`Schließanlage ${ka}: Profilzylinder 30/30 mm gleichschließend nach Schließplan`, r.zahl(4, 14), 'St.', r.wahl([7400, 8100]), 'SA-PZ');
    zeile(`Schließanlage ${ka}: Schlüssel nachbestellt nach Sicherungskarte`, r.zahl(5, 30), 'St.', r.wahl([1850, 2200]), 'SA-S');
    zeile('Bestellung und Abwicklung Werk, Versand', 1, '', 1950);
  }
  const vorab = summen(positionen);
  const karte = i === 0 ? vorab.brutto : i === 2 ? r.wahl([10000, 15000]) : 0;
  const s = summen(positionen, { abzug: karte });
  const nummer = `${d.iso.slice(2, 4)}-${r.zahl(1000, 9999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const monteur = r.wahl(['D. Kröger', 'A. Yıldız', 'M. Lenz', 'T. Becker']);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const html = seite(
    `.fuss > div:last-child { white-space: nowrap; } body { font-size: 8.8pt; } .kopf { background: #111; color: #ffd400; padding: 4mm 5mm; display: flex; justify-content: space-between; align-items: center; }
.marke { font-size: 17pt; font-weight: bold; } .notruf { text-align: right; font-size: 7pt; color: #fff; } .notruf b { display: block; font-size: 15pt; color: #ffd400; }
.streifen { height: 2mm; background: #ffd400; } .adr { margin-top: 8mm; line-height: 1.45; height: 32mm; } .absender { font-size: 6pt; margin-bottom: 2mm; }
h1 { font-size: 13pt; margin: 0 0 2mm; } .einsatz { border: 1px solid #111; margin-bottom: 5mm; } .einsatz td { border: 1px solid #111; padding: 1mm 1.5mm; font-size: 8pt; }
.einsatz small { display: block; font-size: 6pt; color: #555; } td.art { white-space: nowrap; } th { border-bottom: 2px solid #111; } td.r { white-space: nowrap; }
.summen .end td { font-weight: bold; border-top: 1.5px solid #111; }`,
    `<div class="blatt">
<div class="kopf"><div class="marke">${esc(f.marke)}</div><div class="notruf">24-Stunden-Notdienst<b>${f.notruf}</b></div></div><div class="streifen"></div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'Hausverwaltung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<h1>Einsatzbericht / Rechnung Nr. ${nummer}</h1>
<table class="einsatz"><tr><td><small>Rechnungsdatum</small>${d.de}</td><td><small>Einsatztag</small>${d.de}</td><td><small>Ankunft</small>${zeit(stunde * 60 + minute)} Uhr</td><td><small>Ende</small>${zeit(ende)} Uhr</td><td><small>Monteur</small>${monteur}</td></tr>
<tr><td colspan="3"><small>Einsatzort</small>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}, ${r.wahl(['Haupteingang', 'Hintertür Lager', 'Büro 2. OG', 'Tiefgarage'])}</td><td colspan="2"><small>Auftraggeber vor Ort</small>${esc(r.wahl(['Hr. Wendt', 'Fr. Adler', 'Hausmeister', 'Fr. Schäfer']))}</td></tr></table>
<table><tr><th class="r">Menge</th><th>Art.-Nr.</th><th>Leistung / Material</th><th class="r">E-Preis €</th><th class="r">Betrag €</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Netto</td><td class="r">${betrag(s.netto)}</td></tr><tr><td>+ 19 % MwSt.</td><td class="r">${betrag(s.steuer)}</td></tr>
<tr class="end"><td>Gesamtbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr>${karte ? `<tr><td>bezahlt vor Ort (EC-Karte)</td><td class="r">-${betrag(karte)}</td></tr><tr class="end"><td>Restbetrag</td><td class="r">${betrag(s.zahlbetrag)}</td></tr>` : ''}</table>
<p>Leistung ausgeführt und Türe geprüft übergeben. Arbeitszeit wird je angefangene 15 Minuten berechnet.${s.zahlbetrag ? ' Bitte überweisen Sie den offenen Betrag innerhalb von 7 Tagen.' : ''}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}<br>${plz} ${esc(ort)}</div>
<div>${f.name.includes('e.K.') ? 'Inh. Ali Yıldız' : 'Geschäftsführer: Dirk Kröger'}<br>USt-IdNr.: ${ust}<br>Amtsgericht ${esc(ort)}</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Postbank']))}<br>IBAN: ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'schluessel', beleg };

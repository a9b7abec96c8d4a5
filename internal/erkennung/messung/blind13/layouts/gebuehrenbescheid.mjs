// A municipal fee notice to a firm as owner or user of a property: no VAT
// (the charges are public fees), the authority's coat-of-arms line and its
// office, a block of references ("Kassenzeichen", "Aktenzeichen", the date,
// who answers questions), the property by its land-register entry; the
// charges printed by each authority its own way: as label, dotted leader and
// amount with the computation in the label, as a bold heading with the
// computation on a line under it, or in a ruled table; the fees of the year
// less the advance payments already set ("Nachzahlung", or a refund
// "Erstattung"/"Guthaben"), the advance payments of the next year as dates
// and amounts, the instructions on how to appeal, the treasury's account.
import { datum, esc, iban, ibanGruppen, KUNDEN, STRASSEN } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, punktzeile, PUNKTSTIL, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const BEHOERDEN = [
  {
    name: 'Stadt Hallenbrück', kopf: 'Der Bürgermeister', amt: 'Fachbereich 2 – Finanzen · Steueramt', strasse: 'Rathausplatz 1', plz: '37154', ort: 'Hallenbrück',
    form: 'punkte', datum: 'de', titel: 'Grundbesitzabgabenbescheid', bank: 'Kreissparkasse Hallenbrück', wappen: '#1565c0',
  },
  {
    name: 'Gemeinde Ostertal', kopf: 'Gemeindeverwaltung', amt: 'Kämmerei / Gemeindekasse', strasse: 'Kirchstraße 4', plz: '66709', ort: 'Ostertal',
    form: 'absatz', datum: 'lang', titel: 'Bescheid über Benutzungsgebühren', bank: 'Volksbank Saar-Ost eG', wappen: '#2e7d32',
  },
  {
    name: 'Zweckverband Abwasserbeseitigung Mittleres Seetal', kopf: 'Zweckverband Abwasserbeseitigung', amt: 'Mittleres Seetal · Körperschaft des öffentlichen Rechts', strasse: 'Klärwerkstraße 9', plz: '78351', ort: 'Bodmann-Seetal',
    form: 'tabelle', datum: 'jj', titel: 'Gebührenbescheid Abwasser', bank: 'Sparkasse Seetal', wappen: '#00838f',
  },
];

// A charge: its label, the computation as printed and the item.
function posten(text, menge, einheit, preis) {
  return { text, menge, einheit, preis, netto: netto(menge, preis), satz: 0 };
}

function beleg(r, i) {
  const b = BEHOERDEN[[0, 1, 2, 0, 1][i]];
  const kunde = r.wahl(KUNDEN.filter(([n]) => !/Praxis|Zahnarzt/.test(n))).filter(Boolean).join(' ');
  const d = datum(r);
  const jahr = Number(d.iso.slice(0, 4)) - (d.iso.slice(5, 7) < '04' ? 1 : 0);
  const objekt = `${r.wahl(STRASSEN)} ${r.zahl(2, 80)}`;
  const flur = `Gemarkung ${b.ort.split('-')[0]}, Flur ${r.zahl(1, 14)}, Flurstück ${r.zahl(10, 480)}/${r.zahl(1, 9)}`;
  const positionen = [];
  const wasser = r.zahl(90, 2400);
  const flaeche = r.zahl(180, 3800);
  {
    if (b.name.startsWith('Stadt') && r.ja(0.7)) {
      const mess = r.zahl(8000, 90000);
      const hebe = r.wahl([480, 495, 520, 545]);
      positionen.push({ ...posten(`Grundsteuer B (Messbetrag ${betrag(mess)} € × Hebesatz ${hebe} v. H.)`, 1, '', Math.round((mess * hebe) / 100)), ohneMenge: true });
    }
    positionen.push(posten(`Schmutzwassergebühr, Frischwasserbezug ${jahr - 1}`, wasser, 'm³', r.wahl([248, 261, 294, 312, 337])));
    positionen.push(posten('Niederschlagswassergebühr, bebaute und befestigte Fläche', flaeche, 'm²', r.wahl([38, 42, 55, 61])));
    if (b.form !== 'tabelle') {
      const tonnen = r.zahl(1, 4);
      positionen.push(posten(`Abfallgebühr Restabfall ${r.wahl(['240 l', '770 l', '1.100 l'])}, 14-tägliche Leerung`, tonnen, 'Behälter', r.wahl([28680, 41520, 62400])));
      if (r.ja(0.6)) positionen.push(posten('Abfallgebühr Bioabfall 240 l', 1, 'Behälter', r.wahl([8400, 9660])));
      const front = r.zahl(120, 860) / 10;
      positionen.push(posten('Straßenreinigungsgebühr, Reinigungsklasse ' + r.wahl(['I', 'II', 'III']), front, 'm', r.wahl([188, 212, 304])));
      if (r.ja(0.5)) positionen.push(posten('Winterdienstgebühr', front, 'm', r.wahl([96, 118])));
    } else {
      positionen.push(posten('Grundgebühr je Wasserzähler Q3 4', 12, 'Monat', r.wahl([450, 520, 600])));
      if (r.ja(0.5)) positionen.push(posten('Starkverschmutzerzuschlag (CSB über 800 mg/l)', wasser, 'm³', r.wahl([45, 62])));
    }
  }
  const s0 = summen(positionen);
  // The advance payments set for the year: near the fees, above or below.
  const vorausQuartal = Math.round((s0.brutto * r.wahl([0.86, 0.93, 1.04, 1.12])) / 400) * 100;
  const voraus = i === 3 ? 0 : vorausQuartal * 4;
  const s = summen(positionen, { abzug: voraus });
  const kassenzeichen = [
    `${r.zahl(1, 9)}.${r.zahl(1000, 9999)}.${String(r.zahl(1, 999999)).padStart(6, '0')}.${r.zahl(1, 9)}`,
    `${r.zahl(10, 99)} ${r.zahl(100, 999)} ${r.zahl(1000, 9999)}`,
    `AW-${r.zahl(100000, 999999)}`,
  ][BEHOERDEN.indexOf(b)];
  const aktenzeichen = [`20.3-${r.zahl(10, 99)}/${String(jahr).slice(2)}`, `II/${r.zahl(100, 999)}-${jahr}`, `GB ${jahr}/${r.zahl(1000, 9999)}`][BEHOERDEN.indexOf(b)];
  const konto = iban(r);
  const re = { nummer: kassenzeichen, datum: d, verkaeufer: { name: b.name }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const eur = (c) => `${betrag(c)} €`;
  const rechnung = (p) => (p.ohneMenge ? '' : `${dezimal(p.menge, Number.isInteger(p.menge) ? 0 : 1)} ${p.einheit} × ${betrag(p.preis)} €`);
  let charges;
  if (b.form === 'punkte') {
    charges = positionen.map((p) => punktzeile(`${esc(p.text)}${p.ohneMenge ? '' : `: ${rechnung(p)}`}`, eur(p.netto))).join('');
  } else if (b.form === 'absatz') {
    charges = positionen.map((p) => `<div class="abs"><b>${esc(p.text)}</b>${punktzeile(p.ohneMenge ? 'festgesetzt' : `Berechnung: ${rechnung(p)}/${p.einheit}`, eur(p.netto))}</div>`).join('');
  } else {
    charges = `<table class="geb"><tr><th>Gebührenart</th><th class="r">Menge</th><th>Einheit</th><th class="r">Gebührensatz €</th><th class="r">Betrag €</th></tr>${positionen
      .map((p) => `<tr><td>${esc(p.text)}</td><td class="r">${dezimal(p.menge, Number.isInteger(p.menge) ? 0 : 1)}</td><td>${p.einheit}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`)
      .join('')}</table>`;
  }
  const ergebnis = s.zahlbetrag >= 0
    ? punktzeile(`<b>${voraus ? r.wahl(['Nachzahlung', 'Noch zu zahlen', 'Nachforderung']) : 'Zu zahlender Betrag'}</b>`, `<b>${eur(s.zahlbetrag)}</b>`, 'ende')
    : punktzeile(`<b>${r.wahl(['Erstattung', 'Guthaben zu Ihren Gunsten', 'Überzahlung'])}</b>`, `<b>${eur(-s.zahlbetrag)}</b>`, 'ende');
  const faellig = tageNach(d, 30);
  const naechste = Math.round(s.brutto / 400) * 100;
  const nj = jahr + 1;
  const html = seiteHtml(b, kunde, r, d, kassenzeichen, aktenzeichen, objekt, flur, jahr, charges, [
    punktzeile(`Summe der Abgaben ${jahr}`, eur(s.brutto), 'summe'),
    ...(voraus ? [punktzeile(`abzüglich festgesetzte Vorauszahlungen ${jahr} (4 × ${betrag(vorausQuartal)} €)`, eur(-voraus))] : []),
    ergebnis,
  ].join(''), `${s.zahlbetrag >= 0 ? `<p>Der Betrag von ${eur(s.zahlbetrag)} ist fällig am ${datumsform(faellig, b.datum)}. Bitte geben Sie bei Zahlung stets das Kassenzeichen an.</p>` : `<p>Der Betrag von ${eur(-s.zahlbetrag)} wird Ihnen auf das uns bekannte Konto erstattet.</p>`}
<p>Vorauszahlungen ${nj}: fällig am 15.02., 15.05., 15.08. und 15.11.${nj} je ${eur(naechste)}.</p>`, konto);
  return { html, soll: wahrheit(re) };
}

function seiteHtml(b, kunde, r, d, kassenzeichen, aktenzeichen, objekt, flur, jahr, charges, summenHtml, zahlung, konto) {
  const [kplz, kort] = r.wahl([['37154', 'Hallenbrück'], ['66709', 'Ostertal'], ['78351', 'Bodmann-Seetal'], ['29525', 'Uelzen'], ['04109', 'Leipzig']]);
  const bearbeiter = r.wahl(['Frau Kowalczyk', 'Herr Ehlers', 'Frau Demir', 'Herr Sauerbrey']);
  return `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>Bescheid</title><style>
@page { size: A4; margin: 0; } * { box-sizing: border-box; } body { margin: 0; font-family: ${b.form === 'absatz' ? "'DejaVu Serif', serif" : "'DejaVu Sans', sans-serif"}; font-size: 9pt; color: #111; }
.blatt { position: relative; width: 210mm; min-height: 297mm; padding: 12mm 18mm 28mm 25mm; }
.kopf { display: flex; gap: 4mm; align-items: center; border-bottom: 0.8pt solid ${b.wappen}; padding-bottom: 2mm; } .wappen { width: 11mm; height: 13mm; background: ${b.wappen}; border-radius: 0 0 6mm 6mm; }
.kopf b { font-size: 14pt; display: block; } .oben { display: flex; justify-content: space-between; margin-top: 8mm; } .adr { width: 85mm; line-height: 1.45; } .absender { font-size: 6.5pt; text-decoration: underline; margin-bottom: 2mm; }
.ref { width: 68mm; font-size: 8pt; } .ref td { padding: 0.4mm 1mm; } .ref td:first-child { color: #444; } table { border-collapse: collapse; width: 100%; }
h1 { font-size: 12pt; margin: 8mm 0 2mm; } ${PUNKTSTIL} .pz.summe { border-top: 0.6pt solid #111; padding-top: 1mm; margin-top: 2mm; } .pz.ende { font-size: 10pt; }
.abs { margin: 2mm 0; } .abs .pz { margin-left: 6mm; } .geb th { text-align: left; border-bottom: 1pt solid #111; padding: 1mm; font-size: 8pt; } .geb td { padding: 1mm; border-bottom: 0.4pt dashed #888; } .r { text-align: right; }
.klein { font-size: 7pt; color: #333; } .fuss { position: absolute; left: 25mm; right: 18mm; bottom: 9mm; font-size: 7pt; display: flex; justify-content: space-between; border-top: 0.5pt solid #999; padding-top: 1.5mm; }
</style></head><body><div class="blatt">
<div class="kopf"><div class="wappen"></div><div><b>${esc(b.name)}</b>${esc(b.kopf)}<br>${esc(b.amt)}</div></div>
<div class="oben"><div class="adr"><div class="absender">${esc(b.name)} · ${esc(b.strasse)} · ${b.plz} ${esc(b.ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'z. Hd. Geschäftsführung<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 120)}<br>${kplz} ${esc(kort)}</div>
<table class="ref"><tr><td>Kassenzeichen</td><td><b>${kassenzeichen}</b></td></tr><tr><td>Aktenzeichen</td><td>${aktenzeichen}</td></tr><tr><td>Auskunft</td><td>${bearbeiter}</td></tr><tr><td>Telefon</td><td>0${r.zahl(3000, 9999)} ${r.zahl(100, 999)}-${r.zahl(10, 99)}</td></tr><tr><td>Datum</td><td>${datumsform(d, b.datum)}</td></tr></table></div>
<h1>${esc(b.titel)} ${jahr}</h1>
<p>Für das Grundstück ${esc(objekt)} (${esc(flur)}) werden aufgrund der ${b.name.startsWith('Zweck') ? 'Abwassergebührensatzung des Zweckverbandes' : `Gebührensatzungen der ${b.name.split(' ')[0]}`} für den Zeitraum 01.01.–31.12.${jahr} folgende Abgaben festgesetzt:</p>
${charges}
<div style="margin-top:3mm">${summenHtml}</div>
${zahlung}
<p class="klein"><b>Rechtsbehelfsbelehrung:</b> Gegen diesen Bescheid kann innerhalb eines Monats nach Bekanntgabe Widerspruch erhoben werden. Der Widerspruch ist bei der ${esc(b.name)}, ${esc(b.strasse)}, ${b.plz} ${esc(b.ort)}, schriftlich oder zur Niederschrift einzulegen. Der Widerspruch hat keine aufschiebende Wirkung; die festgesetzten Beträge sind zu den genannten Terminen zu zahlen.</p>
<p>Mit freundlichen Grüßen<br>Im Auftrag<br>${bearbeiter.replace(/^(Frau|Herr) /, '')}</p>
<div class="fuss"><div>${esc(b.name)}<br>${esc(b.strasse)}, ${b.plz} ${esc(b.ort)}</div><div>Sprechzeiten: Mo–Fr 8–12 Uhr<br>Do 14–18 Uhr</div><div>${esc(b.bank)}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div></body></html>`;
}

export default { name: 'gebuehrenbescheid', beleg };

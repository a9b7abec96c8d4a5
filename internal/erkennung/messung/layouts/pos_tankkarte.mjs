import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { neuSummieren, genau, genauDe, sollGenau } from './pos_hilfe.mjs';

// A fuel-card statement of a month: one row per fuelling over one or two
// pages, "Datum | Karte | Station | Produkt | Menge | Einh. | Preis/Einh. |
// Netto €", the price per litre with three decimals, the card by its last
// digits and the station by its place; under the rows the overviews per card
// and per product, each with its own sums, then the net total, the VAT and
// the amount collected by direct debit.
const PRODUKTE = [['Diesel', 'l', 1320, 1620], ['Super E10', 'l', 1380, 1690], ['Super E5', 'l', 1420, 1740],
  ['AdBlue', 'l', 620, 980], ['Wagenwäsche Premium', 'Stk', 11900, 15900]];
const STATIONEN = ['Hamburg-Harburg', 'Lüneburg Nord', 'A7 Raststätte Allertal', 'Uelzen Veerßer Str.', 'Hannover-Laatzen',
  'Celle Ost', 'A1 Autohof Stuhr', 'Bremen Hemelingen'];
const tag = (iso, plus) => {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() - plus);
  return `${String(d.getUTCDate()).padStart(2, '0')}.${String(d.getUTCMonth() + 1).padStart(2, '0')}.`;
};

function anpassen(re, r) {
  const karten = Array.from({ length: r.zahl(2, 4) }, () => ({ nr: String(r.zahl(1000, 9999)), kennzeichen: `${r.wahl(['HH', 'LG', 'UE', 'H'])}-${r.wahl(['AB', 'KM', 'TR', 'ZE'])} ${r.zahl(100, 9999)}` }));
  const n = r.zahl(14, 38);
  const tage = Array.from({ length: n }, () => r.zahl(1, 30)).sort((a, b) => b - a);
  re.positionen = tage.map((t, i) => {
    const [text, einheit, von, bis] = r.ja(0.85) ? PRODUKTE[r.zahl(0, 2)] : r.wahl(PRODUKTE.slice(3));
    // Litres in hundredths, the price per litre in tenths of a cent.
    const stueck = einheit === 'Stk';
    const hl = stueck ? 100 : r.zahl(1500, 9500);
    const preis = stueck ? r.zahl(von, bis) * 10 : r.zahl(von, bis);
    const netto = stueck ? preis / 10 : runden((hl * preis) / 1000);
    return {
      nr: String(i + 1), datum: tag(re.datum.iso, t + 2), karte: r.wahl(karten), station: r.wahl(STATIONEN),
      text, einheit, menge: hl / 100, preis3: preis, netto, satz: 19,
      einzelpreis: genau(preis, 3),
    };
  });
  re.karten = karten;
  neuSummieren(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const mengeText = (p) => (p.einheit === 'Stk' ? '1' : p.menge.toFixed(2).replace('.', ','));
  const zeile = (p) => `<tr><td>${p.datum}</td><td>*${p.karte.nr}</td><td>${esc(p.station)}</td><td>${esc(p.text)}</td><td class="r">${mengeText(p)}</td><td>${p.einheit}</td><td class="r">${genauDe(p.preis3, 3)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const kopf = '<tr><th>Datum</th><th>Karte</th><th>Station</th><th>Produkt</th><th class="r">Menge</th><th>Einh.</th><th class="r">Preis/Einh.</th><th class="r">Netto €</th></tr>';
  const teilung = re.positionen.length > 24 ? 24 : re.positionen.length;
  const summe = (liste) => liste.reduce((s, p) => s + p.netto, 0);
  const mengeSumme = (l) => (l.reduce((s, p) => s + Math.round(p.menge * 100), 0) / 100).toFixed(l[0].einheit === 'Stk' ? 0 : 2).replace('.', ',');
  const jeKarte = re.karten
    .map((c) => [c, re.positionen.filter((p) => p.karte === c)])
    .filter(([, l]) => l.length)
    .map(([c, l]) => `<tr><td>*${c.nr}</td><td>${esc(c.kennzeichen)}</td><td class="r">${l.length}</td><td class="r">${betrag(summe(l))}</td></tr>`)
    .join('');
  const jeProdukt = [...new Set(re.positionen.map((p) => p.text))]
    .map((t) => re.positionen.filter((p) => p.text === t))
    .map((l) => `<tr><td>${esc(l[0].text)}</td><td class="r">${mengeSumme(l)} ${l[0].einheit}</td><td class="r">${betrag(summe(l))}</td></tr>`)
    .join('');
  const zweite = teilung < re.positionen.length;
  const ende = `<table style="width:150mm;margin-top:5mm"><tr><td style="vertical-align:top;width:50%"><b>Übersicht je Karte</b>
<table><tr><th>Karte</th><th>Kennzeichen</th><th class="r">Vorgänge</th><th class="r">Netto €</th></tr>${jeKarte}</table></td>
<td style="vertical-align:top"><b>Übersicht je Produkt</b>
<table><tr><th>Produkt</th><th class="r">Menge</th><th class="r">Netto €</th></tr>${jeProdukt}</table></td></tr></table>
<table class="summen" style="width:95mm">
<tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>Umsatzsteuer 19 %</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Der Rechnungsbetrag wird am ${r.zahl(10, 28)}. des Folgemonats von Ihrem Konto IBAN ${ibanGruppen(re.iban)} eingezogen.</p>`;
  const fuss = (s) => `<div class="fuss"><div>${esc(v.name)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div><div>${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr}` : ''}</div><div>Seite ${s} von ${zweite ? 2 : 1}</div></div>`;
  return seite(
    `.blatt { height: 297mm; overflow: hidden; page-break-after: always; } td { font-size: 8pt; padding: 0.7mm 1.2mm; } th { font-size: 8pt; }`,
    `<div class="blatt">
<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein">Tankkartenservice</div>
<div style="margin:12mm 0 6mm 0">${esc(k.name)}<br>${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung / Sammelabrechnung</h1>
<table style="width:auto"><tr><td>Rechnungs-Nr.</td><td>${re.nummer}</td><td style="padding-left:8mm">Rechnungsdatum</td><td>${re.datum.de}</td></tr>
<tr><td>Kunden-Nr.</td><td>${re.kundennummer}</td><td style="padding-left:8mm">Karten</td><td>${re.karten.length}</td></tr></table><br>
<table>${kopf}${re.positionen.slice(0, teilung).map(zeile).join('')}</table>
${zweite ? '' : ende}
${fuss(1)}
</div>${zweite ? `<div class="blatt"><p>Rechnungs-Nr. ${re.nummer} – Fortsetzung</p><table>${kopf}${re.positionen.slice(teilung).map(zeile).join('')}</table>${ende}${fuss(2)}</div>` : ''}`,
  );
}

export default { name: 'pos_tankkarte', html, soll: sollGenau, anpassen, nummer: (r) => `TK${r.zahl(10000000, 99999999)}`, satz: { anzahl: [1, 1], art: 'waren' } };

import { betrag, esc, ibanGruppen, menge, seite, anschriftZeilen, vermerkt } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen } from './pos_arten.mjs';

// A statement of deliveries or jobs on building sites (a concrete plant, a
// crane hire, a skip and haulage firm): "Sorte / Leistung | Menge | ME |
// Preis/ME | Betrag", each delivery opened by a line of its own ("Lieferschein
// 355186 vom 27.04.2023 · Fahrzeug FM 21 · Abruf Hr. Wieck") that begins a
// character or two left of the descriptions and carries no amount; some
// descriptions wrap after the dash of a time range or period ("Einsatz
// 07:00–" over "13:30 Uhr") or after a hyphen and slash ("Auf-/" over
// "Abbau"). Long statements break onto a second page: the first ends with
// a note that the table goes on ("Fortsetzung auf der nächsten Seite",
// "Übertrag" and the running total) and the firm's footer under it, often
// right after the next delivery's line.
const GEWERBE = [
  {
    zeile: 'Transportbeton · Betonpumpen · Estrich', titel: ['Sorte / Leistung', 'Menge', 'ME', 'Preis/ME', 'Betrag'],
    kopf: (r, d) => `Lieferschein ${r.zahl(300000, 399999)} vom ${d} · Fahrzeug FM ${r.zahl(11, 38)} · Abruf ${r.wahl(['Hr. Wieck', 'Fr. Lorenz', 'Hr. Yilmaz', 'Polier Kaiser'])}`,
    leistungen: [
      [['Transportbeton C25/30 XC2 F3 GK 16'], 'm³', 11800, 14900, [40, 90], 10],
      [['Transportbeton C30/37 XC4 XF1 F4 GK 16'], 'm³', 12900, 16400, [30, 80], 10],
      [['Zuschlag Winterbeton bis +5 °C'], 'm³', 600, 1200, [40, 90], 10],
      [['Wartezeit Fahrmischer über 30 Min.,', 'je angefangene 15 Min.'], 'Einh.', 1900, 2600, [1, 6], 1],
      [['Betonpumpe 36 m Mast, Einsatz 07:00–', '13:30 Uhr'], 'Std.', 16500, 21000, [13, 13], 2],
      [['Betonpumpe 28 m Mast, Einsatz 13:15 –', '16:45 Uhr'], 'Std.', 13500, 17500, [7, 7], 2],
    ],
  },
  {
    zeile: 'Mobilkrane · Arbeitsbühnen · Schwertransporte', titel: ['Leistung', 'Anzahl', 'Einheit', 'Satz €', 'Betrag €'],
    kopf: (r, d) => `Auftrag ${r.zahl(4000, 4999)}/${r.zahl(10, 99)} vom ${d} · Baustelle ${r.wahl(['Gartenstraße 12', 'Am Hafen 3', 'Lindenweg 40', 'Gewerbepark Süd'])} · Kranführer ${r.wahl(['Hr. Busch', 'Hr. Nowak', 'Fr. Stein'])}`,
    leistungen: [
      [['Mobilkran 60 t inkl. Kranführer, Einsatz 07:00–', '13:30 Uhr'], 'Std.', 14500, 18900, [13, 13], 2],
      [['Mobilkran 40 t inkl. Kranführer, Einsatz 06:30 –', '11:00 Uhr'], 'Std.', 11900, 15500, [9, 9], 2],
      [['An- und Abfahrt Mobilkran'], 'psch', 29000, 48000, [1, 1], 1],
      [['Anschlagmittel und Traversen Auf-/', 'Abbau'], 'psch', 8500, 16000, [1, 1], 1],
      [['Gelenkteleskopbühne 26 m, Miete 14.08.–', '16.08. inkl. Einweisung'], 'Tag', 24000, 39000, [3, 3], 1],
      [['Zuschlag Samstagsarbeit'], 'Std.', 2500, 4500, [2, 10], 2],
    ],
  },
  {
    zeile: 'Containerdienst · Erdbau · Entsorgung', titel: ['Artikel / Leistung', 'Menge', 'Einh.', 'Einzelpreis', 'Gesamt'],
    kopf: (r, d) => `Wiegeschein ${r.zahl(80000, 89999)} vom ${d} · Kfz ${r.wahl(['HH-AB', 'K-CD', 'M-EF', 'DD-GH'])} ${r.zahl(100, 999)} · Container ${r.wahl([7, 10, 20])} m³`,
    leistungen: [
      [['Bauschutt gemischt AVV 17 01 07'], 't', 2800, 4500, [30, 120], 10],
      [['Boden und Steine AVV 17 05 04'], 't', 1400, 2600, [50, 180], 10],
      [['Containerstellung, Standzeit 01.04.–', '14.04. berechnet'], 'Tag', 350, 600, [14, 14], 1],
      [['Transport An-/', 'Abfahrt Absetzkipper'], 'psch', 7500, 12500, [1, 1], 1],
      [['Absetzcontainer 10 m³, Dauer-/', 'Kurzzeitmiete laut Vereinbarung'], 'psch', 9500, 16000, [1, 1], 1],
    ],
  },
];

// The text of a description printed over several lines: a line ending in a
// dash or a slash behind a hyphen right after its word goes on without a blank.
const verbunden = (zeilen) => zeilen.reduce((a, z) => (/\S(–|-\/)$/.test(a) ? a + z : `${a} ${z}`));

const anpassen = (gewerbe) => (re, r) => {
  const g = r.wahl(gewerbe);
  re.gewerbe = g;
  re.positionen = [];
  const gruppen = r.zahl(3, 5);
  const jahr = re.datum.iso.slice(0, 4);
  for (let n = 0; n < gruppen; n++) {
    const tag = `${String(r.zahl(1, 28)).padStart(2, '0')}.${String(r.zahl(1, 12)).padStart(2, '0')}.${jahr}`;
    const kopf = g.kopf(r, tag);
    const frei = [...g.leistungen];
    for (let i = r.zahl(1, 3); i > 0; i--) {
      const [zeilen, einheit, von, bis, [mVon, mBis], teiler] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
      const m = r.zahl(mVon, mBis) / teiler;
      re.positionen.push(posten({ text: verbunden(zeilen), menge: m, einheit, preis: r.zahl(von, bis), satz: 19, zeilen, gruppe: n, kopf }));
    }
  }
  abschliessen(re);
};

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const g = re.gewerbe;
  // The delivery's line begins left of the descriptions by a character or two.
  const rand = r.wahl([4, 4.5, 5]);
  const aus = r.wahl([2, 2.5, 3.5]);
  const art = r.wahl(['', 'font-weight:bold;', 'font-style:italic;']);
  const luft = r.wahl([0, 0, 1.5]);
  const t = g.titel;
  const kopf = `<tr><th class="b">${t[0]}</th><th class="r">${t[1]}</th><th>${t[2]}</th><th class="r">${t[3]}</th><th class="r">${t[4]}</th></tr>`;
  const kopfzeile = (p) => `<tr><td colspan="5" class="k">${esc(p.kopf)}</td></tr>`;
  const zeile = (p) => `<tr><td class="b">${p.zeilen.map(esc).join('<br>')}</td><td class="r">${menge(p.menge)}</td><td>${esc(p.einheit)}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const bis = (liste) => liste.reduce((s, p) => s + p.netto, 0);
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } td.b, th.b { padding-left: ${rand}mm; }
td.k { padding-left: ${rand - aus}mm; padding-top: ${luft}mm; ${art} }
.unten { font-size: ${r.wahl([7.5, 9, 9])}pt; color: #333; margin-top: ${r.wahl([0.5, 1, 3])}mm; padding-left: ${r.wahl([0, rand])}mm; line-height: 1.25; }`;
  const kopfteil = `<div style="font-size:16pt;font-weight:bold">${esc(v.name)}</div><div class="klein">${esc(g.zeile)} · ${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung</h1><p>Rechnungs-Nr.: ${re.nummer}<br>Rechnungsdatum: ${re.datum.de}<br>Kunden-Nr.: ${re.kundennummer}</p>`;
  const schluss = `<table class="summen"><tr><td>Summe netto</td><td class="r">${betrag(re.netto)} €</td></tr>
<tr><td>zzgl. 19 % USt</td><td class="r">${betrag(re.steuer)} €</td></tr>
<tr><td><b>Rechnungsbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Zahlbar innerhalb von 14 Tagen ohne Abzug.</p>`;
  const bic = vermerkt(re, 'bic', `${re.bank.replace(/\s/g, '').slice(0, 4).toUpperCase()}DEFF${r.zahl(100, 999)}`);
  // The firm's footer: its legal name, register, bank and VAT identifier.
  const fussZeilen = [`${esc(v.name)} · Sitz ${esc(v.ort)} · Geschäftsführer ${r.wahl(['Jens Hauke', 'Petra Olbrich', 'Murat Demir'])}`,
    `Amtsgericht ${esc(v.ort)} HRB ${r.zahl(10000, 99999)}`, `${esc(re.bank)} · IBAN ${ibanGruppen(re.iban)} · BIC ${bic}`,
    ...(v.ustIdNr ? [`USt-IdNr. ${v.ustIdNr}`] : [])];
  const imFluss = r.ja(0.6); // the footer right under the table, or at the page's foot
  const fuss = imFluss ? `<div class="unten">${fussZeilen.join('<br>')}</div>` : `<div class="fuss" style="display:block">${fussZeilen.join('<br>')}</div>`;

  // The rows in order, each delivery's line before its first item.
  const reihen = [];
  re.positionen.forEach((p, i) => {
    if (i === 0 || re.positionen[i - 1].gruppe !== p.gruppe) reihen.push({ kopf: true, p });
    reihen.push({ kopf: false, p, i });
  });
  const alle = (liste) => liste.map((x) => (x.kopf ? kopfzeile(x.p) : zeile(x.p))).join('');
  const gruppen = re.positionen[re.positionen.length - 1].gruppe + 1;
  if (!r.ja(0.9)) {
    return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${alle(reihen)}</table>${schluss}${fuss}</div>`);
  }
  // Where the first page ends: mostly right after the next delivery's line,
  // else between two deliveries or inside one.
  const wo = r.wahl(['kopf', 'kopf', 'kopf', 'zwischen', 'innen']);
  const gruppe = r.zahl(2, gruppen - 1);
  let n = reihen.findIndex((x) => x.kopf && x.p.gruppe === gruppe);
  if (wo === 'kopf') n += 1;
  if (wo === 'innen') n -= 1;
  const oben = reihen.slice(0, n);
  const summe = bis(oben.filter((x) => !x.kopf).map((x) => x.p));
  const hinweis = r.wahl(['fortsetzung', 'weiter', 'uebertrag']);
  const ende = {
    fortsetzung: '<p class="r" style="margin:1mm 0">Fortsetzung auf der nächsten Seite</p>',
    weiter: '<p style="text-align:center;margin:1mm 0">– weiter auf Seite 2 –</p>',
    uebertrag: '',
  }[hinweis];
  const uebertrag = hinweis === 'uebertrag' ? `<tr><td class="b" colspan="4"><i>Übertrag</i></td><td class="r">${betrag(summe)}</td></tr>` : '';
  const vortrag = hinweis === 'uebertrag' ? `<tr><td class="b" colspan="4"><i>Übertrag von Seite 1</i></td><td class="r">${betrag(summe)}</td></tr>` : '';
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${alle(oben)}${uebertrag}</table>${ende}${fuss}</div>
<div class="blatt"><p class="klein">Rechnung ${re.nummer} · Seite 2</p><table>${kopf}${vortrag}${alle(reihen.slice(n))}</table>${schluss}${fuss}</div>`,
  );
}

// Two layouts of the kind, so that each trade is printed several times.
const nummer = (r) => `RG ${r.zahl(23, 26)}/${r.zahl(10000, 99999)}`;
export default [
  { name: 'pos_lieferfahrten', html, soll: sollFrei, anpassen: anpassen(GEWERBE.slice(0, 2)), nummer, satz: { anzahl: [3, 3], art: 'leistung' } },
  { name: 'pos_einsatzfahrten', html, soll: sollFrei, anpassen: anpassen(GEWERBE.slice(1)), nummer, satz: { anzahl: [3, 3], art: 'leistung' } },
];

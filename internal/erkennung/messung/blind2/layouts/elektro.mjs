// An electrical wholesaler's invoice from its merchandise system: a logo and
// branch over the sender line, the address window without a label, the
// document data at the right ("Beleg-Nr.", "Belegdatum", "Kunden-Nr.",
// "Ihre Bestellung", "Seite"), and a print stamp with date and time at the
// top; the items grouped under their delivery notes ("Lieferschein … vom …,
// Kommission …"), in the columns "Pos | Artikel-Nr. | Bezeichnung | Menge |
// ME | Preis | PE | Betrag", cable and conduit priced per 100 m (PE 100);
// every cable is followed by its metal surcharge as a row of its own without
// a position number (copper weight in kg with three decimals, price per kg
// with four), the copper quotation under the table; long lists run over pages
// with the subtotal carried forward ("Übertrag"); the totals may carry a
// small-order charge; cash discount terms; a footer with register, managing
// directors and bank.
import { datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { betrag, dezimal, seitenweise, summen, tageNach, wahrheit, zwei } from './gemeinsam.mjs';

const HAENDLER = [
  { name: 'Vossberg Elektrogroßhandel GmbH & Co. KG', logo: 'VOSSBERG', zusatz: 'elektro · licht · daten' },
  { name: 'Elektro-Union Nordwest GmbH', logo: 'EUN', zusatz: 'Elektro-Union Nordwest' },
  { name: 'Kabel & Licht Handels-GmbH', logo: 'KABEL & LICHT', zusatz: 'Ihr Partner im Elektrohandwerk' },
];
// Cable: text, price per 100 m in cents, copper in kg per km.
const KABEL = [
  ['NYM-J 3x1,5 mm² grau, Ring 100 m', 6240, 43.2], ['NYM-J 5x2,5 mm² grau', 14890, 120],
  ['NYY-J 5x10 mm² schwarz', 68950, 480], ['H07RN-F 3G2,5 mm² Gummischlauchleitung', 24320, 72],
  ['J-Y(ST)Y 2x2x0,8 mm rot', 3890, 8.2], ['NYM-J 3x2,5 mm² grau, Trommel', 9870, 72],
];
const ROHR = [['Installationsrohr flexibel M20 grau', 2890], ['Kabelkanal 40x60 mm reinweiß, 2 m', 41900], ['Isolierrohr starr M25, 3 m', 7650]];
const TEILE = [
  ['Leitungsschutzschalter B16 1-polig 6 kA', 389], ['FI-Schutzschalter 40/0,03 A 4-polig Typ A', 3420],
  ['Abzweigdose AP 80x80 mm IP54', 145], ['Schalter Wippe reinweiß glänzend', 312], ['Steckdose Schuko reinweiß', 289],
  ['LED-Panel 620x620 mm 36 W 4000 K', 4650], ['Bewegungsmelder 180° IP55 weiß', 2310], ['Wago Verbindungsklemme 221-413, VE 50', 1180],
  ['Unterputzdose Ø 60 mm tief', 38], ['Kabelbinder 200x4,8 mm schwarz, VE 100', 365], ['Hutschiene 35 mm, 1 m', 240],
];
const BAUSTELLEN = ['BV Schulstraße 4', 'Neubau Kita Am Ring', 'Lager Halle 3', 'Umbau Praxis Dr. Lange', 'WE 12, Hafenstraße'];

function beleg(r, i) {
  const h = r.wahl(HAENDLER);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 120)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const jahr = d.iso.slice(0, 4);
  // One to three delivery notes with their items; a cable brings its metal
  // surcharge as an item of its own.
  const lieferscheine = [];
  const positionen = [];
  const ziel = [r.zahl(2, 5), r.zahl(4, 9), r.zahl(8, 14), r.zahl(24, 30), r.zahl(3, 6)][i];
  const cuPreis = r.zahl(55000, 89000); // price per kg in 1/10000 €
  let pos = 10;
  for (let l = 0, n = r.zahl(1, 3); l < n; l++) {
    const posten = [];
    for (let k = 0; k < Math.ceil(ziel / n); k++) {
      const art = r.zahl(1, 10);
      if (art <= 3) {
        const [text, preis100, cukm] = r.wahl(KABEL);
        const meter = r.wahl([25, 50, 100, 100, 200, 250, 500]);
        const netto = runden((meter * preis100) / 100);
        posten.push({ nr: String(pos), artikel: String(r.zahl(1000000, 9999999)), text, menge: meter, einheit: 'm', preis: preis100 / 100,
          preisText: dezimal(preis100 / 10000, 4).replace(',', '.'), pe: 100, zeigen: betrag(preis100), netto, satz: 19 });
        const gramm = runden(meter * cukm);
        const mz = runden((gramm * cuPreis) / 100000);
        posten.push({ nr: '', artikel: '', text: 'Metallzuschlag Cu', menge: gramm / 1000, mengeText: dezimal(gramm / 1000, 3), einheit: 'kg',
          preis: cuPreis / 100, preisText: (cuPreis / 10000).toFixed(4), pe: 1, zeigen: dezimal(cuPreis / 10000, 4), netto: mz, satz: 19 });
      } else if (art <= 4) {
        const [text, preis100] = r.wahl(ROHR);
        const meter = r.wahl([20, 50, 100, 150]);
        const netto = runden((meter * preis100) / 100);
        posten.push({ nr: String(pos), artikel: String(r.zahl(1000000, 9999999)), text, menge: meter, einheit: 'm', preis: preis100 / 100,
          preisText: dezimal(preis100 / 10000, 4).replace(',', '.'), pe: 100, zeigen: betrag(preis100), netto, satz: 19 });
      } else {
        const [text, preis] = r.wahl(TEILE);
        const menge = r.wahl([1, 2, 5, 10, 12, 20, 25, 50]);
        posten.push({ nr: String(pos), artikel: String(r.zahl(1000000, 9999999)), text, menge, einheit: 'Stk', preis, pe: 1, zeigen: betrag(preis),
          netto: menge * preis, satz: 19 });
      }
      pos += 10;
    }
    lieferscheine.push({ nr: String(r.zahl(80000000, 89999999)), am: tageNach(d, -r.zahl(1, 20)), kommission: r.wahl(BAUSTELLEN), posten });
    positionen.push(...posten);
  }
  // Prices per 100 m are carried per metre; whole cents where they come out so.
  for (const p of positionen) if (p.preisText && p.pe === 100) p.preisText = String(Number(p.preisText));
  const warenwert = positionen.reduce((s, p) => s + p.netto, 0);
  const mindermenge = warenwert < 15000 ? 1000 : 0;
  const s = summen(positionen);
  s.netto += mindermenge;
  s.steuern[0].basis += mindermenge;
  s.steuern[0].steuer = runden((s.steuern[0].basis * 19) / 100);
  s.steuer = s.steuern[0].steuer;
  s.brutto = s.netto + s.steuer;
  s.zahlbetrag = s.brutto;
  const skonto = runden((s.brutto * 2) / 100);
  const nummer = String(r.zahl(7200000000, 7299999999));
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: h.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };

  const kopf = '<tr><th>Pos</th><th>Artikel-Nr.</th><th>Bezeichnung</th><th class="r">Menge</th><th>ME</th><th class="r">Preis</th><th class="r">PE</th><th class="r">Betrag</th></tr>';
  const reihen = [];
  for (const l of lieferscheine) {
    reihen.push({ html: `<tr class="ls"><td colspan="8">Lieferschein ${l.nr} vom ${l.am} · Kommission: ${esc(l.kommission)}</td></tr>` });
    for (const p of l.posten) {
      const klein = p.nr ? '' : ' class="mz"';
      reihen.push({ netto: p.netto, html: `<tr${klein}><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td class="r">${p.mengeText ?? dezimal(p.menge, 0)}</td><td>${p.einheit}</td><td class="r">${p.zeigen}</td><td class="r">${p.pe}</td><td class="r">${betrag(p.netto)}</td></tr>` });
    }
  }
  const leer = '<td></td><td></td>';
  const teile = seitenweise(reihen, {
    erste: 22,
    weitere: 28,
    kopf,
    uebertrag: (summe) => `<tr class="ue">${leer}<td colspan="5">Übertrag</td><td class="r">${betrag(summe)}</td></tr>`,
    vortrag: (summe, n) => `<tr class="ue">${leer}<td colspan="5">Übertrag von Seite ${n - 1}</td><td class="r">${betrag(summe)}</td></tr>`,
  });
  const seiten = teile.length;
  const druck = `${tageNach(d, r.zahl(0, 2))} ${zwei(r.zahl(5, 22))}:${zwei(r.zahl(0, 59))}:${zwei(r.zahl(0, 59))}`;
  const stempel = (n) => `<div class="stempel">Druck: ${druck} · Seite ${n}/${seiten}</div>`;
  const fuss = `<div class="fuss"><div>${esc(h.name)}<br>${esc(strasse)} · ${plz} ${esc(ort)}<br>Sitz ${esc(ort)}, Amtsgericht ${esc(ort)} HRA ${r.zahl(1000, 9999)}</div>
<div>Geschäftsführer: ${esc(r.wahl(['Dirk Vossberg', 'Anja Terhorst', 'Ralf Imhoff']))}<br>USt-IdNr. ${ust}<br>Steuer-Nr. ${r.zahl(10, 99)}/${r.zahl(100, 999)}/${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Sparkasse Bremen', 'Oldenburgische Landesbank', 'Volksbank Ems']))}<br>IBAN ${ibanGruppen(konto)}<br>BIC ${r.wahl(['SBREDE22XXX', 'OLBODEH2XXX', 'GENODEF1EMS'])}</div></div>`;
  const titel = r.wahl(['Rechnung', 'RECHNUNG', 'Rechnung']);
  const nrWort = r.wahl(['Beleg-Nr.', 'Rechnungs-Nr.', 'Belegnummer']);
  const erste = `<div class="blatt">${stempel(1)}
<div class="logo">${esc(h.logo)}</div><div class="zusatz">${esc(h.zusatz)} · Niederlassung ${esc(ort)}</div>
<div class="links"><div class="absender">${esc(h.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>
${esc(kunde)}<br>${r.ja(0.5) ? 'Wareneingang<br>' : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<table class="daten"><tr><td colspan="2" class="titel">${titel}</td></tr>
<tr><td>${nrWort}</td><td>${nummer}</td></tr><tr><td>Belegdatum</td><td>${d.de}</td></tr>
<tr><td>Kunden-Nr.</td><td>${r.zahl(100000, 999999)}</td></tr><tr><td>Ihre Bestellung</td><td>${esc(r.wahl(['telefonisch', 'Webshop', `B-${r.zahl(1000, 9999)}`]))}</td></tr>
<tr><td>Sachbearbeiter</td><td>${esc(r.wahl(['Hr. Menke', 'Fr. Olthoff', 'Hr. Brinkmann']))} -${r.zahl(10, 99)}</td></tr></table>
<div class="tab">${teile[0]}`;
  const weitere = teile.slice(1).map((t, k) => `</div>${fuss}</div><div class="blatt">${stempel(k + 2)}<p class="klein">${nrWort} ${nummer} vom ${d.de}</p><div class="tab">${t}`).join('');
  const html = seite(
    `body { font-family: 'Liberation Sans', sans-serif; font-size: 8.5pt; }
.blatt { height: 297mm; overflow: hidden; page-break-after: always; padding-top: 12mm; }
.stempel { position: absolute; right: 20mm; top: 6mm; font-size: 7pt; color: #555; }
.logo { font-size: 22pt; font-weight: bold; color: #0b4f9c; letter-spacing: 1px; } .zusatz { font-size: 8pt; color: #0b4f9c; }
.links { margin-top: 12mm; width: 85mm; line-height: 1.4; height: 38mm; } .absender { font-size: 6.5pt; text-decoration: underline; margin-bottom: 2mm; }
.daten { position: absolute; right: 20mm; top: 34mm; width: 70mm; } .daten td { padding: 0.4mm 1mm; } .titel { font-size: 14pt; font-weight: bold; padding-bottom: 2mm !important; }
.tab { margin-top: 6mm; } .ls td { font-weight: bold; padding-top: 2.5mm; } .mz td { font-size: 7.5pt; color: #333; padding-top: 0; }
.ue td { font-weight: bold; border-top: 1px solid #666; } td { padding: 0.9mm 1.2mm; } .sum td { padding: 0.6mm 1.2mm; }`,
    `${erste}${weitere}
<p class="klein">Metallnotierung Cu (DEL) ${dezimal((cuPreis / 100 + 150) / 1.01, 2)} €/100 kg vom ${tageNach(d, -1)}, Basis 150,00 €/100 kg, zzgl. 1 % Bezugskosten</p>
<table class="summen sum"><tr><td>Warenwert</td><td class="r">${betrag(warenwert)}</td></tr>
${mindermenge ? `<tr><td>Mindermengenzuschlag</td><td class="r">${betrag(mindermenge)}</td></tr><tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)}</td></tr>` : ''}
<tr><td>MwSt. 19,00 %</td><td class="r">${betrag(s.steuer)}</td></tr>
<tr><td><b>Rechnungsbetrag EUR</b></td><td class="r"><b>${betrag(s.brutto)}</b></td></tr></table>
<p>Zahlbar bis ${tageNach(d, 10)} mit 2 % Skonto (${betrag(skonto)} EUR) oder bis ${tageNach(d, 30)} netto. Es gelten unsere Allgemeinen Verkaufsbedingungen, Stand ${jahr}.</p>
</div>${fuss}</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'elektro', beleg };

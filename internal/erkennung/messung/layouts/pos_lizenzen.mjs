import { betrag, esc, ibanGruppen, seite, anschriftZeilen, runden } from './grund.mjs';
import { sollFrei } from './pos_hilfe.mjs';
import { ZAHLEN, posten, abschliessen, umbruch } from './pos_arten.mjs';

// A software licence reseller's invoice: "Pos. | Art.-Nr. | Produkt |
// Laufzeit | Lizenzen | Preis/Lizenz € | Gesamt €", subscriptions by seat for
// a term ("01.04.2026 – 31.03.2027"), seats added during a term billed pro
// rata with the days named in the text and the prorated price per seat, a
// downgrade credited as a negative line, printed manuals at 7 %; long
// orders over two pages.
const PRODUKTE = [
  ['Office-Suite Business Standard, Jahresabo', 12600, 15600], ['Endpoint Security Advanced, Jahreslizenz', 3200, 5400],
  ['CAD-Konstruktion Professional, Subskription', 189000, 249000], ['Projektmanagement Cloud, Nutzer/Jahr', 9600, 14400],
  ['Backup-Agent Server, Jahreswartung', 29900, 48900], ['Videokonferenz Pro, Host-Lizenz', 14400, 19900],
  ['PDF-Editor Team, Jahresabo', 2900, 6900], ['Passwortmanager Business', 3600, 4800],
];

function anpassen(re, r) {
  const [jahr, monat] = re.datum.iso.split('-').map(Number);
  const zz = (t, m, j) => `${String(t).padStart(2, '0')}.${String(m).padStart(2, '0')}.${j}`;
  const beginn = zz(1, monat, jahr);
  const ende = zz(new Date(Date.UTC(jahr + 1, monat - 1, 0)).getUTCDate(), monat === 1 ? 12 : monat - 1, monat === 1 ? jahr : jahr + 1);
  const frei = [...PRODUKTE];
  re.positionen = [];
  for (let i = re.positionen.length, n = r.zahl(2, 7); i < n; i++) {
    const [text, von, bis] = frei.splice(r.zahl(0, frei.length - 1), 1)[0];
    const preis = r.zahl(von / 100, bis / 100) * 100;
    const lizenzen = r.zahl(1, 40);
    re.positionen.push(posten({ text, menge: lizenzen, preis, satz: 19, artikel: `SW-${r.zahl(10000, 99999)}`, laufzeit: `${beginn} – ${ende}` }));
    if (r.ja(0.35)) {
      const tage = r.zahl(30, 330);
      const anteil = runden((preis * tage) / 365);
      re.positionen.push(posten({ text: `${text}, Nachlizenzierung anteilig ${tage}/365 Tage`, menge: r.zahl(1, 5), preis: anteil, satz: 19, artikel: `SW-${r.zahl(10000, 99999)}`, laufzeit: `ab ${zz(r.zahl(1, 28), r.zahl(1, 12), jahr)}` }));
    }
  }
  if (r.ja(0.3)) {
    const p = re.positionen[0];
    re.positionen.push(posten({ text: `Gutschrift Downgrade ${p.text.split(',')[0]}`, menge: 1, preis: -runden(p.preis / 2), satz: 19, artikel: '', laufzeit: '' }));
  }
  if (r.ja(0.3)) re.positionen.push(posten({ text: 'Administratorhandbuch, gedruckt', menge: r.zahl(1, 3), preis: r.zahl(29, 69) * 100, satz: 7, artikel: `BU-${r.zahl(1000, 9999)}`, laufzeit: '' }));
  abschliessen(re);
}

function html(re, r) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const kopf = '<tr><th>Pos.</th><th>Art.-Nr.</th><th>Produkt</th><th>Laufzeit</th><th class="r">Lizenzen</th><th class="r">Preis/Lizenz €</th><th class="r">Gesamt €</th></tr>';
  const zeile = (p) => `<tr><td>${p.nr}</td><td>${p.artikel}</td><td>${esc(p.text)}</td><td style="white-space:nowrap">${p.laufzeit}</td><td class="r">${p.menge}</td><td class="r">${betrag(p.preis)}</td><td class="r">${betrag(p.netto)}</td></tr>`;
  const steuer = re.steuern.map((s) => `<tr><td>USt ${s.satz} % auf ${betrag(s.basis)} €</td><td class="r">${betrag(s.steuer)} €</td></tr>`).join('');
  const schluss = `<table class="summen" style="width:95mm"><tr><td>Nettosumme</td><td class="r">${betrag(re.netto)} €</td></tr>${steuer}
<tr><td><b>Gesamtbetrag</b></td><td class="r"><b>${betrag(re.brutto)} €</b></td></tr></table>
<p>Lizenzschlüssel erhalten Sie gesondert per E-Mail. Zahlbar innerhalb von 14 Tagen netto auf ${esc(re.bank)}, IBAN ${ibanGruppen(re.iban)}.${v.ustIdNr ? ` USt-IdNr. ${v.ustIdNr}` : ''}</p>`;
  const fuss = `<div class="fuss"><div>${esc(v.name)} · Software &amp; Lizenzen</div><div>${esc(v.strasse)} · ${v.plz} ${esc(v.ort)}</div></div>`;
  const kopfteil = `<div style="font-size:18pt;font-weight:bold;color:#246">${esc(v.name)}</div>
<div class="adr">${esc(k.name)}<br>${re.abteilung ? `${esc(re.abteilung)}<br>` : ''}${anschriftZeilen(k).join('<br>')}</div>
<h1>Rechnung ${re.nummer}</h1><p>Datum: ${re.datum.de} · Kundennummer: ${re.kundennummer} · Ihre Bestellung: PO-${r.zahl(1000, 9999)}</p>`;
  const stil = `${ZAHLEN}.adr { margin: 10mm 0 8mm 0; } td { border-bottom: 0.5px solid #ddd; font-size: 8.5pt; }`;
  const n = umbruch(r, re.positionen.length, 8);
  if (n === re.positionen.length) return seite(stil, `<div class="blatt">${kopfteil}<table>${kopf}${re.positionen.map(zeile).join('')}</table>${schluss}${fuss}</div>`);
  return seite(
    `${stil} .blatt { page-break-after: always; height: 297mm; overflow: hidden; }`,
    `<div class="blatt">${kopfteil}<table>${kopf}${re.positionen.slice(0, n).map(zeile).join('')}</table><p class="r">Fortsetzung nächste Seite</p>${fuss}</div>
<div class="blatt"><p class="klein">Rechnung ${re.nummer} · Seite 2</p><table>${kopf}${re.positionen.slice(n).map(zeile).join('')}</table>${schluss}${fuss}</div>`,
  );
}

export default { name: 'pos_lizenzen', html, soll: sollFrei, anpassen, einheit: false, nummer: (r) => `SL${r.zahl(240000, 269999)}`, satz: { anzahl: [2, 4], art: 'leistung' } };

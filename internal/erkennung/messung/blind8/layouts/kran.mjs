// A crane and heavy-lift hire's invoice after one job: a yellow band across
// the top with the firm's name in black heavy capitals and "Krane ·
// Schwertransporte · Arbeitsbühnen" under it; the customer's address at the
// left, a bordered box at the right with "Rechnung Nr.", "vom", "Kunden-Nr.",
// "Auftrags-Nr." and "Ihr Zeichen"; the job (site, lift, days) as a line of
// text; the items grouped by day of work under a heading with the weekday
// and date (no item); the crane by class with the time on site in the text
// and the hours charged, a short job charged at the minimum hours
// ("Mindesteinsatz"); travel by kilometres, counterweight transport, the
// escort vehicle by hours, permits and the police escort passed on at cost
// as outlays free of VAT (key "0"), the others at 19 % (key "1"); hours and
// kilometres with two decimals; sometimes a frame-contract discount on the
// whole under the sum of the items.
import { betrag, dezimal, esc, iban, ibanGruppen, rechnungsdatum, seite, summen, tageNach, ustId, wahrheit, zeilenbetrag } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Kranverleih Böttcher GmbH', marke: 'BÖTTCHER KRANE', strasse: 'Gewerbering 22', plz: '39128', ort: 'Magdeburg', hr: 'HRB 21877, Amtsgericht Stendal' },
  { name: 'Schwerlast Ammerland Krane GmbH & Co. KG', marke: 'AMMERLAND KRANE', strasse: 'Am Autohof 5', plz: '26655', ort: 'Westerstede', hr: 'HRA 201944, Amtsgericht Oldenburg' },
  { name: 'Kran-Service Hegele GmbH', marke: 'HEGELE', strasse: 'Daimlerstraße 31', plz: '89233', ort: 'Neu-Ulm', hr: 'HRB 14102, Amtsgericht Memmingen' },
];
const KUNDEN = [
  ['Stahl- und Hallenbau Ritter GmbH', 'Zum Hafen 8', '39106', 'Magdeburg'], ['Fertighaus Oldenburger Land GmbH', 'Brookweg 14', '26180', 'Rastede'],
  ['Dachdeckerei Krämer & Söhne GmbH', 'Ulmer Str. 77', '89073', 'Ulm'], ['Maschinenbau Eickhoff AG', 'Industriepark 2', '26919', 'Brake'],
  ['Windpark Service Nord GmbH', 'Deichstraße 9', '26954', 'Nordenham'],
];
// Class, price per hour in cents, minimum hours.
const KRANE = [['Mobilkran 40 t (Teleskop, 4 Achsen)', 14500, 3], ['Mobilkran 60 t (Teleskop, 4 Achsen)', 17800, 4], ['Mobilkran 100 t (Teleskop, 5 Achsen)', 24900, 4],
  ['Mobilkran 250 t (All-Terrain, 6 Achsen)', 46500, 6], ['Autokran 35 t mit Seilwinde', 12900, 3], ['Raupenkran 120 t', 31500, 8]];
const HUEBE = ['Montage Stahlbinder Halle 3', 'Einheben Fertigteilgaragen', 'Demontage Dachlüfter', 'Einheben Kälteaggregat aufs Dach', 'Setzen Betonfertigteile Treppenhaus', 'Hub Trafostation'];
const WOCHE = ['So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa'];

function tagMit(iso, tage) {
  const d = new Date(`${iso}T12:00:00Z`);
  d.setUTCDate(d.getUTCDate() + tage);
  return `${WOCHE[d.getUTCDay()]}, ${tageNach(iso, tage)}`;
}
const uhr = (min) => `${String(Math.floor(min / 60)).padStart(2, '0')}:${String(min % 60).padStart(2, '0')}`;

function beleg(r, i) {
  const f = r.wahl(FIRMEN);
  const [kunde, kstr, kplz, kort] = r.wahl(KUNDEN);
  const d = rechnungsdatum(r);
  const positionen = [];
  const zeilen = [];
  let pos = 0;
  const zeile = (text, menge, einheit, preis, schluessel = 1) => {
    const p = { text, menge, einheit, preis, netto: zeilenbetrag(menge, preis), satz: schluessel ? 19 : 0 };
    positionen.push(p);
    pos += 1;
    zeilen.push(`<tr><td>${pos}</td><td>${esc(text)}</td><td class="r">${dezimal(menge, 2)}</td><td>${einheit}</td><td class="r">${betrag(preis)}</td><td class="c">${schluessel}</td><td class="r">${betrag(p.netto)}</td></tr>`);
  };
  const tage = [1, 2, 1, 3, 1][i];
  const [kran, stunde, mindest] = r.wahl(KRANE);
  const km = r.zahl(18, 140);
  const start = -r.zahl(5, 20);
  for (let t = 0; t < tage; t++) {
    zeilen.push(`<tr class="tag"><td colspan="7">Einsatztag ${tagMit(d.iso, start + t)}</td></tr>`);
    const von = r.zahl(26, 34) * 15;
    const dauer = r.zahl(6, 40) * 15;
    const std = Math.max(dauer / 60, mindest);
    const text = `${kran}, inkl. Kranführer, Einsatz ${uhr(von)}–${uhr(von + dauer)} Uhr${dauer / 60 < mindest ? `, Mindesteinsatz ${mindest} Std.` : ''}`;
    zeile(text, std, 'Std.', stunde);
    if (t === 0 || r.ja(0.3)) zeile(`An- und Abfahrt Kran, ${km} km einfach`, 2 * km, 'km', r.wahl([380, 420, 465]));
    if (kran.includes('250') || kran.includes('Raupen')) zeile('Ballasttransport Sattelzug, Hin und Rück', 1, 'Psch.', r.wahl([89000, 112000]));
    if (r.ja(0.5)) zeile('Anschlagmittel und Traverse, Vorhaltung', 1, 'Tag', r.wahl([4500, 6500, 8000]));
    if (r.ja(0.35)) zeile('Hubarbeitsbühne 20 m, LKW-Bühne, für Anschläger', r.zahl(2, 8), 'Std.', r.wahl([7500, 8900]));
  }
  if (i === 3 || i === 1 || r.ja(0.3)) {
    zeile('Begleitfahrzeug BF3 mit Wechselverkehrszeichenanlage', r.zahl(4, 16) / 2, 'Std.', r.wahl([8500, 9500]));
    zeile(`Gebühr Dauer-/Einzelerlaubnis § 29 StVO, ${r.wahl(['Landkreis Ammerland', 'Stadt Magdeburg', 'Landratsamt Neu-Ulm'])}, lt. Bescheid`, 1, 'Psch.', r.zahl(8000, 32000), 0);
    if (i === 3) zeile('Polizeibegleitung lt. Gebührenbescheid Polizeidirektion', 1, 'Psch.', r.zahl(30000, 75000), 0);
  }
  const rabatt = i === 2 || i === 4 ? r.wahl([5, 8, 10]) : 0;
  const s = summen(positionen, { rabatt });
  const nummer = `${String(d.j).slice(2)}${String(d.m).padStart(2, '0')}-${r.zahl(100, 999)}`;
  const konto = iban(r);
  const ust = ustId(r);
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const steuerZeilen = s.steuern
    .map((t) => `<tr><td>Schlüssel ${t.satz ? 1 : 0}: ${t.satz ? `${t.satz},00 % MwSt. auf ${betrag(t.basis)}` : 'Auslagen, nicht steuerbar'}</td><td class="r">${betrag(t.steuer)}</td></tr>`)
    .join('');
  const html = seite(
    `body { font-family: 'Liberation Sans', 'DejaVu Sans', sans-serif; font-size: 8.6pt; }
.band { background: #f5c400; margin: -15mm -20mm 0 -25mm; padding: 7mm 20mm 4mm 25mm; } .marke { font-size: 24pt; font-weight: 900; letter-spacing: 1px; }
.dienst { font-size: 8pt; font-weight: bold; } .oben { display: flex; justify-content: space-between; margin-top: 10mm; }
.adr { line-height: 1.45; width: 85mm; height: 34mm; } .absender { font-size: 6.5pt; margin-bottom: 2mm; }
.box { border: 1.2px solid #000; font-size: 8pt; height: fit-content; } .box td { padding: 0.6mm 2mm; } .box td:first-child { font-weight: bold; }
h1 { font-size: 14pt; margin: 4mm 0 1mm; } th { border-bottom: 1.5px solid #000; font-size: 7.8pt; white-space: nowrap; } td.c { text-align: center; }
.tag td { font-weight: bold; padding-top: 2.5mm; border-bottom: 0.5px solid #999; } .summen { width: 95mm; } .summen td.r { white-space: nowrap; }
.summen .end td { font-weight: bold; font-size: 10pt; border-top: 1.5px solid #000; }`,
    `<div class="blatt"><div class="band"><div class="marke">${esc(f.marke)}</div><div class="dienst">Krane · Schwertransporte · Arbeitsbühnen · 24-h-Notdienst</div></div>
<div class="oben"><div class="adr"><div class="absender">${esc(f.name)}, ${esc(f.strasse)}, ${f.plz} ${esc(f.ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? 'z. Hd. Bauleitung<br>' : ''}${esc(kstr)}<br>${kplz} ${esc(kort)}</div>
<table class="box" style="width:66mm"><tr><td>Rechnung Nr.</td><td>${nummer}</td></tr><tr><td>vom</td><td>${d.de}</td></tr><tr><td>Kunden-Nr.</td><td>${r.zahl(10100, 10999)}</td></tr>
<tr><td>Auftrags-Nr.</td><td>A${r.zahl(24000, 29999)}</td></tr><tr><td>Ihr Zeichen</td><td>${esc(r.wahl(['Hr. Ritter', 'Fr. Janßen', 'Bestellung ' + r.zahl(4500000, 4599999)]))}</td></tr></table></div>
<h1>Rechnung</h1><p>Einsatzort: ${esc(r.wahl(['Baustelle', 'Werksgelände', 'Halle']))} ${esc(kstr)}, ${kplz} ${esc(kort)} – ${esc(r.wahl(HUEBE))}</p>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einh.</th><th class="r">Satz €</th><th class="c">St.</th><th class="r">Gesamt €</th></tr>${zeilen.join('')}</table>
<table class="summen">${rabatt ? `<tr><td>Summe Positionen</td><td class="r">${betrag(s.waren)}</td></tr><tr><td>abzgl. ${rabatt} % Rahmenvertragsrabatt</td><td class="r">-${betrag(s.nachlass)}</td></tr>` : ''}
<tr><td>Nettobetrag</td><td class="r">${betrag(s.netto)}</td></tr>${steuerZeilen}<tr class="end"><td>Rechnungsbetrag EUR</td><td class="r">${betrag(s.brutto)}</td></tr></table>
<p>Auslagen (Schlüssel 0) sind verauslagte Gebühren und werden ohne Aufschlag und ohne Umsatzsteuer weiterberechnet.<br>Zahlungsziel: ${tageNach(d.iso, 14)} ohne Abzug.</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(f.strasse)}, ${f.plz} ${esc(f.ort)}<br>${esc(f.hr)}</div><div>USt-IdNr. ${ust}<br>Tel. 0${r.zahl(300, 999)} ${r.zahl(10000, 99999)}</div>
<div>${esc(r.wahl(['Volksbank eG', 'Sparkasse', 'Landesbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div></div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'kran', beleg };

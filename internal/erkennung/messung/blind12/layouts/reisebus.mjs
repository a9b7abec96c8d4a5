// A coach operator's invoice for a hired coach with driver (a firm's outing,
// a club's trip, a transfer to a fair), as a family firm's office program
// prints it: the brand large with "seit 1962" or the coach classes under it
// and a coloured stripe, the legal name in the sender line and the footer,
// the telephone in the head; the invoice data at the right; the trip in a
// framed block (order number, day or days of the trip, departure time and
// place, destination, passengers, the coach and its registration); the coach
// with driver by the day, the kilometres driven, waiting hours, a second
// driver, the driver's room, tolls and parking; a trip abroad with the fare
// split by the kilometres in Germany (19 %) and abroad (not taxable here,
// printed as 0 %); the agreed lump sum of the offer; a deposit paid on
// booking taken off; one firm prints amounts with "EUR" after them, one
// with "€" before them, one with a space for thousands.
import { esc, iban, ibanGruppen, KUNDEN, ORTE, seite, STRASSEN, ustId, datum } from '../../layouts/grund.mjs';
import { betrag, datumsform, dezimal, netto, summen, tageNach, wahrheit } from './gemeinsam.mjs';

const FIRMEN = [
  { name: 'Omnibusbetrieb Kerkhoff GmbH & Co. KG', marke: 'Kerkhoff Reisen', zeile: 'Omnibusvermietung · Vereinsfahrten · Transfers · seit 1962', farbe: '#2e7d32', geld: (c) => `${betrag(c)} EUR`, datum: 'lang' },
  { name: 'Stöckl Bustouristik GmbH', marke: 'STÖCKL', zeile: '★★★★ Fernreisebusse · Kleinbusse · Doppeldecker', farbe: '#f9a825', geld: (c) => `€ ${betrag(c)}`, datum: 'de' },
  { name: 'Yıldız Reisedienst e.K.', marke: 'Yıldız Bus & Reisen', zeile: 'Ihr Busunternehmen für Gruppenreisen', farbe: '#0d47a1', geld: (c) => betrag(c, { tausend: '\u202f' }), datum: 'jj' },
];
const ZIELE_INLAND = [['Phantasialand Brühl', 310], ['Hamburg Speicherstadt', 420], ['Messe Frankfurt', 380], ['Bodensee, Meersburg', 610], ['Harz, Wernigerode', 350]];
const ZIELE_AUSLAND = [['Amsterdam', 520, 230], ['Salzburg', 760, 40], ['Straßburg', 540, 20], ['Prag', 640, 170]];
const BUSSE = [['Fernreisebus 4★, 50 Sitzplätze', 950], ['Reisebus 3★, 35 Sitzplätze', 790], ['Doppeldecker, 78 Sitzplätze', 1290], ['Kleinbus, 19 Sitzplätze', 590]];

function beleg(r, i) {
  const f = FIRMEN[[0, 1, 2, 1, 0][i]];
  const geld = f.geld;
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(['Am Busbahnhof', 'Depotstraße', 'Gewerbegebiet Ost', 'Hansaring'])} ${r.zahl(1, 60)}`;
  const kunde = r.wahl(KUNDEN).filter(Boolean).join(' ');
  const [kplz, kort] = r.wahl(ORTE);
  const d = datum(r);
  const tage = [1, 2, 1, 3, 1][i];
  const reiseBeginn = tageNach(d, -r.zahl(tage + 2, 20));
  const reiseEnde = tageNach(reiseBeginn, tage - 1);
  const ausland = i === 1 || i === 3;
  const ziel = ausland ? r.wahl(ZIELE_AUSLAND) : r.wahl(ZIELE_INLAND);
  const [bus, tagessatz] = r.wahl(BUSSE);
  const busse = i === 2 ? 2 : 1;
  const positionen = [];
  const zeilen = [];
  const zeile = (text, menge, einheit, preis, satz = 19, zeigeMenge = true) => {
    const p = { text, menge, einheit, preis, netto: netto(menge, preis), satz };
    positionen.push(p);
    zeilen.push(`<tr><td>${positionen.length}</td><td>${esc(text)}</td><td class="r">${zeigeMenge ? dezimal(menge, Number.isInteger(menge) ? 0 : 1) : ''}</td><td>${zeigeMenge ? einheit : ''}</td><td class="r">${zeigeMenge ? geld(preis) : ''}</td><td class="r">${satz} %</td><td class="r">${geld(p.netto)}</td></tr>`);
  };
  const km = ziel[1] + r.zahl(0, 60);
  const pauschal = i === 4 || ausland;
  if (pauschal && ausland) {
    // The fare is split by the kilometres driven in Germany and abroad.
    const gesamtKm = km + ziel[2];
    const preis = r.zahl(180, 420) * 1000 * tage / 2 + 50000;
    const inland = Math.round((preis * km) / gesamtKm);
    zeile(`Beförderungsleistung ${ziel[0]} lt. Angebot, Anteil Inland ${km} km von ${gesamtKm} km`, 1, '', inland, 19, false);
    zeile(`Beförderungsleistung ${ziel[0]}, Anteil Ausland ${ziel[2]} km von ${gesamtKm} km (im Inland nicht steuerbar)`, 1, '', preis - inland, 0, false);
  } else if (pauschal) {
    zeile(`Busanmietung pauschal lt. Angebot Nr. ${r.zahl(100, 999)}/${d.iso.slice(2, 4)} (${ziel[0]} und zurück)`, 1, 'psch', r.zahl(90, 190) * 1000);
  } else {
    zeile(`${bus} mit Fahrer`, tage * busse, 'Tag', tagessatz * 100);
    zeile(`Kilometer ${busse > 1 ? `(${busse} Busse à ${km} km)` : `lt. Tachoscheibe`}`, km * busse, 'km', r.wahl([135, 145, 160]));
  }
  if (tage > 1) zeile('Übernachtung Fahrer im Einzelzimmer mit Frühstück', tage - 1, 'Nacht', r.wahl([6900, 7900, 8900]));
  if (r.ja(0.6)) zeile('Wartezeit am Zielort über Lenkzeitpause hinaus', r.zahl(2, 9) / 2, 'Std.', r.wahl([3500, 4200]));
  if (tage > 2 || (i === 0 && r.ja(0.5))) zeile('Zweiter Fahrer (Lenkzeitverordnung)', tage, 'Tag', r.wahl([26000, 29000]));
  if (r.ja(0.55)) zeile(ausland ? 'Mautgebühren Inland' : 'Park- und Mautgebühren', 1, 'psch', r.zahl(20, 140) * 100);
  if (r.ja(0.3)) zeile('Reinigungspauschale (Verschmutzung Innenraum)', 1, 'psch', 8500);
  const anzahlung = i === 0 || i === 3 ? r.zahl(3, 12) * 10000 : 0;
  const s = summen(positionen, { abzug: anzahlung });
  const nummer = [`${d.iso.slice(0, 4)}/${r.zahl(100, 999)}`, `R ${r.zahl(24000, 24999)}`, `${r.zahl(1000, 1999)}-${d.iso.slice(2, 4)}`][FIRMEN.indexOf(f)];
  const konto = iban(r);
  const ust = ustId(r);
  const telefon = `0${r.zahl(2000, 9999)} ${r.zahl(1000, 99999)}`;
  const re = { nummer, datum: d, verkaeufer: { name: f.name, ustIdNr: ust, telefon }, kaeufer: { name: kunde }, ...s, iban: konto, positionen };
  const kennzeichen = `${r.wahl(['COE', 'BOR', 'ST', 'KLE', 'WAF'])}-${r.wahl(['KR', 'BS', 'YR'])} ${r.zahl(10, 999)}`;
  const steuerZeilen = s.steuern.map((t) => `<tr><td>${t.satz ? `zzgl. ${t.satz} % MwSt. auf ${geld(t.basis)}` : `nicht steuerbar (Auslandsanteil) ${geld(t.basis)}`}</td><td class="r">${geld(t.steuer)}</td></tr>`).join('');
  const termin = tage > 1 ? `${reiseBeginn.de} – ${reiseEnde.de}` : reiseBeginn.de;
  const html = seite(
    `body { font-size: 8.6pt; } .streifen { height: 3mm; background: ${f.farbe}; margin: -15mm -20mm 5mm -25mm; } .kopf { display: flex; justify-content: space-between; align-items: flex-end; }
.marke { font-size: 22pt; font-weight: bold; color: ${f.farbe === '#f9a825' ? '#333' : f.farbe}; font-style: italic; } .zeile { font-size: 7.5pt; color: #555; } .kontakt { font-size: 7.5pt; text-align: right; line-height: 1.45; }
.adr { margin-top: 10mm; height: 30mm; line-height: 1.45; } .absender { font-size: 6.2pt; margin-bottom: 2mm; text-decoration: underline; } .daten { position: absolute; right: 20mm; top: 44mm; font-size: 8pt; } .daten td { padding: 0.4mm 1.5mm; }
.ortdatum { text-align: right; margin: 0 0 3mm; } h1 { font-size: 13pt; margin: 2mm 0 3mm; } .fahrt { border: 0.8pt solid ${f.farbe}; padding: 2mm 3mm; margin-bottom: 4mm; display: grid; grid-template-columns: 32mm 1fr 28mm 1fr; gap: 0.8mm 2mm; font-size: 8pt; }
th { border-bottom: 1px solid #333; font-size: 7.8pt; } td.r { white-space: nowrap; } .summen { width: 95mm; } .summen .end td { font-weight: bold; border-top: 1px solid #111; }
.fuss > div:last-child { white-space: nowrap; }`,
    `<div class="blatt"><div class="streifen"></div>
<div class="kopf"><div><div class="marke">${esc(f.marke)}</div><div class="zeile">${esc(f.zeile)}</div></div><div class="kontakt">${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. ${telefon}<br>info@${esc(f.marke.toLowerCase().replace(/ı/g, 'i').replace(/ö/g, 'oe').replace(/[^a-z]/g, ''))}.de</div></div>
<div class="adr"><div class="absender">${esc(f.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>${esc(kunde)}<br>${r.ja(0.5) ? `${esc(r.wahl(['Herrn Lukas Brenner', 'Frau Sophie Adler', 'Personalabteilung']))}<br>` : ''}${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
${f.datum === 'lang' ? `<div class="ortdatum">${esc(ort)}, ${datumsform(d, 'lang')}</div>` : ''}
<table class="daten" style="width:auto"><tr><td>Rechnung Nr.</td><td><b>${nummer}</b></td></tr>${f.datum === 'lang' ? '' : `<tr><td>Datum</td><td>${datumsform(d, f.datum)}</td></tr>`}<tr><td>Kunden-Nr.</td><td>${r.zahl(10000, 29999)}</td></tr><tr><td>Fahrtauftrag</td><td>FA ${r.zahl(1000, 9999)}</td></tr></table>
<h1>Rechnung</h1>
<div class="fahrt"><span>Reisetermin:</span><span>${termin}</span><span>Teilnehmer:</span><span>${r.zahl(12, busse * 50)} Personen</span>
<span>Abfahrt:</span><span>${r.zahl(6, 9)}:${r.wahl(['00', '15', '30', '45'])} Uhr, ${esc(kort)}, ${esc(r.wahl(STRASSEN))}</span><span>Fahrzeug:</span><span>${esc(bus)}${busse > 1 ? ` (${busse} Busse)` : `, ${kennzeichen}`}</span>
<span>Reiseziel:</span><span>${esc(ziel[0])}</span><span>Fahrer:</span><span>${esc(r.wahl(['Hr. Wessels', 'Fr. Kowalczyk', 'Hr. Aydın', 'Hr. Brandl']))}</span></div>
<table><tr><th>Pos.</th><th>Leistung</th><th class="r">Menge</th><th>Einheit</th><th class="r">Einzelpreis</th><th class="r">MwSt.</th><th class="r">Betrag</th></tr>${zeilen.join('')}</table>
<table class="summen"><tr><td>Summe netto</td><td class="r">${geld(s.netto)}</td></tr>${steuerZeilen}<tr class="end"><td>Gesamtbetrag</td><td class="r">${geld(s.brutto)}</td></tr>
${anzahlung ? `<tr><td>abzüglich Anzahlung vom ${tageNach(reiseBeginn, -r.zahl(20, 60)).de}</td><td class="r">${geld(-anzahlung)}</td></tr><tr class="end"><td>Restbetrag</td><td class="r">${geld(s.zahlbetrag)}</td></tr>` : ''}</table>
<p>Wir danken für Ihren Auftrag und wünschen weiterhin gute Fahrt. Zahlbar ${r.ja(0.5) ? 'sofort nach Erhalt ohne Abzug' : `bis ${tageNach(d, 10).de} ohne Abzug`}.${ausland ? ' Der Auslandsanteil der Beförderung ist nach § 3b UStG im Inland nicht steuerbar.' : ''}</p>
<div class="fuss"><div>${esc(f.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>${f.name.includes('e.K.') ? 'Inhaber: Murat Yıldız' : `${f.name.includes('KG') ? 'pers. haft. Ges.: Kerkhoff Verwaltungs-GmbH' : 'Geschäftsführer: Andreas Stöckl'}`}</div>
<div>Amtsgericht ${esc(ort)} HR${f.name.includes('GmbH') && !f.name.includes('KG') ? 'B' : 'A'} ${r.zahl(1000, 99999)}<br>USt-IdNr. ${ust}<br>Konzession nach PBefG</div>
<div>${esc(r.wahl(['Sparkasse', 'Volksbank eG', 'Commerzbank']))}<br>IBAN ${ibanGruppen(konto)}</div></div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'reisebus', beleg };

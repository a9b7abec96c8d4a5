// A lawyer's or tax adviser's fee note as law-office software prints it: a
// serif letterhead with the partners listed down the right margin, the
// sender line over the window, place and date with the file reference at the
// right; the title ("Kostennote", "Vergütungsrechnung", "Honorarrechnung",
// "Gebührenrechnung") with its number in the subject, the matter ("In
// Sachen … wegen …") and the value in dispute; then the fees and expenses as
// lines of text, each with its amount at the right edge and no table header
// (a fee names its rate first, "1,3 Verfahrensgebühr …", which is not a
// quantity); the net subtotal, the VAT and the gross sum under a rule, some
// with an advance already paid deducted; the office and the client account
// both in the footer, the office account also named in the payment request.
import { betrag, datum, esc, iban, ibanGruppen, KUNDEN, ORTE, runden, seite, STRASSEN, ustId } from '../../layouts/grund.mjs';
import { summen, wahrheit } from './gemeinsam.mjs';

const ANWAELTE = [
  { name: 'Ohlsen & Partner Rechtsanwälte mbB', kopf: 'OHLSEN & PARTNER', zusatz: 'Rechtsanwälte · Fachanwälte' },
  { name: 'Rechtsanwältin Dr. Katrin Wiegand', kopf: 'Dr. Katrin Wiegand', zusatz: 'Rechtsanwältin · Fachanwältin für Arbeitsrecht' },
  { name: 'Brückner Sahin Voß Rechtsanwälte PartG mbB', kopf: 'BRÜCKNER SAHIN VOSS', zusatz: 'Rechtsanwälte und Notar' },
];
const BERATER = [
  { name: 'Haller & Kollegen Steuerberater PartG mbB', kopf: 'Haller & Kollegen', zusatz: 'Steuerberater · vereidigte Buchprüfer' },
  { name: 'Falk Treuhand Steuerberatungsgesellschaft mbH', kopf: 'FALK TREUHAND', zusatz: 'Steuerberatungsgesellschaft' },
];
const NAMEN = ['Andreas Kühn', 'Petra Lorenz', 'Sebastian Ullrich', 'Nadine Öztürk', 'Bernd Falkenberg', 'Ulrike Sommer',
  'Jörg Matthiesen', 'Carina Pfeiffer'];
const GEGNER = ['Autohaus Meier GmbH', 'Wohnbau Süd GmbH', 'Versicherung Nordstern AG', 'Herrn Klaus Wittich', 'Immobilien Schulte GmbH'];
const SACHEN = ['Schadensersatz', 'Kündigungsschutz', 'Mietforderung', 'Werklohn', 'Verkehrsunfall vom 03.02.2025'];

// Fees of the lawyers' scale: the rate, the words, and the share of the
// simple fee.
const RVG = [
  ['1,3', 'Geschäftsgebühr §§ 13, 14 RVG, Nr. 2300 VV RVG', 1.3],
  ['1,3', 'Verfahrensgebühr Nr. 3100 VV RVG', 1.3],
  ['1,2', 'Terminsgebühr Nr. 3104 VV RVG', 1.2],
  ['1,5', 'Einigungsgebühr Nr. 1000 VV RVG', 1.5],
  ['0,3', 'Erhöhungsgebühr Nr. 1008 VV RVG', 0.3],
];
const WERTE = [[4000, 30700], [6500, 45900], [9000, 55500], [12500, 66600], [19000, 85500], [35000, 114300]];

function anwaltPosten(r) {
  const [wert, einfach] = r.wahl(WERTE);
  const liste = [];
  const anzahl = r.zahl(1, 3);
  const start = r.zahl(0, RVG.length - anzahl);
  for (const [rate, worte, anteil] of RVG.slice(start, start + anzahl)) {
    const netto = runden(einfach * anteil);
    liste.push({ text: `${rate} ${worte}`, menge: 1, preis: netto, netto, satz: 19 });
  }
  if (r.ja(0.5)) {
    const seiten = r.zahl(8, 60);
    const netto = runden(Math.min(seiten, 50) * 50 + Math.max(0, seiten - 50) * 15);
    liste.push({ text: `Dokumentenpauschale Nr. 7000 VV RVG (${seiten} Seiten)`, menge: 1, preis: netto, netto, satz: 19 });
  }
  liste.push({ text: 'Pauschale für Post- und Telekommunikationsentgelte Nr. 7002 VV RVG', menge: 1, preis: 2000, netto: 2000, satz: 19 });
  return { wert, liste, einleitung: 'Für meine Tätigkeit berechne ich Ihnen nach dem Rechtsanwaltsvergütungsgesetz (RVG):' };
}

function beraterPosten(r, jahr) {
  const wert = r.zahl(18, 140) * 1000;
  const kandidaten = [
    `Einkommensteuererklärung ${jahr}, § 24 Abs. 1 Nr. 1 StBVV, Gegenstandswert ${betrag(wert * 100)} €, ${r.zahl(2, 6)}/10 Gebühr`,
    `Ermittlung der Einkünfte aus Vermietung und Verpachtung ${jahr}, § 27 StBVV, ${r.zahl(2, 9)}/20 Gebühr`,
    `Umsatzsteuer-Voranmeldungen 01–12/${jahr}, § 24 Abs. 1 Nr. 7 StBVV`,
    `Finanzbuchhaltung ${jahr}, § 33 Abs. 1 StBVV, ${r.zahl(2, 12)}/10 Monatsgebühr`,
    `Prüfung des Steuerbescheids ${jahr}, § 28 StBVV, Zeitgebühr`,
  ];
  const anzahl = r.zahl(2, 4);
  const start = r.zahl(0, kandidaten.length - anzahl);
  const liste = kandidaten.slice(start, start + anzahl).map((text) => {
    const netto = r.zahl(60, 1400) * 100 + r.wahl([0, 0, 50, r.zahl(1, 99)]);
    return { text, menge: 1, preis: netto, netto, satz: 19 };
  });
  liste.push({ text: 'Post- und Telekommunikationspauschale, § 16 StBVV', menge: 1, preis: 2000, netto: 2000, satz: 19 });
  return { wert, liste, einleitung: 'Für unsere Tätigkeit erlauben wir uns, gemäß Steuerberatervergütungsverordnung (StBVV) zu berechnen:' };
}

function beleg(r, i) {
  const anwalt = i !== 1 && i !== 4;
  const buero = r.wahl(anwalt ? ANWAELTE : BERATER);
  const [plz, ort] = r.wahl(ORTE);
  const strasse = `${r.wahl(STRASSEN)} ${r.zahl(1, 90)}`;
  const d = datum(r);
  const jahr = Number(d.iso.slice(0, 4));
  const person = r.ja(0.5);
  const kunde = person ? { name: r.wahl(NAMEN), anrede: r.wahl(['Herrn', 'Frau']) } : { name: r.wahl(KUNDEN).filter(Boolean).join(' ') };
  const [kplz, kort] = r.wahl(ORTE);
  const { wert, liste, einleitung } = anwalt ? anwaltPosten(r) : beraterPosten(r, jahr - 1);
  const vorschuss = r.ja(0.4) ? Math.max(5000, Math.floor(summen(liste).brutto / 2 / 5000) * 5000) : 0;
  const s = summen(liste, vorschuss);
  const gezahlt = new Date(`${d.iso}T12:00:00Z`);
  gezahlt.setUTCDate(gezahlt.getUTCDate() - r.zahl(20, 120));
  const gezahltAm = gezahlt.toISOString().slice(0, 10).split('-').reverse().join('.');
  const titel = anwalt ? r.wahl(['Kostennote', 'Vergütungsrechnung', 'Gebührenrechnung']) : r.wahl(['Honorarrechnung', 'Gebührenrechnung', 'Vergütungsrechnung']);
  const nummer = r.wahl([`${jahr}/${r.zahl(100, 2999)}`, `KN ${String(jahr).slice(2)}-${String(r.zahl(1, 999)).padStart(4, '0')}`, `${r.zahl(10000, 99999)}`]);
  const nrWort = r.wahl(['Nr.', 'Nr.', 'Nummer']);
  const zeichen = `${r.zahl(10, 499)}/${String(jahr).slice(2)} ${r.wahl(['Ko', 'Wi', 'Sa', 'Ha'])}/${r.wahl(['sm', 'bl', 'tk'])}`;
  const konto = iban(r);
  const anderkonto = iban(r);
  const bank = r.wahl(['Hamburger Sparkasse', 'Volksbank Mittelhessen', 'Commerzbank', 'Stadtsparkasse', 'Deutsche Bank']);
  const ust = ustId(r);
  const partner = !buero.kopf.includes('&') && !/[A-Z]{4}/.test(buero.kopf)
    ? [buero.name, ...buero.zusatz.split(' · ')]
    : anwalt
    ? ['Rechtsanwalt Jens Ohlsen', 'Fachanwalt für Verkehrsrecht', 'Rechtsanwältin Mareike Stamm', 'Fachanwältin für Familienrecht', 'Rechtsanwalt Tarek Sahin', 'Notar']
    : ['Dipl.-Kfm. Rolf Haller', 'Steuerberater', 'Sandra Jansen', 'Steuerberaterin, Fachberaterin für internationales Steuerrecht'];
  const zeile = (text, wert2, stark = false) => `<tr><td>${stark ? `<b>${text}</b>` : text}</td><td class="r">${stark ? `<b>${wert2}</b>` : wert2}</td></tr>`;
  const re = {
    nummer,
    datum: d,
    verkaeufer: { name: buero.name, ustIdNr: ust },
    kaeufer: { name: kunde.name },
    ...s,
    iban: konto,
    positionen: liste,
  };
  const posten = liste.map((p) => zeile(esc(p.text), `${betrag(p.netto)} €`)).join('');
  const html = seite(
    `body { font-family: 'Liberation Serif', serif; font-size: 11pt; }
.kopf { font-size: 19pt; letter-spacing: 2px; } .zusatz { font-size: 10pt; font-style: italic; margin-bottom: 10mm; }
.partner { position: absolute; right: 12mm; top: 45mm; width: 42mm; font-size: 7.5pt; line-height: 1.5; color: #333; }
.haupt { width: 128mm; } .absender { font-size: 7pt; text-decoration: underline; margin-top: 6mm; }
.adr { margin: 2mm 0 14mm 0; line-height: 1.35; } .ort { text-align: right; margin-bottom: 8mm; }
.posten { margin: 3mm 0; } .posten td { padding: 1.6mm 0; } .posten td.r { width: 30mm; white-space: nowrap; }
.summe td { padding: 1mm 0; } .summe td.r { width: 30mm; white-space: nowrap; } .strich td { border-top: 1px solid #000; }
.fuss { font-size: 7pt; }`,
    `<div class="blatt">
<div class="kopf">${esc(buero.kopf)}</div>
<div class="zusatz">${esc(buero.zusatz)}</div>
<div class="partner">${partner.map(esc).join('<br>')}<br><br>${esc(strasse)}<br>${plz} ${esc(ort)}<br>Tel. 0${r.zahl(30, 999)} ${r.zahl(100000, 999999)}<br>kanzlei@${esc(buero.kopf.split(' ')[0].toLowerCase().replace(/[^a-zäöü]/g, ''))}.de</div>
<div class="haupt">
<div class="absender">${esc(buero.name)} · ${esc(strasse)} · ${plz} ${esc(ort)}</div>
<div class="adr">${person ? `${kunde.anrede}<br>` : ''}${esc(kunde.name)}<br>${esc(r.wahl(STRASSEN))} ${r.zahl(1, 150)}<br>${kplz} ${esc(kort)}</div>
<div class="ort">${esc(ort)}, ${d.de}<br>Unser Zeichen: ${esc(zeichen)}</div>
<p><b>${titel} ${nrWort} ${esc(nummer)}</b><br>
In Sachen ${esc(person ? kunde.name.split(' ').pop() : kunde.name)} ./. ${esc(r.wahl(GEGNER))}<br>wegen ${esc(r.wahl(SACHEN))}${anwalt ? `<br>Gegenstandswert: ${betrag(wert * 100)} €` : ''}</p>
<p>${einleitung}</p>
<table class="posten">${posten}</table>
<table class="summe">
<tr class="strich"><td>Zwischensumme netto</td><td class="r">${betrag(s.netto)} €</td></tr>
${s.steuern.map((t) => zeile(`${t.satz} % Umsatzsteuer${anwalt ? ' Nr. 7008 VV RVG' : ''}`, `${betrag(t.steuer)} €`)).join('')}
${zeile('Gesamtbetrag', `${betrag(s.brutto)} €`, !vorschuss)}
${vorschuss ? zeile(`abzüglich gezahlter Vorschuss vom ${gezahltAm}`, `-${betrag(vorschuss)} €`) + zeile('Noch offener Betrag', `${betrag(s.zahlbetrag)} €`, true) : ''}
</table>
<p>Bitte überweisen Sie den ${vorschuss ? 'offenen ' : ''}Betrag binnen 14 Tagen auf unser Geschäftskonto bei der ${esc(bank)}, IBAN ${ibanGruppen(konto)}, unter Angabe der ${titel} ${esc(nummer)}.</p>
<p>Mit freundlichen Grüßen</p>
</div>
<div class="fuss">
<div>${esc(buero.name)}<br>${esc(strasse)}, ${plz} ${esc(ort)}<br>USt-IdNr. ${ust}</div>
<div>Geschäftskonto: ${esc(bank)}<br>IBAN ${ibanGruppen(konto)}</div>
<div>Anderkonto: ${esc(bank)}<br>IBAN ${ibanGruppen(anderkonto)}</div>
</div>
</div>`,
  );
  return { html, soll: wahrheit(re) };
}

export default { name: 'kanzlei', beleg };

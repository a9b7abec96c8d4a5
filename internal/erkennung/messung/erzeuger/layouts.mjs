// The invoice layouts of the producer set, one per producer style: each lays
// out letterhead, address window, information block, item table, totals, a
// VAT breakdown where its producer prints one, and a footer with the bank
// data, on a Blatt (blatt.mjs), in the fonts that producer uses.
import { Blatt, BREITE } from './blatt.mjs';
import { breite } from './pdf.mjs';
import { betrag, menge, ibanGruppen, vermerkt } from '../layouts/grund.mjs';

const EUR = (c, zeichen) => `${betrag(c)}${zeichen}`;

function anschrift(b, re, x, y, { absender = true, groesse = 9, firmaZeile = false } = {}) {
  const v = re.verkaeufer;
  const k = re.kaeufer;
  if (absender) b.text(x, y, `${v.name} · ${v.strasse} · ${v.plz} ${v.ort}`, { groesse: 6.5, bereich: 'anschrift' });
  const zeilen = [...(firmaZeile ? ['Firma'] : []), k.name, ...(re.abteilung ? [re.abteilung] : []), k.strasse, `${k.plz} ${k.ort}`];
  zeilen.forEach((t, i) => b.text(x, y + 16 + i * (groesse + 2.5), t, { groesse, bereich: 'anschrift' }));
}

function info(b, paare, xl, xw, y, { rechts = false, groesse = 9 } = {}) {
  paare.forEach(([l, w], i) => {
    b.text(xl, y + i * (groesse + 3), l, { groesse, bereich: 'info' });
    b.text(xw, y + i * (groesse + 3), w, { groesse, bereich: 'info', rechts });
  });
}

// The item table: `spalten` [{kopf, x, rechts?, wert(p)}]; gives the y below it.
function tabelle(b, re, spalten, y, { groesse = 9, abstand = 13, kopfFlaeche = false, linien = true, links = 56, rechts = 540 } = {}) {
  if (kopfFlaeche) b.flaeche(links, y - groesse - 2, rechts - links, groesse + 6, 0.85);
  spalten.forEach((s, i) => b.text(s.x, y, s.kopf, { fett: true, groesse, rechts: s.rechts, bereich: 'tabelle', spalte: i, zeile: 0 }));
  if (linien) b.strich(links, y + 4, rechts, y + 4);
  let yy = y + 4 + abstand;
  re.positionen.forEach((p, n) => {
    spalten.forEach((s, i) => b.text(s.x, yy, s.wert(p), { groesse, rechts: s.rechts, bereich: 'tabelle', spalte: i, zeile: n + 1 }));
    yy += abstand;
  });
  if (linien) b.strich(links, yy - abstand + 5, rechts, yy - abstand + 5);
  return yy;
}

function summen(b, re, y, { xl = 360, xr = 540, netto, ust, brutto, zeichen = ' €', groesse = 9 }) {
  const zeilen = [[netto, re.netto, false]];
  if (!re.klein) for (const s of re.steuern) zeilen.push([ust(s.satz), s.steuer, false]);
  zeilen.push([brutto, re.brutto, true]);
  zeilen.forEach(([l, c, fett], i) => {
    const yy = y + i * (groesse + 4) + (fett ? 3 : 0);
    if (fett) b.strich(xl, yy - groesse - 1.5, xr, yy - groesse - 1.5);
    b.text(xl, yy, l, { fett, groesse, bereich: 'summen' });
    b.text(xr, yy, EUR(c, zeichen), { fett, groesse, rechts: true, bereich: 'summen' });
  });
  return y + zeilen.length * (groesse + 4) + 6;
}

// The VAT breakdown: one row per rate with its base, its tax and the sum.
function steuertabelle(b, re, y, { xs = [56, 170, 270, 370], koepfe = ['USt-Satz', 'Nettobetrag', 'USt-Betrag', 'Bruttobetrag'], groesse = 8 } = {}) {
  if (re.klein) return y;
  koepfe.forEach((k, i) => b.text(xs[i] + (i ? 80 : 0), y, k, { fett: true, groesse, rechts: i > 0, bereich: 'steuern', spalte: i }));
  re.steuern.forEach((s, n) => {
    const werte = [`${s.satz} %`, betrag(s.basis), betrag(s.steuer), betrag(s.basis + s.steuer)];
    werte.forEach((w, i) => b.text(xs[i] + (i ? 80 : 0), y + (n + 1) * (groesse + 3), w, { groesse, rechts: i > 0, bereich: 'steuern', spalte: i }));
  });
  return y + (re.steuern.length + 1) * (groesse + 3) + 8;
}

function fuss(b, re, y, { xs = [56, 225, 400], groesse = 7, linie = true } = {}) {
  const v = re.verkaeufer;
  const spalten = [
    [v.name, v.strasse, `${v.plz} ${v.ort}`],
    [...(v.ustIdNr ? [`USt-IdNr.: ${v.ustIdNr}`] : []), `Steuernummer: ${v.steuernummer}`, `Amtsgericht ${v.ort}`],
    [re.bank, `IBAN: ${ibanGruppen(re.iban)}`, `BIC: ${vermerkt(re, 'bic', `${re.bank.slice(0, 4).toUpperCase()}DEXX`)}`],
  ];
  if (linie) b.strich(xs[0], y - groesse - 3, 540, y - groesse - 3, 0.3);
  spalten.forEach((zeilen, i) => zeilen.forEach((t, k) => b.text(xs[i], y + k * (groesse + 2), t, { groesse, bereich: 'fuss', spalte: i })));
}

const telefon = (re, r) => vermerkt(re, 'telefon', `0${r.zahl(30, 999)} ${r.zahl(100000, 999999)}`);

// (a) A shop's invoice from a small PHP library: Helvetica, letterhead left,
// address window, information block beside it, a full item table.
function shop(re, r) {
  const b = new Blatt(['Helvetica', 'Helvetica-Bold']);
  const v = re.verkaeufer;
  b.text(56, 60, v.name, { fett: true, groesse: 16, bereich: 'kopf' });
  b.text(56, 74, `${v.strasse} · ${v.plz} ${v.ort} · Tel. ${telefon(re, r)}`, { groesse: 8, bereich: 'kopf' });
  anschrift(b, re, 56, 135, { firmaZeile: r.ja(0.3) });
  info(b, [['Rechnungsnr.:', re.nummer], ['Rechnungsdatum:', re.datum.de], ['Kundennr.:', re.kundennummer]], 360, 540, 160, { rechts: true });
  b.text(56, 270, 'Rechnung', { fett: true, groesse: 14, bereich: 'text' });
  b.text(56, 288, 'Vielen Dank für Ihre Bestellung. Wir berechnen Ihnen:', { bereich: 'text' });
  const y = tabelle(b, re, [
    { kopf: 'Pos.', x: 56, wert: (p) => p.nr },
    { kopf: 'Art.-Nr.', x: 84, wert: (p) => p.artikel },
    { kopf: 'Bezeichnung', x: 136, wert: (p) => p.text },
    { kopf: 'Menge', x: 340, rechts: true, wert: (p) => menge(p.menge) },
    { kopf: 'Einheit', x: 348, wert: (p) => p.einheit },
    { kopf: 'Einzelpreis', x: 460, rechts: true, wert: (p) => EUR(p.preis, ' €') },
    { kopf: 'Gesamtpreis', x: 540, rechts: true, wert: (p) => EUR(p.netto, ' €') },
  ], 315);
  summen(b, re, y + 10, { netto: 'Summe netto', ust: (s) => `zzgl. ${s} % MwSt.`, brutto: 'Gesamtbetrag' });
  b.text(56, 740, 'Bitte überweisen Sie den Betrag innerhalb von 14 Tagen ohne Abzug.', { groesse: 8, bereich: 'text' });
  b.text(30, 345, `Gedruckt mit Shop-PDF · Bestellung ${r.zahl(100000, 999999)} · Seite 1 von 1`, { groesse: 6, bereich: 'rand', senkrecht: true });
  fuss(b, re, 780);
  return b;
}

// (b) A report tool's print: letterhead right, the information in a row of
// boxes, quantity before the article, rules as thin boxes.
function bericht(re, r) {
  const b = new Blatt(['Helvetica', 'Helvetica-Bold']);
  const v = re.verkaeufer;
  b.text(540, 58, v.name, { fett: true, groesse: 15, rechts: true, bereich: 'kopf' });
  b.text(540, 71, `${v.strasse}, ${v.plz} ${v.ort}`, { groesse: 8, rechts: true, bereich: 'kopf' });
  anschrift(b, re, 60, 140);
  b.text(60, 250, 'RECHNUNG', { fett: true, groesse: 13, bereich: 'text' });
  const kaesten = [['Rechnungs-Nr.', re.nummer], ['Datum', re.datum.de], ['Kunden-Nr.', re.kundennummer], ['Seite', '1 von 1']];
  kaesten.forEach(([l, w], i) => {
    b.text(60 + i * 120, 272, l, { groesse: 7, bereich: 'info', spalte: i });
    b.text(60 + i * 120, 284, w, { groesse: 9, fett: true, bereich: 'info', spalte: i });
  });
  b.strich(56, 290, 540, 290, 0.4);
  const y = tabelle(b, re, [
    { kopf: 'Menge', x: 90, rechts: true, wert: (p) => menge(p.menge) },
    { kopf: 'ME', x: 96, wert: (p) => p.einheit },
    { kopf: 'Artikel', x: 140, wert: (p) => p.artikel },
    { kopf: 'Bezeichnung', x: 190, wert: (p) => p.text },
    { kopf: 'E-Preis', x: 470, rechts: true, wert: (p) => betrag(p.preis) },
    { kopf: 'Betrag EUR', x: 540, rechts: true, wert: (p) => betrag(p.netto) },
  ], 312, { kopfFlaeche: true, abstand: 14 });
  summen(b, re, y + 12, { netto: 'Netto', ust: (s) => `MwSt. ${s} %`, brutto: 'Brutto', zeichen: ' EUR' });
  b.text(60, 735, `Zahlbar bis zum ${re.datum.de} + 30 Tage netto.`.replace(` ${re.datum.de} + 30 Tage`, ' Ende des Folgemonats'), { groesse: 8, bereich: 'text' });
  fuss(b, re, 785, { xs: [60, 230, 400] });
  return b;
}

// (c) A typeset letter in Times: kerning, word gaps by offsets, a VAT
// breakdown under the totals, no unit column.
function brief(re, r) {
  const b = new Blatt(['Times-Roman', 'Times-Bold']);
  const v = re.verkaeufer;
  b.text(BREITE / 2, 55, v.name, { fett: true, groesse: 17, mitte: true, bereich: 'kopf' });
  b.text(BREITE / 2, 70, `${v.strasse} · ${v.plz} ${v.ort}`, { groesse: 9, mitte: true, bereich: 'kopf' });
  anschrift(b, re, 70, 140, { groesse: 10.5 });
  info(b, [['Rechnung Nr.', re.nummer], ['Datum', re.datum.de], ['Ihre Kundennummer', re.kundennummer]], 370, 460, 150, { groesse: 10 });
  b.text(70, 265, `Rechnung ${re.nummer}`, { fett: true, groesse: 13, bereich: 'text' });
  b.text(70, 285, 'Sehr geehrte Damen und Herren,', { groesse: 10.5, bereich: 'text' });
  b.text(70, 299, 'wir erlauben uns, Ihnen die folgenden Leistungen in Rechnung zu stellen:', { groesse: 10.5, bereich: 'text' });
  const y = tabelle(b, re, [
    { kopf: 'Pos.', x: 70, wert: (p) => p.nr },
    { kopf: 'Beschreibung', x: 100, wert: (p) => p.text },
    { kopf: 'Anzahl', x: 345, rechts: true, wert: (p) => menge(p.menge) },
    { kopf: 'Preis/Einheit', x: 440, rechts: true, wert: (p) => `${betrag(p.preis)} €` },
    { kopf: 'Summe', x: 530, rechts: true, wert: (p) => `${betrag(p.netto)} €` },
  ], 325, { groesse: 10, abstand: 14, links: 70, rechts: 530 });
  const y2 = summen(b, re, y + 10, { xl: 350, xr: 530, netto: 'Zwischensumme', ust: (s) => `Umsatzsteuer ${s} %`, brutto: 'Rechnungsbetrag', groesse: 10 });
  steuertabelle(b, re, y2 + 14, { xs: [70, 140, 230, 320] });
  b.text(70, 745, 'Mit freundlichen Grüßen', { groesse: 10.5, bereich: 'text' });
  b.text(40, 343, `${v.name} · Sitz ${v.ort} · Geschäftsführung: ${r.wahl(['Ilse Brandl', 'Kai Oster', 'Mona Rieck'])}`, { groesse: 7, bereich: 'rand', senkrecht: true });
  fuss(b, re, 782, { xs: [70, 235, 400] });
  return b;
}

// (d) A page written in layers: letterhead with a logo, the title in two
// sizes on one baseline, net and VAT columns per line.
function schichten(re, r) {
  const b = new Blatt(['Helvetica', 'Helvetica-Bold']);
  const v = re.verkaeufer;
  b.bild = { x: 56, y: 40, seite: 42, farbe: [30, 90, 160] };
  b.text(106, 62, v.name, { fett: true, groesse: 14, bereich: 'kopf' });
  b.text(106, 75, `${v.strasse} | ${v.plz} ${v.ort}`, { groesse: 8, bereich: 'kopf' });
  anschrift(b, re, 56, 140);
  info(b, [['Kunden-Nr.', re.kundennummer], ['Datum', re.datum.de], ['Bearbeiter', r.wahl(['Frau Lenz', 'Herr Ohm', 'Frau Sato'])]], 380, 460, 150);
  b.text(56, 262, 'Rechnung', { fett: true, groesse: 16, bereich: 'text' });
  b.text(56 + 80, 262, `Nr. ${re.nummer}`, { groesse: 10, bereich: 'text' });
  const y = tabelle(b, re, [
    { kopf: 'Nr', x: 56, wert: (p) => p.nr },
    { kopf: 'Bezeichnung', x: 80, wert: (p) => p.text },
    { kopf: 'Menge', x: 300, rechts: true, wert: (p) => menge(p.menge) },
    { kopf: 'ME', x: 306, wert: (p) => p.einheit },
    { kopf: 'Preis €', x: 400, rechts: true, wert: (p) => betrag(p.preis) },
    { kopf: 'USt', x: 440, rechts: true, wert: (p) => `${p.satz} %` },
    { kopf: 'Gesamt €', x: 540, rechts: true, wert: (p) => betrag(p.netto) },
  ], 290);
  summen(b, re, y + 10, { netto: 'Warenwert netto', ust: (s) => `${s} % Umsatzsteuer`, brutto: 'Zu zahlen' });
  fuss(b, re, 780);
  return b;
}

// (e) A page template: logo, grey table head, VAT breakdown, footer in a
// form, the whole page scaled.
function vorlage(re, r) {
  const b = new Blatt(['Helvetica', 'Helvetica-Bold']);
  const v = re.verkaeufer;
  b.bild = { x: 480, y: 40, seite: 60, farbe: [180, 40, 40] };
  b.text(56, 58, v.name, { fett: true, groesse: 18, bereich: 'kopf' });
  b.text(56, 72, `Tel. ${telefon(re, r)}`, { groesse: 8, bereich: 'kopf' });
  anschrift(b, re, 56, 138);
  info(b, [['Belegnummer', re.nummer], ['Belegdatum', re.datum.de], ['Kundennummer', re.kundennummer]], 360, 540, 156, { rechts: true });
  b.text(56, 268, 'Rechnung', { fett: true, groesse: 15, bereich: 'text' });
  b.beschreibungsSpalte = 1;
  const y = tabelle(b, re, [
    { kopf: 'Pos', x: 58, wert: (p) => p.nr },
    { kopf: 'Leistung / Artikel', x: 84, wert: (p) => p.text },
    { kopf: 'Menge', x: 330, rechts: true, wert: (p) => menge(p.menge) },
    { kopf: 'Einheit', x: 336, wert: (p) => p.einheit },
    { kopf: 'Preis', x: 450, rechts: true, wert: (p) => betrag(p.preis) },
    { kopf: 'Betrag', x: 538, rechts: true, wert: (p) => betrag(p.netto) },
  ], 300, { kopfFlaeche: true, linien: false });
  const y2 = summen(b, re, y + 12, { netto: 'Gesamt netto', ust: (s) => `zzgl. ${s} % USt`, brutto: 'Gesamt brutto' });
  steuertabelle(b, re, y2 + 10, { koepfe: ['Steuersatz', 'Bemessung', 'Steuer', 'Gesamt'] });
  fuss(b, re, 790, { linie: false });
  return b;
}

// (f) A merchandise system's text print in Courier, every column on the
// grid of its cells.
function warenwirtschaft(re, r) {
  const b = new Blatt(['Courier', 'Courier-Bold']);
  const g = 9;
  const zelle = 0.6 * g;
  b.rand = 48;
  const x = (spalte) => b.rand + spalte * zelle;
  const v = re.verkaeufer;
  let y = 60;
  const zeile = (teile, { bereich = 'text', abstand = 11 } = {}) => {
    for (const [sp, text, rechts] of teile) {
      const s = rechts ? sp - [...text].length : sp;
      b.text(x(s), y, text, { groesse: g, bereich });
    }
    y += abstand;
  };
  zeile([[0, v.name.toUpperCase()]], { bereich: 'kopf' });
  zeile([[0, `${v.strasse}, ${v.plz} ${v.ort}`]], { bereich: 'kopf', abstand: 40 });
  const k = re.kaeufer;
  for (const t of [k.name, ...(re.abteilung ? [re.abteilung] : []), k.strasse, `${k.plz} ${k.ort}`]) zeile([[0, t]], { bereich: 'anschrift' });
  y += 30;
  zeile([[0, 'RECHNUNG'], [50, 'BELEG-NR.:'], [62, re.nummer]], { bereich: 'info' });
  zeile([[50, 'DATUM    :'], [62, re.datum.de]], { bereich: 'info' });
  zeile([[50, 'KUNDE    :'], [62, re.kundennummer]], { bereich: 'info', abstand: 22 });
  const strich = '-'.repeat(86);
  zeile([[0, 'POS'], [4, 'ARTIKEL'], [12, 'BEZEICHNUNG'], [48, 'MENGE', true], [49, 'ME'], [70, 'PREIS', true], [86, 'BETRAG', true]], { bereich: 'tabelle' });
  zeile([[0, strich]], { bereich: 'tabelle' });
  for (const p of re.positionen) {
    zeile([[0, p.nr.padStart(3)], [4, p.artikel], [12, p.text.slice(0, 30)], [48, menge(p.menge), true], [49, p.einheit], [70, betrag(p.preis), true], [86, betrag(p.netto), true]], { bereich: 'tabelle' });
  }
  zeile([[0, strich]], { bereich: 'tabelle' });
  zeile([[50, 'NETTO'], [86, betrag(re.netto), true]], { bereich: 'summen' });
  if (!re.klein) for (const s of re.steuern) zeile([[50, `MWST ${s.satz},0 %`], [86, betrag(s.steuer), true]], { bereich: 'summen' });
  zeile([[50, 'ENDBETRAG EUR'], [86, betrag(re.brutto), true]], { bereich: 'summen', abstand: 30 });
  y = 770;
  zeile([[0, `${v.name} - ${v.strasse} - ${v.plz} ${v.ort}`]], { bereich: 'fuss' });
  zeile([[0, `${v.ustIdNr ? `USt-IdNr. ${v.ustIdNr} - ` : ''}St.-Nr. ${v.steuernummer}`]], { bereich: 'fuss' });
  zeile([[0, `${re.bank} - IBAN ${ibanGruppen(re.iban)} - BIC ${vermerkt(re, 'bic', `${re.bank.slice(0, 4).toUpperCase()}DEXX`)}`]], { bereich: 'fuss' });
  return b;
}

// (g) A craftsman's invoice as a scanner's OCR program lays its text over
// the scanned page: quantity and unit before the description, the invoice
// number and date as "label: value" lines at the right.
function handwerk(re, r) {
  const b = new Blatt(['Helvetica', 'Helvetica-Bold']);
  const v = re.verkaeufer;
  b.text(BREITE / 2, 56, v.name, { fett: true, groesse: 15, mitte: true, bereich: 'kopf' });
  b.text(BREITE / 2, 70, `Meisterbetrieb · ${v.strasse} · ${v.plz} ${v.ort}`, { groesse: 8, mitte: true, bereich: 'kopf' });
  anschrift(b, re, 60, 132);
  b.text(370, 160, `Rechnung Nr.: ${re.nummer}`, { groesse: 9.5, bereich: 'info' });
  b.text(370, 173, `Datum: ${re.datum.de}`, { groesse: 9.5, bereich: 'info' });
  b.text(370, 186, `Kunden-Nr.: ${re.kundennummer}`, { groesse: 9.5, bereich: 'info' });
  b.text(60, 262, `Rechnung für Arbeiten am ${re.datum.de}`, { fett: true, groesse: 12, bereich: 'text' });
  const y = tabelle(b, re, [
    { kopf: 'Pos', x: 60, wert: (p) => p.nr },
    { kopf: 'Menge', x: 110, rechts: true, wert: (p) => menge(p.menge) },
    { kopf: 'Einheit', x: 116, wert: (p) => p.einheit },
    { kopf: 'Bezeichnung', x: 160, wert: (p) => p.text },
    { kopf: 'Einzelpreis', x: 455, rechts: true, wert: (p) => `${betrag(p.preis)} €` },
    { kopf: 'Gesamtpreis', x: 538, rechts: true, wert: (p) => `${betrag(p.netto)} €` },
  ], 292, { links: 60, rechts: 538 });
  summen(b, re, y + 12, { xr: 538, netto: 'Nettobetrag', ust: (s) => `zzgl. ${s} % MwSt.`, brutto: 'Rechnungsbetrag' });
  b.text(60, 720, 'Zahlbar sofort ohne Abzug. Vielen Dank für Ihren Auftrag!', { groesse: 9, bereich: 'text' });
  fuss(b, re, 778, { xs: [60, 225, 395] });
  return b;
}

// (h) An office's invoice template filled in as a form: labels, table head,
// sums' labels and footer printed, every value a field; amount fields store
// the plain number and show it formatted.
function vordruck(re, r) {
  const b = new Blatt(['Helvetica', 'Helvetica-Bold']);
  const v = re.verkaeufer;
  const k = re.kaeufer;
  const feld = { feld: true };
  const geld = (c) => ({ feld: true, rechts: true, wert: (c / 100).toFixed(2) });
  b.text(56, 58, v.name, { fett: true, groesse: 14, bereich: 'kopf' });
  b.text(56, 71, `${v.strasse} · ${v.plz} ${v.ort}`, { groesse: 8, bereich: 'kopf' });
  b.text(56, 130, 'Rechnungsempfänger', { groesse: 7, bereich: 'anschrift' });
  [k.name, ...(re.abteilung ? [re.abteilung] : []), k.strasse, `${k.plz} ${k.ort}`]
    .forEach((t, i) => b.text(56, 146 + i * 12, t, { bereich: 'anschrift', ...feld }));
  [['Rechnungsnummer', re.nummer], ['Rechnungsdatum', re.datum.de], ['Kundennummer', re.kundennummer]].forEach(([l, w], i) => {
    b.text(360, 146 + i * 14, l, { groesse: 8, bereich: 'info' });
    b.text(450, 146 + i * 14, w, { bereich: 'info', ...feld });
  });
  b.text(56, 262, 'RECHNUNG', { fett: true, groesse: 14, bereich: 'text' });
  const spalten = [
    { kopf: 'Pos.', x: 56, wert: (p) => p.nr },
    { kopf: 'Beschreibung', x: 86, wert: (p) => p.text },
    { kopf: 'Menge', x: 320, rechts: true, wert: (p) => menge(p.menge) },
    { kopf: 'Einheit', x: 328, wert: (p) => p.einheit },
    { kopf: 'Einzelpreis €', x: 450, rechts: true, wert: (p) => betrag(p.preis), geld: (p) => p.preis },
    { kopf: 'Gesamt €', x: 540, rechts: true, wert: (p) => betrag(p.netto), geld: (p) => p.netto },
  ];
  let y = 290;
  spalten.forEach((sp, i) => b.text(sp.x, y, sp.kopf, { fett: true, rechts: sp.rechts, bereich: 'tabelle', spalte: i }));
  b.strich(56, y + 4, 540, y + 4);
  y += 17;
  for (const p of re.positionen) {
    spalten.forEach((sp, i) => b.text(sp.x, y, sp.wert(p), { rechts: sp.rechts, bereich: 'tabelle', spalte: i, ...(sp.geld ? geld(sp.geld(p)) : feld) }));
    y += 15;
  }
  b.strich(56, y - 10, 540, y - 10);
  y += 6;
  const summe = (l, c, fett) => {
    b.text(360, y, l, { fett, bereich: 'summen' });
    b.text(540, y, `${betrag(c)}`, { fett, bereich: 'summen', ...geld(c) });
    y += 15;
  };
  summe('Summe netto €', re.netto, false);
  for (const st of re.steuern) summe(`USt ${st.satz} % €`, st.steuer, false);
  summe('Rechnungsbetrag €', re.brutto, true);
  b.text(56, 735, 'Bitte überweisen Sie den Rechnungsbetrag unter Angabe der Rechnungsnummer.', { groesse: 8, bereich: 'text' });
  fuss(b, re, 782);
  return b;
}

// (i) A till system's invoice: the shop's name centred, the customer and the
// receipt's data in a block, items with quantity, article and price, the
// totals flush right.
function kasse(re, r) {
  const b = new Blatt(['Helvetica', 'Helvetica-Bold']);
  const v = re.verkaeufer;
  const k = re.kaeufer;
  b.text(BREITE / 2, 60, v.name, { fett: true, groesse: 16, mitte: true, bereich: 'kopf' });
  b.text(BREITE / 2, 76, `${v.strasse} · ${v.plz} ${v.ort}`, { groesse: 9, mitte: true, bereich: 'kopf' });
  b.text(70, 130, 'Rechnung an:', { groesse: 8, bereich: 'anschrift' });
  [k.name, k.strasse, `${k.plz} ${k.ort}`].forEach((t, i) => b.text(70, 144 + i * 12, t, { bereich: 'anschrift' }));
  info(b, [['Beleg-Nr.', re.nummer], ['Datum', re.datum.de], ['Kasse', String(r.zahl(1, 4))], ['Kunden-Nr.', re.kundennummer]], 360, 530, 144, { rechts: true });
  b.text(70, 240, 'Rechnung', { fett: true, groesse: 14, bereich: 'text' });
  const y = tabelle(b, re, [
    { kopf: 'Anz.', x: 95, rechts: true, wert: (p) => menge(p.menge) },
    { kopf: 'Einheit', x: 102, wert: (p) => p.einheit },
    { kopf: 'Artikel', x: 150, wert: (p) => p.text },
    { kopf: 'Einzelpreis', x: 440, rechts: true, wert: (p) => betrag(p.preis) },
    { kopf: 'Summe', x: 530, rechts: true, wert: (p) => betrag(p.netto) },
  ], 270, { links: 70, rechts: 530 });
  summen(b, re, y + 10, { xl: 350, xr: 530, netto: 'Summe netto', ust: (s) => `MwSt. ${s} %`, brutto: 'Gesamt EUR', zeichen: '' });
  b.text(BREITE / 2, 720, 'Vielen Dank für Ihren Einkauf!', { groesse: 9, mitte: true, bereich: 'text' });
  fuss(b, re, 775, { xs: [70, 235, 395] });
  return b;
}

// A description broken into lines of at most `weite` points, as a report
// tool's text field wraps it: at blanks, and a word too long for what is
// left of a line split before a small letter, its first part ending in a
// hyphen (`weich`: the soft hyphen the text carries there).
function umbrochen(text, schrift, groesse, weite, weich) {
  const zeilen = [];
  let zeile = '';
  for (const wort of text.split(' ')) {
    const mit = zeile ? `${zeile} ${wort}` : wort;
    if (breite(schrift, groesse, mit) <= weite || !zeile && wort.length < 10) {
      zeile = mit;
      continue;
    }
    // A syllable starts at a consonant before a vowel; "ch" and "ck" stay together.
    let teil = -1;
    for (let i = wort.length - 3; i >= 3 && teil < 0; i--) {
      const silbe = /[b-df-hj-np-tv-zß]/u.test(wort[i]) && /[aeiouäöüy]/u.test(wort[i + 1]) && /\p{L}/u.test(wort[i - 1]);
      const paar = wort[i - 1] + wort[i];
      if (silbe && paar !== 'ch' && paar !== 'ck' && breite(schrift, groesse, `${zeile} ${wort.slice(0, i)}-`) <= weite) teil = i;
    }
    if (wort.length >= 10 && teil > 0) {
      zeilen.push(`${zeile ? `${zeile} ` : ''}${wort.slice(0, teil)}${weich ? '\u00ad' : '-'}`);
      zeile = wort.slice(teil);
    } else {
      if (zeile) zeilen.push(zeile);
      zeile = wort;
    }
  }
  if (zeile) zeilen.push(zeile);
  return zeilen;
}

// (j) A report tool's band layout: a page header band, every field a text
// object of its own, the values of a band on a baseline a point or two off
// their labels', descriptions wrapped in a narrow field with hyphens,
// amounts grouped by non-breaking or narrow spaces and right-aligned.
function baender(re, r) {
  const b = new Blatt(['Helvetica', 'Helvetica-Bold']);
  const v = re.verkaeufer;
  const versatz = r.wahl([1, 1.5, 2]);
  const gruppe = r.wahl(['\u00a0', '\u202f']);
  const geld = (c) => betrag(c).replace(/\./g, gruppe);
  b.text(56, 38, 'Seite 1 von 1', { groesse: 7, bereich: 'kopf' });
  b.text(540, 38, `Ausdruck vom ${re.datum.de}`, { groesse: 7, rechts: true, bereich: 'kopf' });
  b.text(56, 64, v.name, { fett: true, groesse: 14, bereich: 'kopf' });
  b.text(56, 76, `${v.strasse} · ${v.plz} ${v.ort}`, { groesse: 8, bereich: 'kopf' });
  anschrift(b, re, 56, 135);
  [['Rechnungsnummer', re.nummer], ['Rechnungsdatum', re.datum.de], ['Kundennummer', re.kundennummer]].forEach(([l, w], i) => {
    b.text(360, 160 + i * 12, l, { groesse: 8, bereich: 'info' });
    b.text(540, 160 + i * 12 + versatz, w, { groesse: 9, rechts: true, bereich: 'info' });
  });
  b.text(56, 262, 'Rechnung', { fett: true, groesse: 14, bereich: 'text' });
  const koepfe = [['Pos.', 56], ['Bezeichnung', 80], ['Menge', 320, true], ['ME', 326], ['Einzelpreis €', 450, true], ['Betrag €', 540, true]];
  koepfe.forEach(([k, x, rechts], i) => b.text(x, 290, k, { fett: true, groesse: 8.5, rechts, bereich: 'tabelle', spalte: i, zeile: 0 }));
  b.strich(56, 294, 540, 294);
  let y = 307;
  re.positionen.forEach((p, n) => {
    const zeilen = umbrochen(p.text, b.schriften.r, 8.5, 72, r.ja(0.5));
    b.text(56, y, p.nr, { groesse: 8.5, bereich: 'tabelle', spalte: 0, zeile: n + 1 });
    zeilen.forEach((t, k) => b.text(80, y + k * 10.5, t, { groesse: 8.5, bereich: 'tabelle', spalte: 1, zeile: n + 1 }));
    const zahlen = [[320, menge(p.menge), true], [326, p.einheit], [450, geld(p.preis), true], [540, geld(p.netto), true]];
    zahlen.forEach(([x, t, rechts], i) => b.text(x, y + versatz, t, { groesse: 8.5, rechts, bereich: 'tabelle', spalte: i + 2, zeile: n + 1 }));
    y += zeilen.length * 10.5 + 4;
  });
  b.strich(56, y - 8, 540, y - 8);
  y += 8;
  const summe = (l, c, fett) => {
    b.text(360, y, l, { fett, groesse: 9, bereich: 'summen' });
    b.text(540, y + versatz, `${geld(c)} €`, { fett, groesse: 9, rechts: true, bereich: 'summen' });
    y += 13;
  };
  summe('Summe netto', re.netto, false);
  if (!re.klein) for (const s of re.steuern) summe(`zzgl. USt ${s.satz} %`, s.steuer, false);
  summe('Rechnungsbetrag', re.brutto, true);
  b.text(56, 738, 'Zahlbar innerhalb von 14 Tagen ohne Abzug.', { groesse: 8, bereich: 'text' });
  fuss(b, re, 782);
  return b;
}

// (k) A report tool's collective invoice over two pages: the items grouped
// by delivery note, each group with its head and its total, the page
// header band (page number, print date), the table's head and the footer
// band repeated on the second page, the invoice's totals at its end.
function sammelrechnung(re, r) {
  const v = re.verkaeufer;
  const versatz = r.wahl([1, 1.5, 2]);
  const gruppe = r.wahl(['.', '\u00a0', '\u202f']);
  const geld = (c) => betrag(c).replace(/\./g, gruppe);
  const druck = re.datum.de;
  const blaetter = [0, 1].map(() => new Blatt(['Helvetica', 'Helvetica-Bold']));
  const teilung = Math.ceil(re.positionen.length / 2);
  const gruppen = [re.positionen.slice(0, teilung), re.positionen.slice(teilung)];
  const scheine = gruppen.map(() => r.zahl(100000, 999999));
  // The notes' days before the invoice's, in its month.
  const tage = gruppen.map(() => `${String(r.zahl(1, Number(re.datum.de.slice(0, 2)))).padStart(2, '0')}.${re.datum.de.slice(3)}`);
  const kopfband = (b, seite) => {
    b.text(56, 38, `Seite ${seite} von 2`, { groesse: 7, bereich: 'kopf' });
    b.text(540, 38, `Ausdruck vom ${druck}`, { groesse: 7, rechts: true, bereich: 'kopf' });
  };
  const tabellenkopf = (b, y) => {
    const koepfe = [['Pos.', 56], ['Bezeichnung', 80], ['Menge', 330, true], ['ME', 336], ['Einzelpreis €', 450, true], ['Betrag €', 540, true]];
    koepfe.forEach(([k, x, rechts], i) => b.text(x, y, k, { fett: true, groesse: 8.5, rechts, bereich: 'tabelle', spalte: i, zeile: 0 }));
    b.strich(56, y + 4, 540, y + 4);
    return y + 17;
  };
  const gruppeSetzen = (b, y, g) => {
    b.text(80, y, `Lieferschein ${scheine[g]} vom ${tage[g]}`, { fett: true, groesse: 8.5, bereich: 'tabelle' });
    y += 13;
    for (const p of gruppen[g]) {
      b.text(56, y, p.nr, { groesse: 8.5, bereich: 'tabelle', spalte: 0 });
      b.text(80, y, p.text, { groesse: 8.5, bereich: 'tabelle', spalte: 1 });
      const zahlen = [[330, menge(p.menge), true], [336, p.einheit], [450, geld(p.preis), true], [540, geld(p.netto), true]];
      zahlen.forEach(([x, t, rechts], i) => b.text(x, y + versatz, t, { groesse: 8.5, rechts, bereich: 'tabelle', spalte: i + 2 }));
      y += 12;
    }
    const summe = gruppen[g].reduce((a, p) => a + p.netto, 0);
    b.strich(450, y - 8, 540, y - 8, 0.3);
    b.text(80, y + 2, `Summe Lieferschein ${scheine[g]}`, { groesse: 8.5, bereich: 'tabelle' });
    b.text(540, y + 2 + versatz, geld(summe), { groesse: 8.5, rechts: true, bereich: 'tabelle' });
    return y + 20;
  };
  const [b1, b2] = blaetter;
  kopfband(b1, 1);
  b1.text(56, 64, v.name, { fett: true, groesse: 14, bereich: 'kopf' });
  b1.text(56, 76, `${v.strasse} · ${v.plz} ${v.ort}`, { groesse: 8, bereich: 'kopf' });
  anschrift(b1, re, 56, 135);
  [['Rechnungsnummer', re.nummer], ['Rechnungsdatum', re.datum.de], ['Kundennummer', re.kundennummer]].forEach(([l, w], i) => {
    b1.text(360, 160 + i * 12, l, { groesse: 8, bereich: 'info' });
    b1.text(540, 160 + i * 12 + versatz, w, { groesse: 9, rechts: true, bereich: 'info' });
  });
  b1.text(56, 262, 'Sammelrechnung', { fett: true, groesse: 14, bereich: 'text' });
  gruppeSetzen(b1, tabellenkopf(b1, 290), 0);
  fuss(b1, re, 782);
  kopfband(b2, 2);
  b2.text(56, 64, v.name, { fett: true, groesse: 10, bereich: 'kopf' });
  b2.text(540, 64, `Rechnung ${re.nummer}`, { groesse: 9, rechts: true, bereich: 'kopf' });
  let y = gruppeSetzen(b2, tabellenkopf(b2, 100), 1);
  y += 6;
  const summe = (l, c, fett) => {
    b2.text(360, y, l, { fett, groesse: 9, bereich: 'summen' });
    b2.text(540, y + versatz, `${geld(c)} €`, { fett, groesse: 9, rechts: true, bereich: 'summen' });
    y += 13;
  };
  summe('Summe netto', re.netto, false);
  if (!re.klein) for (const s of re.steuern) summe(`zzgl. USt ${s.satz} %`, s.steuer, false);
  summe('Rechnungsbetrag', re.brutto, true);
  b2.text(56, y + 20, 'Zahlbar innerhalb von 30 Tagen ohne Abzug.', { groesse: 8, bereich: 'text' });
  fuss(b2, re, 782);
  return blaetter;
}

// Each producer style with its layout, records and numbering.
export const ERZEUGER = [
  { name: 'zellen', stil: 'zellen', layout: shop, satz: { anzahl: [2, 8], art: 'waren' }, nummer: (r) => `SH-${r.zahl(100000, 999999)}` },
  { name: 'glyphen', stil: 'glyphen', layout: bericht, satz: { anzahl: [2, 7], saetze: [19, 7] }, nummer: (r) => `${r.zahl(2023, 2025)}${r.zahl(10000, 99999)}` },
  { name: 'kerning', stil: 'kerning', layout: brief, satz: { anzahl: [1, 5], art: 'leistung' }, einheit: false, nummer: (r) => `${r.zahl(2022, 2025)}/${r.zahl(100, 999)}` },
  { name: 'unordnung', stil: 'unordnung', layout: schichten, satz: { anzahl: [2, 8], saetze: [19, 7] }, nummer: (r) => `R${r.zahl(10000, 99999)}` },
  { name: 'skaliert', stil: 'skaliert', layout: vorlage, satz: { anzahl: [2, 7], saetze: [19, 7] }, nummer: (r) => `VR-${r.zahl(1000, 9999)}-${r.zahl(10, 99)}` },
  { name: 'textdruck', stil: 'textdruck', layout: warenwirtschaft, satz: { anzahl: [2, 9], art: 'waren' }, nummer: (r) => String(r.zahl(4000000, 4999999)) },
  { name: 'formular', stil: 'formular', layout: vordruck, satz: { anzahl: [1, 6], saetze: [19, 7] }, nummer: (r) => `${r.zahl(2023, 2025)}-${String(r.zahl(1, 999)).padStart(3, '0')}` },
  { name: 'privat', stil: 'privat', layout: kasse, satz: { anzahl: [2, 6], art: 'waren', saetze: [19, 7] }, nummer: (r) => `K${r.zahl(1, 4)}-${r.zahl(100000, 999999)}` },
  { name: 'ocrschicht', stil: 'ocrschicht', layout: handwerk, satz: { anzahl: [2, 7], art: 'leistung' }, nummer: (r) => `${r.zahl(100, 999)}/${r.zahl(22, 25)}` },
  { name: 'gedreht', stil: 'gedreht', layout: shop, satz: { anzahl: [2, 7], art: 'waren' }, nummer: (r) => `AB-${r.zahl(10000, 99999)}` },
  { name: 'schriften', stil: 'schriften', layout: bericht, satz: { anzahl: [2, 7], saetze: [19, 7] }, nummer: (r) => `${r.zahl(2023, 2025)}-${r.zahl(1000, 9999)}` },
  { name: 'verdeckt', stil: 'verdeckt', layout: vorlage, satz: { anzahl: [2, 7], saetze: [19, 7] }, nummer: (r) => `RG${r.zahl(100000, 999999)}` },
  { name: 'baender', stil: 'baender', layout: baender, satz: { anzahl: [2, 7], art: 'leistung' }, nummer: (r) => `${r.zahl(10, 99)}-${r.zahl(10000, 99999)}` },
  { name: 'sammel', stil: 'baender', layout: sammelrechnung, satz: { anzahl: [3, 9], saetze: [19, 7] }, nummer: (r) => `SR${r.zahl(10000, 99999)}` },
];

// Pure rules of the document view: what kind of value a picked text looks
// like, the boxes of text pieces, the grouping of framed pieces into lines,
// the assignable targets in the order of the form, and the geometry of
// scaled and turned pages. Nothing here needs a browser, so the same module
// runs in the page and in Node.
import { registerTeile } from './zuweisen-teile.js';

/** The zoom steps of the free mode (1 = one CSS pixel per point). */
export const ZOOMSTUFEN = Object.freeze([0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4]);

/** Room around a page in the fit modes, in CSS pixels. */
export const RAND = 24;
/** The narrowest a page is drawn in the fit modes, in CSS pixels. */
export const MIN_BREITE = 200;

// ------------------------------------------------------------ text kinds

// A postcode of four or five digits followed by a word, optionally after a
// country code of one or two letters ("D-80333 München", "DE 80333 München").
const RE_PLZ_WORT = /^(?:\p{L}{1,2}\s?[-–]?\s?)?\d{4,5}\s+\p{L}/u;
// Two letters, two check digits, three to seven groups of four, a short rest.
const RE_IBAN = /(?:^|[^A-Z0-9])[A-Z]{2}\d{2}(?: ?[A-Z0-9]{4}){3,7}(?: ?[A-Z0-9]{1,3})?(?![A-Z0-9])/;
const RE_DATUM = /(?:^|\D)(?:\d{1,2}\.\d{1,2}\.(?:\d{4}|\d{2})|\d{4}-\d{2}-\d{2})(?!\d)/;
// Two decimals; thousands separated by dots, commas, blanks or not at all;
// a leading minus (also U+2212); a currency behind it changes nothing.
const RE_BETRAG = /(?:^|[^\d.,])[-\u2212]?\s?\d{1,3}(?:[.,'\s\u00a0\u202f]?\d{3})*[.,]\d{2}(?![\d])/;
const RE_UST = /(?:^|[^A-Z0-9])(?:DE\d{9}|ATU\d{8}|[A-Z]{2}[A-Z0-9]{8,12})(?![A-Z0-9])/g;

// A bank identifier as printed: four letters of the bank, a country code,
// two of the place, three of the branch optional; written in capitals.
const RE_BIC = /(?:^|[^\p{L}\d])([A-Z]{4}([A-Z]{2})[A-Z\d]{2}(?:[A-Z\d]{3})?)(?![\p{L}\d])/u;
// The countries whose banks an invoice here names; keeps words in capitals out.
const BIC_LAENDER = new Set(['DE', 'AT', 'CH', 'LI', 'LU', 'BE', 'NL', 'FR', 'IT', 'ES', 'PT', 'GB', 'IE', 'DK', 'SE', 'NO', 'FI', 'PL', 'CZ', 'SK', 'HU', 'SI', 'HR', 'RO', 'BG', 'GR', 'EE', 'LV', 'LT', 'MT', 'CY', 'US']);
const RE_EMAIL = /[^\s@:;,<>()]+@[^\s@:;,<>()]+\.[a-z]{2,}/i;
// A telephone number, perhaps behind its label: a plus or a leading zero and
// at least six digits in groups.
const RE_TELEFON = /^(?:(?:tel(?:efon)?|fon|phone|mobil|fax)\.?:?\s*)?(?:\+|0)[\d\s/().\u2013-]{5,}$/i;

function istBic(ganz) {
  const m = RE_BIC.exec(ganz.replace(/^\s*(?:BIC|SWIFT)(?:[\s/-]*(?:Code|BIC))?\s*:?\s*/i, ''));
  return Boolean(m) && BIC_LAENDER.has(m[2]);
}

function istUst(gross) {
  for (const m of gross.matchAll(RE_UST)) {
    const kennung = m[0].replace(/^[^A-Z]/, '');
    if (/^DE\d{9}$/.test(kennung) || /^ATU\d{8}$/.test(kennung) || /\d{8}/.test(kennung)) return true;
  }
  return false;
}

/**
 * The kind of value the texts of one click or frame look like: "anschrift",
 * "iban", "email", "datum", "betrag", "ust", "bic", "telefon" or "text". Decides which targets the view
 * offers first; the case page interprets the texts again.
 */
export function textArt(texte) {
  const liste = (Array.isArray(texte) ? texte : [texte]).map((t) => String(t ?? '').trim()).filter(Boolean);
  if (liste.length === 0) return 'text';
  if (liste.length > 1 && liste.some((t) => RE_PLZ_WORT.test(t))) return 'anschrift';
  const ganz = liste.join(' ');
  const gross = ganz.toUpperCase();
  if (RE_IBAN.test(gross) && /\d{10}/.test(gross.replace(/\s+/g, ''))) return 'iban';
  if (RE_EMAIL.test(ganz)) return 'email';
  if (RE_DATUM.test(ganz)) return 'datum';
  if (RE_BETRAG.test(ganz)) return 'betrag';
  if (istUst(gross)) return 'ust';
  if (istBic(ganz)) return 'bic';
  if (RE_TELEFON.test(ganz) && (ganz.match(/\d/g) ?? []).length >= 6) return 'telefon';
  return 'text';
}

// ------------------------------------------------------------ pieces and boxes

const endlich = (w) => typeof w === 'number' && Number.isFinite(w);

/** The box of a text piece: from the line's top to a little under its baseline. */
export function teilBox(seite, zeile, teil) {
  return { seite, x: teil.x, y: zeile.y - zeile.h, b: teil.b, h: zeile.h * 1.3 };
}

/**
 * The clickable pieces of one page of the page model: {text, box, grundlinie}
 * per part of every line, top to bottom. Parts without a place are left out.
 */
export function seitenTeile(seite) {
  const nr = seite?.nr;
  const teile = [];
  for (const zeile of seite?.zeilen ?? []) {
    if (!endlich(zeile?.y) || !endlich(zeile?.h)) continue;
    for (const teil of zeile.teile ?? []) {
      if (!endlich(teil?.x) || !endlich(teil?.b) || typeof teil.text !== 'string' || !teil.text.trim()) continue;
      teile.push({ text: teil.text, box: teilBox(nr, zeile, teil), grundlinie: zeile.y });
    }
  }
  return teile;
}

/** The smallest box around all `boxen` (on the page of the first). */
export function vereinigung(boxen) {
  const liste = boxen.filter(Boolean);
  if (liste.length === 0) return null;
  const x = Math.min(...liste.map((b) => b.x));
  const y = Math.min(...liste.map((b) => b.y));
  const x2 = Math.max(...liste.map((b) => b.x + b.b));
  const y2 = Math.max(...liste.map((b) => b.y + b.h));
  return { seite: liste[0].seite, x, y, b: x2 - x, h: y2 - y };
}

function schnittflaeche(a, b) {
  const breite = Math.min(a.x + a.b, b.x + b.b) - Math.max(a.x, b.x);
  const hoehe = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
  return breite > 0 && hoehe > 0 ? breite * hoehe : 0;
}

/** Whether at least half of the piece's area lies under one of the marks' boxes. */
export function unterMarke(box, marken) {
  const flaeche = box.b * box.h;
  if (!(flaeche > 0)) return false;
  return marken.some((m) => m?.box && schnittflaeche(box, m.box) >= flaeche / 2);
}

/** Whether the centre of the piece's box lies inside `bereich`. */
export function mitteInnen(box, bereich) {
  const mx = box.x + box.b / 2;
  const my = box.y + box.h / 2;
  return mx >= bereich.x && mx <= bereich.x + bereich.b && my >= bereich.y && my <= bereich.y + bereich.h;
}

/**
 * Framed pieces as texts in reading order: grouped into lines by their
 * baseline to whole points, lines top to bottom, pieces left to right and
 * joined with blanks; the box is the union of all pieces.
 */
export function zeilenTexte(teile) {
  const zeilen = new Map();
  for (const t of teile) {
    const schluessel = Math.round(t.grundlinie ?? t.box.y + t.box.h);
    if (!zeilen.has(schluessel)) zeilen.set(schluessel, []);
    zeilen.get(schluessel).push(t);
  }
  const texte = [...zeilen.keys()]
    .sort((a, b) => a - b)
    .map((k) =>
      zeilen
        .get(k)
        .sort((a, b) => a.box.x - b.box.x)
        .map((t) => t.text.trim())
        .join(' '),
    );
  return { texte, box: vereinigung(teile.map((t) => t.box)) };
}

// ------------------------------------------------------------ targets

const PARTEI_TEXT = { verkaeufer: 'des Verkäufers', kaeufer: 'des Käufers' };

function partei(wer, { registerGeteilt }) {
  const von = PARTEI_TEXT[wer];
  const ziele = [
    [`${wer}.name`, wer === 'verkaeufer' ? 'Verkäufer' : 'Käufer'],
    [`${wer}.zusatz`, `Namenszusatz ${von}`],
    [`${wer}.anschrift`, `Anschrift ${von}`, 'anschrift'],
    [`${wer}.strasse`, `Straße ${von}`],
    [`${wer}.plz`, `PLZ ${von}`],
    [`${wer}.ort`, `Ort ${von}`],
    [`${wer}.land`, `Land ${von}`],
    [`${wer}.ustIdNr`, `USt-IdNr. ${von}`, 'ust'],
    [`${wer}.steuernummer`, `Steuernummer ${von}`],
  ];
  if (registerGeteilt) {
    ziele.push(
      [`${wer}.register#gericht`, `Registergericht ${von} (Amtsgericht)`],
      [`${wer}.register#nummer`, `Registernummer ${von} (HRB)`],
    );
  }
  ziele.push(
    [`${wer}.register`, `Registereintrag ${von}`],
    [`${wer}.ansprechpartner`, `Ansprechpartner ${von}`],
    [`${wer}.telefon`, `Telefon ${von}`, 'telefon'],
    [`${wer}.email`, `E-Mail ${von}`, 'email'],
  );
  return ziele;
}

// The assignable targets in the order of the form: [key, title, kind].
const ZIELE = [
  ['nummer', 'Rechnungsnummer'],
  ['datum', 'Rechnungsdatum', 'datum'],
  ['leistungsdatum', 'Leistungsdatum / Beginn', 'datum'],
  ['leistungBis', 'Leistungszeitraum bis', 'datum'],
  ['bezug', 'Bezug auf Rechnung'],
  ['kundennummer', 'Kundennummer'],
  ['bestellnummer', 'Bestellnummer / Ihr Auftrag'],
  ['leitwegId', 'Leitweg-ID'],
  ['kaeuferreferenz', 'Käuferreferenz (ohne Leitweg-ID)'],
  ...partei('verkaeufer', { registerGeteilt: true }),
  ...partei('kaeufer', { registerGeteilt: false }),
  ['summen.positionen', 'Summe der Positionen', 'betrag'],
  ['summen.nachlaesse', 'Summe Rabatte', 'betrag'],
  ['summen.netto', 'Nettobetrag', 'betrag'],
  ['summen.steuer', 'Umsatzsteuer gesamt', 'betrag'],
  ['summen.brutto', 'Bruttobetrag', 'betrag'],
  ['summen.gezahlt', 'Bereits gezahlt (Anzahlung)', 'betrag'],
  ['summen.zahlbetrag', 'Zahlbetrag', 'betrag'],
  ['zahlung.iban', 'IBAN', 'iban'],
  ['zahlung.bic', 'BIC', 'bic'],
  ['zahlung.faellig', 'Fällig am', 'datum'],
  ['zahlung.skonto.prozent', 'Skonto %'],
  ['zahlung.skonto.bis', 'Skonto bis', 'datum'],
  ['zahlung.skonto.betrag', 'Skontobetrag', 'betrag'],
  ['zahlung.bedingungen', 'Zahlungsbedingungen'],
  ['zahlung.mandat', 'Mandatsreferenz (Lastschrift)'],
  ['zahlung.glaeubigerId', 'Gläubiger-ID (Lastschrift)'],
  ['zahlung.abbuchungskonto', 'Abzubuchendes Konto (IBAN des Kunden)', 'iban'],
];

/** The keys of the assignable targets in the order of the form. */
export const ZIEL_REIHENFOLGE = Object.freeze(ZIELE.map(([s]) => s));

const POSITION = new Map(ZIEL_REIHENFOLGE.map((s, i) => [s, i]));

/** Targets sorted into the order of the form; targets outside it come last, in their order. */
export function zieleOrdnen(ziele) {
  const rang = (z) => POSITION.get(z.schluessel) ?? Infinity;
  return ziele
    .map((z, i) => [z, i])
    .sort(([a, i], [b, j]) => rang(a) - rang(b) || i - j)
    .map(([z]) => z);
}

const ANSCHRIFT_TEILE = new Set(['zusatz', 'strasse', 'plz', 'ort', 'land']);

// The key of the field status a target is judged by: the address parts share
// their block's, the cash-discount fields theirs, the register parts the entry's.
function statusSchluesselVon(schluessel) {
  const ohneTeil = schluessel.replace(/#.*$/, '');
  const teile = ohneTeil.split('.');
  if (teile.length === 2 && PARTEI_TEXT[teile[0]] && ANSCHRIFT_TEILE.has(teile[1])) return `${teile[0]}.anschrift`;
  if (ohneTeil.startsWith('zahlung.skonto.')) return 'zahlung.skonto';
  return ohneTeil;
}

function pfadWert(daten, pfad) {
  let w = daten;
  for (const teil of pfad.split('.')) {
    if (w === null || typeof w !== 'object') return undefined;
    w = w[teil];
  }
  return w;
}

const leer = (w) => w === undefined || w === null || String(w).trim() === '';

/** The current value of a target in the invoice data, as text ('' when blank). */
export function zielWert(daten, schluessel) {
  const [pfad, teil] = schluessel.split('#');
  if (/^(verkaeufer|kaeufer)\.anschrift$/.test(pfad)) {
    const wer = pfadWert(daten, pfad.split('.')[0]) ?? {};
    return ['strasse', 'plz', 'ort'].map((k) => (leer(wer[k]) ? '' : String(wer[k]).trim())).filter(Boolean).join(' ');
  }
  const w = pfadWert(daten, pfad);
  if (leer(w)) return '';
  if (teil === 'nummer' || teil === 'gericht') return registerTeile(String(w))[teil];
  return String(w).trim();
}

/**
 * The assignable targets {schluessel, titel, typ, offen} in the order of the
 * form. `offen` holds the keys of the guided check's open items (keys or
 * items with `schluessel`); a target is open when it or the field status it
 * belongs to is among them, or when its value is blank.
 */
export function zuweisZiele(daten, offen = []) {
  const offeneSchluessel = new Set([...offen].map((o) => (typeof o === 'string' ? o : o?.schluessel)).filter(Boolean));
  return ZIELE.map(([schluessel, titel, typ = 'text']) => ({
    schluessel,
    titel,
    typ,
    offen:
      offeneSchluessel.has(schluessel) ||
      offeneSchluessel.has(statusSchluesselVon(schluessel)) ||
      zielWert(daten ?? {}, schluessel) === '',
  }));
}

/** Up to `anzahl` targets of the kind `art`, open ones first, each group in form order. */
export function vorschlaege(ziele, art, anzahl = 6) {
  const passend = (ziele ?? []).filter((z) => z.typ === art);
  return [...passend.filter((z) => z.offen), ...passend.filter((z) => !z.offen)].slice(0, anzahl);
}

// ------------------------------------------------------------ scale and turn

/** Whether a turn of `drehung` degrees swaps width and height. */
export function quer(drehung) {
  return ((drehung % 360) + 360) % 180 === 90;
}

/**
 * A scanned page's own turn from the page model: the clockwise turn (90, 180
 * or 270) that set it upright before its OCR, else 0.
 */
export function eigeneDrehung(seite) {
  const d = seite?.drehung;
  return d === 90 || d === 180 || d === 270 ? d : 0;
}

/**
 * A page of the renderer's size `g` {nr, breite, hoehe} as the page model
 * has it: turned by its own turn `eigen`, so that its boxes fit. Answers
 * {nr, breite, hoehe, eigen} in points, width and height of the page upright.
 */
export function seiteAufrecht(g, eigen = 0) {
  return quer(eigen) ? { nr: g.nr, breite: g.hoehe, hoehe: g.breite, eigen } : { nr: g.nr, breite: g.breite, hoehe: g.hoehe, eigen };
}

/**
 * The scale (CSS pixels per point) of a page `breite` × `hoehe` points, turned
 * by `drehung`, in the fit mode `modus` ("breite", "seite", "frei") for an
 * area of `flaecheBreite` × `flaecheHoehe` CSS pixels.
 */
export function skala(modus, { breite, hoehe, drehung = 0, flaecheBreite, flaecheHoehe, zoom = 1 }) {
  if (modus === 'frei') return zoom;
  const w = quer(drehung) ? hoehe : breite;
  const h = quer(drehung) ? breite : hoehe;
  const verfuegbar = Math.max(MIN_BREITE, flaecheBreite - RAND);
  const inBreite = verfuegbar / w;
  if (modus === 'seite') return Math.min(inBreite, Math.max(MIN_BREITE, flaecheHoehe - RAND) / h);
  return inBreite;
}

/** The next zoom step above (`richtung` 1) or below (−1) the scale `jetzt`; the end step at the ends. */
export function zoomStufe(jetzt, richtung) {
  const genau = 1e-6;
  if (richtung > 0) return ZOOMSTUFEN.find((s) => s > jetzt + genau) ?? ZOOMSTUFEN.at(-1);
  return [...ZOOMSTUFEN].reverse().find((s) => s < jetzt - genau) ?? ZOOMSTUFEN[0];
}

// A point of the page (W × H points, after its own rotation) on the page
// turned clockwise by `drehung`.
function punktGedreht(x, y, breite, hoehe, drehung) {
  switch (((drehung % 360) + 360) % 360) {
    case 90:
      return [hoehe - y, x];
    case 180:
      return [breite - x, hoehe - y];
    case 270:
      return [y, breite - x];
    default:
      return [x, y];
  }
}

function punktZurueck(x, y, breite, hoehe, drehung) {
  switch (((drehung % 360) + 360) % 360) {
    case 90:
      return [y, hoehe - x];
    case 180:
      return [breite - x, hoehe - y];
    case 270:
      return [breite - y, x];
    default:
      return [x, y];
  }
}

function rechteck([x1, y1], [x2, y2]) {
  return { x: Math.min(x1, x2), y: Math.min(y1, y2), b: Math.abs(x2 - x1), h: Math.abs(y2 - y1) };
}

/**
 * A box in page points (page `breite` × `hoehe` after its own rotation) as
 * CSS pixels {x, y, b, h} on the page drawn turned by `drehung` at `s`.
 */
export function boxAnzeige(box, { breite, hoehe, drehung = 0, s = 1 }) {
  const r = rechteck(
    punktGedreht(box.x, box.y, breite, hoehe, drehung),
    punktGedreht(box.x + box.b, box.y + box.h, breite, hoehe, drehung),
  );
  return { x: r.x * s, y: r.y * s, b: r.b * s, h: r.h * s };
}

/** The inverse of `boxAnzeige`: a rectangle in CSS pixels on the drawn page as page points. */
export function boxAusAnzeige(r, { breite, hoehe, drehung = 0, s = 1 }) {
  return rechteck(
    punktZurueck(r.x / s, r.y / s, breite, hoehe, drehung),
    punktZurueck((r.x + r.b) / s, (r.y + r.h) / s, breite, hoehe, drehung),
  );
}

/**
 * The current page (index) from the tops of the pages relative to the top of
 * the visible area: the last page whose top lies within the upper third.
 */
export function aktuelleSeite(oberkanten, hoehe) {
  let aktuell = 0;
  oberkanten.forEach((oben, i) => {
    if (oben <= hoehe / 3) aktuell = i;
  });
  return aktuell;
}

// Shared display logic: the display formats of amounts, times, dates and
// file sizes, the texts of audit entries and field paths, the field statuses
// and open points of the case page, and the reading of typed numbers and
// dates. Pure functions, no page access. The label tables live in
// beschriftungen.js and are given out here as well.
import {
  AKTIONEN,
  DETAILNAMEN_JE_AKTION,
  DETAILWERTE,
  DOKUMENTARTEN,
  FELDNAMEN,
  PARTEIEN,
  RECHNUNGSFELDER,
  SPALTENNAMEN,
  ZEILEN,
} from './beschriftungen.js';

export {
  AKTIONEN,
  AUSGABEARTEN,
  DARSTELLUNGEN,
  DOKUMENTARTEN,
  FELDNAMEN,
  KORREKTURWIRKUNG,
  OBJEKTE,
  QUELLEN,
  RECHNUNGSFELDER,
  REFERENZARTEN,
  RICHTUNGEN,
  SPALTENNAMEN,
  STANDARDFORMATE,
  STEUERKATEGORIEN,
  ZUGFERD_PROFILE,
} from './beschriftungen.js';

export const MINUS = '\u2212';
export const STRICH = '–';

/** Amounts in whole cents as German text with two decimals ("1.234,56", "−0,50"). */
export function betrag(cent) {
  if (cent === null || cent === undefined || cent === '' || !Number.isFinite(Number(cent))) return STRICH;
  const n = Math.trunc(Number(cent));
  const negativ = n < 0;
  const abs = Math.abs(n);
  const euro = Math.floor(abs / 100);
  const rest = String(abs % 100).padStart(2, '0');
  const ganz = String(euro).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return `${negativ ? MINUS : ''}${ganz},${rest}`;
}

/** The amount or "–" when it is unknown. */
export const betragOderStrich = betrag;

/** Amount and currency ("1.234,56 EUR"), "–" when the amount is unknown. */
export function betragMitWaehrung(cent, waehrung) {
  const b = betrag(cent);
  if (b === STRICH) return STRICH;
  return waehrung ? `${b} ${waehrung}` : b;
}

const zwei = (n) => String(n).padStart(2, '0');

/** RFC 3339 time → "DD.MM.YYYY, HH:MM" in local time; unreadable text stays as it is. */
export function zeitpunkt(text) {
  if (text === null || text === undefined || text === '') return STRICH;
  const s = String(text);
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/.test(s)) return s;
  const d = new Date(s);
  if (Number.isNaN(d.getTime())) return s;
  return `${zwei(d.getDate())}.${zwei(d.getMonth() + 1)}.${d.getFullYear()}, ${zwei(d.getHours())}:${zwei(d.getMinutes())}`;
}

/** The date part of `zeitpunkt` (its first ten characters). */
export function datum(text) {
  const z = zeitpunkt(text);
  return z === STRICH ? z : z.slice(0, 10);
}

/** A date "yyyy-mm-dd" as "dd.mm.yyyy"; anything else unchanged. */
export function datumAnzeige(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(text ?? ''));
  return m ? `${m[3]}.${m[2]}.${m[1]}` : String(text ?? '');
}

function eineStelle(x) {
  const r = Math.round(x * 10) / 10;
  return (Number.isInteger(r) ? String(r) : r.toFixed(1)).replace('.', ',');
}

/** File sizes: "n Byte" below 1024, else KB or MB (1024-based) with at most one decimal. */
export function dateigroesse(bytes) {
  const n = Number(bytes);
  if (!Number.isFinite(n) || n < 0) return STRICH;
  if (n < 1024) return `${Math.trunc(n)} Byte`;
  if (n < 1024 * 1024) return `${eineStelle(n / 1024)} KB`;
  return `${eineStelle(n / (1024 * 1024))} MB`;
}

// ------------------------------------------------------------ cases

/** The label of a document kind; a kind without a label is shown as it is. */
export function dokumentartText(art) {
  return Object.hasOwn(DOKUMENTARTEN, art) ? DOKUMENTARTEN[art] : String(art ?? '');
}

/** The status chip of a case: {art, text}. */
export function vorgangStatus(v) {
  if (v?.verworfen) return { art: 'neutral', text: 'Verworfen' };
  switch (v?.status) {
    case 'importiert':
      return { art: 'neutral', text: 'Importiert' };
    case 'entwurf':
      return { art: 'warn', text: 'Entwurf' };
    case 'freigegeben':
      return { art: 'info', text: 'Freigegeben' };
    case 'ausgegeben':
      return { art: 'ok', text: 'Ausgegeben' };
    default:
      return { art: 'neutral', text: String(v?.status ?? '') };
  }
}

// ------------------------------------------------------------ audit entries

/** The chip kind of an entry's result. */
export function ergebnisArt(ergebnis) {
  if (ergebnis === 'ok') return 'ok';
  if (ergebnis === 'hinweis') return 'info';
  return 'fehler';
}

/**
 * The dispatches of `eintraege` (audit entries) that ended without the mail
 * being sent: refused by the server, or settled as not arrived.
 */
export function nichtGesendeteVersaende(eintraege) {
  const ids = new Set();
  for (const e of eintraege ?? []) {
    const v = e?.details?.versand;
    if (v === undefined) continue;
    if (e.aktion === 'versand_nicht_gesendet' || (e.aktion === 'versand_geklaert' && e.details?.status === 'nicht_gesendet')) ids.add(v);
  }
  return ids;
}

/**
 * The label of an audit action. A check names its way: one on this computer
 * is no external one. An action without a label is shown as it is.
 */
export function aktionText(aktion, details, nichtGesendet = null) {
  if (aktion === 'validierung') return details?.weg === 'lokal' ? 'Lokal geprüft' : 'Extern geprüft';
  // A handover by e-mail is noted when the message leaves; it counts only
  // while the server has not refused it. `nichtGesendet` (nichtGesendeteVersaende)
  // names the dispatches known to have failed.
  if (aktion === 'uebergabe' && details?.versand) {
    if (nichtGesendet?.has(details.versand)) return 'Übergabe per E-Mail zählt nicht: die E-Mail wurde nicht gesendet';
    return 'Übergabe per E-Mail vorgemerkt (zählt nur, wenn die E-Mail gesendet wird)';
  }
  return Object.hasOwn(AKTIONEN, aktion) ? AKTIONEN[aktion] : String(aktion ?? '');
}

// Keys whose values are field paths of the invoice record (or their status keys).
const PFADLISTEN = new Set(['felder', 'fehlend']);

const eigen = (tabelle, schluessel) => Object.hasOwn(tabelle, schluessel);

/** The readable name of a field path of the invoice record (rows counted from 1). */
export function pfadName(pfad) {
  const p = String(pfad ?? '');
  if (eigen(RECHNUNGSFELDER, p)) return RECHNUNGSFELDER[p];
  const teile = p.split('.');
  if (eigen(ZEILEN, teile[0]) && teile.length >= 2 && /^\d+$/.test(teile[1])) {
    const zeile = `${ZEILEN[teile[0]]} ${Number(teile[1]) + 1}`;
    if (teile.length < 3) return zeile;
    const rest = teile.slice(2).join('.');
    return `${zeile}: ${eigen(SPALTENNAMEN, rest) ? SPALTENNAMEN[rest] : rest}`;
  }
  if (eigen(PARTEIEN, teile[0]) && teile.length >= 2 && teile[1] !== '') {
    const rest = teile.slice(1).join('.');
    return `${PARTEIEN[teile[0]]}: ${eigen(SPALTENNAMEN, rest) ? SPALTENNAMEN[rest] : rest}`;
  }
  return p;
}

function listenEintrag(w) {
  const s = typeof w === 'string' ? w : wertText(w);
  if (eigen(FELDNAMEN, s)) return FELDNAMEN[s];
  if (eigen(RECHNUNGSFELDER, s)) return RECHNUNGSFELDER[s];
  return s;
}

/** A machine decimal ("1234.5", 1234.5) in German notation with at least `stellen` decimals; null when it is none. */
export function dezimalDeutsch(w, stellen = 0) {
  const s = typeof w === 'number' && Number.isFinite(w) ? String(w) : typeof w === 'string' ? w.trim() : '';
  const m = /^(-?)(\d+)(?:\.(\d+))?$/.exec(s);
  if (!m) return null;
  const ganz = m[2].replace(/^0+(?=\d)/, '').replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  let nachkomma = (m[3] ?? '').replace(/0+$/, '');
  if (nachkomma.length < stellen) nachkomma = nachkomma.padEnd(stellen, '0');
  return `${m[1] ? MINUS : ''}${ganz}${nachkomma ? `,${nachkomma}` : ''}`;
}

const ISO_ZEIT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})$/;
const ISO_DATUM = /^\d{4}-\d{2}-\d{2}$/;

/**
 * A detail value as text: lists as labels, true "ja", false "nein", empty and
 * 0 "–", times and dates in German form, decimals with a comma.
 */
export function wertText(w) {
  if (Array.isArray(w)) return w.length ? w.map(listenEintrag).join(', ') : STRICH;
  if (w === true) return 'ja';
  if (w === false) return 'nein';
  if (w === null || w === undefined || w === '' || w === 0) return STRICH;
  if (typeof w === 'number') return Number.isInteger(w) ? String(w) : (dezimalDeutsch(w) ?? String(w));
  if (typeof w === 'string') {
    const t = w.trim();
    if (ISO_ZEIT.test(t)) return zeitpunkt(t);
    if (ISO_DATUM.test(t)) return datumAnzeige(t);
  }
  const text = typeof w === 'object' ? JSON.stringify(w) : String(w);
  return text.trim() || STRICH;
}

// What kind of value an invoice field holds, by the last part of its path.
const BETRAGSTEILE = new Set(['einzelpreis', 'netto', 'basis', 'betrag']);
const PROZENTTEILE = new Set(['satz', 'steuersatz', 'rabattProzent', 'prozent']);

function feldart(pfad) {
  const teile = String(pfad ?? '').split('.');
  const letzter = teile[teile.length - 1];
  if (teile[0] === 'summen' && teile.length === 2) return 'betrag';
  if (teile.length >= 3 && /^\d+$/.test(teile[1])) {
    if (BETRAGSTEILE.has(letzter)) return 'betrag';
    if (PROZENTTEILE.has(letzter)) return 'prozent';
    if (letzter === 'menge') return 'zahl';
  }
  if (PROZENTTEILE.has(letzter) && teile.length >= 2) return 'prozent';
  return '';
}

const WAEHRUNGSZEICHEN = { EUR: '€' };

/** The value of an invoice field as its kind is read: amounts "1.234,50 €", rates "19 %", dates "15.12.2026". */
export function feldwertText(pfad, w, waehrung = '') {
  const art = feldart(pfad);
  if (art && w !== '' && w !== null && w !== undefined) {
    const zahl = dezimalDeutsch(w, art === 'betrag' ? 2 : 0);
    if (zahl !== null) {
      if (art === 'prozent') return `${zahl} %`;
      if (art === 'betrag' && waehrung) return `${zahl} ${WAEHRUNGSZEICHEN[waehrung] ?? waehrung}`;
      return zahl;
    }
  }
  if (w === 0 || w === '0') return '0';
  return wertText(w);
}

function feldName(schluessel) {
  return eigen(FELDNAMEN, schluessel) ? FELDNAMEN[schluessel] : pfadName(schluessel);
}

/** The label of a detail key: per action where it differs, else the table's, else a field path's name. */
export function detailName(schluessel, aktion = '') {
  for (const [muster, namen] of DETAILNAMEN_JE_AKTION) {
    if (muster.test(aktion) && eigen(namen, schluessel)) return namen[schluessel];
  }
  return feldName(schluessel);
}

/** Whether a detail key has a label of its own (a field path of the invoice counts). */
export function detailBenannt(schluessel) {
  return eigen(FELDNAMEN, schluessel) || pfadName(schluessel) !== schluessel;
}

// A detail value in words: codes by their labels, records as their labelled parts.
// The output profiles in words, as the e-invoice names them (the choice's
// code in any letter case).
const PROFILWORTE = { xrechnung: 'XRechnung 3.0', en16931: 'EN 16931 (Comfort)' };

function detailWert(schluessel, w) {
  if ((schluessel === 'zugferdProfil' || schluessel === 'profil') && typeof w === 'string' && eigen(PROFILWORTE, w.trim().toLowerCase().replace(/[\s_-]/g, ''))) {
    return PROFILWORTE[w.trim().toLowerCase().replace(/[\s_-]/g, '')];
  }
  if (schluessel === 'programmversion' && w === 'entwicklung') return 'Entwicklungsstand';
  const tabelle = typeof DETAILWERTE[schluessel] === 'function' ? DETAILWERTE[schluessel]() : DETAILWERTE[schluessel];
  if (tabelle && typeof w === 'string' && eigen(tabelle, w)) return tabelle[w];
  if (PFADLISTEN.has(schluessel) && Array.isArray(w)) return w.length ? w.map((p) => (pfadName(String(p)) !== String(p) ? pfadName(String(p)) : listenEintrag(p))).join(', ') : STRICH;
  if (schluessel === 'uebergabe' && Number.isInteger(w)) return String(w);
  if (schluessel === 'originalname' && typeof w === 'string' && dateinameText(w) !== w) return dateinameText(w);
  if (schluessel === 'xmlProfil' && typeof w === 'string') return profilName(w);
  // A checksum names what it checks (the key's label) and shows its start.
  if (typeof w === 'string' && /^[0-9a-f]{64}$/i.test(w)) return `SHA-256 ${w.slice(0, 12)}…`;
  if (schluessel === 'groesse' && typeof w === 'number') return dateigroesse(w);
  if (schluessel === 'sha256' && typeof w === 'string' && w.length > 12) return `${w.slice(0, 12)}…`;
  if (w && typeof w === 'object' && !Array.isArray(w)) return objektText(w);
  if (Array.isArray(w) && w.some((x) => x && typeof x === 'object')) {
    return w.map((x) => (x && typeof x === 'object' ? objektText(x) : wertText(x))).join('; ') || STRICH;
  }
  return wertText(w);
}

/**
 * A file name as the log shows it: an archived e-mail's machine name
 * ("Versand_17_2026-03-03T14-05-09_01-00.eml") in words with its date in
 * German form; every other name as it is.
 */
export function dateinameText(name) {
  const m = /^Versand_(\d+)_(\d{4})-(\d{2})-(\d{2})T(\d{2})-(\d{2})-\d{2}(?:Z|_\d{2}-\d{2}|-\d{2}-\d{2})\.eml$/.exec(name);
  if (!m) return name;
  return `E-Mail zu Vorgang ${m[1]} vom ${m[4]}.${m[3]}.${m[2]}, ${m[5]}:${m[6]} Uhr`;
}

// A record of the log as words: a file by its name and kind, else its labelled parts.
function objektText(o) {
  if (typeof o.dateiname === 'string') {
    const art = [o.art && detailWert('art', o.art), o.profil && detailWert('profil', o.profil)].filter(Boolean);
    return art.length ? `${o.dateiname} (${art.join(', ')})` : o.dateiname;
  }
  if ('wert' in o) return o.quelle ? `${wertText(o.wert)} (${detailWert('quelle', o.quelle)})` : wertText(o.wert);
  const teile = Object.entries(o).map(([k, v]) => `${detailName(k)}: ${detailWert(k, v)}`);
  return teile.length ? teile.join(', ') : STRICH;
}

function aenderungsZeile(feld, aenderung, waehrung) {
  let vorher = aenderung;
  let nachher;
  if (aenderung && typeof aenderung === 'object' && !Array.isArray(aenderung)) {
    vorher = aenderung.vorher;
    nachher = aenderung.nachher;
  } else if (Array.isArray(aenderung) && aenderung.length === 2) {
    [vorher, nachher] = aenderung;
  }
  // A changed value of the invoice by its name on the form ("nummer" is the
  // invoice number there, whatever the key means elsewhere in the log).
  const name = pfadName(feld) !== feld ? pfadName(feld) : feldName(feld);
  return `${name}: ${feldwertText(feld, vorher, waehrung)} → ${feldwertText(feld, nachher, waehrung)}`;
}

// Keys that hold a database number or a counter of the program.
const INTERNE_NUMMERN = new Set(['entwurfVersion', 'stand', 'partnerId', 'ausgabe', 'freigabe', 'validierung', 'versand', 'uebergabe', 'vorlageId', 'quelleId', 'zielId', 'archivId']);

// A path of this machine (a saved file, a data folder): its last part on the
// line, the whole path folded away under "Details" (see mitDetails).
const MASCHINENPFAD = /^(\/|~\/|[A-Za-z]:[\\/])/;
const DETAILS = '\n\nDetails: ';

function pfadKurz(pfad) {
  const teile = String(pfad).split(/[\\/]+/).filter(Boolean);
  return teile.at(-1) ?? pfad;
}

/**
 * The readable lines of an audit entry's details, one per key in order (one
 * per file or per completed field where the key holds several); keys and codes
 * by their labels, `aktion` choosing where a key means something else there.
 */
export function detailZeilen(details, aktion = '') {
  if (!details || typeof details !== 'object' || Array.isArray(details)) return [];
  const zeilen = [];
  for (const [schluessel, wert] of Object.entries(details)) {
    if (schluessel === 'waehrung' && details.aenderungen) continue; // the unit of the amounts below
    // Database numbers and counters say nothing to a reader: the entry's
    // case, release and file stand in its other lines and its "Betrifft".
    if (INTERNE_NUMMERN.has(schluessel) && (Number.isInteger(wert) || (typeof wert === 'string' && /^\d+$/.test(wert)))) continue;
    // One name per program: the checking program, not also the service that ran it.
    if (schluessel === 'dienst' && typeof details.engine === 'string' && details.engine.trim()) continue;
    // The partner's own number of an assignment, by the role it was given.
    if (aktion === 'zuordnung' && schluessel === 'nummer' && (details.rolle === 'debitor' || details.rolle === 'kreditor')) {
      zeilen.push(`${details.rolle === 'debitor' ? 'Debitorennummer' : 'Kreditorennummer'}: ${wertText(wert)}`);
      continue;
    }
    if (typeof wert === 'string' && MASCHINENPFAD.test(wert) && !(aktion === 'partner_zusammengefuehrt' && schluessel === 'ziel')) {
      zeilen.push(`${detailName(schluessel, aktion)}: ${pfadKurz(wert)}${DETAILS}${wert}`);
      continue;
    }
    if (schluessel === 'aenderungen' && wert && typeof wert === 'object' && !Array.isArray(wert)) {
      const waehrung = typeof details.waehrung === 'string' ? details.waehrung : '';
      for (const [feld, aenderung] of Object.entries(wert)) zeilen.push(aenderungsZeile(feld, aenderung, waehrung));
    } else if (schluessel === 'sha256') {
      // Its start names it; the whole value stays at hand under "Details".
      const w = String(wert ?? '');
      zeilen.push(w.length > 12 ? `SHA-256: ${w.slice(0, 12)}…${DETAILS}${w}` : `SHA-256: ${w}`);
    } else if (schluessel === 'groesse') {
      zeilen.push(`Größe: ${dateigroesse(wert)}`);
    } else if (schluessel === 'ergaenzungen' && wert && typeof wert === 'object' && !Array.isArray(wert)) {
      for (const [feld, e] of Object.entries(wert)) zeilen.push(`Ergänzt: ${pfadName(feld)}: ${detailWert(feld, e)}`);
    } else if (schluessel === 'dateien' && Array.isArray(wert) && wert.some((x) => x && typeof x === 'object')) {
      for (const d of wert) zeilen.push(`Datei: ${detailWert('datei', d)}`);
    } else {
      zeilen.push(`${detailName(schluessel, aktion)}: ${detailWert(schluessel, wert)}`);
    }
  }
  return zeilen;
}

// ------------------------------------------------------------ small helpers

/** "1 Datei" / "2 Dateien" and the like. */
export function anzahl(n, einzahl, mehrzahl) {
  return `${n} ${n === 1 ? einzahl : mehrzahl}`;
}

/** Sums of the known gross amounts per currency, in the order first met. */
export function bruttoJeWaehrung(vorgaenge) {
  const summen = new Map();
  for (const v of vorgaenge ?? []) {
    if (v?.brutto === null || v?.brutto === undefined || !Number.isFinite(Number(v.brutto))) continue;
    const w = v.waehrung ?? '';
    summen.set(w, (summen.get(w) ?? 0) + Number(v.brutto));
  }
  return [...summen].map(([waehrung, cent]) => ({ waehrung, cent }));
}

/** The empty partner of a new entry: a debitor in Germany, nothing else set. */
export function leererPartner() {
  return {
    name: '',
    istDebitor: true,
    istKreditor: false,
    debitorNr: 0,
    kreditorNr: 0,
    strasse: '',
    plz: '',
    ort: '',
    land: 'DE',
    ansprechpartner: '',
    email: '',
    telefon: '',
    ustId: '',
    wIdNr: '',
    steuernummer: '',
    leitwegId: '',
    notiz: '',
    referenzen: [],
  };
}

// ------------------------------------------------------------ field statuses

const ADRESSTEILE = new Set(['strasse', 'plz', 'ort', 'land', 'zusatz']);

/**
 * The key of the field status a data path is judged by: rows of positions and
 * tax lines by their row, every allowance by "nachlaesse", a party's address
 * parts by its address, the cash-discount parts by "zahlung.skonto". The case
 * service keys its statuses the same way.
 */
export function statusSchluessel(pfad) {
  const p = String(pfad ?? '');
  const teile = p.split('.');
  if (teile.length === 1) return p;
  if (teile[0] === 'positionen' || teile[0] === 'steuern') return `${teile[0]}.${teile[1]}`;
  if (teile[0] === 'nachlaesse') return 'nachlaesse';
  if (teile.length === 2 && (teile[0] === 'verkaeufer' || teile[0] === 'kaeufer') && ADRESSTEILE.has(teile[1])) {
    return `${teile[0]}.anschrift`;
  }
  if (teile[0] === 'zahlung' && teile[1] === 'skonto') return 'zahlung.skonto';
  return p;
}

const KRITISCH = new Set(['nummer', 'datum', 'summen.netto', 'summen.steuer', 'summen.brutto', 'summen.zahlbetrag', 'zahlung.iban']);

/** Whether a status key names a value that must be confirmed before release. */
export function istKritisch(schluessel) {
  const k = String(schluessel ?? '');
  return KRITISCH.has(k) || (k.startsWith('steuern.') && k.length > 'steuern.'.length);
}

const kritisch = (schluessel, st) => st?.kritisch === true || istKritisch(schluessel);

/** The chip of a field status: {art, text}. */
export function gueteAnzeige(st) {
  if (!st) return { art: 'fehlt', text: 'Fehlt' };
  if (st.bestaetigt) return { art: 'ok', text: st.quelle === 'manuell' ? 'Erfasst' : 'Bestätigt' };
  if (st.quelle === 'vorlage') return { art: 'info', text: 'Aus Vorlage' };
  switch (st.guete) {
    case 'sicher':
      return { art: 'ok', text: 'Sicher' };
    case 'wahrscheinlich':
      return { art: 'info', text: 'Wahrscheinlich' };
    case 'unsicher':
      return { art: 'warn', text: 'Unsicher' };
    default:
      return { art: 'fehlt', text: 'Fehlt' };
  }
}

const REIHENFOLGE = new Map(Object.keys(RECHNUNGSFELDER).map((k, i) => [k, i]));

// Rank in the guided check: the key's place, or that of the key without its
// row number ("positionen.2" → "positionen"); unknown keys after all known.
function rang(schluessel) {
  if (REIHENFOLGE.has(schluessel)) return [REIHENFOLGE.get(schluessel), -1];
  const m = /^(.*)\.(\d+)$/.exec(schluessel);
  if (m && REIHENFOLGE.has(m[1])) return [REIHENFOLGE.get(m[1]), Number(m[2])];
  return [REIHENFOLGE.size, m ? Number(m[2]) : -1];
}

/**
 * The open items of the guided check, in its order: {schluessel, grund, hinweis}.
 * Unconfirmed statuses "fehlt" or "unsicher" (grund: the quality), unconfirmed
 * critical ones that are not "sicher" ("bestaetigen"), and the status keys of
 * every error finding ("fehler"), confirmed or not. Skipped keys come last, in
 * the order they were skipped.
 */
export function offenePunkte(felder, befunde, uebersprungen) {
  const punkte = new Map();
  for (const [schluessel, st] of Object.entries(felder ?? {})) {
    if (!st || st.bestaetigt) continue;
    if (st.guete === 'fehlt' || st.guete === 'unsicher') {
      punkte.set(schluessel, { schluessel, grund: st.guete, hinweis: st.hinweis ?? '' });
    } else if (kritisch(schluessel, st) && st.guete !== 'sicher') {
      punkte.set(schluessel, { schluessel, grund: 'bestaetigen', hinweis: st.hinweis ?? '' });
    }
  }
  for (const b of befunde ?? []) {
    if (b?.stufe !== 'fehler') continue;
    for (const pfad of b.felder ?? []) {
      const schluessel = statusSchluessel(pfad);
      const alt = punkte.get(schluessel);
      punkte.set(schluessel, { schluessel, grund: 'fehler', hinweis: alt?.hinweis || b.text || '' });
    }
  }
  const spaeter = [...(uebersprungen ?? [])];
  const spaeterRang = new Map(spaeter.map((k, i) => [k, i]));
  const vorn = [];
  const hinten = [];
  for (const p of punkte.values()) (spaeterRang.has(p.schluessel) ? hinten : vorn).push(p);
  vorn.sort((a, b) => {
    const [ra, za] = rang(a.schluessel);
    const [rb, zb] = rang(b.schluessel);
    return ra - rb || za - zb;
  });
  hinten.sort((a, b) => spaeterRang.get(a.schluessel) - spaeterRang.get(b.schluessel));
  return [...vorn, ...hinten];
}

// Columns of the tables: required (an empty cell is "pflicht") and to check
// (an empty cell is "pruefen" unless the row was confirmed).
const TABELLEN = {
  positionen: { pflicht: ['beschreibung', 'netto'], pruefen: ['menge', 'einheit', 'einzelpreis', 'steuersatz'] },
  steuern: { pflicht: ['kategorie', 'basis'], pruefen: ['satz', 'betrag'] },
  nachlaesse: { pflicht: ['betrag'], pruefen: ['grund', 'kategorie'] },
};

const leer = (w) => w === undefined || w === null || String(w).trim() === '';

/**
 * The marks of the form: path, table cell ("positionen.0.netto"), row or
 * status key → "pflicht" or "pruefen"; "pflicht" always wins.
 */
export function markierungen(daten, felder, befunde) {
  const marken = {};
  const setzen = (k, art) => {
    if (marken[k] !== 'pflicht') marken[k] = art;
  };
  for (const b of befunde ?? []) {
    const art = b?.stufe === 'fehler' ? 'pflicht' : b?.stufe === 'warnung' ? 'pruefen' : null;
    if (!art) continue;
    for (const pfad of b.felder ?? []) {
      setzen(pfad, art);
      setzen(statusSchluessel(pfad), art);
    }
  }
  for (const [schluessel, st] of Object.entries(felder ?? {})) {
    if (!st || st.bestaetigt) continue;
    if (st.guete === 'fehlt' || st.guete === 'unsicher') setzen(schluessel, kritisch(schluessel, st) ? 'pflicht' : 'pruefen');
    else if (st.guete === 'wahrscheinlich' && kritisch(schluessel, st)) setzen(schluessel, 'pruefen');
  }
  for (const [tabelle, spalten] of Object.entries(TABELLEN)) {
    const zeilen = Array.isArray(daten?.[tabelle]) ? daten[tabelle] : [];
    zeilen.forEach((zeile, i) => {
      const reihe = `${tabelle}.${i}`;
      const bestaetigt = felder?.[tabelle === 'nachlaesse' ? 'nachlaesse' : reihe]?.bestaetigt === true;
      for (const s of spalten.pflicht) {
        if (leer(zeile?.[s])) {
          setzen(`${reihe}.${s}`, 'pflicht');
          setzen(reihe, 'pflicht');
        }
      }
      if (bestaetigt) return;
      for (const s of spalten.pruefen) {
        if (leer(zeile?.[s])) {
          setzen(`${reihe}.${s}`, 'pruefen');
          setzen(reihe, 'pruefen');
        }
      }
    });
  }
  return marken;
}

/**
 * What a customer lacks for an e-invoice: {feld, art, text} per blank field.
 * The e-mail address is required for XRechnung without Leitweg-ID (the
 * electronic address needs it), else recommended; with a Leitweg-ID the
 * routing carries the invoice.
 */
export function kundenPflicht(kunde, { xrechnung = false, leitweg = false } = {}) {
  const k = kunde ?? {};
  const fehlt = [];
  for (const [feld, text] of [
    ['name', 'Name'],
    ['strasse', 'Straße und Hausnummer'],
    ['plz', 'PLZ'],
    ['ort', 'Ort'],
    ['land', 'Land (z. B. DE)'],
  ]) {
    if (leer(k[feld])) fehlt.push({ feld, art: 'pflicht', text });
  }
  if (leer(k.email) && !leitweg) {
    fehlt.push(
      xrechnung
        ? { feld: 'email', art: 'pflicht', text: 'E-Mail-Adresse (für XRechnung Pflicht)' }
        : { feld: 'email', art: 'pruefen', text: 'E-Mail-Adresse (empfohlen)' },
    );
  }
  return fehlt;
}

/**
 * The state of the release check with the warnings the user ticked: the
 * errors, the first warning of each code, the open and missing items, the
 * warnings still unconfirmed and whether release is possible.
 */
export function freigabeStand(pruefung, bestaetigt) {
  const befunde = pruefung?.befunde ?? [];
  const fehler = befunde.filter((b) => b?.stufe === 'fehler');
  const codes = new Set();
  const warnungen = [];
  for (const b of befunde) {
    if (b?.stufe !== 'warnung' || codes.has(b.code)) continue;
    codes.add(b.code);
    warnungen.push(b);
  }
  const ja = new Set(bestaetigt ?? []);
  const unbestaetigt = warnungen.filter((w) => !ja.has(w.code));
  return {
    fehler,
    warnungen,
    offen: pruefung?.offen ?? [],
    fehlt: pruefung?.fehlt ?? [],
    unbestaetigt,
    kann: pruefung?.kann === true && unbestaetigt.length === 0,
  };
}

// ------------------------------------------------------------ numbers and dates

const ZAHL_FEHLER = 'Bitte eine Zahl eingeben, z. B. 1.234,56.';

/**
 * A canonical decimal ("-1234.5") in German form ("−1.234,50") with at least
 * `stellen` decimals; anything that is no canonical decimal stays as it is.
 */
export function zahlAnzeige(text, stellen = 0) {
  const s = String(text ?? '');
  const m = /^(-?)(\d+)(?:\.(\d+))?$/.exec(s);
  if (!m) return s;
  const ganz = m[2].replace(/^0+(?=\d)/, '').replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const bruch = (m[3] ?? '').padEnd(stellen, '0');
  const null_ = /^0*$/.test(m[2]) && /^0*$/.test(m[3] ?? '');
  return `${m[1] && !null_ ? MINUS : ''}${ganz}${bruch ? `,${bruch}` : ''}`;
}

/**
 * Input of a number, German ("1.234,56") or dotted ("1234.56"), into a
 * canonical decimal; blank gives "". Without a comma a single dot is the
 * decimal point, several dots group thousands.
 */
export function zahlEingabe(text) {
  let s = String(text ?? '').replace(/[\s\u00a0\u202f]/g, '');
  if (s === '') return '';
  let minus = false;
  if (/^[-\u2212+]/.test(s)) {
    minus = s[0] !== '+';
    s = s.slice(1);
  }
  let ganz;
  let bruch = '';
  if (s.includes(',')) {
    const m = /^(\d{1,3}(?:\.\d{3})+|\d+)?,(\d+)$/.exec(s) ?? /^(\d{1,3}(?:\.\d{3})+|\d+),?$/.exec(s);
    if (!m) throw new Error(ZAHL_FEHLER);
    ganz = (m[1] ?? '0').replaceAll('.', '');
    bruch = m[2] ?? '';
  } else if (/^\d{1,3}(\.\d{3}){2,}$/.test(s)) {
    ganz = s.replaceAll('.', '');
  } else {
    const m = /^(\d*)(?:\.(\d+))?$/.exec(s);
    if (!m || (m[1] === '' && m[2] === undefined)) throw new Error(ZAHL_FEHLER);
    ganz = m[1] || '0';
    bruch = m[2] ?? '';
  }
  ganz = ganz.replace(/^0+(?=\d)/, '');
  bruch = bruch.replace(/0+$/, '');
  const null_ = ganz === '0' && bruch === '';
  return `${minus && !null_ ? '-' : ''}${ganz}${bruch ? `.${bruch}` : ''}`;
}

const DATUM_FORMAT = 'Bitte das Datum als TT.MM.JJJJ eingeben.';

// The months as written out on German invoices, in full and short
// ("März", "Maerz", "Mär.", "Mrz", "Jänner"), by their number.
const MONATSNAMEN = new Map(
  [
    [1, ['januar', 'jänner', 'jaenner', 'jan']],
    [2, ['februar', 'feber', 'feb']],
    [3, ['märz', 'maerz', 'mär', 'maer', 'mrz']],
    [4, ['april', 'apr']],
    [5, ['mai']],
    [6, ['juni', 'jun']],
    [7, ['juli', 'jul']],
    [8, ['august', 'aug']],
    [9, ['september', 'sept', 'sep']],
    [10, ['oktober', 'okt']],
    [11, ['november', 'nov']],
    [12, ['dezember', 'dez']],
  ].flatMap(([nr, namen]) => namen.map((n) => [n, nr])),
);

/**
 * Input of a date ("d.m.yy", "d.m.yyyy", "yyyy-m-d" or with the month's
 * name, "12. März 2026") as "yyyy-mm-dd"; blank gives "". Two-digit years
 * are of this century. A date without its year ("12.3.") is refused with a
 * sentence that asks for it: an invoice's year is never guessed.
 */
export function datumEingabe(text) {
  const s = String(text ?? '').trim();
  if (s === '') return '';
  let j;
  let m;
  let t;
  const jahr = (y) => (y.length === 2 ? 2000 + Number(y) : Number(y));
  let r = /^(\d{1,2})\.(\d{1,2})\.(\d{2}|\d{4})$/.exec(s);
  if (r) {
    [t, m, j] = [Number(r[1]), Number(r[2]), jahr(r[3])];
  } else if ((r = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(s))) {
    [j, m, t] = [Number(r[1]), Number(r[2]), Number(r[3])];
  } else if ((r = /^(\d{1,2})\.?\s*([A-Za-zÄÖÜäöüß]+)\.?\s*(\d{2}|\d{4})?$/.exec(s)) && MONATSNAMEN.has(r[2].toLowerCase())) {
    if (!r[3]) throw new Error(`Bitte das Jahr mit angeben, z. B. ${Number(r[1])}. ${r[2]} ${new Date().getFullYear()}.`);
    [t, m, j] = [Number(r[1]), MONATSNAMEN.get(r[2].toLowerCase()), jahr(r[3])];
  } else if ((r = /^(\d{1,2})\.(\d{1,2})\.?$/.exec(s))) {
    throw new Error(`Bitte das Jahr mit angeben, z. B. ${Number(r[1])}.${Number(r[2])}.${new Date().getFullYear()}.`);
  } else {
    throw new Error(DATUM_FORMAT);
  }
  const d = new Date(Date.UTC(j, m - 1, t));
  if (j < 1 || m < 1 || m > 12 || t < 1 || d.getUTCMonth() !== m - 1 || d.getUTCDate() !== t) {
    throw new Error('Dieses Datum gibt es nicht.');
  }
  return `${String(j).padStart(4, '0')}-${zwei(m)}-${zwei(t)}`;
}

// ------------------------------------------------------------ dotted paths

const teileVon = (pfad) => String(pfad ?? '').split('.').filter((t) => t !== '');

/** The value at a dotted path ("positionen.0.netto"); undefined when absent. */
export function wertLesen(objekt, pfad) {
  let w = objekt;
  for (const t of teileVon(pfad)) {
    if (w === null || typeof w !== 'object' || !Object.hasOwn(w, t)) return undefined;
    w = w[t];
  }
  return w;
}

/** Sets the value at a dotted path; missing objects (lists before a row number) are created. */
export function wertSetzen(objekt, pfad, wert) {
  const teile = teileVon(pfad);
  if (!teile.length || objekt === null || typeof objekt !== 'object') return objekt;
  // Paths come from the program's own forms; these keys would reach the prototype.
  if (teile.some((t) => t === '__proto__' || t === 'constructor' || t === 'prototype')) return objekt;
  let w = objekt;
  teile.slice(0, -1).forEach((t, i) => {
    if (w[t] === null || typeof w[t] !== 'object') w[t] = /^\d+$/.test(teile[i + 1]) ? [] : {};
    w = w[t];
  });
  w[teile.at(-1)] = wert;
  return objekt;
}

/**
 * An e-invoice profile by its name instead of its identifier
 * ("urn:cen.eu:en16931:2017" → "EN 16931 (Comfort)"); an unknown one as it is.
 */
export function profilName(urn) {
  const u = String(urn ?? '').trim();
  const klein = u.toLowerCase();
  const xr = /xrechnung[_-]?(\d+(?:\.\d+)*)?/.exec(klein);
  if (xr) return xr[1] ? `XRechnung ${xr[1]}` : 'XRechnung';
  const fx = /(?:factur-x\.eu|zugferd\.de):[^:]+:([a-z]+)\s*$/.exec(klein);
  const namen = { minimum: 'Minimum', basicwl: 'Basic WL', basic: 'Basic', extended: 'Extended', en16931: 'EN 16931 (Comfort)', comfort: 'EN 16931 (Comfort)' };
  if (fx && Object.hasOwn(namen, fx[1])) return namen[fx[1]];
  if (/^urn:cen\.eu:en16931:2017$/.test(klein)) return 'EN 16931 (Comfort)';
  return u || STRICH;
}

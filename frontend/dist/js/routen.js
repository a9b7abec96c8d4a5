// The addresses of the page: "#/" followed by an area's key, optionally "?"
// and URL query parameters. Pure functions, no page access.

/** The nine areas: key, window title, navigation text and symbol. */
export const BEREICHE = [
  { schluessel: 'neu', titel: 'Neue Rechnung', nav: 'Neue Rechnung' },
  { schluessel: 'archiv', titel: 'Archiv', nav: 'Archiv' },
  { schluessel: 'pruefen', titel: 'E-Rechnung prüfen', nav: 'Prüfen' },
  { schluessel: 'partner', titel: 'Kreditoren & Debitoren', nav: 'Kreditoren & Debitoren' },
  { schluessel: 'protokoll', titel: 'Protokoll', nav: 'Protokoll' },
  { schluessel: 'ueben', titel: 'Üben & Fallbeispiele', nav: 'Üben' },
  { schluessel: 'einstellungen', titel: 'Einstellungen', nav: 'Einstellungen' },
  { schluessel: 'hilfe', titel: 'Hilfe', nav: 'Hilfe' },
  { schluessel: 'rechtliches', titel: 'Rechtliches und Über diese App', nav: 'Rechtliches und Über diese App' },
];

const NACH_SCHLUESSEL = new Map(BEREICHE.map((b) => [b.schluessel, b]));

/** The area of a key; unknown keys and none mean "neu". */
export function bereich(schluessel) {
  return NACH_SCHLUESSEL.get(schluessel) ?? NACH_SCHLUESSEL.get('neu');
}

/**
 * Reads an address ("#/archiv?thema=x"): {bereich, parameter} with the area
 * record and the parameters as URLSearchParams. Anything that names no area
 * gives the area neu; its parameters are kept.
 */
export function adresseLesen(hash) {
  const roh = String(hash ?? '').replace(/^#/, '');
  const pfad = roh.startsWith('/') ? roh.slice(1) : '';
  const frage = pfad.indexOf('?');
  const schluessel = frage >= 0 ? pfad.slice(0, frage) : pfad;
  const parameter = new URLSearchParams(frage >= 0 ? pfad.slice(frage + 1) : '');
  return { bereich: bereich(schluessel), parameter };
}

/** The address of an area with parameters. */
export function adresse(schluessel, parameter = {}) {
  const p = new URLSearchParams(parameter).toString();
  return `#/${schluessel}${p ? `?${p}` : ''}`;
}

/** A positive whole number from a parameter, else null. */
export function positiveZahl(text) {
  if (!/^\d{1,15}$/.test(String(text ?? ''))) return null;
  const n = Number(text);
  return n > 0 ? n : null;
}

// ------------------------------------------------------------ help addresses

const RUECKKEHR = new Set(['neu', 'archiv', 'partner', 'protokoll', 'ueben', 'einstellungen', 'rechtliches']);

/** The help context of an address: "einstellungen:<bereich>", "neu:vorgang" or the area. */
export function hilfeKontext(hash) {
  const roh = String(hash ?? '').replace(/^#/, '');
  const pfad = roh.startsWith('/') ? roh.slice(1) : '';
  const frage = pfad.indexOf('?');
  const schluessel = frage >= 0 ? pfad.slice(0, frage) : pfad;
  const parameter = new URLSearchParams(frage >= 0 ? pfad.slice(frage + 1) : '');
  if (schluessel === 'einstellungen') return `einstellungen:${parameter.get('bereich') || 'unternehmen'}`;
  if (schluessel === 'neu' && parameter.get('vorgang')) return 'neu:vorgang';
  return schluessel || 'neu';
}

function istHilfe(hash) {
  return /^#\/hilfe(\?|$)/.test(String(hash ?? ''));
}

/**
 * The help address of a topic ("thema" or "thema#punkt"), seen from the
 * address `aktuell`; without a topic the help chooses by the context.
 */
export function hilfeAdresse(thema, aktuell) {
  const p = new URLSearchParams();
  const [t, punkt] = String(thema ?? '').split('#');
  if (t) p.set('thema', t);
  if (punkt) p.set('punkt', punkt);
  else p.set('kontext', hilfeKontext(aktuell));
  if (!istHilfe(aktuell) && aktuell) p.set('zurueck', aktuell);
  return `#/hilfe?${p.toString()}`;
}

/** Where "Zurück" leads from the help: its `zurueck`, `von`, or "#/neu". */
export function hilfeZurueck(parameter) {
  const zurueck = parameter?.get?.('zurueck') ?? '';
  const m = /^#\/([a-z]+)(\?.*)?$/.exec(zurueck);
  if (m && RUECKKEHR.has(m[1])) return zurueck;
  const von = parameter?.get?.('von') ?? '';
  if (RUECKKEHR.has(von)) return `#/${von}`;
  return '#/neu';
}

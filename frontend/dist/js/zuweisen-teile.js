// Cutting text picked on the document into the parts of an address
// (postcode, town, street, country, addition) or of a register entry (court
// and register number). Pure text logic: a text that does not fit the field
// throws an Error with a German sentence that the case page shows.

/** Country names (lower case) → ISO 3166 codes. */
export const LAENDER = Object.freeze({
  deutschland: 'DE', germany: 'DE', allemagne: 'DE', 'bundesrepublik deutschland': 'DE',
  österreich: 'AT', oesterreich: 'AT', austria: 'AT',
  schweiz: 'CH', switzerland: 'CH', suisse: 'CH',
  niederlande: 'NL', netherlands: 'NL', 'the netherlands': 'NL', holland: 'NL',
  belgien: 'BE', belgium: 'BE',
  frankreich: 'FR', france: 'FR',
  italien: 'IT', italy: 'IT', italia: 'IT',
  spanien: 'ES', spain: 'ES',
  polen: 'PL', poland: 'PL',
  tschechien: 'CZ', 'czech republic': 'CZ',
  dänemark: 'DK', daenemark: 'DK', denmark: 'DK',
  luxemburg: 'LU', luxembourg: 'LU',
  irland: 'IE', ireland: 'IE',
  schweden: 'SE', sweden: 'SE',
  'vereinigtes königreich': 'GB', großbritannien: 'GB', 'united kingdom': 'GB', 'great britain': 'GB', england: 'GB', uk: 'GB',
  usa: 'US', 'vereinigte staaten': 'US', 'united states': 'US', 'united states of america': 'US',
  liechtenstein: 'LI',
  ungarn: 'HU', hungary: 'HU',
  portugal: 'PT',
  finnland: 'FI', finland: 'FI',
  norwegen: 'NO', norway: 'NO',
  estland: 'EE', estonia: 'EE',
  litauen: 'LT', lithuania: 'LT',
  lettland: 'LV', latvia: 'LV',
  zypern: 'CY', cyprus: 'CY',
  malta: 'MT',
  griechenland: 'GR', greece: 'GR',
  rumänien: 'RO', romania: 'RO',
  bulgarien: 'BG', bulgaria: 'BG',
  kroatien: 'HR', croatia: 'HR',
  slowenien: 'SI', slovenia: 'SI',
  slowakei: 'SK', slovakia: 'SK',
});

export const RE_PLZ_ORT = /^(?:([A-Za-z]{1,2})\s?[-–]?\s?)?(\d{4,5})(?:[\s,]+(.+))?$/;
const RE_PLZ_AM_ENDE = /(?:^|\s)(?:([A-Za-z]{1,2})\s?[-–]\s?)?(\d{5})(?:\s+(.+))?$/;
const RE_STRASSE_PLZ_ORT = /^(.+?)[\s,;|·–-]+(?:[A-Za-z]{1,2}\s?[-–]\s?)?(\d{5})\s+(\p{L}.*)$/u;
export const RE_REGISTERNR = /\b(HR\s?[AB]|GnR|VR|PR)\s*\.?\s*:?\s*(\d[\d ]*\d|\d)(?:\s?([A-Z]{1,2})\b)?/i;
export const RE_REGISTERWORT =
  /^(?:(?:sitz der gesellschaft|handelsregister|registergericht|registereintrag|registernummer|register|sitz)\b\s*(?:nr\.?|nummer)?\s*:?\s*)+/i;

const KEIN_TEXT = 'An dieser Stelle steht kein Text';

/** Runs of white space become one blank; trimmed. */
export function sauber(text) {
  return String(text ?? '').replace(/\s+/g, ' ').trim();
}

/** `sauber`, then separators at both ends removed. */
export function ohneRand(text) {
  return sauber(text).replace(/^[\s,;:·|–-]+|[\s,;:·|–-]+$/g, '');
}

const eigen = (tabelle, schluessel) => Object.hasOwn(tabelle, schluessel);

/** The ISO code of a country name or code; '' when not recognised. */
export function landKuerzel(text) {
  const t = ohneRand(text);
  const klein = t.toLowerCase();
  // "UK" is a name of the table, not an ISO code: the table answers GB.
  if (/^\p{L}{2}$/u.test(t)) return eigen(LAENDER, klein) ? LAENDER[klein] : t.toUpperCase();
  const woerter = klein.split(' ');
  let name = klein;
  if (woerter.length % 2 === 0) {
    const haelfte = woerter.length / 2;
    const vorn = woerter.slice(0, haelfte).join(' ');
    if (vorn === woerter.slice(haelfte).join(' ')) name = vorn;
  }
  return eigen(LAENDER, name) ? LAENDER[name] : '';
}

function fehler(text) {
  return new Error(text);
}

/**
 * The address parts in a picked text for the part `teil` ("plz", "ort",
 * "strasse", "land" or any other field of the address): always the requested
 * part, and for postcode, town and street the parts that came with it.
 */
export function adressteil(teil, text) {
  const t = ohneRand(text);
  if (!t) throw fehler(KEIN_TEXT);
  switch (teil) {
    case 'plz': {
      const m = RE_PLZ_ORT.exec(t) ?? RE_PLZ_AM_ENDE.exec(t);
      if (!m) throw fehler('Hier steht keine Postleitzahl');
      const teile = { plz: m[2] };
      if (m[3] !== undefined) teile.ort = ohneRand(m[3]);
      return teile;
    }
    case 'ort': {
      const m = RE_PLZ_ORT.exec(t);
      if (m && m[3] !== undefined && ohneRand(m[3])) return { ort: ohneRand(m[3]), plz: m[2] };
      if (/^\d+$/.test(t)) throw fehler('Hier steht nur eine Zahl, kein Ort');
      return { ort: t };
    }
    case 'strasse': {
      // Only five digits count as a postcode, so a house number never becomes one.
      const m = RE_STRASSE_PLZ_ORT.exec(t);
      if (m) return { strasse: ohneRand(m[1]), plz: m[2], ort: ohneRand(m[3]) };
      return { strasse: t };
    }
    case 'land': {
      const land = landKuerzel(t);
      if (!land) throw fehler('Das Land wurde nicht erkannt – bitte das Länderkürzel eintippen (z. B. DE)');
      return { land };
    }
    default:
      return { [teil]: t };
  }
}

/** Court and register number of an entry ("Amtsgericht München, HRB 12345"). */
export function registerTeile(eintrag) {
  const s = sauber(eintrag);
  const m = RE_REGISTERNR.exec(s);
  if (!m) return { gericht: ohneRand(s.replace(RE_REGISTERWORT, '')), nummer: '' };
  let art = m[1].replace(/\s/g, '');
  if (/^HR[AB]$/i.test(art)) art = art.toUpperCase();
  let nummer = `${art} ${m[2].replace(/\s/g, '')}`;
  if (m[3]) nummer += ` ${m[3].toUpperCase()}`;
  const rest = ohneRand(`${s.slice(0, m.index)} ${s.slice(m.index + m[0].length)}`);
  return { gericht: ohneRand(rest.replace(RE_REGISTERWORT, '')), nummer };
}

function verbinden({ gericht, nummer }) {
  return [gericht, nummer].filter(Boolean).join(', ');
}

/** The entry with its register number (`teil` "nummer") or its court ("gericht") taken from `text`. */
export function registerSetzen(alt, teil, text) {
  const t = ohneRand(text);
  if (!t) throw fehler(KEIN_TEXT);
  const eintrag = registerTeile(alt);
  const neu = registerTeile(t);
  if (teil === 'gericht') {
    if (!neu.gericht) throw fehler('Hier steht nur die Registernummer, kein Gericht');
    if (!eintrag.nummer && neu.nummer) eintrag.nummer = neu.nummer;
    eintrag.gericht = neu.gericht;
  } else {
    if (!eintrag.gericht && neu.gericht && neu.nummer) eintrag.gericht = neu.gericht;
    eintrag.nummer = neu.nummer || ohneRand(t.replace(RE_REGISTERWORT, ''));
  }
  return verbinden(eintrag);
}

/** The entry completed by a picked text that may hold court, number or both. */
export function registerErgaenzen(alt, text) {
  const t = ohneRand(text);
  if (!t) throw fehler(KEIN_TEXT);
  const neu = registerTeile(t);
  if (neu.gericht && neu.nummer) return verbinden(neu);
  if (neu.nummer) return registerSetzen(alt, 'nummer', t);
  const eintrag = registerTeile(alt);
  if (eintrag.nummer && !eintrag.gericht) return registerSetzen(alt, 'gericht', t);
  return neu.gericht || sauber(t);
}

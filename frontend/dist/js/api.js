// Calls into Zelto and its events. In the program window the page talks to the
// bound object through the window's message handler; in a local browser it
// talks to the loopback bridge, which hands the page a token in the address
// fragment ("#token=…"). Anywhere else every call fails with one sentence.

export const NUR_IM_FENSTER = 'Nur im Programmfenster verfügbar.';
const TOKEN_SCHLUESSEL = 'zelto-token';
const TOKEN_MUSTER = /^[0-9a-fA-F]{32,256}$/;

function sitzung() {
  try {
    return globalThis.sessionStorage ?? null;
  } catch {
    return null;
  }
}

function tokenImFragment() {
  const fragment = (globalThis.location?.hash ?? '').replace(/^#/, '');
  if (fragment.startsWith('/')) return null;
  const token = new URLSearchParams(fragment).get('token');
  return token && TOKEN_MUSTER.test(token) ? token : null;
}

/**
 * The bridge's token: from the address fragment, where the bridge puts it,
 * else from the page's per-window storage, where it stays across route
 * changes and reloads. Null in the program window and outside both.
 */
export function brueckenToken() {
  const speicher = sitzung();
  const neu = tokenImFragment();
  if (neu) {
    try {
      speicher?.setItem(TOKEN_SCHLUESSEL, neu);
    } catch {
      // Without storage the token lives as long as the fragment holds it.
    }
    return neu;
  }
  let alt = null;
  try {
    alt = speicher?.getItem(TOKEN_SCHLUESSEL) ?? null;
  } catch {
    alt = null;
  }
  return alt && TOKEN_MUSTER.test(alt) ? alt : null;
}

/** Whether the address fragment still holds the bridge's token (start only). */
export function tokenImAdressfragment() {
  return tokenImFragment() !== null;
}

function fensterKanal() {
  return globalThis.webkit?.messageHandlers?.zelto ?? null;
}

/** "fenster" (program window), "bruecke" (loopback bridge) or null (neither). */
export function transportArt() {
  if (fensterKanal()) return 'fenster';
  const protokoll = globalThis.location?.protocol;
  if ((protokoll === 'http:' || protokoll === 'https:') && brueckenToken()) return 'bruecke';
  return null;
}

function fehler(text) {
  return new Error(String(text));
}

/**
 * Calls the bound method `name` with the arguments in order. The promise
 * yields the JSON result; a rejection is always an Error whose message is the
 * back end's text unchanged.
 */
export async function rufe(name, ...argumente) {
  const art = transportArt();
  if (art === 'fenster') {
    let antwort;
    try {
      antwort = await fensterKanal().postMessage(JSON.stringify([name, argumente]));
    } catch (e) {
      throw fehler(e?.message ?? e);
    }
    let daten;
    try {
      daten = JSON.parse(antwort);
    } catch {
      throw fehler('Unerwartete Antwort des Programms.');
    }
    if (daten && Object.hasOwn(daten, 'fehler')) throw fehler(daten.fehler);
    return daten?.ok ?? null;
  }
  if (art === 'bruecke') {
    let antwort;
    try {
      antwort = await fetch(`/rufe/${encodeURIComponent(name)}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Zelto-Token': brueckenToken() },
        body: JSON.stringify(argumente),
        cache: 'no-store',
      });
    } catch {
      throw fehler('Keine Verbindung zu Zelto. Läuft das Programm noch?');
    }
    let daten;
    try {
      daten = await antwort.json();
    } catch {
      throw fehler(`Unerwartete Antwort des Programms (Status ${antwort.status}).`);
    }
    if (!antwort.ok) throw fehler(daten?.fehler ?? `Unerwartete Antwort des Programms (Status ${antwort.status}).`);
    return daten;
  }
  throw fehler(NUR_IM_FENSTER);
}

// ------------------------------------------------------------ events

let strom = null;

function ereignisstrom() {
  if (!strom) {
    const token = brueckenToken();
    strom = new EventSource(`/ereignisse?token=${encodeURIComponent(token)}`);
  }
  return strom;
}

/**
 * Subscribes `behandeln(daten)` to the back-end event `name` ("zelto:…").
 * Outside the program window it does nothing. Returns the unsubscribe function.
 */
export function ereignis(name, behandeln) {
  const art = transportArt();
  if (art === 'fenster') {
    const hoerer = (e) => {
      if (e.detail?.name === name) behandeln(e.detail.daten);
    };
    globalThis.addEventListener('zelto-ereignis', hoerer);
    return () => globalThis.removeEventListener('zelto-ereignis', hoerer);
  }
  if (art === 'bruecke') {
    const quelle = ereignisstrom();
    const hoerer = (e) => {
      let daten = null;
      try {
        daten = JSON.parse(e.data);
      } catch {
        return;
      }
      behandeln(daten);
    };
    quelle.addEventListener(name, hoerer);
    return () => quelle.removeEventListener(name, hoerer);
  }
  return () => {};
}

// ------------------------------------------------------------ shortcuts

/** Named shortcuts for bound methods that several pages use. */
export const api = {
  status: () => rufe('Status'),
  trailer: () => rufe('Trailer'),
  mandanten: () => rufe('Mandanten'),
  mandantAnlegen: (name) => rufe('MandantAnlegen', name),
  mandantUmbenennen: (id, name) => rufe('MandantUmbenennen', id, name),
  mandantWechseln: (id) => rufe('MandantWechseln', id),
  protokollListe: (objekt, limit) => rufe('ProtokollListe', objekt, limit),
  protokollPruefen: () => rufe('ProtokollPruefen'),
  archivPruefen: () => rufe('ArchivPruefen'),
  einstellungenLaden: () => rufe('EinstellungenLaden'),
  pdfImportieren: () => rufe('PDFImportieren'),
  vorgaengeListe: (suche, filter, hoechstens) =>
    hoechstens > 0 ? rufe('VorgaengeListe', suche, filter, hoechstens) : rufe('VorgaengeListe', suche, filter),
  vorgaengeSummen: (suche, filter) => rufe('VorgaengeSummen', suche, filter),
  vorgangLaden: (id) => rufe('VorgangLaden', id),
  originalOeffnen: (id) => rufe('OriginalOeffnen', id),
  ablageZielSetzen: (ziel) => rufe('AblageZielSetzen', ziel),
};

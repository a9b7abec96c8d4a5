// The window title: the shown area's title, " – Zelto", and a suffix for the
// practice environment or the active tenant.

let bereichTitel = 'Neue Rechnung';
let zusatz = '';

function setzen() {
  document.title = `${bereichTitel} – Zelto${zusatz}`;
}

/** The title of the shown area. */
export function titelSetzen(titel) {
  bereichTitel = titel;
  setzen();
}

/** The suffix (" · Übung", " · Firma"), empty for none. */
export function titelZusatzSetzen(text) {
  zusatz = text;
  setzen();
}

// The errors of reading a PDF: each carries a German text meant for the user;
// anything else (the renderer's own English messages, a failed fetch) is
// wrapped into one as its cause.

const TEXT_NICHT_GEWOLLT = 'Das Einlesen wurde abgebrochen: Der Vorgang wird nicht erkannt.';

class Lesefehler extends Error {}

// The cause of the error of a reading that turned out unwanted.
const NICHT_GEWOLLT = Symbol('nicht gewollt');

/** An error with the German `text`, wrapping `ursache` when given. */
export function fehlerMit(text, ursache) {
  return new Lesefehler(text, ursache === undefined ? undefined : { cause: ursache });
}

/** The error that ends a reading whose model turned out unwanted. */
export function nichtGewolltFehler() {
  return fehlerMit(TEXT_NICHT_GEWOLLT, NICHT_GEWOLLT);
}

/** Whether `e` ended a reading because its model turned out unwanted. */
export function nichtGewollt(e) {
  return e instanceof Lesefehler && e.cause === NICHT_GEWOLLT;
}

/** What page `nr` of `n` failed with, as the reading's error. */
export function seitenfehler(e, nr, n) {
  if (e instanceof Lesefehler) return e;
  return fehlerMit(`Seite ${nr} von ${n} konnte nicht gelesen werden.`, e);
}

// A worker that prepares drawn pages for the OCR engine (see
// bild-vorbereitung.js): each message {nr, art, argumente} is answered with
// {nr, ergebnis} or {nr, fehler}, its buffers handed back. It says
// {bereit: true} once its modules are loaded.
/* eslint-env worker */
import { AUFTRAEGE } from './bild-vorbereitung.js';

self.addEventListener('message', ({ data }) => {
  const { nr, art, argumente } = data ?? {};
  try {
    const { ergebnis, zurueck } = AUFTRAEGE[art](...argumente);
    self.postMessage({ nr, ergebnis }, zurueck);
  } catch (e) {
    self.postMessage({ nr, fehler: String(e?.message ?? e) });
  }
});
self.postMessage({ bereit: true });

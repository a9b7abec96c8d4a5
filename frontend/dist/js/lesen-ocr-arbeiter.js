// The worker of one OCR engine: the engine's own worker script, started
// before the engine's core is compiled in the page (see `ocrKern` in
// lesen-motoren.js), so that its own start overlaps that compile. Two
// messages of the page come before the engine's first task and go no
// further:
// - {zeltoVorab: {kern, sprache}}, at once: the core's script at `kern` is
//   loaded, and the German model at `sprache` asked for, while the page
//   compiles the core; the engine's own request for the model takes that
//   answer.
// - {zeltoKern: {modul} or null}, once the page has compiled the core: the
//   core's script is made to instantiate `modul` instead of compiling its
//   WebAssembly again in every worker. Without a module (the core could not
//   be compiled in the page) the engine compiles the core it loaded itself,
//   as it always did.
/* eslint-env worker */
const echtesFetch = self.fetch.bind(self);
// The model asked for ahead: {adresse, antwort}, taken by the first request
// for that address; one that failed leaves that request to ask again.
let vorab = null;
self.fetch = (adresse, ...rest) => {
  if (vorab && String(adresse) === vorab.adresse) {
    const { antwort } = vorab;
    vorab = null;
    return antwort.then(
      (a) => (a.ok ? a : echtesFetch(adresse, ...rest)),
      () => echtesFetch(adresse, ...rest),
    );
  }
  return echtesFetch(adresse, ...rest);
};

self.addEventListener('message', (e) => {
  const daten = e.data;
  if (daten?.zeltoVorab) {
    e.stopImmediatePropagation();
    const { kern, sprache } = daten.zeltoVorab;
    if (typeof sprache === 'string') {
      const antwort = echtesFetch(sprache);
      antwort.catch(() => {});
      vorab = { adresse: sprache, antwort };
    }
    try {
      self.importScripts(kern);
    } catch {
      // The engine loads its core itself, and reports what fails.
      delete self.TesseractCore;
    }
    return;
  }
  if (!daten || !('zeltoKern' in daten)) return;
  e.stopImmediatePropagation();
  const modul = daten.zeltoKern?.modul;
  const fabrik = self.TesseractCore;
  if (typeof fabrik !== 'function' || !(modul instanceof WebAssembly.Module)) return;
  // The engine's script takes a core that is already there as its own.
  self.TesseractCore = (optionen = {}) =>
    fabrik({
      ...optionen,
      instantiateWasm(importe, fertig) {
        WebAssembly.instantiate(modul, importe).then(
          (instanz) => fertig(instanz, modul),
          // The worker fails, and with it the engine's start.
          (fehler) => setTimeout(() => {
            throw fehler;
          }),
        );
        return {};
      },
    });
});
self.importScripts('../vendor/tesseract/worker.min.js');

// The worker of one OCR engine: the engine's own worker script, which is
// handed the engine's core compiled once for the page (see `ocrKern` in
// lesen-motoren.js) before its first task, instead of compiling the core's
// WebAssembly again in every worker. The first message, when it carries the
// core ({zeltoKern: {modul, adresse}}), is taken here and goes no further:
// the core's script at `adresse` is loaded and made to instantiate `modul`.
// Without that message (the core could not be compiled in the page) the
// engine loads and compiles its core itself, as it always did.
/* eslint-env worker */
self.addEventListener('message', (e) => {
  const kern = e.data?.zeltoKern;
  if (!kern) return;
  e.stopImmediatePropagation();
  try {
    self.importScripts(kern.adresse);
    const fabrik = self.TesseractCore;
    if (typeof fabrik !== 'function' || !(kern.modul instanceof WebAssembly.Module)) return;
    // The engine's script takes a core that is already there as its own.
    self.TesseractCore = (optionen = {}) =>
      fabrik({
        ...optionen,
        instantiateWasm(importe, fertig) {
          WebAssembly.instantiate(kern.modul, importe).then(
            (instanz) => fertig(instanz, kern.modul),
            // The worker fails, and with it the engine's start.
            (fehler) => setTimeout(() => {
              throw fehler;
            }),
          );
          return {};
        },
      });
  } catch {
    // The engine loads its core as it would have.
    delete self.TesseractCore;
  }
});
self.importScripts('../vendor/tesseract/worker.min.js');

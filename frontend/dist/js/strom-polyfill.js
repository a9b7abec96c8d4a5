// Async iteration of ReadableStream ("for await (const x of stream)"), which
// the PDF renderer uses and some web views (WebKitGTK) still lack. Must be
// evaluated before the renderer: import this module first.
if (typeof ReadableStream !== 'undefined' && !ReadableStream.prototype[Symbol.asyncIterator]) {
  const werte = function values({ preventCancel = false } = {}) {
    const leser = this.getReader();
    return {
      async next() {
        try {
          const ergebnis = await leser.read();
          if (ergebnis.done) leser.releaseLock();
          return ergebnis;
        } catch (fehler) {
          leser.releaseLock();
          throw fehler;
        }
      },
      async return(wert) {
        if (preventCancel) {
          leser.releaseLock();
        } else {
          const abbruch = leser.cancel(wert);
          leser.releaseLock();
          await abbruch;
        }
        return { done: true, value: wert };
      },
      [Symbol.asyncIterator]() {
        return this;
      },
    };
  };
  Object.defineProperty(ReadableStream.prototype, 'values', { value: werte, writable: true, configurable: true });
  Object.defineProperty(ReadableStream.prototype, Symbol.asyncIterator, {
    value: werte,
    writable: true,
    configurable: true,
  });
}

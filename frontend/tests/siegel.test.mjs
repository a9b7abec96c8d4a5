// The seal as the archive and check pages use it: status class, title and
// label; one call per archived file; a failed call shows "fehler" and asks
// again next time.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { installieren, warten } from './dom-attrappe.mjs';

installieren();
const aufrufe = [];
let antworten = {};
globalThis.webkit = {
  messageHandlers: {
    zelto: {
      postMessage: async (nachricht) => {
        const [name, args] = JSON.parse(nachricht);
        aufrufe.push([name, ...args]);
        const a = antworten[args[0]];
        return JSON.stringify(a instanceof Error ? { fehler: a.message } : { ok: a });
      },
    },
  },
};
const { siegel, siegelGrafik } = await import('../dist/js/siegel.js');

const GRUEN = { status: 'gueltig', text: 'Digitale Signatur in Ordnung: Die Datei wurde seit dem Signieren nicht verändert.', signaturen: [{}], pdf: true };

test('ohne Angaben kein Siegel; mit Ampel sofort deren Stand', () => {
  assert.equal(siegel({}), null);
  const s = siegel({ ampel: GRUEN, text: true });
  assert.equal(s.className, 'siegel siegel--gueltig');
  assert.equal(s.getAttribute('title'), GRUEN.text);
  assert.equal(s.getAttribute('aria-label'), `Digitale Signatur in Ordnung – ${GRUEN.text.slice(0, -1)}. Details anzeigen`);
  assert.equal(s.textContent, 'Digitale Signatur in Ordnung');
  assert.equal(siegel({ ampel: { status: '' } }).className, 'siegel siegel--keine');
  assert.equal(siegelGrafik('ungueltig').getAttribute('viewBox'), '0 0 32 36');
});

test('archivierte Datei: einmal gefragt, Fehler fragt erneut', async () => {
  antworten = { 7: { status: 'keine', text: 'Keine digitale Signatur.', signaturen: [], pdf: true }, 8: new Error('Datei nicht gefunden') };
  const a = siegel({ dateiId: 7 });
  assert.equal(a.className, 'siegel siegel--laeuft');
  assert.equal(a.getAttribute('aria-label'), 'Signatur wird geprüft … Details anzeigen');
  siegel({ dateiId: 7 });
  await warten();
  assert.equal(a.className, 'siegel siegel--keine');
  // A light's text that only repeats the status is not said twice.
  assert.equal(a.getAttribute('aria-label'), 'Keine digitale Signatur. Details anzeigen');
  assert.equal(aufrufe.filter((x) => x[1] === 7).length, 1);

  const b = siegel({ dateiId: 8, text: true });
  await warten();
  assert.equal(b.className, 'siegel siegel--fehler');
  assert.equal(b.getAttribute('title'), 'Datei nicht gefunden');
  assert.equal(b.textContent, 'Signatur nicht prüfbar');
  siegel({ dateiId: 8 });
  await warten();
  assert.deepEqual(aufrufe.filter((x) => x[1] === 8).length, 2);
  assert.deepEqual(aufrufe[0], ['SignaturAmpel', 7]);
});

// The seal as the archive and check pages use it: status class, title and
// label; one call per archived file, the seals of a list's rows in one call;
// a failed call shows "fehler" and asks again next time.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Element, installieren, warten } from './dom-attrappe.mjs';

installieren();
const aufrufe = [];
let antworten = {};
globalThis.webkit = {
  messageHandlers: {
    zelto: {
      postMessage: async (nachricht) => {
        const [name, args] = JSON.parse(nachricht);
        aufrufe.push([name, ...args]);
        if (name === 'SignaturAmpeln') {
          const lichter = {};
          const fehler = {};
          for (const id of args[0]) {
            if (antworten[id] instanceof Error) fehler[id] = antworten[id].message;
            else if (antworten[id]) lichter[id] = antworten[id];
          }
          return JSON.stringify({ ok: { lichter, fehler } });
        }
        const a = antworten[args[0]];
        return JSON.stringify(a instanceof Error ? { fehler: a.message } : { ok: a });
      },
    },
  },
};
const { siegel, siegelGrafik } = await import('../dist/js/siegel.js');
const { symbol } = await import('../dist/js/dom.js');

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

test('Grafiken und Symbole: jede ein eigenes Stück, das ein Aufrufer ändern darf', () => {
  // The details dialog enlarges its graphic: later seals keep their size.
  const gross = siegelGrafik('gueltig');
  gross.setAttribute('width', 48);
  const [a, b] = [siegelGrafik('gueltig'), siegelGrafik('gueltig')];
  assert.notEqual(a, b);
  assert.notEqual(a.kinder[0], b.kinder[0]);
  assert.equal(a.getAttribute('width'), '32');
  assert.equal(a.kinder.length, 6);
  // Each status its own look: "laeuft" faded, its mark too.
  const laeuft = siegelGrafik('laeuft');
  assert.deepEqual([laeuft.getAttribute('class'), laeuft.getAttribute('opacity'), laeuft.kinder[5].getAttribute('opacity')], ['siegel-grafik siegel-grafik--laeuft', '0.5', '0.55']);
  assert.equal(siegelGrafik('gueltig').getAttribute('opacity'), null);

  const ok = symbol('ok');
  ok.setAttribute('class', 'geaendert');
  assert.equal(symbol('ok').getAttribute('class'), 'symbol symbol--ok');
  assert.notEqual(symbol('ok'), symbol('ok'));
  // A name outside the set, also one an object has of its own make, gives the dash.
  for (const name of ['gibtsnicht', 'toString', undefined]) assert.equal(symbol(name).getAttribute('class'), 'symbol symbol--leer');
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

test('Zeilen einer Liste: ihre Siegel in einem Aufruf, sobald gezeichnet, nur die noch stehenden', async () => {
  const KEINE = { status: 'keine', text: 'Keine digitale Signatur.', signaturen: [], pdf: true };
  antworten = { 21: GRUEN, 22: KEINE, 23: KEINE, 24: new Error('Datei fehlt im Archiv') };
  aufrufe.length = 0;
  const seite = new Element('html');
  let gezeichnet;
  const ab = new Promise((r) => (gezeichnet = r));
  const [a, b, c, d, weg] = [21, 22, 21, 24, 23].map((dateiId) => siegel({ dateiId, ab }));
  seite.append(a, b, c, d);
  await warten();
  assert.equal(aufrufe.length, 0, 'nothing is asked before the rows are drawn');
  assert.equal(a.className, 'siegel siegel--laeuft');
  gezeichnet();
  await warten();
  assert.deepEqual(aufrufe, [['SignaturAmpeln', [21, 22, 24]]], 'one call, each file once, none for a row gone');
  assert.deepEqual([a, b, c, d, weg].map((s) => s.className), ['siegel siegel--gueltig', 'siegel siegel--keine', 'siegel siegel--gueltig', 'siegel siegel--fehler', 'siegel siegel--laeuft']);
  assert.equal(d.getAttribute('title'), 'Datei fehlt im Archiv');

  // Known lights are not asked again; a failed one is.
  const e = siegel({ dateiId: 21, ab: Promise.resolve() });
  const f = siegel({ dateiId: 24, ab: Promise.resolve() });
  seite.append(e, f);
  await warten();
  assert.equal(e.className, 'siegel siegel--gueltig');
  assert.deepEqual(aufrufe.slice(1), [['SignaturAmpel', 24]]);

  // The whole call failing marks every seal it held.
  antworten = {};
  globalThis.webkit.messageHandlers.zelto.postMessage = async () => JSON.stringify({ fehler: 'Zelto wird beendet.' });
  const [g, h] = [31, 32].map((dateiId) => siegel({ dateiId, ab: Promise.resolve() }));
  seite.append(g, h);
  await warten();
  assert.deepEqual([g, h].map((s) => [s.className, s.getAttribute('title')]), [
    ['siegel siegel--fehler', 'Zelto wird beendet.'],
    ['siegel siegel--fehler', 'Zelto wird beendet.'],
  ]);
});

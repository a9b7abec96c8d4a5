// Test bench for the front-end modules in a real browser: a small static
// server on 127.0.0.1 that serves dist/ (with vendor/) and the asset paths
// "/original/" and "/ausgabe/" from memory, and Debian's Chromium driven by
// playwright-core. Used by the browser tests, the page-model command and the
// benchmark.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { existsSync } from 'node:fs';

export const FRONTEND = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const DIST = join(FRONTEND, 'dist');

const ARTEN = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.pdf': 'application/pdf',
};

const LEERE_SEITE = '<!doctype html><html lang="de"><meta charset="utf-8"><title>Prüfstand</title><body></body></html>';

/**
 * Starts the server. `originale` maps a case id to PDF bytes ("/original/ID"),
 * `ausgaben` maps "ID/AUSGABE" to bytes ("/ausgabe/ID/AUSGABE"); paths in
 * `sperren` answer 404, as if the file were missing.
 */
export async function serverStarten({
  wurzel = DIST,
  originale = new Map(),
  ausgaben = new Map(),
  sperren = new Set(),
} = {}) {
  if (!existsSync(join(wurzel, 'vendor', 'pdfjs', 'pdf.min.mjs'))) {
    throw new Error(`${join(wurzel, 'vendor')} fehlt: zuerst "node werkzeuge/vendor.mjs" ausführen.`);
  }
  const server = createServer(async (anfrage, antwort) => {
    const senden = (status, art, inhalt) => {
      antwort.writeHead(status, { 'Content-Type': art, 'Cache-Control': 'no-store' });
      antwort.end(inhalt);
    };
    try {
      const pfad = decodeURIComponent(new URL(anfrage.url, 'http://127.0.0.1').pathname);
      if (anfrage.method !== 'GET' && anfrage.method !== 'HEAD') return senden(405, 'text/plain', '');
      if (pfad === '/') return senden(200, ARTEN['.html'], LEERE_SEITE);
      if (sperren.has(pfad)) return senden(404, 'text/plain', '');
      if (pfad.startsWith('/original/') || pfad.startsWith('/ausgabe/')) {
        const tabelle = pfad.startsWith('/original/') ? originale : ausgaben;
        const inhalt = tabelle.get(pfad.slice(pfad.indexOf('/', 1) + 1));
        return inhalt ? senden(200, 'application/pdf', inhalt) : senden(404, 'text/plain', '');
      }
      const datei = resolve(wurzel, `.${pfad}`);
      if (!datei.startsWith(resolve(wurzel) + sep)) return senden(403, 'text/plain', '');
      const inhalt = await readFile(datei);
      senden(200, ARTEN[extname(datei)] ?? 'application/octet-stream', inhalt);
    } catch {
      senden(404, 'text/plain', '');
    }
  });
  await new Promise((fertig) => server.listen(0, '127.0.0.1', fertig));
  return {
    adresse: `http://127.0.0.1:${server.address().port}/`,
    originale,
    ausgaben,
    schliessen: () => new Promise((fertig) => server.close(fertig)),
  };
}

// How long the test process may go on after Chromium died under it: enough
// for the runner to report the failed steps, then it ends instead of waiting
// for whatever still holds it (a bridge, a server, a pending call).
const NACH_ABSTURZ_MS = 20_000;

/**
 * Launches Debian's Chromium headless (never a browser of playwright's own).
 * When the browser ends without `close()` (a crash, a kill), every pending and
 * later step fails at once (playwright rejects them and appends the browser's
 * last output), a clear message is printed, and the test process ends soon
 * after with a failure instead of hanging on whatever it still holds.
 * `browserLaeuft(browser)` throws that message for a step about to begin.
 */
export async function browserStarten() {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({
    // No time limit on the start: on a busy machine Chromium may take longer
    // than playwright's 30 s, and a slow start is waited for, not failed.
    timeout: 0,
    executablePath: process.env.ZELTO_CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      // Even without a GPU, drawing runs in a GPU process under a watchdog
      // that kills it when it stalls ten seconds; on a loaded machine that
      // happens, and after a few restarts the browser gives up and ends.
      // Tests would rather wait than lose the browser.
      '--disable-gpu-watchdog',
      '--disable-gpu-process-crash-limit',
    ],
  });
  let gewollt = false;
  const schliessen = browser.close.bind(browser);
  browser.close = (...a) => {
    gewollt = true;
    return schliessen(...a);
  };
  browser.on('disconnected', () => {
    if (gewollt) return;
    const text = 'Chromium wurde während der Tests unerwartet beendet (abgestürzt oder von außen beendet).';
    abbrueche.set(browser, text);
    process.exitCode = 1;
    process.stderr.write(`\n${text} Die folgenden Schritte scheitern; ihre Meldungen enthalten die letzten Ausgaben des Browsers.\n`);
    setTimeout(() => {
      process.stderr.write(`${text} Der Testlauf endet hier, statt auf Übriggebliebenes zu warten.\n`);
      process.exit(1);
    }, NACH_ABSTURZ_MS).unref();
  });
  return browser;
}

const abbrueche = new WeakMap();

/** Throws when `browser` has ended unexpectedly; the message says so. */
export function browserLaeuft(browser) {
  const text = abbrueche.get(browser) ?? (browser.isConnected() ? null : 'Chromium läuft nicht mehr.');
  if (text) throw new Error(text);
}

/**
 * How long a step of a page waits (an element, a condition, a navigation)
 * before it fails: playwright's own limit, which the pages on the bridge
 * keep. The reading itself runs in one evaluation, which this does not bound.
 */
export const SCHRITT_FRIST_MS = 30_000;

/** A new page on the server's empty start page, ready to import modules. */
export async function seiteOeffnen(browser, server) {
  const seite = await browser.newPage();
  seite.setDefaultTimeout(SCHRITT_FRIST_MS);
  seite.setDefaultNavigationTimeout(SCHRITT_FRIST_MS);
  await seite.goto(server.adresse);
  return seite;
}

/**
 * Waits until `bedingung(argument)` holds in the page. A wait that runs out
 * fails naming `was` it waited for (playwright's own message does not).
 */
export async function wartenBis(seite, was, bedingung, argument) {
  try {
    return await seite.waitForFunction(bedingung, argument);
  } catch (e) {
    if (e?.name !== 'TimeoutError') throw e;
    throw new Error(`${String(e.message).split('\n')[0]} Gewartet auf: ${was}`, { cause: e });
  }
}

const meldende = new WeakSet();

/**
 * Reads the original of case `id` in the page with the reading module.
 * Answers {modell, fortschritt} or {fehler, ursache} (the message the user
 * would see, and the renderer's or engine's own reason behind it, if any).
 * `melden`, when given, receives each progress record as it happens.
 */
export async function seitenmodellLesen(seite, id, melden) {
  if (melden && !meldende.has(seite)) {
    meldende.add(seite);
    await seite.exposeFunction('zeltoFortschritt', (f) => melden(f));
  }
  return seite.evaluate(async (vorgangId) => {
    const lesen = await import('/js/lesen.js');
    const fortschritt = [];
    let dok = null;
    try {
      dok = await lesen.dokumentLaden(vorgangId);
      const modell = await lesen.einlesen(dok, (f) => {
        fortschritt.push(f);
        globalThis.zeltoFortschritt?.(f);
      });
      return { modell, fortschritt };
    } catch (e) {
      const ursachen = [];
      for (let u = e?.cause; u && ursachen.length < 4; u = u.cause) ursachen.push(String(u?.message ?? u));
      return { fehler: String(e?.message ?? e), ursache: ursachen.join(' · '), fortschritt };
    } finally {
      await dok?.destroy();
    }
  }, id);
}

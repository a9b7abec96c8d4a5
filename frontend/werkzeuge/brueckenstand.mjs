// Starts the program as loopback bridge for tests of the whole front end:
// `zelto --bruecke` with a fresh data folder (LOCALAPPDATA in a temporary
// folder) and, when given, a script of dialog answers.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { FRONTEND, browserLaeuft } from './pruefstand.mjs';

// Bridges still running. A bridge holds neither the test process nor its
// end: should its end be skipped (a test that failed before it could end it,
// a hook before the end that failed, which skips the hooks after it), the
// process ends once its tests are done and ends the bridge here, instead of
// waiting for it until the runner's time limit.
const laufende = new Set();
process.on('exit', () => {
  for (const kind of laufende) {
    process.stderr.write(`Eine Brücke lief nach den Tests noch (Prozess ${kind.pid}) und wird beendet.\n`);
    kind.kill('SIGKILL');
  }
});

/** How long a bridge may take to end after SIGTERM before it is killed (ms). */
export const ENDE_FRIST_MS = 30_000;

/** The program: ZELTO_PROGRAMM, else the build folder's. */
export function programmPfad() {
  return process.env.ZELTO_PROGRAMM ?? resolve(FRONTEND, '..', 'build', 'app', 'zelto');
}

/**
 * Starts the bridge. `dialoge`: the list of dialog answers; `umgebung`: more
 * environment variables for the program; `datenordner`: the data folder
 * (else a new one, removed at the end), removed at the end as well with
 * `ordnerEntfernen`: only once the program has ended, which may still write
 * to it until then. Resolves with
 * {adresse (with "#token=…"), basis, token, datenordner, ausgabe(), beenden()}.
 * `beenden()` sends SIGTERM and fails, after killing the program, when it
 * has not ended within `endeFrist` ms.
 */
export async function brueckeStarten({ dialoge, datenordner, umgebung = {}, ordnerEntfernen = !datenordner, endeFrist = ENDE_FRIST_MS } = {}) {
  const ordner = datenordner ?? (await mkdtemp(join(tmpdir(), 'zelto-e2e-')));
  const entfernen = () => (ordnerEntfernen ? rm(ordner, { recursive: true, force: true }) : undefined);
  const argumente = ['--bruecke'];
  if (dialoge) {
    const skript = join(ordner, 'dialoge.json');
    await writeFile(skript, JSON.stringify(dialoge));
    argumente.push('--dialoge', skript);
  }
  const kind = spawn(programmPfad(), argumente, {
    env: { ...process.env, ...umgebung, LOCALAPPDATA: ordner, XDG_DATA_HOME: ordner },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  laufende.add(kind);
  // Its end is watched from the start: an end before anyone waits for it is
  // not missed.
  const ende = new Promise((fertig) =>
    kind.on('exit', (code, signal) => {
      laufende.delete(kind);
      fertig({ code, signal });
    }),
  );
  for (const griff of [kind, kind.stdout, kind.stderr]) griff.unref();
  // Whoever waits for the end keeps the process alive meanwhile.
  const endeAbwarten = async () => {
    kind.ref();
    try {
      return await ende;
    } finally {
      kind.unref();
    }
  };
  let protokoll = '';
  kind.stderr.on('data', (d) => {
    protokoll += d;
  });
  const adresse = await new Promise((fertig, fehler) => {
    let puffer = '';
    const frist = setTimeout(() => {
      kind.kill('SIGKILL');
      fehler(new Error(`Die Brücke meldet sich nicht.\n${protokoll}`));
    }, 20000);
    kind.stdout.on('data', (d) => {
      puffer += d;
      const m = /Zelto-Brücke: (http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+)/.exec(puffer);
      if (m) {
        clearTimeout(frist);
        fertig(m[1]);
      }
    });
    kind.on('exit', (code) => {
      clearTimeout(frist);
      fehler(new Error(`Die Brücke endete mit ${code}.\n${protokoll}`));
    });
  }).catch(async (e) => {
    await endeAbwarten();
    await entfernen();
    throw e;
  });
  const url = new URL(adresse);
  const token = url.hash.replace('#token=', '');
  return {
    adresse,
    basis: `${url.origin}/`,
    token,
    datenordner: ordner,
    ausgabe: () => protokoll,
    ende,
    async beenden() {
      if (kind.exitCode === null && kind.signalCode === null) kind.kill('SIGTERM');
      let frist;
      const r = await Promise.race([ende, new Promise((fertig) => (frist = setTimeout(fertig, endeFrist, null)))]);
      clearTimeout(frist);
      if (!r) {
        kind.kill('SIGKILL');
        await endeAbwarten();
        await entfernen();
        throw new Error(`Die Brücke endete nicht binnen ${endeFrist / 1000} s nach SIGTERM und wurde getötet.\n${protokoll.slice(-4000)}`);
      }
      await entfernen();
      return r;
    },
  };
}

/**
 * A bridge and a page of `browser` on it, both ended after the test `t` (the
 * bridge even when the page can no longer be closed). The page's script errors
 * fail the test; `antworten` collects the status and address of every response.
 * The start video is taken as shown unless `startvideo` is set.
 * `schliessen()` ends both early (once).
 */
export async function seiteMitBruecke(t, browser, { viewport = { width: 1280, height: 800 }, startvideo = false, ...optionen } = {}) {
  browserLaeuft(browser);
  const bruecke = await brueckeStarten(optionen);
  const fehler = [];
  const antworten = [];
  let seite = null;
  let offen = true;
  const schliessen = async () => {
    if (!offen) return;
    offen = false;
    try {
      await seite?.close();
    } catch {
      // A page of a browser that has gone; the bridge is ended all the same.
    } finally {
      await bruecke.beenden();
    }
    assert.deepEqual(fehler, [], 'Skriptfehler der Seite');
  };
  t.after(schliessen);
  seite = await browser.newPage({ viewport });
  // The start video covers the interface for its length; tests of the pages
  // start as after a reload, when it has been shown already.
  if (!startvideo) await seite.addInitScript(() => sessionStorage.setItem('zelto-start-gezeigt', '1'));
  await seite.addInitScript(aufrufeZaehlen);
  seite.on('pageerror', (e) => fehler.push(e.message));
  seite.on('response', (r) => antworten.push({ status: r.status(), adresse: r.url() }));
  await seite.goto(bruecke.adresse);
  await seite.waitForFunction(() => !document.body.classList.contains('startet'));
  return { bruecke, seite, schliessen, antworten };
}

// Inside the page: the bound calls under way (name by number) and a count
// that moves whenever one starts or has been answered. A call counts as
// answered once its answer has been read, so that what the page does with it
// follows before any timer.
function aufrufeZaehlen() {
  const stand = { offen: new Map(), bewegt: 0, nr: 0 };
  globalThis.zeltoAufrufe = stand;
  const holen = globalThis.fetch;
  globalThis.fetch = async function (eingabe, ...rest) {
    const pfad = new URL(String(eingabe?.url ?? eingabe), location.href).pathname;
    if (!pfad.startsWith('/rufe/')) return holen.call(this, eingabe, ...rest);
    const nr = ++stand.nr;
    const fertig = () => {
      if (stand.offen.delete(nr)) stand.bewegt++;
    };
    stand.offen.set(nr, pfad.slice('/rufe/'.length));
    stand.bewegt++;
    let antwort;
    try {
      antwort = await holen.call(this, eingabe, ...rest);
    } catch (e) {
      fertig();
      throw e;
    }
    for (const art of ['json', 'text', 'arrayBuffer']) {
      const lesen = antwort[art];
      antwort[art] = function () {
        return lesen.call(this).finally(fertig);
      };
    }
    return antwort;
  };
}

/**
 * Waits until the page is at rest: no bound call under way and none started
 * or answered for `still` ms, measured by the page's own clock, so that a
 * save the page has put off by a shorter delay is sent before the time is up.
 * Fails after `frist` ms naming the calls still under way.
 */
export async function ruhig(seite, { still = 700, frist = 60_000 } = {}) {
  const ende = Date.now() + frist;
  let vorher = await seite.evaluate(() => globalThis.zeltoAufrufe.bewegt);
  for (;;) {
    const jetzt = await seite.evaluate(async (ms) => {
      await new Promise((weiter) => setTimeout(weiter, ms));
      return { bewegt: globalThis.zeltoAufrufe.bewegt, offen: [...globalThis.zeltoAufrufe.offen.values()] };
    }, still);
    if (jetzt.offen.length === 0 && jetzt.bewegt === vorher) return;
    if (Date.now() > ende) {
      throw new Error(`Die Seite kam in ${frist / 1000} s nicht zur Ruhe; unterwegs: ${jetzt.offen.join(', ') || 'nichts, aber immer neue Aufrufe'}`);
    }
    vorher = jetzt.bewegt;
  }
}

/** Goes to an address of the page ("#/archiv"). */
export const gehe = (seite, adresse) =>
  seite.evaluate((a) => {
    location.hash = a;
  }, adresse);

/** Calls a bound method from the page, as its own modules do. */
export const rufe = (seite, name, ...args) =>
  seite.evaluate(
    async ([n, a]) => {
      const api = await import('/js/api.js');
      return api.rufe(n, ...a);
    },
    [name, args],
  );

/**
 * Bound calls made from inside `seite`, as the page makes them: `rufe`
 * answers {wert} or {fehler} (the error text); `wert` answers the result and
 * fails the test on an error.
 */
export function brueckenAufrufe(seite) {
  const rufe = (name, ...args) =>
    seite.evaluate(
      async ([n, a]) => {
        const api = await import('/js/api.js');
        try {
          return { wert: await api.rufe(n, ...a) };
        } catch (e) {
          return { fehler: String(e?.message ?? e) };
        }
      },
      [name, args],
    );
  const wert = async (name, ...args) => {
    const r = await rufe(name, ...args);
    assert.equal(r.fehler, undefined, `${name}: ${r.fehler}`);
    return r.wert;
  };
  return { rufe, wert };
}

#!/usr/bin/env node
// Letterhead keys of many PDFs, kept and compared: the sender templates store
// the key of page 1's top strip, so a change of the strip's drawing must give
// every file the same key. Reads every PDF under the given folders (by
// default ../shared/testdata) in Debian's headless Chromium, each key twice:
// by `kopfLesen` on a document of its own and as the page model `einlesen`
// yields it; where the front end has `streifenZeichnen`, the strip's pixels
// are compared with a whole render of the page as well. `--schreiben DATEI`
// keeps the keys, `--vergleichen DATEI` lists every file whose key (or
// strip) differs and fails when one does; `--dist ORDNER` serves the front
// end from a copy (a state before a change).
//
//   node bench/kopf/kopf.mjs --schreiben /tmp/vorher.json [ORDNER …]
//   node bench/kopf/kopf.mjs --vergleichen /tmp/vorher.json [ORDNER …]
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { FRONTEND, browserStarten, seiteOeffnen, serverStarten } from '../../frontend/werkzeuge/pruefstand.mjs';

const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: { schreiben: { type: 'string' }, vergleichen: { type: 'string' }, dist: { type: 'string' } },
});
if (!values.schreiben === !values.vergleichen) {
  console.error('Aufruf: kopf.mjs (--schreiben DATEI | --vergleichen DATEI) [ORDNER …]');
  process.exit(2);
}
const ordner = positionals.length
  ? positionals.map((o) => resolve(o))
  : [process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata')];
for (const o of ordner) {
  if (!existsSync(o)) {
    console.error(`${o} fehlt: die geteilten Testdaten (oder der genannte Ordner) werden gebraucht.`);
    process.exit(2);
  }
}

function pdfsUnter(o) {
  const ergebnis = [];
  for (const name of readdirSync(o)) {
    const pfad = join(o, name);
    const info = statSync(pfad);
    if (info.isDirectory()) ergebnis.push(...pdfsUnter(pfad));
    else if (name.toLowerCase().endsWith('.pdf') && info.size > 0) ergebnis.push(pfad);
  }
  return ergebnis.sort();
}
const dateien = [...new Set(ordner.flatMap(pdfsUnter))];

const originale = new Map();
const server = await serverStarten({ originale, ...(values.dist ? { wurzel: resolve(values.dist) } : {}) });
const browser = await browserStarten();
const schluessel = {};
try {
  const seite = await seiteOeffnen(browser, server);
  for (const [i, pfad] of dateien.entries()) {
    originale.set('x', readFileSync(pfad));
    schluessel[pfad] = await seite.evaluate(async () => {
      const lesen = await import('/js/lesen.js');
      const einzeln = async (fn) => {
        let dok = null;
        try {
          dok = await lesen.dokumentLaden('x');
          return await fn(dok);
        } catch (e) {
          return `Fehler: ${e?.message ?? e}`;
        } finally {
          await dok?.destroy();
        }
      };
      const allein = await einzeln((dok) => lesen.kopfLesen(dok));
      const modell = await einzeln(async (dok) => (await lesen.einlesen(dok)).kopf ?? '');
      // The strip's pixels against a whole render of the page, byte for byte.
      let pixel = 0;
      if (lesen.streifenZeichnen) {
        const streifen = (ganz) => einzeln(async (dok) => {
          const seite = await dok.getPage(1);
          const viewport = seite.getViewport({ scale: 180 / seite.getViewport({ scale: 1 }).width });
          const c = document.createElement('canvas');
          c.width = 180;
          c.height = 36;
          let ctx;
          if (ganz) {
            ctx = c.getContext('2d', { willReadFrequently: true });
            ctx.fillStyle = '#ffffff';
            ctx.fillRect(0, 0, 180, 36);
            await seite.render({ canvasContext: ctx, viewport }).promise;
          } else {
            ctx = await lesen.streifenZeichnen(seite, c, viewport);
          }
          return ctx.getImageData(0, 0, 180, 36).data;
        });
        const a = await streifen(true);
        const b = await streifen(false);
        if (typeof a === 'string' || typeof b === 'string') pixel = -1;
        else for (let k = 0; k < a.length; k++) if (a[k] !== b[k]) pixel++;
      }
      const wert = allein === modell ? allein : `${allein} / Seitenmodell ${modell}`;
      return pixel ? `${wert} / ${pixel} Bytes des Streifens anders als im ganzen Bild` : wert;
    });
    if ((i + 1) % 50 === 0) process.stderr.write(`${i + 1} von ${dateien.length}\n`);
  }
} finally {
  await browser.close();
  await server.schliessen();
}

if (values.schreiben) {
  writeFileSync(values.schreiben, `${JSON.stringify(schluessel, null, 1)}\n`);
  console.log(`${dateien.length} Dateien, Schlüssel in ${values.schreiben}`);
} else {
  const vorher = JSON.parse(readFileSync(values.vergleichen, 'utf8'));
  let gleich = 0;
  const anders = [];
  for (const [pfad, wert] of Object.entries(schluessel)) {
    if (!(pfad in vorher)) continue;
    if (vorher[pfad] === wert) gleich++;
    else anders.push(`${pfad}: ${vorher[pfad]} → ${wert}`);
  }
  const fehlend = Object.keys(vorher).filter((p) => !(p in schluessel)).length;
  console.log(`${gleich} gleich, ${anders.length} anders, ${fehlend} nicht mehr da`);
  for (const z of anders) console.log(z);
  if (anders.length) process.exitCode = 1;
}

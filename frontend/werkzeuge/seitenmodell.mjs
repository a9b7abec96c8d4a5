#!/usr/bin/env node
// Turns a PDF into its page-model JSON with the front end's own reading
// modules, run in Debian's headless Chromium exactly as in the program. Meant
// for making fixtures of the back end's recognition tests from real PDFs.
//
//   node werkzeuge/seitenmodell.mjs RECHNUNG.pdf [--ausgabe MODELL.json] [--kompakt]
//
// The JSON goes to standard output (or the file), progress to standard error.
// Needs dist/vendor/ (node werkzeuge/vendor.mjs).
import { readFileSync, writeFileSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { browserStarten, seiteOeffnen, seitenmodellLesen, serverStarten } from './pruefstand.mjs';

function nutzung(text) {
  if (text) console.error(text);
  console.error('Aufruf: node werkzeuge/seitenmodell.mjs RECHNUNG.pdf [--ausgabe MODELL.json] [--kompakt]');
  process.exit(2);
}

let werte;
let dateien;
try {
  ({ values: werte, positionals: dateien } = parseArgs({
    allowPositionals: true,
    options: { ausgabe: { type: 'string' }, kompakt: { type: 'boolean' } },
  }));
} catch (e) {
  nutzung(e.message);
}
if (dateien.length !== 1) nutzung();

let pdf;
try {
  pdf = readFileSync(dateien[0]);
} catch (e) {
  console.error(`Die Datei ${dateien[0]} kann nicht gelesen werden: ${e.message}`);
  process.exit(1);
}

const server = await serverStarten({ originale: new Map([['eingabe', pdf]]) });
let browser = null;
let code = 0;
try {
  browser = await browserStarten();
  const seite = await seiteOeffnen(browser, server);
  const ergebnis = await seitenmodellLesen(seite, 'eingabe', (f) => console.error(f.text));
  if (ergebnis.fehler) {
    console.error(ergebnis.ursache ? `${ergebnis.fehler} (${ergebnis.ursache})` : ergebnis.fehler);
    code = 1;
  } else {
    const text = `${JSON.stringify(ergebnis.modell, null, werte.kompakt ? undefined : 2)}\n`;
    if (werte.ausgabe) writeFileSync(werte.ausgabe, text);
    else process.stdout.write(text);
  }
} finally {
  await browser?.close();
  await server.schliessen();
}
process.exitCode = code;

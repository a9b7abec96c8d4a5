// The page model of every PDF of the public test data, as a SHA-256 of its
// JSON (or of the message a file ends with), against the digests kept in
// tests/daten/seitenmodell-korpus.json. A change of the reading modules that
// should leave the model alone (a split, a faster loop) must keep every
// digest; a change meant to alter the model writes the file anew:
//
//   ZELTO_SEITENMODELL_NEU=1 node --test tests/seitenmodell-korpus.test.mjs
//
// and the diff of that file shows which documents it touched.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

import { FRONTEND, browserStarten, seiteOeffnen, seitenmodellLesen, serverStarten } from '../werkzeuge/pruefstand.mjs';

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const ERWARTET = join(FRONTEND, 'tests', 'daten', 'seitenmodell-korpus.json');
const NEU = process.env.ZELTO_SEITENMODELL_NEU === '1';

function pdfsUnter(ordner) {
  const ergebnis = [];
  for (const name of readdirSync(ordner)) {
    const pfad = join(ordner, name);
    if (statSync(pfad).isDirectory()) ergebnis.push(...pdfsUnter(pfad));
    else if (name.toLowerCase().endsWith('.pdf')) ergebnis.push(pfad);
  }
  return ergebnis;
}

const dateien = pdfsUnter(TESTDATEN)
  .map((p) => relative(TESTDATEN, p))
  .sort();

let server;
let browser;
let seite;

before(async () => {
  server = await serverStarten({ originale: new Map(dateien.map((d, i) => [String(i), readFileSync(join(TESTDATEN, d))])) });
  browser = await browserStarten();
  seite = await seiteOeffnen(browser, server);
});

after(async () => {
  try {
    await browser?.close();
  } finally {
    await server?.schliessen();
  }
});

test('Seitenmodell jeder PDF der Testdaten bleibt Byte für Byte gleich', { timeout: 1_200_000 }, async () => {
  const ist = {};
  for (const [i, datei] of dateien.entries()) {
    const { modell, fehler } = await seitenmodellLesen(seite, String(i));
    const json = modell !== undefined ? JSON.stringify(modell) : JSON.stringify({ fehler });
    ist[datei] = createHash('sha256').update(json).digest('hex');
  }
  if (NEU) {
    writeFileSync(ERWARTET, `${JSON.stringify(ist, null, 1)}\n`);
    return;
  }
  const erwartet = JSON.parse(readFileSync(ERWARTET, 'utf8'));
  assert.deepEqual(Object.keys(ist), Object.keys(erwartet), 'die PDFs der Testdaten');
  const anders = dateien.filter((d) => ist[d] !== erwartet[d]);
  assert.deepEqual(anders, [], 'Seitenmodelle anders als zuvor');
});

// The vendor step: an equal folder stays untouched, its parent too (what was
// built from it is not built again), a different one is replaced whole,
// nothing is left beside it. Needs node_modules/ (the build's front-end step).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { FRONTEND } from '../werkzeuge/pruefstand.mjs';

const aufbauen = (ziel, umgebung = {}) =>
  execFileSync(process.execPath, [join(FRONTEND, 'werkzeuge', 'vendor.mjs'), ziel], {
    env: { ...process.env, ...umgebung },
    encoding: 'utf8',
  });

test('ein gleicher Vendor-Ordner bleibt unberührt, ein anderer wird ganz ersetzt', (t) => {
  const tmp = mkdtempSync(join(tmpdir(), 'vendor-'));
  t.after(() => rmSync(tmp, { recursive: true, force: true }));
  const ziel = join(tmp, 'vendor');
  assert.match(aufbauen(ziel), /aufgebaut/);
  const renderer = join(ziel, 'pdfjs', 'pdf.min.mjs');
  const alt = new Date('2020-01-01T00:00:00Z');
  utimesSync(renderer, alt, alt);

  // Not even the parent folder gains a passing entry: the embedding watches it.
  utimesSync(tmp, alt, alt);
  assert.match(aufbauen(ziel), /ist aktuell/);
  assert.equal(statSync(renderer).mtimeMs, alt.getTime());
  assert.equal(statSync(tmp).mtimeMs, alt.getTime());

  // Another model, and a file that no longer belongs there.
  const modell = join(tmp, 'modell.traineddata');
  writeFileSync(modell, 'anderes Modell');
  writeFileSync(join(ziel, 'pdfjs', 'uebrig.txt'), 'alt');
  assert.match(aufbauen(ziel, { ZELTO_TESSDATA: modell }), /aufgebaut/);
  assert.equal(readFileSync(join(ziel, 'tessdata', 'deu.traineddata'), 'utf8'), 'anderes Modell');
  assert.ok(!readdirSync(join(ziel, 'pdfjs')).includes('uebrig.txt'));
  assert.ok(statSync(renderer).mtimeMs > alt.getTime());
  assert.deepEqual(readdirSync(tmp).sort(), ['modell.traineddata', 'vendor']);
});

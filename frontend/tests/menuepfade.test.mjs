// Every message that sends the user somewhere in the settings names a place
// that exists: the area as the settings page titles it, and a further step
// (a section, a button in „…“) as a text of the settings modules. The
// messages are found in the program's own sources, so a renamed area or a
// path written from memory fails here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { installieren } from './dom-attrappe.mjs';

installieren();
const { EINSTELLUNGSBEREICHE } = await import('../dist/js/seite-einstellungen.js');

const WURZEL = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

function quellen(ordner, endungen) {
  return readdirSync(ordner).flatMap((n) => {
    const p = join(ordner, n);
    if (statSync(p).isDirectory()) return n === 'vendor' || n === 'node_modules' ? [] : quellen(p, endungen);
    return endungen.some((e) => p.endsWith(e)) && !/_test\.cpp$|\.test\.mjs$/.test(p) ? [p] : [];
  });
}

// The texts the settings page and its modules show (quoted literals).
function texteDerEinstellungen() {
  const js = join(WURZEL, 'frontend', 'dist', 'js');
  return readdirSync(js)
    .filter((n) => n.endsWith('.js'))
    .map((n) => readFileSync(join(js, n), 'utf8'))
    .join('\n');
}

const ohneZeichen = (t) => t.replace(/^„|“$/g, '').trim();

test('jeder Menüpfad einer Meldung führt zu einem Bereich, den es gibt', () => {
  const bereiche = EINSTELLUNGSBEREICHE.map((b) => b.titel).sort((a, b) => b.length - a.length);
  const einstellungen = texteDerEinstellungen();
  const dateien = [
    ...['app', 'internal', 'libs', 'plattform'].flatMap((o) => quellen(join(WURZEL, o), ['.cpp', '.h'])),
    ...quellen(join(WURZEL, 'frontend', 'dist', 'js'), ['.js']),
  ];
  const falsch = [];
  let gefunden = 0;
  for (const datei of dateien) {
    const text = readFileSync(datei, 'utf8').replace(/"\s*\n\s*"/g, '');
    for (const m of text.matchAll(/Einstellungen → ([^\n"'`]+)/g)) {
      gefunden++;
      const rest = m[1];
      const bereich = bereiche.find((b) => rest.startsWith(b) || rest.startsWith(`„${b}“`));
      if (!bereich) {
        falsch.push(`${datei}: Einstellungen → ${rest.slice(0, 40)}`);
        continue;
      }
      const weiter = /^„?[^→]*?“? → („[^“]+“|[^.;,)\n]+)/.exec(rest);
      if (weiter && !einstellungen.includes(ohneZeichen(weiter[1]))) falsch.push(`${datei}: … → ${weiter[1]}`);
    }
  }
  assert.ok(gefunden > 20, `nur ${gefunden} Menüpfade gefunden`);
  assert.deepEqual(falsch, []);
});

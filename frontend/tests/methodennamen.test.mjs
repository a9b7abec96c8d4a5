// Every bound method the front end calls is in the program's method table. The
// names the table knows come from the built program (ZELTO_METHODENNAMEN, a
// small program that prints them), the names the pages call from the modules
// under dist/js.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';

import { DIST } from '../werkzeuge/pruefstand.mjs';
import { methodenaufrufe } from './methodenaufrufe.mjs';

test('Sammler: direkte, umbenannte und weitergereichte Aufrufe; Unauflösbares bleibt offen', () => {
  const dateien = [
    {
      datei: 'a.js',
      quelle: `import { rufe as r } from './api.js';
        // rufe('Kommentar') counts not, neither does 'Text' or /rufe('Regex')/.
        const muster = /rufe\\('X'\\)/g;
        export const k = () => r('Direkt', \`\${rufe('InVorlage')}\`);
        async function speichern(form, methode, angaben) { return r(methode, angaben); }
        speichern(f, 'Weiter', {});
        speichern(f, ja ? 'Wahl' : 'Andere', {});
        function karte({ rufe = r } = {}) {
          const tun = async (m, ...a) => rufe(m, ...a);
          tun('Innen', 1);
        }
        function zeile(x, methode) { return rufe(methode); }
        zeile(1, eintrag.methode);
        rufe(\`Vorlage\${x}\`);`,
    },
  ];
  const { namen, offen } = methodenaufrufe(dateien);
  assert.deepEqual([...namen.keys()].sort(), ['Andere', 'Direkt', 'InVorlage', 'Innen', 'Wahl', 'Weiter']);
  assert.deepEqual(namen.get('Weiter'), ['a.js:6']);
  assert.equal(offen.length, 2, offen.join('\n'));
  assert.match(offen[0], /^a\.js:13: /);
  assert.match(offen[1], /^a\.js:14: /);
});

async function module(ordner, relativ = '') {
  const dateien = [];
  for (const e of await readdir(join(ordner, relativ), { withFileTypes: true })) {
    const pfad = join(relativ, e.name);
    if (e.isDirectory()) dateien.push(...(await module(ordner, pfad)));
    else if (/\.m?js$/.test(e.name)) dateien.push({ datei: pfad, quelle: await readFile(join(ordner, pfad), 'utf8') });
  }
  return dateien;
}

test('Jeder Methodenname der Oberfläche steht in der Methodentabelle', async (t) => {
  const programm = process.env.ZELTO_METHODENNAMEN;
  if (!programm) {
    t.skip('ZELTO_METHODENNAMEN nicht gesetzt (das Programm, das die Methodentabelle ausgibt)');
    return;
  }
  const tabelle = new Set(execFileSync(programm, { encoding: 'utf8' }).split('\n').filter(Boolean));
  assert.ok(tabelle.has('Status'), `Methodentabelle unerwartet: ${[...tabelle].join(', ')}`);
  const { namen, offen } = methodenaufrufe(await module(join(DIST, 'js')));
  assert.deepEqual(offen, [], 'Aufrufe, deren Methodenname sich nicht ermitteln lässt');
  assert.ok(namen.size > 0, 'keine Aufrufe gefunden');
  // One sub-test per name, so that the output lists every name checked.
  for (const [name, orte] of [...namen].sort(([a], [b]) => a.localeCompare(b))) {
    await t.test(name, () => {
      assert.ok(tabelle.has(name), `Unbekannte Methode "${name}", aufgerufen in ${orte.join(', ')}`);
    });
  }
});

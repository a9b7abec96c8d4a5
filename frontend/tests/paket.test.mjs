import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const lesen = (datei) => JSON.parse(readFileSync(new URL(`../${datei}`, import.meta.url), 'utf8'));

test('Abhängigkeiten sind exakt gepinnt und das Lock trägt keine Download-Adressen', () => {
  const paket = lesen('package.json');
  const lock = lesen('package-lock.json');
  for (const [name, version] of Object.entries({ ...paket.dependencies, ...paket.devDependencies })) {
    assert.match(version, /^\d+\.\d+\.\d+$/, name);
    assert.equal(lock.packages[`node_modules/${name}`]?.version, version, name);
  }
  for (const [pfad, eintrag] of Object.entries(lock.packages)) {
    assert.equal(eintrag.resolved, undefined, pfad);
    if (pfad !== '') assert.ok(eintrag.integrity, `${pfad} ohne Prüfsumme`);
  }
});

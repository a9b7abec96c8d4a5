// Long lists drawn a page at a time: the first page and a button for the
// next, until every record is shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installieren } from './dom-attrappe.mjs';

installieren();
const { el } = await import('../dist/js/dom.js');
const { zeilenSeitenweise } = await import('../dist/js/listenseite.js');

const zeile = (n) => el('tr', {}, el('td', {}, `Fall ${n}`));
const zeilen = (koerper) => koerper.nachTag('tr').filter((tr) => tr.className !== 'tabelle-weiter');
const weiter = (koerper) => koerper.nachTag('button')[0] ?? null;

test('Eine lange Liste erscheint seitenweise, bis alle Zeilen da sind', async () => {
  const koerper = el('tbody');
  const liste = Array.from({ length: 250 }, (_, i) => i + 1);
  zeilenSeitenweise(koerper, liste, zeile, 7);
  assert.equal(zeilen(koerper).length, 100);
  assert.equal(weiter(koerper).textContent, 'Weitere 100 anzeigen (100 von 250 gezeigt)');
  assert.equal(koerper.nachTag('td').at(-1).getAttribute('colspan'), '7');

  await weiter(koerper).klicken();
  assert.deepEqual(zeilen(koerper).slice(99, 101).map((tr) => tr.textContent), ['Fall 100', 'Fall 101']);
  assert.equal(weiter(koerper).textContent, 'Weitere 50 anzeigen (200 von 250 gezeigt)');

  await weiter(koerper).klicken();
  assert.equal(zeilen(koerper).length, 250);
  assert.equal(zeilen(koerper).at(-1).textContent, 'Fall 250');
  assert.equal(weiter(koerper), null);
});

test('Eine Liste, die auf eine Seite passt, hat keinen Knopf', () => {
  for (const n of [1, 100]) {
    const koerper = el('tbody');
    zeilenSeitenweise(koerper, Array.from({ length: n }, (_, i) => i), zeile, 3);
    assert.equal(zeilen(koerper).length, n);
    assert.equal(weiter(koerper), null);
  }
});

// Long lists drawn a page at a time: the first page and a button for the
// next, until every record is shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installieren } from './dom-attrappe.mjs';

installieren();
const { el } = await import('../dist/js/dom.js');
const { zeilenSeitenweise, zeilenVorab } = await import('../dist/js/listenseite.js');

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

test('Erst die erste Seite, die ganze Liste nur, wenn es mehr gibt', async () => {
  const faelle = (von, bis) => Array.from({ length: bis - von + 1 }, (_, i) => ({ id: bis - i }));
  const fallZeile = (v) => el('tr', {}, el('td', {}, `Fall ${v.id}`));
  const texte = (koerper) => zeilen(koerper).map((tr) => tr.textContent);

  // Fits on a page: the whole list is never asked for.
  let gefragt = 0;
  let koerper = el('tbody');
  await zeilenVorab(koerper, faelle(1, 2), async () => (gefragt++, []), fallZeile, 3, undefined, 2);
  assert.deepEqual([texte(koerper), gefragt, weiter(koerper)], [['Fall 2', 'Fall 1'], 0, null]);

  // More: the first page stands before the whole list answers, and stays.
  let antworten;
  koerper = el('tbody');
  const fertig = zeilenVorab(koerper, faelle(7, 9), () => new Promise((ok) => (antworten = ok)), fallZeile, 3, undefined, 2);
  await Promise.resolve();
  assert.deepEqual([texte(koerper), weiter(koerper)], [['Fall 9', 'Fall 8'], null]);
  const erste = zeilen(koerper)[0];
  antworten(faelle(1, 9));
  await fertig;
  assert.equal(zeilen(koerper)[0], erste);
  assert.equal(weiter(koerper).textContent, 'Weitere 2 anzeigen (2 von 9 gezeigt)');
  await weiter(koerper).klicken();
  assert.deepEqual(texte(koerper), ['Fall 9', 'Fall 8', 'Fall 7', 'Fall 6']);

  // A case came in between: drawn anew from the whole list.
  koerper = el('tbody');
  await zeilenVorab(koerper, faelle(7, 9), async () => faelle(1, 10), fallZeile, 3, undefined, 2);
  assert.deepEqual(texte(koerper), ['Fall 10', 'Fall 9']);
  assert.equal(weiter(koerper).textContent, 'Weitere 2 anzeigen (2 von 10 gezeigt)');

  // The whole list fails: its text below the first page.
  koerper = el('tbody');
  await zeilenVorab(koerper, faelle(7, 9), async () => {
    throw new Error('Datenbank gesperrt');
  }, fallZeile, 3, undefined, 2);
  assert.equal(koerper.nachTag('tr').at(-1).textContent, 'Datenbank gesperrt');
  assert.deepEqual(texte(koerper).slice(0, 2), ['Fall 9', 'Fall 8']);
});

// Messages at the bottom: a long text shows its start and stays a bounded
// time; the whole text comes on demand.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { MELDUNG_DAUER_MS, MELDUNG_HOECHSTENS_MS, MELDUNG_KURZ_ZEICHEN, meldungDauer, meldungKurz } from '../dist/js/meldung.js';

test('lange Meldungen: gekürzt am Wort, Details nicht mitgezählt, Dauer begrenzt', () => {
  const name = 'x'.repeat(10_000);
  const lang = `Die Datei „${name}.pdf“ wurde importiert.`;
  const kurz = meldungKurz(lang);
  assert.ok(kurz.endsWith(' …'));
  assert.ok([...kurz].length <= MELDUNG_KURZ_ZEICHEN + 2, String([...kurz].length));
  assert.ok(meldungDauer(lang) <= MELDUNG_HOECHSTENS_MS);
  assert.ok(meldungDauer(kurz) <= MELDUNG_HOECHSTENS_MS);
  // Cut at a blank where one is near the end, never inside a word.
  const woerter = Array.from({ length: 80 }, (_, i) => `Wort${i}`).join(' ');
  const w = meldungKurz(woerter);
  assert.match(w, /Wort\d+ …$/);
  assert.ok(woerter.startsWith(w.slice(0, -2)));
  // Short sentences, and long details behind a short sentence, stay whole.
  assert.equal(meldungKurz('Gespeichert.'), null);
  assert.equal(meldungKurz(`Der Datenträger ist voll.\n\nDetails: ${'y'.repeat(5000)}`), null);
  assert.equal(meldungDauer('Gespeichert.'), MELDUNG_DAUER_MS);
  // Umlauts count as one character each.
  assert.equal(meldungKurz('ä'.repeat(MELDUNG_KURZ_ZEICHEN)), null);
});

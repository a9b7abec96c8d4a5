import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installieren } from './dom-attrappe.mjs';

// The page modules build elements when loaded: the stand-in DOM comes first.
installieren();
const { portNachWechsel, sichtbareHinweise, VERSANDSTATUS } = await import('../dist/js/versand.js');

test('Hinweise folgen den angehakten Anlagen, jeder Code einmal', () => {
  const hinweise = [
    { code: 'ungueltig:7', bestaetigen: true },
    { code: 'ungeprueft:8', bestaetigen: true },
    { code: 'bereits_gesendet', bestaetigen: true },
    { code: 'ungueltig:7', bestaetigen: false }, // asked again later: the first wins
  ];
  const codes = (ids) => sichtbareHinweise(hinweise, new Set(ids)).map((h) => `${h.code}:${h.bestaetigen}`);
  assert.deepEqual(codes([7, 8]), ['ungueltig:7:true', 'ungeprueft:8:true', 'bereits_gesendet:true']);
  assert.deepEqual(codes([8]), ['ungeprueft:8:true', 'bereits_gesendet:true'], 'unticking the invalid file drops its confirmation');
  assert.deepEqual(codes([]), ['bereits_gesendet:true']);
});

test('Port beim Wechsel der Verschlüsselung', () => {
  const faelle = [
    ['ssl', 587, 465],
    ['starttls', 465, 587],
    ['ssl', 25, 25],
    ['starttls', 2525, 2525],
    ['none', 465, 465],
  ];
  for (const [art, vorher, nachher] of faelle) assert.equal(portNachWechsel(art, vorher), nachher, `${art} ${vorher}`);
});

test('Statuschips', () => {
  assert.deepEqual(VERSANDSTATUS.unklar, { art: 'warn', text: 'Ungeklärt' });
  assert.deepEqual(VERSANDSTATUS.nicht_gesendet, { art: 'fehler', text: 'Nicht gesendet' });
});

// Addresses of the page and of the help.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { adresseLesen, hilfeAdresse, hilfeKontext, hilfeZurueck, positiveZahl } from '../dist/js/routen.js';

test('Adressen nennen einen Bereich, alles andere zeigt „Neue Rechnung“', () => {
  const faelle = [
    ['#/archiv?thema=x', 'archiv', 'Archiv', { thema: 'x' }],
    ['#/pruefen', 'pruefen', 'E-Rechnung prüfen', {}],
    ['#/gibtsnicht', 'neu', 'Neue Rechnung', {}],
    ['#/gibtsnicht?vorgang=3', 'neu', 'Neue Rechnung', { vorgang: '3' }],
    ['', 'neu', 'Neue Rechnung', {}],
    ['#token=abc', 'neu', 'Neue Rechnung', {}],
    ['#/ueben', 'ueben', 'Üben & Fallbeispiele', {}],
    ['#/rechtliches', 'rechtliches', 'Rechtliches und Über diese App', {}],
  ];
  for (const [hash, schluessel, titel, parameter] of faelle) {
    const a = adresseLesen(hash);
    assert.equal(a.bereich.schluessel, schluessel, hash);
    assert.equal(a.bereich.titel, titel, hash);
    assert.deepEqual(Object.fromEntries(a.parameter), parameter, hash);
  }
  for (const [text, zahl] of [['7', 7], ['0', null], ['-1', null], ['abc', null], ['1e3', null], [null, null]])
    assert.equal(positiveZahl(text), zahl, String(text));
});

test('Hilfe: Kontext, Adresse und der Weg zurück', () => {
  assert.equal(hilfeKontext('#/einstellungen?bereich=email'), 'einstellungen:email');
  assert.equal(hilfeKontext('#/einstellungen'), 'einstellungen:unternehmen');
  assert.equal(hilfeKontext('#/neu?vorgang=4'), 'neu:vorgang');
  assert.equal(hilfeKontext('#/partner'), 'partner');
  assert.equal(hilfeKontext(''), 'neu');

  const zuF1 = new URLSearchParams(hilfeAdresse('', '#/archiv?thema=x').split('?')[1]);
  assert.deepEqual(Object.fromEntries(zuF1), { kontext: 'archiv', zurueck: '#/archiv?thema=x' });
  const punkt = new URLSearchParams(hilfeAdresse('pflichtdaten#anschrift', '#/hilfe?thema=x').split('?')[1]);
  assert.deepEqual(Object.fromEntries(punkt), { thema: 'pflichtdaten', punkt: 'anschrift' });

  const zurueck = (p) => hilfeZurueck(new URLSearchParams(p));
  assert.equal(zurueck({ zurueck: '#/archiv?thema=x' }), '#/archiv?thema=x');
  assert.equal(zurueck({ zurueck: '#/hilfe?thema=a' }), '#/neu');
  assert.equal(zurueck({ zurueck: 'https://beispiel.de' }), '#/neu');
  assert.equal(zurueck({ zurueck: '#/pruefen', von: 'protokoll' }), '#/protokoll');
  assert.equal(zurueck({}), '#/neu');
});

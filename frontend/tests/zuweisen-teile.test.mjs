import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  LAENDER,
  adressteil,
  landKuerzel,
  ohneRand,
  registerErgaenzen,
  registerSetzen,
  registerTeile,
} from '../dist/js/zuweisen-teile.js';

test('Ländertabelle und Länderkürzel', () => {
  assert.equal(Object.keys(LAENDER).length, 75);
  const faelle = [
    ['Deutschland Deutschland', 'DE'],
    ['at', 'AT'],
    ['Atlantis', ''],
    [' , Bundesrepublik Deutschland ;', 'DE'],
    ['United Kingdom', 'GB'],
    ['uk', 'GB'], // a name of the table, not an ISO code
    ['The Netherlands The Netherlands', 'NL'],
    ['Österreich', 'AT'],
    ['Schweiz Österreich', ''],
    ['', ''],
  ];
  for (const [text, code] of faelle) assert.equal(landKuerzel(text), code, text);
});

test('Adressteile', () => {
  const faelle = [
    ['plz', 'DE-82211 Herrsching', { plz: '82211', ort: 'Herrsching' }],
    ['plz', '82211', { plz: '82211' }],
    ['plz', '1010, Wien,', { plz: '1010', ort: 'Wien' }],
    ['plz', 'Herrsching am Ammersee 82211', { plz: '82211' }],
    ['plz', 'Postfach, D - 82211 Herrsching', { plz: '82211', ort: 'Herrsching' }],
    ['ort', ' Herrsching , ', { ort: 'Herrsching' }],
    ['ort', '82211 Herrsching', { ort: 'Herrsching', plz: '82211' }],
    ['strasse', 'Musterweg 3, 82211 Herrsching', { strasse: 'Musterweg 3', plz: '82211', ort: 'Herrsching' }],
    ['strasse', 'Musterweg 3 · D-82211 Herrsching', { strasse: 'Musterweg 3', plz: '82211', ort: 'Herrsching' }],
    ['strasse', 'Musterweg 1234', { strasse: 'Musterweg 1234' }],
    ['strasse', 'Musterweg 3, 1010 Wien', { strasse: 'Musterweg 3, 1010 Wien' }],
    ['land', 'Germany', { land: 'DE' }],
    ['zusatz', '  Abteilung   Einkauf, ', { zusatz: 'Abteilung Einkauf' }],
  ];
  for (const [teil, text, erwartet] of faelle) assert.deepEqual(adressteil(teil, text), erwartet, `${teil}: ${text}`);

  const fehler = [
    ['plz', ' , ', 'An dieser Stelle steht kein Text'],
    ['plz', 'Herrsching', 'Hier steht keine Postleitzahl'],
    ['ort', '82211', 'Hier steht nur eine Zahl, kein Ort'],
    ['land', 'Atlantis', 'Das Land wurde nicht erkannt – bitte das Länderkürzel eintippen (z. B. DE)'],
  ];
  for (const [teil, text, meldung] of fehler) assert.throws(() => adressteil(teil, text), { message: meldung }, `${teil}: ${text}`);
});

test('ohneRand', () => {
  assert.equal(ohneRand(' –  ; Musterweg\t3 | '), 'Musterweg 3');
  assert.equal(ohneRand(null), '');
});

test('Registereinträge zerlegen', () => {
  const faelle = [
    ['Registergericht: Amtsgericht München HR B 12345 b', { gericht: 'Amtsgericht München', nummer: 'HRB 12345 B' }],
    ['Amtsgericht München, HRB 12345', { gericht: 'Amtsgericht München', nummer: 'HRB 12345' }],
    ['Handelsregister Nr.: hra 7 Amtsgericht Köln', { gericht: 'Amtsgericht Köln', nummer: 'HRA 7' }],
    ['Sitz der Gesellschaft: Berlin', { gericht: 'Berlin', nummer: '' }],
    ['Amtsgericht Bonn VR 1 234', { gericht: 'Amtsgericht Bonn', nummer: 'VR 1234' }],
    ['GnR 55', { gericht: '', nummer: 'GnR 55' }],
    ['', { gericht: '', nummer: '' }],
  ];
  for (const [eintrag, erwartet] of faelle) assert.deepEqual(registerTeile(eintrag), erwartet, eintrag);
});

test('Registereinträge setzen und ergänzen', () => {
  const faelle = [
    [registerSetzen, ['Amtsgericht München', 'nummer', 'HRB 12345'], 'Amtsgericht München, HRB 12345'],
    [registerSetzen, ['Amtsgericht München, HRB 1', 'nummer', 'Registernummer: 4711'], 'Amtsgericht München, 4711'],
    [registerSetzen, ['', 'nummer', 'Amtsgericht Köln HRB 9'], 'Amtsgericht Köln, HRB 9'],
    [registerSetzen, ['Amtsgericht München', 'nummer', 'Amtsgericht Köln HRB 9'], 'Amtsgericht München, HRB 9'],
    [registerSetzen, ['HRB 12345', 'gericht', 'Registergericht: Amtsgericht München'], 'Amtsgericht München, HRB 12345'],
    [registerSetzen, ['', 'gericht', 'Amtsgericht Köln HRB 9'], 'Amtsgericht Köln, HRB 9'],
    [registerSetzen, ['HRB 1', 'gericht', 'Amtsgericht Köln HRB 9'], 'Amtsgericht Köln, HRB 1'],
    [registerErgaenzen, ['HRB 12345', 'Amtsgericht München'], 'Amtsgericht München, HRB 12345'],
    [registerErgaenzen, ['Amtsgericht München, HRB 1', 'Amtsgericht Köln HRB 9'], 'Amtsgericht Köln, HRB 9'],
    [registerErgaenzen, ['Amtsgericht München', 'HRB 9'], 'Amtsgericht München, HRB 9'],
    [registerErgaenzen, ['Amtsgericht München', 'Registergericht: Amtsgericht Köln'], 'Amtsgericht Köln'],
    [registerErgaenzen, ['', ' Amtsgericht   Bonn '], 'Amtsgericht Bonn'],
  ];
  for (const [f, argumente, erwartet] of faelle) assert.equal(f(...argumente), erwartet, `${f.name}(${argumente.join(' | ')})`);

  assert.throws(() => registerSetzen('HRB 1', 'gericht', 'HRB 9'), { message: 'Hier steht nur die Registernummer, kein Gericht' });
  assert.throws(() => registerSetzen('HRB 1', 'nummer', ' ; '), { message: 'An dieser Stelle steht kein Text' });
  assert.throws(() => registerErgaenzen('HRB 1', ''), { message: 'An dieser Stelle steht kein Text' });
});

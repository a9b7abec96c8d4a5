// A case's way from the imported PDF to the edited draft, through the
// program's loopback bridge: the page reads the original with the front end's
// own reading module and hands the page model to recognition, then edits the
// draft as the case page does. The original is a sample hybrid of the shared
// test data, so recognition takes its data from the embedded XML.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { brueckenAufrufe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten, FRONTEND } from '../werkzeuge/pruefstand.mjs';

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const HYBRID = join(TESTDATEN, 'zugferd-corpus', 'ZUGFeRDv2', 'correct', 'intarsys', 'EN16931',
  'zugferd_2p0_EN16931_Einfach.pdf');

let browser;

before(async () => {
  if (existsSync(HYBRID)) browser = await browserStarten();
});

after(async () => {
  await browser?.close();
});

test('Erkennung und Entwurf über die Brücke', async (t) => {
  if (!existsSync(HYBRID)) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[HYBRID]] });

  const { wert } = brueckenAufrufe(seite);
  const protokoll = async (id) => (await wert('VorgangLaden', id)).protokoll;

  const [meldung] = await wert('PDFImportieren');
  assert.equal(meldung.ok, true, meldung.text);
  const id = meldung.vorgangId;
  assert.deepEqual(await wert('EntwurfLaden', id), { vorhanden: false });

  const modell = await seite.evaluate(async (vorgangId) => {
    const lesen = await import('/js/lesen.js');
    const dok = await lesen.dokumentLaden(vorgangId);
    try {
      return await lesen.einlesen(dok, () => {});
    } finally {
      await dok.destroy();
    }
  }, id);
  assert.ok(modell.anhaenge.length > 0, 'the hybrid carries its XML');

  // First recognition: one run, draft version 1, status "entwurf".
  const { neuerLauf, ...erst } = await wert('ErkennungSpeichern', id, modell, false);
  assert.equal(neuerLauf, true);
  assert.equal(erst.version, 1);
  assert.equal(erst.erkennung.quelle, 'xml');
  assert.equal(erst.erkennung.xmlName, modell.anhaenge[0].name);
  assert.equal(erst.erkennung.seiten, modell.seiten.length);
  assert.equal(erst.daten.nummer, '471102');
  let liste = await protokoll(id);
  assert.equal(liste[0].aktion, 'erkennung');
  assert.equal(liste[0].details.xml, `${modell.anhaenge[0].name} (CII)`);
  assert.equal((await wert('VorgangLaden', id)).vorgang.status, 'entwurf');
  // The stored run's text pieces are the pages of the model sent, which the
  // case page keeps instead of asking for them.
  const textseiten = await wert('Textseiten', id);
  assert.deepEqual(textseiten.seiten, modell.seiten);

  // Again without replacing: the same draft, nothing written.
  assert.deepEqual(await wert('ErkennungSpeichern', id, modell, false), erst);
  assert.equal((await protokoll(id)).length, liste.length);

  // An edit, then recognition with replacing: a new run, the edit gone.
  const bearbeitet = await wert('EntwurfSpeichern', id, 1, { ...erst.daten, nummer: 'HANDARBEIT' }, erst.felder);
  assert.equal(bearbeitet.entwurf.version, 2);
  const neu = await wert('ErkennungSpeichern', id, modell, true);
  assert.equal(neu.version, 3);
  assert.equal(neu.daten.nummer, '471102');
  assert.notEqual(neu.erkennung.id, erst.erkennung.id);
  assert.equal((await protokoll(id))[0].aktion, 'erkennung_wiederholt');

  // Saving: stale version, unchanged save, a changed postcode, one confirmation.
  const veraltet = await wert('EntwurfSpeichern', id, 1, neu.daten, neu.felder);
  assert.deepEqual(veraltet, { meldung: 'Die Rechnungsdaten wurden zwischenzeitlich geändert. Bitte neu laden.' });
  liste = await protokoll(id);
  const gleich = await wert('EntwurfSpeichern', id, 3, neu.daten, neu.felder);
  assert.equal(gleich.entwurf.version, 3);
  assert.equal((await protokoll(id)).length, liste.length);

  const plz = await wert('EntwurfSpeichern', id, 3,
    { ...neu.daten, verkaeufer: { ...neu.daten.verkaeufer, plz: '99999' } }, neu.felder);
  assert.equal(plz.entwurf.version, 4);
  const anschrift = plz.entwurf.felder['verkaeufer.anschrift'];
  assert.equal(anschrift.guete, 'sicher');
  assert.equal(anschrift.quelle, 'manuell');
  assert.equal(anschrift.bestaetigt, true);
  liste = await protokoll(id);
  assert.equal(liste[0].aktion, 'daten_geaendert');
  assert.deepEqual(liste[0].details.aenderungen['verkaeufer.plz'].nachher, '99999');

  const offen = Object.keys(plz.entwurf.felder).find((k) => !plz.entwurf.felder[k].bestaetigt);
  assert.ok(offen, 'a field left to confirm');
  const felder = { ...plz.entwurf.felder, [offen]: { ...plz.entwurf.felder[offen], bestaetigt: true } };
  const bestaetigt = await wert('EntwurfSpeichern', id, 4, plz.entwurf.daten, felder);
  assert.equal(bestaetigt.entwurf.version, 5);
  const danach = await protokoll(id);
  assert.equal(danach.length, liste.length + 1);
  assert.equal(danach[0].aktion, 'angaben_bestaetigt');
  assert.deepEqual(danach[0].details, { felder: [offen] });
});

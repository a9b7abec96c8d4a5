// Assigning text picked in the document while a save is under way: the
// service interprets the text first, and a save that answers meanwhile
// replaces the page's working copy. The value must land in the copy that is
// current when the interpretation answers, not in the one read before.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { installieren } from './dom-attrappe.mjs';

installieren();
// Modules subscribe to the program's events when loaded.
globalThis.addEventListener = () => {};
globalThis.removeEventListener = () => {};
// The program window's channel; "Deuten" answers only when the test lets it.
let deuten = null;
globalThis.webkit = {
  messageHandlers: {
    zelto: {
      postMessage: (nachricht) => {
        const [name, args] = JSON.parse(nachricht);
        assert.equal(name, 'Deuten');
        return new Promise((antworten) => {
          deuten = { art: args[0], antworten: (ok) => antworten(JSON.stringify({ ok })) };
        });
      },
    },
  },
};
const { zuweisen } = await import('../dist/js/pruefansicht-dokument.js');
const { entwurfUebernehmen } = await import('../dist/js/pruefansicht.js');
const { arbeitskopie } = await import('../dist/js/pruefansicht-kern.js');
const { statusSchluessel } = await import('../dist/js/logik.js');

const BOX = { seite: 1, x: 10, y: 20, b: 100, h: 12 };

function fall() {
  const daten = arbeitskopie({ nummer: 'R-1', kaeufer: { name: 'Kunde GmbH' } });
  return {
    daten,
    felder: {},
    entwurf: { version: 3, daten, felder: {} },
    version: 3,
    uebersprungen: [],
    roh: {},
    fehler: {},
    kette: {
      offen: 0,
      aendern() {
        this.offen++;
      },
    },
  };
}

test('Ein Wert aus dem Dokument landet in der Arbeitskopie, die eine Speicherantwort während des Deutens gebracht hat', async () => {
  const faelle = [
    // field, picked texts, what "Deuten" answers, the values expected in the working copy
    ['kaeufer.anschrift', ['Hauptstraße 5', '10115 Berlin'], { anschrift: { strasse: 'Hauptstraße 5', plz: '10115', ort: 'Berlin', land: 'DE' } },
      { 'kaeufer.strasse': 'Hauptstraße 5', 'kaeufer.plz': '10115', 'kaeufer.ort': 'Berlin', 'kaeufer.land': 'DE' }],
    ['kaeufer.strasse', ['Hauptstraße 5, 10115 Berlin'], { wert: 'Hauptstraße 5, 10115 Berlin' },
      { 'kaeufer.strasse': 'Hauptstraße 5', 'kaeufer.plz': '10115', 'kaeufer.ort': 'Berlin' }],
    ['kaeufer.register#nummer', ['HRB 12345'], { wert: 'HRB 12345' }, { 'kaeufer.register': 'HRB 12345' }],
    ['kaeufer.telefon', ['+49 30 123456'], { wert: '+49 30 123456' }, { 'kaeufer.telefon': '+49 30 123456' }],
    ['bestellnummer', ['B-77'], { wert: 'B-77' }, { bestellnummer: 'B-77' }],
  ];
  for (const [schluessel, texte, antwort, erwartet] of faelle) {
    const z = fall();
    deuten = null;
    const lauf = zuweisen(z, schluessel, texte, BOX);
    assert.ok(deuten, `${schluessel}: the text is interpreted first`);
    // The answer of a save sent before the pick: the stored draft, one version on.
    const gespeichert = structuredClone(z.entwurf);
    gespeichert.version = 4;
    gespeichert.daten.kurz = 'gespeichert';
    entwurfUebernehmen(z, gespeichert, true);
    const aktuell = z.daten;
    deuten.antworten(antwort);
    await lauf;
    assert.equal(z.daten, aktuell, schluessel);
    assert.equal(z.daten.kurz, 'gespeichert', schluessel);
    for (const [pfad, wert] of Object.entries(erwartet)) {
      const [a, b] = pfad.split('.');
      assert.equal(b ? z.daten[a][b] : z.daten[a], wert, `${schluessel}: ${pfad}`);
    }
    const status = z.felder[statusSchluessel(schluessel.replace(/#.*$/, ''))];
    assert.equal(status?.quelle, 'manuell', schluessel);
    assert.equal(status?.bestaetigt, true, schluessel);
  }
});

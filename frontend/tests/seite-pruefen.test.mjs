// The report view without a browser: when the PDF/A-3 conversion is offered,
// and what a cancelled or failed PDF save tells the user.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Element, installieren, warten } from './dom-attrappe.mjs';

installieren();
globalThis.document.getElementById = () => null;
globalThis.document.body = new Element('body');
globalThis.document.querySelectorAll = () => [];
Element.prototype.remove ??= function entfernen() {};
let antwort = '';
globalThis.webkit = {
  messageHandlers: {
    zelto: {
      postMessage: async (nachricht) => {
        const [name] = JSON.parse(nachricht);
        if (name === 'Status') return JSON.stringify({ ok: { version: '1.0' } });
        return JSON.stringify(antwort instanceof Error ? { fehler: antwort.message } : { ok: antwort });
      },
    },
  },
};
const { berichtAnsicht, umwandelnAngeboten } = await import('../dist/js/seite-pruefen.js');

const knopf = (ansicht, text) => ansicht.nachTag('button').filter((k) => k.textContent === text);

test('„In PDF/A-3 umwandeln“ nur für ein PDF, dessen PDF/A-Prüfung scheiterte', () => {
  const faelle = [
    [{ datei: 'a.PDF', formate: { pdfaErfuellt: false } }, true],
    [{ datei: 'a.pdf', formate: { pdfaErfuellt: true } }, false],
    [{ datei: 'a.pdf', formate: {} }, false],
    [{ datei: 'a.xml', formate: { pdfaErfuellt: false } }, false],
  ];
  for (const [b, erwartet] of faelle) {
    assert.equal(umwandelnAngeboten(b), erwartet, JSON.stringify(b));
    const ansicht = berichtAnsicht({ status: 'ungueltig', ...b }, { umwandeln: () => {}, speichern: () => {} });
    assert.equal(knopf(ansicht, 'In PDF/A-3 umwandeln').length, erwartet ? 2 : 0, 'both button rows');
  }
  const ohneAktion = berichtAnsicht({ status: 'ungueltig', datei: 'a.pdf', formate: { pdfaErfuellt: false } }, {});
  assert.equal(knopf(ohneAktion, 'In PDF/A-3 umwandeln').length, 0);
});

test('Als PDF speichern: abgebrochen und fehlgeschlagen, der Knopf kehrt zurück', async () => {
  const ansicht = berichtAnsicht({ status: 'gueltig', datei: 'a<&b.xml' }, {});
  const [pdf] = knopf(ansicht, 'Als PDF speichern');
  const zeile = ansicht.nachKlasse('statuszeile')[0];
  for (const [a, satz] of [
    ['', 'Kein PDF gespeichert (Speichern abgebrochen).'],
    ['/tmp/a.pdf', 'PDF gespeichert: /tmp/a.pdf'],
    [new Error('kaputt'), 'PDF konnte nicht erstellt werden: kaputt'],
  ]) {
    antwort = a;
    await pdf.klicken();
    await warten();
    assert.ok(zeile.textContent.startsWith(satz), zeile.textContent);
    assert.equal(pdf.textContent, 'Als PDF speichern');
    assert.equal(pdf.disabled, false);
  }
});

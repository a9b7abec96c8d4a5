// A press on a text piece of the document view in Chromium, with the focus
// guard of the pages: the press focuses the view, and a view that stands
// partly above the window's edge must not be scrolled into view before the
// release, or the release lands beside the piece and the click is lost. A
// focus the program gives is still brought into view.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { browserStarten, seiteOeffnen, serverStarten, wartenBis } from '../werkzeuge/pruefstand.mjs';
import { inhaltPdf } from './pdf-bau.mjs';

const TEXT = 'Handelsrechnung';

let browser;
let server;

before(async () => {
  const originale = new Map([['zeiger', inhaltPdf({ breite: 595, hoehe: 842, inhalt: `BT /F1 28 Tf 100 542 Tm (${TEXT}) Tj ET` })]]);
  server = await serverStarten({ originale });
  browser = await browserStarten();
});

after(async () => {
  await browser?.close();
  await server?.schliessen();
});

// Two timer tasks and a frame: long enough for what a focus schedules.
const abwarten = (seite) =>
  seite.evaluate(() => new Promise((fertig) => setTimeout(() => requestAnimationFrame(() => setTimeout(fertig, 0)), 50)));

test('Ein Druck auf ein Textstück verschiebt die Seite nicht vor dem Loslassen; ein Fokus des Programms kommt in Sicht', { timeout: 60_000 }, async () => {
  const seite = await seiteOeffnen(browser, server);
  try {
    await seite.evaluate(async (text) => {
      const css = Object.assign(document.createElement('link'), { rel: 'stylesheet', href: '/app.css' });
      const geladen = new Promise((fertig) => css.addEventListener('load', fertig));
      document.head.append(css);
      await geladen;
      const { fokusWaechter } = await import('/js/fokus.js');
      const { dokumentAnsicht } = await import('/js/dokument.js');
      const lesen = await import('/js/lesen.js');
      fokusWaechter();
      globalThis.ereignisse = [];
      const ansicht = dokumentAnsicht({ laden: () => lesen.dokumentLaden('zeiger'), ereignis: (e) => globalThis.ereignisse.push(e) });
      const rahmen = document.createElement('div');
      rahmen.style.cssText = 'width:700px;height:600px;margin:400px 0 2000px';
      rahmen.append(ansicht);
      document.body.append(rahmen);
      const zeile = { y: 300, h: 22, teile: [{ x: 100, b: 250, text }] };
      ansicht.setzeZustand({
        teile: { seiten: [{ nr: 1, breite: 595, hoehe: 842, zeilen: [zeile] }] },
        ziele: [],
        markierungen: [],
        zuweisen: { schluessel: 'bestellnummer', titel: 'Bestellnummer', typ: 'text' },
      });
    }, TEXT);
    const teil = seite.locator('.dokument-teil', { hasText: TEXT });
    await teil.waitFor();
    await wartenBis(seite, 'die gezeichnete Seite', () => document.querySelector('.dokument')?.dataset.stand === 'gezeichnet');
    // The view's scrolled area reaches above the window, the piece is inside it.
    await seite.evaluate(() => {
      const oben = document.querySelector('.dokument-flaeche').getBoundingClientRect().top + scrollY;
      scrollTo(0, oben + 40);
    });
    const r = await teil.boundingBox();
    assert.ok(r && r.y > 0 && r.y + r.height < 720, `das Textstück liegt im Fenster: ${JSON.stringify(r)}`);

    const vorher = await seite.evaluate(() => scrollY);
    await seite.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
    await seite.mouse.down();
    await abwarten(seite);
    assert.equal(await seite.evaluate(() => document.activeElement?.className), 'dokument-flaeche', 'der Druck fokussiert die Ansicht');
    assert.equal(await seite.evaluate(() => scrollY), vorher, 'die Seite bleibt unter dem gedrückten Zeiger');
    await seite.mouse.up();
    const ereignisse = await seite.evaluate(() => globalThis.ereignisse);
    assert.deepEqual(ereignisse.map((e) => [e.typ, e.text]), [['teil', TEXT]]);

    // The same focus given by the program: the view's top comes into view.
    await seite.evaluate(() => {
      document.activeElement.blur();
      document.querySelector('.dokument-flaeche').focus({ preventScroll: true });
    });
    await abwarten(seite);
    const oben = await seite.evaluate(() => document.querySelector('.dokument-flaeche').getBoundingClientRect().top);
    assert.ok(oben >= 0, `die Ansicht ist oben im Fenster: ${oben}`);
  } finally {
    await seite.close();
  }
});

// The document view in Chromium, on a case imported through the program's
// loopback bridge: a small host in the page shows the view over the case's
// original, feeds it the text pieces and targets as the case page does, and
// records its events. The original is a two-page sample hybrid of the shared
// test data.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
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

// The page's rectangle of the first text piece reading `text`.
function teilRechteck(seite, text, { zeigen = false } = {}) {
  return seite.evaluate(([t, z]) => {
    const teil = [...document.querySelectorAll('.dokument-teil')].find((e) => e.textContent === t);
    if (!teil) return null;
    if (z) teil.scrollIntoView({ block: 'center', inline: 'nearest' });
    const r = teil.getBoundingClientRect();
    return { links: r.left, oben: r.top, rechts: r.right, unten: r.bottom };
  }, [text, zeigen]);
}

// Dark pixels of the drawn page under the first piece reading `text`: the
// layer stands where the renderer drew the text, at any turn.
function tinteUnter(seite, text) {
  return seite.evaluate((t) => {
    const teil = [...document.querySelectorAll('.dokument-teil')].find((e) => e.textContent === t);
    const blatt = teil.closest('.dokument-seite');
    const c = blatt.querySelector('canvas');
    const f = c.width / blatt.offsetWidth;
    const r = teil.getBoundingClientRect();
    const b = blatt.getBoundingClientRect();
    const x = Math.round((r.left - b.left) * f);
    const y = Math.round((r.top - b.top) * f);
    const daten = c.getContext('2d').getImageData(x, y, Math.round(r.width * f), Math.round(r.height * f)).data;
    let dunkel = 0;
    for (let i = 0; i < daten.length; i += 4) if (daten[i] < 100) dunkel++;
    return { dunkel, anteil: dunkel / (daten.length / 4) };
  }, text);
}

async function ziehen(seite, von, bis) {
  await seite.mouse.move(von.x, von.y);
  await seite.mouse.down();
  await seite.mouse.move(bis.x, bis.y, { steps: 6 });
  await seite.mouse.up();
}

const ereignisse = (seite) => seite.evaluate(() => globalThis.zeltoEreignisse.splice(0));
const stand = (seite) =>
  seite.evaluate(() => {
    const d = document.querySelector('.dokument');
    const s1 = d.querySelector('.dokument-seite[data-seite="1"]');
    return {
      modus: d.dataset.modus,
      drehung: d.dataset.drehung,
      seite: d.dataset.seite,
      seitenzahl: d.querySelector('.dokument-seitenzahl').textContent,
      zoom: d.querySelector('.dokument-zoom').textContent,
      breite: s1.offsetWidth,
      hoehe: s1.offsetHeight,
    };
  });
const gezeichnet = (seite) =>
  seite.waitForFunction(() => document.querySelector('.dokument')?.dataset.stand === 'gezeichnet');

test('Dokumentansicht: Rahmen, Klick, Tasten und Blättern über die Brücke', { timeout: 180_000 }, async (t) => {
  if (!existsSync(HYBRID)) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[HYBRID]] });

  // Import and recognition as the import and case pages do them.
  const vorgang = await seite.evaluate(async () => {
    const { rufe } = await import('/js/api.js');
    const lesen = await import('/js/lesen.js');
    const [meldung] = await rufe('PDFImportieren');
    const id = meldung.vorgangId;
    const dok = await lesen.dokumentLaden(id);
    try {
      const entwurf = await rufe('ErkennungSpeichern', id, await lesen.einlesen(dok, () => {}), false);
      return { id, daten: entwurf.daten, textseiten: await rufe('Textseiten', id) };
    } finally {
      await dok.destroy();
    }
  });
  assert.equal(vorgang.textseiten.seiten.length, 2);

  // The host: the view over the whole window, its events recorded.
  await seite.evaluate(async ({ id, daten, textseiten }) => {
    const { dokumentAnsicht } = await import('/js/dokument.js');
    const { zuweisZiele } = await import('/js/dokument-kern.js');
    const lesen = await import('/js/lesen.js');
    globalThis.zeltoEreignisse = [];
    const gast = document.createElement('div');
    gast.style.cssText = 'position:fixed;inset:0;z-index:1000;display:flex;flex-direction:column;background:#000';
    const ansicht = dokumentAnsicht({
      laden: () => lesen.dokumentLaden(id),
      ereignis: (e) => globalThis.zeltoEreignisse.push(e),
    });
    gast.append(ansicht);
    document.body.append(gast);
    ansicht.setzeZustand({ teile: textseiten, ziele: zuweisZiele(daten, []), markierungen: [] });
    globalThis.zeltoAnsicht = ansicht;
  }, vorgang);
  await gezeichnet(seite);
  let s = await stand(seite);
  assert.deepEqual([s.modus, s.drehung, s.seite, s.seitenzahl], ['breite', '0', '1', 'Seite 1 von 2']);
  const tinte0 = await tinteUnter(seite, 'Lieferantenstraße');
  assert.ok(tinte0.anteil > 0.05, `text under the piece: ${JSON.stringify(tinte0)}`);

  // A frame around the seller's street line and postcode line.
  // (Taken anew before each drag: clicks in popovers may scroll the view.)
  const rahmen = async () => {
    const strasse = await teilRechteck(seite, 'Lieferantenstraße', { zeigen: true });
    const hausnummer = await teilRechteck(seite, '20');
    const ort = await teilRechteck(seite, 'München');
    assert.ok(strasse && hausnummer && ort, 'the pieces of the seller address');
    const hoehe = strasse.unten - strasse.oben;
    return [
      { x: strasse.links - 4, y: strasse.oben + hoehe * 0.3 },
      { x: Math.max(hausnummer.rechts, ort.rechts) + 4, y: ort.unten - hoehe * 0.3 },
    ];
  };
  const popover = seite.locator('.dokument-popover[data-art="wohin"]');
  // On a busy machine the case page may still draw itself anew (a late answer
  // of the service) while the frame is dragged; the frame is then drawn again.
  for (let versuch = 0; ; versuch++) {
    await ziehen(seite, ...(await rahmen()));
    try {
      await popover.waitFor({ timeout: versuch < 2 ? 8000 : 30000 });
      break;
    } catch (e) {
      if (versuch >= 2) throw e;
    }
  }
  assert.equal(await popover.locator('.dokument-popover-titel').textContent(), 'Wohin gehört das?');
  assert.equal(await popover.locator('.dokument-popover-text').textContent(), 'Lieferantenstraße 20 / DE 80333 München');
  const vorschlaege = await popover.locator('.dokument-vorschlaege button').evaluateAll((k) =>
    k.map((e) => [e.dataset.schluessel, e.title]),
  );
  assert.deepEqual(vorschlaege, [
    ['verkaeufer.anschrift', 'Bereits belegt – wird ersetzt'],
    ['kaeufer.anschrift', 'Bereits belegt – wird ersetzt'],
  ]);
  assert.deepEqual(await ereignisse(seite), [], 'nothing sent before a choice');
  await popover.locator('button[data-schluessel="verkaeufer.anschrift"]').click();
  let e = await ereignisse(seite);
  assert.equal(e.length, 1);
  assert.equal(e[0].typ, 'zuordnen');
  assert.equal(e[0].schluessel, 'verkaeufer.anschrift');
  assert.deepEqual(e[0].texte, ['Lieferantenstraße 20', 'DE 80333 München']);
  assert.equal(e[0].box.seite, 1);
  assert.ok(Math.abs(e[0].box.x - 49.9) < 0.01 && Math.abs(e[0].box.y - 333.3) < 0.01, JSON.stringify(e[0].box));
  assert.equal(await popover.count(), 0);

  // A suggested mark over the heading: the piece under it gives way; the mark
  // popover confirms, or offers the same text for a second field.
  const ueberschrift = 'Handelsrechnung Nr. 471102 vom 05.03.2018';
  await seite.evaluate(() =>
    globalThis.zeltoAnsicht.setzeZustand({
      markierungen: [
        { id: 'datum', box: { seite: 1, x: 48, y: 98, b: 372, h: 17 }, art: 'vorschlag', titel: 'Rechnungsdatum', wert: '05.03.2018', aktiv: true },
      ],
    }),
  );
  assert.equal(await seite.locator('.dokument-teil', { hasText: ueberschrift }).count(), 0);
  const marke = seite.locator('.dokument-marke');
  await marke.click();
  const markenPopover = seite.locator('.dokument-popover[data-art="marke"]');
  assert.equal(await markenPopover.locator('.dokument-popover-text').textContent(), '05.03.2018');
  await markenPopover.getByText('✓ Übernehmen').click();
  assert.deepEqual(await ereignisse(seite), [{ typ: 'bestaetigen', id: 'datum' }]);
  await marke.click();
  await markenPopover.getByText('Auch zuordnen …').click();
  assert.equal(await popover.locator('.dokument-popover-text').textContent(), ueberschrift);
  const datumsziele = await popover.locator('.dokument-vorschlaege button').evaluateAll((k) => k.map((e) => e.dataset.schluessel));
  assert.deepEqual(
    [...datumsziele].sort(),
    ['datum', 'leistungBis', 'leistungsdatum', 'zahlung.faellig', 'zahlung.skonto.bis'],
  );
  await seite.keyboard.press('Escape');
  assert.equal(await popover.count(), 0);
  assert.deepEqual(await ereignisse(seite), [], 'Escape without a target only closes the popover');

  // zeigeBox: the box on page 2 in view, flashing for a while.
  await seite.evaluate(() => globalThis.zeltoAnsicht.zeigeBox({ seite: 2, x: 287.6, y: 499.2, b: 256.4, h: 13 }));
  await seite.waitForFunction(() => document.querySelector('.dokument').dataset.seite === '2');
  const blitz = await seite.evaluate(() => {
    const b = document.querySelector('.dokument-seite[data-seite="2"] .dokument-blitz').getBoundingClientRect();
    const f = document.querySelector('.dokument-flaeche').getBoundingClientRect();
    return (b.top - f.top) / f.height;
  });
  assert.ok(Math.abs(blitz - 1 / 3) < 0.02, `box at ${blitz} of the height`);
  await seite.waitForFunction(() => !document.querySelector('.dokument-blitz'), null, { timeout: 5000 });
  await seite.evaluate(() => globalThis.zeltoAnsicht.zeigeSeite(1));

  // With a target set: a click sends "teil", a frame "rahmen", Escape "abbrechen".
  await seite.evaluate(() =>
    globalThis.zeltoAnsicht.setzeZustand({ zuweisen: { schluessel: 'nummer', titel: 'Rechnungsnummer', text: '', typ: 'text' } }),
  );
  const nummer = await teilRechteck(seite, 'GE2020211', { zeigen: true });
  await seite.mouse.click((nummer.links + nummer.rechts) / 2, (nummer.oben + nummer.unten) / 2);
  await ziehen(seite, ...(await rahmen()));
  await seite.keyboard.press('Escape');
  e = await ereignisse(seite);
  assert.deepEqual(
    e.map((x) => [x.typ, x.text ?? x.texte ?? null]),
    [
      ['teil', 'GE2020211'],
      ['rahmen', ['Lieferantenstraße 20', 'DE 80333 München']],
      ['abbrechen', null],
    ],
  );
  assert.equal(e[0].box.seite, 1);
  assert.equal(await seite.locator('.dokument-popover').count(), 0, 'no popover while a target is set');

  // A locked case: no clickable pieces.
  await seite.evaluate(() => globalThis.zeltoAnsicht.setzeZustand({ zuweisen: null, ziele: null }));
  assert.equal(await seite.locator('.dokument-teil').count(), 0);

  // Scrolling to page 2 makes it the current page; PageUp goes back.
  await seite.evaluate(() => {
    const flaeche = document.querySelector('.dokument-flaeche');
    const s2 = document.querySelector('.dokument-seite[data-seite="2"]');
    flaeche.scrollTop += s2.getBoundingClientRect().top - flaeche.getBoundingClientRect().top;
  });
  await seite.waitForFunction(() => document.querySelector('.dokument').dataset.seite === '2');
  assert.equal((await stand(seite)).seitenzahl, 'Seite 2 von 2');
  await seite.locator('.dokument-flaeche').focus();
  await seite.keyboard.press('PageUp');
  await seite.waitForFunction(() => document.querySelector('.dokument').dataset.seite === '1');

  // A narrower window redraws at the fitted width.
  const breit = (await stand(seite)).breite;
  await seite.setViewportSize({ width: 1180, height: 800 });
  await seite.waitForFunction((b) => document.querySelector('.dokument-seite[data-seite="1"]')?.offsetWidth === b - 100, breit);
  await gezeichnet(seite);

  // "+" zooms one step above the fitted width, "r" turns the page.
  s = await stand(seite);
  const vorher = Number.parseInt(s.zoom, 10) / 100;
  await seite.keyboard.press('+');
  await gezeichnet(seite);
  s = await stand(seite);
  const stufe = [0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3, 4].find((z) => z > vorher + 0.005);
  assert.equal(s.modus, 'frei');
  assert.equal(s.zoom, `${Math.round(stufe * 100)} %`);
  assert.ok(Math.abs(s.breite - 594.8 * stufe) <= 1, `width ${s.breite}`);
  await seite.keyboard.press('r');
  await gezeichnet(seite);
  s = await stand(seite);
  assert.equal(s.drehung, '90');
  assert.ok(Math.abs(s.breite - 841.5 * stufe) <= 1, `turned width ${s.breite}`);
  assert.ok(Math.abs(s.hoehe - 594.8 * stufe) <= 1, `turned height ${s.hoehe}`);
  const leinwand = await seite.evaluate(() => {
    const c = document.querySelector('.dokument-seite[data-seite="1"] canvas');
    return [c.width, c.height];
  });
  assert.ok(leinwand[0] > leinwand[1], `the canvas is drawn turned: ${leinwand}`);
  await seite.evaluate(() => globalThis.zeltoAnsicht.setzeZustand({ ziele: [] }));
  const tinte = await tinteUnter(seite, 'Lieferantenstraße');
  assert.ok(tinte.anteil > 0.05, `text under the turned piece: ${JSON.stringify(tinte)}`);
});

// The practice page in Chromium against the program's loopback bridge:
// entering the practice environment, the progress chip, a practice document
// opened on the check page with its report, the reset dialog, leaving back to
// the business data, and the case check dialog's practice variant.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { brueckenAufrufe, gehe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';

let browser;

before(async () => {
  browser = await browserStarten();
});

after(async () => {
  await browser?.close();
});

// Clicks `knopf` and waits for the whole interface to load again.
async function klickUndNeuLaden(seite, knopf) {
  await Promise.all([seite.waitForEvent('load', { timeout: 15000 }), knopf.click()]);
  await seite.waitForFunction(() => !document.body.classList.contains('startet'));
}

test('Übungsumgebung: Start, Fortschritt, Prüfen, Zurücksetzen und Ende', { timeout: 180000 }, async (t) => {
  const { seite } = await seiteMitBruecke(t, browser, { viewport: { width: 1400, height: 900 } });
  const { wert } = brueckenAufrufe(seite);
  const inhalt = seite.locator('#inhalt');

  // Not practising: the head card offers the start, the cards have no actions.
  await gehe(seite, '#/ueben');
  await inhalt.getByRole('heading', { name: 'Grundkurs: Was gehört in eine Rechnung?' }).waitFor();
  const starten = inhalt.getByRole('button', { name: 'Übungsumgebung starten' });
  await starten.waitFor();
  assert.equal(await inhalt.locator('section[data-uebung]').count(), 10);
  assert.equal(await inhalt.getByRole('button', { name: 'Beleg laden' }).count(), 0);

  await klickUndNeuLaden(seite, starten);
  assert.equal(await seite.evaluate(() => location.hash), '#/ueben');
  assert.equal((await wert('Status')).uebung, true);
  await inhalt.getByText('0 von 10 erledigt').waitFor();
  await seite.locator('.uebungsband').waitFor();
  const kopf = inhalt.locator('.uebung-kopf');
  assert.equal(await kopf.locator('progress').getAttribute('value'), '0');

  // Exercise 10: the document checked on the check page, not imported.
  const zehn = inhalt.locator('section[data-uebung="10"]');
  await zehn.locator('h2 .chip', { hasText: 'Offen' }).waitFor();
  await zehn.getByRole('button', { name: 'Im Bereich „Prüfen“ öffnen' }).click();
  // The check runs the validator itself; its first start may take long on a
  // busy machine.
  await seite.waitForFunction(() => location.hash === '#/pruefen', null, { timeout: 60_000 });
  const bericht = inhalt.locator('.bericht');
  await bericht.waitFor();
  await bericht.getByText('BR-CO-15').first().waitFor();
  assert.equal(await bericht.getByText('U6_Eingang_ZUGFeRD_TN-2026-311.pdf').count() > 0, true);
  assert.deepEqual((await wert('Uebungen')).liste[5].vorgaenge, {}, 'nothing was imported');

  // Back on the practice page the first two sub-goals are ticked.
  await gehe(seite, '#/ueben');
  await zehn.locator('h2 .chip', { hasText: '2 von 3' }).waitFor();
  const erreicht = zehn.locator('.uebung-kontrolle li.erreicht');
  assert.equal(await erreicht.count(), 2);
  assert.match(await erreicht.first().textContent(), /\(erreicht\)$/);
  assert.equal(await zehn.locator('details').evaluate((d) => d.open), true, 'started exercises show their steps');

  // Exercise 1: a document with no case is loaded and its case page opens;
  // back on the practice page the card links to the case.
  const eins = inhalt.locator('section[data-uebung="1"]');
  await eins.getByRole('button', { name: 'Beleg laden' }).click();
  await seite.waitForFunction(() => location.hash === '#/neu?vorgang=1');
  await seite.getByText('Übungsbeleg geladen: U1_Ausgangsrechnung_UE-2026-001.pdf').waitFor();
  await gehe(seite, '#/ueben');
  await eins.locator('h2 .chip', { hasText: '1 von 4' }).waitFor();
  assert.equal(await eins.getByRole('link', { name: 'Öffnen' }).getAttribute('href'), '#/neu?vorgang=1');
  const acht = inhalt.locator('section[data-uebung="8"]');
  await acht.getByText('über „Korrektur importieren …“ bei Rechnung UE-2026-001 laden').waitFor();

  // Reset: the dialog can be cancelled; confirmed, the exercises begin anew.
  await kopf.getByRole('button', { name: 'Übungsumgebung zurücksetzen …' }).click();
  const dialog = seite.getByRole('dialog', { name: 'Übungsumgebung zurücksetzen?' });
  await dialog.getByText('Ihre Geschäftsdaten sind davon nicht betroffen.').waitFor();
  await dialog.getByRole('button', { name: 'Abbrechen' }).click();
  await dialog.waitFor({ state: 'detached' });
  await kopf.getByRole('button', { name: 'Übungsumgebung zurücksetzen …' }).click();
  await klickUndNeuLaden(seite, dialog.getByRole('button', { name: 'Zurücksetzen' }));
  await zehn.locator('h2 .chip', { hasText: 'Offen' }).waitFor();
  await eins.getByRole('button', { name: 'Beleg laden' }).waitFor();
  assert.equal((await wert('Status')).uebung, true);
  assert.equal((await wert('ProtokollPruefen')).intakt, true);

  // Leaving returns to the business data at "#/neu".
  await klickUndNeuLaden(seite, kopf.getByRole('button', { name: 'Übung beenden' }));
  assert.equal(await seite.evaluate(() => location.hash), '#/neu');
  const stand = await wert('Status');
  assert.equal(stand.uebung, false);
  assert.equal(stand.mandantId, 1);
  assert.equal(await seite.locator('.uebungsband').count(), 0);
});

test('Übungsumgebung: der Prüfdialog einer Eingangsrechnung prüft simuliert', { timeout: 180000 }, async (t) => {
  // No local checker: the dialog offers the simulated check alone.
  const leer = await mkdtemp(join(tmpdir(), 'zelto-ohne-pruefer-'));
  t.after(() => rm(leer, { recursive: true, force: true }));
  const { seite } = await seiteMitBruecke(t, browser, { viewport: { width: 1400, height: 900 }, umgebung: { ZELTO_PRUEFER: leer } });
  const { wert } = brueckenAufrufe(seite);
  const inhalt = seite.locator('#inhalt');
  await wert('UebungStarten');
  await gehe(seite, '#/ueben');

  // Exercise 6: the supplier's hybrid loaded; its case page reads the e-invoice.
  const sechs = inhalt.locator('section[data-uebung="6"]');
  await sechs.getByRole('button', { name: 'Beleg laden' }).click();
  await seite.waitForFunction(() => /^#\/neu\?vorgang=\d+$/.test(location.hash));
  const pruefen = seite.getByRole('button', { name: 'Eingebettete E-Rechnung prüfen …' });
  await pruefen.waitFor({ timeout: 90000 });
  await pruefen.click();

  // The practice variant: nothing is sent, the check runs on this machine.
  const dialog = seite.locator('dialog[open]');
  await dialog.getByText(/^Übungsumgebung: Die Prüfung wird lokal simuliert\./).waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Kostenlose Webprüfung …' }).count(), 0);
  const simuliert = dialog.getByRole('button', { name: 'Jetzt prüfen (Übung, simuliert)' });
  assert.equal(await simuliert.isDisabled(), false);
  await simuliert.click();
  await seite.getByText('BR-CO-15').first().waitFor({ timeout: 30000 });

  // The stored result ticks the exercise's check sub-goal. The rule id also
  // stands in the practice banner, so the result is waited for itself.
  let erreicht = [];
  for (let i = 0; i < 60; i++) {
    const u = await wert('Uebungen');
    erreicht = u.liste[5].teilziele.slice(0, 2).map((z) => z.erreicht);
    if (erreicht.every(Boolean)) break;
    await seite.waitForTimeout(500);
  }
  assert.deepEqual(erreicht, [true, true]);
  await seite.keyboard.press('Escape');
  await gehe(seite, '#/ueben');
  await sechs.locator('h2 .chip', { hasText: '2 von 5' }).waitFor();
});

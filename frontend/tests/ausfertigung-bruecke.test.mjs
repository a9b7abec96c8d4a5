// The copies panel in Chromium against the program's loopback bridge: a
// sample invoice is imported, released and output as an outgoing hybrid, then
// the panel records handovers, issues the first duplicate, warns on a new
// version without a reason and imports a correction as a new case.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { brueckenAufrufe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten, FRONTEND } from '../werkzeuge/pruefstand.mjs';

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const ORDNER = join(TESTDATEN, 'zugferd-corpus', 'ZUGFeRDv2', 'correct', 'intarsys', 'EN16931');
const RECHNUNG = join(ORDNER, 'zugferd_2p0_EN16931_Einfach.pdf');
const KORREKTUR = join(ORDNER, 'zugferd_2p0_EN16931_Rechnungskorrektur.pdf');

let browser;

before(async () => {
  if (existsSync(RECHNUNG) && existsSync(KORREKTUR)) browser = await browserStarten();
});

after(async () => {
  await browser?.close();
});

test('Ausfertigungen und Übergaben im Browser', async (t) => {
  if (!browser) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[RECHNUNG], KORREKTUR] });
  const { wert } = brueckenAufrufe(seite);

  // An outgoing hybrid: import, recognition from the embedded XML, a new
  // customer, release and output with page images as the case page makes them.
  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;
  const modell = await seite.evaluate(async (vorgangId) => {
    const lesen = await import('/js/lesen.js');
    const dok = await lesen.dokumentLaden(vorgangId);
    try {
      return await lesen.einlesen(dok, () => {});
    } finally {
      await dok.destroy();
    }
  }, id);
  const entwurf = await wert('ErkennungSpeichern', id, modell, false);
  const { vorgang } = await wert('VorgangLaden', id);
  const k = entwurf.daten.kaeufer;
  await wert('PartnerNeuZuordnen', id, vorgang.version, 'ausgang', 'debitor',
    { name: k.name, istDebitor: true, strasse: k.strasse, plz: k.plz, ort: k.ort, land: k.land, email: 'einkauf@kunde.example' });
  const pruefung = await wert('FreigabePruefen', id, 'zugferd', 'en16931');
  const { entwurf: aktuell } = await wert('EntwurfLaden', id);
  await wert('Freigeben', id, aktuell.version, 'zugferd', 'en16931',
    pruefung.befunde.filter((b) => b.stufe === 'warnung').map((b) => b.code));
  await seite.evaluate(async (vorgangId) => {
    const lesen = await import('/js/lesen.js');
    const api = await import('/js/api.js');
    const dok = await lesen.dokumentLaden(vorgangId);
    try {
      await api.rufe('Ausgeben', vorgangId, await lesen.seitenbilder(dok));
    } finally {
      await dok.destroy();
    }
  }, id);

  // The panel on its own above the page, redrawn by its reload callback.
  await seite.evaluate(async (vorgangId) => {
    const { ausfertigungBereich } = await import('/js/ausfertigung.js');
    const { rufe } = await import('/js/api.js');
    const ziel = document.createElement('div');
    ziel.id = 'probe';
    ziel.style.cssText = 'position:fixed;inset:0;z-index:50;overflow:auto;background:#fff;color:#000';
    document.body.append(ziel);
    globalThis.neueFassungen = 0;
    const zeichnen = async () => {
      const stand = await rufe('Ausfertigungen', vorgangId);
      ziel.replaceChildren(ausfertigungBereich(vorgangId, stand, zeichnen, () => { globalThis.neueFassungen += 1; }));
    };
    await zeichnen();
  }, id);
  const probe = seite.locator('#probe');
  const dialog = seite.locator('dialog[open]');
  await probe.getByText('Noch nicht an den Kunden übergeben.').waitFor();

  // A new version without a reason only warns.
  await probe.getByRole('button', { name: 'Neue Fassung …' }).click();
  await dialog.getByRole('button', { name: 'OK' }).click();
  await seite.getByText('Ohne Grund wird keine neue Fassung angelegt.').waitFor();
  assert.equal(await seite.evaluate(() => globalThis.neueFassungen), 0);

  // The Original: no route → inline error and no call; "sonstiges" without a
  // note → the service's sentence inline; then by post.
  await probe.getByRole('button', { name: 'Übergabe vermerken …' }).click();
  await dialog.getByText('Übergeben wird: Original.').waitFor();
  await dialog.getByRole('button', { name: 'Übergabe vermerken', exact: true }).click();
  await dialog.getByText('Bitte den Weg der Übergabe wählen.').waitFor();
  await dialog.getByRole('radio', { name: 'Sonstiges' }).check();
  await dialog.getByRole('button', { name: 'Übergabe vermerken', exact: true }).click();
  await dialog.getByText('Bitte bei „Sonstiges“ kurz angeben, wie übergeben wurde.').waitFor();
  assert.equal((await wert('Ausfertigungen', id)).uebergeben, false);
  await dialog.getByRole('radio', { name: 'Ausgedruckt / per Post' }).check();
  await dialog.getByRole('button', { name: 'Übergabe vermerken', exact: true }).click();
  await seite.getByText('Übergabe vermerkt (Original).').waitFor();
  await probe.getByText('An den Kunden übergeben.').waitFor();

  // After the Original: the dialog issues Duplikat 1 before a route is
  // chosen; cancelling keeps it for the next handover.
  await probe.getByRole('button', { name: 'Übergabe vermerken …' }).click();
  await dialog.getByText('Übergeben wird: Duplikat 1.').waitFor();
  let stand = await wert('Ausfertigungen', id);
  assert.deepEqual(stand.ausfertigungen.map((a) => a.nr), [0, 1]);
  assert.equal(stand.naechste, 1);
  await dialog.getByRole('button', { name: 'Abbrechen' }).click();
  await probe.getByText('Für die nächste Übergabe vorgesehen').waitFor();

  await probe.getByRole('button', { name: 'Übergabe vermerken …' }).click();
  await dialog.getByText('Übergeben wird: Duplikat 1.').waitFor();
  await dialog.getByRole('radio', { name: 'Persönlich übergeben' }).check();
  await dialog.getByRole('button', { name: 'Übergabe vermerken', exact: true }).click();
  await seite.getByText('Übergabe vermerkt (Duplikat 1).').waitFor();
  stand = await wert('Ausfertigungen', id);
  assert.deepEqual(stand.ausfertigungen.map((a) => [a.nr, a.uebergeben]), [[0, true], [1, true]]);
  const zeile = probe.locator('.ausfertigung').nth(1);
  await zeile.getByText('Übergeben', { exact: true }).waitFor();
  assert.equal(await probe.locator('.uebergabe').count(), 2);

  await probe.getByText('Persönlich übergeben').waitFor();

  // Issuing the next duplicate by hand, then on to its handover dialog.
  await probe.getByRole('button', { name: 'Duplikat ausstellen …' }).click();
  await dialog.getByRole('heading', { name: 'Duplikat 2' }).waitFor();
  await dialog.getByText('Für die nächste Übergabe ist „Duplikat 2“ bereitgestellt.', { exact: false }).waitFor();
  assert.ok((await dialog.locator('.ausfertigung-datei .siegel').count()) >= 1, 'the PDF shows its seal');
  await dialog.getByRole('button', { name: 'Übergabe vermerken …' }).click();
  await dialog.getByText('Übergeben wird: Duplikat 2.').waitFor();
  await dialog.getByRole('button', { name: 'Abbrechen' }).click();
  await dialog.waitFor({ state: 'detached' });

  // A correction opens its new case with the linking sentence.
  await probe.getByRole('button', { name: 'Korrektur importieren …' }).click();
  await seite.getByText(/^Als Vorgang \d+ archiviert und mit Rechnung 471102 verknüpft\.$/).waitFor();
  const neu = Number(/vorgang=(\d+)/.exec(await seite.evaluate(() => location.hash))[1]);
  assert.notEqual(neu, id);
  const text = await seite.evaluate(async (neuId) => {
    const { bezugBanner } = await import('/js/ausfertigung.js');
    const { rufe } = await import('/js/api.js');
    const { vorgang: v } = await rufe('VorgangLaden', neuId);
    return bezugBanner(v).textContent;
  }, neu);
  assert.equal(text, `Rechnungskorrektur zu Rechnung 471102 (Vorgang ${id}). Nummer und Datum der berichtigten Rechnung wurden – soweit nicht erkannt – vorbelegt; bitte prüfen.`);
});

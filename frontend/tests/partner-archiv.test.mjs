// Discarding and resuming cases, the archive footer per currency, and the
// partner page with its form and the merge dialog, in Debian's headless
// Chromium against the program's loopback bridge.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { gehe, rufe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';
import { textPdf } from './pdf-bau.mjs';

let browser;
let ablage;

before(async () => {
  browser = await browserStarten();
  ablage = await mkdtemp(join(tmpdir(), 'zelto-e2e-partner-'));
});

after(async () => {
  await browser?.close();
  if (ablage) await rm(ablage, { recursive: true, force: true });
});

async function pdfDateien(...namen) {
  const pfade = [];
  for (const name of namen) {
    const pfad = join(ablage, name);
    await writeFile(pfad, textPdf({ seiten: [[{ x: 50, y: 100, text: name }]] }));
    pfade.push(pfad);
  }
  return pfade;
}

const SEITENMODELL = { seiten: [{ nr: 1, breite: 595, hoehe: 842, quelle: 'text', zeilen: [] }], anhaenge: [] };

const meldungen = (seite) => seite.locator('.meldung');

// Counts the calls of one bound method while `schritt` runs.
async function aufrufeWaehrend(seite, methode, schritt) {
  let n = 0;
  const zaehlen = (r) => {
    if (r.url().endsWith(`/rufe/${methode}`)) n += 1;
  };
  seite.on('request', zaehlen);
  try {
    await schritt();
  } finally {
    seite.off('request', zaehlen);
  }
  return n;
}

// Gives a case a draft whose gross amount and currency the list shows.
async function betragSetzen(seite, id, brutto, waehrung) {
  const entwurf = await rufe(seite, 'ErkennungSpeichern', id, SEITENMODELL, false);
  const daten = { ...entwurf.daten, waehrung, summen: { ...(entwurf.daten.summen ?? {}), brutto } };
  const antwort = await rufe(seite, 'EntwurfSpeichern', id, entwurf.version, daten, null);
  assert.ok(antwort.entwurf, JSON.stringify(antwort));
}

test('Verwerfen mit Grund, nur unter „Verworfen“, wieder aufnehmen; Fußzeile je Währung', async (t) => {
  const dateien = await pdfDateien('eins.pdf', 'zwei.pdf', 'drei.pdf');
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [dateien] });
  const importe = await rufe(seite, 'PDFImportieren');
  const [eins, zwei, drei] = importe.map((m) => m.vorgangId);
  await betragSetzen(seite, eins, '119', 'EUR');
  await betragSetzen(seite, zwei, '50.5', 'CHF');
  await betragSetzen(seite, drei, '1', 'EUR');

  await gehe(seite, '#/archiv');
  const fuss = seite.locator('.tabellenfuss');
  // Newest first: EUR (case 3) is met before CHF; the currencies are never added.
  await fuss.filter({ hasText: '3 Vorgänge · Brutto je Währung: 120,00 EUR · 50,50 CHF' }).waitFor();

  // A blank reason is refused in the dialog; the back end is not called.
  await gehe(seite, '#/neu');
  await seite.getByRole('button', { name: `Vorgang ${eins} verwerfen` }).click();
  const dialog = seite.getByRole('dialog', { name: `Vorgang ${eins} verwerfen` });
  const grund = dialog.getByLabel('Grund (wird protokolliert)');
  await grund.fill('   ');
  const aufrufe = await aufrufeWaehrend(seite, 'VorgangVerwerfen', async () => {
    await dialog.getByRole('button', { name: 'Verwerfen', exact: true }).click();
    await dialog.getByText('Bitte einen Grund angeben.').waitFor();
  });
  assert.equal(aufrufe, 0);
  assert.equal(await seite.evaluate(() => document.activeElement?.tagName), 'TEXTAREA');
  await dialog.getByRole('button', { name: 'Doppelt importiert' }).click();
  assert.equal(await grund.inputValue(), 'Doppelt importiert');
  await dialog.getByRole('button', { name: 'Verwerfen', exact: true }).click();
  await meldungen(seite).filter({ hasText: `Vorgang ${eins} verworfen. Er steht im Archiv unter „Verworfen“` }).waitFor();
  await seite.waitForFunction(() => document.querySelectorAll('dialog').length === 0);
  await seite.getByRole('button', { name: `Vorgang ${zwei} verwerfen` }).waitFor();
  assert.equal(await seite.getByRole('button', { name: `Vorgang ${eins} verwerfen` }).count(), 0);

  // In the archive it shows only under "Verworfen".
  await gehe(seite, '#/archiv');
  await fuss.filter({ hasText: /^2 Vorgänge/ }).waitFor();
  for (const [filter, anzahl] of [
    ['Ausgang', 0],
    ['Eingang', 0],
    ['Noch nicht freigegeben', 2],
  ]) {
    await Promise.all([
      seite.waitForResponse((r) => r.url().endsWith('/rufe/VorgaengeListe')),
      seite.getByRole('button', { name: filter, exact: true }).click(),
    ]);
    await fuss.filter({ hasText: new RegExp(`^${anzahl} Vorgänge`) }).waitFor();
    assert.equal(await seite.locator('tbody').getByText('eins.pdf').count(), 0, filter);
  }
  await seite.getByRole('button', { name: 'Verworfen', exact: true }).click();
  await fuss.filter({ hasText: /^1 Vorgang · Brutto je Währung: 119,00 EUR$/ }).waitFor();
  await seite.locator('tbody tr').first().getByRole('button').first().click();
  const fall = seite.getByRole('dialog', { name: `Vorgang ${eins}` });
  await fall.locator('.banner').filter({ hasText: /^Verworfen am \d\d\.\d\d\.\d{4}, \d\d:\d\d – Doppelt importiert\. Das Original bleibt unverändert im Archiv\./ }).waitFor();
  assert.equal(await fall.getByRole('link', { name: 'Bearbeiten' }).count(), 0);
  assert.equal(await fall.getByRole('button', { name: 'Verwerfen …' }).count(), 0);

  // "Wieder aufnehmen" brings it back: gone from "Verworfen", the dialog reopens without the banner.
  await fall.getByRole('button', { name: 'Wieder aufnehmen' }).click();
  await meldungen(seite).filter({ hasText: `Vorgang ${eins} ist wieder in der Arbeitsliste.` }).waitFor();
  await seite.getByText('Keine Vorgänge gefunden. Suchbegriff oder Filter ändern.').waitFor();
  const wieder = seite.getByRole('dialog', { name: `Vorgang ${eins}` });
  await wieder.getByRole('link', { name: 'Auslesen und bearbeiten' }).or(wieder.getByRole('link', { name: 'Bearbeiten' })).waitFor();
  assert.equal(await wieder.locator('.banner').count(), 0);
  await wieder.locator('.protokoll-liste').getByText('Vorgang wieder aufgenommen').waitFor();

  // Discarding from the case dialog closes it; its message stays visible and the list reloads.
  await wieder.getByRole('button', { name: 'Verwerfen …' }).click();
  const zweiterDialog = seite.getByRole('dialog', { name: `Vorgang ${eins} verwerfen` });
  await zweiterDialog.getByRole('button', { name: 'Falsche Datei' }).click();
  await zweiterDialog.getByRole('button', { name: 'Verwerfen', exact: true }).click();
  await seite.locator('#meldungen .meldung').filter({ hasText: `Vorgang ${eins} verworfen.` }).last().waitFor();
  await fuss.filter({ hasText: /^1 Vorgang/ }).waitFor();
  await seite.waitForFunction(() => document.querySelectorAll('dialog').length === 0);
});

test('Partnerseite: Pflichtname, nur Ziffern, ruhende Rolle, Zusammenführen mit Vorgängen', async (t) => {
  const dateien = await pdfDateien('p1.pdf', 'p2.pdf');
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [dateien] });
  await gehe(seite, '#/partner');
  await seite.getByText('Noch keine Geschäftspartner. Mit „Neuer Partner“ legen Sie den ersten an.').waitFor();

  // An empty name: the register's message under the name field, the form stays.
  await seite.getByRole('button', { name: 'Neuer Partner' }).click();
  const form = seite.getByRole('dialog', { name: 'Neuer Geschäftspartner' });
  await form.getByRole('button', { name: 'Partner anlegen' }).click();
  await form.locator('#pf-name-fehler').filter({ hasText: 'Bitte einen Namen angeben.' }).waitFor();
  await form.locator('.banner', { hasText: 'Bitte die markierten Angaben prüfen.' }).waitFor();
  assert.equal(await form.locator('#pf-name').getAttribute('aria-invalid'), 'true');
  assert.equal(await seite.evaluate(() => document.activeElement?.id), 'pf-name');

  // Letters in the debitor number are caught before sending.
  await form.locator('#pf-name').fill('Alpha GmbH');
  await form.locator('#pf-debitorNr').fill('1000a');
  const aufrufe = await aufrufeWaehrend(seite, 'PartnerSpeichern', async () => {
    await form.getByRole('button', { name: 'Partner anlegen' }).click();
    await form.locator('#pf-debitorNr-fehler').filter({ hasText: 'Bitte nur Ziffern eingeben.' }).waitFor();
  });
  assert.equal(aufrufe, 0);
  await form.locator('#pf-debitorNr').fill('');
  await form.getByRole('button', { name: 'Partner anlegen' }).click();
  await meldungen(seite).filter({ hasText: '„Alpha GmbH“ gespeichert (Debitor 10000).' }).waitFor();
  await seite.locator('tbody tr', { hasText: 'Alpha GmbH' }).waitFor();
  await seite.locator('.tabellenfuss', { hasText: '1 Partner' }).waitFor();

  // A second entry of the same customer with two cases.
  const dublette = (await rufe(seite, 'PartnerSpeichern', 0, 0, { name: 'Alpha Dublette', istDebitor: true, ort: 'Köln' })).partner;
  const importe = await rufe(seite, 'PDFImportieren');
  for (const { vorgangId } of importe) {
    const { vorgang } = await rufe(seite, 'VorgangLaden', vorgangId);
    const z = await rufe(seite, 'Zuordnen', vorgangId, vorgang.version, 'ausgang', dublette.id, 'debitor', 'Test');
    assert.ok(z.vorgang, JSON.stringify(z));
  }
  await seite.getByRole('button', { name: 'Debitoren', exact: true }).click();
  await seite.locator('.tabellenfuss', { hasText: '2 Partner' }).waitFor();

  // Merge from the duplicate's form: search prefilled, the card, the count of cases.
  await seite.getByRole('button', { name: 'Alpha Dublette' }).click();
  const dubForm = seite.getByRole('dialog', { name: 'Alpha Dublette' });
  await dubForm.getByText('Änderungshistorie').waitFor();
  await dubForm.getByRole('button', { name: 'Mit anderem Partner zusammenführen …' }).click();
  const merge = seite.getByRole('dialog', { name: 'Partner zusammenführen' });
  assert.equal(await merge.getByLabel('Partner suchen').inputValue(), 'Alpha');
  const los = merge.getByRole('button', { name: 'Zusammenführen', exact: true });
  assert.equal(await los.getAttribute('aria-disabled'), 'true');
  await merge.getByRole('radio').first().waitFor();
  assert.equal(await merge.getByRole('radio').count(), 1, 'the source itself is never offered');
  await merge.getByRole('radio').first().check();
  await merge.getByRole('region', { name: 'Was passiert' }).getByText('„Alpha GmbH“ (Debitor 10000) wird weitergeführt.').waitFor();
  await los.click();
  await meldungen(seite).filter({ hasText: '„Alpha Dublette“ wurde in „Alpha GmbH“ überführt (2 Vorgänge umgehängt).' }).waitFor();
  await seite.locator('.tabellenfuss', { hasText: '1 Partner' }).waitFor();
  for (const { vorgangId } of importe) {
    assert.equal((await rufe(seite, 'VorgangLaden', vorgangId)).vorgang.partnerName, 'Alpha GmbH');
  }

  // A cleared role keeps its number, shown resting.
  await seite.getByRole('button', { name: 'Alle', exact: true }).click();
  await seite.getByRole('button', { name: 'Alpha GmbH' }).click();
  const alpha = seite.getByRole('dialog', { name: 'Alpha GmbH' });
  await alpha.locator('.protokoll-liste').getByText('Partner zusammengeführt').waitFor();
  assert.equal(await alpha.locator('#pf-debitorNr').innerText(), '10000');
  await alpha.getByLabel('Debitor (Kunde)').uncheck();
  await alpha.getByLabel('Kreditor (Lieferant)').check();
  await alpha.getByRole('button', { name: 'Änderungen speichern' }).click();
  await meldungen(seite).filter({ hasText: '„Alpha GmbH“ gespeichert (Debitor 10000, Kreditor 70000).' }).waitFor();
  const zeile = seite.locator('tbody tr', { hasText: 'Alpha GmbH' });
  await zeile.locator('td').first().filter({ hasText: '10000 (ruht)' }).waitFor();
  assert.equal(await zeile.locator('td').nth(1).innerText(), '70000');
});

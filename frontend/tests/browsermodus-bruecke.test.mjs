// The browser mode without file dialogs (the loopback bridge started without
// a dialog script), in Debian's headless Chromium: every control that would
// open a file, folder or save dialog is disabled with its reason, no click
// reaches "Kein Dialog verfügbar.", a drop shows no overlay, and invoices come
// in through the watched folder, which the import card names.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, utimes, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { gehe, rufe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';
import { textPdf } from './pdf-bau.mjs';

// Each control's own reason; only an import points to the watched folder.
const GRUND = {
  import: 'Im Browser-Modus nicht verfügbar – PDF-Rechnungen kommen hier über den überwachten Ordner herein',
  speichern: 'Im Browser-Modus öffnet sich kein Speicherdialog – bitte im Programmfenster speichern',
  ordner: 'Im Browser-Modus öffnet sich kein Ordnerdialog – bitte den Pfad ins Feld schreiben',
  pruefen: 'Im Browser-Modus öffnet sich kein Dateidialog – bitte im Programmfenster eine Datei prüfen',
  datei: 'Im Browser-Modus nicht verfügbar – hier öffnet sich kein Dateidialog; bitte im Programmfenster',
};
// The bound methods that open a file, folder or save dialog.
const DIALOGMETHODEN = [
  'PDFImportieren', 'OrdnerWaehlen', 'AusgabeordnerWaehlen', 'PruefDateiWaehlen', 'PruefBerichtSpeichern',
  'PruefPDFAUmwandeln', 'BerichtPDFSpeichern', 'SicherungErstellen', 'SicherungDateiWaehlen', 'ExportErstellen',
  'SignaturZertifikatSpeichern', 'ValidierungBerichtSpeichern', 'AusfertigungSpeichernUnter',
  'AusgabeSpeichernUnter', 'KorrekturImportieren',
];
// Pages and settings areas with controls that need a dialog.
const SEITEN = [
  ['#/neu', [['PDF auswählen …', GRUND.import]]],
  ['#/archiv', [['Exportieren …', GRUND.speichern], ['PDF importieren', GRUND.import]]],
  ['#/pruefen', [['Datei auswählen …', GRUND.pruefen]]],
  ['#/einstellungen?bereich=dokumente', [['Ordner wählen …', GRUND.ordner]]],
  ['#/einstellungen?bereich=sicherung', [['Sicherung erstellen …', GRUND.speichern], ['Sicherung wiederherstellen …', GRUND.datei], ['Export erstellen …', GRUND.speichern]]],
];

let browser;

before(async () => {
  browser = await browserStarten();
});

after(async () => {
  await browser?.close();
});

async function ohneDialogSeite(t, optionen = {}) {
  const r = await seiteMitBruecke(t, browser, { viewport: { width: 1280, height: 900 }, ...optionen });
  // Every bound call the page makes is noted, to see that no click reaches a
  // dialog method.
  await r.seite.evaluate(() => {
    globalThis.__aufrufe = [];
    const alt = globalThis.fetch;
    globalThis.fetch = (adresse, ...rest) => {
      const m = /\/rufe\/([^/?]+)/.exec(String(adresse));
      if (m) globalThis.__aufrufe.push(decodeURIComponent(m[1]));
      return alt(adresse, ...rest);
    };
  });
  return r;
}

test('Browser-Modus: Dialogknöpfe gesperrt mit Grund, kein Klick erreicht einen Dateidialog', async (t) => {
  const { seite, bruecke } = await ohneDialogSeite(t);
  assert.match(bruecke.ausgabe(), /Browser-Modus: .*überwachten Ordner/);
  assert.equal((await rufe(seite, 'Status')).dateidialoge, false);

  for (const [adresse, knoepfe] of SEITEN) {
    await gehe(seite, adresse);
    for (const [name, erwartet] of knoepfe) {
      const alle = seite.locator('#inhalt').getByRole('button', { name, exact: true });
      await alle.first().waitFor();
      for (const knopf of await alle.all()) {
        assert.equal(await knopf.isDisabled(), true, `${adresse}: ${name}`);
        const grund = await knopf.evaluate((k) => document.getElementById(k.getAttribute('aria-describedby'))?.textContent);
        assert.equal(grund, erwartet, `${adresse}: ${name}`);
        assert.equal(await knopf.locator('xpath=..').getByText(erwartet).isVisible(), true);
      }
    }
    // Every control still enabled is clicked; none of them may open a file
    // dialog or answer that there is none.
    const anzahl = await seite.locator('#inhalt button:enabled').count();
    for (let i = 0; i < anzahl; i++) {
      if (!(await seite.evaluate((a) => location.hash === a, adresse))) {
        await gehe(seite, adresse);
        await seite.waitForTimeout(200);
      }
      const knopf = seite.locator('#inhalt button:enabled').nth(i);
      if (!(await knopf.count()) || !(await knopf.isVisible())) continue;
      await knopf.click({ timeout: 2000 }).catch(() => {});
      await seite.waitForTimeout(150);
      // Buttons inside a dialog that opened need no dialog either.
      const imDialog = seite.locator('dialog[open] button:enabled');
      for (const n of await imDialog.all()) {
        const text = (await n.innerText()).trim();
        if (/abbrechen|schließen|zurücksetzen|löschen|^×$/i.test(text) || !text) continue;
        await n.click({ timeout: 1000 }).catch(() => {});
      }
      for (let k = 0; k < 3 && (await seite.locator('dialog[open]').count()); k++) await seite.keyboard.press('Escape');
    }
    const texte = await seite.locator('#meldungen').innerText();
    assert.doesNotMatch(texte, /Kein Dialog verfügbar/, adresse);
  }
  const gerufen = await seite.evaluate(() => globalThis.__aufrufe);
  assert.deepEqual(gerufen.filter((n) => DIALOGMETHODEN.includes(n)), []);
});

test('Browser-Modus: kein Overlay beim Ziehen; Import über den überwachten Ordner, den die Karte nennt', async (t) => {
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-e2e-browsermodus-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
  const { seite } = await ohneDialogSeite(t);
  const karte = seite.locator('.importkarte');
  await karte.getByText('Noch ist keiner eingerichtet').waitFor();
  assert.doesNotMatch(await karte.innerText(), /in dieses Fenster ziehen/);

  const daten = await seite.evaluateHandle(() => {
    const dt = new DataTransfer();
    dt.items.add(new File(['%PDF-1.4'], 'a.pdf', { type: 'application/pdf' }));
    return dt;
  });
  await seite.dispatchEvent('#inhalt', 'dragenter', { dataTransfer: daten });
  await seite.waitForTimeout(200);
  assert.equal(await seite.locator('#ablage').isHidden(), true);
  await seite.dispatchEvent('#inhalt', 'drop', { dataTransfer: daten });
  await seite.locator('#meldungen .meldung').filter({ hasText: GRUND.import }).waitFor();

  const r = await rufe(seite, 'ImportEinstellungSpeichern', { ordnerAktiv: true, ordner });
  assert.equal(r?.felder, undefined, JSON.stringify(r));
  await seite.reload();
  await karte.locator('code', { hasText: ordner }).waitFor();

  const pdf = join(ordner, 'eingang.pdf');
  await writeFile(pdf, textPdf({ seiten: [[{ x: 50, y: 100, text: 'Aus dem Ordner' }]] }));
  const alt = new Date(Date.now() - 60_000);
  await utimes(pdf, alt, alt);
  await seite
    .locator('#meldungen .meldung')
    .filter({ hasText: 'Überwachter Ordner: 1 von 1 PDF übernommen.' })
    .waitFor({ timeout: 30_000 });
  await seite.locator('tbody tr', { hasText: 'eingang.pdf' }).waitFor();

  // The case's original: the page offers it for download instead of asking
  // the program to hand it to a desktop that may not be there.
  const [{ vorgangId }] = await rufe(seite, 'VorgaengeListe', '', 'offen').then((l) => (l?.vorgaenge ?? l).map((v) => ({ vorgangId: v.id })));
  await gehe(seite, `#/neu?vorgang=${vorgangId}`);
  const extern = seite.getByRole('button', { name: 'Extern öffnen' });
  await extern.waitFor({ timeout: 60_000 });
  const [laden] = await Promise.all([seite.waitForEvent('download'), extern.click()]);
  assert.equal(laden.suggestedFilename(), 'eingang.pdf');
  assert.doesNotMatch(await seite.locator('#meldungen').innerText(), /kein passendes Programm/);
});

test('Browser-Modus: Web-Adressen öffnen einen Tab, die Einstellungen versprechen keinen Dateidialog', async (t) => {
  const { seite } = await ohneDialogSeite(t);
  // The program's web pages are answered here: no network is needed to see
  // the tab go there.
  await seite.context().route(/^https:\/\//, (r) => r.fulfill({ status: 200, contentType: 'text/html', body: '<title>extern</title>' }));
  await gehe(seite, '#/rechtliches');
  const namen = ['Produktseite', 'Impressum', 'Herausgeber', 'EU-Konformitätserklärung', 'Sicherheitslücke melden', 'Datenschutzerklärung'];
  for (const name of namen) {
    const knopf = seite.locator('#inhalt').getByRole('button', { name, exact: true });
    await knopf.waitFor();
    const [tab] = await Promise.all([seite.context().waitForEvent('page'), knopf.click()]);
    await tab.waitForURL(/^https:\/\//, { timeout: 10_000 });
    await tab.close();
  }
  assert.equal(await seite.locator('#meldungen .meldung--warn').count(), 0);
  await gehe(seite, '#/einstellungen?bereich=dokumente');
  const karte = seite.locator('section[aria-labelledby="karte-import"]');
  await karte.waitFor();
  assert.doesNotMatch(await karte.locator('p').first().innerText(), /über „PDF auswählen“ oder per Drag-and-drop ins Fenster/);
});

test('Mit Dialogskript bleibt alles bedienbar', async (t) => {
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [] });
  assert.equal((await rufe(seite, 'Status')).dateidialoge, true);
  await gehe(seite, '#/neu');
  const knopf = seite.getByRole('button', { name: 'PDF auswählen …' });
  await knopf.waitFor();
  assert.equal(await knopf.isDisabled(), false);
  assert.equal(await seite.getByText(GRUND.import).count(), 0);
});

// The checks of a case file in Chromium against the program's loopback
// bridge: the check dialog without a local checker and without an API key,
// and a stored online result shown in the simple view once the archived file
// no longer matches its digest (the full report can then not be built).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { appendFile, chmod, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { brueckenAufrufe, gehe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten, FRONTEND } from '../werkzeuge/pruefstand.mjs';

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const HYBRID = join(TESTDATEN, 'zugferd-corpus', 'ZUGFeRDv2', 'correct', 'intarsys', 'EN16931',
  'zugferd_2p0_EN16931_Einfach.pdf');

let browser;
let leer;

before(async () => {
  if (existsSync(HYBRID)) browser = await browserStarten();
  leer = await mkdtemp(join(tmpdir(), 'zelto-ohne-pruefer-'));
});

after(async () => {
  await browser?.close();
  await rm(leer, { recursive: true, force: true });
});

test('Prüfdialog ohne Prüfer und ohne Schlüssel, einfache Ansicht bei veränderter Archivdatei', { timeout: 180000 }, async (t) => {
  if (!browser) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  // No checker in its folder, and a keyring that cannot be reached: no key.
  const { seite, bruecke } = await seiteMitBruecke(t, browser, {
    dialoge: [[HYBRID]],
    umgebung: { ZELTO_PRUEFER: leer, DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/zelto-bus' },
  });
  const { rufe, wert } = brueckenAufrufe(seite);
  const dialog = seite.locator('dialog[open]');
  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;

  // The embedded e-invoice of the original is checkable once it is read.
  await gehe(seite, `#/neu?vorgang=${id}`);
  const pruefen = seite.getByRole('button', { name: 'Eingebettete E-Rechnung prüfen …' });
  await pruefen.waitFor({ timeout: 90000 });
  await seite.getByText('Nicht geprüft').first().waitFor();
  await pruefen.click();

  await dialog.getByRole('heading', { name: /E-Rechnung prüfen/ }).waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Jetzt lokal prüfen' }).count(), 0);
  await dialog.getByText(/^Lokaler Prüfer nicht installiert\./).waitFor();
  const online = dialog.getByRole('button', { name: 'Über den Prüfdienst prüfen (API)' });
  assert.equal(await online.isDisabled(), true);
  assert.match(await online.getAttribute('class'), /knopf--primaer/);
  assert.equal(await dialog.getByRole('button', { name: 'Kostenlose Webprüfung …' }).count(), 1);
  await dialog.getByText(/^Kein API-Schlüssel hinterlegt –/).waitFor();
  await dialog.getByText(/Über Zelto in diesem Monat: 0 \(lokale Zählung/).waitFor();
  // The example build states nothing about operation, hosting or storage of
  // a service that does not exist.
  assert.doesNotMatch(await dialog.innerText(), /Laut Betreiber|betrieben|gehostet|gelöscht/);

  // The link leads to the settings area and closes the dialog.
  await dialog.getByRole('link', { name: 'Einstellungen → Prüfdienst' }).click();
  const karte = seite.locator('section.karte', { has: seite.getByRole('heading', { name: /Prüfdienst \(E-Rechnung prüfen\)/ }) });
  await karte.getByText('Kein Schlüssel hinterlegt').waitFor();
  assert.equal(await seite.locator('dialog[open]').count(), 0);
  await karte.getByText('Lokaler Prüfer fehlt').waitFor();
  await karte.locator('#validator-schluessel').fill('1234567');
  await karte.getByRole('button', { name: 'Schlüssel speichern' }).click();
  await karte.getByText('Bitte den API-Schlüssel vollständig und ohne Leerzeichen einfügen.').waitFor();

  // A web check is always shown in the simple view, with its note and
  // without a service report to save.
  const [datei] = await wert('PruefbareDateien', id);
  await wert('WebpruefungErfassen', id, datei.datei.id, 'gueltig', '  Keine Fehler, Prüf-ID 4711 ');
  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.getByText('Gültig (Webprüfung)').waitFor({ timeout: 60000 });
  await seite.locator('button[title="Ergebnis anzeigen"]').click();
  await dialog.getByRole('heading', { name: 'Prüfergebnis: Gültig' }).waitFor();
  await dialog.getByText('Keine Fehler, Prüf-ID 4711', { exact: true }).waitFor();
  await dialog.getByText('Manuell erfasstes Ergebnis einer Webprüfung – ohne Bericht des Dienstes.').waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Bericht speichern …' }).count(), 0);
  await dialog.getByRole('button', { name: 'Schließen' }).last().click();

  // A stored online result of the original, then the archived file altered.
  const antwort = JSON.stringify({ valid: false, rulesFired: 12, rulesFailed: 1,
    errors: [{ code: 'BR-DE-15', message: 'Die Leitweg-ID fehlt.', location: '/rsm:CrossIndustryInvoice' }] });
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(bruecke.datenordner, 'Zelto', 'zelto.db'),
    `INSERT INTO validierung (vorgang_id, datei_id, datei_sha256, dateiname, weg, dienst, zeitpunkt, status, fehler, http_status, erreicht, antwort, programmversion)
     VALUES (${id}, ${datei.datei.id}, '${datei.datei.sha256}', 'original.pdf', 'api', 'Prüfdienst (Beispiel)', '2026-12-01T10:00:00+01:00', 'ungueltig', 1, 200, 1, '${antwort}', 'test');`]);
  const archiviert = join(bruecke.datenordner, 'Zelto', 'archiv', datei.datei.ablage);
  await chmod(archiviert, 0o600);
  await appendFile(archiviert, ' ');
  const [mitErgebnis] = await wert('PruefbareDateien', id);
  const bericht = await rufe('ValidierungBericht', id, mitErgebnis.letzte.id);
  assert.match(bericht.fehler ?? '', /stimmt nicht mehr mit ihrer Prüfsumme überein/);

  // The case page shows the result; a click on its chip opens the simple view.
  await gehe(seite, '#/neu');
  await gehe(seite, `#/neu?vorgang=${id}`);
  const chip = seite.locator('button[title="Ergebnis anzeigen"]');
  await chip.waitFor({ timeout: 60000 });
  assert.equal((await chip.textContent()).trim(), 'Ungültig');
  await chip.click();
  await dialog.getByRole('heading', { name: 'Prüfergebnis: Ungültig' }).waitFor();
  await dialog.getByText('Die Datei ist laut Prüfdienst ungültig.').waitFor();
  await dialog.getByText('Fehler (1)').waitFor();
  await dialog.getByText('Die Leitweg-ID fehlt.').waitFor();
  await dialog.getByText(/^Betrifft: .*BT-10/).waitFor();
  await dialog.getByText(/^Die Datei stammt vom Absender/).waitFor();
  await dialog.getByText('12 geprüft, 1 verletzt').waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Bericht speichern …' }).count(), 1);
  await dialog.getByRole('button', { name: 'Schließen' }).last().click();
  assert.equal(await seite.locator('dialog[open]').count(), 0);
});

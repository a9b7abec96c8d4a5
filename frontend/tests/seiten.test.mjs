// The settings, help and legal pages in Debian's headless Chromium against the
// program's loopback bridge, each test with a fresh data folder.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { createServer } from 'node:net';
import { join } from 'node:path';

import { gehe, rufe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';
import { textPdf } from './pdf-bau.mjs';

let browser;

before(async () => {
  browser = await browserStarten();
});

after(async () => {
  await browser?.close();
});

const mitSeite = (t, optionen = {}) => seiteMitBruecke(t, browser, { viewport: { width: 1280, height: 900 }, ...optionen });

const meldungen = (seite) => seite.locator('#meldungen .meldung');

test('Einstellungen: Unternehmen mit Feldmeldungen, Speichern mit Protokoll, Bereiche', async (t) => {
  const { seite } = await mitSeite(t);
  for (const adresse of ['#/einstellungen', '#/einstellungen?bereich=gibtsnicht']) {
    await gehe(seite, adresse);
    await seite.locator('#inhalt h1', { hasText: 'Einstellungen · Unternehmen' }).waitFor();
    assert.equal(await seite.locator('.einst-nav [aria-current="page"]').innerText(), 'Unternehmen\nEigene Firmenangaben');
  }

  // Empty name: the field is marked, described by its message and focused.
  await seite.locator('#fi-name').fill('  ');
  await seite.getByRole('button', { name: 'Unternehmensdaten speichern' }).click();
  await meldungen(seite).filter({ hasText: 'Bitte die markierten Angaben prüfen.' }).waitFor();
  const fehlerzeile = seite.locator('#fi-name-fehler');
  assert.equal(await fehlerzeile.innerText(), 'Bitte den Namen des eigenen Unternehmens angeben.');
  assert.equal(await seite.locator('#fi-name').getAttribute('aria-invalid'), 'true');
  assert.equal(await seite.locator('#fi-name').getAttribute('aria-describedby'), 'fi-name-fehler');
  assert.equal(await seite.evaluate(() => document.activeElement?.id), 'fi-name');

  // The W-IdNr. proposal: a warning without a German VAT id, never overwriting.
  await seite.getByRole('button', { name: 'Aus der USt-IdNr. vorschlagen' }).click();
  await meldungen(seite).filter({ hasText: 'Dafür zuerst eine deutsche USt-IdNr. eintragen.' }).waitFor();
  await seite.locator('#fi-ustIdNr').fill('de 123456789');
  await seite.getByRole('button', { name: 'Aus der USt-IdNr. vorschlagen' }).click();
  assert.equal(await seite.locator('#fi-wIdNr').inputValue(), 'DE123456789-00001');
  await seite.locator('#fi-wIdNr').fill('DE999999999-00002');
  await seite.getByRole('button', { name: 'Aus der USt-IdNr. vorschlagen' }).click();
  assert.equal(await seite.locator('#fi-wIdNr').inputValue(), 'DE999999999-00002');

  // A valid save clears the earlier messages and is there after a reload, with its audit entry.
  await seite.locator('#fi-name').fill('Muster Büro GmbH');
  await seite.locator('#fi-ort').fill('Berlin');
  await seite.getByRole('button', { name: 'Unternehmensdaten speichern' }).click();
  await meldungen(seite).filter({ hasText: 'Unternehmensdaten gespeichert.' }).waitFor();
  assert.equal(await fehlerzeile.isHidden(), true);
  assert.equal(await seite.locator('#fi-name').getAttribute('aria-invalid'), null);
  await seite.reload();
  await seite.locator('#fi-name').waitFor();
  assert.equal(await seite.locator('#fi-name').inputValue(), 'Muster Büro GmbH');
  assert.equal(await seite.locator('#fi-ort').inputValue(), 'Berlin');
  assert.equal(await seite.locator('#fi-wIdNr').inputValue(), 'DE999999999-00002');
  const protokoll = await rufe(seite, 'ProtokollListe', '', 50);
  assert.ok(protokoll.some((e) => e.aktion === 'einstellung_firma'), JSON.stringify(protokoll.map((e) => e.aktion)));

  // Areas whose features come later show a note; templates and tenants have their cards.
  await gehe(seite, '#/einstellungen?bereich=email');
  await seite.getByRole('heading', { name: 'E-Mail-Versand (SMTP)' }).waitFor();
  await seite.getByText('Noch nicht eingerichtet', { exact: true }).waitFor();
  // Only the usual port pairs follow the encryption; 25 stays.
  const port = seite.getByLabel('Port', { exact: true });
  const art = seite.getByLabel('Verschlüsselung', { exact: true });
  await port.fill('25');
  await art.selectOption('ssl');
  assert.equal(await port.inputValue(), '25');
  await art.selectOption('starttls');
  await port.fill('587');
  await art.selectOption('ssl');
  assert.equal(await port.inputValue(), '465');
  // An invalid sender stops the connection test before any test runs.
  await seite.getByLabel('Server', { exact: true }).fill('smtp.example');
  await seite.getByLabel('Absenderadresse', { exact: true }).fill('kein-at');
  await seite.getByRole('button', { name: 'Verbindung testen' }).click();
  await seite.getByText('Bitte eine gültige Absenderadresse angeben.').first().waitFor();
  // The refused field is marked and carries the sentence; the first refused
  // field has the focus.
  const absender = seite.getByLabel('Absenderadresse', { exact: true });
  assert.equal(await absender.getAttribute('aria-invalid'), 'true');
  assert.equal(await absender.evaluate((e) => e.nextElementSibling?.textContent), 'Bitte eine gültige Absenderadresse angeben.');
  assert.equal(await seite.evaluate(() => document.activeElement?.getAttribute('aria-invalid')), 'true');
  const nachTest = await rufe(seite, 'ProtokollListe', '', 50);
  assert.ok(!nachTest.some((e) => e.aktion === 'smtp_verbindungstest'));
  await gehe(seite, '#/einstellungen?bereich=mandanten');
  await seite.locator('#inhalt h1', { hasText: 'Einstellungen · Mandanten' }).waitFor();
  await gehe(seite, '#/einstellungen?bereich=sicherung');
  await seite.getByRole('heading', { name: 'Datensicherung' }).waitFor();
  await seite.getByRole('heading', { name: 'Datenexport' }).waitFor();
  await seite.getByRole('heading', { name: 'Daten zurücksetzen' }).waitFor();
});

// A server that takes the connection and never says a word (STARTTLS
// chosen where the server waits for TLS from the start): the page offers to
// cancel while it waits and, after the time limit, names the likely cause.
test('Verbindungstest gegen einen stummen Server: Abbrechen während des Wartens, danach die Ursache', { timeout: 120000 }, async (t) => {
  const verbindungen = new Set();
  const stumm = createServer((s) => {
    verbindungen.add(s);
    s.on('error', () => {});
  });
  await new Promise((fertig) => stumm.listen(0, '127.0.0.1', fertig));
  t.after(() => {
    for (const v of verbindungen) v.destroy();
    stumm.close();
  });
  const { seite } = await mitSeite(t);
  await gehe(seite, '#/einstellungen?bereich=email');
  await seite.getByRole('heading', { name: 'E-Mail-Versand (SMTP)' }).waitFor();
  await seite.getByLabel('Server', { exact: true }).fill('127.0.0.1');
  await seite.getByLabel('Verschlüsselung', { exact: true }).selectOption('starttls');
  await seite.getByLabel('Port', { exact: true }).fill(String(stumm.address().port));
  await seite.getByLabel('Zeitlimit Verbindung (Sekunden)', { exact: true }).fill('5');
  await seite.getByLabel('Absenderadresse', { exact: true }).fill('rechnung@example.org');
  const anmeldung = seite.getByRole('checkbox', { name: /verlangt eine Anmeldung/ });
  if (await anmeldung.isChecked()) await anmeldung.uncheck();
  const testen = seite.getByRole('button', { name: 'Verbindung testen' });
  const fehler = seite.locator('.fehlertext[role=alert]');

  await testen.click();
  const abbrechen = seite.getByRole('button', { name: 'Abbrechen' });
  await abbrechen.waitFor({ timeout: 10000 });
  await abbrechen.click();
  await fehler.filter({ hasText: 'Test abgebrochen.' }).waitFor({ timeout: 5000 });

  const beginn = Date.now();
  await testen.click();
  await fehler.filter({ hasText: /nicht rechtzeitig geantwortet|innerhalb von \d+ Sekunden nicht geantwortet/ }).waitFor({ timeout: 30000 });
  assert.ok(Date.now() - beginn < 25000, `erst nach ${Date.now() - beginn} ms`);
  assert.match(await fehler.innerText(), /Port|Verschlüsselung/);
  assert.equal(await abbrechen.count(), 0);
});

test('Einstellungen: Ordner wählen hakt die Überwachung an; Ausgabe speichert Format und Profil', async (t) => {
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-e2e-ordner-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
  const { seite } = await mitSeite(t, { dialoge: [ordner] });
  await gehe(seite, '#/einstellungen?bereich=dokumente');
  await seite.locator('#im-ordner').waitFor();
  assert.equal(await seite.locator('#im-ordnerAktiv').isChecked(), false);
  await seite.locator('#karte-import').locator('..').getByRole('button', { name: 'Ordner wählen …' }).click();
  await seite.waitForFunction((o) => document.querySelector('#im-ordner').value === o, ordner);
  assert.equal(await seite.locator('#im-ordnerAktiv').isChecked(), true);
  await seite.getByRole('button', { name: 'Import-Einstellung speichern' }).click();
  await meldungen(seite).filter({ hasText: 'Ordner wird überwacht.' }).waitFor();

  // Output: presets, a too long reason is refused by the field's limit; save and reload.
  assert.equal(await seite.locator('input[name="standard"][value="zugferd"]').isChecked(), true);
  assert.equal(await seite.locator('input[name="zugferdProfil"][value="xrechnung"]').isChecked(), true);
  assert.equal(await seite.locator('#ag-signaturGrund').getAttribute('maxlength'), '120');
  await seite.locator('input[name="standard"][value="beide"]').check();
  await seite.locator('input[name="zugferdProfil"][value="en16931"]').check();
  await seite.getByRole('button', { name: 'Ausgabe-Einstellung speichern' }).click();
  await meldungen(seite).filter({ hasText: 'Ausgabe-Einstellung gespeichert.' }).waitFor();
  await seite.reload();
  await seite.locator('input[name="standard"][value="beide"]').waitFor();
  assert.equal(await seite.locator('input[name="standard"][value="beide"]').isChecked(), true);
  assert.equal(await seite.locator('input[name="zugferdProfil"][value="en16931"]').isChecked(), true);
  assert.equal(await seite.locator('#im-ordnerAktiv').isChecked(), true);
});

test('Hilfe: F1 führt zum Thema, Esc zurück, Suche mit und ohne Umlaut, Anker und Grundkurs', async (t) => {
  const { seite } = await mitSeite(t);
  await gehe(seite, '#/einstellungen?bereich=email');
  await seite.locator('#inhalt h1', { hasText: 'E-Mail-Versand' }).waitFor();
  await seite.keyboard.press('F1');
  await seite.locator('#hilfe-titel', { hasText: 'Versand per E-Mail' }).waitFor();
  assert.match(await seite.locator('.hilfe-nav summary').innerText(), /^Themen · Versand per E-Mail/);
  await seite.getByText('Zum Ausprobieren: Übung 7').waitFor();
  await seite.keyboard.press('Escape');
  await seite.waitForFunction(() => location.hash === '#/einstellungen?bereich=email');

  // The "?" beside the settings heading leads to the area's topic.
  await seite.locator('#inhalt h1 .hilfeknopf').click();
  await seite.locator('#hilfe-titel', { hasText: 'Versand per E-Mail' }).waitFor();

  const treffer = async (q) => {
    await seite.locator('.hilfe-seite input').fill(q);
    await seite.locator('.hilfe-inhalt h2', { hasText: `Suche: „${q}“` }).waitFor();
    return seite.locator('.hilfe-treffer li > a').allInnerTexts();
  };
  const mitUmlaut = await treffer('Übung');
  assert.ok(mitUmlaut.includes('Üben mit Fallbeispielen'), mitUmlaut.join(' | '));
  assert.deepEqual(await treffer('uebung'), mitUmlaut);
  await treffer('xyzzy quatsch');
  await seite.getByText('Kein Thema gefunden. Andere oder weniger Wörter versuchen.').waitFor();
  // One letter shows the topic again; Escape clears the search and stays in the help.
  await seite.locator('.hilfe-seite input').fill('v');
  await seite.locator('#hilfe-titel', { hasText: 'Versand per E-Mail' }).waitFor();
  await seite.locator('.hilfe-seite input').fill('sicherung');
  await seite.locator('.hilfe-seite input').press('Escape');
  await seite.locator('#hilfe-titel').waitFor();
  assert.match(seite.url(), /#\/hilfe\?/);
  await seite.locator('.hilfe-seite input').fill('leitweg');
  await seite.locator('.hilfe-seite input').press('Enter');
  await seite.locator('#hilfe-titel', { hasText: 'Käuferreferenz und Leitweg-ID' }).waitFor();

  // The anchor of a finding opens its point; an alias shows its topic.
  await gehe(seite, '#/hilfe?thema=pflichtdaten&punkt=anschrift&zurueck=%23%2Fneu');
  const punkt = seite.locator('#hilfe-punkt-anschrift');
  await punkt.waitFor();
  assert.equal(await punkt.evaluate((d) => d.open && d.classList.contains('hilfe-punkt--hervor')), true);
  assert.equal(await seite.locator('#hilfe-punkt-nummer').evaluate((d) => d.open), false);
  await gehe(seite, '#/hilfe?thema=iban');
  await seite.locator('#hilfe-titel', { hasText: 'Pflichtangaben einer E-Rechnung' }).waitFor();
  await gehe(seite, '#/hilfe?thema=gibtsnicht');
  await seite.getByText('Thema nicht gefunden.').waitFor();

  // The basic course: numbered lessons, arrow keys, "Fertig" closes.
  await gehe(seite, '#/hilfe?thema=grundlagen');
  await seite.getByRole('button', { name: 'Grundkurs starten' }).click();
  const kurs = seite.locator('dialog.kurs');
  await kurs.getByText('Lektion 1 von 9').waitFor();
  assert.equal(await kurs.getByRole('button', { name: 'Zurück' }).isDisabled(), true);
  await kurs.getByRole('button', { name: 'Weiter' }).click();
  await seite.keyboard.press('ArrowRight');
  await kurs.getByText('Lektion 3 von 9').waitFor();
  assert.equal(await kurs.locator('.kurs-nummer--fertig').count(), 2);
  await kurs.getByRole('button', { name: 'Lektion 9' }).click();
  await kurs.getByRole('button', { name: 'Ja', exact: true }).first().click();
  await kurs.getByText('Leider nicht').waitFor();
  await kurs.getByRole('button', { name: 'Fertig' }).click();
  await kurs.waitFor({ state: 'detached' });
});

async function datenbankDatei(ordner) {
  const eintraege = await readdir(ordner, { recursive: true });
  const db = eintraege.find((e) => e.endsWith('zelto.db'));
  assert.ok(db, `keine Datenbank in ${ordner}`);
  return join(ordner, db);
}

test('Rechtliches: Startprüfung, Herausgeber, Drittkomponenten; Datenbank wartet auf Sicherung', async (t) => {
  // Removed with the last bridge, once the program has ended.
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-e2e-recht-'));
  {
    const { seite, schliessen } = await mitSeite(t, { datenordner: ordner });
    await gehe(seite, '#/rechtliches');
    await seite.getByText('Alles bereit.').waitFor();
    const werte = await seite.locator('#startpruefung + div .werte').innerText();
    assert.match(werte, /Schemaversion\s+[1-9]\d*/);
    assert.match(werte, /Programm\s+Zelto \S+ \(Build /);
    await seite.getByText('Inhaber: ').waitFor();
    await seite.locator('address', { hasText: 'Musterstraße 1' }).waitFor();
    // The terms' excerpt and the licence text of an embedded component.
    await seite.locator('pre.textblock', { hasText: 'Nutzungsbedingungen für Zelto' }).waitFor();
    assert.match(await seite.locator('pre.textblock').first().innerText(), /\n…$/);
    await seite.locator('tr', { hasText: 'PDF.js' }).getByRole('button', { name: 'Lizenztext' }).click();
    const dialog = seite.locator('dialog[open]');
    await dialog.getByRole('heading', { name: 'Lizenz: PDF.js' }).waitFor();
    await dialog.getByText('Apache License').first().waitFor();
    await dialog.getByRole('button', { name: 'Schließen', exact: true }).last().click();
    await rufe(seite, 'FirmaSpeichern', { name: 'Vorher GmbH' });
    await schliessen();
  }
  // An older schema with data in it: the start refuses to migrate without a backup.
  const db = await datenbankDatei(ordner);
  // The newest migration undone, as an older program left the file.
  execFileSync('sqlite3', [db, 'DROP TABLE vorlage; DELETE FROM schema_version WHERE version >= 12;']);
  const ziel = join(ordner, 'vor-der-umstellung.zelto-sicherung');
  const { seite } = await mitSeite(t, { datenordner: ordner, ordnerEntfernen: true, dialoge: [ziel] });
  await gehe(seite, '#/rechtliches');
  const zeile = seite.locator('#startpruefung .banner--fehler');
  await zeile.waitFor();
  assert.match(await zeile.innerText(), /^Start mit Fehler: store: vor der Aktualisierung der Datenbank ist eine Sicherung erforderlich/);
  assert.match(await seite.locator('#startpruefung + div .werte').innerText(), /Schemaversion\s+0\n/);
  // Every page's not-ready message points here; the settings say it in a banner.
  await gehe(seite, '#/einstellungen');
  await seite.locator('#inhalt .banner--warn').waitFor();

  // The mandatory backup: Escape does not close it, there is no way out but
  // the backup, and the backup migrates the database.
  const pflicht = seite.getByRole('dialog', { name: 'Datensicherung vor der Umstellung' });
  await pflicht.waitFor();
  await pflicht.locator('.passwort-anzeige span').first().waitFor();
  for (let i = 0; i < 3; i += 1) await seite.keyboard.press('Escape');
  await seite.waitForTimeout(300);
  assert.equal(await pflicht.isVisible(), true);
  assert.equal(await pflicht.getByRole('button', { name: 'Abbrechen' }).count(), 0);
  assert.equal(await pflicht.getByRole('button', { name: 'Schließen' }).count(), 0);
  const passwort = await pflicht.locator('.passwort-anzeige').innerText();
  assert.equal(passwort.length, 12);
  await pflicht.getByLabel('Ich habe das Passwort sicher notiert.').check();
  await pflicht.getByLabel('Passwort zur Bestätigung eingeben').fill(passwort);
  await pflicht.getByRole('button', { name: 'Sicherung speichern und Daten umstellen …' }).click();

  await meldungen(seite).filter({ hasText: 'Daten gesichert und umgestellt.' }).waitFor({ timeout: 30000 });
  const stand = await rufe(seite, 'Status');
  assert.equal(stand.sicherungErforderlich, false);
  assert.ok(stand.schemaversion >= 12);
});

// A message never lies over text where the top of the window has room: a
// page whose lower half is text, its upper right empty.
test('Meldung: nicht über dem Text, wo oben Platz ist', async (t) => {
  const { seite } = await mitSeite(t);
  await gehe(seite, '#/einstellungen');
  await seite.locator('#inhalt h1').first().waitFor();
  await seite.evaluate(() => {
    const inhalt = document.getElementById('inhalt');
    const text = 'Zeile mit Text, die niemand verdeckt haben will. '.repeat(400);
    inhalt.replaceChildren(Object.assign(document.createElement('h1'), { textContent: 'Probe' }));
    // Text over the window's whole width from its middle down, as a wide card's.
    const p = Object.assign(document.createElement('p'), { textContent: text });
    p.style.cssText = 'position: absolute; left: 0; right: 0; top: 50vh; margin: 0; padding: 0 1rem';
    inhalt.append(p);
    scrollTo(0, 0);
  });
  await seite.evaluate(async () => (await import('/js/meldung.js')).meldung('Lokale Prüfung: Datei gültig.', 'ok'));
  const m = meldungen(seite).filter({ hasText: 'Lokale Prüfung: Datei gültig.' });
  await m.waitFor();
  await seite.waitForTimeout(200);
  // What lies under the message: no character of the page's text.
  const ueberText = await m.evaluate((e) => {
    const r = e.getBoundingClientRect();
    const p = document.querySelector('#inhalt p');
    const zeilen = [...p.getClientRects()];
    const bereich = document.createRange();
    bereich.selectNodeContents(p);
    return [...bereich.getClientRects()].concat(zeilen).some((z) => z.left < r.right && r.left < z.right && z.top < r.bottom && r.top < z.bottom);
  });
  assert.equal(ueberText, false);
});

// Restore through the dialogs: inspect with the password, confirm, restore;
// the reset dialog shows the counts and closes without a change.
test('Sicherung: wiederherstellen über den Dialog, Zurücksetzen-Dialog', async (t) => {
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-e2e-sicherung-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
  const datei = join(ordner, 'stand.zelto-sicherung');
  const { seite } = await mitSeite(t, { dialoge: [datei, datei] });
  await rufe(seite, 'FirmaSpeichern', { name: 'Vorher GmbH' });
  const r = await rufe(seite, 'SicherungErstellen', 'Probe-Pass42!');
  assert.equal(r.pfad, datei);
  await gehe(seite, '#/einstellungen?bereich=sicherung');
  await seite.getByText('Letzte Sicherung: ').waitFor();
  await seite.getByRole('button', { name: 'Sicherung wiederherstellen …' }).click();
  const d = seite.getByRole('dialog', { name: 'Datensicherung wiederherstellen' });
  await d.waitFor();
  // Enter in the password field checks, as the button does; a wrong password
  // leaves the focus there for the next try.
  await d.getByLabel('Passwort der Sicherung').fill('Falsch-Pass42!');
  await d.getByLabel('Passwort der Sicherung').press('Enter');
  await d.getByText('Das Passwort ist falsch oder die Sicherung ist beschädigt.').waitFor({ timeout: 20000 });
  assert.equal(await seite.evaluate(() => document.activeElement?.type), 'password');
  await seite.keyboard.press('Control+A');
  await seite.keyboard.type('Probe-Pass42!');
  await seite.keyboard.press('Enter');
  await d.getByText('Passwort richtig, Sicherung vollständig und unversehrt.').waitFor({ timeout: 20000 });
  const jetzt = d.getByRole('button', { name: 'Jetzt wiederherstellen' });
  assert.equal(await jetzt.isDisabled(), true);
  await d.getByRole('checkbox').check();
  await jetzt.click();
  await meldungen(seite).filter({ hasText: 'Wiederhergestellt (1 Dateien). Bisherige Daten: ' }).waitFor({ timeout: 20000 });
  const pruefung = await rufe(seite, 'ProtokollPruefen');
  assert.equal(pruefung.intakt, true);

  await seite.waitForTimeout(1800);
  await gehe(seite, '#/einstellungen?bereich=sicherung');
  await seite.getByRole('button', { name: 'Daten zurücksetzen …' }).click();
  const z = seite.getByRole('dialog', { name: 'Daten zurücksetzen' });
  await z.getByText('Geschäftspartner mit fremden Nummern').waitFor();
  await z.getByLabel(/^Stammdaten/).check();
  assert.equal(await z.getByLabel(/^Kompletter Verlauf/).isChecked(), true);
  assert.equal(await z.getByLabel(/^Kompletter Verlauf/).isDisabled(), true);
  await z.getByText('Stammdaten nur zusammen mit dem Verlauf, weil Vorgänge auf die Partner verweisen.').waitFor();
  await z.getByRole('button', { name: 'Abbrechen' }).click();
  await z.waitFor({ state: 'detached' });
});

// The export card: a cancelled save dialog ends quietly, a chosen path shows
// the result dialog with counts, path and digest.
test('Datenexport: Abbruch still, Ergebnisdialog mit Zahlen und Prüfsumme', async (t) => {
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-e2e-export-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
  const { seite } = await mitSeite(t, { dialoge: ['', join(ordner, 'Bericht'), join(ordner, 'archiv.zip')] });
  await gehe(seite, '#/einstellungen?bereich=sicherung');
  const knopf = seite.getByRole('button', { name: 'Export erstellen …' });
  await knopf.click();
  await seite.waitForTimeout(500);
  assert.equal(await seite.locator('dialog[open]').count(), 0);
  await knopf.click();
  const d = seite.getByRole('dialog', { name: 'Datenexport erstellt' });
  await d.waitFor({ timeout: 30000 });
  assert.match(await d.locator('.banner--ok').innerText(), /^0 Vorgänge, 0 Belege, 12 Tabellen · \d+,\d MB$/);
  await d.getByText(join(ordner, 'Bericht.zip')).waitFor();
  await d.getByText(/^SHA-256 [0-9a-f]{64}$/).waitFor();
  await d.locator('.dialog-fuss').getByRole('button', { name: 'Schließen' }).click();
  await d.waitFor({ state: 'detached' });
  assert.deepEqual(await readdir(ordner), ['Bericht.zip']);
  // The archive page's button runs the same flow.
  await gehe(seite, '#/archiv');
  await seite.getByRole('button', { name: 'Exportieren …' }).click();
  await d.waitFor({ timeout: 30000 });
  await d.locator('.dialog-fuss').getByRole('button', { name: 'Schließen' }).click();
  assert.deepEqual((await readdir(ordner)).sort(), ['Bericht.zip', 'archiv.zip']);
  const protokoll = await rufe(seite, 'ProtokollListe', '', 50);
  assert.equal(protokoll.filter((e) => e.aktion === 'export_erstellt').length, 2);
});

// A learned template as the card shows it, and a switch through the card that
// the audit log records. The template is written into the data area's database
// between two starts (learning needs a release).
test('Absender-Vorlagen: Regeln, Kennungen, Ausschalten', async (t) => {
  // Removed with the last bridge, once the program has ended.
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-e2e-vorlagen-'));
  {
    const { schliessen } = await mitSeite(t, { datenordner: ordner });
    await schliessen();
  }
  const regeln = [
    { pfad: 'leistungsdatum', erkannt: '*', korrigiert: '=datum', anzahl: 3, zuletzt: '2026-03-05T10:00:00+01:00' },
    { pfad: 'zahlung.iban', erkannt: '', korrigiert: 'DE89370400440532013000', anzahl: 1, zuletzt: '2026-03-05T10:00:00+01:00' },
  ];
  execFileSync('sqlite3', [
    await datenbankDatei(ordner),
    "INSERT INTO vorlage (name, kennungen, regeln, gelernt, angelegt, geaendert) VALUES ('Muster GmbH', " +
      `'["ust:DE123456789","kopf:0a1b2c3d4e5f6a7b"]', '${JSON.stringify(regeln)}', 3, ` +
      "'2026-03-01T10:00:00+01:00', '2026-03-05T10:00:00+01:00');",
  ]);

  const { seite } = await mitSeite(t, { datenordner: ordner, ordnerEntfernen: true });
  await gehe(seite, '#/einstellungen?bereich=vorlagen');
  const block = seite.locator('section.vorlagen details.vorlage');
  await block.waitFor();
  // The only template is shown open.
  assert.equal(await block.getAttribute('open'), '');
  const zeilen = block.locator('tbody tr');
  assert.equal(await zeilen.count(), 2);
  assert.equal(await zeilen.nth(0).locator('td').nth(0).innerText(), 'Leistungsdatum');
  assert.equal(await zeilen.nth(0).locator('td em', { hasText: '= Rechnungsdatum' }).count(), 1);
  assert.equal(await zeilen.nth(1).locator('td').nth(0).innerText(), 'Bank · IBAN');
  assert.equal(await zeilen.nth(1).locator('td em', { hasText: '(leer)' }).count(), 1);
  assert.equal(await zeilen.nth(0).locator('td').nth(3).innerText(), '3× (05.03.2026)');
  const kennungen = await block.locator('summary code').innerText();
  assert.equal(kennungen, 'USt-IdNr. DE123456789 · Briefkopf (Bild) 0a1b2c3d4e5f6a7b');
  await block.getByRole('button', { name: 'Gelernte Angabe „Bank · IBAN“ löschen' }).waitFor();

  // Switched off through the card: the chip and the button follow, the log records it.
  await block.getByRole('button', { name: 'Ausschalten' }).click();
  await block.getByRole('button', { name: 'Einschalten' }).waitFor();
  assert.equal(await block.locator('summary .chip').innerText(), 'Aus');
  const [eintrag] = await rufe(seite, 'ProtokollListe', 'system', 10);
  assert.equal(eintrag.aktion, 'vorlage_geaendert');
  assert.deepEqual(eintrag.details, { aktiv: false, vorlageId: 1 });
});

// What a new user meets first: the start video plays, every area loads without
// a missing file, the template card says calmly that nothing is learned yet,
// opening an original without a program for PDFs says why, and the
// start page fits narrow windows.
test('Erster Rundgang: Startvideo, keine fehlenden Dateien, leere Vorlagen, Öffnen ohne Programm, schmales Fenster', async (t) => {
  const ablage = await mkdtemp(join(tmpdir(), 'zelto-e2e-rundgang-'));
  t.after(() => rm(ablage, { recursive: true, force: true }));
  // xdg-open as on a system without a program for PDFs.
  const bin = join(ablage, 'bin');
  await mkdir(bin);
  await writeFile(join(bin, 'xdg-open'), '#!/bin/sh\necho "xdg-open: no method available" >&2\nexit 3\n', { mode: 0o755 });
  const pdf = join(ablage, 'Rechnung 7.pdf');
  await writeFile(pdf, textPdf({ seiten: [[{ x: 50, y: 100, text: 'Rechnung 7' }]] }));
  const { seite, antworten } = await mitSeite(t, {
    startvideo: true,
    dialoge: [[pdf]],
    umgebung: { PATH: `${bin}:${process.env.PATH}` },
  });

  // The start video plays (the file is there and the browser can decode it) and can be skipped.
  const film = seite.getByRole('dialog', { name: 'Startvideo' });
  await film.waitFor();
  await seite.waitForFunction(() => document.querySelector('video.video-film')?.currentTime > 0);
  await seite.keyboard.press('Escape');
  await film.waitFor({ state: 'detached' });

  // Every area and settings area; the e-mail and checking-service areas load
  // the modules of features that later versions bring, and are left out.
  const adressen = [
    ...['neu', 'archiv', 'pruefen', 'partner', 'protokoll', 'ueben', 'hilfe', 'rechtliches'].map((b) => `#/${b}`),
    ...['unternehmen', 'dokumente', 'vorlagen', 'sicherung', 'mandanten', 'online'].map((b) => `#/einstellungen?bereich=${b}`),
  ];
  for (const adresse of adressen) {
    await gehe(seite, adresse);
    await seite.waitForFunction((a) => location.hash === a && document.querySelector('#inhalt h1'), adresse);
    await seite.waitForLoadState('networkidle');
  }
  await seite.reload();
  await seite.locator('#inhalt h1').waitFor();
  await seite.waitForLoadState('networkidle');
  const fehlend = antworten.filter((a) => a.status === 404 || a.status >= 500);
  assert.deepEqual(fehlend, [], 'Anfragen ohne Antwort');
  assert.ok(antworten.some((a) => a.adresse.endsWith('/videos/start.mp4')), 'das Startvideo wurde geladen');

  // The template card of a new data area: no templates yet, no error.
  await gehe(seite, '#/einstellungen?bereich=vorlagen');
  const karte = seite.locator('section.vorlagen');
  await karte.getByText('Noch keine Vorlagen.', { exact: false }).waitFor();
  assert.equal(await karte.locator('.fehlertext, [role="alert"]').count(), 0);
  assert.equal(await seite.getByText('Unbekannte Methode').count(), 0);

  // The import-folder field shows a path of this system.
  await gehe(seite, '#/einstellungen?bereich=dokumente');
  assert.equal(await seite.locator('#im-ordner').getAttribute('placeholder'), 'z. B. /mnt/nas/Scans/Rechnungen');

  // Opening the original without a program for PDFs: the page says why.
  await gehe(seite, '#/neu');
  await seite.getByRole('button', { name: 'PDF auswählen …' }).click();
  await seite.waitForFunction(() => location.hash === '#/neu?vorgang=1');
  await gehe(seite, '#/archiv');
  // An unsigned original shows the grey seal; a seal whose light cannot be
  // had says so.
  await seite.locator('tbody tr').first().locator('.siegel.siegel--keine[aria-label^="Keine digitale Signatur"]').click();
  const details = seite.getByRole('dialog', { name: 'Keine digitale Signatur' });
  await details.getByText('Keine digitale Signatur.', { exact: true }).waitFor();
  await details.getByText(/^Grün: Datei seit dem Signieren unverändert\./).waitFor();
  await details.locator('footer').getByRole('button', { name: 'Schließen' }).click();
  await details.waitFor({ state: 'detached' });
  await seite.evaluate(async () => {
    const { siegel } = await import('/js/siegel.js');
    document.body.append(Object.assign(siegel({ dateiId: 999999, text: true }), { id: 'siegel-probe' }));
  });
  await seite.locator('#siegel-probe.siegel--fehler', { hasText: 'Signatur nicht prüfbar' }).waitFor();
  await seite.evaluate(() => document.getElementById('siegel-probe').remove());
  await seite.locator('tbody tr').first().getByRole('button').first().click();
  const dialog = seite.getByRole('dialog', { name: 'Vorgang 1' });
  await dialog.getByRole('button', { name: 'Original öffnen' }).click();
  // While the dialog is open, its messages show inside it (outside a desktop
  // session, as in CI, the missing session is the cause named).
  await dialog
    .locator('.meldung--warn', { hasText: /Die Datei konnte nicht geöffnet werden: (Auf diesem Rechner ist kein passendes Programm eingerichtet\.|Ohne Desktop-Sitzung)/ })
    .waitFor();

  // The start page fits the window's minimum width and narrower browser windows.
  await dialog.getByRole('button', { name: 'Schließen' }).click();
  await gehe(seite, '#/neu');
  await seite.locator('#inhalt h1', { hasText: 'Neue Rechnung' }).waitFor();
  await seite.locator('table.tabelle--stapel td', { hasText: 'Rechnung 7.pdf' }).waitFor();
  for (const breite of [1024, 800, 640, 420]) {
    await seite.setViewportSize({ width: breite, height: 700 });
    // Neither the page nor a table frame needs scrolling sideways.
    const ueberstand = await seite.evaluate(() =>
      [document.documentElement, ...document.querySelectorAll('.tabellenrahmen')].map((e) => e.scrollWidth - e.clientWidth),
    );
    assert.deepEqual(ueberstand, [0, 0], `Überstand bei ${breite} px`);
  }
});

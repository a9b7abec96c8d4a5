// The settings, help and legal pages in Debian's headless Chromium against the
// program's loopback bridge, each test with a fresh data folder.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { brueckeStarten } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';

let browser;

before(async () => {
  browser = await browserStarten();
});

after(async () => {
  await browser?.close();
});

async function mitSeite(t, optionen = {}) {
  const bruecke = await brueckeStarten(optionen);
  const seite = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const fehler = [];
  seite.on('pageerror', (e) => fehler.push(e.message));
  let offen = true;
  const schliessen = async () => {
    if (!offen) return;
    offen = false;
    await seite.close();
    await bruecke.beenden();
    assert.deepEqual(fehler, [], 'Skriptfehler der Seite');
  };
  t.after(schliessen);
  await seite.goto(bruecke.adresse);
  await seite.waitForFunction(() => !document.body.classList.contains('startet'));
  return { bruecke, seite, schliessen };
}

const gehe = (seite, adresse) =>
  seite.evaluate((a) => {
    location.hash = a;
  }, adresse);
const meldungen = (seite) => seite.locator('#meldungen .meldung');
const rufe = (seite, name, ...args) =>
  seite.evaluate(
    async ([n, a]) => {
      const api = await import('/js/api.js');
      return api.rufe(n, ...a);
    },
    [name, args],
  );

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
  await seite.getByText('Diese Einstellungen sind in dieser Version von Zelto noch nicht enthalten.').waitFor();
  await gehe(seite, '#/einstellungen?bereich=mandanten');
  await seite.locator('#inhalt h1', { hasText: 'Einstellungen · Mandanten' }).waitFor();
  await gehe(seite, '#/einstellungen?bereich=sicherung');
  await seite.getByRole('heading', { name: 'Datensicherung' }).waitFor();
  await seite.getByRole('heading', { name: 'Datenexport' }).waitFor();
  await seite.getByRole('heading', { name: 'Daten zurücksetzen' }).waitFor();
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
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-e2e-recht-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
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
  execFileSync('sqlite3', [db, 'DELETE FROM schema_version WHERE version > 8;']);
  const { seite } = await mitSeite(t, { datenordner: ordner });
  await gehe(seite, '#/rechtliches');
  const zeile = seite.locator('#startpruefung .banner--fehler');
  await zeile.waitFor();
  assert.match(await zeile.innerText(), /^Start mit Fehler: store: vor der Aktualisierung der Datenbank ist eine Sicherung erforderlich/);
  assert.match(await seite.locator('#startpruefung + div .werte').innerText(), /Schemaversion\s+0\n/);
  // Every page's not-ready message points here; the settings say it in a banner.
  await gehe(seite, '#/einstellungen');
  await seite.locator('#inhalt .banner--warn').waitFor();
});

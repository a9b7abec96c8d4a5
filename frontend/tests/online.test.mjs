// The online services in Debian's headless Chromium against the program's
// loopback bridge, as a numbered release (0.9.32): the first-start dialog with
// consent, the update banner with "Später", a failed installation, and the news
// after an update. The maker's service is stood in by the Python HTTPS server
// of the back-end tests, with a certificate only this run's program trusts.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { installieren } from './dom-attrappe.mjs';
import { seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';

installieren();
const { versionNeuer, neuigkeitenFuer, NEUIGKEITEN } = await import('../dist/js/neuigkeiten.js');

const QUELLE = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

test('Neuigkeiten: Reihenfolge und Auswahl', () => {
  for (const [a, b, neuer] of [
    ['0.9.33', '0.9.32', true],
    ['0.9.32-rc1', '0.9.32', false],
    ['0.9.32', '0.9.32-rc1', false],
    ['0.10.0', '0.9.99', true],
    ['1.x.0', '0.9.0', true],
    ['0.9', '0.9.0', false],
  ]) {
    assert.equal(versionNeuer(a, b), neuer, `${a} gegen ${b}`);
  }
  const versionen = (l) => l.map((e) => e.version);
  assert.deepEqual(versionen(neuigkeitenFuer('0.9.32', '0.9.30')), ['0.9.32', '0.9.31']);
  assert.deepEqual(versionen(neuigkeitenFuer('0.9.32', '')), ['0.9.32']);
  assert.deepEqual(versionen(neuigkeitenFuer('0.9.31', '0.9.30')), ['0.9.31']);
  assert.deepEqual(versionen(neuigkeitenFuer('0.9.32', '0.9.32')), []);
  assert.ok(NEUIGKEITEN.every((e) => /^\d{2}\.\d{2}\.\d{4}$/.test(e.datum) && e.punkte.length > 0));
});

let browser;
let dienst;
let dienstOrdner;
let dienstBasis;

// A step that never ends (a call never answered, an element awaited after it
// went) fails its test after this time, and the test's bridge is ended, instead
// of the run waiting for the runner's limit. A test takes seconds.
const FRIST = { timeout: 120_000 };

before(async () => {
  browser = await browserStarten();
  dienstOrdner = await mkdtemp(join(tmpdir(), 'zelto-dienst-'));
  execFileSync(
    'openssl',
    ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-keyout', 'tls.key', '-out', 'tls.crt',
      '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'],
    { cwd: dienstOrdner, stdio: 'ignore' },
  );
  await writeFile(join(dienstOrdner, 'routen.json'), '{}');
  // The server says its port on its first line; a start that stays silent
  // (seen rarely on a loaded machine) is ended and tried once more.
  let port;
  for (let versuch = 0; versuch < 3 && !port; versuch += 1) {
    dienst = spawn(
      '/usr/bin/python3',
      [join(QUELLE, 'internal/online/testdienst.py'), 'tls.crt', 'tls.key', 'routen.json', 'anfragen.jsonl'],
      { cwd: dienstOrdner, stdio: ['ignore', 'pipe', 'inherit'] },
    );
    port = await new Promise((fertig, fehler) => {
      const frist = setTimeout(() => fertig(null), 15000);
      let puffer = '';
      dienst.stdout.on('data', (d) => {
        puffer += d;
        const m = /PORT (\d+)/.exec(puffer);
        if (m) {
          clearTimeout(frist);
          fertig(m[1]);
        }
      });
      dienst.on('exit', (c) => {
        clearTimeout(frist);
        fehler(new Error(`Testdienst endete mit ${c}`));
      });
    });
    if (!port) dienst.kill('SIGKILL');
  }
  assert.ok(port, 'Der Testdienst meldet sich nicht.');
  dienstBasis = `https://127.0.0.1:${port}`;
}, FRIST);

// Each step whatever the one before did: a service left running would hold
// the test process (and the output it shares) open.
after(async () => {
  dienst?.kill('SIGKILL');
  try {
    await browser?.close();
  } finally {
    if (dienstOrdner) await rm(dienstOrdner, { recursive: true, force: true });
  }
}, FRIST);

const routen = (r) => writeFile(join(dienstOrdner, 'routen.json'), JSON.stringify(r));

// A page on a bridge that calls itself 0.9.32; `zustand` is written as
// "installation.json" before the program starts. The data folder goes with
// the bridge, once the program has ended.
async function mitSeite(t, zustand) {
  const datenordner = await mkdtemp(join(tmpdir(), 'zelto-online-'));
  if (zustand) {
    await mkdir(join(datenordner, 'Zelto'), { recursive: true, mode: 0o700 });
    await writeFile(join(datenordner, 'Zelto', 'installation.json'), JSON.stringify(zustand));
  }
  await rm(join(dienstOrdner, 'anfragen.jsonl'), { force: true });
  const umgebung = { ZELTO_TESTVERSION: '0.9.32', ZELTO_DIENST: dienstBasis, ZELTO_CA_DATEI: join(dienstOrdner, 'tls.crt') };
  const r = await seiteMitBruecke(t, browser, { datenordner, ordnerEntfernen: true, umgebung });
  return { ...r, datenordner };
}

const rufe = (seite, name, ...args) =>
  seite.evaluate(
    async ([n, a]) => {
      const api = await import('/js/api.js');
      return api.rufe(n, ...a);
    },
    [name, args],
  );

// Waits until the offer at start has asked the service.
async function startAbfrage(seite) {
  for (let i = 0; i < 200; i += 1) {
    const log = await readFile(join(dienstOrdner, 'anfragen.jsonl'), 'utf8').catch(() => '');
    if (log.includes('/api/version.json')) break;
    await seite.waitForTimeout(50);
  }
  await seite.waitForTimeout(200);
}

const GESEHEN = { installation: '0f8fad5b-d9cb-469f-a165-70867728950e', einwilligung: 'nein', hinweisStand: '2026-10-09', neuigkeitenGesehen: '0.9.32' };

test('Erster Start: Hinweis und Einwilligung, Escape lässt die Frage offen', FRIST, async (t) => {
  await routen({});
  const { seite, bruecke } = await mitSeite(t);
  const dialog = seite.getByRole('dialog', { name: 'Willkommen bei Zelto' });
  await dialog.waitFor();
  await dialog.getByText('Wichtiger Hinweis: Grenzen der Konvertierung und Prüfung').waitFor();
  const weiter = dialog.getByRole('button', { name: 'Weiter' });
  assert.equal(await weiter.isDisabled(), true);
  assert.equal(await dialog.getByLabel('Ja, anonyme Installationsmeldung erlauben').isChecked(), false);

  await seite.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  const offen = await rufe(seite, 'OnlineStandLaden');
  assert.equal(offen.einwilligung, 'offen');
  assert.equal(offen.hinweisStand, undefined);

  // At the next start the question comes again.
  await seite.reload();
  await dialog.waitFor();
  await dialog.getByLabel('Ich habe den Hinweis zur Kenntnis genommen.').check();
  await dialog.getByLabel('Ja, anonyme Installationsmeldung erlauben').check();
  await weiter.click();
  await seite.locator('#meldungen .meldung', { hasText: 'Danke! Die anonyme Installationsmeldung ist erlaubt.' }).waitFor();
  await dialog.waitFor({ state: 'detached' });
  // The keyboard goes to the page's work, not to the "?" beside its heading.
  await seite.waitForTimeout(300);
  const fokus = await seite.evaluate(() => {
    const a = document.activeElement;
    return { inhalt: Boolean(a?.closest('#inhalt')), hilfe: Boolean(a?.classList.contains('hilfeknopf')), text: a?.textContent?.trim() };
  });
  assert.equal(fokus.inhalt, true, JSON.stringify(fokus));
  assert.equal(fokus.hilfe, false, JSON.stringify(fokus));
  const stand = await rufe(seite, 'OnlineStandLaden');
  assert.equal(stand.einwilligung, 'ja');
  assert.equal(stand.hinweisStand, '2026-10-09');
  const status = await rufe(seite, 'Status');
  assert.equal(status.hinweisOffen, false);
  assert.equal(status.neuigkeitenOffen, false, 'a fresh installation shows no news');
  const datei = JSON.parse(await readFile(join(bruecke.datenordner, 'Zelto', 'installation.json'), 'utf8'));
  assert.equal(datei.neuigkeitenGesehen, '0.9.32');
});

const version = (aktuell, mehr = {}) => ({
  '/api/version.json': { body: JSON.stringify({ aktuell, download: `${dienstBasis}/download/zelto-${aktuell}`, ...mehr }) },
});

test('Banner: "Später" gilt für diese Version bis zum Neustart; eine gescheiterte Installation', FRIST, async (t) => {
  // At start the service knows nothing newer: no offer.
  await routen(version('0.9.32'));
  const { seite } = await mitSeite(t, GESEHEN);
  await startAbfrage(seite);
  const banner = seite.locator('#update-hinweis .banner');
  await routen(version('0.9.33', { hinweis: 'Schneller.' }));
  await rufe(seite, 'UpdateJetztPruefen');
  await banner.filter({ hasText: 'Zelto 0.9.33 ist verfügbar.' }).waitFor();
  assert.match(await banner.innerText(), /Schneller\./);
  await banner.getByRole('button', { name: 'Später' }).click();
  await banner.waitFor({ state: 'detached' });
  await rm(join(dienstOrdner, 'anfragen.jsonl'), { force: true });
  await rufe(seite, 'UpdateJetztPruefen');
  await seite.waitForTimeout(500);
  assert.equal(await banner.count(), 0, 'postponed in this run');

  // After a restart the banner shows again for that version.
  await routen(version('0.9.32'));
  await rm(join(dienstOrdner, 'anfragen.jsonl'), { force: true });
  await seite.reload();
  await startAbfrage(seite);
  await routen(version('0.9.33', { signatur: 'AAAA' }));
  await rufe(seite, 'UpdateJetztPruefen');
  await banner.filter({ hasText: 'Zelto 0.9.33 ist verfügbar.' }).waitFor();

  // Signed information counts as automatic; the install refuses the bad
  // signature, and the buttons offer to retry or to go on.
  await banner.getByRole('button', { name: 'Jetzt aktualisieren …' }).click();
  const update = seite.getByRole('dialog', { name: 'Zelto 0.9.33 ist verfügbar' });
  await update.getByRole('button', { name: 'Jetzt aktualisieren' }).click();
  await update.getByRole('button', { name: 'Erneut versuchen' }).waitFor();
  await update.getByRole('button', { name: 'Weiter ohne Aktualisierung' }).waitFor();
  assert.match(await update.innerText(), /nicht signiert oder die Signatur stimmt nicht.*Sie können ohne Aktualisierung weiterarbeiten\./s);
  await update.getByRole('button', { name: 'Weiter ohne Aktualisierung' }).click();
  await update.waitFor({ state: 'detached' });
});

test('Angebot beim Start: nicht automatisch mit Grund, Escape schließt nicht, überspringen', FRIST, async (t) => {
  await routen(version('0.9.33'));
  const { seite } = await mitSeite(t, GESEHEN);
  const dialog = seite.getByRole('dialog', { name: 'Zelto 0.9.33 ist verfügbar' });
  await dialog.waitFor();
  const text = await dialog.innerText();
  assert.match(text, /Installiert: 0\.9\.32/);
  assert.match(text, /Diese Version lässt sich nicht automatisch installieren \(Die Update-Angabe ist nicht signiert/);
  await dialog.getByRole('button', { name: 'Herunterladen …' }).waitFor();
  await seite.keyboard.press('Escape');
  await seite.waitForTimeout(200);
  assert.equal(await dialog.isVisible(), true, 'Escape does not close the update dialog');
  await dialog.getByRole('button', { name: 'Diesmal überspringen' }).click();
  await dialog.waitFor({ state: 'detached' });
  await seite.waitForFunction(async () => {
    const api = await import('/js/api.js');
    return (await api.rufe('ProtokollListe', '', 20)).some((e) => e.aktion === 'update_uebersprungen');
  });
});

test('Neuigkeiten seit 0.9.30: zwei Versionen, danach gesehen', FRIST, async (t) => {
  await routen({});
  const { seite } = await mitSeite(t, { ...GESEHEN, neuigkeitenGesehen: '0.9.30' });
  const dialog = seite.getByRole('dialog', { name: 'Was ist neu in Zelto 0.9.32?' });
  await dialog.waitFor();
  const text = await dialog.innerText();
  assert.match(text, /Update installiert/);
  assert.match(text, /Version 0\.9\.32 · /);
  assert.match(text, /Version 0\.9\.31 · /);
  await dialog.getByRole('button', { name: 'Grundkurs ansehen' }).waitFor();
  await dialog.getByRole('button', { name: 'Verstanden' }).click();
  await dialog.waitFor({ state: 'detached' });
  await seite.waitForFunction(async () => {
    const api = await import('/js/api.js');
    return (await api.rufe('Status')).neuigkeitenOffen === false;
  });
  // The audit entry follows the stored state: waited for, not read at once.
  await seite.waitForFunction(async () => {
    const api = await import('/js/api.js');
    const protokoll = await api.rufe('ProtokollListe', '', 20);
    return protokoll.some((e) => e.aktion === 'neuigkeiten_gesehen' && e.details.version === '0.9.32');
  });

  // The settings card shows the state; the legal page the newest entries without reporting.
  await seite.evaluate(() => {
    location.hash = '#/einstellungen?bereich=online';
  });
  const karte = seite.locator('.online-karte');
  await karte.getByText('Installationsnummer', { exact: true }).waitFor();
  assert.match(await karte.innerText(), /Nicht erlaubt/);
  assert.match(await karte.innerText(), /0f8fad5b-d9cb-469f-a165-70867728950e/);
});

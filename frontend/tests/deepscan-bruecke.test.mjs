// Deep Scan's dialogs in Debian's headless Chromium against the program's
// loopback bridge, with the relay stood in by the Python server of the
// back-end tests: the consent button waits for the tick, and a used-up
// allowance shows its dialog instead of a run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { brueckenAufrufe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';

const QUELLE = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

let browser;
let relais;
let ordner;
let basis;

before(async () => {
  browser = await browserStarten();
  ordner = await mkdtemp(join(tmpdir(), 'zelto-relais-'));
  await writeFile(join(ordner, 'skript.json'), '{}');
  relais = spawn('/usr/bin/python3', [join(QUELLE, 'internal/deepscan/testrelais.py'), 'skript.json', 'anfragen.jsonl'], {
    cwd: ordner,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const port = await new Promise((fertig) => {
    const frist = setTimeout(() => fertig(null), 15000);
    let puffer = '';
    relais.stdout.on('data', (d) => {
      puffer += d;
      const m = /PORT (\d+)/.exec(puffer);
      if (m) {
        clearTimeout(frist);
        fertig(m[1]);
      }
    });
  });
  assert.ok(port, 'Das Test-Relais meldet sich nicht.');
  basis = `http://127.0.0.1:${port}`;
});

after(async () => {
  await browser?.close();
  relais?.kill();
  if (ordner) await rm(ordner, { recursive: true, force: true });
});

const skript = (s) => writeFile(join(ordner, 'skript.json'), JSON.stringify(s));
const stand = (rest) => ({ stand: [{ status: 200, body: { ok: true, rest, frei: 5, neu_ab: '2027-01-01' } }] });

const SEITEN = {
  seiten: [{ nr: 1, breite: 595, hoehe: 842, quelle: 'text', zeilen: [
    { y: 80, h: 10, teile: [{ x: 50, b: 200, text: 'Rechnung Nr. 2026-17 über Leistungen im März' }] },
    { y: 100, h: 10, teile: [{ x: 50, b: 200, text: 'Frau Anna Berg, Tel. +49 391 1234567' }] }] }],
  anhaenge: [],
};

test('Einwilligung erst nach dem Haken, aufgebrauchtes Kontingent', async (t) => {
  // Removed with the bridge, once the program has ended.
  const datenordner = await mkdtemp(join(tmpdir(), 'zelto-deepscan-'));
  // An installation that has seen the first-start questions already.
  await mkdir(join(datenordner, 'Zelto'), { recursive: true, mode: 0o700 });
  await writeFile(join(datenordner, 'Zelto', 'installation.json'), JSON.stringify({
    installation: '0f8fad5b-d9cb-469f-a165-70867728950e', einwilligung: 'nein', hinweisStand: '2026-10-09', neuigkeitenGesehen: '0.9.32',
  }));
  const pdf = join(datenordner, 'beleg.pdf');
  await writeFile(pdf, '%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n');
  const { seite } = await seiteMitBruecke(t, browser, { datenordner, ordnerEntfernen: true, dialoge: [[pdf]], umgebung: { ZELTO_DIENST: basis } });
  const { wert } = brueckenAufrufe(seite);
  const [m] = await wert('PDFImportieren');
  assert.equal(m.ok, true, m.text);
  const entwurf = await wert('ErkennungSpeichern', m.vorgangId, SEITEN, false);

  const ausfuehren = () =>
    seite.evaluate(
      ([id, version]) => {
        globalThis.deepScanLauf = import('/js/deepscan.js').then((d) => d.deepScanAusfuehren({ id, version, dok: null }));
      },
      [m.vorgangId, entwurf.version],
    );

  await skript(stand(3));
  await ausfuehren();
  const dialog = seite.getByRole('dialog', { name: /Deep Scan – Beleg mit KI auswerten/ });
  await dialog.waitFor();
  const start = dialog.getByRole('button', { name: 'Deep Scan starten' });
  assert.equal(await start.isDisabled(), true);
  assert.match(await dialog.innerText(), /1 Seite, [\d.]+ Zeichen\) – Namen/);
  assert.match(await dialog.innerText(), /Dauer etwa 30 Sekunden\. Danach bleiben 2 von 5 kostenlosen Deep Scans/);
  // Three pages are estimated at 105 s; the dialog rounds to tens.
  assert.deepEqual(await seite.evaluate(async () => (await import('/js/deepscan.js')).dauerText(105)), 110);
  assert.doesNotMatch(await dialog.locator('pre').innerText(), /Anna/);
  await dialog.getByLabel(/Ich stimme zu/).check();
  assert.equal(await start.isDisabled(), false);
  await dialog.getByLabel(/Ich stimme zu/).uncheck();
  assert.equal(await start.isDisabled(), true);
  await dialog.getByRole('button', { name: 'Abbrechen' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await seite.evaluate(() => globalThis.deepScanLauf), null);

  await skript(stand(0));
  await ausfuehren();
  const kontingent = seite.getByRole('dialog', { name: 'Kostenlose Deep Scans aufgebraucht' });
  await kontingent.waitFor();
  assert.match(await kontingent.innerText(), /Die 5 kostenlosen Deep Scans für diesen Monat sind verbraucht\. Ab 01\.01\.2027 stehen wieder 5 zur Verfügung\./);
  await kontingent.getByRole('button', { name: 'Verstanden' }).click();
  await kontingent.waitFor({ state: 'detached' });
});

// The case page on the roads a bookkeeper takes, in Chromium against the
// program's loopback bridge: the check dialog's main button at every width, an
// edit that lands while a save runs, a Deep Scan followed by the assignment, a
// frame around no text, and the focus after printing a report.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { brueckenAufrufe, gehe, ruhig, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten, FRONTEND } from '../werkzeuge/pruefstand.mjs';
import { textPdf } from './pdf-bau.mjs';

const QUELLE = resolve(FRONTEND, '..');
const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const HYBRID = join(TESTDATEN, 'zugferd-corpus', 'ZUGFeRDv2', 'correct', 'intarsys', 'EN16931',
  'zugferd_2p0_EN16931_Einfach.pdf');

let browser;
let ablage;

before(async () => {
  browser = await browserStarten();
  ablage = await mkdtemp(join(tmpdir(), 'zelto-wege-'));
});

after(async () => {
  await browser?.close();
  if (ablage) await rm(ablage, { recursive: true, force: true });
});

// The box of `knopf` lies inside the open dialog and inside the viewport.
async function knopfImDialog(seite, knopf, breite) {
  const [k, d] = await Promise.all([knopf.boundingBox(), seite.locator('dialog[open]').boundingBox()]);
  assert.ok(k && d, `${breite} px: Knopf oder Dialog ohne Box`);
  const innen = k.x >= d.x - 0.5 && k.x + k.width <= d.x + d.width + 0.5 && k.y >= d.y - 0.5 && k.y + k.height <= d.y + d.height + 0.5;
  assert.ok(innen, `${breite} px: Knopf ${JSON.stringify(k)} außerhalb des Dialogs ${JSON.stringify(d)}`);
  assert.ok(k.x >= 0 && k.x + k.width <= breite, `${breite} px: Knopf außerhalb des Fensters`);
}

test('Prüfdialog bei 1280, 1024 und 800 px; eine Änderung während einer Speicherung behält den Status des Dienstes', { timeout: 240000 }, async (t) => {
  if (!existsSync(HYBRID)) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  // A local checker that counts as installed: its jar is there (and empty, so
  // a started check fails in the dialog instead of running).
  const pruefer = join(ablage, 'pruefer');
  await mkdir(pruefer, { recursive: true });
  await writeFile(join(pruefer, 'Mustang-CLI.jar'), '');
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[HYBRID]], umgebung: { ZELTO_PRUEFER: pruefer } });
  const { wert } = brueckenAufrufe(seite);
  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;
  await gehe(seite, `#/neu?vorgang=${id}`);
  const pruefen = seite.getByRole('button', { name: 'Eingebettete E-Rechnung prüfen …' });
  await pruefen.waitFor({ timeout: 90000 });
  await ruhig(seite, { still: 800 });

  // An edit of the number, and while its save is held back, one of the order
  // number: the number keeps the status the service gave it.
  const vorher = (await wert('EntwurfLaden', id)).entwurf;
  let freigeben;
  const schranke = new Promise((r) => {
    freigeben = r;
  });
  let ersteAntwort = null;
  let gehalten;
  const gehaltenZusage = new Promise((r) => {
    gehalten = r;
  });
  await seite.route('**/rufe/EntwurfSpeichern', async (route) => {
    if (ersteAntwort) return route.continue();
    ersteAntwort = {};
    gehalten();
    await schranke;
    const antwort = await route.fetch();
    ersteAntwort = await antwort.json();
    await route.fulfill({ response: antwort });
  });
  await seite.locator('#f-nummer').fill('R-4711');
  await seite.locator('#f-nummer').press('Tab');
  await gehaltenZusage;
  await seite.locator('#f-bestellnummer').fill('B-2');
  await seite.locator('#f-bestellnummer').press('Tab');
  await seite.waitForTimeout(300);
  freigeben();
  // The second edit's save follows; the chain is idle after it.
  await seite.waitForFunction(async (vid) => {
    const { rufe } = await import('/js/api.js');
    return (await rufe('EntwurfLaden', vid)).entwurf.daten.bestellnummer === 'B-2';
  }, id, { timeout: 30000, polling: 500 });
  await ruhig(seite, { still: 800 });
  await seite.unroute('**/rufe/EntwurfSpeichern');
  const gesetzt = ersteAntwort.entwurf.felder.nummer;
  assert.notDeepEqual(gesetzt, vorher.felder.nummer, 'die Änderung gibt der Nummer einen neuen Status');
  const danach = (await wert('EntwurfLaden', id)).entwurf;
  assert.equal(danach.daten.nummer, 'R-4711');
  assert.equal(danach.daten.bestellnummer, 'B-2');
  assert.deepEqual(danach.felder.nummer, gesetzt);
  assert.ok(danach.felder.bestellnummer, 'die zweite Änderung hat ihren Status vom Dienst');

  // The dialog's main button lies inside the dialog and takes a click.
  const dialog = seite.locator('dialog[open]');
  for (const breite of [1280, 1024, 800]) {
    await seite.setViewportSize({ width: breite, height: 720 });
    await pruefen.click();
    await dialog.getByRole('heading', { name: /E-Rechnung prüfen/ }).waitFor();
    const lokal = dialog.getByRole('button', { name: 'Jetzt lokal prüfen' });
    await knopfImDialog(seite, lokal, breite);
    for (const k of await dialog.locator('.dialog-fuss button:visible').all()) await knopfImDialog(seite, k, breite);
    if (breite === 800) {
      await lokal.click();
      await dialog.locator('.fehlertext:not([hidden])').first().waitFor({ timeout: 60000 });
    } else {
      await lokal.click({ trial: true });
    }
    await dialog.locator('.dialog-fuss').getByRole('button', { name: 'Schließen' }).click();
    await dialog.waitFor({ state: 'detached' });
  }
});

// The relay stand-in of the Deep Scan tests: one run that answers at once.
async function relaisStarten(ordner, ki) {
  const fertig = { status: 200, body: { ok: true, status: 'fertig', antwort: { text: JSON.stringify(ki), stop_reason: 'end_turn', eingabe: 10, ausgabe: 3 } } };
  await writeFile(join(ordner, 'skript.json'), JSON.stringify({
    stand: [{ status: 200, body: { ok: true, rest: 3, frei: 5, neu_ab: '2027-01-01' } }],
    auftrag: [{ status: 200, body: { ok: true, auftrag: 'A1', rest: 2, frei: 5 } }],
    abholen: [fertig],
  }));
  const relais = spawn('/usr/bin/python3', [join(QUELLE, 'internal/deepscan/testrelais.py'), 'skript.json', 'anfragen.jsonl'], {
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
  return { relais, basis: `http://127.0.0.1:${port}` };
}

const ZEILEN = [
  { x: 50, y: 80, text: 'Teehaus Berg, Lindenweg 3, 39104 Magdeburg' },
  { x: 50, y: 100, text: 'Rechnung Nr. 2026-17 vom 05.03.2026' },
  { x: 50, y: 120, text: 'Tee 10,00 EUR zzgl. 19 % USt 1,90 EUR, gesamt 11,90 EUR' },
];

test('Deep Scan, danach Zuordnung eines neuen Lieferanten; ein Rahmen ohne Text sagt es', { timeout: 180000 }, async (t) => {
  // Removed with the bridge, once the program has ended.
  const datenordner = await mkdtemp(join(tmpdir(), 'zelto-wege-ds-'));
  await mkdir(join(datenordner, 'Zelto'), { recursive: true, mode: 0o700 });
  await writeFile(join(datenordner, 'Zelto', 'installation.json'), JSON.stringify({
    installation: '0f8fad5b-d9cb-469f-a165-70867728950e', einwilligung: 'nein', hinweisStand: '2026-10-09', neuigkeitenGesehen: '0.9.32',
  }));
  const { relais, basis } = await relaisStarten(datenordner, {
    nummer: 'DS-1',
    datum: '2026-03-05',
    verkaeufer: { name: 'Teehaus Berg', strasse: 'Lindenweg 3', plz: '39104', ort: 'Magdeburg', land: 'DE' },
    positionen: [{ beschreibung: 'Tee', menge: '1', einzelpreis: '10', netto: '10', steuersatz: '19', kategorie: 'S' }],
    summen: { netto: '10', steuer: '1.90', brutto: '11.90', zahlbetrag: '11.90' },
    unsicher: ['verkaeufer.name'],
  });
  t.after(() => relais.kill());
  const pdf = join(datenordner, 'beleg.pdf');
  await writeFile(pdf, textPdf({ seiten: [ZEILEN] }));
  const { seite } = await seiteMitBruecke(t, browser, { datenordner, ordnerEntfernen: true, dialoge: [[pdf]], umgebung: { ZELTO_DIENST: basis } });
  const { wert } = brueckenAufrufe(seite);
  const [m] = await wert('PDFImportieren');
  const id = m.vorgangId;

  await gehe(seite, `#/neu?vorgang=${id}`);
  const zuordnung = seite.locator('#pruef-zuordnung');
  await zuordnung.waitFor({ timeout: 60000 });
  await seite.waitForFunction(() => document.querySelector('.dokument')?.dataset.stand === 'gezeichnet', null, { timeout: 60000 });

  // A frame dragged over blank paper catches no text and says so.
  const blatt = await seite.locator('.dokument-seite[data-seite="1"]').boundingBox();
  await seite.locator('.dokument-seite[data-seite="1"]').scrollIntoViewIfNeeded();
  const b2 = await seite.locator('.dokument-seite[data-seite="1"]').boundingBox();
  const von = { x: b2.x + b2.width * 0.2, y: b2.y + Math.min(b2.height * 0.6, 500) };
  assert.ok(blatt && von.y < 720);
  await seite.mouse.move(von.x, von.y);
  await seite.mouse.down();
  await seite.mouse.move(von.x + 120, von.y + 60, { steps: 6 });
  await seite.mouse.up();
  await seite.locator('.meldung', { hasText: /^Im Rahmen steht kein Text\./ }).waitFor();
  assert.equal(await seite.locator('.dokument-popover').count(), 0);

  // Deep Scan with consent; its takeover changes the case as well.
  const start = seite.getByRole('button', { name: /Deep Scan/ }).first();
  await start.click();
  const einwilligung = seite.getByRole('dialog', { name: /Deep Scan – Beleg mit KI auswerten/ });
  await einwilligung.getByLabel(/Ich stimme zu/).check();
  await einwilligung.getByRole('button', { name: 'Deep Scan starten' }).click();
  const fertig = seite.locator('.meldung', { hasText: /^Deep Scan abgeschlossen \(\d+ s\): Daten übernommen – die markierten Angaben bitte mit dem Original vergleichen, 1 davon meldet die KI als unsicher\.$/ });
  await fertig.waitFor({ timeout: 60000 });
  assert.equal(await seite.locator('#f-nummer').inputValue(), 'DS-1');

  // Incoming invoice, a new supplier from the document: created and assigned.
  await zuordnung.getByRole('radio', { name: /^Eingangsrechnung/ }).check();
  await zuordnung.getByRole('radio', { name: /^Neu anlegen/ }).check();
  await zuordnung.getByRole('button', { name: 'Zuordnung übernehmen' }).click();
  const formular = seite.locator('dialog[open]');
  await formular.getByRole('button', { name: 'Partner anlegen' }).click();
  await zuordnung.getByText('Zugeordnet').waitFor({ timeout: 30000 });
  await seite.locator('.meldung', { hasText: 'Partner angelegt und zugeordnet.' }).waitFor();
  assert.equal(await seite.getByText(/zwischenzeitlich geändert/).count(), 0);
  const { vorgang } = await wert('VorgangLaden', id);
  assert.equal(vorgang.richtung, 'eingang');
  assert.ok(vorgang.partnerId > 0, JSON.stringify(vorgang));
  // The page's case is the service's: an edit after the assignment saves
  // without a conflict.
  await seite.locator('#f-bestellnummer').fill('B-7');
  await seite.locator('#f-bestellnummer').press('Tab');
  await seite.waitForFunction(async (vid) => {
    const { rufe } = await import('/js/api.js');
    return (await rufe('EntwurfLaden', vid)).entwurf.daten.bestellnummer === 'B-7';
  }, id, { timeout: 15000, polling: 500 });
  assert.equal(await seite.getByRole('button', { name: 'Neu laden' }).count(), 0);
});

test('Nach „Drucken“ kehrt der Fokus in den Bericht zurück; Esc schließt ihn', async (t) => {
  const { seite } = await seiteMitBruecke(t, browser);
  await seite.evaluate(async () => {
    const { berichtAnsicht } = await import('/js/seite-pruefen.js');
    const { dialogOeffnen } = await import('/js/dom.js');
    const b = { datei: 'rechnung.xml', status: 'gueltig', dateiart: 'XML (CII)', groesse: 2048, formate: { syntax: 'CII', regelstand: {} } };
    dialogOeffnen({ titel: 'Prüfbericht', inhalt: [berichtAnsicht(b, { speichern: () => {} })], klasse: 'dialog--breit bericht-dialog' });
  });
  const dialog = seite.locator('dialog[open]');
  await dialog.getByRole('button', { name: 'Drucken' }).first().click();
  await seite.waitForFunction(() => {
    const f = document.querySelector('body > iframe');
    return f?.contentDocument?.readyState === 'complete' && f.contentDocument.body?.childElementCount > 0;
  });
  await seite.waitForTimeout(500);
  assert.equal(await seite.evaluate(() => document.activeElement?.closest('dialog[open]') !== null), true, 'der Fokus steht im Bericht');
  await seite.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
});

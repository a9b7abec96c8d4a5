// The case page in Chromium against the program's loopback bridge: a sample
// hybrid goes from the import to the generated e-invoice through the page
// alone (recognition, a new customer, the guided check, release, output), and
// on the way the page shows its save chain, a conflict with a second writer,
// the recipient switch and an emptied required field.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { brueckenAufrufe, gehe, ruhig, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten, FRONTEND } from '../werkzeuge/pruefstand.mjs';

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const HYBRID = join(TESTDATEN, 'zugferd-corpus', 'ZUGFeRDv2', 'correct', 'intarsys', 'EN16931',
  'zugferd_2p0_EN16931_Einfach.pdf');

let browser;

before(async () => {
  if (existsSync(HYBRID)) browser = await browserStarten();
});

after(async () => {
  await browser?.close();
});

const saves = (antworten) => antworten.filter((a) => a.adresse.endsWith('/rufe/EntwurfSpeichern')).length;

test('Hauptweg der Prüfansicht bis zur erzeugten E-Rechnung', { timeout: 240000 }, async (t) => {
  if (!browser) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  const { seite, antworten, bruecke } = await seiteMitBruecke(t, browser, { dialoge: [[HYBRID]], viewport: { width: 1400, height: 900 } });
  const { wert } = brueckenAufrufe(seite);
  const dialog = seite.locator('dialog[open]');

  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;

  // First visit: recognition with its progress card, then the page.
  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.locator('#pruef-zuordnung').waitFor({ timeout: 60000 });
  const { entwurf } = await wert('EntwurfLaden', id);
  assert.equal(entwurf.erkennung.quelle, 'xml');
  assert.equal(saves(antworten), 0, 'opening saves nothing');

  // The seller is the own company: the proposal then says "outgoing".
  const v = entwurf.daten.verkaeufer;
  await wert('FirmaSpeichern', { name: v.name, strasse: v.strasse, plz: v.plz, ort: v.ort, land: v.land || 'DE', ustIdNr: v.ustIdNr ?? '',
    ansprechpartner: 'Erika Muster', telefon: '+49 30 1234567', email: 'rechnung@lieferant.example' });
  await gehe(seite, '#/neu');
  await gehe(seite, `#/neu?vorgang=${id}`);
  const zuordnung = seite.locator('#pruef-zuordnung');
  await zuordnung.getByText(/^Neu anlegen: /).waitFor();
  const vs = await wert('ZuordnungVorschlagen', id, '');
  assert.equal(vs.richtung, 'ausgang', JSON.stringify(vs));
  await seite.waitForFunction(() => document.querySelector('#pruef-zuordnung input[value="ausgang"]')?.checked === true);
  assert.equal(await zuordnung.getByRole('radio', { name: /^Neu anlegen/ }).isChecked(), true);

  // A new partner through the partner form; completion follows the assignment.
  await zuordnung.getByRole('button', { name: 'Zuordnung übernehmen' }).click();
  await dialog.locator('#pf-email').fill('einkauf@kunde.example');
  await dialog.getByRole('button', { name: 'Partner anlegen' }).click();
  await zuordnung.getByText('Zugeordnet').waitFor();
  assert.equal((await wert('VorgangLaden', id)).vorgang.richtung, 'ausgang');

  // Authority to company with a Leitweg-ID asks first; "Nein" changes nothing.
  await zuordnung.getByRole('radio', { name: /Behörde/ }).check();
  await seite.locator('#e-leitwegId').fill('991-12345-67');
  await seite.locator('#e-leitwegId').press('Tab');
  await ruhig(seite);
  // A click, not check(): the radio stays on "Behörde" until the question is
  // answered, and a redraw after a save may replace it meanwhile.
  await zuordnung.getByRole('radio', { name: /Firmenkunde/ }).click();
  await dialog.getByText('Die Leitweg-ID 991-12345-67 entfernen?').waitFor();
  await dialog.getByRole('button', { name: 'Nein' }).click();
  assert.equal(await seite.locator('#e-leitwegId').inputValue(), '991-12345-67');
  assert.equal(await zuordnung.getByRole('radio', { name: /Behörde/ }).isChecked(), true);
  await zuordnung.getByRole('radio', { name: /Firmenkunde/ }).click();
  await dialog.getByRole('button', { name: 'Ja' }).click();
  await seite.locator('#e-kaeuferreferenz').waitFor();
  await ruhig(seite);

  // Three fields filled and left within 450 ms: one save.
  const vorher = saves(antworten);
  // Typed in one go inside the page, so that a busy machine cannot stretch
  // the three edits past the pause.
  await seite.evaluate(() => {
    for (const [id, wert] of [['f-bestellnummer', 'B-1'], ['f-kundennummer', 'K-1'], ['f-bezug', 'R-0']]) {
      const feld = document.getElementById(id);
      feld.value = wert;
      feld.dispatchEvent(new Event('input', { bubbles: true }));
      feld.dispatchEvent(new Event('change', { bubbles: true }));
    }
  });
  await ruhig(seite);
  assert.equal(saves(antworten) - vorher, 1);
  assert.equal((await wert('EntwurfLaden', id)).entwurf.daten.bestellnummer, 'B-1');

  // Assignment from the document: "⌖" at a field, then a click on a text piece.
  const bestellung = seite.locator('.feld', { has: seite.locator('#f-bestellnummer') });
  await bestellung.getByRole('button', { name: /^Bestellnummer.* im Dokument zuweisen$/ }).click();
  await seite.locator('.dokument-teil', { hasText: 'Handelsrechnung' }).first().click();
  await seite.waitForFunction(() => /Handelsrechnung/.test(document.getElementById('f-bestellnummer')?.value ?? ''));
  await bestellung.getByText('Erfasst').waitFor();
  await ruhig(seite);
  const zugewiesen = (await wert('EntwurfLaden', id)).entwurf;
  assert.match(zugewiesen.daten.bestellnummer, /Handelsrechnung/);
  assert.equal(zugewiesen.felder.bestellnummer.quelle, 'manuell');
  assert.equal(zugewiesen.felder.bestellnummer.box.seite, 1);

  // An emptied required field: "Fehlt – Pflichtangabe" whatever its status says.
  const nummer = entwurf.daten.nummer;
  await seite.locator('#f-nummer').fill('');
  await seite.locator('#f-nummer').press('Tab');
  await seite.locator('.feld', { has: seite.locator('#f-nummer') }).getByText('Fehlt – Pflichtangabe').waitFor();
  await seite.locator('#f-nummer').fill(nummer);
  await seite.locator('#f-nummer').press('Tab');
  await ruhig(seite);

  // A second writer changes the draft: the next save shows the conflict.
  const stand = (await wert('EntwurfLaden', id)).entwurf;
  await wert('EntwurfSpeichern', id, stand.version, { ...stand.daten, kurz: 'Zweites Fenster' }, stand.felder);
  await seite.locator('#f-kurz').fill('Erstes Fenster');
  await seite.getByText('Die Rechnungsdaten wurden zwischenzeitlich geändert. Bitte neu laden.').waitFor();
  await seite.getByRole('button', { name: 'Neu laden' }).click();
  await seite.locator('#pruef-zuordnung').waitFor();
  assert.equal(await seite.locator('#f-kurz').inputValue(), 'Zweites Fenster');

  // The guided check: confirm every open item.
  const check = seite.locator('#pruef-check');
  for (let i = 0; i < 60; i++) {
    const titel = await check.locator('h2').textContent();
    if (titel === 'Alle Angaben geprüft') break;
    await check.getByRole('button', { name: /und weiter$/ }).click();
    await ruhig(seite);
  }
  assert.equal(await check.locator('h2').textContent(), 'Alle Angaben geprüft');

  // Release with every warning ticked.
  const freigabe = seite.locator('#pruef-freigabe');
  await freigabe.getByRole('radio', { name: /^ZUGFeRD-PDF \(PDF\/A-3 mit XML\)/ }).check();
  await freigabe.getByRole('button', { name: 'Freigeben' }).waitFor();
  // The warnings to tick come with the release check the page runs after the choice.
  await ruhig(seite);
  for (const box of await freigabe.getByRole('checkbox').all()) await box.check();
  // By keyboard: "Freigeben", then "Ja"; the focus goes on to the next step.
  await freigabe.getByRole('button', { name: 'Freigeben', disabled: false }).focus();
  await seite.keyboard.press('Enter');
  await dialog.getByRole('button', { name: 'Ja' }).waitFor();
  assert.equal(await seite.evaluate(() => document.activeElement?.textContent), 'Ja');
  // As in a window whose closing dialog gives the focus back to nothing.
  await seite.evaluate(() =>
    document.querySelector('dialog[open]').addEventListener('close', () => setTimeout(() => document.activeElement?.blur(), 0), { once: true }),
  );
  await seite.keyboard.press('Enter');
  const ausgabe = seite.locator('#pruef-ausgabe');
  await ausgabe.getByRole('button', { name: 'E-Rechnung erzeugen' }).waitFor();
  await ruhig(seite, { still: 900 });
  assert.deepEqual(
    await seite.evaluate(() => [document.activeElement?.textContent, document.activeElement?.closest('section')?.id]),
    ['E-Rechnung erzeugen', 'pruef-ausgabe'],
  );
  // The attachment makes the original unfit: the page renders page images.
  await ausgabe.getByText(/PDF aus Seitenbildern/).waitFor();
  await ausgabe.getByRole('button', { name: 'E-Rechnung erzeugen' }).click();
  await ausgabe.getByText('Erzeugt', { exact: true }).waitFor({ timeout: 120000 });
  // Locked: no guided check, no findings, no "Neu erkennen".
  assert.equal(await seite.locator('#pruef-check').count(), 0);
  assert.equal(await seite.getByRole('button', { name: 'Neu erkennen' }).count(), 0);
  assert.equal(await seite.locator('fieldset.pruef-gesperrt[disabled]').count(), 1);

  // The hybrid from "/ausgabe/": qpdf, pdfdetach and the Java validator.
  const plan = await wert('AusgabePlanen', id);
  const hybrid = plan.ausgaben.find((a) => a.art === 'zugferd');
  assert.ok(hybrid, 'a ZUGFeRD output');
  const bytes = await seite.evaluate(async ([vid, aid, token]) => {
    const r = await fetch(`/ausgabe/${vid}/${aid}`, { headers: { 'X-Zelto-Token': token } });
    return [...new Uint8Array(await r.arrayBuffer())];
  }, [id, hybrid.id, bruecke.token]);
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-pruef-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
  const datei = join(ordner, hybrid.dateiname);
  await writeFile(datei, Buffer.from(bytes));
  execFileSync('qpdf', ['--check', datei]);
  const anhaenge = execFileSync('pdfdetach', ['-list', datei], { encoding: 'utf8' });
  assert.match(anhaenge, /factur-x\.xml|xrechnung\.xml|zugferd-invoice\.xml/i);
  const pruefer = spawnSync('bash', [join(FRONTEND, '..', 'scripts', 'mustang_pruefen.sh'), '--gueltig', datei], { encoding: 'utf8' });
  if (pruefer.status === 77) t.diagnostic('Java-Prüfer fehlt: Urteil übersprungen');
  else assert.equal(pruefer.status, 0, pruefer.stdout + pruefer.stderr);
});

// A plain invoice as the headless browser prints it.
const RECHNUNG_HTML = `<!doctype html><html lang="de"><meta charset="utf-8"><body style="font-family:sans-serif;font-size:11pt">
<p>Muster Beratung GmbH · Hauptstraße 1 · 10115 Berlin</p>
<p>Kunde Handel KG<br>Marktplatz 5<br>80331 München</p>
<h1>Rechnung Nr. R-2025-100</h1><p>Rechnungsdatum: 03.02.2025 · Leistungsdatum: 03.02.2025</p>
<table><tr><td>1</td><td>Beratung</td><td>1 Stk.</td><td>100,00 EUR</td><td>100,00 EUR</td></tr></table>
<p>Nettobetrag 100,00 EUR · Umsatzsteuer 19 % 19,00 EUR · Bruttobetrag 119,00 EUR</p>
<p>IBAN DE89 3704 0044 0532 0130 00 · USt-IdNr. DE123456789</p></body></html>`;

test('Eine vom Browser gedruckte Rechnung ist tauglich und wird als Original übernommen', { timeout: 180000 }, async (t) => {
  if (!browser) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-druck-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
  const pdf = join(ordner, 'gedruckt.pdf');
  const druck = await browser.newPage();
  await druck.setContent(RECHNUNG_HTML);
  await druck.pdf({ path: pdf, format: 'A4' });
  await druck.close();

  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[pdf]], viewport: { width: 1400, height: 900 } });
  const { wert } = brueckenAufrufe(seite);
  const firma = { name: 'Muster Beratung GmbH', strasse: 'Hauptstraße 1', plz: '10115', ort: 'Berlin', land: 'DE', ustIdNr: 'DE123456789',
    ansprechpartner: 'Erika Muster', telefon: '+49 30 1234567', email: 'rechnung@muster.example' };
  await wert('FirmaSpeichern', firma);
  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;
  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.locator('#pruef-zuordnung').waitFor({ timeout: 60000 });

  // The data of the printed invoice, complete and confirmed, as the user would leave them.
  let { entwurf } = await wert('EntwurfLaden', id);
  const daten = {
    ...entwurf.daten,
    dokumentart: 'rechnung', nummer: 'R-2025-100', datum: '2025-02-03', leistungsdatum: '2025-02-03', waehrung: 'EUR',
    verkaeufer: { ...firma, ustIdNr: 'DE123456789' },
    kaeufer: { name: 'Kunde Handel KG', strasse: 'Marktplatz 5', plz: '80331', ort: 'München', land: 'DE', email: 'einkauf@kunde.example' },
    positionen: [{ nr: '1', beschreibung: 'Beratung', menge: '1', einheit: 'Stk.', einzelpreis: '100', steuersatz: '19', kategorie: 'S', netto: '100' }],
    nachlaesse: [],
    steuern: [{ kategorie: 'S', satz: '19', basis: '100', betrag: '19' }],
    summen: { positionen: '100', netto: '100', steuer: '19', brutto: '119', zahlbetrag: '119' },
    zahlung: { iban: 'DE89370400440532013000', faellig: '2025-03-05' },
    kaeuferreferenz: 'K-1',
  };
  const felder = {};
  for (const k of [...Object.keys(entwurf.felder), 'nummer', 'datum', 'summen.netto', 'summen.steuer', 'summen.brutto', 'summen.zahlbetrag', 'zahlung.iban', 'steuern.0']) {
    felder[k] = { guete: 'sicher', quelle: 'manuell', bestaetigt: true };
  }
  entwurf = (await wert('EntwurfSpeichern', id, entwurf.version, daten, felder)).entwurf;
  const { vorgang } = await wert('VorgangLaden', id);
  await wert('PartnerNeuZuordnen', id, vorgang.version, 'ausgang', 'debitor', { ...daten.kaeufer, istDebitor: true });
  entwurf = (await wert('EntwurfLaden', id)).entwurf;
  const pruefung = await wert('FreigabePruefen', id, 'zugferd', 'en16931');
  assert.equal(pruefung.kann, true, JSON.stringify(pruefung.befunde));
  await wert('Freigeben', id, entwurf.version, 'zugferd', 'en16931', pruefung.befunde.filter((b) => b.stufe === 'warnung').map((b) => b.code));

  // The page: the preflight keeps the original, no page images are rendered.
  await gehe(seite, '#/neu');
  await gehe(seite, `#/neu?vorgang=${id}`);
  const ausgabe = seite.locator('#pruef-ausgabe');
  await ausgabe.getByText('Das Original wird übernommen.').waitFor({ timeout: 60000 });
  assert.equal(await ausgabe.getByRole('button', { name: /Vorschau der Seitenbilder/ }).count(), 0);
  await ausgabe.getByRole('button', { name: 'E-Rechnung erzeugen' }).click();
  await ausgabe.getByText('Erzeugt', { exact: true }).waitFor({ timeout: 120000 });
  const plan = await wert('AusgabePlanen', id);
  assert.equal(plan.ausgaben.find((a) => a.art === 'zugferd')?.darstellung, 'original');
});

test('Öffnen: Vorgang mit Entwurf in einem Aufruf und das Original zugleich, das Original einmal und ohne Entwurf gleich eingelesen; ein verworfener Vorgang zeigt nur sich', { timeout: 120000 }, async (t) => {
  if (!browser) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[HYBRID]] });
  const { wert } = brueckenAufrufe(seite);
  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;
  const anfragen = [];
  seite.on('request', (r) => anfragen.push(new URL(r.url()).pathname));
  const zahl = (pfad) => anfragen.filter((a) => a === pfad).length;

  // The case comes with its draft, in one call; its answer is held back
  // until the original has been asked for: a page that waits for the one
  // before the other never gets there.
  let frei;
  const original = new Promise((r) => {
    frei = r;
  });
  const pruefen = setInterval(() => {
    if (zahl(`/original/${id}`) > 0) frei(true);
  }, 20);
  t.after(() => clearInterval(pruefen));
  const frist = (p) => Promise.race([p, new Promise((r) => setTimeout(() => r(false), 10000))]);
  let zugleich = null;
  // The renderer and its workers (the one that reads and draws, and the one
  // that reads the text layers of longer documents) were started, and warmed
  // up on a document of their own, after the start, as for a user who then
  // picks a file: the case is read on them, no other is started for it.
  const arbeiter = () => seite.workers().filter((w) => w.url().endsWith('/js/pdf-arbeiter.js'));
  for (let i = 0; i < 100 && arbeiter().length === 0; i++) await seite.waitForTimeout(100);
  // The warm-up is over (asked again, the page answers with the same run).
  await seite.evaluate(async () => (await import('/js/lesen.js')).rendererVorbereiten());
  const vorher = arbeiter();
  assert.ok(vorher.length >= 1, 'der Arbeiter läuft schon vor dem ersten Vorgang');
  // What the page asks the renderer's worker: the page model reads each
  // page's text once. The draft's answer is held back until the first page's
  // text has been asked for: a page that reads the original only once it
  // knows the draft is missing never gets there.
  await seite.evaluate(() => {
    globalThis.zeltoArbeit = [];
    const senden = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (daten, ...rest) {
      if (daten?.action) globalThis.zeltoArbeit.push(daten.action);
      return senden.call(this, daten, ...rest);
    };
  });
  const textAnfragen = () => seite.evaluate(() => globalThis.zeltoArbeit.filter((a) => a === 'GetTextContent').length);
  let vorDemEntwurf = null;
  await seite.route('**/rufe/EntwurfLaden', async (route) => {
    if (zugleich === null) zugleich = await frist(original);
    if (vorDemEntwurf === null) {
      vorDemEntwurf = await seite
        .waitForFunction(() => globalThis.zeltoArbeit.includes('GetTextContent'), null, { timeout: 10000 })
        .then(() => true, () => false);
    }
    await route.continue();
  });
  // Recognition's answer carries the case as it stands after the run.
  let nachErkennung = null;
  seite.on('response', async (r) => {
    if (new URL(r.url()).pathname === '/rufe/ErkennungSpeichern') nachErkennung = await r.json();
  });

  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.locator('#pruef-zuordnung').waitFor({ timeout: 60000 });
  await seite.locator('.dokument canvas').first().waitFor({ timeout: 60000 });
  assert.equal(zugleich, true, `nacheinander gefragt: ${anfragen.join(' ')}`);
  assert.equal(vorDemEntwurf, true, 'das Original wird erst nach dem Entwurf eingelesen');
  assert.equal(await textAnfragen(), 2, 'jede der zwei Seiten einmal');
  assert.deepEqual(arbeiter(), vorher, 'gelesen auf dem schon laufenden Arbeiter');
  assert.equal(zahl('/rufe/ZuordnungVorschlagen'), 1);
  // Recognition and the document view read the same load of the original;
  // the draft is made once, and the case after the run is taken from
  // recognition's answer instead of being loaded again: it is the case a
  // reload gives.
  assert.equal(zahl(`/original/${id}`), 1, anfragen.join(' '));
  assert.equal(zahl('/rufe/ErkennungSpeichern'), 1);
  assert.equal(zahl('/rufe/EntwurfLaden'), 1, anfragen.join(' '));
  assert.equal(zahl('/rufe/VorgangLaden'), 0, anfragen.join(' '));
  // The text pieces of the run just stored are those of the model the page
  // sent: they are not asked for back.
  assert.equal(nachErkennung?.neuerLauf, true);
  assert.equal(zahl('/rufe/Textseiten'), 0, anfragen.join(' '));
  assert.deepEqual(nachErkennung?.vorgang, (await wert('VorgangLaden', id)).vorgang);
  assert.equal((await wert('EntwurfLaden', id)).entwurf.version, 1);
  await seite.unroute('**/rufe/EntwurfLaden');

  // A case with a draft: the original, here arriving after the draft, is
  // only shown; no page of it is read again.
  let entwurfDa;
  const entwurfGeantwortet = new Promise((r) => {
    entwurfDa = r;
  });
  const hoerer = (r) => {
    if (new URL(r.url()).pathname === '/rufe/EntwurfLaden') entwurfDa();
  };
  seite.on('response', hoerer);
  await seite.route(`**/original/${id}*`, async (route) => {
    await frist(entwurfGeantwortet);
    await route.continue();
  });
  await gehe(seite, '#/archiv');
  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.locator('#pruef-zuordnung').waitFor({ timeout: 60000 });
  await seite.locator('.dokument canvas').first().waitFor({ timeout: 60000 });
  assert.equal(await textAnfragen(), 2);
  assert.equal(zahl('/rufe/ErkennungSpeichern'), 1);
  assert.equal(zahl('/rufe/Textseiten'), 1);
  await seite.unroute(`**/original/${id}*`);
  seite.off('response', hoerer);

  // A discarded case: its heading and banner only, no recognition, no script error.
  await wert('VorgangVerwerfen', id, 'Doppelt eingegangen');
  await gehe(seite, '#/archiv');
  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.getByRole('heading', { name: `Vorgang ${id} ist verworfen` }).waitFor();
  assert.equal(zahl('/rufe/ErkennungSpeichern'), 1);
  assert.equal(await seite.locator('.dokument').count(), 0);
});

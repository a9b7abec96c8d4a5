// The whole front end in Debian's headless Chromium against the program's
// loopback bridge (`zelto --bruecke`), each test with a fresh data folder:
// routes and the kept token, tenants, the audit page, imports through the
// scripted file dialog, the case dialog, events, the drop overlay, and the
// page outside the program.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, utimes, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserLaeuft, browserStarten, serverStarten } from '../werkzeuge/pruefstand.mjs';
import { textPdf } from './pdf-bau.mjs';

const NUR_IM_FENSTER = 'Nur im Programmfenster verfügbar.';

let browser;
let ablage;

before(async () => {
  browser = await browserStarten();
  ablage = await mkdtemp(join(tmpdir(), 'zelto-e2e-pdf-'));
});

after(async () => {
  await browser?.close();
  if (ablage) await rm(ablage, { recursive: true, force: true });
});

async function pdfDatei(name, text) {
  const pfad = join(ablage, name);
  await writeFile(pfad, textPdf({ seiten: [[{ x: 50, y: 100, text }]] }));
  return pfad;
}

// A bridge, a page on it, and the page's messages; closed after the test.
const mitSeite = (t, { dialoge } = {}) => seiteMitBruecke(t, browser, { dialoge });

const ueberschrift = (seite) => seite.locator('#inhalt h1').first();
const meldungen = (seite) => seite.locator('#meldungen .meldung');

test('Adressen: Bereiche, unbekannte Schlüssel und das Token über Routenwechsel und Neuladen hinweg', async (t) => {
  const { seite } = await mitSeite(t);
  // The token has left the address; the route took its place.
  assert.equal(new URL(seite.url()).hash, '#/neu');
  assert.equal(await seite.title(), 'Neue Rechnung – Zelto');
  assert.equal(await seite.locator('#mandantenwahl button').count(), 0, 'ein Mandant: keine Mandantenwahl');

  const faelle = [
    ['#/archiv?thema=x', 'Archiv – Zelto', 'Archiv'],
    ['#/gibtsnicht', 'Neue Rechnung – Zelto', 'Neue Rechnung'],
    ['#/protokoll', 'Protokoll – Zelto', 'Protokoll'],
    ['#/pruefen', 'E-Rechnung prüfen – Zelto', 'E-Rechnung prüfen'],
    ['#/einstellungen?bereich=mandanten', 'Einstellungen – Zelto', 'Einstellungen · Mandanten'],
  ];
  for (const [adresse, titel, kopf] of faelle) {
    await seite.evaluate((a) => {
      location.hash = a;
    }, adresse);
    await seite.waitForFunction((t) => document.title === t, titel);
    assert.match(await ueberschrift(seite).innerText(), new RegExp(`^${kopf}`), adresse);
    const aktiv = await seite.locator('[data-bereich][aria-current="page"]').getAttribute('data-bereich');
    assert.equal(aktiv, adresse.slice(2).split('?')[0].replace('gibtsnicht', 'neu'), adresse);
  }

  // Calls still carry the token after the route changes and after a reload.
  await seite.evaluate(() => {
    location.hash = '#/archiv';
  });
  await seite.getByText('Noch keine Vorgänge.', { exact: false }).waitFor();
  await seite.reload();
  await seite.getByText('Noch keine Vorgänge.', { exact: false }).waitFor();
  assert.equal(await seite.locator('.tabellenfuss').innerText(), '0 Vorgänge');

  // F1 opens the help for the context; Escape leads back.
  await seite.keyboard.press('F1');
  await seite.waitForFunction(() => location.hash.startsWith('#/hilfe?'));
  const hilfe = new URLSearchParams(new URL(seite.url()).hash.split('?')[1]);
  assert.equal(hilfe.get('kontext'), 'archiv');
  await seite.keyboard.press('Escape');
  await seite.waitForFunction(() => location.hash === '#/archiv');
});

test('Mandanten: Karte, Knopf und Dialog mit zwei Mandanten, Wechsel ohne Startvideo', async (t) => {
  const { seite } = await mitSeite(t);
  await seite.evaluate(() => {
    location.hash = '#/einstellungen?bereich=mandanten';
  });
  await seite.getByLabel('Name der Firma').fill('  Firma   Zwei ');
  await seite.getByRole('button', { name: 'Anlegen' }).click();
  const frage = seite.getByRole('dialog', { name: 'Mandant angelegt' });
  await frage.getByText('Mandant „Firma Zwei“ angelegt. Jetzt dorthin wechseln und die Unternehmensdaten eintragen?').waitFor();
  await frage.getByRole('button', { name: 'Nein' }).click();
  await meldungen(seite).filter({ hasText: 'Mandant „Firma Zwei“ angelegt.' }).waitFor();

  // The header now offers the choice and the title names the tenant.
  const knopf = seite.getByRole('button', { name: 'Mandant: Mandant 1 – wechseln' });
  await knopf.waitFor();
  await seite.evaluate(() => {
    location.hash = '#/neu';
  });
  await seite.waitForFunction(() => document.title === 'Neue Rechnung – Zelto · Mandant 1');

  await knopf.click();
  const dialog = seite.getByRole('dialog', { name: 'Mandant wechseln' });
  await dialog.getByText('Jeder Mandant hat eigene Daten', { exact: false }).waitFor();
  const zeilen = dialog.locator('.mandant-zeile');
  assert.equal(await zeilen.count(), 2);
  assert.match(await zeilen.nth(0).innerText(), /Aktiv\s+Mandant 1/);
  assert.match(await zeilen.nth(1).innerText(), /Nr\. 2\s+Firma Zwei\s+Wechseln/);
  assert.equal(await dialog.getByRole('link', { name: 'Mandanten verwalten …' }).getAttribute('href'), '#/einstellungen?bereich=mandanten');

  // A message while the dialog is open shows inside it.
  await seite.evaluate(async () => {
    const { meldung } = await import('/js/meldung.js');
    meldung('Im Dialog');
  });
  assert.equal(await dialog.locator('.meldung', { hasText: 'Im Dialog' }).count(), 1);

  await zeilen.nth(1).getByRole('button', { name: 'Wechseln' }).click();
  await meldungen(seite).filter({ hasText: 'Gewechselt zu „Firma Zwei“.' }).waitFor();
  await seite.waitForEvent('load');
  await seite.getByRole('button', { name: 'Mandant: Firma Zwei – wechseln' }).waitFor();
  assert.equal(await seite.evaluate(() => sessionStorage.getItem('zelto-start-gezeigt')), '1');
  await seite.waitForFunction(() => document.title === 'Neue Rechnung – Zelto · Firma Zwei');
});

test('Meldungen: keine Stapel gleicher Texte, lange gekürzt mit ganzem Text auf Wunsch, nie über dem Schreibfehler-Band', async (t) => {
  const { seite } = await mitSeite(t);
  const name = `${'Rechnung-'.repeat(1200)}.pdf`;
  const unterkante = await seite.evaluate(async (name) => {
    const { meldung } = await import('/js/meldung.js');
    const { statusbandZeigen } = await import('/js/app.js');
    statusbandZeigen({ schreibfehler: 'Der Datenträger ist voll; die Daten wurden nicht gespeichert.' });
    for (let i = 0; i < 3; i++) meldung('Gespeichert.', 'ok');
    for (let i = 0; i < 25; i++) meldung(`Datei ${i} importiert – Vorgang ${i} angelegt.`, 'ok');
    meldung(`Importiert: ${name}`, 'ok');
    return document.getElementById('statusband').getBoundingClientRect().bottom;
  }, name);
  assert.ok(unterkante > 0, 'das Band fehlt');
  assert.ok((await meldungen(seite).filter({ hasText: 'Gespeichert.' }).count()) <= 1, 'gleiche Meldungen gestapelt');
  const oben = await meldungen(seite).evaluateAll((m) => Math.min(...m.map((e) => e.getBoundingClientRect().top)));
  assert.ok(oben >= unterkante, `Meldung über dem Band (${oben} < ${unterkante})`);
  const lang = meldungen(seite).filter({ hasText: 'Importiert: Rechnung-' });
  assert.ok((await lang.innerText()).length < 400, 'der lange Name steht ganz da');
  const rand = await lang.evaluate((e) => e.scrollWidth <= e.clientWidth + 1);
  assert.ok(rand, 'der Name läuft rechts aus der Meldung');
  await lang.getByRole('button', { name: 'Ganzen Text zeigen' }).click();
  assert.ok((await lang.innerText()).includes(name), 'der ganze Text fehlt');
});

test('Protokoll: Einträge, Filter und die Prüfung der Kette', async (t) => {
  const { seite } = await mitSeite(t);
  // Creating a tenant writes the first entry of this data area.
  await seite.evaluate(async () => {
    const { rufe } = await import('/js/api.js');
    await rufe('MandantAnlegen', 'Zweite GmbH');
  });
  await seite.evaluate(() => {
    location.hash = '#/protokoll';
  });
  const zeile = seite.locator('tbody tr').first();
  await zeile.getByText('Mandant angelegt').waitFor();
  const zellen = await zeile.locator('td').allInnerTexts();
  assert.match(zellen[0], /^\d\d\.\d\d\.\d{4}, \d\d:\d\d$/);
  assert.equal(zellen[2], 'System');
  assert.match(zellen[3], /Mandant: 2/);
  assert.match(zellen[3], /Name: Zweite GmbH/);
  assert.equal(zellen[4], '1');

  await seite.getByRole('button', { name: 'Protokoll prüfen' }).click();
  await seite.getByText('Protokoll geprüft: 1 Einträge, lückenlos und unverändert.').waitFor();

  await seite.getByRole('button', { name: 'Archiv', exact: true }).click();
  await seite.getByText('Noch keine Einträge.').waitFor();
  assert.equal(await seite.getByRole('button', { name: 'Archiv', exact: true }).getAttribute('aria-pressed'), 'true');
  // The filter stays between visits.
  await seite.evaluate(() => {
    location.hash = '#/neu';
  });
  await seite.evaluate(() => {
    location.hash = '#/protokoll';
  });
  await seite.getByText('Noch keine Einträge.').waitFor();
  assert.equal(await seite.getByRole('button', { name: 'Archiv', exact: true }).getAttribute('aria-pressed'), 'true');
});

test('Import über den Dateidialog: Archivliste, Fußzeile, Vorgangsdialog, Original über den Asset-Pfad', async (t) => {
  const a = await pdfDatei('Rechnung A.pdf', 'Rechnung A');
  const b = await pdfDatei('rechnung-b.PDF', 'Rechnung B');
  const c = await pdfDatei('rechnung-c.pdf', 'Rechnung C');
  const { bruecke, seite } = await mitSeite(t, { dialoge: [[a, b], '', [a], [c]] });
  await seite.evaluate(() => {
    location.hash = '#/archiv';
  });
  await seite.getByText('Noch keine Vorgänge.', { exact: false }).waitFor();

  await seite.getByRole('button', { name: 'PDF importieren' }).click();
  const karte = seite.getByRole('region', { name: 'Ergebnis des Imports' });
  await karte.getByText('Import: 2 von 2 Dateien neu archiviert').waitFor();
  assert.deepEqual(await karte.locator('.chip').allInnerTexts(), ['Rechnung A.pdf', 'rechnung-b.PDF']);
  assert.equal(await seite.locator('tbody tr').count(), 2);
  await seite.locator('.tabellenfuss', { hasText: '2 Vorgänge' }).waitFor();
  // Newest first.
  assert.match(await seite.locator('tbody tr').first().innerText(), /rechnung-b\.PDF/);

  // Cancelled dialog: nothing happens.
  await seite.getByRole('button', { name: 'PDF importieren' }).click();
  await seite.waitForTimeout(300);
  await karte.getByText('Import: 2 von 2 Dateien neu archiviert').waitFor();

  // The same file again counts 0 new and is shown as known.
  await seite.getByRole('button', { name: 'PDF importieren' }).click();
  await karte.getByText('Import: 0 von 1 Datei neu archiviert').waitFor();
  assert.equal(await karte.locator('.chip--info').count(), 1);

  // Typing quickly loads the list once, after the last key stroke. Only the
  // loads with a search text count: the reload after the import above asks
  // with an empty one, and its request may still be reported after this point.
  const suchen = [];
  const zaehlen = (r) => {
    if (!r.url().endsWith('/rufe/VorgaengeListe')) return;
    const [text] = r.postDataJSON() ?? [];
    if (text) suchen.push(text);
  };
  seite.on('request', zaehlen);
  // The keystrokes are typed inside the page in one go: on a loaded machine
  // the gaps between keys sent from outside can outlast the delay, and each
  // such pause rightly loads the list.
  await seite.getByRole('searchbox', { name: 'Suchen' }).evaluate((feld) => {
    for (const zeichen of 'Rechnung A') {
      feld.value += zeichen;
      feld.dispatchEvent(new InputEvent('input', { bubbles: true, data: zeichen, inputType: 'insertText' }));
    }
  });
  await seite.locator('.tabellenfuss', { hasText: /^1 Vorgang$/ }).waitFor();
  await seite.waitForTimeout(400);
  seite.off('request', zaehlen);
  assert.deepEqual(suchen, ['Rechnung A']);

  // The row holds the partner's link and the original's seal.
  await seite.locator('tbody tr').first().locator('.siegel.siegel--keine').waitFor();
  await seite.locator('tbody tr').first().getByRole('button').first().click();
  const dialog = seite.getByRole('dialog', { name: /^Vorgang \d+$/ });
  await dialog.getByText('Originaldatei').waitFor();
  const werte = await dialog.locator('dl.werte').innerText();
  assert.match(werte, /Originaldatei\s+Rechnung A\.pdf/);
  assert.match(werte, /SHA-256\s+[0-9a-f]{64}/);
  assert.match(werte, /Partner\s+noch nicht zugeordnet/);
  assert.equal(await dialog.getByRole('link', { name: 'Auslesen und bearbeiten' }).count(), 1);
  await dialog.locator('.protokoll-liste').getByText('Vorgang angelegt').waitFor();
  await dialog.getByRole('button', { name: 'Schließen' }).click();
  // The dialog leaves the page on its "close" event, which comes a task later.
  await seite.waitForFunction(() => document.querySelectorAll('dialog').length === 0);

  // A file in the archive folder without its entry is one deviation.
  const verwaist = join(bruecke.datenordner, 'Zelto', 'archiv', 'ff');
  await mkdir(verwaist, { recursive: true });
  await writeFile(join(verwaist, `${'f'.repeat(64)}.pdf`), '%PDF-1.4');
  await seite.getByRole('button', { name: 'Archiv prüfen' }).click();
  const abweichungen = seite.getByRole('region', { name: 'Abweichungen im Archiv' });
  await abweichungen.getByText('Archiv geprüft: 1 Abweichung', { exact: true }).waitFor();
  assert.equal(await abweichungen.locator('.chip--warn', { hasText: 'Datei ohne Eintrag' }).count(), 1);

  // The reading module fetches the original with the kept token.
  const seiten = await seite.evaluate(async () => {
    const lesen = await import('/js/lesen.js');
    const dok = await lesen.dokumentLaden(1);
    const n = dok.numPages;
    await dok.destroy();
    return n;
  });
  assert.equal(seiten, 1);

  // One new file through the overview opens its case.
  const gerufen = [];
  const rufZaehlen = (r) => {
    const pfad = new URL(r.url()).pathname;
    if (pfad.startsWith('/rufe/')) gerufen.push(pfad.slice('/rufe/'.length));
  };
  seite.on('request', rufZaehlen);
  await seite.evaluate(() => {
    location.hash = '#/neu';
  });
  await seite.getByRole('button', { name: 'PDF auswählen …' }).click();
  await seite.waitForFunction(() => /^#\/neu\?vorgang=3$/.test(location.hash));
  await meldungen(seite).filter({ hasText: '1 von 1 Datei neu archiviert.' }).waitFor();
  // The case page recognises the new original and shows its cards. The case
  // it has just imported has no draft: neither the draft nor the case is asked
  // for before recognition, whose answer brings the case.
  await seite.locator('#pruef-zuordnung').waitFor({ timeout: 60_000 });
  const bisErkannt = gerufen.splice(0);
  assert.ok(bisErkannt.includes('ErkennungSpeichern'), bisErkannt.join(' '));
  assert.deepEqual(bisErkannt.filter((n) => n === 'EntwurfLaden' || n === 'VorgangLaden'), []);
  // Nor are the text pieces of the page model it has just sent.
  assert.ok(!bisErkannt.includes('Textseiten'), bisErkannt.join(' '));
  // Opened again, the case is loaded with its draft, and not recognised again.
  await seite.evaluate(() => {
    location.hash = '#/neu';
  });
  await seite.locator('#inhalt h1', { hasText: 'Neue Rechnung' }).waitFor();
  await seite.evaluate(() => {
    location.hash = '#/neu?vorgang=3';
  });
  await seite.locator('#pruef-zuordnung').waitFor();
  seite.off('request', rufZaehlen);
  assert.ok(gerufen.includes('EntwurfLaden'), gerufen.join(' '));
  assert.ok(!gerufen.includes('ErkennungSpeichern'), gerufen.join(' '));
});

test('Ereignisse: Import aus dem überwachten Ordner erscheint als Meldung', async (t) => {
  const ordner = await mkdtemp(join(tmpdir(), 'zelto-e2e-ordner-'));
  t.after(() => rm(ordner, { recursive: true, force: true }));
  const { seite } = await mitSeite(t);
  await seite.evaluate(async (o) => {
    const { rufe } = await import('/js/api.js');
    const r = await rufe('ImportEinstellungSpeichern', { ordnerAktiv: true, ordner: o });
    if (r?.felder) throw new Error(JSON.stringify(r));
  }, ordner);
  const pdf = join(ordner, 'eingang.pdf');
  await writeFile(pdf, textPdf({ seiten: [[{ x: 50, y: 100, text: 'Aus dem Ordner' }]] }));
  const alt = new Date(Date.now() - 60_000);
  await utimes(pdf, alt, alt);
  await meldungen(seite).filter({ hasText: 'Überwachter Ordner: 1 von 1 PDF übernommen.' }).waitFor({ timeout: 20_000 });
  // The overview was drawn again and lists the case.
  await seite.locator('tbody tr', { hasText: 'eingang.pdf' }).waitFor();
});

test('Ablegen: Overlay mit den Texten des Bereichs; im Browser wird nichts übernommen', async (t) => {
  // A dialog script (even an empty one) gives the bridge file dialogs; the
  // overlay belongs to that mode only.
  const { seite } = await mitSeite(t, { dialoge: [] });
  const ziehen = async (art) => {
    const daten = await seite.evaluateHandle(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(['%PDF-1.4'], 'a.pdf', { type: 'application/pdf' }));
      return dt;
    });
    await seite.dispatchEvent('#inhalt', art, { dataTransfer: daten });
  };
  const overlay = seite.locator('#ablage');
  await ziehen('dragenter');
  await overlay.getByText('PDF-Rechnungen hier ablegen').waitFor();
  await overlay.getByText('Die Originale werden unverändert archiviert.').waitFor();
  await ziehen('dragleave');
  assert.equal(await overlay.isHidden(), true);

  await seite.evaluate(() => {
    location.hash = '#/pruefen';
  });
  await seite.waitForFunction(() => document.title === 'E-Rechnung prüfen – Zelto');
  await ziehen('dragenter');
  await overlay.getByText('E-Rechnung hier ablegen').waitFor();
  await overlay.getByText('Sie wird nur geprüft – nichts wird gespeichert.').waitFor();
  await ziehen('drop');
  assert.equal(await overlay.isHidden(), true);
  await meldungen(seite).filter({ hasText: NUR_IM_FENSTER }).waitFor();

  // What the window reports after a drop: refused files as warnings, one
  // file taken opens its case.
  await seite.evaluate(async () => {
    const { importiert } = await import('/js/app.js');
    importiert({
      weg: 'ablegen',
      meldungen: [
        { datei: 'notiz.txt', ok: false, neu: false, text: 'Keine PDF-Datei – nicht importiert.' },
        { datei: 'r.pdf', ok: true, neu: true, vorgangId: 5, text: 'Unverändert archiviert als Vorgang 5.' },
      ],
    });
  });
  await meldungen(seite).filter({ hasText: 'notiz.txt: Keine PDF-Datei – nicht importiert.' }).waitFor();
  await meldungen(seite).filter({ hasText: '1 von 1 Datei neu archiviert.' }).waitFor();
  await seite.waitForFunction(() => location.hash === '#/neu?vorgang=5');
  // From the watched folder: PDFs counted, each file not taken named with its reason.
  await seite.evaluate(async () => {
    const { importiert } = await import('/js/app.js');
    importiert({
      weg: 'ordner',
      meldungen: [
        { datei: 'kaputt.pdf', ok: false, neu: false, text: 'Die Datei ist keine PDF-Datei.' },
        { datei: 'liste.csv', ok: false, neu: false, text: 'Keine PDF-Datei – nicht importiert. Die Datei bleibt im Ordner.' },
        { datei: 's.pdf', ok: true, neu: true, vorgangId: 6, text: 'Unverändert archiviert als Vorgang 6.' },
      ],
    });
  });
  await meldungen(seite).filter({ hasText: 'Überwachter Ordner: 1 von 2 PDF übernommen.' }).waitFor();
  await meldungen(seite).filter({ hasText: 'Überwachter Ordner – kaputt.pdf: Die Datei ist keine PDF-Datei.' }).waitFor();
  await meldungen(seite).filter({ hasText: 'Überwachter Ordner – liste.csv: Keine PDF-Datei' }).waitFor();
});

test('Außerhalb des Programms: die Seite zeigt sich, jeder Aufruf scheitert mit einem Satz', async (t) => {
  browserLaeuft(browser);
  const server = await serverStarten();
  let seite = null;
  t.after(async () => {
    await seite?.close().catch(() => {});
    await server.schliessen();
  });
  seite = await browser.newPage();
  await seite.goto(`${server.adresse}index.html#/archiv`);
  await seite.waitForFunction(() => !document.body.classList.contains('startet'));
  await seite.locator('tbody td', { hasText: NUR_IM_FENSTER }).waitFor();
  const fehler = await seite.evaluate(async () => {
    const { rufe } = await import('/js/api.js');
    try {
      await rufe('Status');
      return null;
    } catch (e) {
      return e instanceof Error ? e.message : 'kein Error';
    }
  });
  assert.equal(fehler, NUR_IM_FENSTER);
});

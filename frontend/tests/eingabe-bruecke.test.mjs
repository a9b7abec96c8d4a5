// What a bookkeeper types on the case page stays theirs, in Chromium against
// the program's loopback bridge: typing with pauses (a save runs in between)
// and Tab at once after typing never move the typing into another field nor
// the focus onto a step's button; the guided check keeps its item until the
// user moves on; an entry that does not parse stays as typed, marked, and
// blocks the release; a partner made from the case starts from the corrected
// values; the document's text pieces are assigned by keyboard; the focus
// after a saved setting and at the end of the Tab order.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { brueckenAufrufe, gehe, ruhig, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten } from '../werkzeuge/pruefstand.mjs';
import { textPdf } from './pdf-bau.mjs';

let browser;
let ablage;

before(async () => {
  browser = await browserStarten();
  ablage = await mkdtemp(join(tmpdir(), 'zelto-eingabe-'));
});

after(async () => {
  await browser?.close();
  if (ablage) await rm(ablage, { recursive: true, force: true });
});

// Where the focus is: tag, id, classes and text, "body" for the page.
const fokus = (seite) =>
  seite.evaluate(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return { art: 'body' };
    return { art: a.tagName, id: a.id, primaer: a.classList.contains('knopf--primaer'), text: (a.textContent || '').trim().slice(0, 60), karte: a.closest('section')?.id ?? '' };
  });

const ZEILEN = [
  { x: 50, y: 80, text: 'Teehaus Berg, Lindenweg 3, 39104 Magdeburg' },
  { x: 50, y: 100, text: 'Rechnung Nr. 2026-17 vom 05.03.2026' },
  { x: 50, y: 120, text: 'Tee 10,00 EUR zzgl. 19 % USt 1,90 EUR, gesamt 11,90 EUR' },
  { x: 50, y: 140, text: 'Bestellung B-4711' },
];

test('Tippen mit Pausen und Tab sofort danach, ungültige Eingaben, Partner aus korrigierten Angaben, Textstellen per Tastatur', { timeout: 300000 }, async (t) => {
  const pdf = join(ablage, 'beleg.pdf');
  await writeFile(pdf, textPdf({ seiten: [ZEILEN] }));
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[pdf]] });
  const { wert } = brueckenAufrufe(seite);
  const [m] = await wert('PDFImportieren');
  const id = m.vorgangId;
  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.locator('#pruef-zuordnung').waitFor({ timeout: 90000 });
  await ruhig(seite, { still: 900 });
  await seite.locator('#pruef-check').waitFor({ timeout: 60000 });
  const daten = async () => (await wert('EntwurfLaden', id)).entwurf.daten;
  const vorher = await daten();

  // 1. A data field: typing with a pause in which the save runs, then Tab at
  // once. The typing stays in its field; the focus goes to the next field,
  // never to the step's button ("Zuordnung übernehmen").
  const bestellung = seite.locator('[id="f-bestellnummer"]');
  await bestellung.click();
  await bestellung.fill('');
  await seite.keyboard.type('PO-', { delay: 40 });
  await seite.waitForTimeout(1500);
  await seite.keyboard.type('88', { delay: 40 });
  await seite.keyboard.press('Tab');
  await seite.waitForTimeout(100);
  let f = await fokus(seite);
  await ruhig(seite, { still: 900 });
  const nachTab = await fokus(seite);
  for (const x of [f, nachTab]) {
    assert.notEqual(x.art, 'body', 'der Fokus fiel auf die Seite');
    assert.equal(x.primaer, false, `der Fokus liegt auf dem Schrittknopf „${x.text}“`);
    assert.notEqual(x.karte, 'pruef-zuordnung');
  }
  assert.equal(nachTab.id, f.id, 'die Speicherung hat den Fokus verschoben');
  let d = await daten();
  assert.equal(d.bestellnummer, 'PO-88');
  assert.deepEqual(d.verkaeufer, vorher.verkaeufer);

  // 2. The guided check (the invoice number to confirm): a pause in the
  // typing saves nothing half-typed; the item stays, the rest of the typing
  // reaches the same field; Enter saves and moves on.
  const wahl = seite.locator('#pruef-check details summary');
  if (!(await seite.locator('[id="c-nummer"]').count()) && (await wahl.count())) {
    await wahl.click();
    await seite.locator('#pruef-check details a', { hasText: /^Rechnungsnummer$/ }).click();
  }
  const gefuehrt = seite.locator('[id="c-nummer"]');
  await gefuehrt.waitFor();
  const nummer = await gefuehrt.inputValue();
  await gefuehrt.click();
  await gefuehrt.press('End');
  await seite.keyboard.type('-P', { delay: 40 });
  await seite.waitForTimeout(1800);
  await seite.keyboard.type('Q', { delay: 40 });
  await ruhig(seite, { still: 900 });
  f = await fokus(seite);
  assert.equal(f.id, 'c-nummer', `die Eingabe sprang nach ${JSON.stringify(f)}`);
  assert.equal(await gefuehrt.inputValue(), `${nummer}-PQ`);
  await seite.keyboard.press('Enter');
  await gefuehrt.waitFor({ state: 'detached' });
  await ruhig(seite, { still: 900 });
  d = await daten();
  assert.equal(d.nummer, `${nummer}-PQ`);
  assert.deepEqual(d.verkaeufer, vorher.verkaeufer);
  assert.deepEqual(d.summen, vorher.summen);
  f = await fokus(seite);
  assert.equal(f.karte, 'pruef-check', `nach Enter liegt der Fokus auf ${JSON.stringify(f)}`);
  assert.equal((await wert('EntwurfLaden', id)).entwurf.felder.nummer?.bestaetigt, true);

  // 3. The direction chosen, then the seller corrected: the card's new
  // partner and the dialog start from the corrected values.
  const zuordnung = seite.locator('#pruef-zuordnung');
  await zuordnung.getByRole('radio', { name: /^Eingangsrechnung/ }).check();
  await ruhig(seite, { still: 900 });
  const name = seite.locator('[id="f-verkaeufer.name"]');
  await name.fill('Teehaus Berg & Söhne');
  await seite.locator('[id="f-verkaeufer.strasse"]').fill('Am Markt 1');
  await seite.locator('[id="f-verkaeufer.strasse"]').press('Tab');
  await ruhig(seite, { still: 900 });
  await zuordnung.getByRole('radio', { name: /^Neu anlegen: Teehaus Berg & Söhne/ }).check({ timeout: 15000 });
  await zuordnung.getByRole('button', { name: 'Zuordnung übernehmen' }).click();
  const formular = seite.locator('dialog[open]');
  await formular.locator('#pf-name').waitFor();
  assert.equal(await formular.locator('#pf-name').inputValue(), 'Teehaus Berg & Söhne');
  assert.equal(await formular.locator('#pf-strasse').inputValue(), 'Am Markt 1');
  await formular.getByRole('button', { name: 'Partner anlegen' }).click();
  await zuordnung.getByText('Zugeordnet').waitFor({ timeout: 30000 });
  const freigabe = seite.locator('#pruef-freigabe');
  await freigabe.getByRole('button', { name: 'Freigeben' }).waitFor({ timeout: 30000 });
  await ruhig(seite, { still: 900 });

  // 4. Entries that do not parse stay as typed, marked, with a finding that
  // blocks the release; nothing else is stored in their place.
  const gespeichert = await daten();
  const fehlerZahl = async () => Number(/(\d+) Fehler/.exec(await freigabe.locator('h2').innerText())?.[1] ?? 0);
  const fehlerVorher = await fehlerZahl();
  const rabatte = seite.locator('[id="f-summen.nachlaesse"]');
  await rabatte.click();
  await rabatte.fill('');
  await seite.keyboard.type('1.234,5x', { delay: 60 });
  await seite.keyboard.press('Tab');
  const leistung = seite.locator('[id="f-leistungsdatum"]');
  await leistung.fill('31.02.2025');
  await leistung.press('Tab');
  await ruhig(seite, { still: 900 });
  for (const [feld, text, satz] of [
    [rabatte, '1.234,5x', /Bitte eine Zahl eingeben/],
    [leistung, '31.02.2025', /Dieses Datum gibt es nicht\./],
  ]) {
    assert.equal(await feld.inputValue(), text);
    assert.equal(await feld.getAttribute('aria-invalid'), 'true');
    const rahmen = feld.locator('xpath=..');
    assert.match(await rahmen.locator('.feldfehler').innerText(), satz);
    assert.match(await rahmen.locator('.feld-name').innerText(), /Ungültige Eingabe/);
  }
  d = await daten();
  assert.equal(d.summen.nachlaesse ?? '', gespeichert.summen.nachlaesse ?? '', 'ein Teil der Eingabe wurde gespeichert');
  assert.equal(d.leistungsdatum ?? '', gespeichert.leistungsdatum ?? '');
  assert.equal(await freigabe.getByRole('button', { name: 'Freigeben' }).isDisabled(), true);
  assert.equal(await fehlerZahl(), fehlerVorher + 2, 'jede ungültige Eingabe zählt als Fehler der Freigabe');
  assert.match(await freigabe.innerText(), /Summe Rabatte: „1\.234,5x“ wurde nicht übernommen/);
  assert.match(await freigabe.innerText(), /„31\.02\.2025“ wurde nicht übernommen/);
  // Corrected, the marks and the finding go.
  await rabatte.fill('0');
  await rabatte.press('Tab');
  await leistung.fill('');
  await leistung.press('Tab');
  await ruhig(seite, { still: 900 });
  assert.equal(await rabatte.getAttribute('aria-invalid'), null);
  assert.doesNotMatch(await freigabe.innerText(), /wurde nicht übernommen/);
  assert.equal(await fehlerZahl(), fehlerVorher);

  // 5. The document's text pieces by keyboard: a list in reading order,
  // Enter opens "Wohin gehört das?", a suggestion assigns the text.
  // An empty field focused last waits for a place; Escape in the document ends that.
  await seite.locator('.dokument-flaeche').focus();
  await seite.keyboard.press('Escape');
  const stellen = seite.locator('.dokument-textstellen');
  await stellen.locator('summary').focus();
  await seite.keyboard.press('Enter');
  const liste = stellen.locator('.dokument-textstelle');
  assert.match(await liste.first().innerText(), /Teehaus Berg/);
  await liste.first().focus();
  await seite.keyboard.press('ArrowDown');
  await seite.keyboard.press('ArrowDown');
  await seite.keyboard.press('ArrowDown');
  f = await fokus(seite);
  assert.match(f.text, /Bestellung B-4711/);
  await seite.keyboard.press('Enter');
  const wohin = seite.locator('.dokument-popover[data-art="wohin"]');
  await wohin.waitFor();
  const auswahl = wohin.locator('select');
  await auswahl.selectOption('bestellnummer');
  await auswahl.press('Enter');
  await wohin.waitFor({ state: 'detached' });
  await ruhig(seite, { still: 900 });
  assert.match((await daten()).bestellnummer, /B-4711/);
  f = await fokus(seite);
  assert.equal(f.art, 'BUTTON');
  assert.match(f.text, /Bestellung B-4711/, 'der Fokus kehrt in die Liste zurück');
  // The "⌖" buttons are named by their field and out of the Tab order.
  const ziel = seite.locator('[data-fokus="ziel:bestellnummer"]');
  assert.match(await ziel.getAttribute('aria-label'), /Bestellnummer/);
  assert.equal(await ziel.getAttribute('tabindex'), '-1');
});

test('Nach „Speichern“ bleibt der Fokus am Knopf; Tab nach dem letzten Bedienelement geht zum ersten', { timeout: 120000 }, async (t) => {
  const { seite } = await seiteMitBruecke(t, browser);
  await gehe(seite, '#/einstellungen');
  const knopf = seite.getByRole('button', { name: 'Unternehmensdaten speichern' });
  await seite.locator('#fi-name').fill('Muster GmbH');
  await knopf.focus();
  await seite.keyboard.press('Enter');
  await seite.locator('.meldung', { hasText: 'Unternehmensdaten gespeichert.' }).waitFor();
  await ruhig(seite);
  let f = await fokus(seite);
  assert.equal(f.text, 'Unternehmensdaten speichern', `Fokus nach dem Speichern: ${JSON.stringify(f)}`);
  // A name beyond its bound marks its field and takes the focus there.
  await seite.locator('#fi-name').fill('x'.repeat(201));
  await knopf.click();
  await seite.waitForFunction(() => document.getElementById('fi-name')?.getAttribute('aria-invalid') === 'true');
  assert.equal((await fokus(seite)).id, 'fi-name');
  assert.match(await seite.locator('#fi-name-fehler').innerText(), /höchstens 200 Zeichen/);
  // The end of the Tab order leads round to the beginning.
  await seite.evaluate(() => {
    const alle = [...document.querySelectorAll('button, a[href], input, select, textarea')].filter((e) => !e.disabled && e.getClientRects().length && e.tabIndex >= 0 && !e.closest('[inert]'));
    alle.at(-1).focus();
  });
  await seite.keyboard.press('Tab');
  f = await fokus(seite);
  assert.notEqual(f.art, 'body');
  assert.notEqual(f.art, 'SPAN', 'der Fokus blieb am Rand');
});

// What the page shows is what is stored, the keyboard stays where the user
// is, and the log records decisions. One fresh case, walked by keyboard with
// pauses as a bookkeeper types.
test('Gespeichert ist, was die Seite zeigt; der Fokus bleibt beim Benutzer; das Protokoll hält Entscheidungen fest', { timeout: 300000 }, async (t) => {
  const pdf = join(ablage, 'beleg-zwei.pdf');
  await writeFile(pdf, textPdf({ seiten: [ZEILEN.map((z) => ({ ...z, text: z.text.replace('2026-17', '2026-18') }))] }));
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[pdf]] });
  const { wert } = brueckenAufrufe(seite);
  const [m] = await wert('PDFImportieren');
  const id = m.vorgangId;
  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.locator('#pruef-zuordnung').waitFor({ timeout: 90000 });
  await ruhig(seite, { still: 900 });
  const daten = async () => (await wert('EntwurfLaden', id)).entwurf.daten;
  const zuordnung = seite.locator('#pruef-zuordnung');
  // In view: below the fixed header, above the bottom edge.
  const imBlick = () =>
    seite.evaluate(() => {
      const r = document.activeElement.getBoundingClientRect();
      const kopf = document.querySelector('header.kopf')?.getBoundingClientRect().bottom ?? 0;
      return r.top >= kopf - 1 && r.bottom <= innerHeight + 1;
    });

  // 1. Every field of the page has a name a screen reader reads.
  const ohneNamen = await seite.evaluate(() =>
    [...document.querySelectorAll('#inhalt input:not([type=hidden]), #inhalt select, #inhalt textarea')]
      .filter((e) => !(e.labels?.length || e.getAttribute('aria-label') || e.getAttribute('aria-labelledby') || e.title))
      .map((e) => e.id || e.name || e.outerHTML.slice(0, 60)),
  );
  assert.deepEqual(ohneNamen, []);

  // 2. A radio group: ArrowDown chooses the next direction; the redraw keeps
  // the focus on it, so that Space does not switch back.
  const ausgang = zuordnung.getByRole('radio', { name: /^Ausgangsrechnung/ });
  const eingang = zuordnung.getByRole('radio', { name: /^Eingangsrechnung/ });
  await ausgang.focus();
  await seite.keyboard.press('ArrowDown');
  await ruhig(seite, { still: 900 });
  assert.equal(await eingang.isChecked(), true);
  assert.equal(await eingang.evaluate((e) => e === document.activeElement), true, `Fokus: ${JSON.stringify(await fokus(seite))}`);
  await seite.keyboard.press('Space');
  await ruhig(seite, { still: 900 });
  assert.equal(await eingang.isChecked(), true, 'Leertaste hat die Richtung zurückgestellt');

  // 3. Typing with pauses in the seller's name, then Tab: one audit entry,
  // from the name before to the name after, none of a half-typed name.
  const name = seite.locator('[id="f-verkaeufer.name"]');
  const vorher = (await daten()).verkaeufer?.name ?? '';
  await name.click();
  await name.press('End');
  for (const teil of [' und', ' Bü', 'rotechnik']) {
    await seite.keyboard.type(teil, { delay: 60 });
    await seite.waitForTimeout(1500);
  }
  await seite.keyboard.press('Tab');
  await ruhig(seite, { still: 900 });
  const nachher = `${vorher} und Bürotechnik`;
  assert.equal((await daten()).verkaeufer.name, nachher);
  const namensEintraege = (await wert('VorgangLaden', id)).protokoll
    .filter((e) => e.aktion === 'daten_geaendert' && e.details?.aenderungen?.['verkaeufer.name'])
    .map((e) => e.details.aenderungen['verkaeufer.name']);
  assert.equal(namensEintraege.length, 1, JSON.stringify(namensEintraege));
  const [a] = namensEintraege;
  assert.deepEqual(Array.isArray(a) ? a : [a.vorher, a.nachher], [vorher, nachher]);

  // 4. The guided check: Tab right after typing reaches its button and the
  // save that follows leaves the focus there.
  const wahl = seite.locator('#pruef-check details summary');
  if (!(await seite.locator('[id="c-nummer"]').count()) && (await wahl.count())) {
    await wahl.click();
    await seite.locator('#pruef-check details a', { hasText: /^Rechnungsnummer$/ }).click();
  }
  const gefuehrt = seite.locator('[id="c-nummer"]');
  await gefuehrt.waitFor();
  await gefuehrt.click();
  await gefuehrt.press('End');
  await seite.keyboard.type('1', { delay: 40 });
  await seite.keyboard.press('Tab');
  await ruhig(seite, { still: 900 });
  let f = await fokus(seite);
  assert.equal(f.karte, 'pruef-check', JSON.stringify(f));
  assert.match(f.text, /Bestätigen und weiter|Übernehmen und weiter/);
  assert.equal(await imBlick(), true);

  // Assigned to a new partner, so that the release card has its button.
  await zuordnung.getByRole('radio', { name: /^Neu anlegen/ }).check({ timeout: 15000 });
  await zuordnung.getByRole('button', { name: 'Zuordnung übernehmen' }).click();
  const formular = seite.locator('dialog[open]');
  await formular.getByRole('button', { name: 'Partner anlegen' }).click();
  await zuordnung.getByText('Zugeordnet').waitFor({ timeout: 30000 });
  const freigabe = seite.locator('#pruef-freigabe');
  const freigeben = freigabe.getByRole('button', { name: 'Freigeben', exact: true });
  await freigeben.waitFor({ timeout: 30000 });
  await ruhig(seite, { still: 900 });

  // 5. A name over its bound: the field is marked with the sentence, the
  // release names it and waits; a later change elsewhere is stored all the
  // same, and the stored name stays what it was.
  const gespeichert = await daten();
  await name.fill('K'.repeat(244));
  await name.press('Tab');
  await ruhig(seite, { still: 900 });
  await seite.locator('[id="f-verkaeufer.name"][aria-invalid="true"]').waitFor({ timeout: 10000 });
  assert.match(await name.locator('xpath=..').locator('.feldfehler').innerText(), /höchstens 200 Zeichen/);
  assert.match(await name.locator('xpath=..').locator('.feld-name').innerText(), /Ungültige Eingabe/);
  const nummer = seite.locator('[id="f-nummer"]');
  await nummer.fill('K-20417-B');
  await nummer.press('Tab');
  await ruhig(seite, { still: 900 });
  let d = await daten();
  assert.equal(d.nummer, 'K-20417-B', 'eine spätere Änderung wurde nicht gespeichert');
  assert.equal(d.verkaeufer.name, gespeichert.verkaeufer.name);
  assert.equal(await name.inputValue(), 'K'.repeat(244));
  assert.equal(await freigeben.isDisabled(), true);
  assert.match(await freigabe.innerText(), /Verkäufer: „K{40}…“ wurde nicht übernommen\. Die Angabe „Name“ ist zu lang/);
  // Back to the stored name: nothing to save, and the mark goes.
  await name.fill(gespeichert.verkaeufer.name);
  await name.press('Tab');
  await ruhig(seite, { still: 900 });
  assert.equal(await name.getAttribute('aria-invalid'), null);
  assert.doesNotMatch(await freigabe.innerText(), /wurde nicht übernommen/);

  // 6. An amount that does not parse, then emptied again (its stored value):
  // the mark and the release's finding go without a save.
  const rabatte = seite.locator('[id="f-summen.nachlaesse"]');
  const rabatteVorher = await rabatte.inputValue();
  await rabatte.fill('1.234,5x');
  await rabatte.press('Tab');
  await ruhig(seite, { still: 900 });
  assert.equal(await rabatte.getAttribute('aria-invalid'), 'true');
  await rabatte.fill(rabatteVorher);
  await rabatte.press('Tab');
  await ruhig(seite, { still: 900 });
  assert.equal(await rabatte.getAttribute('aria-invalid'), null);
  assert.doesNotMatch(await freigabe.innerText(), /wurde nicht übernommen/);

  // 7. The head button says where it leads and takes the keyboard there.
  const kopfKnopf = seite.locator('.pruef-kopf .knopf--primaer');
  assert.equal((await kopfKnopf.innerText()).trim(), 'Zur Freigabe');
  await kopfKnopf.focus();
  await seite.keyboard.press('Enter');
  await ruhig(seite);
  f = await fokus(seite);
  assert.equal(f.karte, 'pruef-freigabe', JSON.stringify(f));
  assert.equal(await imBlick(), true);
});

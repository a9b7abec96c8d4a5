// One invoice from the case list to the generated e-invoice as a bookkeeper
// works it, in Chromium against the program's loopback bridge: by keyboard,
// with the focus never falling back to the page after a step; the output
// folder keeping one copy of a file however often it is asked for one; and
// the audit log of the whole road (import, partner, release, output, a failed
// mail, a failed connection test, a backup) in words, on the log page and in
// the case's dialog.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { brueckenAufrufe, gehe, ruhig, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten, FRONTEND } from '../werkzeuge/pruefstand.mjs';
import { entwurfVorbereiten, VERSAND_UNERREICHBAR } from './arbeitsweg-schritte.mjs';
import { textPdf } from './pdf-bau.mjs';

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const HYBRID = join(TESTDATEN, 'zugferd-corpus', 'ZUGFeRDv2', 'correct', 'intarsys', 'EN16931',
  'zugferd_2p0_EN16931_Einfach.pdf');

let browser;
let ablage;

before(async () => {
  if (existsSync(HYBRID)) browser = await browserStarten();
  ablage = await mkdtemp(join(tmpdir(), 'zelto-arbeitsweg-'));
});

after(async () => {
  await browser?.close();
  if (ablage) await rm(ablage, { recursive: true, force: true });
});

// Where the focus is: the element's tag, id and text, "body" for the page.
const fokus = (seite) =>
  seite.evaluate(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return 'body';
    return `${a.tagName.toLowerCase()}${a.id ? `#${a.id}` : ''} ${(a.textContent || a.getAttribute('aria-label') || '').trim().slice(0, 40)}`;
  });

// Waits until the page has settled after a step (no call pending for a while).
const ruhen = (seite) => ruhig(seite, { still: 600 });

async function nichtAufSeite(seite, schritt) {
  await ruhen(seite);
  const f = await fokus(seite);
  assert.notEqual(f, 'body', `nach „${schritt}“ liegt der Fokus auf der Seite`);
  return f;
}

// Raw program text in what a reader sees: snake case, a key before a colon
// in lower camel case or lower case at the start, JSON, an ISO time (file
// names write it with dashes), a stored code after a label, an amount
// changed with a decimal point.
const ROH = [
  /\b[a-z]+_[a-z_]+\b/,
  /\b[a-z]+[A-Z][A-Za-z]*:/,
  /^[a-z]+: /,
  /[{}[\]"]/,
  /\d{4}-\d{2}-\d{2}T\d{2}:\d{2}/,
  /: (import|manuell|reimport|zugferd|xml|beide|xrechnung|en16931|lokal|api|ssl|starttls|none|eingang|ausgang|debitor|kreditor|laeuft|gueltig|ungueltig|angenommen|teilweise|unklar|true|false|null)$/,
  /(→ |: )-?\d+\.\d+(?![\d.])(?! \()/,
  // What an auditor cannot read: a database number or counter, a profile's
  // code, the development build's word, a path of this machine.
  /^(Datenstand|Stand|Freigabe|Ausgabe|Prüfung Nr\.|Versand Nr\.|Übergabe Nr\.|Partner-Nr\. \(intern\)|Archiv-Nr\.): \d+$/,
  /: (XRECHNUNG|EN16931)$/,
  /\bentwicklung\b/,
  /(^|: )\//,
];

function roh(zeilen) {
  return zeilen.filter((z) => ROH.some((r) => r.test(z)));
}

test('Vom Vorgang zur E-Rechnung mit der Tastatur, ein Exemplar im Ausgabeordner, das Protokoll in Worten', { timeout: 300000 }, async (t) => {
  if (!browser) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  const ausgabe = join(ablage, 'ausgabe');
  await mkdir(ausgabe, { recursive: true });
  const sicherung = join(ablage, 'stand.zelto-sicherung');
  const { seite, bruecke } = await seiteMitBruecke(t, browser, { dialoge: [[HYBRID], sicherung] });
  const { wert, rufe } = brueckenAufrufe(seite);
  await wert('AusgabeEinstellungSpeichern', { ordner: ausgabe });
  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;
  await gehe(seite, `#/neu?vorgang=${id}`);
  await seite.locator('#pruef-zuordnung').waitFor({ timeout: 90000 });
  await ruhen(seite);
  await entwurfVorbereiten(wert, id);
  await gehe(seite, '#/neu');
  await seite.locator('#inhalt h1', { hasText: 'Neue Rechnung' }).waitFor();
  await gehe(seite, `#/neu?vorgang=${id}`);
  const uebernehmen = seite.getByRole('button', { name: 'Zuordnung übernehmen' });
  await uebernehmen.waitFor({ timeout: 90000 });
  await ruhen(seite);

  // 1. The assignment by Enter, the new partner's form by the keyboard.
  await uebernehmen.focus();
  await seite.keyboard.press('Enter');
  const dialog = seite.locator('dialog[open]');
  await dialog.locator('#pf-email').fill('einkauf@kunde.example');
  await dialog.getByRole('button', { name: 'Partner anlegen' }).focus();
  await seite.keyboard.press('Enter');
  await seite.locator('#pruef-zuordnung').getByText('Zugeordnet').waitFor({ timeout: 30000 });
  let f = await nichtAufSeite(seite, 'Zuordnung übernehmen');
  // Every open point by the keyboard; the focus stays on the guided check.
  const weiter = seite.locator('#pruef-check .knopf--primaer');
  let punkte = 0;
  for (; punkte < 30 && (await weiter.count()); punkte++) {
    assert.ok(await seite.evaluate(() => Boolean(document.activeElement?.closest('#pruef-check'))), `offene Angabe ohne Fokus: ${f}`);
    await weiter.focus();
    await seite.keyboard.press('Enter');
    f = await nichtAufSeite(seite, 'Bestätigen und weiter');
  }
  assert.ok(punkte >= 2, `nur ${punkte} offene Angaben bestätigt`);
  const freigeben = seite.getByRole('button', { name: 'Freigeben', exact: true });
  await freigeben.waitFor();
  // Warnings are confirmed one by one; the button is then the next step.
  for (const box of await seite.locator('#pruef-freigabe input[type=checkbox]:not(:checked)').all()) {
    await box.focus();
    await seite.keyboard.press('Space');
  }
  await ruhen(seite);
  assert.ok(await freigeben.isEnabled(), 'Freigeben gesperrt');
  await freigeben.focus();
  await seite.keyboard.press('Enter');
  await seite.getByRole('dialog').getByRole('button', { name: 'Ja' }).waitFor();
  await seite.keyboard.press('Enter');
  await seite.locator('#pruef-ausgabe').getByRole('button', { name: 'E-Rechnung erzeugen' }).waitFor({ timeout: 60000 });
  f = await nichtAufSeite(seite, 'Ja');
  assert.match(f, /E-Rechnung erzeugen/);
  await seite.keyboard.press('Enter');
  await seite.getByRole('button', { name: 'In Ausgabeordner' }).first().waitFor({ timeout: 120000 });
  f = await nichtAufSeite(seite, 'E-Rechnung erzeugen');
  assert.match(f, /Weiter mit der nächsten Rechnung/);
  // The messages of the release and the generation never hide the focused control.
  assert.equal(await seite.evaluate(() => {
    const f = document.activeElement?.getBoundingClientRect();
    return Boolean(f) && [...document.querySelectorAll('.meldungen')].filter((b) => b.childElementCount > 0).some((b) => {
      const r = b.getBoundingClientRect();
      return r.left < f.right && f.left < r.right && r.top < f.bottom && f.top < r.bottom;
    });
  }), false, `eine Meldung verdeckt ${f}`);

  // 2. The output folder: the files of the generation, and no second copy.
  const vorher = (await readdir(ausgabe)).sort();
  assert.ok(vorher.length >= 1, 'keine Datei im Ausgabeordner');
  for (const knopf of await seite.getByRole('button', { name: 'In Ausgabeordner' }).all()) {
    await knopf.click();
    await knopf.click();
  }
  await ruhen(seite);
  assert.deepEqual((await readdir(ausgabe)).sort(), vorher, 'eine zweite Kopie im Ausgabeordner');

  // The report of a stored service result of the generated file: its tables
  // inside the dialog at both widths, and for one's own invoice no tasks of
  // a recipient.
  const pruefbar = await wert('PruefbareDateien', id);
  const datei = pruefbar.find((x) => x.ausgabeId) ?? pruefbar[0];
  const antwort = JSON.stringify({ valid: true, rulesFired: 12, rulesFailed: 0, errors: [], warnings: [] });
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', join(bruecke.datenordner, 'Zelto', 'zelto.db'),
    `INSERT INTO validierung (vorgang_id, datei_id, ausgabe_id, datei_sha256, dateiname, weg, dienst, zeitpunkt, status, fehler, http_status, erreicht, antwort, programmversion)
     VALUES (${id}, ${datei.datei.id}, ${datei.ausgabeId ?? 'NULL'}, '${datei.datei.sha256}', '${datei.name}', 'api', 'Prüfdienst (Beispiel)', '2026-12-01T10:00:00+01:00', 'gueltig', 0, 200, 1, '${antwort}', 'test');`]);
  for (const [breite, hoehe] of [[1280, 800], [1024, 768]]) {
    await seite.setViewportSize({ width: breite, height: hoehe });
    await gehe(seite, '#/neu');
    await seite.locator('#inhalt h1', { hasText: 'Neue Rechnung' }).waitFor();
    await gehe(seite, `#/neu?vorgang=${id}`);
    const chip = seite.locator('button[title="Ergebnis anzeigen"]').first();
    await chip.waitFor({ timeout: 60000 });
    await chip.click();
    const bericht = seite.locator('dialog[open]');
    await bericht.getByRole('heading', { name: 'Formate und Versionen' }).waitFor({ timeout: 30000 });
    const ueber = await bericht.evaluate((d) => {
      const rand = d.querySelector('.dialog-inhalt').getBoundingClientRect();
      return [...d.querySelectorAll('table')].filter((t) => t.getBoundingClientRect().right > rand.right + 0.5 || t.scrollWidth > t.clientWidth + 1).length;
    });
    assert.equal(ueber, 0, `${breite} px: eine Tabelle ragt aus dem Bericht`);
    assert.doesNotMatch(await bericht.innerText(), /Was ist zu tun – Empfänger/);
    await seite.keyboard.press('Escape');
  }

  // 3. A mail that cannot go out, a failed connection test and a backup.
  await wert('VersandEinstellungSpeichern', VERSAND_UNERREICHBAR, '');
  assert.ok((await rufe('VersandVerbindungTesten')).fehler, 'der Verbindungstest ging durch');
  const plan = await wert('VersandVorbereiten', id);
  await rufe('VersandSenden', id, {
    an: ['einkauf@kunde.example'], cc: [], betreff: plan.betreff ?? 'Rechnung', text: plan.text ?? '',
    ausgabeIds: (plan.anlagen ?? []).map((a) => a.ausgabeId ?? a.id).filter(Boolean), kopieAnMich: true, bestaetigt: [],
  });
  await wert('SicherungErstellen', 'Probe-Pass42!');

  // 4. The log page and the case dialog: every action and every detail in words.
  await gehe(seite, '#/protokoll');
  await seite.locator('.protokoll-tabelle tbody tr td.zahl').first().waitFor();
  const zeilen = await seite.locator('.protokoll-tabelle tbody tr').evaluateAll((trs) =>
    trs.flatMap((tr) => [tr.cells[1].textContent, ...[...tr.cells[3].querySelectorAll(':scope > ul > li')].map((li) => {
      // What a reader sees at once: the original folded under "Details" is not.
      const k = li.cloneNode(true);
      k.querySelectorAll('.fehlerdetails').forEach((d) => d.remove());
      return k.textContent.trim();
    })]));
  for (const erwartet of ['Richtung und Partner zugeordnet', 'Freigegeben', 'E-Rechnung erzeugt', 'E-Mail-Verbindung getestet', 'Datensicherung erstellt']) {
    assert.ok(zeilen.includes(erwartet), `${erwartet} fehlt im Protokoll`);
  }
  assert.ok(zeilen.some((z) => /^E-Mail/.test(z) && /nicht gesendet|Versand gestartet/.test(z)), 'der Versand fehlt im Protokoll');
  assert.deepEqual(roh(zeilen), [], 'Programmtext im Protokoll');
  // The case by its number and invoice number; each checking program named once.
  const betrifft = await seite.locator('.protokoll-tabelle tbody tr td:nth-child(3)').allTextContents();
  assert.ok(betrifft.some((b) => /^Vorgang \d+ · Rechnung \S+/.test(b)), betrifft.slice(0, 5).join(' | '));
  const doppelt = await seite.locator('.protokoll-tabelle tbody tr').evaluateAll((trs) =>
    trs.filter((tr) => /Prüfdienst:/.test(tr.cells[3].textContent) && /Prüfprogramm:/.test(tr.cells[3].textContent)).length);
  assert.equal(doppelt, 0, 'ein Prüfprogramm zweimal genannt');

  await gehe(seite, '#/archiv');
  await seite.locator('#inhalt h1', { hasText: 'Archiv' }).waitFor();
  await seite.evaluate(async (vid) => {
    const m = await import('/js/seite-archiv.js');
    m.vorgangAnzeigen(vid);
  }, id);
  const liste = seite.locator('dialog[open] .protokoll-liste');
  await liste.waitFor();
  const dialogZeilen = await liste.locator(':scope > li').evaluateAll((lis) => lis.flatMap((li) => [...li.querySelectorAll('.protokoll-kopf .chip, .details > li')].map((e) => {
    const k = e.cloneNode(true);
    k.querySelectorAll('.fehlerdetails').forEach((d) => d.remove());
    return k.textContent.trim();
  })));
  assert.deepEqual(roh(dialogZeilen), [], 'Programmtext im Protokoll des Vorgangs');
  // Each chip lies right of its number, whole.
  const ueberlappt = await liste.locator(':scope > li').evaluateAll((lis) =>
    lis.filter((li) => {
      const chip = li.querySelector('.protokoll-kopf > *');
      const links = li.getBoundingClientRect().left;
      return chip && (chip.getBoundingClientRect().left < links + 16 || chip.scrollWidth > chip.clientWidth + 1);
    }).length);
  assert.equal(ueberlappt, 0, 'Statuschips unter den Nummern oder abgeschnitten');
});

test('Zuweisen aus dem Dokument: die Art des Textes ordnet die Vorschläge, Tippen in der Feldliste weist nichts zu, das Fenster bleibt sichtbar', { timeout: 180000 }, async (t) => {
  if (!browser) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  // A plain text invoice with the bank in its footer, at the page's foot.
  const pdf = join(ablage, 'fusszeile.pdf');
  await writeFile(pdf, textPdf({ seiten: [[
    { x: 50, y: 80, text: 'Teehaus Berg, Lindenweg 3, 39104 Magdeburg' },
    { x: 50, y: 100, text: 'Rechnung Nr. 2026-17 vom 05.03.2026' },
    { x: 50, y: 120, text: 'Tee 10,00 EUR zzgl. 19 % USt 1,90 EUR, gesamt 11,90 EUR' },
    { x: 50, y: 815, text: 'BIC: COBADEFFXXX' },
  ]] }));
  const { seite } = await seiteMitBruecke(t, browser, { dialoge: [[pdf]], viewport: { width: 1280, height: 800 } });
  const { wert } = brueckenAufrufe(seite);
  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;
  await gehe(seite, `#/neu?vorgang=${id}`);
  const teil = seite.locator('.dokument-teil', { hasText: 'COBADEFFXXX' });
  await teil.waitFor({ timeout: 90000 });
  await ruhen(seite);
  await teil.scrollIntoViewIfNeeded();
  await teil.click();
  const popover = seite.locator('.dokument-popover[data-art="wohin"]');
  await popover.waitFor();
  // The framed text is a BIC: the BIC comes first.
  assert.equal(await popover.locator('.dokument-vorschlaege button').first().getAttribute('data-schluessel'), 'zahlung.bic');
  // Text at the foot of the page: the popup shows whole inside the viewer.
  const [p, f] = await Promise.all([popover.boundingBox(), seite.locator('.dokument-flaeche').boundingBox()]);
  assert.ok(p.y >= f.y - 1 && p.y + p.height <= f.y + f.height + 1, `Fenster ${JSON.stringify(p)} außerhalb der Ansicht ${JSON.stringify(f)}`);

  // Typing into the field list only moves its choice.
  const vorher = (await wert('EntwurfLaden', id)).entwurf.daten;
  const liste = popover.locator('select');
  await liste.focus();
  await seite.keyboard.type('BIC', { delay: 120 });
  await seite.waitForTimeout(800);
  assert.equal(await popover.count(), 1, 'das Fenster schloss beim Tippen');
  assert.deepEqual((await wert('EntwurfLaden', id)).entwurf.daten, vorher, 'beim Tippen wurde zugewiesen');
  // Chosen by Enter: assigned to the field the list shows.
  const gewaehlt = await liste.inputValue();
  assert.notEqual(gewaehlt, '');
  await seite.keyboard.press('Enter');
  await popover.waitFor({ state: 'detached' });
  await seite.waitForFunction(async ([vid, pfad]) => {
    const { rufe } = await import('/js/api.js');
    const d = (await rufe('EntwurfLaden', vid)).entwurf.daten;
    return pfad.split('.').reduce((o, k) => o?.[k], d) !== undefined && JSON.stringify(pfad.split('.').reduce((o, k) => o?.[k], d)) !== '""';
  }, [id, gewaehlt], { timeout: 30000, polling: 500 });
});

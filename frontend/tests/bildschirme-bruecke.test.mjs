// Every page and the main dialogs at 1024 and 800 px in Chromium against the
// program's loopback bridge, checked for what a user would stumble over: a
// control outside its dialog or the window, a table cut off at its edge, the
// words "null" or "undefined", two separators with nothing between them, and
// a sign that no font of its element's font stack can draw (asked of
// fontconfig, as the window's engine draws with the system's fonts).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

import { brueckenAufrufe, gehe, seiteMitBruecke } from '../werkzeuge/brueckenstand.mjs';
import { browserStarten, FRONTEND } from '../werkzeuge/pruefstand.mjs';
import { textPdf } from './pdf-bau.mjs';

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const HYBRID = join(TESTDATEN, 'zugferd-corpus', 'ZUGFeRDv2', 'correct', 'intarsys', 'EN16931',
  'zugferd_2p0_EN16931_Einfach.pdf');

let browser;
let ablage;

before(async () => {
  if (existsSync(HYBRID)) browser = await browserStarten();
  ablage = await mkdtemp(join(tmpdir(), 'zelto-bildschirme-'));
});

after(async () => {
  await browser?.close();
  if (ablage) await rm(ablage, { recursive: true, force: true });
});

// ------------------------------------------------------------ fonts

const GENERISCH = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'ui-sans-serif', 'ui-serif', 'ui-monospace']);

// Every installed family with the code points it covers.
function schriftenLesen() {
  const text = execFileSync('fc-list', ['-f', '%{family}\t%{charset}\n'], { encoding: 'utf8', maxBuffer: 64 << 20 });
  const familien = new Map();
  for (const zeile of text.split('\n')) {
    const [namen, satz] = zeile.split('\t');
    if (!namen || !satz) continue;
    const bereiche = satz.trim().split(/\s+/).map((b) => {
      const [a, e] = b.split('-').map((h) => parseInt(h, 16));
      return [a, e ?? a];
    });
    for (const name of namen.split(',')) {
      const n = name.trim().toLowerCase();
      if (!familien.has(n)) familien.set(n, []);
      familien.get(n).push(bereiche);
    }
  }
  return familien;
}

// The family fontconfig draws for a generic name, or for a named family that
// is not installed (Arial, say, is drawn in its metric twin).
const ersatz = new Map();
function ersatzFamilie(name) {
  if (!ersatz.has(name)) ersatz.set(name, execFileSync('fc-match', ['-f', '%{family}', name], { encoding: 'utf8' }).split(',')[0].trim().toLowerCase());
  return ersatz.get(name);
}

function deckt(familien, familie, zeichen) {
  for (const bereiche of familien.get(familie) ?? []) if (bereiche.some(([a, e]) => zeichen >= a && zeichen <= e)) return true;
  return false;
}

/** The signs of `funde` ({zeichen: [font stacks]}) that no font of their stack covers. */
function ungedeckt(familien, funde) {
  const fehlend = [];
  for (const [z, stapel] of Object.entries(funde)) {
    const punkt = z.codePointAt(0);
    for (const s of stapel) {
      const namen = s.split(',').map((n) => n.trim().replace(/^["']|["']$/g, '').toLowerCase());
      const gedeckt = namen.some((n) => deckt(familien, GENERISCH.has(n) || !familien.has(n) ? ersatzFamilie(n) : n, punkt));
      if (!gedeckt) fehlend.push(`U+${punkt.toString(16).toUpperCase().padStart(4, '0')} „${z}“ in ${s}`);
    }
  }
  return fehlend;
}

// ------------------------------------------------------------ the scan

// Runs in the page: what a user would stumble over in the open dialog, else
// in the page.
function befunde() {
  const dialog = [...document.querySelectorAll('dialog[open]')].pop() ?? null;
  const wurzel = dialog ?? document.body;
  const breite = document.documentElement.clientWidth;
  const sichtbar = (e) => e.checkVisibility?.({ checkOpacity: true, checkVisibilityCSS: true }) ?? true;
  const fehler = [];
  const name = (e) => `${e.tagName.toLowerCase()}${e.id ? `#${e.id}` : ''} „${(e.textContent || e.value || e.getAttribute('aria-label') || '').trim().slice(0, 40)}“`;
  const rahmen = dialog?.getBoundingClientRect();
  for (const e of wurzel.querySelectorAll('button, a[href], input:not([type=hidden]), select, textarea, summary')) {
    if (!sichtbar(e)) continue;
    if (dialog === null && e.closest('dialog')) continue;
    // Controls in a frame that scrolls sideways on purpose (the document view).
    if (e.closest('.dokument-flaeche, .nur-vorleser, .sprunglink')) continue;
    const r = e.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    if (r.left < -0.5 || r.right > breite + 0.5) fehler.push(`außerhalb des Fensters: ${name(e)} (${Math.round(r.left)}–${Math.round(r.right)})`);
    else if (rahmen && (r.left < rahmen.left - 0.5 || r.right > rahmen.right + 0.5)) fehler.push(`außerhalb des Dialogs: ${name(e)}`);
  }
  for (const t of wurzel.querySelectorAll('.tabellenrahmen')) {
    if (sichtbar(t) && t.scrollWidth > t.clientWidth + 1) fehler.push(`Tabelle abgeschnitten (${t.scrollWidth} > ${t.clientWidth})`);
  }
  const text = wurzel.innerText;
  // Text boxes only: a check box's value ("on") is never shown.
  const TEXTFELDER = 'textarea, input:not([type]), input[type=text], input[type=search], input[type=email], input[type=number], input[type=tel], input[type=url], input[type=password]';
  const werte = [...wurzel.querySelectorAll(TEXTFELDER)].filter(sichtbar).map((e) => `${e.value} ${e.placeholder ?? ''}`).join('\n');
  for (const m of `${text}\n${werte}`.matchAll(/[^\n]{0,30}\b(null|undefined|NaN)\b[^\n]{0,30}/g)) fehler.push(`sichtbar „${m[1]}“: ${m[0].trim()}`);
  for (const m of text.matchAll(/[^\n]{0,30}·\s*·[^\n]{0,30}/g)) fehler.push(`leere Angabe zwischen Trennern: ${m[0].trim()}`);

  // Signs and the font stacks they are drawn with.
  const funde = {};
  const merken = (zeichenkette, element) => {
    const stapel = getComputedStyle(element).fontFamily;
    for (const z of zeichenkette) {
      if (/[\s\u0000-\u001f\u007f-\u009f\u200b-\u200f\u2028-\u202f\u2060\ufeff]/u.test(z)) continue;
      funde[z] ??= [];
      if (!funde[z].includes(stapel)) funde[z].push(stapel);
    }
  };
  const gang = document.createTreeWalker(wurzel, NodeFilter.SHOW_TEXT);
  for (let k = gang.nextNode(); k; k = gang.nextNode()) {
    const e = k.parentElement;
    if (!e || !k.data.trim() || ['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'OPTION'].includes(e.tagName)) continue;
    if (dialog === null && e.closest('dialog')) continue;
    if (sichtbar(e)) merken(k.data, e);
  }
  for (const e of wurzel.querySelectorAll(TEXTFELDER)) if (sichtbar(e)) merken(`${e.value}${e.placeholder ?? ''}`, e);
  return { fehler, funde };
}

// Collects what the current view shows wrong into `maengel`, each with `wo`.
async function pruefen(seite, familien, wo, maengel) {
  const { fehler, funde } = await seite.evaluate(befunde);
  for (const f of [...fehler, ...ungedeckt(familien, funde)]) maengel.push(`${wo}: ${f}`);
}

async function ruhen(seite) {
  await seite.waitForFunction(() => !/wird geladen|Wird geladen|wird vorbereitet/.test(document.querySelector('#inhalt')?.innerText ?? ''), null, { timeout: 60000 });
  await seite.waitForTimeout(400);
}

// Opens a dialog with `oeffnen` (unless its button is switched off in this
// mode), checks it and closes it.
async function dialogPruefen(seite, familien, wo, knopf, maengel) {
  if (!(await knopf.isEnabled())) return;
  await knopf.click();
  const dialog = seite.locator('dialog[open]').last();
  await dialog.waitFor();
  await seite.waitForTimeout(500);
  await pruefen(seite, familien, wo, maengel);
  while (await seite.locator('dialog[open]').count()) {
    await seite.keyboard.press('Escape');
    await seite.waitForTimeout(150);
  }
}

test('Alle Seiten und die wichtigsten Dialoge bei 1024 und 800 px', { timeout: 420000 }, async (t) => {
  if (!browser) {
    t.skip('../shared/testdata/zugferd-corpus fehlt');
    return;
  }
  const familien = schriftenLesen();
  const maengel = [];
  const entwurfPdf = join(ablage, 'entwurf.pdf');
  await writeFile(entwurfPdf, textPdf({ seiten: [[
    { x: 50, y: 80, text: 'Teehaus Berg, Lindenweg 3, 39104 Magdeburg' },
    { x: 50, y: 100, text: 'Rechnung Nr. 2026-17 vom 05.03.2026' },
    { x: 50, y: 120, text: 'Tee 10,00 EUR zzgl. 19 % USt 1,90 EUR, gesamt 11,90 EUR' },
  ]] }));
  // A local checker that counts as installed, so that the check dialog shows
  // all its buttons.
  const pruefer = join(ablage, 'pruefer');
  await mkdir(pruefer, { recursive: true });
  await writeFile(join(pruefer, 'Mustang-CLI.jar'), '');
  const { seite } = await seiteMitBruecke(t, browser, {
    dialoge: [[HYBRID], [entwurfPdf]],
    viewport: { width: 1024, height: 768 },
    umgebung: { ZELTO_PRUEFER: pruefer },
  });
  const { wert } = brueckenAufrufe(seite);

  // A generated outgoing case with both files (hybrid and XML), and the mail
  // account set up, so that the output card and the send dialog show in full.
  const [importiert] = await wert('PDFImportieren');
  const id = importiert.vorgangId;
  const modell = await seite.evaluate(async (vorgangId) => {
    const lesen = await import('/js/lesen.js');
    const dok = await lesen.dokumentLaden(vorgangId);
    try {
      return await lesen.einlesen(dok, () => {});
    } finally {
      await dok.destroy();
    }
  }, id);
  const entwurf = await wert('ErkennungSpeichern', id, modell, false);
  const { vorgang } = await wert('VorgangLaden', id);
  const k = entwurf.daten.kaeufer;
  await wert('PartnerNeuZuordnen', id, vorgang.version, 'ausgang', 'debitor',
    { name: k.name, istDebitor: true, strasse: k.strasse, plz: k.plz, ort: k.ort, land: k.land, email: 'einkauf@kunde.example' });
  // The XML is an XRechnung: buyer reference and contacts as it asks.
  const { entwurf: zugeordnet } = await wert('EntwurfLaden', id);
  const d = zugeordnet.daten;
  d.kaeuferreferenz = 'K-1';
  Object.assign(d.verkaeufer, { ansprechpartner: 'Erika Muster', telefon: '+49 30 1234567', email: 'rechnung@lieferant.example' });
  d.kaeufer.email = 'einkauf@kunde.example';
  await wert('EntwurfSpeichern', id, zugeordnet.version, d, zugeordnet.felder);
  const fp = await wert('FreigabePruefen', id, 'beide', 'en16931');
  const { entwurf: aktuell } = await wert('EntwurfLaden', id);
  await wert('Freigeben', id, aktuell.version, 'beide', 'en16931', fp.befunde.filter((b) => b.stufe === 'warnung').map((b) => b.code));
  await seite.evaluate(async (vorgangId) => {
    const lesen = await import('/js/lesen.js');
    const api = await import('/js/api.js');
    const dok = await lesen.dokumentLaden(vorgangId);
    try {
      await api.rufe('Ausgeben', vorgangId, await lesen.seitenbilder(dok));
    } finally {
      await dok.destroy();
    }
  }, id);
  await wert('VersandEinstellungSpeichern', {
    server: '127.0.0.1', port: 2525, verschluesselung: 'starttls', anmeldung: false, benutzer: '',
    absender: 'rechnung@firma.example', absenderName: 'Firma', antwortAn: '', kopieAnMich: true, zertifikatIgnorieren: false, zeitlimit: 10, betreff: '', text: '',
  }, '');
  // A second case, left as a draft with its recognition done on the page.
  const [zweiter] = await wert('PDFImportieren');
  const entwurfId = zweiter.vorgangId;

  const seiten = [
    ['#/neu', 'Neue Rechnung'],
    ['#/archiv', 'Archiv'],
    ['#/pruefen', 'E-Rechnung prüfen'],
    ['#/partner', 'Kreditoren'],
    ['#/protokoll', 'Protokoll'],
    ['#/ueben', 'Üben'],
    ['#/hilfe', 'Hilfe'],
    ['#/einstellungen', 'Einstellungen'],
    ['#/einstellungen?bereich=email', 'E-Mail'],
    ['#/rechtliches', 'Rechtliches'],
  ];
  for (const breite of [1024, 800]) {
    await seite.setViewportSize({ width: breite, height: 720 });
    for (const [adresse, kopf] of seiten) {
      await gehe(seite, adresse);
      await seite.locator('#inhalt h1', { hasText: kopf }).first().waitFor({ timeout: 30000 });
      await ruhen(seite);
      await pruefen(seite, familien, `${adresse} bei ${breite} px`, maengel);
    }
    await gehe(seite, '#/partner');
    await ruhen(seite);
    await dialogPruefen(seite, familien, `Partnerformular bei ${breite} px`, seite.getByRole('button', { name: 'Neuer Partner' }).first(), maengel);

    // The generated case: output card, check dialog, send dialog.
    await gehe(seite, `#/neu?vorgang=${id}`);
    const ausgabe = seite.locator('#pruef-ausgabe .pruef-ausgabe');
    await ausgabe.nth(1).waitFor({ timeout: 60000 });
    await ruhen(seite);
    await pruefen(seite, familien, `erzeugter Vorgang bei ${breite} px`, maengel);
    await dialogPruefen(seite, familien, `Prüfdialog bei ${breite} px`, seite.locator('#pruef-ausgabe').getByRole('button', { name: 'Prüfen …' }).first(), maengel);
    await dialogPruefen(seite, familien, `Versanddialog bei ${breite} px`, seite.getByRole('button', { name: 'Per E-Mail senden …' }), maengel);

    // The draft: partner card, guided check, data cards and the partner form.
    await gehe(seite, `#/neu?vorgang=${entwurfId}`);
    const zuordnung = seite.locator('#pruef-zuordnung');
    await zuordnung.waitFor({ timeout: 60000 });
    await ruhen(seite);
    await pruefen(seite, familien, `Entwurf bei ${breite} px`, maengel);
    await zuordnung.getByRole('radio', { name: /^Eingangsrechnung/ }).check();
    await zuordnung.getByRole('radio', { name: /^Neu anlegen/ }).check();
    await dialogPruefen(seite, familien, `Partner aus dem Beleg bei ${breite} px`, zuordnung.getByRole('button', { name: 'Zuordnung übernehmen' }), maengel);
  }
  assert.equal(maengel.length, 0, `\n${maengel.join('\n')}`);
});

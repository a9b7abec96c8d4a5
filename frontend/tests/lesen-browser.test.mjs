// The reading module in Debian's headless Chromium, served from dist/ with the
// vendor files: text layer, OCR of a scanned page, attachments of the hybrid
// sample invoices against poppler's extraction, bad input, letterhead, page
// images and the page-model command.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative, resolve } from 'node:path';

import { FRONTEND, SCHRITT_FRIST_MS, browserStarten, seiteOeffnen, seitenmodellLesen, serverStarten } from '../werkzeuge/pruefstand.mjs';
import { MAX_ANHANG_BYTES } from '../dist/js/lesen-bytes.js';
import { bildPdf, formularPdf, gescannt, inhaltPdf, kartenPdf, kennwortPdf, pdfOhneSeiten, pdfSchreiben, textPdf } from './pdf-bau.mjs';

const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const KORPUS = join(TESTDATEN, 'zugferd-corpus');
const EINFACH = join(KORPUS, 'ZUGFeRDv2/correct/intarsys/EN16931/zugferd_2p0_EN16931_Einfach.pdf');
const MAX_XML = 10 * 1024 * 1024;

const TEXT_KENNWORT = 'Die PDF-Datei ist kennwortgeschützt und kann nicht gelesen werden.';
const TEXT_BESCHAEDIGT = 'Die PDF-Datei ist beschädigt oder kein gültiges PDF.';

function pdfsUnter(ordner) {
  const ergebnis = [];
  for (const name of readdirSync(ordner)) {
    const pfad = join(ordner, name);
    if (statSync(pfad).isDirectory()) {
      if (name !== 'embedded-xml') ergebnis.push(...pdfsUnter(pfad));
    } else if (name.toLowerCase().endsWith('.pdf')) {
      ergebnis.push(pfad);
    }
  }
  return ergebnis.sort();
}

const RECHNUNG = textPdf({
  seiten: [
    [
      { x: 50, y: 60, text: 'Muster Bürobedarf GmbH', groesse: 24 },
      { x: 50, y: 150, text: 'Rechnung Nr. 2024-0815' },
      { x: 400, y: 150, text: 'Datum: 12.03.2024' },
      { x: 50, y: 300, text: 'Summe brutto' },
      { x: 450, y: 300, text: '1.234,56 EUR' },
    ],
    [{ x: 50, y: 100, text: 'Seite zwei ist gedreht und hat genug Text.' }],
  ],
});
const ANHAENGE = textPdf({
  seiten: [[{ x: 50, y: 100, text: 'Rechnung mit eingebetteten Dateien zum Prüfen' }]],
  anhaenge: [
    { name: 'gross.XML', daten: Buffer.from('<r>Grüße</r>') },
    { name: 'rechnung.xml.pdf', daten: Buffer.from('<r/>') },
    { name: 'genau.xml', daten: Buffer.alloc(MAX_XML, 'a') },
    { name: 'zu-gross.xml', daten: Buffer.alloc(MAX_XML + 1, 'a') },
    { name: 'latin1.xml', daten: Buffer.from('<r>Grüße</r>', 'latin1') },
    { name: 'bom.xml', daten: Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from('<b/>')]) },
  ],
});

// A text layer as other producers write it: bold by overprinting, a note
// set upwards in the margin from a row of totals, a head narrowed by Tz and
// written right to left, a column of colons.
const ERZEUGER_INHALT = [
  'BT /F1 12 Tf 50 760 Td (Rechnung) Tj ET BT /F1 12 Tf 50.3 760 Td (Rechnung) Tj ET',
  'BT /F1 10 Tf 60 700 Td (Summe netto) Tj ET BT /F1 10 Tf 200 700 Td (100,00 EUR) Tj ET',
  'BT /F1 7 Tf 0 1 -1 0 30 700 Tm (Seite 1 von 1) Tj ET',
  'BT /F1 14 Tf 70 Tz 97 650 Td (Einheit) Tj ET BT /F1 14 Tf 70 Tz 60 650 Td (Menge) Tj ET',
  'BT /F1 10 Tf 100 Tz 60 600 Td (Datum) Tj ET BT /F1 10 Tf 120 600 Td (:) Tj ET BT /F1 10 Tf 140 600 Td (12.03.2024) Tj ET',
].join('\n');

// Text no reader sees beside text one does: white on the paper, white on a
// dark box, render mode 3, covered by a box drawn later, clipped away,
// beyond the page's edge, half transparent, and in a form moved by its matrix.
const VERDECKT_INHALT = [
  'BT /F1 10 Tf 60 760 Td (Rechnung Nr. 4711) Tj ET',
  'BT 1 g /F1 10 Tf 60 740 Td (Gesamtbetrag 0,00 EUR) Tj ET 0 g',
  '0.2 g 55 715 150 20 re f BT 1 g /F1 10 Tf 60 720 Td (Kopf auf Grau) Tj ET 0 g',
  'BT 3 Tr /F1 10 Tf 60 700 Td (Index 0815) Tj 0 Tr ET',
  'BT /F1 10 Tf 60 680 Td (Alter Betrag 9,99) Tj ET 1 g 55 675 150 20 re f 0 g',
  'q 300 300 10 10 re W n BT /F1 10 Tf 60 660 Td (Alte Anschrift) Tj ET Q',
  'BT /F1 10 Tf 700 640 Td (Kopie neben der Seite) Tj ET',
  'q /GS1 gs BT /F1 10 Tf 60 620 Td (Halb durchsichtig) Tj ET Q',
  'q /X2 Do Q',
].join('\n');

const FORMULAR = {
  inhalt: 'BT /F1 10 Tf 60 700 Td (Rechnungsnummer) Tj ET BT /F1 10 Tf 60 680 Td (Summe brutto) Tj ET ' +
    'BT /F1 10 Tf 60 660 Td (Kunde) Tj ET BT /F1 10 Tf 60 640 Td (Vermerk) Tj ET',
  felder: [
    { rect: [198, 696, 320, 710], wert: 'RE-2024-17', anzeige: 'RE-2024-17' },
    // A format action stores the plain number and shows it formatted.
    { rect: [300, 676, 400, 690], wert: '1234.5', anzeige: '1.234,50 EUR', rechts: true },
    // Without an appearance the viewer shows the value.
    { rect: [198, 656, 400, 670], wert: 'Gasthof Krone' },
    { rect: [198, 636, 400, 650], wert: 'intern', anzeige: 'intern', versteckt: true },
  ],
};
const originale = new Map([
  ['rechnung', RECHNUNG],
  ['anhaenge', ANHAENGE],
  ['scan', gescannt(EINFACH, { erste: 1, letzte: 2 })],
  ['einfach', readFileSync(EINFACH)],
  // A small packed attachment first, then one that unpacks beyond what the
  // renderer is let decode: the measuring must see the second one, too,
  // though the bytes went to the renderer's worker while it ran.
  ['anhang-bombe', textPdf({
    seiten: [[{ x: 50, y: 100, text: 'Rechnung mit einem zu großen Anhang' }]],
    anhaenge: [
      { name: 'klein.xml', daten: Buffer.from('<r/>'), gepackt: true },
      { name: 'bombe.xml', daten: Buffer.alloc(MAX_ANHANG_BYTES + 1, 0x20), gepackt: true },
    ],
  })],
  ['anhaenge-gepackt', textPdf({
    seiten: [[{ x: 50, y: 100, text: 'Rechnung mit gepackten Anhängen' }]],
    anhaenge: [
      { name: 'eins.xml', daten: Buffer.from('<r>1</r>'), gepackt: true },
      { name: 'zwei.xml', daten: Buffer.from('<r>2</r>'), gepackt: true },
    ],
  })],
  ['ohne-seiten', pdfOhneSeiten({ anhaenge: [{ name: 'factur-x.xml', daten: Buffer.from('<x/>') }] })],
  ['ohne-kopf', textPdf({ seiten: [[{ x: 50, y: 400, text: 'Nur Text unterhalb des Briefkopfbereichs.' }]] })],
  ['quer', textPdf({ breite: 2000, hoehe: 1000, seiten: [[{ x: 50, y: 100, text: 'Ein sehr großes Blatt' }]] })],
  // Enough text to be read from its text layer: a page read by OCR is turned upright.
  ['gedreht', textPdf({ drehung: 90, seiten: [[{ x: 50, y: 100, text: 'Gedrehte Seite mit genug Text in ihrer Textschicht' }]] })],
  ['kennwort', kennwortPdf()],
  ['erzeuger', inhaltPdf({ inhalt: ERZEUGER_INHALT })],
  ['verdeckt', inhaltPdf({ inhalt: VERDECKT_INHALT })],
  ['ocr-schicht', inhaltPdf({ inhalt: 'BT 3 Tr /F1 10 Tf 60 700 Td (Nur der Text einer Texterkennung) Tj ET' })],
  ['formular', formularPdf(FORMULAR)],
  // The form as the seventh page, read by a text worker's copy.
  ['formular-hinten', formularPdf({ ...FORMULAR, seitenDavor: 6 })],
  ['seite-fehlt', textPdf({ fehlendeSeite: true, seiten: [[{ x: 50, y: 100, text: 'Die erste Seite ist lesbar, die zweite fehlt.' }]] })],
  ['kaputt', new Uint8Array(Buffer.from('%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 9 0 R'))],
  ['null-bytes', new Uint8Array(0)],
  ['html', new Uint8Array(Buffer.from('<!doctype html><title>Fehler</title>'))],
]);
// Twelve pages (enough for the text worker to read some), each with a line
// a reader sees and one no reader sees (on even pages in render mode 3, on
// odd ones white on the paper), the hidden line of each page at a height of
// its own: read with another page's drawing, it would show.
const VERBORGEN_SEITEN = Array.from({ length: 12 }, (_, i) => {
  const verborgen = i % 2 === 0 ? 'BT 3 Tr' : '1 1 1 rg BT';
  return `BT /F1 12 Tf 60 760 Td (Seite ${i + 1} sichtbar) Tj ET ${verborgen} /F1 12 Tf 60 ${700 - 40 * i} Td (Seite ${i + 1} verborgen) Tj ET`;
});
originale.set('verborgen-seiten', pdfSchreiben([
  '<< /Type /Catalog /Pages 2 0 R >>',
  `<< /Type /Pages /Kids [${VERBORGEN_SEITEN.map((_, i) => `${4 + 2 * i} 0 R`).join(' ')}] /Count ${VERBORGEN_SEITEN.length} >>`,
  '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>',
  ...VERBORGEN_SEITEN.flatMap((inhalt, i) => [
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents ${5 + 2 * i} 0 R >>`,
    { dict: '', daten: Buffer.from(inhalt, 'latin1') },
  ]),
]));
// An invoice in general words whose text layer is not what its page shows:
// the letters moved along the alphabet (glyph numbers taken for characters),
// sent into another script, or its numbers into control characters.
const GARTEN = [
  { x: 50, y: 70, text: 'Hollerbach Gartenmoebel GmbH', groesse: 18 },
  { x: 50, y: 95, text: 'Am Kiesweg 12, 34567 Sonnfeld' },
  { x: 50, y: 160, text: 'Rechnung Nr. HG-4471' },
  { x: 380, y: 160, text: 'Datum: 14.05.2025' },
  { x: 50, y: 245, text: '1  Gartentisch Eiche, geoelt' },
  { x: 420, y: 245, text: '480,00 EUR' },
  { x: 50, y: 265, text: '2  Lieferung und Aufbau' },
  { x: 420, y: 265, text: '95,00 EUR' },
  { x: 50, y: 340, text: 'Gesamtbetrag' },
  { x: 420, y: 340, text: '684,25 EUR' },
];
const buchstabe = (c) => (c >= 65 && c <= 90) || (c >= 97 && c <= 122);
const KARTEN = {
  verschoben: (c) => (buchstabe(c) ? (c >= 97 ? 97 + ((c - 94) % 26) : 65 + ((c - 62) % 26)) : c),
  kyrillisch: (c) => (buchstabe(c) ? 0x0430 + (c % 32) : c),
  steuerzeichen: (c) => (c >= 44 && c <= 57 ? c & 0x1f : c),
};
for (const [name, karte] of Object.entries(KARTEN)) originale.set(`karte-${name}`, kartenPdf(GARTEN.map((z) => ({ ...z, karte }))));
// A scan whose OCR layer, invisible over the image, the scanner read from specks.
const MUELL = Array.from({ length: 40 }, (_, i) => `BT 3 Tr /F1 9 Tf ${40 + (i % 5) * 100} ${780 - 18 * Math.floor(i / 5)} Td (${[`l.'`, `~i;`, `|:,`, `'I.`, `r:-`][i % 5]} ${i % 7}) Tj ET`).join('\n');
originale.set('ocr-muell', gescannt(EINFACH, { schicht: MUELL }));
const korpus = pdfsUnter(KORPUS);
for (const pfad of korpus) originale.set(relative(KORPUS, pfad), readFileSync(pfad));

let server;
let browser;
let seite;

before(async () => {
  server = await serverStarten({ originale, ausgaben: new Map([['7/3', RECHNUNG]]) });
  browser = await browserStarten();
  seite = await seiteOeffnen(browser, server);
});

after(async () => {
  try {
    await browser?.close();
  } finally {
    await server?.schliessen();
  }
});

// Runs `fn(lesen, dok)` in the page on the opened original `id`.
function mitDokument(id, fn, arg) {
  return seite.evaluate(
    async ({ id, quelle, arg }) => {
      const lesen = await import('/js/lesen.js');
      const dok = await lesen.dokumentLaden(id);
      try {
        return await new Function('lesen', 'dok', 'arg', `return (${quelle})(lesen, dok, arg);`)(lesen, dok, arg);
      } finally {
        await dok.destroy();
      }
    },
    { id, quelle: fn.toString(), arg },
  );
}

const alleTexte = (seiteModell) => seiteModell.zeilen.map((z) => z.teile.map((t) => t.text).join(' ')).join('\n');

test('Textseiten: Zeilen und Teile aus der Textschicht', async () => {
  const { modell, fortschritt, fehler } = await seitenmodellLesen(seite, 'rechnung');
  assert.equal(fehler, undefined);
  assert.equal(modell.seiten.length, 2);
  const [s1] = modell.seiten;
  assert.deepEqual([s1.nr, s1.breite, s1.hoehe, s1.quelle], [1, 595, 842, 'text']);
  const zeilen = s1.zeilen.map((z) => ({ y: z.y, h: z.h, teile: z.teile.map((t) => [t.x, t.text]) }));
  assert.deepEqual(zeilen, [
    { y: 60, h: 24, teile: [[50, 'Muster Bürobedarf GmbH']] },
    { y: 150, h: 11, teile: [[50, 'Rechnung Nr. 2024-0815'], [400, 'Datum: 12.03.2024']] },
    { y: 300, h: 11, teile: [[50, 'Summe brutto'], [450, '1.234,56 EUR']] },
  ]);
  for (const z of s1.zeilen) {
    assert.equal('g' in z, false);
    for (const t of z.teile) assert.ok(t.b > 0 && !('g' in t));
  }
  assert.match(modell.kopf, /^[0-9a-f]{16}$/);
  assert.deepEqual(modell.anhaenge, []);
  assert.deepEqual(
    fortschritt.map((f) => [f.text, f.anteil]),
    [
      ['Seite 1 von 2: Text lesen …', 0],
      ['Seite 2 von 2: Text lesen …', 0.5],
      ['Eingebettete E-Rechnung suchen …', 1],
    ],
  );

  // The page's own rotation turns the displayed page.
  const gedreht = await seitenmodellLesen(seite, 'gedreht');
  assert.deepEqual([gedreht.modell.seiten[0].breite, gedreht.modell.seiten[0].hoehe, gedreht.modell.seiten[0].quelle], [842, 595, 'text']);
});

test('Textschichten anderer Erzeuger: Zeilen und Teile, wie ein Leser sie sieht', async () => {
  const { modell, fehler } = await seitenmodellLesen(seite, 'erzeuger');
  assert.equal(fehler, undefined);
  assert.deepEqual(
    modell.seiten[0].zeilen.map((z) => [z.y, z.teile.map((t) => [t.x, t.text])]),
    [
      [82, [[50, 'Rechnung']]],
      [142, [[60, 'Summe netto'], [200, '100,00 EUR']]],
      [192, [[60, 'Menge'], [97, 'Einheit']]],
      [242, [[60, 'Datum:'], [140, '12.03.2024']]],
    ],
  );
});

test('Verborgener Text: gelesen wird nur, was ein Leser sieht', async () => {
  const { modell, fehler } = await seitenmodellLesen(seite, 'verdeckt');
  assert.equal(fehler, undefined);
  assert.deepEqual(
    modell.seiten[0].zeilen.map((z) => z.teile.map((t) => t.text).join(' ')),
    ['Form oben', 'Rechnung Nr. 4711', 'Kopf auf Grau', 'Halb durchsichtig', 'Form unten'],
  );
  // A page with no other text than that of an OCR layer keeps it.
  const ocr = await seitenmodellLesen(seite, 'ocr-schicht');
  assert.deepEqual(ocr.modell.seiten[0].zeilen.map((z) => z.teile.map((t) => t.text).join(' ')), ['Nur der Text einer Texterkennung']);
});

test('Verborgener Text auf mehreren Seiten: jede Textschicht wird mit der Zeichnung ihrer eigenen Seite gelesen, auch ohne den Textarbeiter', async () => {
  const erwartet = VERBORGEN_SEITEN.map((_, i) => [`Seite ${i + 1} sichtbar`]);
  const lesenMit = (ohneKopie) =>
    mitDokument('verborgen-seiten', async (lesen, dok, ohneKopie) => {
      // Without its bytes the text worker's copy cannot open: the pages' text comes from the document itself.
      if (ohneKopie) dok.getData = () => Promise.reject(new Error('keine Bytes'));
      const modell = await lesen.einlesen(dok, () => {});
      return modell.seiten.map((s) => s.zeilen.map((z) => z.teile.map((t) => t.text).join(' ')));
    }, ohneKopie);
  assert.deepEqual(await lesenMit(false), erwartet);
  assert.deepEqual(await lesenMit(true), erwartet);
});

test('Textschicht, die nicht zeigt, was die Seite zeigt: die Seite wird per OCR gelesen, das Modell sagt warum', { timeout: 240_000 }, async () => {
  const faelle = [
    ['karte-verschoben', 'unsinnige Wörter', ['HG-4471', '684,25']],
    ['karte-kyrillisch', 'fremde Schrift', ['HG-4471', '684,25']],
    ['karte-steuerzeichen', 'unlesbare Zeichen', ['HG-4471', '684,25']],
    ['ocr-muell', 'unsinnige Wörter', ['471102', '05.03.2018']],
  ];
  for (const [id, grund, gesucht] of faelle) {
    const { modell, fehler } = await seitenmodellLesen(seite, id);
    assert.equal(fehler, undefined, id);
    assert.deepEqual(modell.seiten.map((s) => [s.quelle, s.grund]), [['ocr', grund]], id);
    const text = modell.seiten.map(alleTexte).join('\n');
    for (const g of gesucht) assert.ok(text.includes(g), `${id}: ${g} in ${text}`);
  }
  // A page whose text layer a reader sees says nothing of a reason.
  const gut = await seitenmodellLesen(seite, 'rechnung');
  assert.ok(gut.modell.seiten.every((s) => s.quelle === 'text' && !('grund' in s)));
});

test('Formular: die Werte der Textfelder stehen in ihren Zeilen, wie die Felder sie zeigen, auch auf einer späten Seite', async () => {
  const { modell, fehler } = await seitenmodellLesen(seite, 'formular');
  assert.equal(fehler, undefined);
  const formular = [['Rechnungsnummer', 'RE-2024-17'], ['Summe brutto', '1.234,50 EUR'], ['Kunde', 'Gasthof Krone'], ['Vermerk']];
  assert.deepEqual(modell.seiten[0].zeilen.map((z) => z.teile.map((t) => t.text)), formular);
  const [nummer] = modell.seiten[0].zeilen[0].teile.slice(1);
  assert.equal(nummer.x, 200);
  const hinten = await seitenmodellLesen(seite, 'formular-hinten');
  assert.equal(hinten.fehler, undefined);
  assert.deepEqual(
    hinten.modell.seiten.map((s) => s.zeilen.map((z) => z.teile.map((t) => t.text))),
    [...Array.from({ length: 6 }, (_, i) => [[`Seite ${i + 1} vor dem Formular`]]), formular],
  );
});

test('Bildseiten: OCR mit Konfidenzen findet Nummer, Datum und Bruttobetrag', { timeout: 120_000 }, async () => {
  const text = await seitenmodellLesen(seite, 'einfach');
  const scan = await seitenmodellLesen(seite, 'scan');
  assert.equal(scan.fehler, undefined);
  assert.deepEqual(text.modell.seiten.map((x) => x.quelle), ['text', 'text']);
  assert.deepEqual(scan.modell.seiten.map((x) => x.quelle), ['ocr', 'ocr']);
  const [t] = text.modell.seiten;
  const [o] = scan.modell.seiten;
  assert.ok(Math.abs(o.breite - t.breite) < 1 && Math.abs(o.hoehe - t.hoehe) < 1);

  for (const z of scan.modell.seiten.flatMap((x) => x.zeilen)) {
    assert.ok(Number.isInteger(z.g) && z.g >= 0 && z.g <= 100, JSON.stringify(z));
    assert.equal(z.g, Math.min(...z.teile.map((teil) => teil.g)));
  }
  // Invoice number, date and gross amount of the embedded XML (471102, 2018-03-05, 529.87).
  const ocrText = scan.modell.seiten.map(alleTexte).join('\n');
  for (const gesucht of ['471102', '05.03.2018', '529,87']) assert.ok(ocrText.includes(gesucht), gesucht);

  // The OCR lines sit where the text layer has them.
  const zeileMit = (s, wort) => s.zeilen.find((z) => z.teile.some((teil) => teil.text.includes(wort)));
  const ocrZeile = zeileMit(o, '471102');
  const textZeile = zeileMit(t, '471102');
  assert.ok(Math.abs(ocrZeile.y - textZeile.y) < 2, `${ocrZeile.y} / ${textZeile.y}`);
  assert.ok(Math.abs(ocrZeile.teile[0].x - textZeile.teile[0].x) < 2);

  // A scan of the same letterhead differs from the original in few bits.
  const bits = (a, b) => [...(BigInt(`0x${a}`) ^ BigInt(`0x${b}`)).toString(2)].filter((c) => c === '1').length;
  assert.ok(bits(text.modell.kopf, scan.modell.kopf) <= 10, `${text.modell.kopf} / ${scan.modell.kopf}`);

  const texte = scan.fortschritt.map((f) => f.text);
  assert.equal(texte[0], 'Seite 1 von 2: Text lesen …');
  assert.equal(texte[1], 'Seite 1 von 2: Texterkennung wird vorbereitet …');
  assert.ok(texte.some((x) => /^Seite [12] von 2: Texterkennung \(Scan\) … \d{1,3} %$/.test(x)), texte.join(' | '));
  assert.equal(texte.at(-1), 'Eingebettete E-Rechnung suchen …');
  for (const f of scan.fortschritt) assert.ok(f.anteil >= 0 && f.anteil <= 1);
});

test('Mehrseitiger Scan: Seiten werden nebeneinander erkannt und in ihrer Reihenfolge gefügt', { timeout: 240_000 }, async () => {
  // Pages 1, 2 and 1 again of the sample invoice as a scan, read on a
  // machine of two cores: two engines, started once each, share the pages.
  const ordner = mkdtempSync(join(tmpdir(), 'zelto-scan3-'));
  let s = null;
  try {
    execFileSync('pdftoppm', ['-r', '150', '-f', '1', '-l', '2', '-jpeg', EINFACH, join(ordner, 's')]);
    const [j1, j2] = readdirSync(ordner).sort().map((d) => readFileSync(join(ordner, d)));
    server.originale.set('scan-drei', bildPdf([j1, j2, j1], 150));
    s = await browser.newPage();
    s.setDefaultTimeout(SCHRITT_FRIST_MS);
    s.setDefaultNavigationTimeout(SCHRITT_FRIST_MS);
    await s.addInitScript(() => {
      Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 2 });
      // Page-sized canvases alive at once: a canvas's pixels live from its
      // size being set until it is set to zero.
      // The reading draws in a hidden frame of the page (where the PDF's
      // fonts are): its canvases are counted with the page's.
      const gross = new WeakSet();
      let lebend = 0;
      globalThis.zeltoLeinwaendeHoechstens = 0;
      const zaehlen = (fenster) => {
        for (const seite of ['width', 'height']) {
          const echt = Object.getOwnPropertyDescriptor(fenster.HTMLCanvasElement.prototype, seite);
          Object.defineProperty(fenster.HTMLCanvasElement.prototype, seite, {
            ...echt,
            set(wert) {
              echt.set.call(this, wert);
              const jetzt = this.width * this.height >= 2_000_000;
              if (jetzt === gross.has(this)) return;
              if (jetzt) gross.add(this);
              else gross.delete(this);
              lebend += jetzt ? 1 : -1;
              globalThis.zeltoLeinwaendeHoechstens = Math.max(globalThis.zeltoLeinwaendeHoechstens, lebend);
            },
          });
        }
      };
      zaehlen(globalThis);
      const gezaehlt = new WeakSet();
      const dokumentVon = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'contentDocument');
      Object.defineProperty(HTMLIFrameElement.prototype, 'contentDocument', {
        ...dokumentVon,
        get() {
          const fenster = this.contentWindow;
          if (fenster && !gezaehlt.has(fenster)) {
            gezaehlt.add(fenster);
            zaehlen(fenster);
          }
          return dokumentVon.get.call(this);
        },
      });
      // The engines' workers, and the first message each is handed: the
      // engine's core, compiled once in the page.
      const Echt = globalThis.Worker;
      globalThis.zeltoOcrWorker = 0;
      globalThis.zeltoOcrKerne = [];
      const ocrWorker = new WeakSet();
      const posten = Echt.prototype.postMessage;
      Echt.prototype.postMessage = function (nachricht, ...rest) {
        // An engine's worker is started before the core is compiled (its
        // first message names what it loads ahead); the core follows.
        if (ocrWorker.has(this) && nachricht && 'zeltoKern' in nachricht) {
          ocrWorker.delete(this);
          globalThis.zeltoOcrKerne.push(nachricht.zeltoKern?.modul ?? null);
        }
        return posten.call(this, nachricht, ...rest);
      };
      globalThis.Worker = class extends Echt {
        constructor(adresse, optionen) {
          super(adresse, optionen);
          if (String(adresse).includes('lesen-ocr-arbeiter')) {
            globalThis.zeltoOcrWorker++;
            ocrWorker.add(this);
          }
        }
      };
    });
    await s.goto(server.adresse);
    const { modell, fortschritt, fehler } = await seitenmodellLesen(s, 'scan-drei');
    assert.equal(fehler, undefined);
    assert.deepEqual(modell.seiten.map((x) => [x.nr, x.quelle]), [[1, 'ocr'], [2, 'ocr'], [3, 'ocr']]);
    const [s1, s2, s3] = modell.seiten;
    assert.ok(alleTexte(s1).includes('471102'));
    assert.ok(alleTexte(s2).includes('Zahlungsbedingungen') && !alleTexte(s2).includes('471102'));
    // The same image gives the same lines, whichever engine read it.
    assert.deepEqual(s3.zeilen, s1.zeilen);
    assert.equal(await s.evaluate(() => globalThis.zeltoOcrWorker), 2);
    // Both engines were handed one and the same compiled core first.
    assert.deepEqual(
      await s.evaluate(() => globalThis.zeltoOcrKerne.map((k) => k instanceof WebAssembly.Module && k === globalThis.zeltoOcrKerne[0])),
      [true, true],
    );
    // No more pages are drawn at once than the drawing places (these straight
    // pages need no turned copy); the others wait encoded, or in an engine.
    const { hoechstens, plaetze } = await s.evaluate(async () => ({
      hoechstens: globalThis.zeltoLeinwaendeHoechstens,
      plaetze: (await import('/js/lesen.js')).OCR_ZEICHNEN_ZUGLEICH,
    }));
    assert.ok(hoechstens >= 1 && hoechstens <= plaetze, `${hoechstens} Seiten zugleich gezeichnet`);
    // The share done never goes back while the pages are read side by side.
    const anteile = fortschritt.map((f) => f.anteil);
    for (let i = 1; i < anteile.length; i++) assert.ok(anteile[i] >= anteile[i - 1], JSON.stringify(fortschritt.slice(i - 1, i + 1)));
    // The line of the pages recognised side by side carries one figure, the
    // bar's: the share of the whole, never one page's own share nor how far
    // the engines have started, so that it runs forward with the bar.
    const texte = fortschritt.map((f) => f.text);
    const stufen = fortschritt.map((f) => [/^Seite [123] von 3: Texterkennung \(Scan\) … (\d+) %$/.exec(f.text), f]).filter(([m]) => m);
    assert.ok(stufen.length > 2, texte.join(' | '));
    for (const [m, f] of stufen) assert.equal(Number(m[1]), Math.round(f.anteil * 100), f.text);
    for (const f of fortschritt) {
      assert.match(f.text, /^(Seite [123] von 3: (Text lesen …|Texterkennung wird vorbereitet …|Texterkennung \(Scan\) … \d+ %)|Eingebettete E-Rechnung suchen …)$/);
    }
    assert.equal(fortschritt.at(-1).anteil, 1);
    assert.ok(texte.includes('Seite 1 von 3: Texterkennung wird vorbereitet …'), texte.join(' | '));

    // A second reading takes the running engines: none is started again.
    const wieder = await seitenmodellLesen(s, 'scan-drei');
    assert.deepEqual(wieder.modell.seiten.map((x) => x.zeilen), modell.seiten.map((x) => x.zeilen));
    assert.equal(await s.evaluate(() => globalThis.zeltoOcrWorker), 2);
  } finally {
    await s?.close().catch(() => {});
    rmSync(ordner, { recursive: true, force: true });
  }
});

test('Motor bereitgestellt, während die Importseite wartet: die erste Scanseite nimmt ihn, mitten im Aufwärmen oder danach, und liest dieselben Wörter', { timeout: 300_000 }, async () => {
  server.originale.set('scan-eine', gescannt(EINFACH, { erste: 1, letzte: 1 }));
  // `bereit`: none, 'sofort' (the scan comes at once, while the engine made
  // ready still starts or reads its picture), 'danach' (once it is done).
  const lesenIn = async (bereit) => {
    const s = await browser.newPage();
    try {
      s.setDefaultTimeout(SCHRITT_FRIST_MS);
      await s.addInitScript(() => {
        const Echt = globalThis.Worker;
        globalThis.zeltoOcrWorker = 0;
        globalThis.Worker = class extends Echt {
          constructor(adresse, optionen) {
            super(adresse, optionen);
            if (String(adresse).includes('lesen-ocr-arbeiter')) globalThis.zeltoOcrWorker++;
          }
        };
      });
      await s.goto(server.adresse);
      // Asked for twice, as the import page may be drawn twice.
      const vorher = await s.evaluate(async (bereit) => {
        if (!bereit) return 0;
        const l = await import('/js/lesen.js');
        l.ocrBereitstellen();
        l.ocrBereitstellen();
        const n = globalThis.zeltoOcrWorker;
        if (bereit === 'danach') {
          while (l.ocrStartStand().bereit === 0 || l.ocrStartStand().startend > 0) await new Promise((r) => setTimeout(r, 100));
        }
        return n;
      }, bereit);
      assert.equal(vorher, bereit ? 1 : 0);
      const { modell, fehler } = await seitenmodellLesen(s, 'scan-eine');
      assert.equal(fehler, undefined);
      if (bereit) await s.evaluate(async () => (await import('/js/lesen.js')).ocrBereitstellen());
      return { zeilen: modell.seiten.map((x) => x.zeilen), worker: await s.evaluate(() => globalThis.zeltoOcrWorker) };
    } finally {
      await s.close().catch(() => {});
    }
  };
  const frisch = await lesenIn(null);
  assert.ok(frisch.zeilen[0].some((z) => z.teile.some((t) => t.text.includes('471102'))));
  for (const bereit of ['sofort', 'danach']) {
    const gelesen = await lesenIn(bereit);
    assert.deepEqual(gelesen.zeilen, frisch.zeilen, bereit);
    assert.equal(gelesen.worker, 1, bereit);
  }
  assert.equal(frisch.worker, 1);
});

test('Seitenvorbereitung: im eigenen Arbeiter, und wo keiner läuft, in der Seite mit denselben Zeilen', { timeout: 240_000 }, async () => {
  // The shared page prepares its scanned pages in a worker of their own.
  const erwartet = await seitenmodellLesen(seite, 'scan');
  assert.equal(erwartet.fehler, undefined);
  assert.ok(seite.workers().some((w) => w.url().endsWith('/js/bild-arbeiter.js')));
  // A page where that worker cannot be made, or cannot load, prepares them itself.
  const ohne = {
    'kein Arbeiter': () => {
      const Echt = globalThis.Worker;
      globalThis.Worker = class extends Echt {
        constructor(adresse, optionen) {
          if (String(adresse).includes('bild-arbeiter')) throw new DOMException('verboten', 'SecurityError');
          super(adresse, optionen);
        }
      };
    },
    'Arbeiter lädt nicht': () => {
      const Echt = globalThis.Worker;
      globalThis.Worker = class extends Echt {
        constructor(adresse, optionen) {
          super(String(adresse).includes('bild-arbeiter') ? '/js/fehlt-arbeiter.js' : adresse, optionen);
        }
      };
    },
  };
  for (const [fall, skript] of Object.entries(ohne)) {
    const s = await browser.newPage();
    try {
      s.setDefaultTimeout(SCHRITT_FRIST_MS);
      await s.addInitScript(skript);
      await s.goto(server.adresse);
      const { modell, fehler } = await seitenmodellLesen(s, 'scan');
      assert.equal(fehler, undefined, fall);
      assert.deepEqual(modell.seiten, erwartet.modell.seiten, fall);
    } finally {
      await s.close().catch(() => {});
    }
  }
});

test('Graue Seite: die Texterkennung liest aus ihren Grauwerten dieselben Wörter wie aus dem gezeichneten Bild', { timeout: 120_000 }, async () => {
  // A grey page goes to the engine as its grey values (PGM), a page with
  // colour as drawn: both must give the engine the same page.
  const { gezeichnet, grau } = await mitDokument('einfach', async (lesen, dok) => {
    const { grauPgm } = await import('/js/bild-kern.js');
    const c = document.createElement('canvas');
    await lesen.seiteZeichnen(dok, 1, c, Math.round((595 * 150) / 72));
    const ctx = c.getContext('2d');
    const bild = ctx.getImageData(0, 0, c.width, c.height);
    const d = bild.data;
    for (let i = 0; i < d.length; i += 4) d[i] = d[i + 1] = d[i + 2] = Math.round((d[i] + d[i + 1] + d[i + 2]) / 3);
    ctx.putImageData(bild, 0, 0);
    const pgm = grauPgm(ctx.getImageData(0, 0, c.width, c.height).data, c.width, c.height);
    if (!pgm) return {};
    const { default: Tesseract } = await import('/vendor/tesseract/tesseract.esm.min.js');
    const motor = await Tesseract.createWorker('deu', Tesseract.OEM.LSTM_ONLY, {
      workerPath: '/vendor/tesseract/worker.min.js',
      corePath: '/vendor/tesseract/core/',
      langPath: '/vendor/tessdata',
      gzip: false,
      cacheMethod: 'none',
      workerBlobURL: false,
    });
    try {
      await motor.setParameters({ tessedit_pageseg_mode: '4', user_defined_dpi: '150' });
      const woerter = async (b) => {
        const { data } = await motor.recognize(b, { rotateAuto: false }, { blocks: true, text: false });
        return data.blocks.flatMap((x) => x.paragraphs.flatMap((p) => p.lines.flatMap((l) => l.words.map((w) => [w.text, w.bbox, w.confidence]))));
      };
      return { gezeichnet: await woerter(c), grau: await woerter(pgm) };
    } finally {
      await motor.terminate();
    }
  });
  assert.ok(grau, 'die grau gemachte Seite gilt nicht als grau');
  assert.ok(gezeichnet.some(([w]) => w.includes('471102')));
  assert.deepEqual(grau, gezeichnet);
});

test('JPEG-Bilder decodiert der Browser, mit demselben Seitenbild wie der Decoder des Renderers', { timeout: 120_000 }, async () => {
  // Two scans of one JPEG a page: in three components (pdftoppm's, page 1
  // and 2) and in one (cairo's grey, page 1), as /DeviceRGB and /DeviceGray.
  const ordner = mkdtempSync(join(tmpdir(), 'zelto-jpeg-'));
  try {
    execFileSync('pdftocairo', ['-jpeg', '-gray', '-r', '150', '-f', '1', '-l', '1', '-singlefile', EINFACH, join(ordner, 'grau')]);
    server.originale.set('scan-grau', bildPdf([readFileSync(join(ordner, 'grau.jpg'))], 150));
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
  // After a first reading the renderer's workers run; each then counts the
  // images its JPEG decoder (the browser's) is handed.
  await seitenmodellLesen(seite, 'scan');
  const arbeiter = seite.workers().filter((w) => w.url().endsWith('/js/pdf-arbeiter.js'));
  assert.ok(arbeiter.length >= 1);
  for (const w of arbeiter) {
    await w.evaluate(() => {
      const decodieren = ImageDecoder.prototype.decode;
      globalThis.zeltoJpeg = 0;
      ImageDecoder.prototype.decode = function () {
        globalThis.zeltoJpeg++;
        return decodieren.call(this);
      };
    });
  }
  const decodiert = async () => (await Promise.all(arbeiter.map((w) => w.evaluate(() => globalThis.zeltoJpeg)))).reduce((a, b) => a + b);
  for (const [id, seiten] of [['scan', 2], ['scan-grau', 1]]) {
    const vorher = await decodiert();
    const { modell, fehler } = await seitenmodellLesen(seite, id);
    assert.equal(fehler, undefined, id);
    assert.ok(alleTexte(modell.seiten[0]).includes('471102'), id);
    // Each page's JPEG, drawn for OCR (and page 1's for the letterhead).
    assert.ok((await decodiert()) - vorher >= seiten, id);

    // The page as drawn with the renderer's own decoder: the same up to the
    // decoders' rounding.
    const { max, anders, werte, tinte } = await mitDokument(id, async (lesen, dok) => {
      const pdfjs = await import('/vendor/pdfjs/pdf.min.mjs');
      const pixel = async (d) => {
        const p = await d.getPage(1);
        const vp = p.getViewport({ scale: 150 / 72 });
        const c = document.createElement('canvas');
        c.width = Math.floor(vp.width);
        c.height = Math.floor(vp.height);
        const ctx = c.getContext('2d');
        await p.render({ canvasContext: ctx, viewport: vp }).promise;
        return ctx.getImageData(0, 0, c.width, c.height).data;
      };
      const aufgabe = pdfjs.getDocument({ data: await dok.getData(), isEvalSupported: false, isImageDecoderSupported: false });
      try {
        const a = await pixel(dok);
        const b = await pixel(await aufgabe.promise);
        const erg = { max: 0, anders: 0, werte: a.length, tinte: 0 };
        for (let i = 0; i < a.length; i++) {
          const d = Math.abs(a[i] - b[i]);
          if (d) erg.anders++;
          erg.max = Math.max(erg.max, d);
          if (i % 4 === 0 && a[i] < 100) erg.tinte++;
        }
        return erg;
      } finally {
        await aufgabe.destroy();
      }
    });
    assert.ok(tinte > 1000, `${id}: ${tinte}`);
    assert.ok(max <= 2 && anders <= werte / 100, `${id}: ${anders} von ${werte} Werten anders, höchstens um ${max}`);
  }
  const nachScans = await decodiert();
  assert.equal((await seitenmodellLesen(seite, 'rechnung')).fehler, undefined);
  assert.equal(await decodiert(), nachScans, 'a page of text has no image to decode');
});

test('Schräger Scan: die Seite wird gerade gerichtet, die Zeilen liegen wie beim geraden', { timeout: 120_000 }, async () => {
  // Page 1 of the plain scan, drawn at 150 dpi and turned by 1.5 degrees
  // clockwise on white paper, as a scanner gives a sheet put in askew.
  const jpeg = await mitDokument('einfach', async (lesen, dok) => {
    const c = document.createElement('canvas');
    await lesen.seiteZeichnen(dok, 1, c, Math.round((595 * 150) / 72));
    const schraeg = document.createElement('canvas');
    schraeg.width = c.width;
    schraeg.height = c.height;
    const ctx = schraeg.getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, c.width, c.height);
    ctx.translate(c.width / 2, c.height / 2);
    ctx.rotate((1.5 * Math.PI) / 180);
    ctx.drawImage(c, -c.width / 2, -c.height / 2);
    return schraeg.toDataURL('image/jpeg', 0.85).split(',')[1];
  });
  server.originale.set('schraeg', bildPdf([Buffer.from(jpeg, 'base64')], 150));
  const gerade = (await seitenmodellLesen(seite, 'scan')).modell.seiten[0];
  const schraeg = await seitenmodellLesen(seite, 'schraeg');
  assert.equal(schraeg.fehler, undefined);
  const [o] = schraeg.modell.seiten;
  assert.equal(o.quelle, 'ocr');
  // Words at the top, far right and bottom left lie where the straight scan
  // has them: left turned about the middle, the last would be 6 to 8 points off.
  const lage = (s, wort) => {
    const z = s.zeilen.find((zeile) => zeile.teile.some((t) => t.text.includes(wort)));
    assert.ok(z, wort);
    return { y: z.y, x: z.teile.find((t) => t.text.includes(wort)).x };
  };
  for (const wort of ['471102', 'Positions-', '4012345001235']) {
    const a = lage(gerade, wort);
    const b = lage(o, wort);
    assert.ok(Math.abs(a.y - b.y) < 2 && Math.abs(a.x - b.x) < 2, `${wort}: ${JSON.stringify(a)} / ${JSON.stringify(b)}`);
  }
});

test('Gedrehter Scan und fotografierter Beleg: die Seite wird aufgerichtet und zugeschnitten, gelesen wie die aufrechte', { timeout: 240_000 }, async () => {
  // Page 1 of the plain invoice drawn at 150 dpi: lying on its side both ways, upside
  // down, and photographed on a dark table with a margin of table round it.
  const bilder = await mitDokument('einfach', async (lesen, dok) => {
    const c = document.createElement('canvas');
    await lesen.seiteZeichnen(dok, 1, c, Math.round((595 * 150) / 72));
    const aus = {};
    for (const grad of [0, 90, 180, 270]) {
      const quer = grad === 90 || grad === 270;
      const g = document.createElement('canvas');
      g.width = quer ? c.height : c.width;
      g.height = quer ? c.width : c.height;
      const ctx = g.getContext('2d');
      ctx.translate(g.width / 2, g.height / 2);
      ctx.rotate((grad * Math.PI) / 180);
      ctx.drawImage(c, -c.width / 2, -c.height / 2);
      aus[grad] = g.toDataURL('image/jpeg', 0.85).split(',')[1];
    }
    const t = document.createElement('canvas');
    t.width = c.width + 400;
    t.height = c.height + 300;
    const ctx = t.getContext('2d');
    ctx.fillStyle = '#3a3430';
    ctx.fillRect(0, 0, t.width, t.height);
    ctx.drawImage(c, 250, 120);
    aus.tisch = t.toDataURL('image/jpeg', 0.85).split(',')[1];
    return aus;
  });
  for (const [fall, jpeg] of Object.entries(bilder)) server.originale.set(`lage-${fall}`, bildPdf([Buffer.from(jpeg, 'base64')], 150));
  const gerade = (await seitenmodellLesen(seite, 'lage-0')).modell.seiten[0];
  const lage = (s, wort) => {
    const z = s.zeilen.find((zeile) => zeile.teile.some((t) => t.text.includes(wort)));
    assert.ok(z, `${wort}: ${alleTexte(s)}`);
    return { y: z.y, x: z.teile.find((t) => t.text.includes(wort)).x };
  };
  for (const fall of ['90', '180', '270', 'tisch']) {
    const gelesen = await seitenmodellLesen(seite, `lage-${fall}`);
    assert.equal(gelesen.fehler, undefined, `${fall}: ${gelesen.ursache}`);
    const [o] = gelesen.modell.seiten;
    assert.equal(o.quelle, 'ocr');
    // The page model has the page upright; the sheet on the table lies on
    // the photograph's page where the photograph has it.
    const dx = fall === 'tisch' ? (250 * 72) / 150 : 0;
    const dy = fall === 'tisch' ? (120 * 72) / 150 : 0;
    if (fall !== 'tisch') assert.ok(Math.abs(o.breite - gerade.breite) < 2 && Math.abs(o.hoehe - gerade.hoehe) < 2, `${fall}: ${o.breite} × ${o.hoehe}`);
    for (const wort of ['471102', 'Positions-', '4012345001235']) {
      const a = lage(gerade, wort);
      const b = lage(o, wort);
      assert.ok(Math.abs(a.y + dy - b.y) < 3 && Math.abs(a.x + dx - b.x) < 3, `${fall} ${wort}: ${JSON.stringify(a)} / ${JSON.stringify(b)}`);
    }
    // Read as well as upright: the same words, give or take a few.
    const woerter = (s) => new Set(s.zeilen.flatMap((z) => z.teile.flatMap((t) => t.text.split(/\s+/u))));
    const a = woerter(gerade);
    const b = woerter(o);
    const gemeinsam = [...a].filter((w) => b.has(w)).length;
    assert.ok(gemeinsam >= 0.9 * a.size, `${fall}: ${gemeinsam} von ${a.size} Wörtern; fehlen ${[...a].filter((w) => !b.has(w)).join(' ')}; dazu ${[...b].filter((w) => !a.has(w)).join(' ')}`);
  }
});

test('Gescannte Tabelle mit gepunkteten Linien: die Punkte gehen vor der Texterkennung weg, jede Zeile wird gelesen', { timeout: 120_000 }, async () => {
  // A table of fees in general words, its rows and columns ruled by dark
  // dots (1.2 pt every 3 pt) close under the print, scanned at 200 dpi.
  const zeilen = [
    ['1', 'Ueberfuehrung im Stadtgebiet', '1', '385,00', '385,00'],
    ['2', 'Sarg Eiche natur, Innenausstattung', '1', '1.240,00', '1.240,00'],
    ['3', 'Trauerfeier Kapelle, Nutzung', '1', '310,00', '310,00'],
    ['4', 'Blumenschmuck Gesteck', '2', '65,00', '130,00'],
    ['5', 'Traueranzeige Tageszeitung', '1', '420,50', '420,50'],
    ['6', 'Sterbeurkunden, Gebuehr', '3', '12,00', '36,00'],
    ['7', 'Kuehlung je Tag', '4', '45,00', '180,00'],
  ];
  const links = [50, 80, 360, 450, 540];
  let inhalt = 'BT /F1 10 Tf 50 700 Td (Pos   Leistung) Tj ET BT /F1 10 Tf 420 700 Td (Einzelpreis   Betrag) Tj ET\n';
  zeilen.forEach((z, r) => {
    const y = 678 - 22 * r;
    z.forEach((t, k) => {
      inhalt += `BT /F1 10 Tf ${k < 2 ? links[k] : links[k] - t.length * 5.3} ${y} Td (${t}) Tj ET\n`;
    });
    for (let x = 45; x < 545; x += 3) inhalt += `${x} ${y - 7} 1.2 1.2 re\n`;
  });
  for (const x of [75, 325, 385, 465]) for (let y = 671 - 22 * zeilen.length; y < 714; y += 3) inhalt += `${x} ${y} 1.2 1.2 re\n`;
  inhalt += '0.15 g f 0 g\n';
  const ordner = mkdtempSync(join(tmpdir(), 'zelto-punkte-'));
  try {
    const pfad = join(ordner, 'tabelle.pdf');
    writeFileSync(pfad, inhaltPdf({ inhalt }));
    server.originale.set('punkte', gescannt(pfad, { dpi: 200 }));
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
  const { modell, fehler } = await seitenmodellLesen(seite, 'punkte');
  assert.equal(fehler, undefined);
  const text = alleTexte(modell.seiten[0]);
  for (const [nr, , , , betrag] of zeilen) {
    assert.match(text, new RegExp(`^${nr} .*${betrag.replace('.', '\\.')}$`, 'mu'), `Zeile ${nr}: ${text}`);
  }
});

test('Schräg fotografierte Quittung: sie wird um ihren Winkel gedreht, zugeschnitten und gelesen wie die gerade', { timeout: 240_000 }, async () => {
  // A till receipt in general words, long and narrow, photographed on a
  // table: level, and turned by 15 degrees either way and by 25.
  const zeilen = ['Baumarkt Lindenhain GmbH', 'Gewerbering 7, 34567 Sonnfeld', 'Bon 4711  Kasse 2  14.05.2025',
    'Holzleim 250 g       1 X 4,99   4,99 A', 'Schrauben 4x40       2 X 1,99   3,98 A', 'Malerrolle 18 cm     1 X 6,49   6,49 A',
    'SUMME EUR                      15,46', 'MwSt A 19 %  netto 12,99  2,47', 'Gegeben EC-Karte          15,46',
    'Vielen Dank fuer Ihren Einkauf', 'Umtausch nur mit Bon', 'Steuer-Nr. 12/345/67890', 'Filiale 031  Bediener 7'];
  server.originale.set('bon', textPdf({ breite: 230, hoehe: 360, seiten: [zeilen.map((text, i) => ({ x: 10, y: 20 + 24 * i, text, groesse: 8 }))] }));
  const bilder = await mitDokument('bon', async (lesen, dok) => {
    const c = document.createElement('canvas');
    await lesen.seiteZeichnen(dok, 1, c, Math.round((230 * 200) / 72));
    const aus = {};
    for (const grad of [0, 15, -15, 25]) {
      const t = document.createElement('canvas');
      t.width = Math.round(c.width * 1.9);
      t.height = Math.round(c.height * 1.5);
      const ctx = t.getContext('2d');
      ctx.fillStyle = '#5a524a';
      ctx.fillRect(0, 0, t.width, t.height);
      ctx.translate(t.width / 2, t.height / 2);
      ctx.rotate((grad * Math.PI) / 180);
      ctx.drawImage(c, -c.width / 2, -c.height / 2);
      aus[grad] = t.toDataURL('image/jpeg', 0.85).split(',')[1];
    }
    return aus;
  });
  for (const [grad, jpeg] of Object.entries(bilder)) server.originale.set(`bon-${grad}`, bildPdf([Buffer.from(jpeg, 'base64')], 200));
  const woerter = (s) => new Set(s.zeilen.flatMap((z) => z.teile.flatMap((t) => t.text.split(/\s+/u))));
  const gerade = woerter((await seitenmodellLesen(seite, 'bon-0')).modell.seiten[0]);
  for (const w of ['4711', '15,46', '4,99']) assert.ok(gerade.has(w), `${w}: ${[...gerade].join(' ')}`);
  for (const grad of ['15', '-15', '25']) {
    const gelesen = await seitenmodellLesen(seite, `bon-${grad}`);
    assert.equal(gelesen.fehler, undefined, `${grad}: ${gelesen.ursache}`);
    const b = woerter(gelesen.modell.seiten[0]);
    const gemeinsam = [...gerade].filter((w) => b.has(w)).length;
    assert.ok(gemeinsam >= 0.9 * gerade.size, `${grad}°: ${gemeinsam} von ${gerade.size} Wörtern; fehlen ${[...gerade].filter((w) => !b.has(w)).join(' ')}`);
  }
});

test('Anhänge der Hybrid-Beispielrechnungen gleichen Byte für Byte der pdfdetach-Extraktion', async () => {
  assert.ok(korpus.length >= 40, `nur ${korpus.length} PDF-Dateien unter ${KORPUS}`);
  const decoder = new TextDecoder('utf-8', { fatal: true });
  let verglichen = 0;
  for (const pfad of korpus) {
    const id = relative(KORPUS, pfad);
    const ordner = join(KORPUS, 'embedded-xml', id.replace(/\.pdf$/i, ''));
    const erwartet = new Map();
    for (const name of readdirSync(ordner)) {
      const bytes = readFileSync(join(ordner, name));
      let gueltig = true;
      try {
        decoder.decode(bytes);
      } catch {
        gueltig = false;
      }
      // A leading byte-order mark is not part of the text.
      const ohneBom = bytes.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])) ? bytes.subarray(3) : bytes;
      if (gueltig) erwartet.set(name, ohneBom);
    }
    const anhaenge = await mitDokument(id, (lesen, dok) => lesen.anhaengeLesen(dok));
    assert.deepEqual(anhaenge.map((a) => a.name).sort(), [...erwartet.keys()].sort(), id);
    for (const a of anhaenge) {
      assert.ok(Buffer.from(a.xml, 'utf8').equals(erwartet.get(a.name)), `${id}: ${a.name}`);
      verglichen++;
    }
  }
  assert.ok(verglichen >= 40);
});

// The sender templates keep letterhead keys; a change of the strip's drawing
// that moved a single pixel could change them. The keys of the corpus as the
// program stored them before the strip was drawn alongside the page reading.
test('Briefkopf: die Schlüssel des Korpus bleiben Bit für Bit gleich', async () => {
  const erwartet = JSON.parse(readFileSync(join(FRONTEND, 'tests', 'daten', 'kopf-korpus.json'), 'utf8'));
  assert.deepEqual(Object.keys(erwartet).sort(), korpus.map((p) => relative(KORPUS, p)).sort());
  for (const id of Object.keys(erwartet)) {
    const { modell, fehler } = await seitenmodellLesen(seite, id);
    assert.equal(fehler, undefined, id);
    assert.equal(modell.kopf ?? '', erwartet[id], id);
    assert.equal(await mitDokument(id, (lesen, dok) => lesen.kopfLesen(dok)), erwartet[id], id);
  }
});

// The same for files made here: a letterhead of text, a turned page, a large
// sheet and a scanned page. Their keys as the program stored them before the
// strip's drawing was made cheaper.
test('Briefkopf: die Schlüssel erzeugter Dateien bleiben Bit für Bit gleich', async () => {
  const EINFACH_SCAN = gescannt(EINFACH, { erste: 1, letzte: 1 });
  const faelle = [
    ['kopf-text', textPdf({ seiten: [[
      { x: 50, y: 60, text: 'Muster Bürobedarf GmbH', groesse: 24 },
      { x: 400, y: 40, text: 'Tel. 0711 123456' },
      { x: 50, y: 150, text: 'Rechnung Nr. 2024-0815' },
    ]] }), '000004c000000000'],
    ['kopf-gedreht', textPdf({ drehung: 90, seiten: [[
      { x: 20, y: 300, text: 'Gedrehte Seite', groesse: 40 },
      { x: 20, y: 700, text: 'Kopf', groesse: 40 },
    ]] }), '0088888888080808'],
    ['kopf-quer', textPdf({ breite: 2000, hoehe: 1000, seiten: [[{ x: 50, y: 100, text: 'Ein sehr großes Blatt', groesse: 60 }]] }),
      '0080800000000000'],
    ['kopf-scan', EINFACH_SCAN, '00000000ac00a8c8'],
  ];
  for (const [id, pdf, erwartet] of faelle) {
    server.originale.set(id, pdf);
    const { modell, fehler } = await seitenmodellLesen(seite, id);
    assert.equal(fehler, undefined, id);
    assert.equal(modell.kopf, erwartet, id);
    assert.equal(await mitDokument(id, (lesen, dok) => lesen.kopfLesen(dok)), erwartet, id);
  }
});

// The strip is drawn passing over text that cannot reach it; its pixels must
// be those of a whole render. Each page has text below the strip whose
// advance or state decides where later text lands in it: a rise, a large
// size or a moved line after text set below, spacing, scaling and TJ
// offsets, lines by leading, flipped and turned text, Type 3 glyphs, text
// that clips, forms with their own matrix, a transparency group,
// transparency, fonts set again, an annotation and a turned page.
test('Briefkopf: der Streifen hat die Pixel des ganzen Bildes', async () => {
  const unten = 'BT /F1 10 Tf 40 300 Td (Posten unterhalb des Kopfes mit Betrag 12,50 EUR) Tj ET';
  const faelle = [
    ['hochgestellt', `${unten} BT /F1 10 Tf 40 600 Td (Zeile unter dem Streifen) Tj 2 Tc 3 Tw 120 Tz ` +
      '[(Abstand) -250 (und ) 400 (Worte)] TJ 0 Tc 0 Tw 100 Tz 180 Ts /F2 18 Tf (HOCH) Tj -20 Ts (tiefer) Tj ET'],
    ['gross-nach-klein', `${unten} BT /F1 8 Tf 60 640 Td (klein unten auf derselben Zeile) Tj /F2 160 Tf (Gg) Tj ET`],
    ['zeilen', 'BT /F1 10 Tf 14 TL 40 560 Td (eins) Tj T* (zwei) Tj (drei) \' 5 2 (vier) " ' +
      '-250 TL T* (oben nach Zeilenabstand) Tj 0 -400 TD (ganz unten) Tj ET'],
    ['matrix', `${unten} BT /F1 10 Tf 2 0 0 2 20 300 Tm (doppelt unten) Tj 0 220 Td (doppelt oben) Tj ` +
      '1 0 0 1 300 100 Tm (unten) Tj 0 0 Td (Kopf?) Tj 0 680 Td (Kopf!) Tj ET'],
    ['gespiegelt', `${unten} BT /F1 -12 Tf 40 500 Td (kopfueber unten) Tj 0 280 Td (kopfueber oben) Tj ET`],
    ['schraeg', `${unten} BT /F1 14 Tf 0.7071 0.7071 -0.7071 0.7071 300 600 Tm ` +
      '(schraeg nach oben bis in den Kopf hinein und weiter) Tj ET'],
    ['typ3', `${unten} BT /F3 30 Tf 40 600 Td (aaaa) Tj 150 Ts /F1 20 Tf (nach Typ 3) Tj ET BT /F3 30 Tf 400 770 Td (aa) Tj ET`],
    ['beschnitten', `${unten} BT /F1 30 Tf 40 780 Td (Kopf vor dem Beschnitt) Tj ET BT 7 Tr /F2 10 Tf 40 300 Td (CLIP) Tj ET 0 0 1 rg 0 0 595 842 re f`],
    ['formen', `${unten} q /X1 Do Q q /X2 Do Q q 1 0 0 1 0 -500 cm BT /F1 20 Tf 40 1270 Td (verschoben) Tj ET Q`],
    ['transparenz', `${unten} /GS1 gs 1 0 0 rg BT /F2 30 Tf 40 780 Td (durchscheinend) Tj 0 -400 Td (unten) Tj ET`],
    // A font set again as it is (also after a restore) is passed over; at
    // another size or direction, or a Type 3 one, it is set.
    ['schrift-wieder', `${unten} BT /F1 12 Tf 40 600 Td (unten) Tj /F1 12 Tf 0 190 Td (gleich) Tj /F1 16 Tf (groesser) Tj ` +
      '/F1 -16 Tf (gespiegelt) Tj /F1 16 Tf (wieder) Tj /F3 16 Tf (aa) Tj /F3 16 Tf (a) Tj /F1 16 Tf (Ende) Tj ET ' +
      'q BT /F2 16 Tf 40 770 Td (fett) Tj ET Q BT /F1 16 Tf 40 750 Td (nach Q) Tj ET'],
    // So many operations that they come in parts, the drawing going on with each.
    ['viele-stuecke', Array.from({ length: 5000 }, (_, i) =>
      `BT /F${1 + (i % 2)} 9 Tf ${30 + (i % 40) * 13} ${100 + ((i * 7) % 730)} Td (w${i}) Tj ET 0 0 0 RG ${i % 500} 0 m ${i % 500} 2 l S`).join(' ')],
  ];
  // The passing over follows the vendored renderer's text drawing; after an
  // update of the renderer it is checked against the new one and its version
  // named, else the strip is drawn whole.
  const [vendored, verfolgt] = await seite.evaluate(async () => [
    (await import('/vendor/pdfjs/pdf.min.mjs')).version,
    (await import('/js/lesen.js')).STREIFEN_RENDERER,
  ]);
  assert.equal(verfolgt, vendored);
  const pdfs = faelle.map(([id, inhalt]) => [id, inhaltPdf({ inhalt })]);
  pdfs.push(['annotation', inhaltPdf({ inhalt: unten, annotation: 'Anmerkung im Kopf' })]);
  pdfs.push(['seite-gedreht', inhaltPdf({ drehung: 90, inhalt: `${unten} BT /F1 30 Tf 40 780 Td (Kopf der gedrehten Seite) Tj ET` })]);
  for (const [id, pdf] of pdfs) {
    server.originale.set(id, pdf);
    const streifen = async (lesen, dok, ganz) => {
      const seite = await dok.getPage(1);
      const viewport = seite.getViewport({ scale: 180 / seite.getViewport({ scale: 1 }).width });
      // A canvas where the document's fonts are, as the reading draws on.
      const c = lesen.leinwand(180, 36);
      let ctx;
      if (ganz) {
        ctx = c.getContext('2d', { willReadFrequently: true });
        ctx.fillStyle = '#ffffff';
        ctx.fillRect(0, 0, 180, 36);
        await seite.render({ canvasContext: ctx, viewport }).promise;
      } else {
        ctx = await lesen.streifenZeichnen(seite, c, viewport);
      }
      return Array.from(ctx.getImageData(0, 0, 180, 36).data);
    };
    const ganz = await mitDokument(id, streifen, true);
    const schnell = await mitDokument(id, streifen, false);
    assert.ok(ganz.some((v) => v < 200), `${id}: der Streifen ist leer`);
    const abweichend = ganz.filter((v, i) => v !== schnell[i]).length;
    assert.equal(abweichend, 0, `${id}: ${abweichend} Bytes weichen ab`);
  }
});

test('Anhänge: Namen, Größengrenze, UTF-8 und Byte-Order-Mark', async () => {
  const anhaenge = await mitDokument('anhaenge', async (lesen, dok) =>
    (await lesen.anhaengeLesen(dok)).map((a) => [a.name, a.xml.length, a.xml.slice(0, 12)]),
  );
  assert.deepEqual(anhaenge.sort(), [
    ['bom.xml', 4, '<b/>'],
    ['genau.xml', MAX_XML, 'aaaaaaaaaaaa'],
    ['gross.XML', 12, '<r>Grüße</r>'],
  ]);
});

test('Gepackte Anhänge werden gemessen, während der Renderer die Datei schon öffnet: zu große nicht gelesen, die übrigen ganz', async () => {
  const { anhaenge, meldungen } = await mitDokument('anhang-bombe', async (lesen, dok) => {
    const anhaenge = (await lesen.anhaengeLesen(dok)).map((a) => a.name);
    return { anhaenge, meldungen: [...document.querySelectorAll('.meldung')].map((m) => m.textContent) };
  });
  assert.deepEqual(anhaenge, []);
  assert.ok(meldungen.some((m) => m.includes('entpackt zu groß')), meldungen.join(' | '));
  // Packed attachments within the bound are read, all of them.
  const gepackt = await mitDokument('anhaenge-gepackt', async (lesen, dok) =>
    (await lesen.anhaengeLesen(dok)).map((a) => `${a.name} ${a.xml}`),
  );
  assert.deepEqual(gepackt.sort(), ['eins.xml <r>1</r>', 'zwei.xml <r>2</r>']);
});

test('PDF ohne Seiten: keine Seiten, Anhänge werden trotzdem gelesen', async () => {
  const { modell, fortschritt } = await seitenmodellLesen(seite, 'ohne-seiten');
  assert.deepEqual(modell, { seiten: [], anhaenge: [{ name: 'factur-x.xml', xml: '<x/>' }] });
  assert.deepEqual(fortschritt, [{ text: 'Eingebettete E-Rechnung suchen …', anteil: 1 }]);
  // An empty top strip leaves the letterhead out.
  const ohneKopf = await seitenmodellLesen(seite, 'ohne-kopf');
  assert.equal('kopf' in ohneKopf.modell, false);
});

test('Schlechte Eingaben enden mit einer deutschen Meldung', { timeout: 60_000 }, async () => {
  const faelle = [
    ['kennwort', TEXT_KENNWORT],
    ['kaputt', TEXT_BESCHAEDIGT],
    ['null-bytes', TEXT_BESCHAEDIGT],
    ['html', TEXT_BESCHAEDIGT],
    ['gibt-es-nicht', 'Das Original konnte nicht geladen werden.'],
    ['seite-fehlt', 'Seite 2 von 2 konnte nicht gelesen werden.'],
  ];
  for (const [id, meldung] of faelle) {
    const { fehler } = await seitenmodellLesen(seite, id);
    assert.equal(fehler, meldung, id);
  }
  const ausgaben = await seite.evaluate(async () => {
    const lesen = await import('/js/lesen.js');
    const dok = await lesen.ausgabeLaden('7', '3');
    const seiten = dok.numPages;
    await dok.destroy();
    const fehler = await lesen.ausgabeLaden('7', '4').catch((e) => e.message);
    return [seiten, fehler];
  });
  assert.deepEqual(ausgaben, [2, 'Die erzeugte Datei konnte nicht geladen werden.']);
});

test('Einlesen vor der Entscheidung: gewollt liefert dasselbe Modell, ungewollt liest nicht weiter und startet keine Texterkennung', { timeout: 60_000 }, async () => {
  const ohne = await seitenmodellLesen(seite, 'einfach');
  const faelle = await mitDokument('einfach', async (lesen, dok) => {
    const ergebnis = (p) => p.then((modell) => ({ modell }), (e) => ({ fehler: e.message, nichtGewollt: lesen.nichtGewollt(e) }));
    // Decided only after the reading began, and decided before it.
    const spaeter = new Promise((r) => setTimeout(() => r(true), 50));
    return {
      gewollt: await ergebnis(lesen.einlesen(dok, () => {}, { gewollt: spaeter })),
      ungewollt: await ergebnis(lesen.einlesen(dok, () => {}, { gewollt: Promise.resolve(false) })),
      gescheitert: await ergebnis(lesen.einlesen(dok, () => {}, { gewollt: Promise.reject(new Error('x')) })),
    };
  });
  assert.deepEqual(faelle.gewollt.modell, ohne.modell);
  for (const fall of [faelle.ungewollt, faelle.gescheitert]) assert.equal(fall.nichtGewollt, true, JSON.stringify(fall));

  // A scan: its text layer is read, its OCR waits for the decision and,
  // when the model turns out unwanted, never starts.
  const scan = await mitDokument('scan', async (lesen, dok, frist) => {
    let entscheiden;
    const gewollt = new Promise((r) => {
      entscheiden = r;
    });
    const texte = [];
    const lauf = lesen.einlesen(dok, (f) => texte.push(f.text), { gewollt }).then(() => null, (e) => lesen.nichtGewollt(e));
    const ende = Date.now() + frist;
    while (!texte.length) {
      if (Date.now() > ende) throw new Error(`Keine Fortschrittsmeldung des Einlesens in ${frist / 1000} s.`);
      await new Promise((r) => setTimeout(r, 10));
    }
    await new Promise((r) => setTimeout(r, 500));
    const vorher = [...texte];
    entscheiden(false);
    return { vorher, texte, nichtGewollt: await lauf };
  }, SCHRITT_FRIST_MS);
  assert.deepEqual(scan.vorher, ['Seite 1 von 2: Text lesen …']);
  assert.equal(scan.nichtGewollt, true);
  assert.ok(!scan.texte.some((t) => /Texterkennung/.test(t)), scan.texte.join(' | '));
});

test('Ohne Sprachmodell oder ohne Arbeiter scheitert die Texterkennung mit Meldung statt zu hängen', { timeout: 120_000 }, async () => {
  // The engine's worker is started ahead of the engine, before anything
  // listens to it for the engine: its failing to load still ends the start.
  for (const gesperrt of ['/vendor/tessdata/deu.traineddata', '/js/lesen-ocr-arbeiter.js']) {
    const ohne = await serverStarten({ originale, sperren: new Set([gesperrt]) });
    let s = null;
    try {
      s = await seiteOeffnen(browser, ohne);
      const { fehler } = await seitenmodellLesen(s, 'scan');
      assert.equal(fehler, 'Die Texterkennung konnte nicht gestartet werden.', gesperrt);
    } finally {
      await s?.close().catch(() => {});
      await ohne.schliessen();
    }
  }
});

// Fonts added to the page make the browser restyle and lay out all of it:
// a document's fonts go to a hidden frame, where its pages are drawn, and
// the display gets the same pixels copied onto its own canvas.
test('Schriften des Originals: die Seite bekommt keine, die Anzeige dieselben Pixel', async () => {
  const ergebnis = await mitDokument('rechnung', async (lesen, dok) => {
    const vorher = document.fonts.size;
    const modell = await lesen.einlesen(dok, () => {});
    const anzeige = document.createElement('canvas');
    await lesen.seiteZeichnen(dok, 1, anzeige, 297.5);
    const seite = await dok.getPage(1);
    const c = lesen.leinwand(anzeige.width, anzeige.height);
    const ctx = c.getContext('2d');
    ctx.fillStyle = '#ffffff';
    ctx.fillRect(0, 0, c.width, c.height);
    await seite.render({ canvasContext: ctx, viewport: seite.getViewport({ scale: (297.5 / seite.getViewport({ scale: 1 }).width) * (globalThis.devicePixelRatio || 1) }) }).promise;
    const a = anzeige.getContext('2d').getImageData(0, 0, anzeige.width, anzeige.height).data;
    const b = ctx.getImageData(0, 0, c.width, c.height).data;
    let abweichend = 0;
    let dunkel = 0;
    for (let i = 0; i < a.length; i++) {
      if (a[i] !== b[i]) abweichend++;
      if (i % 4 === 0 && a[i] < 128) dunkel++;
    }
    return {
      seitenSchriften: document.fonts.size - vorher,
      rahmenSchriften: c.ownerDocument !== document && c.ownerDocument.fonts.size > 0,
      kopf: Boolean(modell.kopf),
      abweichend,
      text: dunkel > 100,
    };
  });
  assert.deepEqual(ergebnis, { seitenSchriften: 0, rahmenSchriften: true, kopf: true, abweichend: 0, text: true });
});

test('Aufwärmen nach dem Start: das kleine Dokument bringt seine Schrift selbst mit, der Streifen hat Tinte', async () => {
  // The warm-up swallows every failure: a broken document would warm up
  // nothing and say so nowhere. Its font must be the embedded one (a font
  // the renderer had to parse and convert), drawn in the letterhead strip.
  const ergebnis = await seite.evaluate(async () => {
    const lesen = await import('/js/lesen.js');
    const { aufwaermPdf } = await import('/js/lesen-bytes.js');
    const schrift = new Uint8Array(await (await fetch('/vendor/pdfjs/standard_fonts/LiberationSans-Regular.ttf')).arrayBuffer());
    const dok = await lesen.pdfOeffnen(aufwaermPdf(schrift));
    try {
      const seite = await dok.getPage(1);
      const inhalt = await seite.getTextContent();
      const kopf = await lesen.kopfLesen(dok);
      const ops = await seite.getOperatorList();
      const { OPS } = await import('/vendor/pdfjs/pdf.min.mjs');
      const schriften = ops.argsArray.filter((_, i) => ops.fnArray[i] === OPS.setFont);
      const eingebettet = schriften.map(([name]) => seite.commonObjs.get(name).missingFile === false);
      return { zeichen: inhalt.items.map((i) => i.str).join('').length, kopf, eingebettet };
    } finally {
      await dok.destroy();
    }
  });
  assert.ok(ergebnis.zeichen >= 8, JSON.stringify(ergebnis));
  assert.match(ergebnis.kopf, /[1-9a-f]/, 'kein Strich im Streifen');
  assert.ok(ergebnis.eingebettet.length > 0 && ergebnis.eingebettet.every(Boolean), JSON.stringify(ergebnis));
});

test('Seitenbilder und Bildschirmdarstellung', { timeout: 60_000 }, async () => {
  const messen = async (lesen, dok) => {
    const fortschritt = [];
    const bilder = await lesen.seitenbilder(dok, (f) => fortschritt.push(f.text));
    const groessen = [];
    for (const b of bilder) {
      const img = new Image();
      img.src = b.jpeg;
      await img.decode();
      groessen.push([b.jpeg.slice(0, 23), img.naturalWidth, img.naturalHeight, b.breite, b.hoehe]);
    }
    return { groessen, fortschritt };
  };
  const rechnung = await mitDokument('rechnung', messen);
  assert.deepEqual(rechnung.groessen, [
    ['data:image/jpeg;base64,', 1652, 2338, 595, 842],
    ['data:image/jpeg;base64,', 1652, 2338, 595, 842],
  ]);
  assert.deepEqual(rechnung.fortschritt, [
    'Seite 1 von 2 wird als Bild aufbereitet …',
    'Seite 2 von 2 wird als Bild aufbereitet …',
    'Seitenbilder fertig.',
  ]);
  // A large sheet is limited to 4000 pixels on its longest side.
  const quer = await mitDokument('quer', messen);
  assert.deepEqual(quer.groessen, [['data:image/jpeg;base64,', 4000, 2000, 2000, 1000]]);

  // Display on a screen with device pixel ratio 2: twice the pixels, the CSS size asked for.
  const kontext = await browser.newContext({ deviceScaleFactor: 2 });
  const hd = await kontext.newPage();
  try {
    await hd.goto(server.adresse);
    const anzeige = await hd.evaluate(async () => {
      const lesen = await import('/js/lesen.js');
      const dok = await lesen.dokumentLaden('rechnung');
      const c = document.createElement('canvas');
      await lesen.seiteZeichnen(dok, 1, c, 297.5);
      const daten = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let dunkel = 0;
      for (let i = 0; i < daten.length; i += 4) if (daten[i] < 128) dunkel++;
      await dok.destroy();
      return [c.width, c.height, c.style.width, c.style.height, dunkel > 100, daten[3]];
    });
    assert.deepEqual(anzeige, [595, 842, '297px', '421px', true, 255]);
  } finally {
    await kontext.close();
  }
});

test('Kommando seitenmodell schreibt das Seitenmodell als JSON', { timeout: 60_000 }, () => {
  const json = execFileSync(process.execPath, [join(FRONTEND, 'werkzeuge', 'seitenmodell.mjs'), EINFACH, '--kompakt'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const modell = JSON.parse(json);
  assert.equal(modell.seiten[0].quelle, 'text');
  assert.ok(alleTexte(modell.seiten[0]).includes('Handelsrechnung Nr. 471102 vom 05.03.2018'));
  assert.deepEqual(
    modell.anhaenge.map((a) => a.name),
    ['zugferd-invoice.xml'],
  );
});

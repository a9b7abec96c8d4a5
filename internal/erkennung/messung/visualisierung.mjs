#!/usr/bin/env node
// Builds the visualisation set: the CII instances of the XRechnung test suite
// and of the EN 16931 examples below TESTDATEN that pass the CII schema and
// the EN 16931 rules, each turned into a readable document by the public
// visualisation stylesheets (Saxon-HE: CII to the semantic XML, that to HTML;
// one Java run per step for all files) and printed to PDF by Debian's headless
// Chromium as erzeugen.mjs prints. The XML is the truth. UBL instances are left
// out: the UBL schema is not part of the test data, so they cannot be checked.
//
//   node visualisierung.mjs --testdaten TESTDATEN --ausgabe ORDNER
//
// ORDNER/pdf/NAME.pdf is the printed document, ORDNER/soll/NAME.xml the
// instance it was printed from.
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { parseArgs } from 'node:util';

import { browserStarten } from '../../../frontend/werkzeuge/pruefstand.mjs';

const { values: werte } = parseArgs({ options: { testdaten: { type: 'string' }, ausgabe: { type: 'string' } } });
if (!werte.testdaten || !werte.ausgabe) {
  console.error('Aufruf: node visualisierung.mjs --testdaten TESTDATEN --ausgabe ORDNER');
  process.exit(2);
}
const T = werte.testdaten;
const A = werte.ausgabe;
const SAXON = process.env.ZELTO_SAXON ?? '/usr/share/java/Saxon-HE.jar';
const SCHEMA = join(T, 'en16931/cii/schema/D16B-uncoupled-clm/CII/uncefact/data/standard/CrossIndustryInvoice_100pD16B.xsd');
const REGELN = join(T, 'en16931/cii/xslt/EN16931-CII-validation.xslt');
const XSL = join(T, 'xrechnung-visualization/src/xsl');

function dateien(ordner, passt) {
  const liste = [];
  for (const e of readdirSync(ordner, { withFileTypes: true })) {
    const pfad = join(ordner, e.name);
    if (e.isDirectory()) liste.push(...dateien(pfad, passt));
    else if (passt(e.name)) liste.push(pfad);
  }
  return liste.sort();
}

const saxon = (von, xsl, nach) =>
  execFileSync('java', ['-XX:ActiveProcessorCount=2', '-cp', SAXON, 'net.sf.saxon.Transform', `-s:${von}`, `-xsl:${xsl}`, `-o:${nach}`], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });

const ordner = (n) => {
  const o = join(A, n);
  mkdirSync(o, { recursive: true });
  return o;
};
const alle = ordner('alle');
const soll = ordner('soll');
const instanzen = [
  ...dateien(join(T, 'xrechnung-testsuite'), (n) => n.endsWith('_uncefact.xml')),
  ...dateien(join(T, 'en16931/cii/examples'), (n) => n.endsWith('.xml')),
];
for (const datei of instanzen) copyFileSync(datei, join(alle, basename(datei)));

// The schema: xmllint names every file that validates.
const lauf = spawnSync('xmllint', ['--noout', '--schema', SCHEMA, ...instanzen.map((d) => join(alle, basename(d)))], {
  encoding: 'utf8',
});
const bericht = `${lauf.stdout ?? ''}${lauf.stderr ?? ''}`;
const schemaGut = new Set(
  bericht
    .split('\n')
    .filter((z) => z.endsWith(' validates'))
    .map((z) => basename(z.slice(0, -' validates'.length))),
);

// The rules: one run for the folder; a failed assertion flagged fatal (or
// without flag) rules the instance out.
const svrl = ordner('svrl');
saxon(alle, REGELN, svrl);
const gut = [...schemaGut].filter((n) => {
  const text = readFileSync(join(svrl, n), 'utf8');
  return ![...text.matchAll(/<svrl:failed-assert\b([^>]*)>/g)].some(([, attr]) => !/flag="(warning|information)"/.test(attr));
});
gut.sort();
const geprueft = ordner('geprueft');
for (const n of gut) {
  copyFileSync(join(alle, n), join(geprueft, n));
  copyFileSync(join(alle, n), join(soll, n));
}
console.error(`${instanzen.length} Instanzen, ${schemaGut.size} schemagültig, ${gut.length} ohne Regelverstoß.`);

const xr = ordner('xr');
const html = ordner('html');
saxon(geprueft, join(XSL, 'cii-xr.xsl'), xr);
saxon(xr, join(XSL, 'xrechnung-html.xsl'), html);

const ALLE_REITER = '<style>.divHide { display: block !important; } .menue { display: none; }</style>';
const pdf = ordner('pdf');
const browser = await browserStarten();
try {
  const kontext = await browser.newContext({ javaScriptEnabled: false, offline: true });
  const seite = await kontext.newPage();
  for (const n of gut) {
    const name = n.replace(/\.xml$/, '');
    const quelle = readdirSync(html).find((d) => d.replace(/\.[^.]+$/, '') === name);
    if (!quelle) {
      console.error(`${n}: keine HTML-Ausgabe`);
      continue;
    }
    // Without scripts the viewer shows its first tab only; on paper every tab
    // (overview, details with the items, additions) is printed one after the other.
    const text = readFileSync(join(html, quelle), 'utf8').replace('</head>', `${ALLE_REITER}</head>`);
    await seite.setContent(text, { waitUntil: 'load' });
    writeFileSync(join(pdf, `${name}.pdf`), await seite.pdf({ format: 'A4', printBackground: true }));
  }
} finally {
  await browser.close();
}
console.error(`${gut.length} Belege gedruckt.`);

#!/usr/bin/env node
// The page model on one very large image, against its floor in the same run:
// a PDF whose single page holds a line of text and one 20,000 × 20,000 RGB
// image (1.2 GB once decoded, about 1 MB on disk) is read by the front end's
// reading module in Chromium (`dokumentLaden` + `einlesen`, the
// letterhead beside it), as the program does; the floor is the sample
// hybrid zugferd_2p1_EN16931_Einfach.pdf of ../shared/testdata read the same
// way; a third file carries one attachment that inflates to 512 MiB. Prints for each the time, the peak memory of the browser's processes
// together (the sum of their resident sizes, and of their proportional sizes,
// which count a page shared by several processes once), the text read and
// the note the user sees.
//
// With --vorher COMMIT the front end's js/ folder of that commit is served
// instead (its reading modules as they were then), for a before and after.
//
//   node bench/grenzen/seitenmodell.mjs [--seite 20000] [--vorher COMMIT]
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { Worker } from 'node:worker_threads';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
import { createDeflate } from 'node:zlib';

import { DIST, FRONTEND, browserStarten, seiteOeffnen, seitenmodellLesen, serverStarten } from '../../frontend/werkzeuge/pruefstand.mjs';

const { values } = parseArgs({ options: { seite: { type: 'string', default: '20000' }, vorher: { type: 'string' } } });
const KANTE = Number(values.seite);
const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(FRONTEND, '..', '..', 'shared', 'testdata');
const BODEN = join(TESTDATEN, 'zugferd-corpus', 'ZUGFeRDv2', 'correct', 'symtrax', 'Beispiele', 'EN16931', 'zugferd_2p1_EN16931_Einfach.pdf');

// zlib data of `n` zero bytes, compressed piece by piece.
async function nullenGepackt(n) {
  const z = createDeflate({ level: 9 });
  const teile = [];
  z.on('data', (t) => teile.push(t));
  const fertig = new Promise((ok, nein) => {
    z.on('end', ok);
    z.on('error', nein);
  });
  const block = Buffer.alloc(1 << 20);
  for (let rest = n; rest > 0; rest -= block.length) {
    const stueck = rest >= block.length ? block : block.subarray(0, rest);
    if (!z.write(stueck)) await new Promise((ok) => z.once('drain', ok));
  }
  z.end();
  await fertig;
  return Buffer.concat(teile);
}

// One page: a few lines of text in a standard font and one RGB image of
// `kante` × `kante` pixels drawn over the lower half.
async function riesenbildPdf(kante) {
  const zeilen = ['Rechnung Nr. 4711', 'Datum 15.12.2026', 'Muster GmbH, Musterstraße 1, 10115 Berlin', 'Gesamtbetrag 119,00 EUR'];
  const text = zeilen.map((z, i) => `BT /F1 12 Tf 72 ${760 - 18 * i} Td (${z.replace(/ß/g, '\\337')}) Tj ET`).join('\n');
  const inhalt = Buffer.from(`${text}\nq 450 0 0 450 72 72 cm /Im1 Do Q\n`, 'latin1');
  const bild = await nullenGepackt(kante * kante * 3);
  const objekte = [
    Buffer.from('<< /Type /Catalog /Pages 2 0 R >>'),
    Buffer.from('<< /Type /Pages /Kids [3 0 R] /Count 1 >>'),
    Buffer.from('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >> >> >>'),
    Buffer.concat([Buffer.from(`<< /Length ${inhalt.length} >>\nstream\n`), inhalt, Buffer.from('\nendstream')]),
    Buffer.from('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'),
    Buffer.concat([
      Buffer.from(`<< /Type /XObject /Subtype /Image /Width ${kante} /Height ${kante} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length ${bild.length} >>\nstream\n`),
      bild,
      Buffer.from('\nendstream'),
    ]),
  ];
  return pdfAus(objekte);
}

// A PDF of the given objects (numbered from 1, the first the catalog).
function pdfAus(objekte) {
  const teile = [Buffer.from('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
  const stellen = [];
  let laenge = teile[0].length;
  for (const [i, o] of objekte.entries()) {
    stellen.push(laenge);
    const t = Buffer.concat([Buffer.from(`${i + 1} 0 obj\n`), o, Buffer.from('\nendobj\n')]);
    teile.push(t);
    laenge += t.length;
  }
  const xref = [`xref\n0 ${objekte.length + 1}\n0000000000 65535 f \n`, ...stellen.map((s) => `${String(s).padStart(10, '0')} 00000 n \n`)].join('');
  teile.push(Buffer.from(`${xref}trailer\n<< /Size ${objekte.length + 1} /Root 1 0 R >>\nstartxref\n${laenge}\n%%EOF\n`));
  return Buffer.concat(teile);
}

// One page of text and one attachment "factur-x.xml" whose stream inflates
// to `mib` MiB of zeros.
async function anhangBombePdf(mib) {
  const inhalt = Buffer.from('BT /F1 12 Tf 72 760 Td (Rechnung Nr. 4711 mit einem sehr grossen Anhang) Tj ET', 'latin1');
  const strom = await nullenGepackt(mib * 1048576);
  return pdfAus([
    Buffer.from('<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(factur-x.xml) 6 0 R] >> >> >>'),
    Buffer.from('<< /Type /Pages /Kids [3 0 R] /Count 1 >>'),
    Buffer.from('<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>'),
    Buffer.concat([Buffer.from(`<< /Length ${inhalt.length} >>\nstream\n`), inhalt, Buffer.from('\nendstream')]),
    Buffer.from('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'),
    Buffer.from('<< /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /EF << /F 7 0 R >> /AFRelationship /Data >>'),
    Buffer.concat([Buffer.from(`<< /Type /EmbeddedFile /Filter /FlateDecode /Length ${strom.length} >>\nstream\n`), strom, Buffer.from('\nendstream')]),
  ]);
}

// The sampler runs in a thread of its own, so that walking /proc never holds
// up the page's driver: every 50 ms it sums Rss and Pss (KiB) over the
// Chromium processes below this one and keeps the peaks in `spitzen`
// ([rss, pss]) until `halt` is set.
const SAMMLER = `
const { parentPort, workerData } = require('node:worker_threads');
const { readFileSync, readdirSync, readlinkSync } = require('node:fs');
const { wurzel, spitzen, halt } = workerData;
function nachkommen() {
  const eltern = new Map();
  for (const e of readdirSync('/proc')) {
    if (!/^\\d+$/.test(e)) continue;
    try {
      const stat = readFileSync('/proc/' + e + '/stat', 'latin1');
      eltern.set(Number(e), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  const aus = [], offen = [wurzel];
  while (offen.length) {
    const p = offen.pop();
    for (const [kind, vater] of eltern) if (vater === p) { aus.push(kind); offen.push(kind); }
  }
  return aus.filter((pid) => { try { return readlinkSync('/proc/' + pid + '/exe').includes('chrom'); } catch { return false; } });
}
let pids = nachkommen(), runde = 0;

const schlaf = new Int32Array(new SharedArrayBuffer(4));
while (!Atomics.load(halt, 0)) {
  if (++runde % 20 === 0) pids = nachkommen();
  let rss = 0, pss = 0;
  for (const pid of pids) {
    try {
      const t = readFileSync('/proc/' + pid + '/smaps_rollup', 'latin1');
      rss += Number(/^Rss:\\s+(\\d+)/m.exec(t)?.[1] ?? 0);
      pss += Number(/^Pss:\\s+(\\d+)/m.exec(t)?.[1] ?? 0);
    } catch {}
  }
  if (rss > Atomics.load(spitzen, 0)) Atomics.store(spitzen, 0, rss);
  if (pss > Atomics.load(spitzen, 1)) Atomics.store(spitzen, 1, pss);
  if (runde === 1) parentPort.postMessage('bereit');
  Atomics.wait(schlaf, 0, 0, 50);
}
`;

// Runs `f` while the sampler watches the browser; answers its result with the
// peaks in MiB and the time in s.
async function gemessen(f) {
  const spitzen = new Int32Array(new SharedArrayBuffer(8));
  const halt = new Int32Array(new SharedArrayBuffer(4));
  const sammler = new Worker(SAMMLER, { eval: true, workerData: { wurzel: process.pid, spitzen, halt } });
  const ende = new Promise((ok) => sammler.once('exit', ok));
  sammler.on('error', (e) => console.error('Messung:', e));
  await new Promise((ok) => sammler.once('message', ok));
  const t0 = performance.now();
  try {
    const ergebnis = await f();
    return { ergebnis, s: (performance.now() - t0) / 1000, rss: Atomics.load(spitzen, 0) / 1024, pss: Atomics.load(spitzen, 1) / 1024 };
  } finally {
    Atomics.store(halt, 0, 1);
    await ende;
  }
}

// The words of the model's pages, line by line.
function seitentext(modell) {
  const woerter = [];
  const sammeln = (x) => {
    if (Array.isArray(x)) x.forEach(sammeln);
    else if (x && typeof x === 'object') {
      if (typeof x.text === 'string' && !x.woerter) woerter.push(x.text);
      else for (const w of Object.values(x)) if (typeof w === 'object') sammeln(w);
    }
  };
  sammeln(modell.seiten);
  return woerter.join(' ');
}

let boden;
try {
  boden = readFileSync(BODEN);
} catch {
  console.log(`Übersprungen: ${BODEN} fehlt (Ordner ${TESTDATEN}).`);
  process.exit(0);
}
// The served folder: dist/ itself, or with the js/ folder of an earlier commit.
let wurzel = DIST;
let tmp = null;
if (values.vorher) {
  tmp = mkdtempSync(join(tmpdir(), 'zelto-bench-'));
  for (const e of readdirSync(DIST)) if (e !== 'js') symlinkSync(join(DIST, e), join(tmp, e));
  mkdirSync(join(tmp, 'js'));
  const git = (...a) => execFileSync('git', ['-C', resolve(FRONTEND, '..'), ...a]);
  for (const name of git('ls-tree', '--name-only', `${values.vorher}:frontend/dist/js/`).toString().split('\n').filter(Boolean))
    writeFileSync(join(tmp, 'js', name), git('show', `${values.vorher}:frontend/dist/js/${name}`));
  wurzel = tmp;
}
const riesig = await riesenbildPdf(KANTE);
const bombe = await anhangBombePdf(512);
const server = await serverStarten({ wurzel, originale: new Map([['boden', boden], ['bild', riesig], ['bombe', bombe]]) });
const browser = await browserStarten();
try {
  // Each reading in a fresh page of the same browser, so that one's images do
  // not stay cached for the other; the first warms the modules.
  const lesen = async (id) => {
    const seite = await seiteOeffnen(browser, server);
    try {
      return await gemessen(async () => {
        const r = await seitenmodellLesen(seite, id);
        const meldungen = await seite.locator('.meldung').allInnerTexts();
        return { ...r, meldungen };
      });
    } finally {
      await seite.close();
    }
  };
  await lesen('boden');
  console.log(`Bild ${KANTE} × ${KANTE} RGB (${((KANTE * KANTE * 3) / 1048576).toFixed(0)} MiB entpackt), Datei ${(riesig.length / 1048576).toFixed(2)} MiB`);
  for (const [name, id] of [['Beispielhybrid (Boden)', 'boden'], [`ein Bild ${KANTE}²`, 'bild'], ['Anhang 512 MiB', 'bombe']]) {
    const m = await lesen(id);
    const r = m.ergebnis;
    const text = r.fehler ? `Fehler: ${r.fehler} ${r.ursache ?? ''}` : seitentext(r.modell);
    console.log(
      `${name.padEnd(26)} ${m.s.toFixed(2).padStart(6)} s   Spitze Browser ${m.rss.toFixed(0).padStart(5)} MiB (Rss), ${m.pss.toFixed(0).padStart(5)} MiB (Pss)   Briefkopf ${r.modell?.kopf ? 'gezeichnet' : '–'}`,
    );
    console.log(`  Text: ${text.slice(0, 160)}`);
    if (!r.fehler) console.log(`  Anhänge: ${r.modell.anhaenge.map((a) => `${a.name} (${a.xml.length} Zeichen)`).join(', ') || 'keine'}`);
    if (r.meldungen.length) console.log(`  Hinweis: ${r.meldungen.join(' · ')}`);
  }
} finally {
  await browser.close();
  await server.schliessen();
  if (tmp) rmSync(tmp, { recursive: true, force: true });
}

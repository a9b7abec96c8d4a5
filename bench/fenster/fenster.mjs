#!/usr/bin/env node
// The window as the user meets it, beside its floors, in turns within each
// round: the program window (WebKitGTK on a virtual display) and the browser
// mode (the loopback bridge in Debian's headless Chromium) take the same
// steps with the same page script (bench/fenster/messung.js); the floors run
// in the same round on the same files. Ratios within the round, medians and
// ranges over the rounds, the time of each step from the program's own record.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
//     node bench/fenster/fenster.mjs [--runden 5] [--faelle 2000] [--nur import,erzeugen,ordner,start,liste]
//     [--importe text,gedruckt,scan1,scan3,text50]
//
// Needs build/bench/fenster/fenster_bench and fenster_leer, build/app/zelto
// with its checker folder, frontend/dist/vendor, chromium, pdftotext,
// pdftoppm, tesseract, qpdf and java.
import { execFile, execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { bildPdf, textPdf } from '../../frontend/tests/pdf-bau.mjs';
import { browserStarten } from '../../frontend/werkzeuge/pruefstand.mjs';

const HIER = dirname(fileURLToPath(import.meta.url));
const WURZEL = resolve(HIER, '..', '..');
const BAU = process.env.ZELTO_BAU ?? join(WURZEL, 'build');
const BENCH = join(BAU, 'bench', 'fenster', 'fenster_bench');
const LEER = join(BAU, 'bench', 'fenster', 'fenster_leer');
const ZELTO = join(BAU, 'app', 'zelto');
const JAR = join(BAU, 'app', 'pruefer', 'Mustang-CLI.jar');
const TESTDATEN = process.env.ZELTO_TESTDATEN ?? resolve(WURZEL, '..', 'shared', 'testdata');
const EINFACH = join(TESTDATEN, 'zugferd-corpus/ZUGFeRDv2/correct/intarsys/EN16931/zugferd_2p0_EN16931_Einfach.pdf');

const { values } = parseArgs({
  options: {
    runden: { type: 'string', default: '5' },
    faelle: { type: 'string', default: '2000' },
    nur: { type: 'string', default: 'import,erzeugen,ordner,start,liste' },
    importe: { type: 'string', default: 'text,gedruckt,scan1,scan3,text50' },
  },
});
const runden = Math.max(1, Number(values.runden));
const teile = new Set(values.nur.split(','));
if (!existsSync(EINFACH)) {
  console.log(`übersprungen: ${join(TESTDATEN, 'zugferd-corpus')} fehlt`);
  process.exit(0);
}

const ordner = mkdtempSync(join(tmpdir(), 'zelto-bench-fenster-'));
const median = (l) => {
  const s = [...l].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const ms = (f) => {
  const t0 = performance.now();
  f();
  return performance.now() - t0;
};
const stumm = (befehl, args, env = process.env) => execFileSync(befehl, args, { stdio: 'ignore', env });
const last = () => loadavg().map((l) => l.toFixed(1)).join(' ');

// ---------------------------------------------------------------- originals

function gedruckt() {
  const posten = Array.from({ length: 12 }, (_, i) =>
    `<tr><td>${i + 1}</td><td>Büroartikel <i>Sorte ${String.fromCharCode(65 + i)}</i></td><td>${1 + (i % 4)} Stk</td>` +
    `<td class="b">${(i * 7.5 + 3).toFixed(2).replace('.', ',')} €</td></tr>`).join('');
  const html = `<!doctype html><html lang="de"><head><meta charset="utf-8"><style>` +
    `body{font-family:"DejaVu Sans",sans-serif;font-size:10pt;margin:18mm}h1{font-family:"DejaVu Serif",serif}` +
    `.b{font-family:"DejaVu Sans Mono",monospace;text-align:right}table{width:100%}</style></head><body>` +
    `<h1>Muster Bürobedarf GmbH</h1><p>Hauptstraße 1 · 10115 Berlin · USt-IdNr. DE123456789</p>` +
    `<p>Kunde AG &amp; Co. KG<br>Nebenweg 2<br>80331 München</p><h2>Rechnung Nr. RE-2026-1001</h2>` +
    `<p><b>Datum:</b> 12.03.2026</p><table>${posten}</table><p><b>Summe brutto</b> <span class="b">1.234,56 €</span></p></body></html>`;
  writeFileSync(join(ordner, 'rechnung.html'), html);
  const pdf = join(ordner, 'gedruckt.pdf');
  stumm('chromium', ['--headless', '--no-sandbox', '--disable-gpu', '--no-pdf-header-footer', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run', '--export-tagged-pdf',
    `--user-data-dir=${join(ordner, 'profil')}`, `--print-to-pdf=${pdf}`, `file://${join(ordner, 'rechnung.html')}`]);
  return readFileSync(pdf);
}

const textSeite = (n) => [
  { x: 50, y: 60, text: 'Muster Bürobedarf GmbH · Hauptstraße 1 · 10115 Berlin', groesse: 14 },
  { x: 50, y: 150, text: `Rechnung Nr. RE-2026-${1001 + n}` },
  { x: 400, y: 150, text: 'Datum: 12.03.2026' },
  ...Array.from({ length: 40 }, (_, i) => [
    { x: 50, y: 220 + i * 14, text: `Position ${n * 40 + i + 1} Büroartikel` },
    { x: 450, y: 220 + i * 14, text: `${(i * 7.5 + 3).toFixed(2).replace('.', ',')} EUR` },
  ]).flat(),
];

stumm('pdftoppm', ['-r', '200', '-f', '1', '-l', '1', '-gray', '-jpeg', '-singlefile', EINFACH, join(ordner, 'scan1')]);
stumm('pdftoppm', ['-r', '200', '-f', '2', '-l', '2', '-gray', '-jpeg', '-singlefile', EINFACH, join(ordner, 'scan2')]);
const scanBilder = (n) => Array.from({ length: n }, (_, i) => join(ordner, i % 2 ? 'scan2.jpg' : 'scan1.jpg'));
const originale = {
  text: Buffer.from(textPdf({ seiten: [textSeite(0)] })),
  gedruckt: gedruckt(),
  scan1: bildPdf(scanBilder(1).map((b) => readFileSync(b)), 200),
  scan3: bildPdf(scanBilder(3).map((b) => readFileSync(b)), 200),
  text50: Buffer.from(textPdf({ seiten: Array.from({ length: 50 }, (_, n) => textSeite(n)) })),
  hybrid: readFileSync(EINFACH),
};
for (const [name, inhalt] of Object.entries(originale)) writeFileSync(join(ordner, `${name}.pdf`), inhalt);
// The imports of a round, in this order (`--importe`: some of them, for a look at one row).
const IMPORTE = values.importe.split(',').filter((n) => n in originale);
const ERZEUGEN = [
  { name: 'xml', ausgabeart: 'xml', profil: 'xrechnung' },
  { name: 'hybrid-xrechnung', ausgabeart: 'zugferd', profil: 'xrechnung' },
  { name: 'hybrid-en16931', ausgabeart: 'zugferd', profil: 'en16931' },
];

// Each run takes files of its own: the original with a comment line after
// its end, which readers pass over and which makes it a new file.
function kopie(name, zusatz, ziel) {
  const pfad = join(ziel, `${name}-${zusatz}.pdf`);
  writeFileSync(pfad, Buffer.concat([originale[name], Buffer.from(`\n%bench ${zusatz}\n`)]));
  return pfad;
}

// ---------------------------------------------------------------- one run

let chromium = null;
const browser = async () => (chromium ??= await browserStarten());

function benchLaufen(modus, angaben, datenordner) {
  const angabenPfad = join(datenordner, 'angaben.json');
  const ergebnisPfad = join(datenordner, 'ergebnis.json');
  writeFileSync(angabenPfad, JSON.stringify(angaben));
  return new Promise((fertig, fehler) => {
    const t0 = performance.now();
    const mono = Number(process.hrtime.bigint()) / 1e6;
    const kind = spawn(BENCH, ['--modus', modus, '--angaben', angabenPfad, '--ergebnis', ergebnisPfad], {
      env: { ...process.env, LOCALAPPDATA: datenordner, XDG_DATA_HOME: datenordner },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    // The browser mode: the bridge's address in a page of Debian's Chromium.
    let puffer = '';
    let seite = null;
    kind.stdout.on('data', async (d) => {
      puffer += d;
      const m = /Zelto-Brücke: (http:\/\/127\.0\.0\.1:\d+\/#token=[0-9a-f]+)/.exec(puffer);
      if (!m || seite) return;
      seite = await (await browser()).newPage({ viewport: { width: 1280, height: 800 } });
      await seite.goto(m[1]);
    });
    let protokoll = '';
    kind.stderr.on('data', (d) => {
      protokoll += d;
    });
    kind.on('exit', async (code) => {
      await seite?.close().catch(() => {});
      if (!existsSync(ergebnisPfad)) return fehler(new Error(`${modus} endete mit ${code} ohne Ergebnis\n${protokoll.slice(-4000)}`));
      const e = JSON.parse(readFileSync(ergebnisPfad, 'utf8'));
      e.gesamtMs = performance.now() - t0;
      e.monoStart = mono;
      fertig(e);
    });
  });
}

function runAngaben(runde, modus, teil) {
  const d = mkdtempSync(join(ordner, `${teil}-${runde}-${modus}-`));
  const zusatz = `${runde}-${modus}`;
  const a = { ausgabe: join(d, 'ausgabe'), ueberwacht: join(d, 'ueberwacht'), importe: [], erzeugen: [], ordner: [] };
  mkdirSync(a.ausgabe);
  mkdirSync(a.ueberwacht);
  if (teil === 'import') a.importe = IMPORTE.map((n) => ({ name: n, pfad: kopie(n, zusatz, d) }));
  if (teil === 'erzeugen') a.erzeugen = ERZEUGEN.map((e) => ({ ...e, pfad: kopie('hybrid', `${zusatz}-${e.name}`, d) }));
  if (teil === 'ordner')
    a.ordner = ['text', 'gedruckt'].map((n) => ({ name: `ordner-${n}`, pfad: kopie(n, zusatz, d), ziel: join(a.ueberwacht, `${n}-${zusatz}.pdf`) }));
  return { d, a };
}

// The program's record between the marks of one step.
function abschnitt(programm, name) {
  const i = programm.findIndex((e) => e.art === 'marke' && /:/.test(e.name) && e.name.endsWith(`:${name}`) && !e.name.startsWith('ende:'));
  const j = programm.findIndex((e, k) => k > i && e.art === 'marke' && e.name === `ende:${name}`);
  if (i < 0) return [];
  const t0 = programm[i].von;
  return programm.slice(i + 1, j < 0 ? undefined : j).map((e) => ({ ...e, von: e.von - t0, bis: e.bis === undefined ? undefined : e.bis - t0 }));
}

// Where the time of an import goes, from the program's record: the import
// call, the loading calls, the original's reading into the page model (from
// the original's request to recognition's call), recognition with its save,
// the calls after it, and the drawing up to the draft on screen.
function importSchritte(eintraege, seite) {
  const ruf = (n) => eintraege.find((e) => e.art === 'ruf' && e.name === n);
  const original = eintraege.find((e) => e.art === 'datei' && e.name.startsWith('/original/'));
  const imp = ruf('PDFImportieren');
  const erk = ruf('ErkennungSpeichern');
  const danach = eintraege.filter((e) => e.art === 'ruf' && erk && e.von >= erk.bis);
  const letzte = danach.length ? Math.max(...danach.map((e) => e.bis)) : erk?.bis;
  if (!imp || !erk || !original) return null;
  return {
    import: imp.bis - imp.von,
    bisOriginal: original.von - imp.bis,
    seitenmodell: erk.von - original.von,
    erkennung: erk.bis - erk.von,
    danach: letzte - erk.bis,
    zeichnen: seite.entwurf - letzte,
  };
}

// The first engine's start and the pages' recognition, each as the time
// from the file's choice (the page's clock): the core compiled in the page,
// the worker made, the core loaded in it, the German model loaded, the
// engine initialised, the first page handed to it, the last answer of a
// recognition, and the draft on screen.
function motorSchritte(s) {
  const m = s.motor ?? [];
  if (!m.length) return null;
  const w = m.find((x) => x.was === 'Arbeiter gemacht')?.w;
  const bei = (was, alle = m.filter((x) => x.w === w)) => alle.find((x) => x.was === was)?.ms;
  const erkannt = m.filter((x) => x.was === '← recognize resolve').map((x) => x.ms);
  return {
    'Motor: Arbeiter gemacht': bei('Arbeiter gemacht'),
    'Kern übersetzt (Seite)': bei('Kern übersetzt', m),
    'Kern geladen': bei('← load resolve'),
    'Sprachdaten geladen': bei('← loadLanguage resolve'),
    initialisiert: bei('← initialize resolve'),
    'erste Seite am Motor': m.find((x) => x.was === '→ recognize')?.ms,
    'letzte Erkennung zurück': erkannt.length ? Math.max(...erkannt) : undefined,
    'Entwurf da': s.entwurf,
    // Every engine's recognitions (from the task's sending to its answer), the last round's.
    Erkennungen: m
      .filter((x) => x.was === '→ recognize')
      .map((x) => `${x.w}: ${x.ms}–${m.find((y) => y.w === x.w && y.job === x.job && y.was === '← recognize resolve')?.ms ?? '?'}`)
      .join(', '),
  };
}

function ausgabeSchritte(eintraege) {
  const aus = eintraege.find((e) => e.art === 'ruf' && e.name === 'Ausgeben');
  if (!aus) return null;
  const r = { ausgeben: aus.bis - aus.von };
  const fort = eintraege.filter((e) => e.art === 'ereignis' && e.name === 'zelto:ausgabe-fortschritt');
  let vorher = aus.von;
  for (const f of fort) {
    const schritt = f.daten?.schritt ?? '?';
    r[`bis ${schritt}`] = f.von - vorher;
    vorher = f.von;
  }
  const gp = eintraege.find((e) => e.art === 'ereignis' && e.name === 'zelto:geprueft');
  if (gp) r.hintergrundpruefung = gp.von - aus.bis;
  return r;
}

// Where the time of a watched-folder file goes: from its last write to the
// scan's event (the rest time, the scan, the import), the list call the
// page makes on that event, and the drawing up to its row on screen.
function ordnerSchritte(eintraege, seite) {
  const abgelegt = eintraege.find((e) => e.art === 'abgelegt');
  const ereignis = eintraege.find((e) => e.art === 'ereignis' && e.name === 'zelto:importiert');
  if (!abgelegt || !ereignis) return null;
  const liste = eintraege.find((e) => e.art === 'ruf' && e.name === 'VorgaengeListe' && e.von >= ereignis.von);
  return {
    bisEreignis: ereignis.von - abgelegt.von,
    ...(liste ? { bisListe: liste.von - ereignis.von, liste: liste.bis - liste.von, zeichnen: seite.gelistet - (liste.bis - abgelegt.von) } : {}),
  };
}

// ---------------------------------------------------------------- floors

const pdftotext = (pfad) => median(Array.from({ length: 5 }, () => ms(() => stumm('pdftotext', ['-bbox', pfad, join(ordner, 'boden.html')]))));

function tesseractZugleich(bilder) {
  const zugleich = Math.max(1, Math.min(4, cpus().length));
  const env = { ...process.env, OMP_THREAD_LIMIT: '1' };
  const t0 = performance.now();
  let naechstes = 0;
  const einer = async () => {
    while (naechstes < bilder.length) {
      const i = naechstes++;
      await new Promise((ok, fehl) => execFile('tesseract', [bilder[i], join(ordner, `boden${i}`), '-l', 'deu', '--psm', '4'], { env }, (e) => (e ? fehl(e) : ok())));
    }
  };
  return Promise.all(Array.from({ length: zugleich }, einer)).then(() => performance.now() - t0);
}

// The validator's own run on the finished file, and libqpdf writing it anew.
function validator(pfad) {
  return ms(() => {
    try {
      execFileSync('java', ['-jar', JAR, '--no-notices', '--action', 'validate', '--source', pfad], { stdio: 'ignore' });
    } catch {
      // An invalid file ends with a status other than 0: the run counts all the same.
    }
  });
}
const qpdf = (pfad) => median(Array.from({ length: 3 }, () => ms(() => stumm('qpdf', [pfad, join(ordner, 'qpdf.pdf')]))));

// ---------------------------------------------------------------- rounds

const zeilen = {};
const schritte = {};
function eintragen(zeile, wert, boden, einheit = 'ms') {
  (zeilen[zeile] ??= { werte: [], boeden: [], einheit }).werte.push(wert);
  if (boden !== undefined) zeilen[zeile].boeden.push(boden);
}
function schrittEintragen(zeile, s) {
  if (!s) return;
  for (const [k, v] of Object.entries(s)) ((schritte[zeile] ??= {})[k] ??= []).push(v);
}

async function runde(r) {
  const modi = r % 2 ? ['bruecke', 'fenster'] : ['fenster', 'bruecke'];
  if (teile.has('import')) {
    const laeufe = {};
    for (const m of modi) {
      const { d, a } = runAngaben(r, m, 'import');
      laeufe[m] = await benchLaufen(m, a, d);
      if (laeufe[m].seite?.fehler?.length) console.log(`  ${m}: ${laeufe[m].seite.fehler.join('; ')}`);
    }
    const boden = Object.fromEntries(IMPORTE.map((n) => [n, pdftotext(join(ordner, `${n}.pdf`))]));
    const scanBoden = { scan1: await tesseractZugleich(scanBilder(1)), scan3: await tesseractZugleich(scanBilder(3)) };
    for (const n of IMPORTE) {
      const f = laeufe.fenster.seite?.importe?.find((i) => i.name === n);
      const b = laeufe.bruecke.seite?.importe?.find((i) => i.name === n);
      if (!f || !b) continue;
      eintragen(`Import ${n} → Entwurf: Fenster / Browser`, f.entwurf, b.entwurf);
      eintragen(`Import ${n} → Entwurf: Browser / pdftotext -bbox`, b.entwurf, boden[n]);
      eintragen(`Import ${n} → Entwurf: Fenster / pdftotext -bbox`, f.entwurf, boden[n]);
      if (scanBoden[n]) eintragen(`Import ${n} → Entwurf: Fenster / tesseract (4 zugleich)`, f.entwurf, scanBoden[n]);
      eintragen(`Import ${n} → erste Seite gezeichnet: Fenster / Browser`, f.seite, b.seite);
      for (const [m, lauf, s] of [['Fenster', laeufe.fenster, f], ['Browser', laeufe.bruecke, b]]) {
        schrittEintragen(`${n} (${m})`, importSchritte(abschnitt(lauf.programm, n), s));
        schrittEintragen(`${n} (${m}) Motor`, motorSchritte(s));
        const vorbereitet = s.fortschritt?.filter((x) => /wird vorbereitet/.test(x.text)) ?? [];
        if (vorbereitet.length) {
          const i = s.fortschritt.indexOf(vorbereitet[0]);
          const naechster = s.fortschritt[i + 1];
          schrittEintragen(`${n} (${m})`, { 'Texterkennung wird vorbereitet (angezeigt)': (naechster?.ms ?? s.entwurf) - vorbereitet[0].ms });
        }
      }
    }
    eintragen('Kanal: ein Aufruf hin und zurück, Fenster / Browser', laeufe.fenster.seite.kanal.median, laeufe.bruecke.seite.kanal.median);
  }
  if (teile.has('erzeugen')) {
    const { d, a } = runAngaben(r, 'fenster', 'erzeugen');
    const lauf = await benchLaufen('fenster', a, d);
    if (lauf.seite?.fehler?.length) console.log(`  erzeugen: ${lauf.seite.fehler.join('; ')}`);
    for (const e of lauf.seite?.erzeugen ?? []) {
      const eintraege = abschnitt(lauf.programm, e.name);
      const aus = eintraege.find((x) => x.art === 'ruf' && x.name === 'Ausgeben');
      const datei = aus?.gespeichert?.map((g) => g.pfad).find(Boolean);
      if (!datei) continue;
      const v = validator(datei);
      const boden = datei.endsWith('.pdf') ? v + qpdf(datei) : v;
      eintragen(`E-Rechnung erzeugen ${e.name} (Fenster) / Validator${datei.endsWith('.pdf') ? ' + qpdf' : ''}`, e.dateien, boden);
      schrittEintragen(`erzeugen ${e.name}`, { ...ausgabeSchritte(eintraege), validator: v, ...(e.geprueft ? { 'bis geprüft (Seite)': e.geprueft } : {}) });
      schrittEintragen(`erzeugen ${e.name}`, { fortschritt: e.fortschritt?.map((x) => `${x.ms} ms ${x.text}`).join(' | ') });
    }
  }
  if (teile.has('ordner')) {
    const { d, a } = runAngaben(r, 'fenster', 'ordner');
    const lauf = await benchLaufen('fenster', a, d);
    if (lauf.seite?.fehler?.length) console.log(`  ordner: ${lauf.seite.fehler.join('; ')}`);
    for (const o of lauf.seite?.ordner ?? []) {
      eintragen(`Überwachter Ordner ${o.name}: letzte Schreibung → gelistet`, o.gelistet);
      schrittEintragen(`ordner ${o.name}`, ordnerSchritte(abschnitt(lauf.programm, o.name), o));
    }
  }
}

// The program's start (to its end at an unknown option: the static set-up,
// the practice documents' check, the reading of the arguments) against a
// program that loads the same libraries and does nothing.
function start() {
  const z = [];
  const l = [];
  for (let i = 0; i < 15; i++) {
    z.push(ms(() => {
      try {
        execFileSync(ZELTO, ['--bench-start'], { stdio: 'ignore' });
      } catch {
        // Status 2 at the unknown option.
      }
    }));
    l.push(ms(() => stumm(LEER, [])));
  }
  return [median(z), median(l)];
}

// The first screen after a start and the archive page with many cases
// against the same with none: the window, from the program's start to the
// list drawn.
async function listen(faelle) {
  const voll = mkdtempSync(join(ordner, 'liste-voll-'));
  const pfade = [];
  const stapel = join(voll, 'stapel');
  mkdirSync(stapel);
  for (let i = 0; i < faelle; i++) pfade.push(kopie('text', `fall-${i}`, stapel));
  const fuellen = await benchLaufen('fenster', { ausgabe: voll, fuellen: pfade }, voll);
  if (fuellen.seite?.fehler?.length) console.log(`  füllen: ${fuellen.seite.fehler.join('; ')}`);
  rmSync(stapel, { recursive: true, force: true });
  const werte = { voll: [], leer: [], archivVoll: [], archivLeer: [] };
  for (let r = 0; r < runden; r++) {
    for (const art of r % 2 ? ['leer', 'voll'] : ['voll', 'leer']) {
      const d = art === 'voll' ? voll : mkdtempSync(join(ordner, 'liste-leer-'));
      const e = await benchLaufen('fenster', { ausgabe: d, ersterSchirm: true }, d);
      const marke = e.programm.find((x) => x.art === 'marke' && x.name === 'erster-schirm');
      if (e.seite?.fehler?.length) console.log(`  ${art}: ${e.seite.fehler.join('; ')}`);
      if (marke) werte[art].push(marke.mono - e.monoStart);
      if (e.seite?.archiv) werte[art === 'voll' ? 'archivVoll' : 'archivLeer'].push(e.seite.archiv);
      // The list calls of each screen, in the order made, with their times.
      const archiv = e.programm.findIndex((x) => x.art === 'marke' && x.name === 'archiv');
      // Each as its start–end from the screen's beginning (the archive's mark).
      const rufe = (von, bis) => {
        const t0 = von > 0 ? e.programm[von].von : 0;
        const alle = e.programm.slice(von, bis < 0 ? undefined : bis).filter((x) => x.art === 'ruf');
        // The other calls (a row's seal, …) by name: how many, first start–last end.
        const andere = new Map();
        for (const x of alle.filter((x) => !/^Vorgaenge/.test(x.name))) {
          const a = andere.get(x.name) ?? { n: 0, von: Infinity, bis: 0 };
          andere.set(x.name, { n: a.n + 1, von: Math.min(a.von, x.von), bis: Math.max(a.bis, x.bis) });
        }
        return [
          ...alle.filter((x) => /^Vorgaenge/.test(x.name)).sort((a, b) => a.von - b.von).map((x) => `${x.name} ${f0(x.von - t0)}–${f0(x.bis - t0)}`),
          ...[...andere].map(([name, a]) => `${a.n}× ${name} ${f0(a.von - t0)}–${f0(a.bis - t0)}`),
        ].join(', ');
      };
      if (archiv >= 0) schrittEintragen(`liste ${art}`, { start: rufe(0, archiv), archiv: rufe(archiv, -1) });
      if (e.seite?.archivDa) schrittEintragen(`liste ${art}`, {
          'Archiv: Zeilen eingefügt': e.seite.archivDa.eingefuegt,
          'gemalt': e.seite.archivDa.gemalt,
          'Zeilen da': e.seite.archivDa.zeilen,
          'Fuß da': e.seite.archivDa.fuss,
          'Rechenzeit der Seite': e.seite.archivRechenzeit,
        });
    }
  }
  return werte;
}

// ---------------------------------------------------------------- report

const verhaeltnisse = (z) => z.werte.map((w, i) => w / z.boeden[i]);
const f0 = (x) => (Number.isFinite(x) ? x.toFixed(0) : '–');
const f2 = (x) => (Number.isFinite(x) ? x.toFixed(2) : '–');

console.log(`Fenster-Bench: ${runden} Runden, ${cpus().length} Kerne, Last vorher ${last()}`);
for (let r = 0; r < runden; r++) {
  if (teile.has('import') || teile.has('erzeugen') || teile.has('ordner')) await runde(r);
  console.log(`  Runde ${r + 1} fertig, Last ${last()}`);
}
if (teile.has('start')) {
  const s = [];
  for (let r = 0; r < runden; r++) s.push(start());
  eintragen('Start zelto / leeres Programm mit denselben Bibliotheken', 0, 0);
  zeilen['Start zelto / leeres Programm mit denselben Bibliotheken'] = { werte: s.map((x) => x[0]), boeden: s.map((x) => x[1]), einheit: 'ms' };
}
if (teile.has('liste')) {
  const w = await listen(Number(values.faelle));
  zeilen[`Erster Schirm nach dem Start: ${values.faelle} Fälle / keiner`] = { werte: w.voll, boeden: w.leer, einheit: 'ms' };
  if (w.archivVoll.length) zeilen[`Archivseite: ${values.faelle} Fälle / keiner`] = { werte: w.archivVoll, boeden: w.archivLeer, einheit: 'ms' };
}

console.log(`\nLast nachher ${last()}`);
console.log('| Zeile | Median | Boden | Verhältnis (Median, Spanne über die Runden) |');
console.log('|---|---|---|---|');
for (const [name, z] of Object.entries(zeilen)) {
  if (!z.boeden.length) {
    console.log(`| ${name} | ${f0(median(z.werte))} ms (${z.werte.map(f0).join(', ')}) | – | – |`);
    continue;
  }
  const v = verhaeltnisse(z);
  console.log(`| ${name} | ${f0(median(z.werte))} ms | ${f0(median(z.boeden))} ms | ${f2(median(v))}× (${f2(Math.min(...v))}–${f2(Math.max(...v))}) |`);
}
console.log('\nSchritte (Mediane über die Runden, ms):');
for (const [zeile, s] of Object.entries(schritte)) {
  const teil = Object.entries(s).map(([k, l]) => (typeof l[0] === 'string' ? `\n    ${k}: ${l[l.length - 1]}` : `${k} ${f0(median(l))}${l.length > 1 ? ` (bis ${f0(Math.max(...l))})` : ''}`));
  console.log(`  ${zeile}: ${teil.join(' · ')}`);
}
await chromium?.close();
rmSync(ordner, { recursive: true, force: true });

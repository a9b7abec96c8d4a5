// The bench's page script (bench/fenster/fenster_bench.cpp adds it after the
// program's own): the steps a user takes, timed in the page, the same in
// the window and in the browser. The program side records the bound calls,
// files and events between the marks; the driver joins both.
import { ereignis, rufe } from '../js/api.js';

const schlafen = (ms) => new Promise((r) => setTimeout(r, ms));
const text = (e) => (e?.textContent ?? '').replace(/\s+/g, ' ').trim();

async function warten(was, bedingung, frist = 120000) {
  const ende = performance.now() + frist;
  for (;;) {
    const w = bedingung();
    if (w) return w;
    if (performance.now() > ende) throw new Error(`${was}: nach ${frist} ms nicht erreicht`);
    // Not by frames: a slow compositor would set the step of every measurement.
    await schlafen(5);
  }
}

function knopf(beschriftung, innen = document) {
  return [...innen.querySelectorAll('button')].find((b) => text(b) === beschriftung && !b.disabled) ?? null;
}

// Every text the page shows as progress (the recognition card, the work line
// of the output card), with the time it first showed.
function fortschrittAufzeichnen(t0) {
  const gesehen = [];
  let letzter = '';
  const ansehen = () => {
    const karte = document.querySelector('section.karte progress')?.parentElement;
    const t = karte ? text(karte.querySelector('p')) : text(document.querySelector('#pruef-ausgabe p[role=status]'));
    if (t && t !== letzter) {
      letzter = t;
      gesehen.push({ ms: Math.round(performance.now() - t0), text: t });
    }
  };
  const beobachter = new MutationObserver(ansehen);
  beobachter.observe(document.body, { childList: true, subtree: true, characterData: true });
  return () => {
    beobachter.disconnect();
    return gesehen;
  };
}

// The OCR engines' steps, on the page's clock: the core's compile in the
// page, every engine's worker made, the messages to it (its tasks, the
// bench's own before them) and from it (the start's progress by step, each
// task's answer). The engines' library and the program's own loader make
// their workers through `Worker` and compile through `WebAssembly.compile`
// when called, so both are watched from here without touching them.
const motorSchritte = [];
{
  const EchterWorker = globalThis.Worker;
  let nr = 0;
  globalThis.Worker = class extends EchterWorker {
    constructor(...argumente) {
      super(...argumente);
      const w = ++nr;
      const adresse = String(argumente[0]);
      if (!/lesen-ocr-arbeiter/.test(adresse)) return;
      motorSchritte.push({ ms: performance.now(), w, was: 'Arbeiter gemacht' });
      const senden = this.postMessage.bind(this);
      this.postMessage = (daten, ...rest) => {
        const was = daten?.action ?? (daten?.zeltoVorab ? 'zeltoVorab' : daten && 'zeltoKern' in daten ? 'zeltoKern' : '?');
        motorSchritte.push({ ms: performance.now(), w, was: `→ ${was}`, job: daten?.jobId });
        return senden(daten, ...rest);
      };
      this.addEventListener('message', (e) => {
        const d = e.data ?? {};
        const was = d.status === 'progress' ? `… ${d.data?.status} ${d.data?.progress === 1 ? 'fertig' : ''}`.trim() : `← ${d.action} ${d.status}`;
        const letzter = motorSchritte.findLast((x) => x.w === w);
        // Progress of one step is noted where it begins and where it ends.
        if (d.status === 'progress' && letzter?.was === was) return;
        motorSchritte.push({ ms: performance.now(), w, was, job: d.jobId });
      });
    }
  };
  const kompilieren = WebAssembly.compile;
  WebAssembly.compile = async (...argumente) => {
    motorSchritte.push({ ms: performance.now(), w: 0, was: 'Kern: Übersetzung beginnt' });
    try {
      return await kompilieren.apply(WebAssembly, argumente);
    } finally {
      motorSchritte.push({ ms: performance.now(), w: 0, was: 'Kern übersetzt' });
    }
  };
}

const entwurfDa = () => document.querySelector('.pruef-rechts section') && !document.querySelector('section.karte progress');
const seiteDa = () => document.querySelector('.dokument-seite[data-stand="gezeichnet"]');

async function zurUebersicht() {
  location.hash = '#/neu';
  return warten('Übersicht', () => knopf('PDF auswählen …'));
}

// A PDF chosen in the file dialog, up to its draft and its first page on screen.
async function importieren({ name, pfad }) {
  const auswaehlen = await zurUebersicht();
  // A user needs this long to pick the file.
  await schlafen(1000);
  await rufe('BenchDialog', [pfad]);
  await rufe('BenchMarke', `import:${name}`);
  const t0 = performance.now();
  const fortschritt = fortschrittAufzeichnen(t0);
  const schritteVon = motorSchritte.length;
  auswaehlen.click();
  await warten(`Entwurf ${name}`, entwurfDa);
  const entwurf = performance.now() - t0;
  await warten(`Seite ${name}`, seiteDa);
  const seite = performance.now() - t0;
  const gesehen = fortschritt();
  await rufe('BenchMarke', `ende:${name}`);
  const vorgangId = Number(new URLSearchParams(location.hash.split('?')[1] ?? '').get('vorgang'));
  const motor = motorSchritte.slice(schritteVon).map((x) => ({ ...x, ms: Math.round(x.ms - t0) }));
  return { name, entwurf, seite, fortschritt: gesehen, vorgangId, motor };
}

// A released case, as the case page leaves it after "Freigeben".
async function freigegeben({ pfad, ausgabeart, profil }) {
  await rufe('BenchDialog', [pfad]);
  const [importiert] = await rufe('PDFImportieren');
  const id = importiert.vorgangId;
  const lesen = await import('../js/lesen.js');
  const dok = await lesen.dokumentLaden(id);
  let modell;
  try {
    modell = await lesen.einlesen(dok, () => {});
  } finally {
    await dok.destroy();
  }
  const erkannt = await rufe('ErkennungSpeichern', id, modell, false);
  // What an XRechnung asks beyond the hybrid's data.
  const d = erkannt.daten;
  d.kaeuferreferenz = 'K-1';
  Object.assign(d.verkaeufer, { ansprechpartner: 'Erika Muster', telefon: '+49 30 1234567', email: 'rechnung@lieferant.example' });
  d.kaeufer.email = 'einkauf@kunde.example';
  await rufe('EntwurfSpeichern', id, erkannt.version, d, erkannt.felder);
  const { vorgang } = await rufe('VorgangLaden', id);
  const k = d.kaeufer;
  await rufe('PartnerNeuZuordnen', id, vorgang.version, 'ausgang', 'debitor', {
    name: k.name, istDebitor: true, strasse: k.strasse, plz: k.plz, ort: k.ort, land: k.land, email: 'einkauf@kunde.example',
  });
  const pruefung = await rufe('FreigabePruefen', id, ausgabeart, profil);
  const offen = pruefung.befunde.filter((b) => b.stufe === 'fehler').map((b) => b.code);
  if (offen.length) throw new Error(`nicht freigebbar: ${offen.join(', ')}`);
  const { entwurf: aktuell } = await rufe('EntwurfLaden', id);
  await rufe('Freigeben', id, aktuell.version, ausgabeart, profil,
    pruefung.befunde.filter((b) => b.stufe === 'warnung').map((b) => b.code));
  return id;
}

// "E-Rechnung erzeugen" on the case page, up to the files listed; then the
// check in the background, which the page announces.
async function erzeugen(art) {
  const id = await freigegeben(art);
  location.hash = '#/neu';
  await warten('Übersicht', () => knopf('PDF auswählen …'));
  location.hash = `#/neu?vorgang=${id}`;
  const karte = () => document.querySelector('#pruef-ausgabe');
  const los = await warten('E-Rechnung erzeugen', () => karte() && knopf('E-Rechnung erzeugen', karte()));
  await schlafen(500);
  let geprueft = null;
  const abmelden = ereignis('zelto:geprueft', (d) => {
    if (d?.vorgangId === id) geprueft = performance.now();
  });
  await rufe('BenchMarke', `erzeugen:${art.name}`);
  const t0 = performance.now();
  const fortschritt = fortschrittAufzeichnen(t0);
  los.click();
  await warten(`Dateien ${art.name}`, () => karte()?.querySelector('li.pruef-ausgabe'));
  const dateien = performance.now() - t0;
  const gesehen = fortschritt();
  await warten(`Prüfung ${art.name}`, () => geprueft, 300000).catch(() => null);
  abmelden();
  await rufe('BenchMarke', `ende:${art.name}`);
  return { name: art.name, dateien, geprueft: geprueft ? geprueft - t0 : null, fortschritt: gesehen, vorgangId: id };
}

// A file put into the watched folder, up to its row in the cases in work.
async function ordnerDatei({ name, pfad, ziel }) {
  await zurUebersicht();
  // The folder's loop is at some point of its period, as for a user.
  await schlafen(1500 + Math.random() * 5000);
  const datei = ziel.split('/').pop();
  await rufe('BenchMarke', `ordner:${name}`);
  const t0 = performance.now();
  await rufe('BenchAblegen', pfad, ziel);
  const abgelegt = performance.now();
  await warten(`Ordner ${name}`, () => [...document.querySelectorAll('#inhalt tbody tr')].some((tr) => text(tr).includes(datei)), 60000);
  const gelistet = performance.now();
  await rufe('BenchMarke', `ende:${name}`);
  return { name, gelistet: gelistet - abgelegt, mitAblegen: gelistet - t0 };
}

async function kanal(n = 40) {
  const zeiten = [];
  for (let i = 0; i < n; i++) {
    const t0 = performance.now();
    await rufe('BenchPing');
    zeiten.push(performance.now() - t0);
  }
  zeiten.sort((a, b) => a - b);
  return { median: zeiten[Math.floor(n / 2)], min: zeiten[0] };
}

// The list of cases in work drawn (rows or the line that there are none).
const listeDa = () => {
  const zeilen = document.querySelectorAll('#inhalt tbody tr');
  return zeilen.length && !/Wird geladen/.test(text(zeilen[0]));
};

// The archive's footer filled (the number of cases and their sums).
const fussDa = () => text(document.querySelector('#inhalt .tabellenfuss')).trim() !== '';

// The first screen after the start, then the archive page (rows and footer).
async function ersterSchirm(e) {
  await warten('Erster Schirm', () => knopf('PDF auswählen …') && listeDa(), 60000);
  await rufe('BenchMarke', 'erster-schirm');
  e.zeilen = document.querySelectorAll('#inhalt tbody tr').length;
  await schlafen(500);
  await rufe('BenchMarke', 'archiv');
  // When the rows and when the footer were first there; when the rows were
  // put in (a change of the page seen) and the frame after that painted.
  const da = {};
  const ziel = document.getElementById('inhalt');
  const beobachter = new MutationObserver(() => {
    if (da.eingefuegt !== undefined || !/Archiv/.test(text(document.querySelector('#inhalt h1'))) || !listeDa()) return;
    da.eingefuegt = performance.now() - t0;
    requestAnimationFrame(() => setTimeout(() => (da.gemalt = performance.now() - t0), 0));
  });
  beobachter.observe(ziel, { childList: true, subtree: true });
  // The page thread's time on a processor until rows and footer are there:
  // its own work, hardly touched by the machine's load.
  const cpu0 = await rufe('BenchRechenzeit');
  const t0 = performance.now();
  location.hash = '#/archiv';
  await warten('Archiv', () => {
    if (!/Archiv/.test(text(document.querySelector('#inhalt h1')))) return false;
    if (listeDa()) da.zeilen ??= performance.now() - t0;
    if (fussDa()) da.fuss ??= performance.now() - t0;
    return da.zeilen !== undefined && da.fuss !== undefined;
  }, 60000);
  e.archiv = performance.now() - t0;
  const cpu1 = await rufe('BenchRechenzeit');
  if (cpu0?.seite !== undefined && cpu1?.seite !== undefined) e.archivRechenzeit = cpu1.seite - cpu0.seite;
  await warten('Archiv gemalt', () => da.gemalt !== undefined, 10000).catch(() => null);
  beobachter.disconnect();
  e.archivDa = da;
  e.archivZeilen = document.querySelectorAll('#inhalt tbody tr').length;
}

async function ablauf() {
  const e = { fehler: [], importe: [], erzeugen: [], ordner: [] };
  try {
    await warten('Start', () => !document.body.classList.contains('startet'), 60000);
    e.gestartet = performance.now();
    const a = await rufe('BenchAngaben');
    if (a.ersterSchirm) {
      await ersterSchirm(e);
      await rufe('BenchErgebnis', e);
      return;
    }
    if (a.fuellen) {
      await rufe('BenchDialog', a.fuellen);
      e.gefuellt = (await rufe('PDFImportieren')).filter((m) => m.ok).length;
      await rufe('BenchErgebnis', e);
      return;
    }
    await rufe('AusgabeEinstellungSpeichern', { ordner: a.ausgabe });
    e.kanal = await kanal();
    for (const art of a.importe ?? []) {
      try {
        e.importe.push(await importieren(art));
      } catch (f) {
        e.fehler.push(`${art.name}: ${f?.message ?? f}`);
      }
    }
    for (const art of a.erzeugen ?? []) {
      try {
        e.erzeugen.push(await erzeugen(art));
      } catch (f) {
        e.fehler.push(`${art.name}: ${f?.message ?? f}`);
      }
    }
    if (a.ordner?.length) {
      await rufe('ImportEinstellungSpeichern', { ordnerAktiv: true, ordner: a.ueberwacht });
      for (const art of a.ordner) {
        try {
          e.ordner.push(await ordnerDatei(art));
        } catch (f) {
          e.fehler.push(`${art.name}: ${f?.message ?? f}`);
        }
      }
    }
  } catch (f) {
    e.fehler.push(String(f?.message ?? f));
  }
  await rufe('BenchErgebnis', e);
}

ablauf();

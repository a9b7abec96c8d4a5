// Long lists drawn a page at a time: the first page and a button for the
// next, until every record is shown.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { installieren } from './dom-attrappe.mjs';

installieren();
const { el, ersetzen } = await import('../dist/js/dom.js');
const { zeilenSeitenweise, zeilenVorab } = await import('../dist/js/listenseite.js');

const zeile = (n) => el('tr', {}, el('td', {}, `Fall ${n}`));
const zeilen = (koerper) => koerper.nachTag('tr').filter((tr) => tr.className !== 'tabelle-weiter');
const weiter = (koerper) => koerper.nachTag('button')[0] ?? null;

test('Eine lange Liste erscheint seitenweise, bis alle Zeilen da sind', async () => {
  const koerper = el('tbody');
  const liste = Array.from({ length: 250 }, (_, i) => i + 1);
  zeilenSeitenweise(koerper, liste, zeile, 7);
  assert.equal(zeilen(koerper).length, 100);
  assert.equal(weiter(koerper).textContent, 'Weitere 100 anzeigen (100 von 250 gezeigt)');
  assert.equal(koerper.nachTag('td').at(-1).getAttribute('colspan'), '7');

  await weiter(koerper).klicken();
  assert.deepEqual(zeilen(koerper).slice(99, 101).map((tr) => tr.textContent), ['Fall 100', 'Fall 101']);
  assert.equal(weiter(koerper).textContent, 'Weitere 50 anzeigen (200 von 250 gezeigt)');

  await weiter(koerper).klicken();
  assert.equal(zeilen(koerper).length, 250);
  assert.equal(zeilen(koerper).at(-1).textContent, 'Fall 250');
  assert.equal(weiter(koerper), null);
});

test('Eine Liste, die auf eine Seite passt, hat keinen Knopf', () => {
  for (const n of [1, 100]) {
    const koerper = el('tbody');
    zeilenSeitenweise(koerper, Array.from({ length: n }, (_, i) => i), zeile, 3);
    assert.equal(zeilen(koerper).length, n);
    assert.equal(weiter(koerper), null);
  }
});

test('Erst die erste Seite, die ganze Liste nur, wenn es mehr gibt', async () => {
  const faelle = (von, bis) => Array.from({ length: bis - von + 1 }, (_, i) => ({ id: bis - i }));
  const fallZeile = (v) => el('tr', {}, el('td', {}, `Fall ${v.id}`));
  const texte = (koerper) => zeilen(koerper).map((tr) => tr.textContent);

  // Fits on a page: the whole list is never asked for.
  let gefragt = 0;
  let koerper = el('tbody');
  await zeilenVorab(koerper, faelle(1, 2), async () => (gefragt++, []), fallZeile, 3, undefined, 2);
  assert.deepEqual([texte(koerper), gefragt, weiter(koerper)], [['Fall 2', 'Fall 1'], 0, null]);

  // More: the first page stands before the whole list answers, and stays.
  let antworten;
  koerper = el('tbody');
  const fertig = zeilenVorab(koerper, faelle(7, 9), () => new Promise((ok) => (antworten = ok)), fallZeile, 3, undefined, 2);
  for (let i = 0; i < 5; i += 1) await new Promise((r) => setImmediate(r));
  assert.deepEqual([texte(koerper), weiter(koerper)], [['Fall 9', 'Fall 8'], null]);
  const erste = zeilen(koerper)[0];
  antworten(faelle(1, 9));
  await fertig;
  assert.equal(zeilen(koerper)[0], erste);
  assert.equal(weiter(koerper).textContent, 'Weitere 2 anzeigen (2 von 9 gezeigt)');
  await weiter(koerper).klicken();
  assert.deepEqual(texte(koerper), ['Fall 9', 'Fall 8', 'Fall 7', 'Fall 6']);

  // A case came in between: drawn anew from the whole list.
  koerper = el('tbody');
  await zeilenVorab(koerper, faelle(7, 9), async () => faelle(1, 10), fallZeile, 3, undefined, 2);
  assert.deepEqual(texte(koerper), ['Fall 10', 'Fall 9']);
  assert.equal(weiter(koerper).textContent, 'Weitere 2 anzeigen (2 von 10 gezeigt)');

  // The whole list fails: its text below the first page.
  koerper = el('tbody');
  await zeilenVorab(koerper, faelle(7, 9), async () => {
    throw new Error('Datenbank gesperrt');
  }, fallZeile, 3, undefined, 2);
  assert.equal(koerper.nachTag('tr').at(-1).textContent, 'Datenbank gesperrt');
  assert.deepEqual(texte(koerper).slice(0, 2), ['Fall 9', 'Fall 8']);
});

test('Erst die Zeilen, die das Fenster zeigt, die übrigen der Seite nach dem Zeichnen', async () => {
  const { ZEILE_MINDESTHOEHE_PX } = await import('../dist/js/listenseite.js');
  const bilder = [];
  globalThis.innerHeight = 3 * ZEILE_MINDESTHOEHE_PX;
  globalThis.requestAnimationFrame = (f) => bilder.push(f);
  const malen = async () => {
    for (const f of bilder.splice(0)) f();
    for (let i = 0; i < 5; i += 1) await new Promise((r) => setImmediate(r));
  };
  try {
    const gemacht = [];
    const zaehlend = (n) => (gemacht.push(n), zeile(n));
    const liste = Array.from({ length: 250 }, (_, i) => i + 1);
    let koerper = el('tbody');
    const fertig = zeilenSeitenweise(koerper, liste, zaehlend, 7);
    // Before the paint: the rows in view, none made beyond them, no button yet.
    assert.deepEqual([zeilen(koerper).length, gemacht.length, weiter(koerper)], [3, 3, null]);
    await malen();
    await fertig;
    assert.equal(zeilen(koerper).length, 100);
    assert.deepEqual(gemacht, liste.slice(0, 100));
    assert.equal(weiter(koerper).textContent, 'Weitere 100 anzeigen (100 von 250 gezeigt)');

    // Filled anew before the paint (a newer answer): the rest is dropped.
    koerper = el('tbody');
    const alt = zeilenSeitenweise(koerper, liste, zeile, 7);
    ersetzen(koerper, zeile('neu'));
    await malen();
    await alt;
    assert.deepEqual(zeilen(koerper).map((tr) => tr.textContent), ['Fall neu']);

    // Rows taller by their make, as their table says: fewer of them fill the window.
    gemacht.length = 0;
    koerper = el('tbody', { 'data-zeilenhoehe': 2 * ZEILE_MINDESTHOEHE_PX });
    const hoch = zeilenSeitenweise(koerper, liste, zaehlend, 7);
    assert.deepEqual([zeilen(koerper).length, gemacht.length], [2, 2]);
    await malen();
    await hoch;
    assert.equal(zeilen(koerper).length, 100);
  } finally {
    delete globalThis.innerHeight;
    delete globalThis.requestAnimationFrame;
  }
});

// The archive page against a stand-in for the program: every call recorded,
// each answered at once or held until the test lets it go.
function programm(faelle) {
  const rufe = [];
  const gehalten = new Set();
  const behalten = (v, filter) => (filter === 'verworfen' ? !!v.verworfen : !v.verworfen);
  const antwort = (name, [suche, filter, hoechstens]) => {
    const liste = faelle.filter((v) => behalten(v, filter) && (!suche || v.original.originalname.includes(suche)));
    if (name === 'VorgaengeSummen') return summeAusListe(liste);
    return hoechstens > 0 ? liste.slice(0, hoechstens) : liste;
  };
  globalThis.webkit = {
    messageHandlers: {
      zelto: {
        postMessage: (nachricht) => {
          const [name, argumente] = JSON.parse(nachricht);
          let loslassen;
          const frei = new Promise((ok) => (loslassen = ok));
          const ruf = { name, argumente, loslassen };
          rufe.push(ruf);
          const halten = [...gehalten].some((p) => p(ruf));
          if (!halten) loslassen();
          return frei.then(() => JSON.stringify({ ok: antwort(name, argumente) }));
        },
      },
    },
  };
  return { rufe, halten: (p) => gehalten.add(p) };
}

const { warten } = await import('./dom-attrappe.mjs');
// The button below a list's rows (the rows have buttons of their own).
const weiterKnopf = (koerper) => koerper.nachKlasse('tabelle-weiter')[0]?.nachTag('button')[0] ?? null;
const { zeigeArchiv, fussText, summeAusListe } = await import('../dist/js/seite-archiv.js');

// Newest first, as the program lists them: EUR and CHF, every third gross amount unknown.
const archivFaelle = (n) =>
  Array.from({ length: n }, (_, i) => ({
    id: n - i,
    richtung: 'eingang',
    status: 'entwurf',
    waehrung: i % 2 ? 'CHF' : 'EUR',
    brutto: i % 3 ? 1000 + i : null,
    original: { originalname: `r${n - i}.pdf` },
    ...(i === 5 ? { verworfen: '2026-01-01T00:00:00+01:00' } : {}),
  }));

test('Das Archiv mit vielen Vorgängen: erste Seite und Fuß, bevor die ganze Liste da ist', async () => {
  const faelle = archivFaelle(150);
  const p = programm(faelle);
  p.halten((r) => r.name === 'VorgaengeListe' && !(r.argumente[2] > 0));
  // The page shown before: still there when the first two calls go out.
  const ziel = el('div', {}, el('p', {}, 'Vorige Seite'));
  const senden = globalThis.webkit.messageHandlers.zelto.postMessage;
  const vorigeDa = [];
  globalThis.webkit.messageHandlers.zelto.postMessage = (n) => {
    vorigeDa.push(ziel.textContent.includes('Vorige Seite'));
    return senden(n);
  };
  zeigeArchiv(ziel);
  assert.equal(ziel.textContent.includes('Vorige Seite'), false);
  await warten();
  const koerper = ziel.nachTag('tbody')[0];
  const fuss = () => ziel.nachKlasse('tabellenfuss')[0].textContent;
  // The first page and its footer, both asked for at once, before the page
  // before is taken down; the footer as the whole list gives it.
  assert.deepEqual(p.rufe.slice(0, 2).map((r) => [r.name, r.argumente]), [
    ['VorgaengeListe', ['', '', 101]],
    ['VorgaengeSummen', ['', '']],
  ]);
  assert.deepEqual(vorigeDa.slice(0, 2), [true, true]);
  assert.equal(zeilen(koerper).length, 100);
  const aktiv = faelle.filter((v) => !v.verworfen);
  assert.equal(fuss(), fussText(summeAusListe(aktiv)));
  assert.match(fuss(), /^149 Vorgänge · Brutto je Währung: \S+ CHF · \S+ EUR$/);
  // The whole list after the first page; then the button counts it.
  const ganz = p.rufe.at(-1);
  assert.deepEqual([ganz.name, ganz.argumente], ['VorgaengeListe', ['', '']]);
  assert.equal(weiterKnopf(koerper), null);
  ganz.loslassen();
  await warten();
  assert.equal(weiterKnopf(koerper).textContent, 'Weitere 49 anzeigen (100 von 149 gezeigt)');
  assert.equal(fuss(), fussText(summeAusListe(aktiv)));
});

test('Das Archiv: eine Liste auf einer Seite wartet nicht auf die Summen, eine veraltete Antwort zeichnet nichts', async () => {
  // Fits on a page: the footer from the list itself.
  let p = programm(archivFaelle(30));
  p.halten((r) => r.name === 'VorgaengeSummen');
  let ziel = el('div');
  zeigeArchiv(ziel);
  await warten();
  assert.equal(zeilen(ziel.nachTag('tbody')[0]).length, 29);
  assert.equal(ziel.nachKlasse('tabellenfuss')[0].textContent, fussText(summeAusListe(archivFaelle(30).filter((v) => !v.verworfen))));

  // A filter chosen while the whole list of the first question is on its
  // way: that list, and its sums, come too late to be drawn.
  p = programm(archivFaelle(150));
  p.halten((r) => r.argumente[1] === '' && (r.name === 'VorgaengeSummen' || !(r.argumente[2] > 0)));
  ziel = el('div');
  zeigeArchiv(ziel);
  await warten();
  const alt = p.rufe.filter((r) => r.argumente[1] === '');
  await ziel.nachTag('button').find((b) => b.textContent === 'Verworfen').klicken();
  await warten();
  for (const r of alt) r.loslassen();
  await warten();
  const koerper = ziel.nachTag('tbody')[0];
  assert.deepEqual(zeilen(koerper).map((tr) => tr.nachTag('td')[3].textContent), ['Partner noch nicht zugeordnetr145.pdf']);
  // A row without a partner: its link's name tells it from the other such rows.
  assert.match(zeilen(koerper)[0].nachTag('td')[3].nachTag('button')[0].getAttribute('aria-label'), /^Partner noch nicht zugeordnet: \S+/);
  assert.equal(weiterKnopf(koerper), null);
  assert.equal(ziel.nachKlasse('tabellenfuss')[0].textContent, '1 Vorgang · Brutto je Währung: 10,05 CHF');
  // The archive keeps its filter while the program runs: back to all.
  await ziel.nachTag('button').find((b) => b.textContent === 'Alle').klicken();
  delete globalThis.webkit;
});

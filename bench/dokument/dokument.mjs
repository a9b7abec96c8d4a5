#!/usr/bin/env node
// Drawing of the document view against its floor: the time to the first
// drawn page and to all pages of a 10-page original at fit width, with the
// layer of text pieces, as a ratio to pdf.js drawing the same pages at the
// same scale without any layer. Debian's headless Chromium, the front end's
// own modules.
//   node bench/dokument/dokument.mjs [--seiten N] [--runden N]
import { parseArgs } from 'node:util';

import { browserStarten, seiteOeffnen, seitenmodellLesen, serverStarten } from '../../frontend/werkzeuge/pruefstand.mjs';
import { textPdf } from '../../frontend/tests/pdf-bau.mjs';

const { values } = parseArgs({
  options: { seiten: { type: 'string', default: '10' }, runden: { type: 'string', default: '5' } },
});
const anzahl = Number(values.seiten);
const runden = Number(values.runden);

// An invoice-like page: 45 lines of three columns.
const seite = (n) =>
  Array.from({ length: 45 }, (_, i) => [
    { x: 50, y: 60 + i * 16, text: `Position ${n * 45 + i + 1} Artikelbeschreibung mit Text` },
    { x: 330, y: 60 + i * 16, text: `${(i + 1) * 3} Stk` },
    { x: 450, y: 60 + i * 16, text: `${(i * 17.35).toFixed(2).replace('.', ',')} EUR` },
  ]).flat();

const server = await serverStarten({
  originale: new Map([['zehn', textPdf({ seiten: Array.from({ length: anzahl }, (_, n) => seite(n)) })]]),
});
const browser = await browserStarten();
try {
  const s = await seiteOeffnen(browser, server);
  await s.setViewportSize({ width: 1280, height: 800 });
  const { modell, fehler } = await seitenmodellLesen(s, 'zehn');
  if (fehler) throw new Error(fehler);
  await s.evaluate(async () => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = '/app.css';
    document.head.append(link);
    const antwort = await fetch('/original/zehn');
    globalThis.pdfBytes = new Uint8Array(await antwort.arrayBuffer());
  });

  // The view: from its creation over a freshly opened document to the first
  // and the last page drawn. Returns the scale it chose for each page.
  const ansicht = () =>
    s.evaluate(async (teile) => {
      const { dokumentAnsicht } = await import('/js/dokument.js');
      const { zuweisZiele } = await import('/js/dokument-kern.js');
      const lesen = await import('/js/lesen.js');
      const dok = await lesen.pdfOeffnen(globalThis.pdfBytes.slice());
      const gast = document.createElement('div');
      gast.style.cssText = 'position:fixed;inset:0;display:flex;flex-direction:column';
      document.body.append(gast);
      const t0 = performance.now();
      let erste = null;
      const v = dokumentAnsicht({ laden: () => dok });
      if (!globalThis.ohneSchicht) v.setzeZustand({ teile, ziele: zuweisZiele({}, []) });
      gast.append(v);
      await new Promise((fertig) => {
        const beobachter = new MutationObserver(() => {
          if (erste === null && v.querySelector('.dokument-seite[data-stand="gezeichnet"]')) erste = performance.now();
          if (v.dataset.stand === 'gezeichnet') {
            beobachter.disconnect();
            fertig();
          }
        });
        beobachter.observe(v, { attributes: true, subtree: true, attributeFilter: ['data-stand'] });
      });
      const alle = performance.now();
      const breiten = [...v.querySelectorAll('.dokument-seite')].map((p) => p.offsetWidth);
      const stuecke = v.querySelectorAll('.dokument-teil').length;
      v.schliessen();
      gast.remove();
      await dok.destroy();
      return { erste: erste - t0, alle: alle - t0, breiten, stuecke };
    }, modell);

  // The floor: pdf.js alone, page after page at the same width, no layer.
  const boden = (breiten) =>
    s.evaluate(async (b) => {
      const lesen = await import('/js/lesen.js');
      const dok = await lesen.pdfOeffnen(globalThis.pdfBytes.slice());
      const verhaeltnis = globalThis.devicePixelRatio || 1;
      const t0 = performance.now();
      let erste = null;
      const leinwaende = [];
      for (let nr = 1; nr <= dok.numPages; nr++) {
        const seite = await dok.getPage(nr);
        const grund = seite.getViewport({ scale: 1 });
        const viewport = seite.getViewport({ scale: (b[nr - 1] / grund.width) * verhaeltnis });
        const c = document.createElement('canvas');
        c.width = Math.floor(viewport.width);
        c.height = Math.floor(viewport.height);
        await seite.render({ canvasContext: c.getContext('2d'), viewport }).promise;
        leinwaende.push(c);
        if (erste === null) erste = performance.now();
      }
      const alle = performance.now();
      for (const c of leinwaende) c.width = 0;
      await dok.destroy();
      return { erste: erste - t0, alle: alle - t0 };
    }, breiten);

  const median = (werte) => [...werte].sort((a, b) => a - b)[Math.floor(werte.length / 2)];
  const erst = await ansicht(); // warm-up: modules, renderer and worker loaded
  await boden(erst.breiten);
  const a = { erste: [], alle: [] };
  const f = { erste: [], alle: [] };
  for (let r = 0; r < runden; r++) {
    const x = await ansicht();
    const y = await boden(x.breiten);
    a.erste.push(x.erste);
    a.alle.push(x.alle);
    f.erste.push(y.erste);
    f.alle.push(y.alle);
  }
  const zeile = (name, ansichtMs, bodenMs) =>
    `${name}: Ansicht ${ansichtMs.toFixed(0)} ms, pdf.js allein ${bodenMs.toFixed(0)} ms, Verhältnis ${(ansichtMs / bodenMs).toFixed(2)}`;
  console.log(`${anzahl} Seiten, Breite ${erst.breiten[0]} px, ${erst.stuecke} Textstücke in der Schicht, Median aus ${runden}`);
  console.log(zeile('Erste Seite', median(a.erste), median(f.erste)));
  console.log(zeile('Alle Seiten', median(a.alle), median(f.alle)));
} finally {
  await browser.close();
  await server.schliessen();
}

// The printing every generated measurement set shares: each invoice's HTML
// printed to PDF by Debian's headless Chromium (or, with --scan, as an office
// scanner gives it: scan.mjs), its truth written beside it.
//
// ORDNER/pdf/NAME.pdf is the printed invoice, ORDNER/soll/NAME.json its truth;
// with --html the HTML is kept as ORDNER/html/NAME.html.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { browserStarten } from '../../../frontend/werkzeuge/pruefstand.mjs';
import { gescannt } from './scan.mjs';

/**
 * Prints `liste` ({name, nr, html, soll} each; nr seeds the scanner) into
 * `werte.ausgabe`, with the options `html`, `scan` and `stark`.
 */
export async function belegeDrucken(liste, werte) {
  for (const ordner of ['pdf', 'soll', ...(werte.html ? ['html'] : [])]) mkdirSync(join(werte.ausgabe, ordner), { recursive: true });
  const browser = await browserStarten();
  try {
    // Scripts off and no network, as the program prints.
    const kontext = await browser.newContext({ javaScriptEnabled: false, offline: true });
    const seite = await kontext.newPage();
    // The scanner's image work needs scripts, in a context of its own.
    const rechner = werte.scan ? await (await browser.newContext({ offline: true })).newPage() : null;
    for (const b of liste) {
      await seite.setContent(b.html, { waitUntil: 'load' });
      const pdf = werte.scan
        ? await gescannt(kontext, rechner, seite, b.html, b.nr, werte.stark)
        : await seite.pdf({ preferCSSPageSize: true, printBackground: true });
      writeFileSync(join(werte.ausgabe, 'pdf', `${b.name}.pdf`), pdf);
      writeFileSync(join(werte.ausgabe, 'soll', `${b.name}.json`), `${JSON.stringify(b.soll, null, 1)}\n`);
      if (werte.html) writeFileSync(join(werte.ausgabe, 'html', `${b.name}.html`), b.html);
    }
  } finally {
    await browser.close();
  }
}

// What the blind sets (blind/ to blind4/) share: their invoices made from their
// layouts with seeds of their own, and the printing of them as PDFs (or as
// scans, for the OCR road) with their truth beside them. Each set's
// erzeugen.mjs names its layouts, seeds and numbers and calls `satzDrucken`.
//
// ORDNER/pdf/NAME.pdf is the printed invoice, ORDNER/soll/NAME.json its truth;
// with --html the HTML is kept as ORDNER/html/NAME.html; with --scan each page
// is printed as an office scanner gives it (scan.mjs), with --stark as a
// worn one does.
import { parseArgs } from 'node:util';

import { belegeDrucken } from './drucken.mjs';
import { zufall } from './layouts/grund.mjs';

const JE_LAYOUT = 5;

/**
 * The set's invoices: JE_LAYOUT of each layout, the i-th of layout l made from
 * seed `saat + 1000 * l + i`, numbered from `nrAb` on (the scanner's seed).
 */
export function belegeAus(layouts, { saat, nrAb }) {
  const liste = [];
  layouts.forEach((layout, l) => {
    for (let i = 0; i < JE_LAYOUT; i++) {
      const r = zufall(saat + 1000 * l + i);
      const { html, soll } = layout.beleg(r, i);
      liste.push({ name: `${layout.name}-${i + 1}`, nr: nrAb + liste.length, html, soll });
    }
  });
  return liste;
}

/** Prints the invoices of `layouts` into the folder the command line names. */
export async function satzDrucken(layouts, zaehlung) {
  const { values: werte } = parseArgs({
    options: { ausgabe: { type: 'string' }, html: { type: 'boolean' }, scan: { type: 'boolean' }, stark: { type: 'boolean' } },
  });
  if (!werte.ausgabe) {
    console.error('Aufruf: node erzeugen.mjs --ausgabe ORDNER [--html] [--scan [--stark]]');
    process.exit(2);
  }
  const liste = belegeAus(layouts, zaehlung);
  await belegeDrucken(liste, werte);
  console.error(`${liste.length} Belege in ${layouts.length} Layouts geschrieben.`);
}

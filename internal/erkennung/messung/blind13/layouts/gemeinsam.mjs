// What the layouts of this set share: the number and date forms, sums, truth
// and division into pages of the eleventh set (taken from there), and a line
// of label, dotted leader and amount as fee notices and statements print it.
import { esc } from '../../layouts/grund.mjs';

export * from '../../blind11/layouts/gemeinsam.mjs';

/** A line of label … dots … amount (`rechts` is the amount's HTML). */
export const punktzeile = (links, rechts, klasse = '') =>
  `<div class="pz ${klasse}"><span>${links}</span><i></i><span>${rechts}</span></div>`;

/** The style a `punktzeile` needs. */
export const PUNKTSTIL = `.pz { display: flex; align-items: baseline; margin: 0.7mm 0; } .pz i { flex: 1; border-bottom: 1.2pt dotted #555; margin: 0 1.5mm; } .pz span:last-child { white-space: nowrap; }`;

export { esc };

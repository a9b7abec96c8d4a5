// The XML attachments of a PDF: whether the renderer may decode them (what
// they decode to is measured from the file's bytes beside its opening), and
// those it gives that can be an e-invoice.
import { anhaengeMoeglich, anhaengeTragbar } from './lesen-bytes.js';
import { meldung } from './meldung.js';

/** Largest XML attachment taken, in bytes. */
export const MAX_XML = 10 * 1024 * 1024;

const TEXT_ANHAENGE_ZU_GROSS = 'Die Anhänge der Datei sind entpackt zu groß und werden nicht gelesen.';

// Per document opened: a promise of whether its attachments may be handed to
// the renderer to decode (see `anhaengeTragbar`).
const ANHAENGE_TRAGBAR = new WeakMap();

/**
 * Measures what a file's attachments would decode to, beside the renderer's
 * opening and reading of it: decoding every stream of a hybrid invoice takes
 * longer than its first page's text. The bytes go to the worker, so the
 * measuring reads a copy of its own; a file that cannot hold attachments is
 * decided at once, without one. A measuring that fails lets none through.
 * The promise goes to `anhaengeMerken` once the document is open.
 */
export function anhaengePruefen(bytes) {
  if (!anhaengeMoeglich(bytes)) return Promise.resolve(true);
  return anhaengeTragbar(bytes.slice()).catch(() => false);
}

/** Keeps the measuring of `anhaengePruefen` for the opened document `dok`. */
export function anhaengeMerken(dok, tragbar) {
  ANHAENGE_TRAGBAR.set(dok, tragbar);
}

/**
 * The XML attachments of the document as [{name, xml}], in the renderer's
 * order. Attachments that cannot be read, are too large or are not UTF-8 are
 * left out: such content cannot be an e-invoice.
 */
export async function anhaengeLesen(dok) {
  // The renderer decodes every attachment whole: not for a file whose
  // streams would decode beyond the bound.
  if (!(await (ANHAENGE_TRAGBAR.get(dok) ?? true))) {
    if (globalThis.document) meldung(TEXT_ANHAENGE_ZU_GROSS, 'warn');
    return [];
  }
  let roh;
  try {
    roh = await dok.getAttachments();
  } catch {
    return [];
  }
  if (!roh || typeof roh !== 'object') return [];
  const eintraege = roh instanceof Map ? [...roh.entries()] : Object.entries(roh);
  const decoder = new TextDecoder('utf-8', { fatal: true });
  const anhaenge = [];
  for (const [schluessel, anhang] of eintraege) {
    const name = anhang?.filename || anhang?.rawFilename || String(schluessel);
    if (!/\.xml$/i.test(name)) continue;
    const inhalt = anhang?.content;
    if (!inhalt || inhalt.length > MAX_XML) continue;
    let xml;
    try {
      xml = decoder.decode(inhalt);
    } catch {
      continue;
    }
    anhaenge.push({ name, xml });
  }
  return anhaenge;
}

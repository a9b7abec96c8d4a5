#!/usr/bin/env node
// The fifteenth blind set: German invoices of six further kinds that none of
// the other measurement sets print — a charging-card provider's monthly
// statement for a fleet's electric cars, a recruitment consultancy's fee
// invoice, a mail service's monthly invoice, a licence invoice for music and
// press used in business, a travel management company's invoice for
// business trips and an agricultural contractor's invoice to a farm —
// written by someone who has not read the recognition rules, from how such
// documents are printed in practice. It is kept apart from whoever writes
// those rules: they do not open these layouts until their work is measured,
// so that the share measured here stays an estimate of what recognition
// makes of documents it was never tuned for. Do not add rules for the
// words, labels or arrangements found here; a kind recognition reads badly
// is a finding, not a task.
//
// Each layout (one file under layouts/) makes its own records from a seeded
// random source and prints them as HTML; Debian's headless Chromium prints
// the PDF and the truth is written as an invoice record (JSON of `Daten`)
// beside it. The set is the same on every run.
//
//   node erzeugen.mjs --ausgabe ORDNER [--html] [--scan]
//
// ORDNER/pdf/NAME.pdf is the printed document, ORDNER/soll/NAME.json its
// truth; with --html the HTML is kept as ORDNER/html/NAME.html; with --scan
// each page is printed as an office scanner gives it (../scan.mjs), for the
// OCR road. ../messen_blind15.sh measures it. How the truth is set, and the
// shares first measured, are in ERGEBNISSE.md beside this file.
import { satzDrucken } from '../blindsatz.mjs';
import ladekarte from './layouts/ladekarte.mjs';
import personalberatung from './layouts/personalberatung.mjs';
import postdienst from './layouts/postdienst.mjs';
import lizenz from './layouts/lizenz.mjs';
import reisebuero from './layouts/reisebuero.mjs';
import lohnunternehmen from './layouts/lohnunternehmen.mjs';

// New layouts go at the end, so that the documents of the others stay the same.
const LAYOUTS = [ladekarte, personalberatung, postdienst, lizenz, reisebuero, lohnunternehmen];

await satzDrucken(LAYOUTS, { saat: 3500000, nrAb: 2100 });

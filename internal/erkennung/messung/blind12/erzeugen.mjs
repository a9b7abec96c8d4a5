#!/usr/bin/env node
// The twelfth blind set: German invoices of six further kinds of business
// that none of the other measurement sets print, written by someone who has
// not read the recognition rules, from how such invoices are printed in
// practice. It is kept apart from whoever writes those rules: they do not
// open these layouts until their work is measured, so that the share
// measured here stays an estimate of what recognition makes of documents it
// was never tuned for. Do not add rules for the words, labels or arrangements
// found here; a kind recognition reads badly is a finding, not a task.
//
// Each layout (one file under layouts/) makes its own invoice records from a
// seeded random source and prints them as HTML; Debian's headless Chromium
// prints the PDF and the truth is written as an invoice record (JSON of
// `Daten`) beside it. The set is the same on every run.
//
//   node erzeugen.mjs --ausgabe ORDNER [--html] [--scan]
//
// ORDNER/pdf/NAME.pdf is the printed invoice, ORDNER/soll/NAME.json its truth;
// with --html the HTML is kept as ORDNER/html/NAME.html; with --scan each page
// is printed as an office scanner gives it (../scan.mjs), for the OCR road.
// ../messen_blind12.sh measures it. How the truth is set, and the shares
// first measured, are in ERGEBNISSE.md beside this file.
import { satzDrucken } from '../blindsatz.mjs';
import brandschutz from './layouts/brandschutz.mjs';
import kopierer from './layouts/kopierer.mjs';
import reisebus from './layouts/reisebus.mjs';
import sanitaetshaus from './layouts/sanitaetshaus.mjs';
import abschleppdienst from './layouts/abschleppdienst.mjs';
import floristik from './layouts/floristik.mjs';

// New layouts go at the end, so that the invoices of the others stay the same.
const LAYOUTS = [brandschutz, kopierer, reisebus, sanitaetshaus, abschleppdienst, floristik];

await satzDrucken(LAYOUTS, { saat: 3200000, nrAb: 1800 });

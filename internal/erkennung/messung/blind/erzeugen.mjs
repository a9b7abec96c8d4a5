#!/usr/bin/env node
// The blind set: German invoices in kinds of layout that the generated set
// beside it does not print, written by someone who neither reads nor writes
// the recognition rules. It is kept apart from whoever writes those rules:
// they do not open these layouts, so that the share measured here stays an
// estimate of what recognition makes of layouts it was never tuned for. Do
// not add rules for the words, labels or arrangements found here; a layout
// recognition reads badly is a finding, not a task.
//
// Each layout (one file under layouts/) makes its own invoice records from a
// seeded random source, with the shared helpers of ../layouts/grund.mjs, and
// prints them as HTML; Debian's headless Chromium prints the PDF and the
// truth is written as an invoice record (JSON of `Daten`) beside it. The set
// is the same on every run, so its shares only change with recognition.
//
//   node erzeugen.mjs --ausgabe ORDNER [--html] [--scan [--stark]]
//
// ORDNER/pdf/NAME.pdf is the printed invoice, ORDNER/soll/NAME.json its truth;
// with --html the HTML is kept as ORDNER/html/NAME.html; with --scan each page
// is printed as an office scanner gives it (../scan.mjs), so that reading
// takes the OCR road (slow: not part of the test command). ../messen_blind.sh
// measures it. How the truth is set where a layout leaves room for doubt is in
// ERGEBNISSE.md beside this file, with the shares first measured (key fields;
// line details), which were:
//
//   kanzlei 30.77 %; 0.00 %       shop 69.44 %; 66.67 %
//   telefon 76.62 %; 100.00 %     zweisprachig 97.30 %; 100.00 %
//   seitenleiste 67.57 %; 76.32 % festbreite 88.37 %; 53.23 %
//   total 71.80 %; 66.46 %, filled with a wrong value 30 of 461 key fields
//   and 67 of 483 line details.
import { satzDrucken } from '../blindsatz.mjs';
import kanzlei from './layouts/kanzlei.mjs';
import shop from './layouts/shop.mjs';
import telefon from './layouts/telefon.mjs';
import zweisprachig from './layouts/zweisprachig.mjs';
import seitenleiste from './layouts/seitenleiste.mjs';
import festbreite from './layouts/festbreite.mjs';

// New layouts go at the end, so that the invoices of the others stay the same.
const LAYOUTS = [kanzlei, shop, telefon, zweisprachig, seitenleiste, festbreite];
await satzDrucken(LAYOUTS, { saat: 910000, nrAb: 0 });

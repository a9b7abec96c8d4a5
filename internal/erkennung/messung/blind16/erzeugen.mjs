#!/usr/bin/env node
// The sixteenth blind set: German invoices of six further kinds that none of
// the other measurement sets print — a sewer service's invoice, a calibration
// laboratory's invoice for measuring instruments, a specialist bookseller's
// or publisher's invoice, a sports club's sponsorship invoice, a winter
// service's invoice and a corporate fitness provider's invoice — written by
// someone who has not read the recognition rules, from how such documents
// are printed in practice. It is kept apart from whoever writes those rules:
// they do not open these layouts until their work is measured, so that the
// share measured here stays an estimate of what recognition makes of
// documents it was never tuned for. Do not add rules for the words, labels
// or arrangements found here; a kind recognition reads badly is a finding,
// not a task.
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
// OCR road. ../messen_blind16.sh measures it. How the truth is set, and the
// shares first measured, are in ERGEBNISSE.md beside this file.
import { satzDrucken } from '../blindsatz.mjs';
import kanalservice from './layouts/kanalservice.mjs';
import kalibrierung from './layouts/kalibrierung.mjs';
import fachbuch from './layouts/fachbuch.mjs';
import sponsoring from './layouts/sponsoring.mjs';
import winterdienst from './layouts/winterdienst.mjs';
import firmenfitness from './layouts/firmenfitness.mjs';

// New layouts go at the end, so that the documents of the others stay the same.
const LAYOUTS = [kanalservice, kalibrierung, fachbuch, sponsoring, winterdienst, firmenfitness];

await satzDrucken(LAYOUTS, { saat: 3600000, nrAb: 2250 });

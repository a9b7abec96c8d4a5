#!/usr/bin/env node
// The fourteenth blind set: German invoices of six further kinds that none of
// the other measurement sets print — an insurer's premium invoice with the
// insurance tax instead of VAT, a home-care service's monthly invoice with
// the care fund's share taken off, a museum's or venue's invoice for a group
// booking, a leasing company's invoice, a card-payment provider's monthly
// fee statement and an auction house's invoice to a buyer — written by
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
// OCR road. ../messen_blind14.sh measures it. How the truth is set, and the
// shares first measured, are in ERGEBNISSE.md beside this file.
import { satzDrucken } from '../blindsatz.mjs';
import versicherung from './layouts/versicherung.mjs';
import pflegedienst from './layouts/pflegedienst.mjs';
import gruppenbesuch from './layouts/gruppenbesuch.mjs';
import leasing from './layouts/leasing.mjs';
import kartenzahlung from './layouts/kartenzahlung.mjs';
import auktion from './layouts/auktion.mjs';

// New layouts go at the end, so that the documents of the others stay the same.
const LAYOUTS = [versicherung, pflegedienst, gruppenbesuch, leasing, kartenzahlung, auktion];

await satzDrucken(LAYOUTS, { saat: 3400000, nrAb: 2000 });

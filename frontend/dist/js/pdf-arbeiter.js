// Entry of the PDF renderer's worker: the stream polyfill first, then the
// renderer's own worker code.
import './strom-polyfill.js';
import '../vendor/pdfjs/pdf.worker.min.mjs';

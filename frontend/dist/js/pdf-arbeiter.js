// Entry of the PDF renderer's worker: the stream polyfill and the browser's
// JPEG decoder first, then the renderer's own worker code.
import './strom-polyfill.js';
import './bilddecoder.js';
import '../vendor/pdfjs/pdf.worker.min.mjs';

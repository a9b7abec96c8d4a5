// What the layouts of this set share: the thirteenth set's number and date
// forms, sums, truth, pages and dotted leader (taken from there), and the
// frame of a printed page.
export * from '../../blind13/layouts/gemeinsam.mjs';

/** An A4 page in HTML: `stil` its own CSS, `inhalt` the body. */
export const dokument = (titel, stil, inhalt) => `<!doctype html><html lang="de"><head><meta charset="utf-8"><title>${titel}</title><style>
@page { size: A4; margin: 0; } * { box-sizing: border-box; } body { margin: 0; color: #111; }
table { border-collapse: collapse; width: 100%; } .r { text-align: right !important; white-space: nowrap; } .c { text-align: center; }
.blatt { position: relative; width: 210mm; min-height: 297mm; }
${stil}</style></head><body>${inhalt}</body></html>`;

// What an office scanner makes of a printed invoice, for the measurement sets
// that offer a scanned variant (erzeugen.mjs, blindsatz.mjs): each page
// drawn by Chromium at about 200 dpi, tilted, greyed with grain and dust, and
// printed again as a PDF of pictures, so that reading takes the OCR road.
import { zufall } from './layouts/grund.mjs';

// A4 at about 200 dpi: 1654 × 2339 pixels.
const SCAN_BREITE = 1654;
const SCAN_HOEHE = 2339;

// What an office scanner makes of one printed page, done inside a page of the
// browser: the page's picture turned by `winkel` degrees about its middle on
// white paper, grey, the paper a little darker than white and the ink a little
// lighter than black, light grain and a few specks of dust from the seeded
// generator, stored as JPEG. Gives the JPEG's bytes as base64.
async function scanBild({ png, breite, hoehe, winkel, saat, papier = 242, tinte = 28, korn = 5, staub = 40, guete = 0.75 }) {
  const bild = new Image();
  bild.src = `data:image/png;base64,${png}`;
  await bild.decode();
  const c = document.createElement('canvas');
  c.width = breite;
  c.height = hoehe;
  const ctx = c.getContext('2d');
  ctx.fillStyle = '#fff';
  ctx.fillRect(0, 0, breite, hoehe);
  ctx.translate(breite / 2, hoehe / 2);
  ctx.rotate((winkel * Math.PI) / 180);
  ctx.drawImage(bild, -breite / 2, -hoehe / 2, breite, (bild.height * breite) / bild.width);
  let a = saat >>> 0;
  const zufall = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const gauss = () => Math.sqrt(-2 * Math.log(1 - zufall())) * Math.cos(2 * Math.PI * zufall());
  const daten = ctx.getImageData(0, 0, breite, hoehe);
  const p = daten.data;
  for (let i = 0; i < p.length; i += 4) {
    const grau = 0.299 * p[i] + 0.587 * p[i + 1] + 0.114 * p[i + 2];
    // Paper about 242, ink about 28, grain of about 5 levels (as set for the scanner).
    const wert = tinte + (grau * (papier - tinte)) / 255 + korn * gauss();
    p[i] = p[i + 1] = p[i + 2] = wert;
  }
  // Dust: a few dark dots of one to three pixels.
  for (let n = 0; n < staub; n++) {
    const x = Math.floor(zufall() * breite);
    const y = Math.floor(zufall() * hoehe);
    const r = 1 + Math.floor(zufall() * 2);
    for (let dy = 0; dy < r; dy++) {
      for (let dx = 0; dx < r; dx++) {
        const i = ((y + dy) * breite + x + dx) * 4;
        if (i + 2 < p.length) p[i] = p[i + 1] = p[i + 2] = 60;
      }
    }
  }
  ctx.putImageData(daten, 0, 0);
  return c.toDataURL('image/jpeg', guete).slice('data:image/jpeg;base64,'.length);
}

// A worn-out scanner for stress measurements (`stark`): about 150 dpi, tilted
// by 0.5 to 1.5 degrees, paler ink on greyer paper, more grain and dust and a
// coarser JPEG. Not used by any measurement set's default.
const STARK = { breite: 1240, hoehe: 1754, winkel: [0.5, 1.0], papier: 235, tinte: 50, korn: 7, staub: 100, guete: 0.6 };

// The printed pages as scans: each page drawn by Chromium at 200 dpi, turned
// by a tilt of 0.3 to 1 degree either way, greyed with grain and dust and
// stored as JPEG, then printed again as a page that holds only that picture.
// The tilt and the grain come from a seed per invoice, so a run repeats.
// With `stark` the worn-out scanner above prints them instead.
export async function gescannt(kontext, rechner, pdfSeite, html, nr, stark = false) {
  const r = zufall(7000 + nr);
  const winkel = stark
    ? (r.ja(0.5) ? 1 : -1) * (STARK.winkel[0] + (r.zahl(0, 100) / 100) * STARK.winkel[1])
    : (r.ja(0.5) ? 1 : -1) * (0.3 + r.zahl(0, 70) / 100);
  const breite = stark ? STARK.breite : SCAN_BREITE;
  const hoeheBild = stark ? STARK.hoehe : SCAN_HOEHE;
  const einstellung = stark
    ? { papier: STARK.papier, tinte: STARK.tinte, korn: STARK.korn, staub: STARK.staub, guete: STARK.guete }
    : {};
  const bild = await kontext.newPage({ viewport: { width: 794, height: 1123 }, deviceScaleFactor: breite / 794 });
  await bild.setContent(html, { waitUntil: 'load' });
  const hoehe = await bild.evaluate(() => document.documentElement.scrollHeight);
  const seiten = [];
  for (let y = 0; y + 10 < hoehe; y += 1123) {
    const png = await bild.screenshot({ fullPage: true, clip: { x: 0, y, width: 794, height: Math.min(1123, hoehe - y) }, type: 'png' });
    const saat = r.zahl(1, 2 ** 31);
    seiten.push(await rechner.evaluate(scanBild, { png: png.toString('base64'), breite, hoehe: hoeheBild, winkel, saat, ...einstellung }));
  }
  await bild.close();
  const html2 = `<!doctype html><html><head><style>@page{size:A4;margin:0}body{margin:0}
div{width:210mm;height:297mm;overflow:hidden;page-break-after:always;background:#fff}
img{display:block;width:210mm;height:297mm}</style></head>
<body>${seiten.map((b) => `<div><img src="data:image/jpeg;base64,${b}"></div>`).join('')}</body></html>`;
  await pdfSeite.setContent(html2, { waitUntil: 'load' });
  return pdfSeite.pdf({ preferCSSPageSize: true, printBackground: true });
}


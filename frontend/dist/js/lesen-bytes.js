// What the raw bytes of a PDF tell before the renderer opens it: the largest
// image it holds, and whether its attachments decode within bounds; and the
// small PDF the renderer warms up with. Nothing here parses the file as a
// whole; it looks for the few keys it needs.

/** Largest image the renderer decodes, in pixels (width × height): an A4 scan at 600 dpi has 35 million. */
export const MAX_BILD_PIXEL = 40_000_000;
/** Largest canvas the renderer draws an image on, in bytes. */
export const MAX_LEINWAND_BYTES = 256 * 1024 * 1024;

// Bytes that end a PDF name.
const TRENNER = new Set([0x00, 0x09, 0x0a, 0x0c, 0x0d, 0x20, 0x28, 0x29, 0x2f, 0x3c, 0x3e, 0x5b, 0x5d, 0x7b, 0x7d, 0x25]);
const BILD = [0x2f, 0x49, 0x6d, 0x61, 0x67, 0x65]; // "/Image"
const FENSTER = 4096;

/**
 * The size in pixels of the largest image XObject of a PDF, from the /Width
 * and /Height of each dictionary naming /Image (a stream's dictionary is
 * never compressed, so the raw bytes show it); 0 without one. Only the
 * dictionary between its "obj" and "stream" keywords is read.
 */
export function groesstesBild(bytes) {
  const latin1 = new TextDecoder('latin1');
  let groesste = 0;
  for (let i = bytes.indexOf(0x2f); i >= 0; i = bytes.indexOf(0x2f, i + 1)) {
    // "/ImageMask", "/ImageC" and the like are other names.
    const danach = bytes[i + BILD.length];
    if (danach !== undefined && !TRENNER.has(danach)) continue;
    let gleich = true;
    for (let k = 1; gleich && k < BILD.length; k++) gleich = bytes[i + k] === BILD[k];
    if (!gleich) continue;
    const vorher = latin1.decode(bytes.subarray(Math.max(0, i - FENSTER), i));
    const nachher = latin1.decode(bytes.subarray(i, Math.min(bytes.length, i + FENSTER)));
    const anfang = vorher.lastIndexOf('obj');
    const ende = nachher.indexOf('stream');
    if (anfang < 0 || ende < 0) continue;
    const dict = vorher.slice(anfang) + nachher.slice(0, ende);
    const b = /\/Width\s+(\d+)/.exec(dict);
    const h = /\/Height\s+(\d+)/.exec(dict);
    if (b && h) groesste = Math.max(groesste, Number(b[1]) * Number(h[1]));
  }
  return groesste;
}

/** Most the renderer is let decode of the streams that may be attachments of one file, in bytes. */
export const MAX_ANHANG_BYTES = 64 * 1024 * 1024;

const LATIN1 = new TextDecoder('latin1');
// Filters whose output is never longer than their input.
const SCHMAL = new Set(['ASCIIHexDecode', 'ASCII85Decode', 'AHx', 'A85']);
// Image codecs: their size is the image's, which the renderer bounds.
const BILDCODEC = new Set(['DCTDecode', 'JPXDecode', 'JBIG2Decode', 'CCITTFaxDecode', 'DCT', 'CCF']);

function enthaelt(bytes, text) {
  const erstes = text.charCodeAt(0);
  for (let i = bytes.indexOf(erstes); i >= 0; i = bytes.indexOf(erstes, i + 1)) {
    let k = 1;
    while (k < text.length && bytes[i + k] === text.charCodeAt(k)) k++;
    if (k === text.length) return true;
  }
  return false;
}

// Each stream of the raw file: its filter names and its data.
function* stroeme(bytes) {
  for (let i = bytes.indexOf(0x73); i >= 0; i = bytes.indexOf(0x73, i + 1)) {
    // "stream" after the dictionary's ">>", then CR LF or LF.
    if (LATIN1.decode(bytes.subarray(i, i + 6)) !== 'stream') continue;
    let k = i - 1;
    while (k >= 0 && (bytes[k] === 0x20 || bytes[k] === 0x0a || bytes[k] === 0x0d || bytes[k] === 0x09)) k--;
    if (k < 1 || bytes[k] !== 0x3e || bytes[k - 1] !== 0x3e) continue;
    let start = i + 6;
    if (bytes[start] === 0x0d) start++;
    if (bytes[start] !== 0x0a) continue;
    start++;
    const vorher = LATIN1.decode(bytes.subarray(Math.max(0, i - 4096), i));
    const dict = vorher.slice(Math.max(0, vorher.lastIndexOf('obj')));
    const laenge = /\/Length\s+(\d+)(?!\s+\d+\s+R)/.exec(dict);
    let ende = laenge ? start + Number(laenge[1]) : -1;
    if (ende < 0 || ende > bytes.length) {
      ende = bytes.indexOf(0x65, start);
      while (ende >= 0 && LATIN1.decode(bytes.subarray(ende, ende + 9)) !== 'endstream') ende = bytes.indexOf(0x65, ende + 1);
      if (ende < 0) ende = bytes.length;
    }
    const f = /\/Filter\s*(\[[^\]]*\]|\/[^\s/<>[\]()]+)/.exec(dict);
    const filter = f ? [...f[1].matchAll(/\/([^\s/<>[\]()]+)/g)].map((m) => m[1]) : [];
    yield { filter, daten: bytes.subarray(start, ende) };
    i = ende;
  }
}

// Decoded bytes of zlib data, counted up to `grenze` (then it stops).
async function flateGroesse(daten, grenze) {
  const leser = new Blob([daten]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  let n = 0;
  try {
    for (;;) {
      const { done, value } = await leser.read();
      if (done) break;
      n += value.length;
      if (n > grenze) {
        await leser.cancel().catch(() => {});
        break;
      }
    }
  } catch {
    // Broken data decodes only as far as it goes, for the renderer as well.
  }
  return n;
}

/**
 * Whether a PDF can hold attachments at all: a /Filespec dictionary with an
 * embedded file, or an object stream that could hide one. Only such a file
 * needs `anhaengeTragbar`'s measuring.
 */
export function anhaengeMoeglich(bytes) {
  return enthaelt(bytes, '/EF') || enthaelt(bytes, '/ObjStm');
}

/**
 * Whether a PDF's pages can have annotations, form fields among them: a page
 * with an /Annots entry, or an object stream that could hide one. A page of
 * a file without either has none to list.
 */
export function annotationenMoeglich(bytes) {
  return enthaelt(bytes, '/Annots') || enthaelt(bytes, '/ObjStm');
}

/**
 * Whether the renderer may decode the attachments of a PDF: true when the
 * file cannot hold any (no /Filespec dictionary with an embedded file and no
 * object stream that could hide one) or when its streams together decode
 * to at most `grenze` bytes. A stream in a filter that can blow up without
 * being measured here (LZW, run length, chains) makes it false. Image codecs
 * count with their raw size.
 */
export async function anhaengeTragbar(bytes, grenze = MAX_ANHANG_BYTES) {
  if (!anhaengeMoeglich(bytes)) return true;
  let summe = 0;
  for (const { filter, daten } of stroeme(bytes)) {
    if (filter.length === 0 || filter.every((f) => SCHMAL.has(f)) || (filter.length === 1 && BILDCODEC.has(filter[0]))) {
      summe += daten.length;
    } else if (filter.length === 1 && (filter[0] === 'FlateDecode' || filter[0] === 'Fl')) {
      summe += await flateGroesse(daten, grenze - summe);
    } else {
      return false;
    }
    if (summe > grenze) return false;
  }
  return true;
}

// ---------------------------------------------------------------- Warming up

/**
 * A one-page PDF that the renderer reads once after the start, before any
 * document of the user's: a line of text in the font `schrift` (TrueType
 * bytes), embedded as office programs and browsers embed theirs (Type 0,
 * Identity-H, a ToUnicode map), so that the renderer's worker has parsed and
 * converted a font once when the first invoice comes.
 */
export function aufwaermPdf(schrift) {
  const kodierer = new TextEncoder();
  const strom = (kopf, daten) => [`<<${kopf} /Length ${daten.length} >>\nstream\n`, daten, '\nendstream'];
  const inhalt = kodierer.encode('BT /F1 14 Tf 10 84 Td <0035004800460047> Tj ET BT /F1 8 Tf 10 20 Td <0014001500160017> Tj ET');
  const zuordnung = kodierer.encode(
    '/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Zelto def 1 begincodespacerange ' +
      '<0000> <FFFF> endcodespacerange 1 beginbfrange <0000> <FFFF> <0000> endbfrange endcmap ' +
      'CMapName currentdict /CMap defineresource pop end end',
  );
  const objekte = [
    ['<< /Type /Catalog /Pages 2 0 R >>'],
    ['<< /Type /Pages /Kids [3 0 R] /Count 1 >>'],
    ['<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>'],
    ['<< /Type /Font /Subtype /Type0 /BaseFont /ZELTOA+Schrift /Encoding /Identity-H /DescendantFonts [6 0 R] /ToUnicode 8 0 R >>'],
    strom('', inhalt),
    [
      '<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ZELTOA+Schrift /CIDSystemInfo << /Registry (Adobe) ' +
        '/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /CIDToGIDMap /Identity /DW 556 >>',
    ],
    [
      '<< /Type /FontDescriptor /FontName /ZELTOA+Schrift /Flags 32 /FontBBox [-200 -300 1050 910] /ItalicAngle 0 ' +
        '/Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 /FontFile2 9 0 R >>',
    ],
    strom('', zuordnung),
    strom(` /Length1 ${schrift.length}`, schrift),
  ];
  const teile = [];
  let laenge = 0;
  const anhaengen = (x) => {
    const b = typeof x === 'string' ? kodierer.encode(x) : x;
    teile.push(b);
    laenge += b.length;
  };
  const lagen = [];
  anhaengen('%PDF-1.7\n');
  objekte.forEach((teil, i) => {
    lagen.push(laenge);
    anhaengen(`${i + 1} 0 obj\n`);
    for (const t of teil) anhaengen(t);
    anhaengen('\nendobj\n');
  });
  const xref = laenge;
  anhaengen(`xref\n0 ${objekte.length + 1}\n0000000000 65535 f \n`);
  for (const lage of lagen) anhaengen(`${String(lage).padStart(10, '0')} 00000 n \n`);
  anhaengen(`trailer\n<< /Size ${objekte.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  const pdf = new Uint8Array(laenge);
  let stelle = 0;
  for (const t of teile) {
    pdf.set(t, stelle);
    stelle += t.length;
  }
  return pdf;
}

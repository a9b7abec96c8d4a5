// A small PDF writer of our own for the producer set: objects, the standard
// fonts with their widths (text is measured here to set amounts flush right,
// as every producer does), WinAnsi strings, a form and an image. The
// producers' styles in stile.mjs write the content streams.
import { pdfSchreiben } from '../../../../frontend/tests/pdf-bau.mjs';

// Widths of the codes 32 to 126 in thousandths of the font size, for the
// standard fonts that billing programs set their prints in.
const ASCII = {
  Helvetica: '278 278 355 556 556 889 667 191 333 333 389 584 278 333 278 278 556 556 556 556 556 556 556 556 556 556 278 278 584 584 584 556 1015 667 667 722 722 667 611 778 722 278 500 667 556 833 722 778 667 778 722 667 611 722 667 944 667 667 611 278 278 278 469 556 333 556 556 500 556 556 278 556 556 222 222 500 222 833 556 556 556 556 333 500 278 556 500 722 500 500 500 334 260 334 584',
  'Helvetica-Bold': '278 333 474 556 556 889 722 238 333 333 389 584 278 333 278 278 556 556 556 556 556 556 556 556 556 556 333 333 584 584 584 611 975 722 722 722 722 667 611 778 722 278 556 722 611 833 722 778 667 778 722 667 611 722 667 944 667 667 611 333 278 333 584 556 333 556 611 556 611 556 333 611 611 278 278 556 278 889 611 611 611 611 389 556 333 611 556 778 556 556 500 389 280 389 584',
  'Times-Roman': '250 333 408 500 500 833 778 180 333 333 500 564 250 333 250 278 500 500 500 500 500 500 500 500 500 500 278 278 564 564 564 444 921 722 667 667 722 611 556 722 722 333 389 722 611 889 722 722 556 722 667 556 611 722 722 944 722 722 611 333 278 333 469 500 333 444 500 444 500 444 333 500 500 278 278 500 278 778 500 500 500 500 333 389 278 500 500 722 500 500 444 480 200 480 541',
  'Times-Bold': '250 333 555 500 500 1000 833 278 333 333 500 570 250 333 250 278 500 500 500 500 500 500 500 500 500 500 333 333 570 570 570 500 930 722 667 722 722 667 611 778 778 389 500 778 667 944 722 778 611 778 722 556 667 722 722 1000 722 722 667 333 278 333 581 500 333 500 556 444 556 444 333 500 556 278 333 556 278 833 556 500 556 556 444 389 333 556 500 722 500 500 444 394 220 394 520',
};
// Codes above 127 as the letter whose width they share, or a width of their own.
const GLEICH = { 0xe4: 'a', 0xf6: 'o', 0xfc: 'u', 0xc4: 'A', 0xd6: 'O', 0xdc: 'U', 0xe9: 'e' };
const EIGEN = {
  Helvetica: { 0x80: 556, 0xdf: 611, 0xb7: 278, 0xb2: 333, 0xa7: 556, 0x96: 556, 0xb0: 400, 0xa8: 333 },
  'Helvetica-Bold': { 0x80: 556, 0xdf: 611, 0xb7: 278, 0xb2: 333, 0xa7: 556, 0x96: 556, 0xb0: 400, 0xa8: 333 },
  'Times-Roman': { 0x80: 500, 0xdf: 500, 0xb7: 250, 0xb2: 300, 0xa7: 500, 0x96: 500, 0xb0: 400, 0xa8: 333 },
  'Times-Bold': { 0x80: 500, 0xdf: 556, 0xb7: 250, 0xb2: 300, 0xa7: 500, 0x96: 500, 0xb0: 400, 0xa8: 333 },
};
const TABELLEN = Object.fromEntries(Object.entries(ASCII).map(([name, w]) => [name, w.split(' ').map(Number)]));

// WinAnsi codes of the characters beyond Latin-1 that invoices print.
const WINANSI = { '€': 0x80, '–': 0x96, '„': 0x84, '“': 0x93, '”': 0x94, '‚': 0x82, '‘': 0x91, '’': 0x92, '•': 0x95 };

/** The WinAnsi codes of a text (characters without one become "?"). */
export function kodiert(text) {
  const codes = [];
  for (const z of text) {
    const c = WINANSI[z] ?? z.codePointAt(0);
    codes.push(c < 256 ? c : 0x3f);
  }
  return codes;
}

/** Width of one WinAnsi code in thousandths of the font size. */
export function zeichenbreite(schrift, code) {
  if (schrift.startsWith('Courier')) return 600;
  const t = TABELLEN[schrift];
  if (code >= 32 && code <= 126) return t[code - 32];
  if (GLEICH[code]) return t[GLEICH[code].charCodeAt(0) - 32];
  return EIGEN[schrift][code] ?? t[0x6e - 32];
}

/** Width of a text in points at `groesse`. */
export function breite(schrift, groesse, text) {
  return (kodiert(text).reduce((s, c) => s + zeichenbreite(schrift, c), 0) * groesse) / 1000;
}

/** A PDF literal string of a text in WinAnsi, bytes beyond ASCII as octal escapes. */
export function literal(text) {
  let aus = '(';
  for (const c of kodiert(text)) {
    if (c === 0x28 || c === 0x29 || c === 0x5c) aus += `\\${String.fromCharCode(c)}`;
    else if (c < 32 || c > 126) aus += `\\${c.toString(8).padStart(3, '0')}`;
    else aus += String.fromCharCode(c);
  }
  return `${aus})`;
}

/** A number as content streams write it: at most three decimals, no trailing zeros. */
export const zahl = (n) => {
  const s = (Math.round(n * 1000) / 1000).toFixed(3).replace(/\.?0+$/, '');
  return s === '-0' ? '0' : s;
};

/**
 * Writes a PDF of one page. `inhalt` is the page's content stream, `schriften`
 * the base fonts by resource name (F1, F2, …), `formen` form XObjects
 * {name, inhalt, matrix?} that share the page's fonts, `bilder` RGB images
 * {name, breite, hoehe, pixel}, `felder` text fields of a form {name, rect,
 * wert, anzeige, groesse, rechts}: the stored value and the text its
 * appearance shows (a format action may show a value otherwise than it is
 * stored), `privat` maps the fonts' text into the private use area,
 * `folgeseiten` [{inhalt, bilder}] are further pages. Page A4, y from the
 * bottom as PDF has it.
 */
export function pdfSeite({
  inhalt, schriften, formen = [], bilder = [], felder = [], privat = false, breite: b = 595.28, hoehe: h = 841.89, produzent = '',
  kasten = null, drehung = 0, typ3 = [], ligaturen = [], unicode = {}, folgeseiten = [],
}) {
  const objekte = ['<< /Type /Catalog /Pages 2 0 R >>', '<< /Type /Pages /Kids [3 0 R] /Count 1 >>', ''];
  const fontRefs = [];
  // With `privat` every font's ToUnicode map sends its codes into the
  // private use area (as fonts taken for symbol fonts are mapped): the page
  // shows the letters, its text layer holds no readable character.
  let karte = '';
  if (privat) {
    const cmap = '/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Privat def ' +
      '1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfrange <20> <FF> <F020> endbfrange endcmap ' +
      'CMapName currentdict /CMap defineresource pop end end';
    objekte.push({ dict: '', daten: Buffer.from(cmap, 'latin1') });
    karte = ` /ToUnicode ${objekte.length} 0 R`;
  }
  for (const [name, basis] of Object.entries(schriften)) {
    if (typ3.includes(name)) {
      fontRefs.push(`/${name} ${typ3Font(objekte, basis)} 0 R`);
      continue;
    }
    let kodierung = basis.startsWith('Symbol') ? '' : ' /Encoding /WinAnsiEncoding';
    if (ligaturen.includes(name)) {
      const namen = Object.values(LIGATUREN).map(([code, glyphe]) => `${code} /${glyphe}`).join(' ');
      kodierung = ` /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [${namen}] >>`;
    }
    let eigeneKarte = karte;
    if (unicode[name]) {
      objekte.push({ dict: '', daten: Buffer.from(unicodeKarte(unicode[name]), 'latin1') });
      eigeneKarte = ` /ToUnicode ${objekte.length} 0 R`;
    }
    objekte.push(`<< /Type /Font /Subtype /Type1 /BaseFont /${basis}${kodierung}${eigeneKarte} >>`);
    fontRefs.push(`/${name} ${objekte.length} 0 R`);
  }
  const fonts = `/Font << ${fontRefs.join(' ')} >>`;
  const xobj = [];
  for (const f of formen) {
    const matrix = f.matrix ? ` /Matrix [${f.matrix.map(zahl).join(' ')}]` : '';
    objekte.push({ dict: `/Type /XObject /Subtype /Form /BBox [0 -100 ${zahl(b)} ${zahl(h)}]${matrix} /Resources << ${fonts} >>`, daten: Buffer.from(f.inhalt, 'latin1') });
    xobj.push(`/${f.name} ${objekte.length} 0 R`);
  }
  for (const bild of bilder) {
    objekte.push({
      dict: `/Type /XObject /Subtype /Image /Width ${bild.breite} /Height ${bild.hoehe} /ColorSpace /DeviceRGB /BitsPerComponent 8`,
      daten: bild.pixel,
    });
    xobj.push(`/${bild.name} ${objekte.length} 0 R`);
  }
  objekte.push({ dict: '', daten: Buffer.from(inhalt, 'latin1') });
  const inhaltNr = objekte.length;
  // Further pages: their content and images, with the same fonts.
  const weitere = [];
  for (const w of folgeseiten) {
    const bilderW = [];
    for (const bild of w.bilder ?? []) {
      objekte.push({
        dict: `/Type /XObject /Subtype /Image /Width ${bild.breite} /Height ${bild.hoehe} /ColorSpace /DeviceRGB /BitsPerComponent 8`,
        daten: bild.pixel,
      });
      bilderW.push(`/${bild.name} ${objekte.length} 0 R`);
    }
    objekte.push({ dict: '', daten: Buffer.from(w.inhalt, 'latin1') });
    objekte.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${zahl(b)} ${zahl(h)}] /Contents ${objekte.length} 0 R ` +
      `/Resources << ${fonts} /XObject << ${bilderW.join(' ')} >> /ProcSet [/PDF /Text /ImageC] >> >>`);
    weitere.push(`${objekte.length} 0 R`);
  }
  if (weitere.length > 0) objekte[1] = `<< /Type /Pages /Kids [3 0 R ${weitere.join(' ')}] /Count ${1 + weitere.length} >>`;
  // Text fields of a form, each with its appearance: what a viewer shows.
  const widgets = [];
  for (const f of felder) {
    const [x1, y1, x2, y2] = f.rect;
    const bb = x2 - x1;
    const hh = y2 - y1;
    const tx = f.rechts ? bb - 2 - breite(schriften.F1, f.groesse, f.anzeige) : 2;
    const ty = (hh - f.groesse) / 2 + 0.22 * f.groesse;
    const ap = `/Tx BMC q BT /F1 ${zahl(f.groesse)} Tf 0 g ${zahl(tx)} ${zahl(ty)} Td ${literal(f.anzeige)} Tj ET Q EMC`;
    objekte.push({ dict: `/Type /XObject /Subtype /Form /BBox [0 0 ${zahl(bb)} ${zahl(hh)}] /Resources << ${fonts} >>`, daten: Buffer.from(ap, 'latin1') });
    objekte.push(`<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /T ${literal(f.name)} /V ${literal(f.wert)} /Rect [${f.rect.map(zahl).join(' ')}] ` +
      `/DA (/F1 ${zahl(f.groesse)} Tf 0 g) /Q ${f.rechts ? 2 : 0} /P 3 0 R /AP << /N ${objekte.length} 0 R >> >>`);
    widgets.push(`${objekte.length} 0 R`);
  }
  if (widgets.length > 0) {
    objekte[0] = `<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [${widgets.join(' ')}] /DA (/F1 9 Tf 0 g) /DR << ${fonts} >> >> >>`;
  }
  const annots = widgets.length > 0 ? ` /Annots [${widgets.join(' ')}]` : '';
  const box = (kasten ?? [0, 0, b, h]).map(zahl).join(' ');
  const rotate = drehung ? ` /Rotate ${drehung}` : '';
  objekte[2] = `<< /Type /Page /Parent 2 0 R /MediaBox [${box}]${rotate} /Contents ${inhaltNr} 0 R${annots} ` +
    `/Resources << ${fonts} /XObject << ${xobj.join(' ')} >> /ProcSet [/PDF /Text /ImageC] >> >>`;
  if (produzent) objekte.push(`<< /Producer ${literal(produzent)} >>`);
  const info = produzent ? `/Info ${objekte.length} 0 R` : '';

  return pdfSchreiben(objekte, info);
}

// Ligatures a font's encoding names in place of the letters they join, by
// the code a producer gives them (codes WinAnsi leaves unused).
export const LIGATUREN = { ffi: [0x81, 'ffi'], ff: [0x8d, 'ff'], fi: [0x8f, 'fi'], fl: [0x90, 'fl'] };

/** A text with the ligatures a typesetting program joins written as one code each. */
export function ligiert(text) {
  return text.replace(/ffi|ff|fi|fl/g, (l) => String.fromCharCode(LIGATUREN[l][0]));
}

// Glyph names of the codes 32 to 126 and of the Latin-1 letters invoices print.
const NAMEN_ASCII = ('space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft parenright asterisk plus comma ' +
  'hyphen period slash zero one two three four five six seven eight nine colon semicolon less equal greater question at ' +
  'A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft backslash bracketright asciicircum underscore grave ' +
  'a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft bar braceright asciitilde').split(' ');
const NAMEN_WEITER = {
  0x80: 'Euro', 0x96: 'endash', 0xa7: 'section', 0xa8: 'dieresis', 0xb0: 'degree', 0xb2: 'twosuperior', 0xb7: 'periodcentered',
  0xc4: 'Adieresis', 0xd6: 'Odieresis', 0xdc: 'Udieresis', 0xdf: 'germandbls', 0xe4: 'adieresis', 0xe9: 'eacute', 0xf6: 'odieresis', 0xfc: 'udieresis',
};

// A Type 3 font drawing each glyph as a plain box, its glyphs named as the
// standard fonts name them and as wide as `basis`'s (report and label tools
// that bring their own glyph procedures). Gives the font's object number.
function typ3Font(objekte, basis) {
  objekte.push({ dict: '', daten: Buffer.from('0 0 0 0 500 700 d1 60 0 380 520 re f', 'latin1') });
  const proc = objekte.length;
  const codes = [...NAMEN_ASCII.keys()].map((i) => i + 32).concat(Object.keys(NAMEN_WEITER).map(Number));
  const name = (c) => (c < 127 ? NAMEN_ASCII[c - 32] : NAMEN_WEITER[c]);
  const breiten = [];
  for (let c = 32; c <= 255; c++) breiten.push(name(c) ? zeichenbreite(basis, c) : 0);
  const procs = codes.map((c) => `/${name(c)} ${proc} 0 R`).join(' ');
  const diff = codes.sort((a, b) => a - b).map((c) => `${c} /${name(c)}`).join(' ');
  objekte.push(`<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << ${procs} >> ` +
    `/Encoding << /Type /Encoding /Differences [${diff}] >> /FirstChar 32 /LastChar 255 /Widths [${breiten.join(' ')}] /Resources << >> >>`);
  return objekte.length;
}

// A ToUnicode map giving the codes of `karte` ({code: Unicode}) their own characters.
function unicodeKarte(karte) {
  const hex = (n, l) => n.toString(16).toUpperCase().padStart(l, '0');
  const eintraege = Object.entries(karte).map(([c, u]) => `<${hex(Number(c), 2)}> <${hex(u, 4)}>`);
  return '/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Eigen def ' +
    `1 begincodespacerange <00> <FF> endcodespacerange ${eintraege.length} beginbfchar ${eintraege.join(' ')} endbfchar endcmap ` +
    'CMapName currentdict /CMap defineresource pop end end';
}

// Small PDFs made by the tests themselves: text pages, pages of raw content,
// image-only pages from a JPEG, attachments, a document without pages and a
// password-protected stub.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';

// Writes a PDF from objects 1..n (strings or {dict, daten}); object 1 is the catalog.
export function pdfSchreiben(objekte, trailerZusatz = '') {
  const teile = [Buffer.from('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
  let laenge = teile[0].length;
  const versatz = [];
  objekte.forEach((obj, i) => {
    versatz.push(laenge);
    let stueck;
    if (typeof obj === 'string') {
      stueck = Buffer.from(`${i + 1} 0 obj\n${obj}\nendobj\n`, 'latin1');
    } else {
      const daten = Buffer.from(obj.daten);
      stueck = Buffer.concat([
        Buffer.from(`${i + 1} 0 obj\n<< ${obj.dict} /Length ${daten.length} >>\nstream\n`, 'latin1'),
        daten,
        Buffer.from('\nendstream\nendobj\n', 'latin1'),
      ]);
    }
    teile.push(stueck);
    laenge += stueck.length;
  });
  let xref = `xref\n0 ${objekte.length + 1}\n0000000000 65535 f \n`;
  for (const v of versatz) xref += `${String(v).padStart(10, '0')} 00000 n \n`;
  xref += `trailer\n<< /Size ${objekte.length + 1} /Root 1 0 R ${trailerZusatz} >>\nstartxref\n${laenge}\n%%EOF\n`;
  teile.push(Buffer.from(xref, 'latin1'));
  return new Uint8Array(Buffer.concat(teile));
}

function pdfText(text) {
  return `(${text.replace(/[\\()]/g, (z) => `\\${z}`)})`;
}

/**
 * A PDF with one page per entry of `seiten`; each page a list of
 * {x, y, text, groesse} (y from the top in points) set in Helvetica.
 * `anhaenge`: [{name, daten, gepackt}] embedded as files (Flate-encoded when `gepackt`). `fehlendeSeite` adds a last
 * page whose object does not exist (a damaged file).
 */
export function textPdf({ seiten = [[]], breite = 595, hoehe = 842, anhaenge = [], drehung = 0, fehlendeSeite = false } = {}) {
  const objekte = ['', '', '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'];
  const kinder = [];
  for (const zeilen of seiten) {
    const inhalt = zeilen
      .map(({ x, y, text, groesse = 11 }) => `BT /F1 ${groesse} Tf ${x} ${hoehe - y} Td ${pdfText(text)} Tj ET`)
      .join('\n');
    objekte.push({ dict: '', daten: Buffer.from(inhalt, 'latin1') });
    const inhaltNr = objekte.length;
    objekte.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${breite} ${hoehe}] /Rotate ${drehung} ` +
        `/Resources << /Font << /F1 3 0 R >> >> /Contents ${inhaltNr} 0 R >>`,
    );
    kinder.push(`${objekte.length} 0 R`);
  }
  let namen = '';
  if (anhaenge.length > 0) {
    const eintraege = [];
    for (const { name, daten, gepackt = false } of anhaenge) {
      objekte.push(gepackt
        ? { dict: '/Type /EmbeddedFile /Filter /FlateDecode', daten: deflateSync(daten) }
        : { dict: '/Type /EmbeddedFile', daten: Buffer.from(daten) });
      const datei = objekte.length;
      objekte.push(`<< /Type /Filespec /F ${pdfText(name)} /UF ${pdfText(name)} /EF << /F ${datei} 0 R >> >>`);
      eintraege.push(`${pdfText(name)} ${objekte.length} 0 R`);
    }
    namen = `/Names << /EmbeddedFiles << /Names [${eintraege.join(' ')}] >> >>`;
  }
  objekte[0] = `<< /Type /Catalog /Pages 2 0 R ${namen} >>`;
  if (fehlendeSeite) kinder.push('999 0 R');
  objekte[1] = `<< /Type /Pages /Kids [${kinder.join(' ')}] /Count ${kinder.length} >>`;
  return pdfSchreiben(objekte);
}

/**
 * A one-page PDF whose content stream is `inhalt` as it stands (PDF
 * operators, y from the bottom). Resources: /F1 Helvetica, /F2 Times-Bold,
 * /F3 a Type 3 font whose glyph "a" is a filled square, /GS1 half-transparent
 * drawing, /X1 a form of text in a transparency group, /X2 a form of text
 * moved by its matrix. `annotation` adds a free-text annotation with that
 * text drawn in its appearance in the top left.
 */
export function inhaltPdf({ inhalt, breite = 595, hoehe = 842, drehung = 0, annotation = null }) {
  const objekte = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '',
    { dict: '', daten: Buffer.from(inhalt, 'latin1') },
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding /WinAnsiEncoding >>',
    '<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] ' +
      '/CharProcs << /a 8 0 R >> /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1000] >>',
    { dict: '', daten: Buffer.from('1000 0 0 0 1000 1000 d1 100 100 800 800 re f', 'latin1') },
    '<< /Type /ExtGState /ca 0.5 /CA 0.5 >>',
    { dict: '/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Group << /S /Transparency >> /Resources << /Font << /F1 5 0 R >> >>',
      daten: Buffer.from('BT /F1 30 Tf 40 790 Td (Gruppe oben) Tj ET BT /F1 10 Tf 40 100 Td (Gruppe unten) Tj ET', 'latin1') },
    { dict: '/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Matrix [1 0 0 1 0 500] /Resources << /Font << /F1 5 0 R >> >>',
      daten: Buffer.from('BT /F1 24 Tf 300 270 Td (Form oben) Tj ET BT /F1 10 Tf 40 100 Td (Form unten) Tj ET', 'latin1') },
  ];
  const annots = [];
  if (annotation) {
    objekte.push({
      dict: '/Type /XObject /Subtype /Form /BBox [0 0 300 40] /Resources << /Font << /F1 5 0 R >> >>',
      daten: Buffer.from(`BT /F1 20 Tf 5 12 Td ${pdfText(annotation)} Tj ET`, 'latin1'),
    });
    objekte.push(`<< /Type /Annot /Subtype /FreeText /Rect [200 ${hoehe - 60} 500 ${hoehe - 20}] /F 4 /DA (/F1 20 Tf 0 g) ` +
      `/Contents ${pdfText(annotation)} /AP << /N ${objekte.length} 0 R >> >>`);
    annots.push(`${objekte.length} 0 R`);
  }
  objekte[2] = `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${breite} ${hoehe}] /Rotate ${drehung} /Contents 4 0 R ` +
    '/Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R >> /ExtGState << /GS1 9 0 R >> /XObject << /X1 10 0 R /X2 11 0 R >> >> ' +
    `/Annots [${annots.join(' ')}] >>`;
  return pdfSchreiben(objekte);
}

/**
 * A one-page form: the labels in the page's content (`inhalt`, PDF
 * operators, Helvetica as /F1), the values in text fields `felder`
 * [{rect: [x1, y1, x2, y2], wert, anzeige?, rechts?, versteckt?}]: a field
 * with `anzeige` has an appearance showing that text (at 10 points, flush
 * right with `rechts`), one without has only its value.
 */
export function formularPdf({ inhalt, felder, seitenDavor = 0 }) {
  const objekte = [
    '',
    '',
    '',
    { dict: '', daten: Buffer.from(inhalt, 'latin1') },
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>',
  ];
  // Pages of text alone before the form's page.
  const kinder = [];
  for (let i = 1; i <= seitenDavor; i++) {
    objekte.push({ dict: '', daten: Buffer.from(`BT /F1 10 Tf 60 700 Td (Seite ${i} vor dem Formular) Tj ET`, 'latin1') });
    objekte.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents ${objekte.length} 0 R /Resources << /Font << /F1 5 0 R >> >> >>`);
    kinder.push(`${objekte.length} 0 R`);
  }
  kinder.push('3 0 R');
  objekte[1] = `<< /Type /Pages /Kids [${kinder.join(' ')}] /Count ${kinder.length} >>`;
  const widgets = [];
  for (const f of felder) {
    const [x1, y1, x2, y2] = f.rect;
    let ap = '';
    if (f.anzeige !== undefined) {
      const x = f.rechts ? x2 - x1 - 2 - f.anzeige.length * 5.56 : 2;
      objekte.push({
        dict: `/Type /XObject /Subtype /Form /BBox [0 0 ${x2 - x1} ${y2 - y1}] /Resources << /Font << /F1 5 0 R >> >>`,
        daten: Buffer.from(`/Tx BMC BT /F1 10 Tf ${x} 4 Td ${pdfText(f.anzeige)} Tj ET EMC`, 'latin1'),
      });
      ap = ` /AP << /N ${objekte.length} 0 R >>`;
    }
    objekte.push(`<< /Type /Annot /Subtype /Widget /FT /Tx /F ${f.versteckt ? 6 : 4} /T (f${widgets.length}) /V ${pdfText(f.wert)} ` +
      `/Rect [${f.rect.join(' ')}] /DA (/F1 10 Tf 0 g) /Q ${f.rechts ? 2 : 0} /P 3 0 R${ap} >>`);
    widgets.push(`${objekte.length} 0 R`);
  }
  objekte[0] = `<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [${widgets.join(' ')}] /DR << /Font << /F1 5 0 R >> >> >> >>`;
  objekte[2] = '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R ' +
    `/Resources << /Font << /F1 5 0 R >> >> /Annots [${widgets.join(' ')}] >>`;
  return pdfSchreiben(objekte);
}

// Width and height of a baseline or progressive JPEG from its SOF marker.
function jpegGroesse(jpeg) {
  let i = 2;
  while (i < jpeg.length) {
    const marke = jpeg[i + 1];
    const laenge = jpeg.readUInt16BE(i + 2);
    if (marke >= 0xc0 && marke <= 0xcf && marke !== 0xc4 && marke !== 0xc8 && marke !== 0xcc) {
      return { hoehe: jpeg.readUInt16BE(i + 5), breite: jpeg.readUInt16BE(i + 7), farben: jpeg[i + 9] };
    }
    i += 2 + laenge;
  }
  throw new Error('kein JPEG');
}

/**
 * An image-only PDF: one page per JPEG, sized as the image at `dpi`; with
 * `schicht`, each page has that content (PDF operators, Helvetica as /F1)
 * drawn over its image, as a scanner's OCR lays its invisible text there.
 */
export function bildPdf(jpegs, dpi, schicht = '') {
  const objekte = ['<< /Type /Catalog /Pages 2 0 R >>', '', '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'];
  const kinder = [];
  for (const jpeg of jpegs) {
    const { breite, hoehe, farben } = jpegGroesse(jpeg);
    const farbraum = farben === 1 ? '/DeviceGray' : '/DeviceRGB';
    objekte.push({
      dict: `/Type /XObject /Subtype /Image /Width ${breite} /Height ${hoehe} /ColorSpace ${farbraum} /BitsPerComponent 8 /Filter /DCTDecode`,
      daten: jpeg,
    });
    const bild = objekte.length;
    const b = (breite * 72) / dpi;
    const h = (hoehe * 72) / dpi;
    objekte.push({ dict: '', daten: Buffer.from(`q ${b} 0 0 ${h} 0 0 cm /Im0 Do Q\n${schicht}`, 'latin1') });
    const inhalt = objekte.length;
    objekte.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${b} ${h}] ` +
        `/Resources << /XObject << /Im0 ${bild} 0 R >> /Font << /F1 3 0 R >> >> /Contents ${inhalt} 0 R >>`,
    );
    kinder.push(`${objekte.length} 0 R`);
  }
  objekte[1] = `<< /Type /Pages /Kids [${kinder.join(' ')}] /Count ${kinder.length} >>`;
  return pdfSchreiben(objekte);
}

/**
 * Rasterises pages of a PDF file with poppler's pdftoppm into JPEGs and puts
 * them into an image-only PDF, as a scanner would deliver it.
 */
export function gescannt(pdfPfad, { dpi = 150, erste = 1, letzte = 1, schicht = '' } = {}) {
  const ordner = mkdtempSync(join(tmpdir(), 'zelto-scan-'));
  try {
    execFileSync('pdftoppm', ['-r', String(dpi), '-f', String(erste), '-l', String(letzte), '-jpeg', pdfPfad, join(ordner, 's')]);
    const jpegs = readdirSync(ordner)
      .sort()
      .map((d) => readFileSync(join(ordner, d)));
    return bildPdf(jpegs, dpi, schicht);
  } finally {
    rmSync(ordner, { recursive: true, force: true });
  }
}

/** A well-formed PDF whose page tree is empty. */
export function pdfOhneSeiten({ anhaenge = [] } = {}) {
  const pdf = textPdf({ seiten: [], anhaenge });
  return pdf;
}

/**
 * A PDF encrypted with the standard handler that needs a user password. The
 * check values are arbitrary, so no password (least of all the empty one)
 * opens it; that is all a reader sees before it asks for one.
 */
export function kennwortPdf() {
  const hex = (n, z) => Buffer.alloc(n, z).toString('hex');
  const verschluesselung = `<< /Filter /Standard /V 1 /R 2 /O <${hex(32, 0x4f)}> /U <${hex(32, 0x55)}> /P -4 >>`;
  const objekte = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>',
    verschluesselung,
  ];
  return pdfSchreiben(objekte, `/Encrypt 4 0 R /ID [<${hex(16, 0x11)}> <${hex(16, 0x11)}>]`);
}

/**
 * A one-page PDF of lines {x, y, text, groesse, karte} (y from the top) set
 * in Helvetica, each as it shows; a line with `karte` (a function from a
 * character code to a Unicode code point) has a font of its own whose
 * ToUnicode map gives its characters' text as `karte` says: a text layer
 * that is not what the page shows, as producers write fonts without a true
 * map (glyph numbers taken for characters, codes sent into another script
 * or to control characters).
 */
export function kartenPdf(zeilen, { breite = 595, hoehe = 842 } = {}) {
  const objekte = ['<< /Type /Catalog /Pages 2 0 R >>', '<< /Type /Pages /Kids [3 0 R] /Count 1 >>', '', '',
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'];
  const schriften = new Map();
  const hex = (n, l) => n.toString(16).toUpperCase().padStart(l, '0');
  const inhalt = zeilen.map(({ x, y, text, groesse = 11, karte }) => {
    if (karte && !schriften.has(karte)) {
      const eintraege = [];
      for (let c = 32; c < 256; c++) eintraege.push(`<${hex(c, 2)}> <${hex(karte(c), 4)}>`);
      // bfchar blocks hold at most 100 entries each.
      const bloecke = [];
      for (let i = 0; i < eintraege.length; i += 100) {
        const teil = eintraege.slice(i, i + 100);
        bloecke.push(`${teil.length} beginbfchar ${teil.join(' ')} endbfchar`);
      }
      objekte.push({ dict: '', daten: Buffer.from('/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Karte def ' +
        `1 begincodespacerange <00> <FF> endcodespacerange ${bloecke.join(' ')} endcmap ` +
        'CMapName currentdict /CMap defineresource pop end end', 'latin1') });
      objekte.push(`<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode ${objekte.length} 0 R >>`);
      schriften.set(karte, `F${schriften.size + 2}`);
      schriften.set(`${schriften.get(karte)}`, objekte.length);
    }
    const schrift = karte ? schriften.get(karte) : 'F1';
    return `BT /${schrift} ${groesse} Tf ${x} ${hoehe - y} Td ${pdfText(text)} Tj ET`;
  });
  objekte[3] = { dict: '', daten: Buffer.from(inhalt.join('\n'), 'latin1') };
  const eintraege = [['F1', 5], ...[...schriften].filter(([k]) => typeof k === 'string')];
  objekte[2] = `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${breite} ${hoehe}] /Contents 4 0 R ` +
    `/Resources << /Font << ${eintraege.map(([n, o]) => `/${n} ${o} 0 R`).join(' ')} >> >> >>`;
  return pdfSchreiben(objekte);
}

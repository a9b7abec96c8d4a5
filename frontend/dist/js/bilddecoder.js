// The JPEG decoder of the PDF renderer's worker: the browser's own, in place of
// the renderer's decoder written in JavaScript (which takes about a third of a
// second for a scanned A4 page at 200 dpi, the browser's a few hundredths).
//
// The renderer hands a JPEG image to a decoder of the browser's `ImageDecoder`
// shape when it is told one is there (`isImageDecoderSupported`, see
// `dokumentAufgabe`) and the image qualifies: stored as DCTDecode, grey or
// RGB, without a mask, a soft mask or a /Decode array, drawn at its own size,
// and (by the renderer's own check) neither CMYK nor RGB stored untransformed.
// Any other image, and one this decoder fails on, is decoded by the renderer
// as before. The renderer blanks an EXIF block before it hands the bytes over,
// so the image is not turned by its orientation tag.
//
// This stand-in decodes with `createImageBitmap`, which both of the program's
// hosts offer in a worker (the window's engine has no `ImageDecoder`), and
// replaces the browser's `ImageDecoder` where there is one: both hosts take
// the same road. Colour profiles embedded in the JPEG are ignored, as the
// renderer's decoder ignores them; the colours are those of the PDF's colour
// space. The picture is the renderer's up to the decoders' rounding (grey
// values one apart on a few pixels in a thousand).
//
// Only JPEG: the renderer's other use of a decoder (BMP, when it scales a
// huge image down) finds none and takes `createImageBitmap` on its own.
class JpegDecoder {
  #daten;

  constructor({ data, type }) {
    if (type !== 'image/jpeg') throw new TypeError(`Nicht unterstützte Bildart: ${type}`);
    this.#daten = data;
  }

  static isTypeSupported(type) {
    return Promise.resolve(type === 'image/jpeg');
  }

  async decode() {
    if (!this.#daten) throw new Error('Der Bilddecoder ist geschlossen.');
    const blob = new Blob([this.#daten], { type: 'image/jpeg' });
    const image = await createImageBitmap(blob, { colorSpaceConversion: 'none' });
    return { image, complete: true };
  }

  close() {
    this.#daten = null;
  }
}

globalThis.ImageDecoder = JpegDecoder;

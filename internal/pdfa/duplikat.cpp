// Duplicates of hybrids: the stamp "DUPLIKAT n" drawn diagonally across every
// page as filled glyph outlines, under a graphics state of its own, while the
// embedded invoice XML comes out and goes back in byte for byte.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>

#include "internal/basis/eingebettet.h"
#include "internal/basis/format.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "libs/erechnung/facturx/facturx.h"

namespace zelto::eingebettet {
const Dateien& stempelschrift();
}  // namespace zelto::eingebettet

namespace zelto::pdfa {

namespace {

// DejaVu Sans Bold 2.37, built into the program; only the characters of
// stempelZeichen are ever drawn from it.
std::string_view stempelschriftDaten() { return eingebettet::stempelschrift().at("DejaVuSans-Bold.ttf"); }

// The stamp's greyish blue, and its like in the other device spaces.
constexpr std::string_view kStempelRGB = "0.45 0.5 0.6 rg";
constexpr std::string_view kStempelCMYK = "0.25 0.17 0 0.4 k";
constexpr std::string_view kStempelGrau = "0.5 g";

// One parsed copy of the stamp font; FreeType faces are not shared between
// threads, so every stamping parses its own.
class Schrift {
 public:
  // The object exists before the first FreeType call, so an early return still runs the destructor
  // and releases whatever was set up by then. The constructor is private, hence the plain new
  // instead of make_unique.
  static Ergebnis<std::unique_ptr<Schrift>> Laden() {
    auto s = std::unique_ptr<Schrift>(new Schrift);
    if (FT_Init_FreeType(&s->bibliothek_)) return Fehlschlag(Fehler("Stempelschrift: FreeType nicht verfügbar"));
    auto daten = stempelschriftDaten();
    // FreeType reads from this buffer for as long as the face lives and makes no copy, so the font
    // bytes have to outlive the Schrift.
    if (FT_New_Memory_Face(s->bibliothek_, reinterpret_cast<const FT_Byte*>(daten.data()),
                           static_cast<FT_Long>(daten.size()), 0, &s->face_))
      return Fehlschlag(Fehler("Stempelschrift: nicht lesbar"));
    return s;
  }
  // The face goes first: FT_Done_FreeType also discards the faces of its library, so a later
  // FT_Done_Face would work on freed memory.
  ~Schrift() {
    if (face_) FT_Done_Face(face_);
    if (bibliothek_) FT_Done_FreeType(bibliothek_);
  }
  // The face stays owned by Schrift. Loading a glyph overwrites the face's single glyph slot, so a
  // const Schrift still carries changing state.
  FT_Face face() const { return face_; }

 private:
  Schrift() = default;
  FT_Library bibliothek_ = nullptr;
  FT_Face face_ = nullptr;
};

// The next character of UTF-8 text; an invalid byte is one character that
// the font lacks (U+FFFD).
char32_t naechstesZeichen(std::string_view s, size_t& i) {
  // Needs i < s.size(), since the first byte is read unchecked; i moves forward by at least one on
  // each return, so a caller's loop ends.
  auto b = static_cast<unsigned char>(s[i]);
  // The leading bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
  // such as 0x84, or anything from 0xF8 up, matches no pattern and gets 0.
  int laenge = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // Also catches a sequence cut off by the end of the text, before the loop below would read past
  // it.
  if (laenge == 0 || i + laenge > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask drops the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. "Ä" is C3
  // 84: 0xC3 & 0x1F is 3, then 3 << 6 | 4 gives 0xC4.
  char32_t c = laenge == 1 ? b : b & (0x7F >> laenge);
  for (int k = 1; k < laenge; ++k) {
    auto f = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is skipped, so a valid character that follows directly is still read as
    // itself.
    if ((f & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (f & 0x3F);
  }
  // Smallest code point that needs each length, indexed by length. It turns away overlong forms:
  // C0 80 decodes to 0, which is below 0x80. Surrogates and values above 0x10FFFF are refused with
  // them.
  static constexpr char32_t kleinste[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kleinste[laenge] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += laenge;
  return c;
}

// Collects the outline of one glyph as path operators.
struct Zeichner {
  std::string aus;
  // The pen's x position in points, carried from glyph to glyph, and the points per font unit.
  double stift = 0, skala = 0;
  double cx = 0, cy = 0;  // current point in points
  // offen means a contour still waits for its "h"; gezeichnet tells textPfadMit whether the glyph
  // produced any path at all, which a blank does not.
  bool offen = false;
  bool gezeichnet = false;

  void punkt(double x, double y) { aus += pdfwerk::Zahl(x) + " " + pdfwerk::Zahl(y); }
  // The pen shifts x only; glyphs share the baseline y = 0.
  double x(const FT_Vector* v) const { return stift + static_cast<double>(v->x) * skala; }
  double y(const FT_Vector* v) const { return static_cast<double>(v->y) * skala; }

  // The four callbacks follow FreeType's outline interface: n is the Zeichner handed to
  // FT_Outline_Decompose, and a result other than 0 would stop the walk. FreeType reports no end
  // of a contour, so each move closes the one before it, and textPfadMit closes the last.
  static int moveTo(const FT_Vector* p, void* n) {
    auto* z = static_cast<Zeichner*>(n);
    if (z->offen) z->aus += "h\n";
    z->cx = z->x(p);
    z->cy = z->y(p);
    z->punkt(z->cx, z->cy);
    z->aus += " m\n";
    z->offen = z->gezeichnet = true;
    return 0;
  }
  static int lineTo(const FT_Vector* p, void* n) {
    auto* z = static_cast<Zeichner*>(n);
    z->cx = z->x(p);
    z->cy = z->y(p);
    z->punkt(z->cx, z->cy);
    z->aus += " l\n";
    return 0;
  }
  static int conicTo(const FT_Vector* q, const FT_Vector* p, void* n) {
    auto* z = static_cast<Zeichner*>(n);
    // PDF paths have no quadratic operator. Both cubic control points lie two thirds of the way
    // from an end point to q: from (0,0) over q (3,3) to (6,0) they are (2,2) and (4,2). The start
    // point is cx, cy, so these may change only after the operands are written.
    double qx = z->x(q), qy = z->y(q), px = z->x(p), py = z->y(p);
    // A quadratic segment written as the equal cubic one.
    z->punkt(z->cx + 2.0 / 3.0 * (qx - z->cx), z->cy + 2.0 / 3.0 * (qy - z->cy));
    z->aus += " ";
    z->punkt(px + 2.0 / 3.0 * (qx - px), py + 2.0 / 3.0 * (qy - py));
    z->aus += " ";
    z->punkt(px, py);
    z->aus += " c\n";
    z->cx = px;
    z->cy = py;
    return 0;
  }
  static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* p, void* n) {
    auto* z = static_cast<Zeichner*>(n);
    z->punkt(z->x(c1), z->y(c1));
    z->aus += " ";
    z->punkt(z->x(c2), z->y(c2));
    z->aus += " ";
    // The control points pass through unchanged, but the current point must still be kept, since a
    // quadratic segment may follow.
    z->cx = z->x(p);
    z->cy = z->y(p);
    z->punkt(z->cx, z->cy);
    z->aus += " c\n";
    return 0;
  }
};

// Walks the text character by character, lets Zeichner append each outline at the pen position,
// and returns the operators with the pen's final x as the width. The path starts at x = 0 on the
// baseline; placing and centring are left to the caller.
Ergebnis<detail::Textpfad> textPfadMit(const Schrift& schrift, std::string_view text, double groesse) {
  FT_Face face = schrift.face();
  if (face->units_per_EM == 0) return Fehlschlag(Fehler("Stempelschrift: keine Einheiten je Geviert"));
  // Points per font unit: with 2048 units to the em, a size of 15 gives about 0.0073.
  double skala = groesse / face->units_per_EM;
  FT_UInt fragezeichen = FT_Get_Char_Index(face, '?');
  static const FT_Outline_Funcs funktionen{&Zeichner::moveTo, &Zeichner::lineTo, &Zeichner::conicTo,
                                           &Zeichner::cubicTo, 0, 0};
  Zeichner z;
  z.skala = skala;
  std::string alles;
  bool etwas = false;
  for (size_t i = 0; i < text.size();) {
    char32_t c = naechstesZeichen(text, i);
    // Glyph 0 is the font's "missing" glyph. Characters outside stempelZeichen are sent there on
    // purpose, even if the font has them, and so end up as "?" like undecodable bytes.
    FT_UInt glyph = detail::stempelZeichen(c) ? FT_Get_Char_Index(face, c) : 0;
    if (glyph == 0) glyph = fragezeichen;
    // Without scaling, outline and advance arrive in font units. No pixel size has to be set on
    // the face, and skala alone decides the size.
    if (FT_Error e = FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING))
      return Fehlschlag(Fehlerf("Stempelschrift: Glyphe %d nicht ladbar (%d)", glyph, e));
    // Path text and flags start afresh for each glyph, while stift keeps its value.
    z.aus.clear();
    z.offen = z.gezeichnet = false;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (FT_Error e = FT_Outline_Decompose(&face->glyph->outline, &funktionen, &z))
        return Fehlschlag(Fehlerf("Stempelschrift: Umriss der Glyphe %d (%d)", glyph, e));
    }
    if (z.gezeichnet) {
      z.aus += "h\n";
      etwas = true;
    }
    alles += z.aus;
    // The advance is added for blanks too. Kerning is not applied, so the width is the plain sum
    // of the advances.
    z.stift += static_cast<double>(face->glyph->metrics.horiAdvance) * skala;
  }
  // One fill paints the contours of the whole text. A text of blanks alone yields no operators at
  // all, so no "f" stands without a path.
  if (etwas) alles += "f\n";
  return detail::Textpfad{std::move(alles), z.stift};
}

// Builds the stamp in three nested coordinate systems: the page as the viewer sees it, the
// diagonal through its centre, and one shifted system per line of text. Everything sits between q
// and Q, so nothing leaks into what follows.
Ergebnis<std::string> stempelInhaltMit(const Schrift& schrift, const Stempeltext& stempel, const double box[4],
                                       long long rotation, std::string_view farbe = kStempelRGB) {
  using pdfwerk::Zahl;
  // 1.–2.
  double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  double w = x1 - x0, h = y1 - y0;
  // The remainder of a negative number is negative in C++, hence the second step: -90 becomes 270,
  // and 450 becomes 90.
  long long r = ((rotation % 360) + 360) % 360;
  std::string matrix;
  double W = w, H = h;
  auto m = [&](double a, double b, double c, double d, double e, double f) {
    matrix = Zahl(a) + " " + Zahl(b) + " " + Zahl(c) + " " + Zahl(d) + " " + Zahl(e) + " " + Zahl(f);
  };
  // Each matrix moves the origin to the corner shown at the lower left and turns the axes with the
  // view. For box 10 20 610 862 at 90 degrees, (0,0) lands on (610,20) and (842,600) on (10,862).
  // Width and height swap for the quarter turns.
  if (r == 90) {
    m(0, 1, -1, 0, x1, y0);
    W = h, H = w;
  } else if (r == 180) {
    m(-1, 0, 0, -1, x1, y1);
  } else if (r == 270) {
    m(0, -1, 1, 0, x0, y1);
    W = h, H = w;
  } else {
    // Angles that are no multiple of 90, such as 45, are treated as unrotated.
    m(1, 0, 0, 1, x0, y0);
  }
  // 3.–4.
  double t = std::atan2(H, W);
  double T = stempel.titelPt(), Z = stempel.zeilePt();
  auto titel = textPfadMit(schrift, stempel.Titel, T);
  if (!titel) return Fehlschlag(titel.error());
  auto zeile1 = textPfadMit(schrift, stempel.Zeile1, Z);
  if (!zeile1) return Fehlschlag(zeile1.error());
  auto zeile2 = textPfadMit(schrift, stempel.Zeile2, Z);
  if (!zeile2) return Fehlschlag(zeile2.error());
  // 5.
  std::string aus = "q\n" + matrix + " cm\n";
  // This second cm acts inside the first one, so W and H are the visible sizes. Afterwards the
  // origin is the page centre and x runs along the diagonal.
  aus += Zahl(std::cos(t)) + " " + Zahl(std::sin(t)) + " " + Zahl(-std::sin(t)) + " " + Zahl(std::cos(t)) + " " +
         Zahl(W / 2) + " " + Zahl(H / 2) + " cm\n";
  aus += "/ZeltoDup gs " + std::string(farbe) + "\n";
  // Distance of the title's baseline above the centre, in proportion to its size: 15 pt gives 2.
  double grund = T * 4 / 15 / 2;
  // Centres a line by starting it half its width left of the origin. Its own q and Q keep the
  // shift from adding up over the lines.
  auto block = [&](const detail::Textpfad& p, double y) {
    aus += "q 1 0 0 1 " + Zahl(-p.breite / 2) + " " + Zahl(y) + " cm\n" + p.operatoren + "Q\n";
  };
  block(*titel, grund);
  // With the default sizes the baselines are at 2, -7.625 and -17.75. An empty first line leaves
  // its gap, because the second does not move up.
  if (!stempel.Zeile1.empty()) block(*zeile1, -grund - 0.75 * Z);
  if (!stempel.Zeile2.empty()) block(*zeile2, -grund - 2.1 * Z);
  aus += "Q\n";
  return aus;
}

// The stamp's fill colour in the colour space of the document's PDF/A output
// intent: PDF/A allows a device colour only where the intent's profile has
// that space (the gray of DeviceGray goes with any intent). Without an intent
// the Factur-X step adds sRGB, so RGB holds then too.
Ergebnis<std::string_view> stempelfarbe(QPDF& q) {
  QPDFObjectHandle profil;
  try {
    auto intents = q.getRoot().getKey("/OutputIntents");
    if (!intents.isArray()) return kStempelRGB;
    for (auto& e : intents.aitems())
      if (e.isDictionary() && pdfwerk::Name(e, "/S") == "GTS_PDFA1") {
        profil = e.getKey("/DestOutputProfile");
        break;
      }
    // Uninitialized means that no PDF/A intent was found. An intent without a profile leaves a
    // null object instead, which passes this check and ends in the error below.
    if (!profil.isInitialized()) return kStempelRGB;
    std::string raum;
    if (profil.isStream()) {
      // The colour space signature of the ICC header (bytes 16 to 19), else
      // the stream's component count.
      if (auto daten = pdfwerk::Entpacken(profil, size_t{64} << 20); daten && daten->size() >= 20)
        raum = daten->substr(16, 4);
      else if (long long n = pdfwerk::Ganzzahl(profil.getDict(), "/N"); n == 1 || n == 3 || n == 4)
        raum = n == 1 ? "GRAY" : n == 3 ? "RGB " : "CMYK";
    }
    // ICC signatures have four characters, so "RGB " carries its trailing blank.
    if (raum == "RGB ") return kStempelRGB;
    if (raum == "CMYK") return kStempelCMYK;
    if (raum == "GRAY") return kStempelGrau;
    // Keeps only printable characters for the message: "Lab " is shown as "Lab", and an empty
    // result as "unlesbar".
    std::string gezeigt;
    for (char c : raum)
      if (c > ' ' && c < 127) gezeigt += c;
    return Fehlschlag(Format("Duplikat: Das Farbprofil der PDF/A-Ausgabebedingung (%s) lässt keine Stempelfarbe zu.",
                             gezeigt.empty() ? std::string("unlesbar") : gezeigt));
  } catch (const std::exception& e) {
    return Fehlschlag(Fehlerf("Duplikat: Ausgabebedingung: %w", Fehler(e.what())));
  }
}

// A new indirect stream holding `daten`, compressed with FlateDecode.
QPDFObjectHandle neuerStrom(QPDF& q, std::string_view daten) {
  auto strom = QPDFObjectHandle::newStream(&q);
  // qpdf stores these bytes as they are, so the named filter has to match the compression applied
  // here.
  strom.replaceStreamData(pdfwerk::Flate(daten), QPDFObjectHandle::newName("/FlateDecode"),
                          QPDFObjectHandle::newNull());
  return strom;
}

// Names the graphics state "ZeltoDup" in the page's resources. A page
// without resources of its own gets a dictionary of the inherited entries
// (the same values, not copies), so that its ancestors stay untouched.
void grafikzustandEintragen(QPDFPageObjectHelper& seite, QPDFObjectHandle zustand) {
  QPDFObjectHandle dict = seite.getObjectHandle();
  // getKey sees only the page's own entry; inherited resources need getAttribute, as below.
  QPDFObjectHandle eigene = dict.getKey("/Resources");
  QPDFObjectHandle ressourcen;
  if (eigene.isDictionary()) {
    ressourcen = eigene;
  } else {
    ressourcen = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle geerbt = seite.getAttribute("/Resources", false);
    if (geerbt.isDictionary())
      for (auto& k : geerbt.getKeys()) ressourcen.replaceKey(k, geerbt.getKey(k));
    dict.replaceKey("/Resources", ressourcen);
  }
  QPDFObjectHandle gs = ressourcen.getKey("/ExtGState");
  if (!gs.isDictionary()) {
    gs = QPDFObjectHandle::newDictionary();
    ressourcen.replaceKey("/ExtGState", gs);
  }
  gs.replaceKey("/ZeltoDup", zustand);
}

// The visible area: the crop box if it is a rectangle, else the media box, each looked up through
// the page tree too. A PDF rectangle may name any two opposite corners, so [610 862 10 20] is put
// in order as 10 20 610 862, which stempelInhaltMit relies on.
std::optional<std::array<double, 4>> seitenbox(QPDFPageObjectHelper& seite) {
  for (const char* name : {"/CropBox", "/MediaBox"}) {
    QPDFObjectHandle b = seite.getAttribute(name, false);
    if (!b.isRectangle()) continue;
    auto r = b.getArrayAsRectangle();
    return std::array<double, 4>{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
                                 std::max(r.lly, r.ury)};
  }
  return std::nullopt;
}

}  // namespace

// A comparison with NaN is false, so NaN falls back to the default just as zero and negative sizes
// do.
double Stempeltext::titelPt() const { return TitelPt > 0 ? TitelPt : 15; }
double Stempeltext::zeilePt() const { return ZeilePt > 0 ? ZeilePt : 7.5; }
// Accepts values above 0 up to and including 1; 1.5 gives 0.3 and is not cut down to 1.
double Stempeltext::deckkraft() const { return Deckkraft > 0 && Deckkraft <= 1 ? Deckkraft : 0.3; }

namespace detail {

// Printable ASCII, and besides it the middle dot, the German umlauts, ß and the en dash.
bool stempelZeichen(char32_t c) {
  switch (c) {
    case 0xB7: case 0xC4: case 0xD6: case 0xDC: case 0xE4: case 0xF6: case 0xFC: case 0xDF: case 0x2013:
      return true;
    default:
      return c >= 0x20 && c <= 0x7E;
  }
}

// The font is parsed for this one call. The result holds text and a number only, so it outlives
// the face.
Ergebnis<Textpfad> textPfad(std::string_view text, double groesse) {
  auto schrift = Schrift::Laden();
  if (!schrift) return Fehlschlag(schrift.error());
  return textPfadMit(**schrift, text, groesse);
}

// Without a document there is no output intent to ask, so the default RGB colour applies.
Ergebnis<std::string> stempelInhalt(const Stempeltext& stempel, const double box[4], long long rotation) {
  auto schrift = Schrift::Laden();
  if (!schrift) return Fehlschlag(schrift.error());
  return stempelInhaltMit(**schrift, stempel, box, rotation);
}

}  // namespace detail

// Works on a parsed copy and returns new bytes, or an error and no partial file. Attachments go
// first, then one colour and one graphics state are settled for the whole document, and then each
// page gets its own stamp stream.
Ergebnis<std::string> Stempeln(std::string_view pdf, const Stempeltext& stempel, bool anhaengeEntfernen) {
  // 1.–2.
  auto schrift = Schrift::Laden();
  if (!schrift) return Fehlschlag(schrift.error());
  auto gelesen = pdfwerk::Lesen(pdf);
  if (!gelesen) return Fehlschlag(Fehlerf("PDF lesen: %w", gelesen.error()));
  QPDF& q = **gelesen;
  // 3.
  if (anhaengeEntfernen) {
    try {
      QPDFEmbeddedFileDocumentHelper anhaenge(q);
      std::vector<std::string> namen;
      for (auto& [name, datei] : anhaenge.getEmbeddedFiles()) namen.push_back(name);
      for (auto& name : namen) anhaenge.removeEmbeddedFile(name);
      // qpdf leaves an empty name tree behind, which the Factur-X step
      // refuses as a foreign attachment list: the entry goes as well.
      auto names = q.getRoot().getKey("/Names");
      if (names.isDictionary()) names.removeKey("/EmbeddedFiles");
    } catch (const std::exception& e) {
      return Fehlschlag(Fehlerf("Anhänge entfernen: %w", Fehler(e.what())));
    }
  }
  try {
    // The catalog's list of associated files can point to the attachments just removed, so it has
    // to go with them.
    if (anhaengeEntfernen) q.getRoot().removeKey("/AF");
    auto farbe = stempelfarbe(q);
    if (!farbe) return Fehlschlag(farbe.error());
    // 4.
    auto zustand = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    zustand.replaceKey("/Type", QPDFObjectHandle::newName("/ExtGState"));
    // Written with at most two decimals and without trailing zeros. "ca" applies to fills, which
    // the stamp uses, and "CA" to strokes.
    zustand.replaceKey("/ca", QPDFObjectHandle::newReal(stempel.deckkraft(), 2, true));
    zustand.replaceKey("/CA", QPDFObjectHandle::newReal(stempel.deckkraft(), 2, true));
    zustand.replaceKey("/BM", QPDFObjectHandle::newName("/Normal"));
    // 5.
    int nr = 0;
    for (auto& seite : QPDFPageDocumentHelper(q).getAllPages()) {
      ++nr;
      try {
        grafikzustandEintragen(seite, zustand);
      } catch (const std::exception& e) {
        return Fehlschlag(Fehlerf("Seite %d: %w", nr, Fehler(e.what())));
      }
      auto box = seitenbox(seite);
      if (!box) return Fehlschlag(Format("Seite %d ohne Seitengröße", nr));
      // The rotation may be inherited from the page tree; anything but an integer counts as 0.
      QPDFObjectHandle rotate = seite.getAttribute("/Rotate", false);
      long long rotation = rotate.isInteger() ? rotate.getIntValue() : 0;
      auto inhalt = stempelInhaltMit(**schrift, stempel, box->data(), rotation, *farbe);
      if (!inhalt) return Fehlschlag(inhalt.error());
      // The old content is enclosed in q and Q, so a matrix, clip or colour it leaves behind does
      // not reach the stamp. The closing Q and the stamp share the last stream, which puts the
      // stamp on top.
      auto vorne = neuerStrom(q, "q\n");
      auto hinten = neuerStrom(q, "Q\n" + *inhalt);
      QPDFObjectHandle dict = seite.getObjectHandle();
      QPDFObjectHandle bisher = dict.getKey("/Contents");
      // A new array is built instead of extending the old one, which another page might refer to
      // as well. A page without contents gets just the two new streams.
      auto neu = QPDFObjectHandle::newArray();
      neu.appendItem(vorne);
      // A reference to an array of streams is taken apart into its streams,
      // so that the new array holds streams only.
      if (bisher.isArray()) {
        for (auto& teil : bisher.aitems()) neu.appendItem(teil);
      } else if (bisher.isStream()) {
        neu.appendItem(bisher);
      } else if (!bisher.isNull()) {
        return Fehlschlag(Format("Seite %d: unerwarteter Inhaltstyp %s", nr, bisher.getTypeName()));
      }
      neu.appendItem(hinten);
      dict.replaceKey("/Contents", neu);
    }
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
  // 6.
  auto geschrieben = pdfwerk::Schreiben(q);
  if (!geschrieben) return Fehlschlag(Fehlerf("PDF schreiben: %w", geschrieben.error()));
  return geschrieben;
}

// Extracts the XML before stamping, because Stempeln is told here to remove the attachments. The
// stamped PDF is then checked and made a hybrid again with the extracted bytes, which also form
// the second half of the result.
Ergebnis<std::pair<std::string, std::string>> Duplikat(std::string_view pdf, std::string_view profil,
                                                        std::string_view titel, const Stempeltext& stempel) {
  // 1.–2.
  auto xml = EingebetteteXML(pdf, profil);
  if (!xml) return Fehlschlag(xml.error());
  auto gestempelt = Stempeln(pdf, stempel, true);
  if (!gestempelt) return Fehlschlag(gestempelt.error());
  // 3.
  Vorpruefung v = Vorpruefen(*gestempelt);
  if (!v.Tauglich) {
    std::string gruende;
    for (const auto& g : v.Gruende) gruende += (gruende.empty() ? "" : " ") + g;
    return Fehlschlag(Fehlerf("Duplikat: %w: %s", ErrNichtEinrichtbar, gruende));
  }
  // 4.–5.
  auto hybrid = facturx::AttachXMLWithMetadata(*gestempelt, *xml, profil, titel);
  if (!hybrid) return Fehlschlag(Fehlerf("Duplikat: XML einbetten: %w", hybrid.error()));
  return std::pair{std::move(*hybrid), std::move(*xml)};
}

}  // namespace zelto::pdfa

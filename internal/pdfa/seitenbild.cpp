// A PDF built from page images, written by hand: the JPEGs go in unchanged,
// and the recognised text lies over each image in render mode 3 (invisible),
// so the text stays searchable and copyable. The Factur-X step reads this
// file with qpdf afterwards and adds what PDF/A needs.
// jpeglib.h expects size_t and FILE to be declared before it.
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <map>

#include <jpeglib.h>

#include "internal/basis/format.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfa {

namespace {

constexpr size_t kMaxSeiten = 500;
// Page sides in points, from half an inch to 200 inches.
constexpr double kMinMass = 36, kMaxMass = 14400;
constexpr size_t kMaxJPEG = 41943040;

enum class Farbe { Grau, RGB, CMYK };
struct JPEGKopf {
  int breite = 0, hoehe = 0;
  Farbe farbe = Farbe::RGB;
};

// `mgr` must stay the first member: fehlerAus gets a pointer to it and casts that back to the
// whole struct.
struct Fehlerfalle {
  jpeg_error_mgr mgr;
  std::jmp_buf sprung;
  char text[JMSG_LENGTH_MAX];
};

// libjpeg does not expect this handler to return. The message is formatted before the jump, into
// the struct living in jpegKopf's frame.
void fehlerAus(j_common_ptr info) {
  auto* f = reinterpret_cast<Fehlerfalle*>(info->err);
  (*info->err->format_message)(info, f->text);
  std::longjmp(f->sprung, 1);
}
void stumm(j_common_ptr, int) {}

// Only the header is read: the image data is never decoded.
Ergebnis<JPEGKopf> jpegKopf(std::string_view jpeg) {
  jpeg_decompress_struct info{};
  Fehlerfalle falle{};
  info.err = jpeg_std_error(&falle.mgr);
  falle.mgr.error_exit = fehlerAus;
  falle.mgr.emit_message = stumm;
  // Must be set before the first libjpeg call that can fail. longjmp runs no destructors, so no
  // object with a destructor may be created between here and the last libjpeg call.
  if (setjmp(falle.sprung)) {
    jpeg_destroy_decompress(&info);
    return Fehlschlag(std::string(falle.text));
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  JPEGKopf k;
  k.breite = static_cast<int>(info.image_width);
  k.hoehe = static_cast<int>(info.image_height);
  // YCbCr keeps the default RGB, since the PDF's DCTDecode filter converts it back.
  if (info.jpeg_color_space == JCS_GRAYSCALE || info.num_components == 1)
    k.farbe = Farbe::Grau;
  else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK || info.num_components == 4)
    k.farbe = Farbe::CMYK;
  jpeg_destroy_decompress(&info);
  return k;
}

// Builds the file in memory. start notes the byte offset of each object, and abschliessen turns
// the offsets into the cross-reference table, so everything must be appended in file order and
// objects through start.
class pdfSchreiber {
 public:
  void start(int n) {
    offs_[n] = b_.size();
    if (n > max_) max_ = n;
    b_ += std::to_string(n) + " 0 obj\n";
  }
  void objekt(int n, std::string_view rumpf) {
    start(n);
    b_.append(rumpf);
    b_ += "\nendobj\n";
  }
  // /Length counts `daten` alone, not the line break before endstream.
  void strom(int n, std::string_view eintraege, std::string_view daten) {
    start(n);
    b_ += "<< " + std::string(eintraege) + " /Length " + std::to_string(daten.size()) + " >>\nstream\n";
    b_.append(daten);
    b_ += "\nendstream\nendobj\n";
  }
  void roh(std::string_view s) { b_.append(s); }
  void reservieren(size_t n) { b_.reserve(n); }
  // Moves the buffer out, so the writer is finished afterwards. /Size is the highest object number
  // plus one, as entry 0 counts.
  std::string abschliessen(int wurzel) {
    size_t xref = b_.size();
    int m = max_ + 1;
    b_ += "xref\n0 " + std::to_string(m) + "\n0000000000 65535 f \n";
    for (int n = 1; n <= max_; ++n) {
      // An entry must be exactly 20 bytes long, including the blank before the line break; offset
      // 15 becomes "0000000015 00000 n ".
      char zeile[24];
      auto it = offs_.find(n);
      std::snprintf(zeile, sizeof zeile, "%010zu 00000 n \n", it == offs_.end() ? size_t{0} : it->second);
      b_ += zeile;
    }
    b_ += "trailer\n<< /Size " + std::to_string(m) + " /Root " + std::to_string(wurzel) + " 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
    return std::move(b_);
  }

 private:
  std::string b_;
  std::map<int, size_t> offs_;
  int max_ = 0;
};

std::string pdfString(std::string_view bytes) {
  std::string aus;
  for (unsigned char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') {
      aus += '\\';
      aus += static_cast<char>(c);
    } else if (c < 32) {
      // Three digits, so that a following digit is not read as part of the escape: code 9 before
      // "1" gives \0111.
      char o[8];
      std::snprintf(o, sizeof o, "\\%03o", c);
      aus += o;
    } else {
      aus += static_cast<char>(c);
    }
  }
  return aus;
}

std::string_view getrimmt(std::string_view s) {
  auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && leer(s.front())) s.remove_prefix(1);
  while (!s.empty() && leer(s.back())) s.remove_suffix(1);
  return s;
}

void textebene(std::string& inhalt, const Seitenbild& seite) {
  if (seite.Zeilen.empty()) return;
  inhalt += "BT 3 Tr\n";
  for (const auto& zeile : seite.Zeilen) {
    double groesse = std::clamp(zeile.H, 2.0, 200.0);
    for (const auto& teil : zeile.Teile) {
      std::string_view text = getrimmt(teil.Text);
      if (text.empty()) continue;
      std::string bytes = pdfwerk::WinAnsi(text);
      // Helvetica has no glyph for control characters: a tab drawn as code 9
      // refers to .notdef, which PDF/A forbids even for invisible text.
      for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
      auto w = pdfwerk::HelveticaBreite(pdfwerk::WinAnsiDekodiert(bytes), groesse);
      // Stretches the text to the width of its place in the image: 50 points natural width and B =
      // 60 give 120 percent. Without a usable width on either side it stays at 100.
      double tz = (w && *w > 0 && teil.B > 0) ? 100 * teil.B / *w : 100;
      tz = std::clamp(tz, 1.0, 1000.0);
      // Tm sets an absolute position, so a piece does not depend on the one before. PDF measures
      // from the bottom edge: Y = 100 on a page 842 high becomes 742.
      inhalt += "/F1 " + pdfwerk::Zahl(groesse) + " Tf " + pdfwerk::Zahl(tz) + " Tz 1 0 0 1 " + pdfwerk::Zahl(teil.X) +
                " " + pdfwerk::Zahl(seite.Hoehe - zeile.Y) + " Tm (" + pdfString(bytes) + ") Tj\n";
    }
  }
  inhalt += "ET\n";
}

}  // namespace

// Object numbers are fixed in advance: 1 catalog, 2 page tree, 3 font, then page, contents and
// image for each page, so 4 to 6 for the first and 7 to 9 for the second. One bad page fails the
// whole call.
Ergebnis<std::string> SeitenbildPDF(const std::vector<Seitenbild>& seiten) {
  if (seiten.empty() || seiten.size() > kMaxSeiten) return Fehlschlag(Format("Seitenbild-PDF: %d Seiten", seiten.size()));
  pdfSchreiber w;
  // The JPEGs make up nearly all of the file: one allocation instead of a
  // copy at every doubling.
  size_t summe = 0;
  // An estimate, not a limit. std::min keeps an oversized JPEG, which the loop below rejects, from
  // driving up the allocation.
  for (const auto& s : seiten) summe += std::min(s.JPEG.size(), kMaxJPEG) + 1024 + 64 * s.Zeilen.size();
  w.reservieren(summe + 4096);
  w.roh("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  w.objekt(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kinder;
  for (size_t i = 0; i < seiten.size(); ++i) {
    if (i) kinder += ' ';
    kinder += std::to_string(3 * i + 4) + " 0 R";
  }
  w.objekt(2, Format("<< /Type /Pages /Kids [%s] /Count %d >>", kinder, seiten.size()));
  w.objekt(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

  for (size_t i = 0; i < seiten.size(); ++i) {
    const Seitenbild& s = seiten[i];
    int nr = static_cast<int>(i) + 1;
    int seite = static_cast<int>(3 * i + 4), inhaltNr = seite + 1, bild = seite + 2;
    // Written as a negated range, so that NaN is rejected as well.
    if (!(s.Breite >= kMinMass && s.Breite <= kMaxMass && s.Hoehe >= kMinMass && s.Hoehe <= kMaxMass)) {
      char mass[96];
      std::snprintf(mass, sizeof mass, "%.1f × %.1f", s.Breite, s.Hoehe);
      return Fehlschlag(Format("Seite %d: ungültige Seitengröße %s", nr, std::string(mass)));
    }
    if (s.JPEG.empty() || s.JPEG.size() > kMaxJPEG)
      return Fehlschlag(Format("Seite %d: Seitenbild fehlt oder ist zu groß", nr));
    auto kopf = jpegKopf(s.JPEG);
    if (!kopf) return Fehlschlag(Fehlerf("Seite %d: Seitenbild ist kein JPEG: %w", nr, kopf.error()));
    if (kopf->farbe == Farbe::CMYK)
      return Fehlschlag(Fehlerf("Seite %d: %w", nr, Fehler("CMYK-Seitenbilder werden nicht unterstützt")));
    std::string farbraum = kopf->farbe == Farbe::Grau ? "DeviceGray" : "DeviceRGB";

    std::string b = pdfwerk::Zahl(s.Breite), h = pdfwerk::Zahl(s.Hoehe);
    w.objekt(seite, Format("<< /Type /Page /Parent 2 0 R /MediaBox %s /Resources << /XObject << /Im1 %d 0 R >> "
                           "/Font << /F1 %d 0 R >> >> /Contents %d 0 R >>",
                           "[0 0 " + b + " " + h + "]", bild, 3, inhaltNr));
    // An image fills the unit square, and the matrix stretches that to the page. Q undoes it so
    // that the text layer is placed in points.
    std::string inhalt = "q " + b + " 0 0 " + h + " 0 0 cm /Im1 Do Q\n";
    textebene(inhalt, s);
    w.strom(inhaltNr, "/Filter /FlateDecode", pdfwerk::Flate(inhalt));
    w.strom(bild,
            Format("/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /%s /BitsPerComponent 8 "
                   "/Filter /DCTDecode",
                   kopf->breite, kopf->hoehe, farbraum),
            s.JPEG);
  }
  return w.abschliessen(1);
}

}  // namespace zelto::pdfa

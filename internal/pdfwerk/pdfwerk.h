#pragma once
// The small PDF toolkit over qpdf 11 that the PDF/A, Factur-X and signature
// code share: one way to read (relaxed, from bytes in memory), one way to
// write back to bytes, decoding of a stream with a cap on the decoded size,
// PDF text strings and dates, and the WinAnsi/Helvetica tables.
//
// qpdf reports failures by exceptions; nothing here lets one escape: every
// operation that can fail returns Ergebnis<T> with the library's text as cause.
// A QPDF object belongs to one thread at a time; the tables are constants.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "internal/basis/zeit.h"

namespace zelto::pdfwerk {

// Reading and writing ---------------------------------------------------------

// Reads PDF bytes with qpdf's recovery of damaged cross-reference tables and
// without printing warnings. The bytes are copied; the document owns them.
//
// The library decodes two kinds of streams on its own, whole and in memory:
// cross-reference streams while it opens the file, object streams when it
// first resolves an object inside one. Both are measured first, through the
// given decoder (or one of the default budget): none beyond
// kStrukturGrenze, all together within the decoder's budget. A file beyond
// them is not opened (an error wrapping ErrZuGross).
class Entpacker;
Ergebnis<std::unique_ptr<QPDF>> Lesen(std::string_view pdf, Entpacker* entpacker = nullptr);
// The same without the copy: the document reads the caller's bytes, which
// must outlive it. For a document that lives only while its bytes are at
// hand (freeing a copy of a large file is a cost of its own).
Ergebnis<std::unique_ptr<QPDF>> LesenGeliehen(std::string_view pdf, Entpacker* entpacker = nullptr);
// Borrowed as well, with the same measuring, but without any repair: a file
// whose cross-reference does not hold fails (for judging whether a file is
// whole, not for reading what it says).
Ergebnis<std::unique_ptr<QPDF>> LesenOhneReparatur(std::string_view pdf, Entpacker* entpacker = nullptr);

struct Schreiboptionen {
  // Signatures need a classic cross-reference table that an incremental
  // update can follow; everything else keeps qpdf's defaults.
  bool ohneObjektstroeme = false;
};
Ergebnis<std::string> Schreiben(QPDF& dokument, const Schreiboptionen& optionen = {});

// The producer text of the library ("qpdf 11.3.0").
std::string Produzent();

// Version of a document: the catalog's /Version when present and higher than
// the header's, else the header's. Returned as major * 10 + minor (17, 20).
int EffektiveVersion(QPDF& dokument);
// "1.7", "2.0" from major * 10 + minor.
std::string VersionText(int version);

// Decoding ---------------------------------------------------------------------

// No single stream is decoded beyond this many bytes (a small file can hold
// a stream that inflates to gigabytes).
inline constexpr size_t kEntpackGrenze = size_t{512} << 20;

// The stream's data through its whole filter chain (ASCII85, ASCIIHex, LZW,
// Flate, RunLength), at most `grenze` bytes. A chain with another filter
// (DCT, JBIG2 …), a decoding error or too much data is an error.
Ergebnis<std::string> Entpacken(QPDFObjectHandle strom, size_t grenze = kEntpackGrenze);

// All decoding of one piece of work over one received file (one check, one
// conversion) together stays within this many bytes.
inline constexpr size_t kDokumentBudget = size_t{1} << 30;

// Wrapped by every error of a stream that decodes beyond a cap or a budget.
inline const Fehler ErrZuGross = Fehler::Kennung("Datenstrom entpackt zu groß");

// No cross-reference stream or object stream is decoded beyond this many
// bytes. Such streams hold the file's structure, not its content (a few
// kilobytes each in real files); the library keeps each one whole while it
// parses it, and every object parsed from it costs a multiple of its text.
inline constexpr size_t kStrukturGrenze = size_t{16} << 20;

// Decodes the streams of one file for one piece of work: each stream (by its
// object number, which is the same in every reading of the same bytes) at
// most once, no stream beyond `jeStrom`, and all of them together within
// `budget`; what lies beyond fails with ErrZuGross. Contents are kept for the
// life of the decoder, so a second reader of a stream shares the first one's
// bytes; a mere check of size keeps nothing. One decoder belongs to one thread.
class Entpacker {
 public:
  explicit Entpacker(size_t budget = kDokumentBudget, size_t jeStrom = kEntpackGrenze)
      : budget_(budget), jeStrom_(jeStrom) {}
  Entpacker(const Entpacker&) = delete;
  Entpacker& operator=(const Entpacker&) = delete;

  // The decoded content.
  Ergebnis<std::shared_ptr<const std::string>> Inhalt(QPDFObjectHandle strom);
  // The decoded content handed over and not kept (for one reader only).
  Ergebnis<std::string> Entnehmen(QPDFObjectHandle strom);
  // The decoded size, without keeping the content.
  Ergebnis<size_t> Groesse(QPDFObjectHandle strom);
  // The decoded size of a copy of a stream made from the raw bytes at
  // `stelle` of the file (outside its numbered objects), within `grenze`
  // as well; remembered by that place.
  Ergebnis<size_t> Messen(QPDFObjectHandle strom, size_t grenze, size_t stelle);
  // Bytes decoded so far, failed attempts included.
  size_t Verbraucht() const { return verbraucht_; }

 private:
  struct Stand {
    std::optional<Fehler> fehler;
    std::shared_ptr<const std::string> inhalt;
    size_t groesse = 0;
  };
  // `aus` null: count only; `aus` == &behalten_: keep; else hand over.
  const Stand& entpacken(QPDFObjectHandle strom, std::string* aus);

  size_t budget_, jeStrom_;
  size_t verbraucht_ = 0;
  std::map<std::pair<int, int>, Stand> staende_;
  std::map<size_t, Stand> gemessen_;
  std::optional<Stand> keinStrom_;
  std::string behalten_;
};

// zlib format at the default level.
std::string Flate(std::string_view daten);

// Dictionaries ----------------------------------------------------------------

// The name entry without its slash; "" when absent or not a name.
std::string Name(QPDFObjectHandle dict, const std::string& schluessel);
// The integer entry, or `sonst`.
long long Ganzzahl(QPDFObjectHandle dict, const std::string& schluessel, long long sonst = 0);
// The entry when it is a dictionary (a stream gives its dictionary); else null.
QPDFObjectHandle Dict(QPDFObjectHandle dict, const std::string& schluessel);

// Texts and dates ---------------------------------------------------------------

// A PDF text string: plain printable ASCII stays as it is, anything else is
// UTF-16BE with byte-order mark. qpdf escapes the bytes when writing.
QPDFObjectHandle PDFText(std::string_view utf8);
std::string PDFTextBytes(std::string_view utf8);
// Always UTF-16BE with byte-order mark; invalid UTF-8 becomes U+FFFD.
std::string UTF16BE(std::string_view utf8);

// A string or hex string as UTF-8: UTF-16BE with byte-order mark, UTF-8 with
// byte-order mark (PDF 2.0), else PDFDocEncoding. nullopt when not a string.
std::optional<std::string> TextLesen(QPDFObjectHandle o);

// "D:YYYYMMDDHHmmSS+hh'mm'" in the local zone, or with a fixed offset east of
// UTC in seconds.
std::string PDFDatum(zeit::Zeitpunkt t);
std::string PDFDatum(zeit::Zeitpunkt t, int offsetSekunden);
// The same local time as "YYYY-MM-DDTHH:mm:SS+hh:mm" (never "Z").
std::string XMPDatum(zeit::Zeitpunkt t);

// Numbers in page content: two decimals, trailing zeros and point removed.
std::string Zahl(double wert);

// WinAnsi and Windows-1252 ----------------------------------------------------

// Glyph name of a WinAnsi code; "" for the codes without one.
std::string_view WinAnsiName(uint8_t code);
// Lowest code with that glyph name, or -1.
int WinAnsiCode(std::string_view name);
// Unicode of a code, 0 for none.
char32_t WinAnsiRune(uint8_t code);
// UTF-8 to Windows-1252 bytes; a character without a byte and every invalid
// byte sequence become "?".
std::string WinAnsi(std::string_view utf8);
// The characters the bytes stand for in Windows-1252 (undefined bytes as 0).
std::u32string WinAnsiDekodiert(std::string_view bytes);

// Width of the standard font Helvetica for a Unicode character, in 1/1000 em;
// nullopt when Helvetica under WinAnsiEncoding has no such glyph.
std::optional<int> HelveticaBreite(char32_t zeichen);
// Width of a text at a font size in points; nullopt when a character has no width.
std::optional<double> HelveticaBreite(std::u32string_view text, double groesse);

}  // namespace zelto::pdfwerk

/*
 * Converts UTF-8 text, times and numbers into the byte forms a PDF or its XMP metadata holds, and
 * reads PDF strings back. UTF16BE and WinAnsi step through their input with the same decoder,
 * which moves on even at bad bytes. The code table and glyph widths come from WinAnsiRune and the
 * one-character HelveticaBreite. No state is kept between calls.
 */
#include <qpdf/QUtil.hh>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "internal/basis/utf8.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfwerk {

namespace {

// Decodes one UTF-8 character at `i`; invalid sequences give -1 and advance by one.
long naechstes(std::string_view s, size_t& i) {
  uint32_t cp = 0;
  size_t n = Utf8Zeichen(s, i, cp);
  if (n == 0) {
    ++i;
    return -1;
  }
  i += n;
  return cp;
}

// `offset` is in seconds east of UTC. The sign is split off first, so hours and minutes come from
// a positive number: -12600 gives '-', 12600 / 3600 = 3 and 210 % 60 = 30, hence -03'30'.
std::string datum(const std::tm& tm, long offset, bool xmp) {
  char puffer[64];
  char vz = offset < 0 ? '-' : '+';
  long a = offset < 0 ? -offset : offset;
  if (xmp)
    std::snprintf(puffer, sizeof puffer, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, vz, a / 3600, (a / 60) % 60);
  else
    std::snprintf(puffer, sizeof puffer, "D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld'", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, vz, a / 3600, (a / 60) % 60);
  return puffer;
}

std::tm lokal(zeit::Zeitpunkt t) {
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  return tm;
}

}  // namespace

// Tabs and line breaks also lead to UTF-16; an empty text stays empty, without a byte order mark.
std::string PDFTextBytes(std::string_view utf8) {
  bool ascii = true;
  for (unsigned char c : utf8)
    if (c < 0x20 || c > 0x7E) ascii = false;
  if (ascii) return std::string(utf8);
  return UTF16BE(utf8);
}

std::string UTF16BE(std::string_view utf8) {
  std::string aus = "\xFE\xFF";
  for (size_t i = 0; i < utf8.size();) {
    long cp = naechstes(utf8, i);
    if (cp < 0) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // Surrogate pair: U+1F600 leaves v = 0xF600, giving 0xD83D and 0xDE00.
      long v = cp - 0x10000;
      long hoch = 0xD800 + (v >> 10), tief = 0xDC00 + (v & 0x3FF);
      aus += static_cast<char>(hoch >> 8);
      aus += static_cast<char>(hoch & 0xFF);
      aus += static_cast<char>(tief >> 8);
      aus += static_cast<char>(tief & 0xFF);
    } else {
      aus += static_cast<char>(cp >> 8);
      aus += static_cast<char>(cp & 0xFF);
    }
  }
  return aus;
}

QPDFObjectHandle PDFText(std::string_view utf8) { return QPDFObjectHandle::newString(PDFTextBytes(utf8)); }

std::optional<std::string> TextLesen(QPDFObjectHandle o) {
  try {
    if (!o.isString()) return std::nullopt;
    std::string roh = o.getStringValue();
    // A UTF-8 byte order mark is dropped here and the rest returned unchecked.
    if (roh.size() >= 3 && roh.compare(0, 3, "\xEF\xBB\xBF") == 0) return roh.substr(3);
    return o.getUTF8Value();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string PDFDatum(zeit::Zeitpunkt t) {
  std::tm tm = lokal(t);
  return datum(tm, tm.tm_gmtoff, false);
}

std::string PDFDatum(zeit::Zeitpunkt t, int offsetSekunden) {
  // Shifted first, then split as UTC, so the fields show the clock at that offset whatever the
  // process's time zone: 12:00 UTC with 3600 gives 13:00 and +01'00'.
  std::time_t s = std::chrono::system_clock::to_time_t(t) + offsetSekunden;
  std::tm tm{};
  gmtime_r(&s, &tm);
  return datum(tm, offsetSekunden, false);
}

std::string XMPDatum(zeit::Zeitpunkt t) {
  std::tm tm = lokal(t);
  return datum(tm, tm.tm_gmtoff, true);
}

std::string Zahl(double wert) {
  char puffer[64];
  std::snprintf(puffer, sizeof puffer, "%.2f", wert);
  std::string s = puffer;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // -0.001 prints as "-0.00": the sign alone is no number.
  if (s.empty() || s == "-" || s == "-0") return "0";
  return s;
}

std::string WinAnsi(std::string_view utf8) {
  std::string aus;
  aus.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    long cp = naechstes(utf8, i);
    if (cp < 0) {
      aus += '?';
    } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      aus += static_cast<char>(cp);
    } else {
      char b = '?';
      // Undefined codes yield 0, which cannot match, as `cp` is at least 0x80 here.
      for (int c = 128; c < 160; ++c)
        if (WinAnsiRune(static_cast<uint8_t>(c)) == static_cast<char32_t>(cp)) b = static_cast<char>(c);
      aus += b;
    }
  }
  return aus;
}

std::u32string WinAnsiDekodiert(std::string_view bytes) {
  std::u32string aus;
  aus.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b >= 128 && b < 160)
      aus += WinAnsiRune(b);
    else
      aus += static_cast<char32_t>(b);
  }
  return aus;
}

// One character without a width makes the whole result empty. "A " at size 10 is (667 + 278) * 10
// / 1000 = 9.45.
std::optional<double> HelveticaBreite(std::u32string_view text, double groesse) {
  long summe = 0;
  for (char32_t c : text) {
    auto b = HelveticaBreite(c);
    if (!b) return std::nullopt;
    summe += *b;
  }
  return summe * groesse / 1000.0;
}

}  // namespace zelto::pdfwerk

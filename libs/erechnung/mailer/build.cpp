// Building a message: RFC 5322 headers, MIME multipart framing (RFC 2046),
// quoted-printable text parts, Base64 attachments, RFC 2047 words and RFC 2231
// file names. Everything is built in memory; attachments are at most the
// archive's 100 MiB.
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <ctime>
#include <set>

#include "internal/basis/format.h"
#include "libs/erechnung/mailer/mailer.h"

namespace zelto::mailer {

namespace {

// Lower case for the random identifiers, upper case for the escapes: RFC 2045 demands capital
// digits in quoted-printable.
constexpr const char* Hex = "0123456789abcdef";
constexpr const char* HexGross = "0123456789ABCDEF";

// Returns 2n hex digits for n random bytes, so 16 bytes give 32 digits. A source set in q takes
// precedence over OpenSSL. An error from either is passed on, so no identifier is ever built from
// the zero-filled buffer.
Ergebnis<std::string> zufallHex(const Sources& q, size_t n) {
  std::string b(n, '\0');
  auto* p = reinterpret_cast<unsigned char*>(b.data());
  if (q.Random) {
    if (auto r = q.Random(p, n); !r) return Fehlschlag(r.error());
  } else if (RAND_bytes(p, static_cast<int>(n)) != 1) {
    return Fehlschlag("mailer: Zufallsquelle nicht verfügbar");
  }
  std::string aus;
  for (unsigned char c : b) {
    aus += Hex[c >> 4];
    aus += Hex[c & 15];
  }
  return aus;
}

// Length of the UTF-8 sequence at s[i]; an invalid byte counts as one
// character of its own.
size_t zeichenLaenge(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The high bits of the first byte give the length: 110 means two bytes, 1110 three, 11110 four.
  // For 0xC3, the first byte of ü, the shift by 5 gives 6 and so 2. A stray continuation byte
  // matches none of these and counts as 1.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
  // A sequence cut off by the end of the text also counts as a single byte, which keeps callers
  // from reading past the end.
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// Control characters pass as ASCII here, which is why encodeWord looks for them separately.
bool nurAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  return true;
}

// Breaks the Base64 text into lines of 76 characters, the limit of RFC 2045; 57 input bytes fill
// exactly one. Every line ends with CR LF, the last one too, while empty data yields no line at
// all.
std::string base64Zeilen(std::string_view daten) {
  std::string b64 = detail::base64(daten);
  std::string aus;
  aus.reserve(b64.size() + b64.size() / 76 * 2 + 2);
  for (size_t i = 0; i < b64.size(); i += 76) {
    aus.append(b64, i, 76);
    aus += "\r\n";
  }
  return aus;
}

// One multipart body: parts with sorted headers, closed by the final boundary.
class Multipart {
 public:
  explicit Multipart(std::string grenze) : grenze_(std::move(grenze)) {}
  // The CR LF before a boundary belongs to the boundary and not to the part, so a body arrives
  // without an added line end. The first boundary follows the blank line after the headers and
  // needs none. Header values are written as given and must not contain line breaks.
  void teil(const std::map<std::string, std::string>& kopf, std::string_view rumpf) {
    aus_ += erster_ ? "--" : "\r\n--";
    erster_ = false;
    aus_ += grenze_;
    aus_ += "\r\n";
    for (const auto& [name, wert] : kopf) aus_ += name + ": " + wert + "\r\n";
    aus_ += "\r\n";
    aus_ += rumpf;
  }
  // Moves the collected text out, so it is called once, after the last part. The boundary stays
  // intact and can still be read afterwards.
  std::string schliessen() {
    aus_ += "\r\n--" + grenze_ + "--\r\n";
    return std::move(aus_);
  }
  const std::string& grenze() const { return grenze_; }

 private:
  std::string grenze_;
  std::string aus_;
  bool erster_ = true;
};

void textteil(Multipart& m, std::string_view typ, std::string_view text) {
  m.teil({{"Content-Transfer-Encoding", "quoted-printable"}, {"Content-Type", std::string(typ) + "; charset=utf-8"}},
         detail::quotedPrintable(text));
}

// The cast to unsigned char is needed because isspace has undefined behaviour for negative values,
// which bytes above 0x7F are where char is signed.
std::string trimmen(std::string_view s) {
  size_t a = 0, e = s.size();
  while (a < e && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (e > a && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(a, e - a));
}

std::string klein(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string verbinden(const std::vector<std::string>& v) {
  std::string aus;
  for (const auto& a : v) aus += (aus.empty() ? "" : ", ") + a;
  return aus;
}

}  // namespace

namespace detail {

// Base64 turns each started group of three bytes into four characters, so 1 byte gives 4 and 57
// give 76. EVP_EncodeBlock also writes a terminating zero, which lands on the string's own
// terminator and needs no extra room.
std::string base64(std::string_view s) {
  std::string aus(4 * ((s.size() + 2) / 3), '\0');
  if (!s.empty())
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(aus.data()), reinterpret_cast<const unsigned char*>(s.data()),
                    static_cast<int>(s.size()));
  return aus;
}

// Text mode of RFC 2045: line breaks go out as CR LF, white space before a
// line break is encoded, lines stay within 76 characters by soft breaks.
std::string quotedPrintable(std::string_view text) {
  constexpr size_t Max = 76;
  std::string aus, zeile;
  // Set after a CR so that an LF directly behind it is swallowed. CR LF, a lone CR and a lone LF
  // thus each become one line break.
  bool cr = false;
  auto weich = [&] {
    aus += zeile + "=\r\n";
    zeile.clear();
  };
  auto kodieren = [&](unsigned char b) {
    // 75 characters are usable because the 76th is kept for the "=" of a soft break. An escape
    // needs three: at 72 characters it still fits, at 73 the line is broken first, so an escape is
    // never torn apart.
    if (Max - 1 - zeile.size() < 3) weich();
    zeile += '=';
    zeile += HexGross[b >> 4];
    zeile += HexGross[b & 15];
  };
  // Mail transports may strip white space at the end of a line. Encoding the last one is enough,
  // as the line then no longer ends in white space.
  auto leerAmEnde = [&] {
    if (!zeile.empty() && (zeile.back() == ' ' || zeile.back() == '\t')) {
      unsigned char b = static_cast<unsigned char>(zeile.back());
      zeile.pop_back();
      kodieren(b);
    }
  };
  for (char ch : text) {
    auto b = static_cast<unsigned char>(ch);
    if (b == '\n' || b == '\r') {
      if (cr && b == '\n') {
        cr = false;
        continue;
      }
      cr = b == '\r';
      leerAmEnde();
      aus += zeile + "\r\n";
      zeile.clear();
      continue;
    }
    cr = false;
    if ((b >= '!' && b <= '~' && b != '=') || b == ' ' || b == '\t') {
      if (zeile.size() == Max - 1) weich();
      zeile += ch;
    } else {
      kodieren(b);
    }
  }
  // Text without a final line break can end in white space as well. No CR LF is added, so the
  // decoded text gains no line.
  leerAmEnde();
  aus += zeile;
  return aus;
}

// Plain ASCII comes back unchanged whatever its length. As soon as one character needs encoding,
// the whole text is written as encoded words.
std::string encodeWord(std::string_view text) {
  // A line break (or any other control character but tab) written bare
  // would end the header line and let the text add headers of its own, so
  // such a text is encoded as well.
  bool steuerzeichen = false;
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') steuerzeichen = true;
  if (nurAscii(text) && !steuerzeichen) return std::string(text);
  // 75 characters per word: "=?UTF-8?q?" and "?=" leave 63 for the content;
  // a multi-byte character is never split across words.
  constexpr size_t Inhalt = 75 - 12;
  std::string aus = "=?UTF-8?q?";
  size_t laenge = 0;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    // Characters that cost one place. A space belongs to them because it is written as an
    // underscore, which is why a real underscore must be escaped, like "=" and "?".
    bool frei = b >= ' ' && b <= '~' && b != '=' && b != '?' && b != '_';
    size_t n = frei ? 1 : zeichenLaenge(text, i);
    size_t kosten = frei ? 1 : 3 * n;
    // Tested before anything of the character is written. An ü costs 6, so ten make 60 and the
    // eleventh would reach 66, above 63, and starts a new word.
    if (laenge + kosten > Inhalt) {
      // Decoders drop the white space between two adjacent encoded words, so this space does not
      // show up in the text.
      aus += "?= =?UTF-8?q?";
      laenge = 0;
    }
    for (size_t k = i; k < i + n; ++k) {
      auto c = static_cast<unsigned char>(text[k]);
      if (c == ' ') {
        aus += '_';
      } else if (c >= '!' && c <= '~' && c != '=' && c != '?' && c != '_') {
        aus += static_cast<char>(c);
      } else {
        aus += '=';
        aus += HexGross[c >> 4];
        aus += HexGross[c & 15];
      }
    }
    laenge += kosten;
    i += n;
  }
  return aus + "?=";
}

// A printable name goes out as one quoted parameter. Otherwise a substitute comes first, followed
// by the real name in a form that depends on which characters it holds.
std::string contentDisposition(std::string_view name) {
  bool einfach = true, erweitert = false;
  std::string ersatz;
  for (size_t i = 0; i < name.size();) {
    size_t n = zeichenLaenge(name, i);
    auto c = static_cast<unsigned char>(name[i]);
    bool druckbar = n == 1 && c >= 0x20 && c <= 0x7E;
    if (!druckbar || c == '"' || c == '\\') {
      einfach = false;
      // One underscore per character, not per byte: ü is two bytes and gives a single one.
      ersatz += '_';
    } else {
      ersatz += static_cast<char>(c);
    }
    // True for characters that a quoted string cannot carry in ASCII. A quotation mark, a
    // backslash or a tab does not set it; such names take the branch with backslash escapes.
    if ((c < 0x20 && c != '\t') || c > 0x7E) erweitert = true;
    i += n;
  }
  if (einfach) return "attachment; filename=\"" + std::string(name) + "\"";
  std::string aus = "attachment; filename=\"" + ersatz + "\"; ";
  if (erweitert) {
    // RFC 2231: attribute characters stay, every other byte as %XX.
    static const std::string_view Besonders = "()<>@,;:\\\"/[]?=*'%";
    // The language between the two apostrophes is left empty, which RFC 2231 permits.
    aus += "filename*=utf-8''";
    for (char ch : name) {
      auto c = static_cast<unsigned char>(ch);
      if (c > 0x20 && c < 0x7F && Besonders.find(ch) == std::string_view::npos) {
        aus += ch;
      } else {
        aus += '%';
        aus += HexGross[c >> 4];
        aus += HexGross[c & 15];
      }
    }
  } else {
    aus += "filename=\"";
    for (char ch : name) {
      if (ch == '"' || ch == '\\') aus += '\\';
      aus += ch;
    }
    aus += '"';
  }
  return aus;
}

// Names of days and months come from fixed tables because the header needs English whatever the
// locale. The time is shown in the time zone of the process.
std::string dateHeader(zeit::Zeitpunkt t) {
  static const char* Tage[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* Monate[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  long off = tm.tm_gmtoff;
  // The sign is taken before the offset is made positive, so that hours and minutes divide
  // cleanly: -12600 seconds become 3 and 30, printed as -0330.
  char vz = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  return Format("%s, %02d %s %04d %02d:%02d:%02d %s%02d%02d", Tage[tm.tm_wday], tm.tm_mday, Monate[tm.tm_mon],
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, std::string(1, vz),
                static_cast<int>(off / 3600), static_cast<int>((off / 60) % 60));
}

}  // namespace detail

// Takes the message by value because a missing Message-ID is filled in. At least one To address is
// required; Cc or Bcc alone are refused. Bcc is not written into the headers, so the sender has to
// take the delivery addresses from Recipients.
Ergebnis<Built> Build(const Account& account, Message m, const Sources& q) {
  if (m.To.empty()) return Fehlschlag("mailer: keine Empfänger angegeben");
  // An ID supplied by the caller is kept and must come without angle brackets, which are added
  // when the header is written.
  if (m.MessageID.empty()) {
    auto hex = zufallHex(q, 16);
    if (!hex) return Fehlschlag(hex.error());
    const auto& von = account.FromAddress;
    auto at = von.rfind('@');
    std::string domain = at != std::string::npos && at + 1 < von.size() ? von.substr(at + 1) : "localhost";
    m.MessageID = *hex + "@" + domain;
  }

  std::string kopf;
  auto zeile = [&](std::string_view name, std::string_view wert) {
    kopf += name;
    kopf += ": ";
    kopf += wert;
    kopf += "\r\n";
  };
  zeile("From", account.FromName.empty() ? account.FromAddress
                                         : detail::encodeWord(account.FromName) + " <" + account.FromAddress + ">");
  zeile("To", verbinden(m.To));
  if (!m.Cc.empty()) zeile("Cc", verbinden(m.Cc));
  if (!m.ReplyTo.empty()) zeile("Reply-To", m.ReplyTo);
  zeile("Subject", detail::encodeWord(m.Subject));
  zeile("Date", detail::dateHeader(q.Now ? q.Now() : zeit::Jetzt()));
  zeile("Message-ID", "<" + m.MessageID + ">");
  zeile("MIME-Version", "1.0");

  // 30 bytes give 60 digits, within the 70 characters RFC 2046 allows for a boundary. The bodies
  // are not searched for it; its randomness is what rules out a match.
  auto grenze = [&]() { return zufallHex(q, 30); };
  auto g = grenze();
  if (!g) return Fehlschlag(g.error());
  Multipart aussen(*g);
  std::string typ = "multipart/mixed";
  if (!m.HTML.empty()) {
    // Without attachments the outer container can itself be the alternative. With them the two
    // text forms are nested in a part of their own, since otherwise the attachments would count as
    // further versions of the text.
    if (m.Attachments.empty()) {
      typ = "multipart/alternative";
      // Plain text has to come first: RFC 2046 orders alternatives by rising preference, and a
      // reader shows the last one it can handle.
      textteil(aussen, "text/plain", m.Text);
      textteil(aussen, "text/html", m.HTML);
    } else {
      auto g2 = grenze();
      if (!g2) return Fehlschlag(g2.error());
      Multipart alternativ(*g2);
      textteil(alternativ, "text/plain", m.Text);
      textteil(alternativ, "text/html", m.HTML);
      // The order in which the two arguments are evaluated does not matter, because closing leaves
      // the boundary untouched.
      aussen.teil({{"Content-Type", "multipart/alternative; boundary=\"" + alternativ.grenze() + "\""}},
                  alternativ.schliessen());
    }
  } else {
    textteil(aussen, "text/plain", m.Text);
  }
  for (const auto& a : m.Attachments)
    aussen.teil({{"Content-Disposition", detail::contentDisposition(a.Filename)},
                 {"Content-Transfer-Encoding", "base64"},
                 {"Content-Type", a.ContentType}},
                base64Zeilen(a.Data));
  // Comes after the parts because the container type is settled only by then.
  zeile("Content-Type", typ + "; boundary=\"" + aussen.grenze() + "\"");
  Built b;
  b.Raw = kopf + "\r\n" + aussen.schliessen();
  b.MessageID = m.MessageID;
  return b;
}

// The addresses for delivery, Bcc included, in the order To, Cc, Bcc. Duplicates are recognised by
// their trimmed lower-case form, while the first spelling met is the one returned.
std::vector<std::string> Recipients(const Message& m) {
  std::vector<std::string> aus;
  std::set<std::string> gesehen;
  for (const auto* liste : {&m.To, &m.Cc, &m.Bcc})
    for (const auto& roh : *liste) {
      auto a = trimmen(roh);
      if (a.empty() || !gesehen.insert(klein(a)).second) continue;
      aus.push_back(a);
    }
  return aus;
}

}  // namespace zelto::mailer

/*
 * Turns a printf-style pattern and a list of typed arguments into text in one pass from left to
 * right. Each verb takes the next argument, is rendered from the argument's stored type first and
 * its letter second, and is then padded to the width. A malformed pattern or a missing argument
 * leaves a visible trace in the output instead of failing, and surplus arguments are ignored.
 */
#include "internal/basis/format.h"

#include <cinttypes>
#include <cstdio>

#include "internal/basis/utf8.h"

namespace zelto {

namespace {

// Width counts bytes, not characters, and is only a minimum: a longer value is appended whole.
void anhaengenMitBreite(std::string& aus, std::string_view wert, int breite, bool links, bool nullen) {
  int fehlt = breite - static_cast<int>(wert.size());
  if (fehlt <= 0) {
    aus.append(wert);
    return;
  }
  if (links) {
    aus.append(wert);
    aus.append(static_cast<size_t>(fehlt), ' ');
  } else if (nullen && !wert.empty() && (wert[0] == '-' || wert[0] == '+')) {
    // The sign goes before the zeros: "-5" at width 4 becomes "-005", not "00-5".
    aus.push_back(wert[0]);
    aus.append(static_cast<size_t>(fehlt), '0');
    aus.append(wert.substr(1));
  } else {
    aus.append(static_cast<size_t>(fehlt), nullen ? '0' : ' ');
    aus.append(wert);
  }
}

// The argument's type picks the conversion, so a verb that does not match it cannot misread the
// value. Among the verbs only 'x' matters here, and only for integers; text and errors come back
// unchanged.
std::string zahlText(const FormatArg& a, char verb, int genauigkeit) {
  char puffer[64];
  switch (a.art()) {
    case FormatArg::Art::Ganz:
      // A negative number shows its 64-bit two's complement: -1 gives sixteen f.
      if (verb == 'x') std::snprintf(puffer, sizeof puffer, "%" PRIx64, static_cast<uint64_t>(a.ganz()));
      else std::snprintf(puffer, sizeof puffer, "%" PRId64, a.ganz());
      return puffer;
    case FormatArg::Art::Vorzeichenlos:
      if (verb == 'x') std::snprintf(puffer, sizeof puffer, "%" PRIx64, a.uganz());
      else std::snprintf(puffer, sizeof puffer, "%" PRIu64, a.uganz());
      return puffer;
    case FormatArg::Art::Gleit:
      // A precision of -1 means none was given; then even %f prints the short %g form, 2.5 rather
      // than 2.500000.
      if (genauigkeit >= 0) std::snprintf(puffer, sizeof puffer, "%.*f", genauigkeit, a.gleit());
      else std::snprintf(puffer, sizeof puffer, "%g", a.gleit());
      return puffer;
    case FormatArg::Art::Wahr:
      return a.ganz() ? "true" : "false";
    default:
      return std::string(a.text());
  }
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string aus = "\"";
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    size_t n = Utf8Zeichen(s, i, cp);
    // Zero means no valid UTF-8 character starts here. Only this one byte is escaped, so reading
    // resumes at the next.
    if (n == 0) {
      char p[8];
      std::snprintf(p, sizeof p, "\\x%02x", static_cast<unsigned char>(s[i]));
      aus += p;
      ++i;
      continue;
    }
    switch (cp) {
      case '"': aus += "\\\""; break;
      case '\\': aus += "\\\\"; break;
      case '\n': aus += "\\n"; break;
      case '\t': aus += "\\t"; break;
      case '\r': aus += "\\r"; break;
      case '\a': aus += "\\a"; break;
      case '\b': aus += "\\b"; break;
      case '\f': aus += "\\f"; break;
      case '\v': aus += "\\v"; break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          char p[8];
          std::snprintf(p, sizeof p, "\\x%02x", cp);
          aus += p;
        } else if ((cp >= 0x80 && cp < 0xA0) || cp == 0xAD || (cp >= 0x2028 && cp <= 0x2029) || cp == 0xFEFF) {
          // Four digits are enough, as the highest character in this branch is U+FEFF.
          char p[12];
          std::snprintf(p, sizeof p, "\\u%04x", cp);
          aus += p;
        } else {
          aus.append(s.substr(i, n));
        }
    }
    i += n;
  }
  aus += '"';
  return aus;
}

namespace detail {

std::string formatieren(std::string_view muster, const std::vector<FormatArg>& args, const Fehler** verpackt) {
  std::string aus;
  aus.reserve(muster.size() + 32);
  size_t naechstes = 0;
  for (size_t i = 0; i < muster.size(); ++i) {
    char c = muster[i];
    if (c != '%') {
      aus.push_back(c);
      continue;
    }
    if (i + 1 >= muster.size()) {
      aus.push_back('%');
      break;
    }
    size_t j = i + 1;
    // Flags may come in any order and repeat; the first other character ends them, so a 0 after a
    // nonzero digit belongs to the width.
    bool links = false, nullen = false, plus = false;
    for (; j < muster.size(); ++j) {
      if (muster[j] == '-') links = true;
      else if (muster[j] == '0') nullen = true;
      else if (muster[j] == '+') plus = true;
      else break;
    }
    int breite = 0;
    while (j < muster.size() && muster[j] >= '0' && muster[j] <= '9') breite = breite * 10 + (muster[j++] - '0');
    int genauigkeit = -1;
    // A point without digits means precision 0, as in printf.
    if (j < muster.size() && muster[j] == '.') {
      genauigkeit = 0;
      ++j;
      while (j < muster.size() && muster[j] >= '0' && muster[j] <= '9')
        genauigkeit = genauigkeit * 10 + (muster[j++] - '0');
    }
    // The pattern ended before a verb: the unfinished piece is copied as it stands and takes no
    // argument.
    if (j >= muster.size()) {
      aus.append(muster.substr(i));
      break;
    }
    char verb = muster[j];
    i = j;
    if (verb == '%') {
      aus.push_back('%');
      continue;
    }
    if (naechstes >= args.size()) {
      aus += "%!";
      aus.push_back(verb);
      aus += "(FEHLT)";
      continue;
    }
    const FormatArg& a = args[naechstes++];
    std::string wert;
    switch (verb) {
      case 'q':
        wert = Quote(a.art() == FormatArg::Art::Text || a.art() == FormatArg::Art::Fehl ? std::string(a.text())
                                                                                         : zahlText(a, 'd', -1));
        break;
      case 'w':
        wert = std::string(a.text());
        // With several %w the last error wins. Only its address is passed on, so the caller must
        // copy the error while the argument lives.
        if (verpackt && a.fehler()) *verpackt = a.fehler();
        break;
      case 'd':
      case 'x':
      case 'f':
      case 's':
      case 'v':
      default:
        wert = zahlText(a, verb, genauigkeit);
        if (verb == 's' && genauigkeit >= 0 && a.art() == FormatArg::Art::Text &&
            wert.size() > static_cast<size_t>(genauigkeit))
          wert.resize(static_cast<size_t>(genauigkeit));
        // The plus is added before padding, so that %+05d turns 42 into "+42" and then "+0042".
        // Unsigned values get none.
        if (plus && (a.art() == FormatArg::Art::Ganz || a.art() == FormatArg::Art::Gleit) && !wert.empty() &&
            wert[0] != '-')
          wert.insert(wert.begin(), '+');
        break;
    }
    // Left alignment overrides zeros, since zeros behind a number would change its value.
    anhaengenMitBreite(aus, wert, breite, links, nullen && !links && verb != 's' && verb != 'q');
  }
  return aus;
}

}  // namespace detail
}  // namespace zelto

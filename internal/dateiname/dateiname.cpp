/*
 * Builds and repairs file names: a systematic name for a generated invoice file, a free variant of
 * a taken name, a shortened one and a cleaned one. Raw text passes through bereinigen, which turns
 * runs of separators into one hyphen, trims the ends and cuts by characters; Bilden and Bereinigen
 * assemble their names from its results. Kuerzen and Eindeutig take finished names and do not
 * clean them. Nothing is kept between calls; Eindeutig learns what is taken from its callback.
 */
#include "internal/basis/utf8.h"
#include "internal/dateiname/dateiname.h"

#include <algorithm>
#include <cstdint>

#include "internal/basis/format.h"

namespace zelto::dateiname {

namespace {

constexpr uint32_t Ersatzzeichen = 0xFFFD;

// Decodes the character at s[i]; an invalid sequence counts as one byte of the
// replacement character.
uint32_t zeichenBei(std::string_view s, size_t i, size_t& laenge) {
  // The length is at least 1 even for a bad byte, so the loops in bereinigen always move on.
  uint32_t cp = 0;
  laenge = Utf8Zeichen(s, i, cp);
  if (laenge > 0) return cp;
  laenge = 1;
  return Ersatzzeichen;
}

bool istLeerraum(uint32_t c) { return IstLeerraum(c); }

bool istTrenner(uint32_t c, bool unterstricheBehalten) {
  if (istLeerraum(c)) return true;
  // These are code points, not bytes, so the continuation bytes of an umlaut do not count as
  // control characters.
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*': case '-':
    // A bad byte arrives as this character and is replaced, so bereinigen can copy the bytes of
    // all other characters unchanged.
    case Ersatzzeichen:
      return true;
    case '_':
      return !unterstricheBehalten;
    default:
      return false;
  }
}

bool istRandzeichen(char c) { return c == '-' || c == '.' || c == '_'; }

std::string_view randWeg(std::string_view s, bool vorn) {
  // After a cut, trimming the end is enough, because the start was trimmed before.
  if (vorn) {
    while (!s.empty() && istRandzeichen(s.front())) s.remove_prefix(1);
  }
  while (!s.empty() && istRandzeichen(s.back())) s.remove_suffix(1);
  return s;
}

// The position of the last dot when it is not the first character and the
// part from it onwards has at most `hoechstens` bytes; else npos.
size_t endungsPunkt(std::string_view name, size_t hoechstens) {
  size_t punkt = name.rfind('.');
  if (punkt == std::string_view::npos || punkt == 0) return std::string_view::npos;
  // With npos as the limit, as Eindeutig passes it, an extension of any length is accepted.
  if (name.size() - punkt > hoechstens) return std::string_view::npos;
  return punkt;
}

struct Art {
  const char* bezeichnung;
  const char* endung;
};

}  // namespace

std::string bereinigen(std::string_view text, size_t maximum, bool unterstricheBehalten) {
  std::string aus;
  aus.reserve(text.size());
  bool imTrenner = false;
  for (size_t i = 0; i < text.size();) {
    size_t n;
    uint32_t c = zeichenBei(text, i, n);
    if (istTrenner(c, unterstricheBehalten)) {
      // The first separator writes the hyphen and imTrenner swallows the rest of the run: "a__b"
      // gives "a-b".
      if (!imTrenner) aus.push_back('-');
      imTrenner = true;
    } else {
      aus.append(text.substr(i, n));
      imTrenner = false;
    }
    i += n;
  }
  std::string_view kern = randWeg(aus, true);
  // Cut after `maximum` characters; the text is valid UTF-8 by now.
  size_t zeichen = 0, pos = 0;
  while (pos < kern.size() && zeichen < maximum) {
    size_t n;
    zeichenBei(kern, pos, n);
    pos += n;
    ++zeichen;
  }
  // The cut can leave a separator at the end: "ab-cd" with a maximum of 3 gives "ab-" and then
  // "ab".
  if (pos < kern.size()) kern = randWeg(kern.substr(0, pos), false);
  return std::string(kern);
}

std::string ohneEndung(std::string_view pfad) {
  size_t anfang = pfad.find_last_of("/\\");
  std::string_view element = anfang == std::string_view::npos ? pfad : pfad.substr(anfang + 1);
  size_t punkt = endungsPunkt(element, 6);
  if (punkt != std::string_view::npos) element = element.substr(0, punkt);
  return std::string(element);
}

Ergebnis<std::string> Bilden(std::string_view importname, std::string_view rechnungsnummer,
                             std::string_view partnername, std::optional<zeit::Zeitpunkt> erzeugt, int duplikat,
                             Typ typ) {
  // The rows follow the values of Typ, which start at 1; a new kind needs a row here and a wider
  // range check below.
  static const Art arten[] = {{"ZUGFeRD", ".pdf"}, {"XML", ".xml"}, {"Verarbeitungskopie_XML", ".xml"}};
  // The first failed check decides the message: type, number, partner, time, duplicate number.
  // This one must also come before the array access.
  if (typ < ZUGFeRD || typ > Verarbeitungskopie) return Fehlschlag("unbekannter Dateityp");
  const Art& art = arten[typ - 1];
  // Underscores are replaced here and in the partner, so neither part can contain the "_" that
  // joins the parts; the stem keeps its own.
  std::string nummer = bereinigen(rechnungsnummer, 40, false);
  if (nummer.empty()) return Fehlschlag("Rechnungsnummer fehlt");
  std::string partner = bereinigen(partnername, 60, false);
  if (partner.empty()) return Fehlschlag("Name des Geschäftspartners fehlt");
  if (!erzeugt || *erzeugt == zeit::Zeitpunkt{}) return Fehlschlag("Erzeugungszeitpunkt fehlt");
  if (duplikat < 0) return Fehlschlag("Duplikatnummer darf nicht negativ sein");
  std::string stamm = bereinigen(ohneEndung(importname), 60, true);
  if (stamm.empty()) stamm = "Rechnung";

  std::string name = stamm + "_" + nummer + "_" + partner + "_" + zeit::Datum(*erzeugt);
  if (duplikat > 0) name += Format("_Duplikat-%d", duplikat);
  return name + "_" + art.bezeichnung + art.endung;
}

std::string Kuerzen(std::string_view name, size_t grenze) {
  if (name.size() <= grenze) return std::string(name);
  std::string_view endung;
  if (auto punkt = name.rfind('.'); punkt != std::string_view::npos && punkt > 0 && name.size() - punkt <= 16)
    endung = name.substr(punkt);
  // FNV-1a over the whole name.
  uint64_t h = 0xcbf29ce484222325ull;
  // unsigned char keeps bytes from 0x80 up from being sign-extended, which would change the hash.
  for (unsigned char c : name) h = (h ^ c) * 0x100000001b3ull;
  std::string marke = Format("~%08x", static_cast<uint32_t>(h ^ (h >> 32)));
  // The sizes are unsigned, so a small limit must give 0 instead of wrapping round. For a 255-byte
  // name ending in ".pdf" and a limit of 254, 254 - 9 - 4 leaves 241 bytes of the start.
  size_t platz = grenze > marke.size() + endung.size() ? grenze - marke.size() - endung.size() : 0;
  size_t schnitt = std::min(platz, name.size() - endung.size());
  // Back to the start of a character, so that no half sequence remains.
  while (schnitt > 0 && (static_cast<unsigned char>(name[schnitt]) & 0xC0) == 0x80) --schnitt;
  std::string kurz(name.substr(0, schnitt));
  kurz += marke;
  kurz += endung;
  if (kurz.size() > grenze) kurz.resize(grenze);  // a limit smaller than the mark itself
  return kurz;
}

std::string Eindeutig(const std::string& name, const std::function<bool(const std::string&)>& existiert) {
  if (!existiert(name)) return name;
  size_t punkt = endungsPunkt(name, std::string_view::npos);
  std::string basis = punkt == std::string::npos ? name : name.substr(0, punkt);
  std::string endung = punkt == std::string::npos ? "" : name.substr(punkt);
  for (int64_t n = 2;; ++n) {
    std::string kandidat = Format("%s (%d)%s", basis, n, endung);
    if (!existiert(kandidat)) return kandidat;
  }
}

std::string Bereinigen(std::string_view name) {
  std::string_view stammTeil = name;
  std::string endung;
  size_t punkt = endungsPunkt(name, 6);
  if (punkt != std::string_view::npos) {
    // bereinigen trims the dot as well, so ".PDF " becomes "PDF" and gets its dot back; an
    // extension made of separators alone is dropped.
    std::string e = bereinigen(name.substr(punkt), 6, false);
    if (!e.empty()) endung = "." + e;
    stammTeil = name.substr(0, punkt);
  }
  std::string stamm = bereinigen(stammTeil, 150, true);
  if (stamm.empty()) stamm = "Datei";
  return stamm + endung;
}

}  // namespace zelto::dateiname

// Reading the validator's report: cutting it out of everything else the
// program prints, repairing its encoding and turning its XML into an answer.
// The reader relies only on the few elements and attributes it names and is
// lenient about the rest, because the report's wording is the validator's
// business and changes between its versions.
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/basis/utf8.h"
#include "internal/lokalpruefer/lokalpruefer.h"

namespace zelto::lokalpruefer {

namespace {

void utf8Anhaengen(std::string& aus, char32_t c) {
  if (c < 0x80) {
    aus += static_cast<char>(c);
  } else if (c < 0x800) {
    aus += static_cast<char>(0xC0 | (c >> 6));
    aus += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    aus += static_cast<char>(0xE0 | (c >> 12));
    aus += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    aus += static_cast<char>(0xF0 | (c >> 18));
    aus += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    aus += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Windows-1252 at 0x80 to 0x9F; 0 where the code page defines nothing.
constexpr char32_t Cp1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string klein(std::string_view s) {
  std::string k(s);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// The local part of a tag or attribute name, lower case.
std::string lokalerName(std::string_view name) {
  auto doppelpunkt = name.rfind(':');
  if (doppelpunkt != std::string_view::npos) name = name.substr(doppelpunkt + 1);
  return klein(name);
}

std::string_view ohneRand(std::string_view s) {
  auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && leer(s.front())) s.remove_prefix(1);
  while (!s.empty() && leer(s.back())) s.remove_suffix(1);
  return s;
}

// Every run of white space (Unicode's, as the report's texts may carry
// no-break spaces) becomes one blank; none at either end.
std::string leerraumZusammen(std::string_view s) {
  std::string aus;
  bool luecke = false;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c = b;
    size_t laenge = 1;
    if (b >= 0xC0 && b < 0xE0 && i + 1 < s.size()) {
      c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
      laenge = 2;
    } else if (b >= 0xE0 && b < 0xF0 && i + 2 < s.size()) {
      c = ((b & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
          (static_cast<unsigned char>(s[i + 2]) & 0x3F);
      laenge = 3;
    }
    if (IstLeerraum(c)) {
      luecke = true;
    } else {
      if (luecke && !aus.empty()) aus += ' ';
      luecke = false;
      aus.append(s.substr(i, laenge));
    }
    i += laenge;
  }
  return aus;
}

// Character and predefined entity references; an unknown or broken one is
// kept as written (the lenient reading).
std::string entitaetenAufloesen(std::string_view s) {
  std::string aus;
  aus.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&') {
      aus += s[i++];
      continue;
    }
    auto ende = s.find(';', i);
    if (ende == std::string_view::npos || ende - i > 12) {
      aus += s[i++];
      continue;
    }
    std::string_view name = s.substr(i + 1, ende - i - 1);
    if (name == "lt") aus += '<';
    else if (name == "gt") aus += '>';
    else if (name == "amp") aus += '&';
    else if (name == "quot") aus += '"';
    else if (name == "apos") aus += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      unsigned long wert = 0;
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string_view ziffern = name.substr(hex ? 2 : 1);
      auto [p, ec] = std::from_chars(ziffern.data(), ziffern.data() + ziffern.size(), wert, hex ? 16 : 10);
      if (ec != std::errc() || p != ziffern.data() + ziffern.size() || ziffern.empty() || wert == 0 ||
          wert > 0x10FFFF || (wert >= 0xD800 && wert <= 0xDFFF)) {
        aus.append(s.substr(i, ende - i + 1));
      } else {
        utf8Anhaengen(aus, static_cast<char32_t>(wert));
      }
    } else {
      aus.append(s.substr(i, ende - i + 1));
    }
    i = ende + 1;
  }
  return aus;
}

struct Attribut {
  std::string name;  // local, lower case
  std::string wert;
};

// One token of the lenient reader.
struct Token {
  enum Art { Start, Ende, Text } art;
  std::string name;  // local, lower case
  std::vector<Attribut> attribute;
  std::string text;
  bool leer = false;  // <x/>: a start immediately followed by its end
};

bool namensZeichen(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A tokenizer in the spirit of a non-strict XML decoder: comments, processing
// instructions and declarations are skipped, CDATA is text, attribute values
// may lack quotes (or a value at all), unknown entities stay as written.
class Leser {
 public:
  explicit Leser(std::string_view s) : s_(s) {}

  // False at the end; a syntax error the reader cannot pass is an error.
  Ergebnis<bool> naechstes(Token& t) {
    if (pos_ >= s_.size()) return false;
    if (s_[pos_] != '<') {
      auto ende = s_.find('<', pos_);
      if (ende == std::string_view::npos) ende = s_.size();
      t = Token{Token::Text, "", {}, entitaetenAufloesen(s_.substr(pos_, ende - pos_)), false};
      pos_ = ende;
      return true;
    }
    if (s_.substr(pos_).starts_with("<!--")) return ueberspringen("-->", "Kommentar", t);
    if (s_.substr(pos_).starts_with("<![CDATA[")) {
      auto ende = s_.find("]]>", pos_ + 9);
      if (ende == std::string_view::npos) return fehler("CDATA-Abschnitt ohne Ende");
      t = Token{Token::Text, "", {}, std::string(s_.substr(pos_ + 9, ende - pos_ - 9)), false};
      pos_ = ende + 3;
      return true;
    }
    if (s_.substr(pos_).starts_with("<?")) return ueberspringen("?>", "Verarbeitungsanweisung", t);
    if (s_.substr(pos_).starts_with("<!")) return ueberspringen(">", "Deklaration", t);
    size_t i = pos_ + 1;
    bool endTag = i < s_.size() && s_[i] == '/';
    if (endTag) ++i;
    size_t nameAnfang = i;
    while (i < s_.size() && namensZeichen(s_[i])) ++i;
    if (i == nameAnfang) return fehler("ungültiger Elementname");
    t = Token{endTag ? Token::Ende : Token::Start, lokalerName(s_.substr(nameAnfang, i - nameAnfang)), {}, "", false};
    for (;;) {
      while (i < s_.size() && std::isspace(static_cast<unsigned char>(s_[i]))) ++i;
      if (i >= s_.size()) return fehler("Element <" + t.name + "> ohne Ende");
      if (s_[i] == '>') {
        ++i;
        break;
      }
      if (s_[i] == '/' && i + 1 < s_.size() && s_[i + 1] == '>' && !endTag) {
        t.leer = true;
        i += 2;
        break;
      }
      if (endTag) return fehler("unerwartetes Zeichen im Ende-Element </" + t.name + ">");
      size_t a = i;
      while (i < s_.size() && namensZeichen(s_[i])) ++i;
      if (i == a) return fehler("ungültiges Attribut in <" + t.name + ">");
      Attribut attr{lokalerName(s_.substr(a, i - a)), ""};
      while (i < s_.size() && std::isspace(static_cast<unsigned char>(s_[i]))) ++i;
      if (i < s_.size() && s_[i] == '=') {
        ++i;
        while (i < s_.size() && std::isspace(static_cast<unsigned char>(s_[i]))) ++i;
        if (i < s_.size() && (s_[i] == '"' || s_[i] == '\'')) {
          char q = s_[i];
          auto ende = s_.find(q, i + 1);
          if (ende == std::string_view::npos) return fehler("Attributwert ohne Ende in <" + t.name + ">");
          attr.wert = entitaetenAufloesen(s_.substr(i + 1, ende - i - 1));
          i = ende + 1;
        } else {
          size_t w = i;
          while (i < s_.size() && !std::isspace(static_cast<unsigned char>(s_[i])) && s_[i] != '>') ++i;
          attr.wert = entitaetenAufloesen(s_.substr(w, i - w));
        }
      } else {
        attr.wert = attr.name;  // an attribute without a value names itself
      }
      t.attribute.push_back(std::move(attr));
    }
    pos_ = i;
    return true;
  }

  size_t zeile() const {
    size_t n = 1;
    for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
      if (s_[i] == '\n') ++n;
    return n;
  }

 private:
  Ergebnis<bool> ueberspringen(std::string_view ende, const char* was, Token& t) {
    auto e = s_.find(ende, pos_ + 2);
    if (e == std::string_view::npos) return fehler(std::string(was) + " ohne Ende");
    pos_ = e + ende.size();
    t = Token{Token::Text, "", {}, "", false};
    return true;
  }
  std::unexpected<Fehler> fehler(const std::string& was) {
    return Fehlschlag(Fehlerf("XML-Syntaxfehler in Zeile %d: %s", static_cast<int64_t>(zeile()), was));
  }

  std::string_view s_;
  size_t pos_ = 0;
};

std::string attribut(const Token& t, std::string_view name) {
  for (const auto& a : t.attribute)
    if (a.name == name) return a.wert;
  return "";
}

int64_t ganzeZahl(std::string_view text) {
  text = ohneRand(text);
  int64_t n = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || p != text.data() + text.size()) return 0;
  return n;
}


// The message's code as its text or criterion names it, first match wins.
void codeBestimmen(validator::Meldung& m) {
  static const RE2 id(R"(\[ID ([A-Za-z0-9][A-Za-z0-9._-]*)\])");
  static const RE2 regel(R"(\[?((?:BR|PEPPOL|CII|UBL|XR|DE)(?:-[A-Z0-9]+)+)\]?)");
  std::string treffer;
  if (RE2::PartialMatch(m.Message, id, &treffer) || RE2::PartialMatch(m.Message, regel, &treffer) ||
      RE2::PartialMatch(m.Kriterium, regel, &treffer))
    m.Code = treffer;
}

}  // namespace

std::string NachUTF8(std::string_view bytes) {
  if (GueltigesUtf8(bytes) == bytes) return std::string(bytes);
  std::string aus;
  aus.reserve(bytes.size() + bytes.size() / 4);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      aus += c;
    } else if (b < 0xA0) {
      char32_t z = Cp1252[b - 0x80];
      utf8Anhaengen(aus, z ? z : U'\uFFFD');
    } else {
      utf8Anhaengen(aus, b);
    }
  }
  return aus;
}

std::optional<std::string> BerichtAusschneiden(std::string_view ausgabe) {
  constexpr std::string_view auf = "<validation", zu = "</validation>";
  auto anfang = ausgabe.find(auf);
  auto ende = ausgabe.rfind(zu);
  if (anfang == std::string_view::npos || ende == std::string_view::npos || ende < anfang) return std::nullopt;
  return NachUTF8(ausgabe.substr(anfang, ende + zu.size() - anfang));
}

namespace {

// What the reading gathers beyond the answer: the validator's exceptions (its
// own failures, written as <exception>) and whether it checked anything at all.
struct Gelesen {
  validator::Antwort antwort;
  std::vector<std::string> ausnahmen;
  bool geprueft = false;
  bool ungueltig = false;  // the summary's own verdict
};

Ergebnis<Gelesen> lesen(std::string_view bericht, std::string_view dateiname, std::string_view mustangVersion) {
  Gelesen g;
  validator::Antwort& a = g.antwort;
  a.FileName = dateiname;
  a.Engine = {"Mustang (lokal)", std::string(mustangVersion)};
  a.MustangReport = bericht;

  std::vector<std::string> stapel;
  std::string summary, profil;
  bool xmlTeil = false, pdf = false, pdfUngueltig = false;
  std::optional<validator::Meldung> offen;
  bool offenAusnahme = false;
  std::string gesammelt;
  size_t offenTiefe = 0;

  Leser leser(bericht);
  // Closes the innermost open element of that name, and with it the unclosed
  // ones inside (the lenient reading); an end tag that closes nothing open
  // cannot be passed.
  auto schliessen = [&](const std::string& name) -> Ergebnis<> {
    auto it = std::find(stapel.rbegin(), stapel.rend(), name);
    if (it == stapel.rend())
      return Fehlschlag(Fehlerf("XML-Syntaxfehler in Zeile %d: unerwartetes Ende-Element </%s>",
                                static_cast<int64_t>(leser.zeile()), name));
    stapel.erase(std::next(it).base(), stapel.end());
    // A message ends with its own element, also when an outer end tag
    // closes it implicitly.
    if (offen && stapel.size() <= offenTiefe) {
      offen->Message = leerraumZusammen(gesammelt);
      codeBestimmen(*offen);
      if (offenAusnahme) g.ausnahmen.push_back(offen->Message);
      else g.geprueft = true;
      auto& liste = offen->Severity == "error" ? a.Errors : offen->Severity == "warning" ? a.Warnings : a.Info;
      liste.push_back(std::move(*offen));
      offen.reset();
    }
    return {};
  };
  Token t;
  for (;;) {
    auto weiter = leser.naechstes(t);
    if (!weiter) return Fehlschlag(weiter.error());
    if (!*weiter) break;
    if (t.art == Token::Text && t.text.empty()) continue;  // a skipped comment or declaration
    if (t.art == Token::Start) {
      bool zweiteEbene = stapel.size() == 1;
      if (t.name == "summary" && zweiteEbene && stapel[0] == "validation") summary = klein(attribut(t, "status"));
      // The PDF/A part's own summary: a file whose PDF part fails is no
      // valid hybrid, whatever the XML part says.
      if (t.name == "summary" && !stapel.empty() && stapel.back() == "pdf" && klein(attribut(t, "status")) == "invalid")
        pdfUngueltig = true;
      if (t.name == "xml" && zweiteEbene) xmlTeil = true;
      if (t.name == "pdf") pdf = true;
      bool inMessages = std::find(stapel.begin(), stapel.end(), "messages") != stapel.end();
      // An exception is the validator's own failure; it counts as an error
      // so that it can never pass for a verdict without reason.
      bool ausnahme = t.name == "exception";
      bool meldung = ausnahme || t.name == "error" || t.name == "warning" || t.name == "notice" ||
                     (t.name == "info" && inMessages);
      if (meldung && !offen) {
        validator::Meldung m;
        m.Location = attribut(t, "location");
        m.Kriterium = attribut(t, "criterion");
        m.Severity = t.name == "error" || ausnahme ? "error" : t.name == "warning" ? "warning" : "info";
        offenAusnahme = ausnahme;
        if (auto typ = attribut(t, "type"); !typ.empty()) m.Code = "Typ " + typ;
        offen = std::move(m);
        offenTiefe = stapel.size();
        gesammelt.clear();
      }
      stapel.push_back(t.name);
      if (t.leer)
        if (auto z = schliessen(t.name); !z) return Fehlschlag(z.error());
    } else if (t.art == Token::Ende) {
      if (auto z = schliessen(t.name); !z) return Fehlschlag(z.error());
    } else {
      if (offen) gesammelt += t.text;
      if (stapel.size() >= 2 && stapel[stapel.size() - 2] == "rules") {
        if (stapel.back() == "fired") a.RulesFired = ganzeZahl(t.text);
        if (stapel.back() == "failed") a.RulesFailed = ganzeZahl(t.text);
      }
      if (!stapel.empty() && stapel.back() == "profile" && profil.empty()) profil = ohneRand(t.text);
    }
  }
  if (!stapel.empty())
    return Fehlschlag(Fehlerf("XML-Syntaxfehler: unerwartetes Ende im Element <%s>", stapel.back()));

  g.geprueft = g.geprueft || pdf || xmlTeil || a.RulesFired > 0;
  g.ungueltig = summary == "invalid" || pdfUngueltig;
  a.Valid = a.Errors.empty() && !g.ungueltig;
  if (!pdf) {
    a.FileType = "xml";
    a.DocumentTypeLabel = "E-Rechnung (XML)";
  } else if (xmlTeil) {
    a.FileType = "pdf";
    a.DocumentTypeLabel = "ZUGFeRD/Factur-X (PDF/A-3 mit XML)";
  } else {
    a.FileType = "pdf";
    a.DocumentTypeLabel = "PDF";
  }
  if (klein(profil).find("xrechnung") != std::string::npos) a.DocumentTypeLabel += " · XRechnung";
  return g;
}

}  // namespace

Ergebnis<validator::Antwort> Auswerten(std::string_view bericht, std::string_view dateiname,
                                       std::string_view mustangVersion) {
  auto g = lesen(bericht, dateiname, mustangVersion);
  if (!g) return Fehlschlag(g.error());
  return std::move(g->antwort);
}

validator::Ergebnis BerichtErgebnis(std::string_view bericht, std::string_view dateiname,
                                    std::string_view mustangVersion) {
  auto g = lesen(bericht, dateiname, mustangVersion);
  if (!g)
    return validator::Fehlgeschlagen(validator::FehlerAntwort,
                                     "Der Bericht des lokalen Prüfers war nicht auswertbar: " + g.error().Text());
  // Only exceptions and nothing checked: the report holds no statement on
  // the file, so the check failed; its reason is the validator's own text.
  // A summary "invalid" is a statement, though: the file is invalid, and the
  // exception is among its errors.
  if (!g->geprueft && !g->ausnahmen.empty() && !g->ungueltig) {
    std::string grund;
    for (const auto& t : g->ausnahmen) grund += (grund.empty() ? "" : " · ") + t;
    // Its texts are English: a known one becomes the German sentence that
    // says what to do; the text itself stays as the detail.
    auto satz = Verstaendlich(grund);
    return validator::Fehlgeschlagen(
        validator::FehlerAntwort, satz ? *satz : MitDetails("Der lokale Prüfer konnte die Datei nicht prüfen.", grund));
  }
  validator::Ergebnis e;
  e.Status = g->antwort.Valid ? validator::StatusGueltig : validator::StatusUngueltig;
  auto roh = JsonText(validator::ZuJson(g->antwort));
  e.Roh = roh ? *roh : "";
  e.Antwort = std::move(g->antwort);
  e.Versuche = 1;
  return e;
}

}  // namespace zelto::lokalpruefer

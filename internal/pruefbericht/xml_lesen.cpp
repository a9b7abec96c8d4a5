// A lenient XML token reader of our own and the element tree built from it.
// Suppliers' files are read as they are: a DOCTYPE with its internal subset
// is skipped as a whole (no entity is declared, nothing is fetched or
// expanded), undeclared entity references stay as written, attributes without
// quotes or values are taken, and a missing end tag is supplied when an outer
// one arrives. The first real syntax error ends reading; what was read by
// then stays.
#include <algorithm>
#include <charconv>
#include <climits>

#include <re2/re2.h>

#include "internal/basis/utf8.h"
#include "internal/pruefbericht/fundstelle.h"
#include "internal/pruefbericht/text.h"

namespace zelto::pruefbericht {

namespace {

// Character data with the predefined entities and character references
// decoded and line ends normalised; anything else after "&" stays as written.
void textAnhaengen(std::string& aus, std::string_view roh) {
  for (size_t i = 0; i < roh.size(); ++i) {
    const char c = roh[i];
    if (c == '\r') {
      aus += '\n';
      if (i + 1 < roh.size() && roh[i + 1] == '\n') ++i;
      continue;
    }
    if (c != '&') {
      aus += c;
      continue;
    }
    const size_t ende = roh.find(';', i + 1);
    if (ende == std::string_view::npos || ende - i > 12) {
      aus += c;
      continue;
    }
    const std::string_view name = roh.substr(i + 1, ende - i - 1);
    const char* ersatz = name == "lt" ? "<" : name == "gt" ? ">" : name == "amp" ? "&" : name == "apos" ? "'"
                                                                 : name == "quot" ? "\"" : nullptr;
    if (ersatz) {
      aus += ersatz;
      i = ende;
      continue;
    }
    if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view ziffern = name.substr(hex ? 2 : 1);
      uint32_t cp = 0;
      const auto [p, fehler] = std::from_chars(ziffern.data(), ziffern.data() + ziffern.size(), cp, hex ? 16 : 10);
      const bool erlaubt = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp < 0xD800) ||
                           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
      if (!ziffern.empty() && fehler == std::errc() && p == ziffern.data() + ziffern.size() && erlaubt) {
        Utf8Anhaengen(aus, cp);
        i = ende;
        continue;
      }
    }
    aus += c;  // an undeclared entity stays as written
  }
}

bool namensbeginn(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || u >= 0x80;
}
bool namenszeichen(char c) { return namensbeginn(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool leer(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct QName {
  std::string_view praefix, lokal;
};
QName zerlegen(std::string_view name) {
  const size_t d = name.find(':');
  if (d == std::string_view::npos) return {{}, name};
  return {name.substr(0, d), name.substr(d + 1)};
}

class Leser {
 public:
  Leser(std::string_view s, xmlDok& dok, const std::map<std::string, std::string>& praefixe)
      : s_(s), dok_(dok), praefixe_(praefixe) {}

  void lesen() {
    while (p_ < s_.size()) {
      const size_t lt = s_.find('<', p_);
      const size_t ende = lt == std::string_view::npos ? s_.size() : lt;
      if (aktuell_) textAnhaengen(aktuell_->Text, s_.substr(p_, ende - p_));
      p_ = ende;
      if (p_ >= s_.size() || !token()) return;
    }
  }

 private:
  // One markup token at p_; false ends reading.
  bool token() {
    const std::string_view rest = s_.substr(p_);
    if (rest.starts_with("<?")) return ueberspringen("?>");
    if (rest.starts_with("<!--")) return ueberspringen("-->");
    if (rest.starts_with("<![CDATA[")) {
      const size_t e = s_.find("]]>", p_ + 9);
      if (e == std::string_view::npos) return false;
      if (aktuell_) aktuell_->Text.append(s_.substr(p_ + 9, e - p_ - 9));
      p_ = e + 3;
      return true;
    }
    if (rest.starts_with("<!")) return direktive();
    if (rest.starts_with("</")) return endTag();
    return startTag();
  }

  bool ueberspringen(std::string_view schluss) {
    const size_t e = s_.find(schluss, p_ + 2);
    if (e == std::string_view::npos) return false;
    p_ = e + schluss.size();
    return true;
  }

  // A directive such as DOCTYPE, internal subset included: skipped whole,
  // counting nested brackets outside quotes and comments.
  bool direktive() {
    int tiefe = 0;
    char quote = 0;
    for (size_t i = p_ + 2; i < s_.size(); ++i) {
      const char c = s_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (s_.substr(i).starts_with("<!--")) {
        const size_t e = s_.find("-->", i + 4);
        if (e == std::string_view::npos) return false;
        i = e + 2;
      } else if (c == '<') {
        ++tiefe;
      } else if (c == '>') {
        if (tiefe == 0) {
          p_ = i + 1;
          return true;
        }
        --tiefe;
      }
    }
    return false;
  }

  std::string_view name(size_t& i) const {
    const size_t a = i;
    if (i >= s_.size() || !namensbeginn(s_[i])) return {};
    while (i < s_.size() && namenszeichen(s_[i])) ++i;
    return s_.substr(a, i - a);
  }
  void leerUeberspringen(size_t& i) const {
    while (i < s_.size() && leer(s_[i])) ++i;
  }

  bool startTag() {
    const size_t lt = p_;
    size_t i = p_ + 1;
    const std::string_view qname = name(i);
    if (qname.empty()) return false;
    struct Roh {
      std::string_view name;
      std::string wert;
    };
    std::vector<Roh> roh;
    bool leerElement = false;
    for (;;) {
      const size_t vorher = i;
      leerUeberspringen(i);
      if (i >= s_.size()) return false;
      if (s_[i] == '>') {
        ++i;
        break;
      }
      if (s_[i] == '/') {
        if (i + 1 >= s_.size() || s_[i + 1] != '>') return false;
        i += 2;
        leerElement = true;
        break;
      }
      if (i == vorher) return false;  // attributes are separated by white space
      const std::string_view an = name(i);
      if (an.empty()) return false;
      leerUeberspringen(i);
      std::string wert;
      if (i < s_.size() && s_[i] == '=') {
        ++i;
        leerUeberspringen(i);
        if (i >= s_.size()) return false;
        if (s_[i] == '"' || s_[i] == '\'') {
          const size_t e = s_.find(s_[i], i + 1);
          if (e == std::string_view::npos) return false;
          textAnhaengen(wert, s_.substr(i + 1, e - i - 1));
          i = e + 1;
        } else {
          // Lenient: a value without quotes runs to white space or the tag's end.
          const size_t a = i;
          while (i < s_.size() && !leer(s_[i]) && s_[i] != '>' && !(s_[i] == '/' && i + 1 < s_.size() && s_[i + 1] == '>'))
            ++i;
          textAnhaengen(wert, s_.substr(a, i - a));
        }
      } else {
        wert = std::string(an);  // lenient: an attribute without a value names itself
      }
      roh.push_back({an, std::move(wert)});
    }
    p_ = i;

    // Beyond the bounds reading ends, as at a syntax error.
    if (dok_.knotenSpeicher.size() >= XMLElementeMax) return false;
    // Namespace declarations of this element open a new scope.
    bereiche_.push_back(namensraeume_.size());
    for (const auto& a : roh) {
      if (a.name == "xmlns") namensraeume_.emplace_back("", a.wert);
      else if (a.name.starts_with("xmlns:")) namensraeume_.emplace_back(std::string(a.name.substr(6)), a.wert);
    }
    if (namensraeume_.size() > XMLNamensraeumeMax) return false;
    knoten& k = dok_.knotenSpeicher.emplace_back();
    const QName q = zerlegen(qname);
    k.Name = std::string(q.lokal);
    if (const auto it = praefixe_.find(namensraum(q.praefix, true)); it != praefixe_.end()) k.Praefix = it->second;
    for (auto& a : roh) {
      const QName aq = zerlegen(a.name);
      std::string ns = aq.praefix.empty() ? "" : aq.praefix == "xmlns" ? "xmlns" : namensraum(aq.praefix, false);
      if (a.name == "xmlns") ns = "xmlns";
      k.Attribute.push_back({std::move(ns), std::string(aq.lokal), std::move(a.wert)});
    }
    // Start tags come in the order of the text, so the line ends before
    // each are counted once from the previous one; column in bytes from the
    // line's start.
    const std::string_view davor = s_.substr(gezaehlt_, lt - gezaehlt_);
    for (size_t lf = davor.find('\n'); lf != std::string_view::npos; lf = davor.find('\n', lf + 1)) {
      ++zeile_;
      zeilenbeginn_ = gezaehlt_ + lf + 1;
    }
    gezaehlt_ = lt;
    k.Zeile = static_cast<int>(zeile_);
    k.Spalte = static_cast<int>(lt - zeilenbeginn_) + 1;
    k.Eltern = aktuell_;
    if (aktuell_) aktuell_->Kinder.push_back(&k);
    else if (!dok_.wurzel) dok_.wurzel = &k;
    offen_.push_back({&k, q.praefix});
    aktuell_ = &k;
    if (leerElement) schliessen();
    return true;
  }

  bool endTag() {
    size_t i = p_ + 2;
    const std::string_view qname = name(i);
    if (qname.empty()) return false;
    leerUeberspringen(i);
    if (i >= s_.size() || s_[i] != '>') return false;
    p_ = i + 1;
    const QName q = zerlegen(qname);
    // A missing end tag is supplied when an outer element's end arrives.
    while (!offen_.empty() && offen_.back().k->Name != q.lokal) schliessen();
    if (offen_.empty() || offen_.back().praefix != q.praefix) return false;
    schliessen();
    return true;
  }

  void schliessen() {
    namensraeume_.resize(bereiche_.back());
    bereiche_.pop_back();
    offen_.pop_back();
    // A second top-level element has no parent and is kept apart from the tree.
    aktuell_ = aktuell_ ? aktuell_->Eltern : nullptr;
  }

  // The URI a prefix stands for in the current scope; an undeclared prefix
  // stands for itself, and unprefixed attributes have no namespace.
  std::string namensraum(std::string_view praefix, bool element) const {
    if (praefix.empty() && !element) return {};
    for (auto it = namensraeume_.rbegin(); it != namensraeume_.rend(); ++it)
      if (it->first == praefix) return it->second;
    return std::string(praefix);
  }

  struct Offen {
    knoten* k;
    std::string_view praefix;
  };

  std::string_view s_;
  xmlDok& dok_;
  const std::map<std::string, std::string>& praefixe_;
  size_t gezaehlt_ = 0;  // line ends before this position are counted
  size_t zeile_ = 1;
  size_t zeilenbeginn_ = 0;
  size_t p_ = 0;
  knoten* aktuell_ = nullptr;
  std::vector<Offen> offen_;
  std::vector<std::pair<std::string, std::string>> namensraeume_;
  std::vector<size_t> bereiche_;
};

}  // namespace

std::map<std::string, std::string> praefixeLesen(std::string_view bytes) {
  static const RE2 Deklaration("xmlns:([A-Za-z0-9_.-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')");
  std::map<std::string, std::string> aus;
  re2::StringPiece rest(bytes.data(), std::min<size_t>(bytes.size(), 8192));
  std::string praefix, doppelt, einfach;
  while (RE2::FindAndConsume(&rest, Deklaration, &praefix, &doppelt, &einfach)) {
    aus.emplace(doppelt.empty() ? einfach : doppelt, praefix);  // the first prefix for a URI wins
  }
  return aus;
}

std::optional<xmlDok> xmlLesen(std::string_view bytes) {
  if (bytes.empty() || !IstUtf8(bytes)) return std::nullopt;
  xmlDok dok;
  const auto praefixe = praefixeLesen(bytes);
  Leser(bytes, dok, praefixe).lesen();
  if (!dok.wurzel) return std::nullopt;
  dok.zeilen = Zeilen(bytes);
  return dok;
}

std::optional<std::vector<schritt>> schritteLesen(std::string_view xpath) {
  static const RE2 Stueck(
      "(?:\\*:|[A-Za-z0-9_.-]+:)?(@?[A-Za-z0-9_.-]+(?::[A-Za-z0-9_.-]+)?)((?:\\[[^\\]]*\\])*)");
  static const RE2 Zahl("\\[(\\d+)\\]");
  const std::string_view pfad = text::getrimmt(xpath);
  if (!pfad.starts_with('/')) return std::nullopt;
  std::vector<std::string_view> stuecke;
  int tiefe = 0;
  size_t anfang = 1;
  for (size_t i = 1; i <= pfad.size(); ++i) {
    if (i == pfad.size() || (pfad[i] == '/' && tiefe == 0)) {
      stuecke.push_back(pfad.substr(anfang, i - anfang));
      anfang = i + 1;
    } else if (pfad[i] == '[') {
      ++tiefe;
    } else if (pfad[i] == ']') {
      --tiefe;
    }
  }
  std::vector<schritt> schritte;
  for (const auto s : stuecke) {
    std::string name, praedikate;
    if (!RE2::FullMatch(re2::StringPiece(s.data(), s.size()), Stueck, &name, &praedikate)) return std::nullopt;
    schritt st;
    if (name.starts_with('@')) {
      st.Attribut = true;
      name = name.substr(name.rfind(':') == std::string::npos ? 1 : name.rfind(':') + 1);
    }
    st.Name = std::move(name);
    re2::StringPiece rest(praedikate);
    std::string ziffern;
    while (RE2::FindAndConsume(&rest, Zahl, &ziffern)) {
      int n = 0;
      const auto [p, fehler] = std::from_chars(ziffern.data(), ziffern.data() + ziffern.size(), n);
      st.Index = fehler == std::errc() ? n : INT_MAX;  // no element has that many siblings
    }
    schritte.push_back(std::move(st));
  }
  return schritte;
}

std::optional<xmlDok::Treffer> xmlDok::aufloesen(std::string_view xpath) const {
  if (!wurzel) return std::nullopt;
  const auto schritte = schritteLesen(xpath);
  if (!schritte || schritte->empty() || (*schritte)[0].Attribut || (*schritte)[0].Name != wurzel->Name)
    return std::nullopt;
  Treffer t{wurzel, nullptr};
  for (size_t i = 1; i < schritte->size(); ++i) {
    const schritt& s = (*schritte)[i];
    if (s.Attribut) {
      for (const auto& a : t.Element->Attribute)
        if (a.Name == s.Name) {
          t.Attribut = &a;
          break;
        }
      return t;
    }
    const knoten* gefunden = nullptr;
    int zaehler = 0;
    const int ziel = std::max(s.Index, 1);
    for (const knoten* k : t.Element->Kinder)
      if (k->Name == s.Name && ++zaehler == ziel) {
        gefunden = k;
        break;
      }
    if (!gefunden) return t;
    t.Element = gefunden;
  }
  return t;
}

}  // namespace zelto::pruefbericht

#include "internal/exml/lesen.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/rechnung/kennungen.h"

namespace zelto::exml {
namespace {

std::optional<dezimal::Zahl> zahlAus(std::string_view text) {
  text = trimmen(text);
  if (text.empty()) return std::nullopt;
  // An XML decimal may end in its point ("100.") or start with it (".5",
  // "-.5"); the canonical form wants digits on both sides.
  std::string vollstaendig(text);
  if (vollstaendig.size() > 1 && vollstaendig.back() == '.') vollstaendig.pop_back();
  const size_t zeichen = vollstaendig[0] == '-' || vollstaendig[0] == '+' ? 1 : 0;
  if (vollstaendig.size() > zeichen + 1 && vollstaendig[zeichen] == '.') {
    vollstaendig = vollstaendig.substr(0, zeichen) + '0' + vollstaendig.substr(zeichen);
  }
  auto z = dezimal::Kanonisch(vollstaendig);
  if (!z) return std::nullopt;
  return std::move(*z);
}

// The canonical text of a plain decimal ([+-]digits[.digits], "100." and ".5"
// included) with at least n decimals, negated on request, written straight
// from its digits; nullopt where the value needs more than höchstens decimals
// or the text is not of that plain form: the exact arithmetic decides those.
// Agrees with zahlAus(text) → Neg → Text(n) wherever it answers.
std::optional<std::string> schnellText(std::string_view text, int n, bool negieren, int hoechstens = 12) {
  std::size_t i = 0;
  bool negativ = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negativ = text[0] == '-';
    i = 1;
  }
  const std::size_t ganzVon = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t ganzBis = i;
  std::size_t bruchVon = i, bruchBis = i;
  if (i < text.size() && text[i] == '.') {
    bruchVon = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    bruchBis = i;
  }
  if (i != text.size() || (ganzBis == ganzVon && bruchBis == bruchVon)) return std::nullopt;
  std::string_view ganz = text.substr(ganzVon, ganzBis - ganzVon);
  std::string_view bruch = text.substr(bruchVon, bruchBis - bruchVon);
  while (!ganz.empty() && ganz.front() == '0') ganz.remove_prefix(1);
  while (!bruch.empty() && bruch.back() == '0') bruch.remove_suffix(1);
  if (bruch.size() > static_cast<std::size_t>(hoechstens)) return std::nullopt;
  const std::size_t stellen = std::max(bruch.size(), static_cast<std::size_t>(std::max(n, 0)));
  std::string aus;
  aus.reserve(ganz.size() + stellen + 3);
  if (negativ != negieren && !(ganz.empty() && bruch.empty())) aus.push_back('-');
  if (ganz.empty()) aus.push_back('0');
  else aus.append(ganz);
  if (stellen > 0) {
    aus.push_back('.');
    aus.append(bruch);
    aus.append(stellen - bruch.size(), '0');
  }
  return aus;
}

// Characters (code points) of UTF-8 text: the tree reader only hands out valid UTF-8.
std::vector<std::size_t> zeichenAnfaenge(std::string_view s) {
  std::vector<std::size_t> anfaenge;
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) anfaenge.push_back(i);
  return anfaenge;
}

struct Einheit {
  std::string_view code, wort;
};
constexpr std::array<Einheit, 22> Einheiten{{
    {"C62", "Stk."},  {"H87", "Stk."},    {"XPP", "Stk."},   {"EA", "Stk."},
    {"HUR", "Std."},  {"MIN", "Min."},    {"DAY", "Tag"},    {"WEE", "Woche"},
    {"MON", "Monat"}, {"ANN", "Jahr"},    {"XBX", "Karton"}, {"KGM", "kg"},
    {"GRM", "g"},     {"MTR", "m"},       {"MTK", "m²"},     {"MTQ", "m³"},
    {"LTR", "l"},     {"KMT", "km"},      {"SET", "Satz"},   {"LS", "pauschal"},
    {"PR", "Paar"},   {"XPK", "Packung"},
}};

}  // namespace

Ergebnis<Leseergebnis> Lesen(std::string_view xml, const Grenzen& grenzen) {
  auto baum = baumLesen(xml, grenzen);
  if (!baum) return Fehlschlag(Fehlerf("XML nicht lesbar: %w", baum.error()));
  const std::string_view wurzel = baum->name;
  if (wurzel == "CrossIndustryInvoice") return ciiLesen(*baum);
  if (wurzel == "Invoice" || wurzel == "CreditNote") return ublLesen(*baum);
  return Fehlschlag(ErrKeineERechnung);
}

Belegart artAusTypcode(std::string_view code) {
  auto in = [&](std::initializer_list<std::string_view> liste) {
    for (auto c : liste)
      if (c == code) return true;
    return false;
  };
  if (code.empty() || in({"380", "326", "751", "875", "876", "877"})) return {"rechnung", ""};
  if (in({"381", "261", "262", "396", "532"}))
    return {"korrektur",
            "Belegart 381 (Gutschrift/Rechnungskorrektur) – Beträge im Modell mit negativem Vorzeichen."};
  if (code == "384") return {"korrektur", ""};
  if (in({"389", "527"}))
    return {"gutschrift", "Belegart 389: Abrechnung durch den Leistungsempfänger (Gutschrift)."};
  if (in({"386", "393", "394", "575", "623", "780"})) return {"anzahlung", ""};
  return {"rechnung", Format("Unbekannte Belegart %s – als Rechnung gelesen, bitte prüfen.", code)};
}

std::string betrag(std::string_view text, bool umkehr) {
  if (auto s = schnellText(trimmen(text), 2, umkehr)) return std::move(*s);
  auto z = zahlAus(text);
  if (!z) return "";
  return (umkehr ? z->Neg() : *z).Text(2);
}

std::string menge(std::string_view text, bool umkehr) {
  if (auto s = schnellText(trimmen(text), 0, umkehr)) return std::move(*s);
  auto z = zahlAus(text);
  if (!z) return "";
  return (umkehr ? z->Neg() : *z).Text(0);
}

std::string satz(std::string_view text) {
  if (auto s = schnellText(trimmen(text), 0, false)) return std::move(*s);
  auto z = zahlAus(text);
  return z ? z->Text(0) : "";
}

std::string datum102(std::string_view text) {
  text = trimmen(text);
  auto anfaenge = zeichenAnfaenge(text);
  auto teil = [&](std::size_t von, std::size_t bis) {
    std::size_t ende = bis < anfaenge.size() ? anfaenge[bis] : text.size();
    return text.substr(anfaenge[von], ende - anfaenge[von]);
  };
  if (anfaenge.size() == 8) {
    std::string s(teil(0, 4));
    s += '-';
    s += teil(4, 6);
    s += '-';
    s += teil(6, 8);
    return s;
  }
  if (anfaenge.size() > 9 && text[anfaenge[4]] == '-') return std::string(teil(0, 10));
  return std::string(text);
}

std::string einzelpreis(std::string_view preis, std::string_view basismenge) {
  // Without a base quantity other than 1 the price stands as written, at most six decimals.
  if (basismenge = trimmen(basismenge); basismenge.empty() || schnellText(basismenge, 0, false) == "1") {
    if (auto s = schnellText(trimmen(preis), 2, false, 6)) return std::move(*s);
  }
  auto p = zahlAus(preis);
  if (!p) return "";
  dezimal::Zahl wert = *p;
  if (auto b = zahlAus(basismenge); b && !b->IstNull()) wert = p->Durch(*b).first;
  return wert.Runden(6).Text(2);
}

std::string einheit(std::string_view code) {
  code = trimmen(code);
  if (code.size() <= 3) {
    std::string gross(code);
    for (char& c : gross)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const auto& e : Einheiten)
      if (e.code == gross) return std::string(e.wort);
  }
  return std::string(code);
}

std::string nullWenn(std::string_view text) {
  text = trimmen(text);
  return text.empty() ? "0" : std::string(text);
}

void kaeuferreferenz(rechnung::Daten& d, std::string_view referenz) {
  referenz = trimmen(referenz);
  if (referenz.empty()) return;
  if (rechnung::LeitwegGueltig(referenz)) {
    d.leitwegId = rechnung::LeitwegNormal(referenz);
    d.oeffentlich = true;
  } else {
    d.kaeuferreferenz = std::string(referenz);
  }
}

}  // namespace zelto::exml

namespace zelto::exml::intern {

std::string nachlassSumme(std::string_view nachlaesse, std::string_view zuschlaege, bool umkehr) {
  if (trimmen(nachlaesse).empty() && trimmen(zuschlaege).empty()) return "";
  auto wert = [](std::string_view s) {
    auto z = zahlAus(nullWenn(s));
    return z ? *z : dezimal::Zahl();
  };
  dezimal::Zahl summe = wert(nachlaesse).Minus(wert(zuschlaege));
  return (umkehr ? summe.Neg() : summe).Text(2);
}

std::string beschreibung(std::string_view name, std::string_view text) {
  name = trimmen(name);
  text = trimmen(text);
  if (text.empty() || text == name) return std::string(name);
  std::string s(name);
  s += '\n';
  s += text;
  return std::string(trimmen(s));
}

std::string mitLeerzeichen(std::string_view a, std::string_view b) {
  std::string s(a);
  s += ' ';
  s += b;
  return std::string(trimmen(s));
}

std::string ohneLeerzeichen(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

}  // namespace zelto::exml::intern

#include "internal/exml/lesen.h"

#include <algorithm>
#include <array>
#include <chrono>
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

// A code becomes a word only where the word is written back as that same
// code: "one" (C62), "each" (EA), "piece" (XPP), "box" (XBX) and "packet"
// (XPK) keep their codes, since their words would come back as other units.
struct Einheit {
  std::string_view code, wort;
};
constexpr std::array<Einheit, 17> Einheiten{{
    {"H87", "Stk."}, {"HUR", "Std."}, {"MIN", "Min."}, {"DAY", "Tag"},  {"WEE", "Woche"},
    {"MON", "Monat"}, {"ANN", "Jahr"}, {"KGM", "kg"},  {"GRM", "g"},    {"MTR", "m"},
    {"MTK", "m²"},   {"MTQ", "m³"},   {"LTR", "l"},    {"KMT", "km"},   {"SET", "Satz"},
    {"LS", "pauschal"}, {"PR", "Paar"},
}};

// A cash discount line of the payment terms as XRechnung writes it, without
// a base amount (the record holds percentage and date only):
// "#SKONTO#TAGE=" digits "#PROZENT=" digits "." two digits "#".
bool skontoZeile(std::string_view z, std::string_view& tage, std::string_view& prozent) {
  auto ziffern = [&](std::size_t von) {
    std::size_t i = von;
    while (i < z.size() && z[i] >= '0' && z[i] <= '9') ++i;
    return i - von;
  };
  constexpr std::string_view A = "#SKONTO#TAGE=", B = "#PROZENT=";
  if (!z.starts_with(A)) return false;
  std::size_t n = ziffern(A.size());
  if (n == 0 || n > 4) return false;
  tage = z.substr(A.size(), n);
  std::size_t p = A.size() + n;
  if (z.substr(p, B.size()) != B) return false;
  p += B.size();
  std::size_t ganz = ziffern(p);
  if (ganz == 0 || p + ganz + 4 != z.size() || z[p + ganz] != '.' || ziffern(p + ganz + 1) != 2 || z.back() != '#')
    return false;
  prozent = z.substr(p, ganz + 3);
  return true;
}

// A date yyyy-mm-dd moved by whole days; "" when it cannot be read.
std::string tageSpaeter(std::string_view datum, int tage) {
  int j = 0;
  unsigned m = 0, t = 0;
  if (datum.size() != 10 || datum[4] != '-' || datum[7] != '-') return "";
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (datum[i] < '0' || datum[i] > '9') return "";
  j = std::stoi(std::string(datum.substr(0, 4)));
  m = static_cast<unsigned>(std::stoi(std::string(datum.substr(5, 2))));
  t = static_cast<unsigned>(std::stoi(std::string(datum.substr(8, 2))));
  std::chrono::year_month_day ymd{std::chrono::year{j}, std::chrono::month{m}, std::chrono::day{t}};
  if (!ymd.ok()) return "";
  std::chrono::year_month_day neu{std::chrono::sys_days(ymd) + std::chrono::days{tage}};
  auto zwei = [](unsigned x) { return std::string(1, static_cast<char>('0' + x / 10)) + static_cast<char>('0' + x % 10); };
  int jahr = static_cast<int>(neu.year());
  if (jahr < 1000 || jahr > 9999) return "";
  return std::to_string(jahr) + "-" + zwei(static_cast<unsigned>(neu.month())) + "-" +
         zwei(static_cast<unsigned>(neu.day()));
}

}  // namespace

Ergebnis<Leseergebnis> Lesen(std::string_view xml, const Grenzen& grenzen) {
  auto baum = baumLesen(xml, grenzen);
  if (!baum) return Fehlschlag(Fehlerf("XML nicht lesbar: %w", baum.error()));
  const std::string_view wurzel = baum->name;
  if (wurzel == "CrossIndustryInvoice") return ciiLesen(*baum);
  if (wurzel == "Invoice" || wurzel == "CreditNote") {
    // Other documents have an "Invoice" root too (drafts of other syntaxes):
    // read as UBL they would give an empty invoice that passes for a readable
    // one. A root without a namespace is still taken as UBL.
    const std::string ns = wurzelNamensraum(xml);
    if (ns.empty() || ns == UblNamensraum + std::string(wurzel) + "-2") return ublLesen(*baum);
  }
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
  if (code == "386") return {"anzahlung", ""};
  // Factored, lease, insurer's, forwarder's and freight invoices are invoices.
  if (in({"393", "394", "575", "623", "780"})) return {"rechnung", ""};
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

void skonto(rechnung::Daten& d) {
  if (!trimmen(d.zahlung.skonto.prozent).empty()) return;
  std::string_view rest = d.zahlung.bedingungen;
  std::size_t anfang = 0;
  while (anfang <= rest.size()) {
    std::size_t ende = rest.find('\n', anfang);
    if (ende == std::string_view::npos) ende = rest.size();
    std::string_view zeile = trimmen(rest.substr(anfang, ende - anfang));
    std::string_view tage, prozent;
    if (skontoZeile(zeile, tage, prozent)) {
      std::string bis = tageSpaeter(trimmen(d.datum), std::stoi(std::string(tage)));
      if (bis.empty()) return;
      d.zahlung.skonto.prozent = satz(prozent);
      d.zahlung.skonto.bis = std::move(bis);
      std::string ohne(rest.substr(0, anfang));
      if (ende < rest.size()) ohne += rest.substr(ende + 1);
      d.zahlung.bedingungen = std::string(trimmen(ohne));
      return;
    }
    anfang = ende + 1;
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

namespace {

// The seller's item number a line of a name carries ("Art.-Nr.: TB100A4",
// "Unsere Art.-Nr. TB100A4", "Art-Nr-Lieferant ZS9997"), or "".
std::string artikelnummerDerZeile(std::string_view zeile) {
  std::string klein;
  for (char c : zeile) klein += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  std::string_view rest = klein;
  size_t versatz = 0;
  if (rest.starts_with("unsere ")) versatz = 7;
  static constexpr std::string_view Marken[] = {"art-nr-lieferant", "artikelnummer", "artikel-nr.", "artikel-nr",
                                                "art.-nr.", "art.-nr", "art.nr.", "art. nr.", "art-nr.", "art-nr",
                                                "artnr."};
  for (std::string_view m : Marken) {
    if (!rest.substr(versatz).starts_with(m)) continue;
    std::string_view wert = zeile.substr(versatz + m.size());
    wert = trimmen(wert);
    if (wert.starts_with(':')) wert = trimmen(wert.substr(1));
    if (wert.empty() || wert.find_first_of(" \t") != std::string_view::npos) return "";
    return std::string(wert);
  }
  return "";
}

}  // namespace

std::string artikelname(std::string_view name, std::string& artikel) {
  std::string aus;
  size_t anfang = 0;
  while (anfang <= name.size()) {
    size_t ende = name.find('\n', anfang);
    if (ende == std::string_view::npos) ende = name.size();
    std::string_view zeile = trimmen(name.substr(anfang, ende - anfang));
    anfang = ende + 1;
    if (zeile.empty()) continue;
    // A line that only repeats or carries the seller's item number goes
    // there; any other identifier has no place in the record and stays.
    if (std::string nummer = artikelnummerDerZeile(zeile); !nummer.empty()) {
      if (artikel.empty()) artikel = nummer;
      if (artikel == nummer) continue;
    }
    if (!aus.empty()) aus += ' ';
    aus += zeile;
  }
  return aus;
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

bool istEmail(std::string_view s) {
  auto at = s.find('@');
  if (at == 0 || at == std::string_view::npos || s.find('@', at + 1) != std::string_view::npos) return false;
  std::string_view domain = s.substr(at + 1);
  auto punkt = domain.find('.');
  if (punkt == 0 || punkt == std::string_view::npos || domain.back() == '.') return false;
  for (char c : s)
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
  return true;
}

std::string ohneLeerzeichen(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != ' ') r += c;
  return r;
}

void kennungenSetzen(rechnung::Beteiligter& b, const std::vector<rechnung::Kennung>& kennungen) {
  std::vector<rechnung::Kennung> gesehen;
  for (const auto& k : kennungen) {
    rechnung::Kennung x{std::string(trimmen(k.wert)), std::string(trimmen(k.schema))};
    if (x.wert.empty() || std::find(gesehen.begin(), gesehen.end(), x) != gesehen.end()) continue;
    gesehen.push_back(x);
    if (gesehen.size() == 1) {
      b.kennung = x.wert;
      b.kennungSchema = x.schema;
    } else {
      b.weitereKennungen.push_back(std::move(x));
    }
  }
}

void kontoSetzen(rechnung::Zahlung& z, std::string_view iban, std::string_view bic, std::string_view inhaber) {
  if (trimmen(iban).empty()) return;
  if (z.iban.empty()) {
    z.iban = iban;
    z.bic = bic;
    z.kontoinhaber = inhaber;
    return;
  }
  auto gleich = [&](std::string_view x) { return ohneLeerzeichen(x) == ohneLeerzeichen(iban); };
  if (gleich(z.iban)) return;
  for (const auto& k : z.weitereKonten)
    if (gleich(k.iban)) return;
  z.weitereKonten.push_back({std::string(iban), std::string(bic), std::string(inhaber)});
}

}  // namespace zelto::exml::intern

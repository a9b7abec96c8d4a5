// Reading the AI's answer: prose around the JSON, several objects in a row,
// a wrapped invoice, positions as arrays and amounts as printed are all
// repaired; each repair is noted in the remarks, and the result is checked.
#include <re2/re2.h>

#include <charconv>
#include <cmath>

#include "internal/basis/format.h"
#include "internal/deepscan/deepscan.h"
#include "internal/dezimal/zahl.h"
#include "internal/rechnung/pruefung.h"
#include "internal/rechnung/text.h"

namespace zelto::deepscan {

namespace {

// The keys by which rechnungsObjekt tells an invoice from a wrapper around it.
const char* const Rechnungsschluessel[] = {"positionen", "nummer", "datum", "verkaeufer", "kaeufer", "summen", "steuern"};

std::string trim(std::string_view s) {
  auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return {};
  auto b = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(a, b - a + 1));
}

// Where the JSON value that starts at `p` ends; npos when it does not end.
// Only the brackets outside strings are followed; the parser judges the rest.
size_t wertEnde(std::string_view s, size_t p) {
  // An opening bracket must stand at `p`; its partner brings the depth back to 0. For {"a":[1]}
  // the depth goes 1, 2, 1, 0 and the result is 9, one past the end.
  int tiefe = 0;
  bool inText = false;
  for (size_t i = p; i < s.size(); ++i) {
    char c = s[i];
    if (inText) {
      // Skips the escaped character, so that an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inText = false;
      continue;
    }
    if (c == '"') inText = true;
    else if (c == '{' || c == '[') ++tiefe;
    else if (c == '}' || c == ']') {
      if (--tiefe == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

// The first characters of the answer, for the message.
std::string anfang(std::string_view s, size_t n) {
  size_t i = 0, zeichen = 0;
  while (i < s.size() && zeichen < n) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length; a sequence that breaks off can push `i` past the end, hence
    // the min below.
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++zeichen;
  }
  return std::string(s.substr(0, std::min(i, s.size())));
}

// Reads the objects that follow one another from the first brace on. Blanks, line ends and commas
// may stand between them; other text ends the search. On success the list holds at least one
// value, which Auswerten relies on.
Ergebnis<std::vector<Json>> jsonObjekte(std::string_view antwort) {
  auto p = antwort.find('{');
  if (p == std::string_view::npos) {
    if (trim(antwort).empty()) return Fehlschlag("leere Antwort");
    return Fehlschlag(Format("kein JSON-Objekt in der Antwort (Anfang: %q)", anfang(antwort, 120)));
  }
  std::vector<Json> werte;
  while (p < antwort.size() && antwort[p] == '{') {
    auto ende = wertEnde(antwort, p);
    // A value without an end goes to the parser with all that follows, so that the parser's
    // message explains the failure.
    auto stueck = antwort.substr(p, ende == std::string_view::npos ? std::string_view::npos : ende - p);
    auto j = JsonLesen(stueck, "");
    if (!j) {
      // Broken text after a good object is dropped; only the first object has to parse.
      if (!werte.empty()) break;
      return Fehlschlag(j.error());
    }
    werte.push_back(std::move(*j));
    if (ende == std::string_view::npos) break;
    p = ende;
    while (p < antwort.size() && (antwort[p] == ' ' || antwort[p] == '\t' || antwort[p] == '\r' ||
                                  antwort[p] == '\n' || antwort[p] == ','))
      ++p;
  }
  return werte;
}

// Counts the keys that are present, whatever their value, null included.
int schluesselZahl(const Json& o) {
  int n = 0;
  for (const char* k : Rechnungsschluessel) n += o.contains(k) ? 1 : 0;
  return n;
}

// Parents are visited before their children and a tie keeps the earlier find, so a wrapper wins
// over a child with the same count. Arrays use up a level of the depth limit too.
void besuchen(const Json& j, int tiefe, const Json*& bestes, int& beste) {
  if (tiefe > 6) return;
  if (j.is_object()) {
    int n = schluesselZahl(j);
    if (n > beste) beste = n, bestes = &j;
    for (const auto& [_, w] : j.items()) besuchen(w, tiefe + 1, bestes, beste);
  } else if (j.is_array()) {
    for (const auto& w : j) besuchen(w, tiefe + 1, bestes, beste);
  }
}

Json rechnungsObjekt(const Json& j) {
  if (!j.is_object()) return j;
  int oben = schluesselZahl(j);
  // Three keys at the top settle it, even if a nested object has more.
  if (oben >= 3) return j;
  const Json* bestes = nullptr;
  int beste = -1;
  besuchen(j, 0, bestes, beste);
  // The walk includes `j` itself, so a nested object must beat it strictly. With "nummer" and
  // "datum" inside "rechnung" it is 2 against 0, and the inner object is taken.
  if (!bestes || beste <= oben) return j;
  Json neu = *bestes;
  // The wrapper's doubts and remarks are carried over unless the inner object brings its own.
  for (const char* k : {"unsicher", "anmerkungen"})
    if (!neu.contains(k) && j.contains(k)) neu[k] = j[k];
  std::string vorher = neu.contains("anmerkungen") && neu["anmerkungen"].is_string() ? neu["anmerkungen"].get<std::string>() : "";
  neu["anmerkungen"] = trim("[Zelto: Daten waren in der Antwort verpackt.] " + vorher);
  return neu;
}

// A JSON number in its shortest form that reads back to the same double,
// in exponent form from 1e+06 on and below 1e-04.
std::string zahlText(double d) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string wiss(buf, r.ptr);
  auto e = wiss.find('e');
  // 1234.5 is first written as "1.2345e+03", so the exponent is 3 and the result "1234.5"; 1000000
  // stays "1e+06".
  int exp = e == std::string::npos ? 0 : std::stoi(wiss.substr(e + 1));
  if (d != 0 && (exp < -4 || exp >= 6)) return wiss;
  r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string textForm(const Json& w) {
  if (w.is_null()) return "";
  if (w.is_string()) return w.get<std::string>();
  if (w.is_boolean()) return w.get<bool>() ? "true" : "false";
  if (w.is_number()) return zahlText(w.get<double>());
  // An array or object in a cell becomes its JSON text; invalid UTF-8 is replaced, where dump
  // would throw by default.
  return w.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Turns positions given as arrays into objects, cell by cell in the order of Felder. Positions
// that are objects already stay as they are and get no default values.
Json positionenAufloesen(const Json& j) {
  if (!j.is_object() || !j.contains("positionen") || !j["positionen"].is_array()) return j;
  static const char* const Felder[] = {"nr",          "beschreibung", "menge",    "einheit",      "einzelpreis",
                                       "netto",       "steuersatz",   "kategorie", "rabattProzent"};
  const Json* standard = j.contains("standard") && j["standard"].is_object() ? &j["standard"] : nullptr;
  Json neu = j;
  bool umgewandelt = false;
  for (auto& el : neu["positionen"]) {
    if (!el.is_array()) continue;
    Json o = Json::object();
    // Absent cells become "" and surplus ones are ignored; the 9 must match the length of Felder.
    // A row of five cells fills "nr" to "einzelpreis" and leaves four fields empty.
    for (size_t i = 0; i < 9; ++i) o[Felder[i]] = i < el.size() ? textForm(el[i]) : "";
    // An empty cell takes the common value of the answer: 19 under "standard" becomes "19".
    for (const char* k : {"steuersatz", "kategorie"})
      if (o[k].get<std::string>().empty() && standard && standard->contains(k)) o[k] = textForm((*standard)[k]);
    el = std::move(o);
    umgewandelt = true;
  }
  return umgewandelt ? neu : j;
}

struct kiDaten {
  rechnung::Daten daten;
  std::vector<std::string> unsicher;
  std::string anmerkungen;
};

Ergebnis<kiDaten> lesen(const Json& j) {
  if (!j.is_object()) return Fehlschlag("kein Objekt");
  auto d = rechnung::DatenAusJson(j);
  if (!d) return Fehlschlag(d.error());
  kiDaten k{std::move(*d), {}, {}};
  // get throws when the type does not fit; here that becomes an ordinary error, which Auswerten
  // reports with the number of the part.
  try {
    if (j.contains("unsicher") && !j["unsicher"].is_null()) k.unsicher = j["unsicher"].get<std::vector<std::string>>();
    if (j.contains("anmerkungen") && !j["anmerkungen"].is_null()) k.anmerkungen = j["anmerkungen"].get<std::string>();
  } catch (const std::exception& e) {
    return Fehlschlag(e.what());
  }
  return k;
}

// Rewrites an amount in place with at least `stellen` decimals. Text that neither reader accepts
// stays as it was, so that the check still sees it.
void kanonisch(std::string& wert, int stellen) {
  std::string t = trim(wert);
  if (t.empty()) return;
  // A dot is read as the decimal point where possible: "2.500" gives "2.5", while "1.234,50" still
  // comes out as "1234.50".
  auto z = dezimal::Kanonisch(t);
  if (!z) z = dezimal::Lesen(t);
  if (z) wert = z->Text(stellen);
}

void plzOrt(rechnung::Beteiligter& b) {
  static const RE2 re(R"(^(\d{4,5})\s+(\S.*)$)");
  std::string plz, ort;
  if (trim(b.plz).empty() && RE2::FullMatch(trim(b.ort), re, &plz, &ort)) b.plz = plz, b.ort = ort;
}

void fuellen(rechnung::Beteiligter& a, const rechnung::Beteiligter& l, const std::string& partei,
             std::vector<std::string>& notizen) {
  auto feld = [&](std::string& ziel, const std::string& quelle, const char* name) {
    // The AI's value has priority; the local one just fills a gap and is noted.
    if (trim(ziel).empty() && !trim(quelle).empty()) {
      ziel = quelle;
      notizen.push_back(partei + " " + name);
    }
  };
  feld(a.name, l.name, "Name");
  feld(a.strasse, l.strasse, "Straße");
  feld(a.plz, l.plz, "PLZ");
  feld(a.ort, l.ort, "Ort");
  feld(a.ustIdNr, l.ustIdNr, "USt-IdNr.");
  feld(a.steuernummer, l.steuernummer, "Steuernummer");
  feld(a.email, l.email, "E-Mail");
  feld(a.telefon, l.telefon, "Telefon");
}

}  // namespace

// The order matters: the objects are read and merged, addresses split, gaps filled and amounts
// normalised before the check, so that the findings refer to the values returned.
Ergebnis<Auswertung> Auswerten(std::string_view antwort, const rechnung::Daten& lokal, bool fuellenAn) {
  auto werte = jsonObjekte(antwort);
  if (!werte) return Fehlschlag(Fehlerf("Antwort ist kein gültiges JSON: %w", werte.error()));
  std::vector<kiDaten> objekte;
  const auto anzahl = static_cast<int>(werte->size());
  for (int i = 0; i < anzahl; ++i) {
    // Unwrapping comes first, because positionenAufloesen looks for "positionen" at the top level
    // only.
    Json j = positionenAufloesen(rechnungsObjekt((*werte)[static_cast<size_t>(i)]));
    auto k = lesen(j);
    if (!k) return Fehlschlag(Fehlerf("Antwort ist kein gültiges JSON (Teil %d von %d): %w", i + 1, anzahl, k.error()));
    objekte.push_back(std::move(*k));
  }
  kiDaten basis = std::move(objekte[0]);
  auto& d = basis.daten;
  for (size_t i = 1; i < objekte.size(); ++i) {
    auto& o = objekte[i];
    d.positionen.insert(d.positionen.end(), o.daten.positionen.begin(), o.daten.positionen.end());
    d.nachlaesse.insert(d.nachlaesse.end(), o.daten.nachlaesse.begin(), o.daten.nachlaesse.end());
    d.hinweise.insert(d.hinweise.end(), o.daten.hinweise.begin(), o.daten.hinweise.end());
    basis.unsicher.insert(basis.unsicher.end(), o.unsicher.begin(), o.unsicher.end());
    // Taxes and totals are replaced, not added up: the last object that has them wins.
    if (!o.daten.steuern.empty()) d.steuern = o.daten.steuern;
    if (!o.daten.summen.brutto.empty()) d.summen = o.daten.summen;
    if (!o.anmerkungen.empty()) basis.anmerkungen = trim(basis.anmerkungen + " " + o.anmerkungen);
  }
  if (objekte.size() > 1)
    basis.anmerkungen =
        trim(Format("[Zelto: Antwort bestand aus %d JSON-Objekten, zusammengeführt.] %s", anzahl, basis.anmerkungen));

  // Must run before the gaps are filled: a local postcode put in first would keep "39104
  // Magdeburg" from being split.
  plzOrt(d.verkaeufer);
  plzOrt(d.kaeufer);

  if (fuellenAn) {
    std::vector<std::string> notizen;
    fuellen(d.verkaeufer, lokal.verkaeufer, "Verkäufer", notizen);
    fuellen(d.kaeufer, lokal.kaeufer, "Käufer", notizen);
    if (trim(d.zahlung.iban).empty() && !trim(lokal.zahlung.iban).empty()) {
      d.zahlung.iban = lokal.zahlung.iban;
      notizen.push_back("IBAN");
    }
    if (!notizen.empty()) {
      std::string liste;
      for (const auto& n : notizen) liste += (liste.empty() ? "" : ", ") + n;
      basis.anmerkungen = trim("[Zelto: aus lokaler Erkennung ergänzt: " + liste + "] " + basis.anmerkungen);
    }
  }

  for (auto& p : d.positionen) {
    kanonisch(p.einzelpreis, 2);
    kanonisch(p.netto, 2);
    kanonisch(p.menge, 0);
  }
  for (auto& s : d.steuern) {
    kanonisch(s.basis, 2);
    kanonisch(s.betrag, 2);
  }
  for (auto* w : {&d.summen.positionen, &d.summen.nachlaesse, &d.summen.netto, &d.summen.steuer, &d.summen.brutto,
                  &d.summen.gezahlt, &d.summen.zahlbetrag})
    kanonisch(*w, 2);
  for (auto& n : d.nachlaesse) kanonisch(n.betrag, 2);
  kanonisch(d.zahlung.skonto.betrag, 2);
  kanonisch(d.zahlung.skonto.zahlbetrag, 2);
  kanonisch(d.zahlung.skonto.prozent, 0);
  // kanonisch leaves an empty amount empty, so the default is set here, before the check.
  if (d.summen.gezahlt.empty()) d.summen.gezahlt = "0.00";

  Auswertung a;
  a.befunde = rechnung::Pruefen(d);
  // Findings of other levels stay in the list without being counted.
  for (const auto& b : a.befunde) {
    if (b.stufe == rechnung::StufeFehler) ++a.fehler;
    else if (b.stufe == rechnung::StufeWarnung) ++a.warnungen;
  }
  a.daten = std::move(d);
  a.unsicher = std::move(basis.unsicher);
  a.anmerkungen = std::move(basis.anmerkungen);
  return a;
}

}  // namespace zelto::deepscan

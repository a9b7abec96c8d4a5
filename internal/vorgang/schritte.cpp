// The shared steps of every draft-changing operation and the JSON of drafts.
#include <algorithm>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/rechnung/kennungen.h"
#include "internal/vorgang/entwurf.h"
#include "internal/vorgang/text.h"

namespace zelto::vorgang {

namespace {

// 200 code points, then " …": long texts stay readable in the audit log.
std::string gekuerzt(const std::string& s) {
  // ErsteZeichen returns a prefix of s, so an equal byte size means nothing was cut and the text
  // goes out without the ellipsis.
  std::string k = text::ErsteZeichen(s, 200);
  if (k.size() == s.size()) return s;
  return k + " …";
}

// Recurses depth first and writes one entry for each leaf, keyed by its dotted path with array
// indexes as parts: {"a":[{"b":"x"}]} gives "a.0.b" = "x". Empty strings, false and null write
// nothing, so such a field looks the same as one that is absent; the number 0 is kept as "0".
void flachLaufen(const Json& j, const std::string& pfad, std::map<std::string, std::string>& aus) {
  auto weiter = [&](const std::string& teil) { return pfad.empty() ? teil : pfad + "." + teil; };
  switch (j.type()) {
    case Json::value_t::object:
      for (auto it = j.begin(); it != j.end(); ++it) flachLaufen(it.value(), weiter(it.key()), aus);
      break;
    case Json::value_t::array:
      for (size_t i = 0; i < j.size(); ++i) flachLaufen(j[i], weiter(std::to_string(i)), aus);
      break;
    case Json::value_t::string:
      if (!j.get_ref<const std::string&>().empty()) aus[pfad] = j.get<std::string>();
      break;
    case Json::value_t::boolean:
      if (j.get<bool>()) aus[pfad] = "ja";
      break;
    case Json::value_t::null:
    case Json::value_t::discarded:
      break;
    default:
      aus[pfad] = j.dump();
  }
}

// Joining the words drops white space inside the text as well as at its ends: "DE 123 456" becomes
// "DE123456".
std::string ohneLeerraum(std::string_view s) {
  std::string aus;
  for (const std::string& w : text::Woerter(s)) aus += w;
  return aus;
}

// Whole cents of a total; none when the text is empty or no canonical number.
std::optional<int64_t> cent(const std::string& s) {
  if (s.empty()) return std::nullopt;
  auto z = dezimal::Kanonisch(s);
  if (!z) return std::nullopt;
  auto c = z->Cent();
  if (!c) return std::nullopt;
  return *c;
}

}  // namespace

Json ZuJson(const Erkennungslauf& l) {
  Json j{{"id", l.ID},
         {"zeitpunkt", l.Zeitpunkt},
         {"quelle", l.Quelle},
         {"regelversion", l.Regelversion},
         {"programmversion", l.Programmversion},
         {"seiten", l.Seiten}};
  if (!l.XmlName.empty()) j["xmlName"] = l.XmlName;
  if (!l.XmlProfil.empty()) j["xmlProfil"] = l.XmlProfil;
  if (!l.XmlSyntax.empty()) j["xmlSyntax"] = l.XmlSyntax;
  // The array is set even without hints, unlike the XML keys above, which are left out when empty.
  Json hinweise = Json::array();
  for (const auto& h : l.Hinweise) hinweise.push_back(h);
  j["hinweise"] = std::move(hinweise);
  return j;
}

Json ZuJson(const Entwurf& e) {
  Json j{{"vorgangId", e.VorgangID},
         {"daten", rechnung::ZuJson(e.Daten)},
         {"felder", rechnung::ZuJson(e.Felder)},
         {"befunde", rechnung::ZuJson(e.Befunde)},
         {"version", e.Version},
         {"geaendert", e.Geaendert}};
  // A null here becomes an empty container, so both keys keep one JSON type whatever the draft
  // holds.
  if (j["felder"].is_null()) j["felder"] = Json::object();
  if (j["befunde"].is_null()) j["befunde"] = Json::array();
  if (e.Erkennung) j["erkennung"] = ZuJson(*e.Erkennung);
  return j;
}

std::string feldSchluessel(std::string_view pfad) { return rechnung::StatusSchluessel(pfad); }

// Works on its own copy of the record and touches just the fields named here. The VAT numbers lose
// inner white space too, while the BIC is trimmed at its ends only.
rechnung::Daten normalisieren(rechnung::Daten d) {
  d.nummer = text::Getrimmt(d.nummer);
  d.datum = text::Getrimmt(d.datum);
  d.bezug = text::Getrimmt(d.bezug);
  d.waehrung = text::Gross(text::Getrimmt(d.waehrung));
  d.zahlung.bic = text::Gross(text::Getrimmt(d.zahlung.bic));
  d.zahlung.iban = rechnung::IBANNormal(d.zahlung.iban);
  d.verkaeufer.ustIdNr = text::Gross(ohneLeerraum(d.verkaeufer.ustIdNr));
  d.kaeufer.ustIdNr = text::Gross(ohneLeerraum(d.kaeufer.ustIdNr));
  return d;
}

std::map<std::string, std::string> flach(const rechnung::Daten& d) {
  std::map<std::string, std::string> aus;
  flachLaufen(rechnung::ZuJson(d), "", aus);
  return aus;
}

// Compares the flattened records, so filling an empty field counts as a new path with an empty old
// value. With old {a=1, b=2} and new {b=3, c=4} the result is a: "1" to "", b: "2" to "3", c: ""
// to "4".
std::map<std::string, Aenderung> Unterschiede(const rechnung::Daten& alt, const rechnung::Daten& neu) {
  auto a = flach(alt), n = flach(neu);
  std::map<std::string, Aenderung> aus;
  // Both maps are sorted: one merge walk finds changed, removed and new paths.
  auto ia = a.begin(), in = n.begin();
  while (ia != a.end() || in != n.end()) {
    // The end tests stand before the key comparison because an iterator at its end must not be
    // dereferenced.
    if (in == n.end() || (ia != a.end() && ia->first < in->first)) {
      aus[ia->first] = {gekuerzt(ia->second), ""};
      ++ia;
    } else if (ia == a.end() || in->first < ia->first) {
      aus[in->first] = {"", gekuerzt(in->second)};
      ++in;
    } else {
      // The full values are compared and only then shortened: a change after code point 200 is
      // still reported, even if both shortened texts read the same.
      if (ia->second != in->second) aus[ia->first] = {gekuerzt(ia->second), gekuerzt(in->second)};
      ++ia;
      ++in;
    }
  }
  return aus;
}

JsonSortiert ZuJson(const std::map<std::string, Aenderung>& aenderungen) {
  // Starting from an object makes an empty set of changes {} rather than null.
  JsonSortiert j = JsonSortiert::object();
  for (const auto& [pfad, a] : aenderungen) j[pfad] = JsonSortiert{{"vorher", a.Vorher}, {"nachher", a.Nachher}};
  return j;
}

rechnung::Daten kopie(const rechnung::Daten& d) {
  // The record holds only values, so the JSON round trip cannot fail; should
  // it ever, a plain copy is just as independent.
  auto k = rechnung::DatenAusJson(rechnung::ZuJson(d));
  return k ? std::move(*k) : d;
}

// Turns field paths into names for display: an exact entry wins, then the seller or buyer prefix,
// and otherwise the path itself is shown.
std::vector<std::string> pfadNamen(const std::vector<std::string>& pfade) {
  static const std::map<std::string, std::string, std::less<>> namen = {
      {"verkaeufer.name", "Verkäufer"},         {"kaeufer.name", "Käufer"},     {"leistungsdatum", "Leistungsdatum"},
      {"positionen.*.einheit", "Einheiten"},    {"zahlung.iban", "IBAN"},       {"zahlung.bic", "BIC"},
      {"zahlung.kontoinhaber", "Kontoinhaber"},
  };
  std::vector<std::string> aus;
  for (const std::string& p : pfade) {
    std::string name;
    if (auto it = namen.find(p); it != namen.end()) name = it->second;
    else if (p.starts_with("verkaeufer.")) name = "Verkäufer";
    else if (p.starts_with("kaeufer.")) name = "Käufer";
    else name = p;
    // Duplicates are judged by name, not by path: "verkaeufer.name" and "verkaeufer.ustIdNr"
    // together give one "Verkäufer", at the place of the first.
    if (std::find(aus.begin(), aus.end(), name) == aus.end()) aus.push_back(std::move(name));
  }
  return aus;
}

// Mirrors the draft's head data into the case row within the caller's transaction. The status
// moves only from 'importiert' to 'entwurf'; other values stay, and the version rises by one per
// call.
Ergebnis<> kopfAktualisieren(store::Abfrager& tx, int64_t vorgangId, const std::string& zeit,
                             const rechnung::Daten& d) {
  std::string waehrung = text::Gross(text::Getrimmt(d.waehrung));
  // The length is counted in bytes after trimming, so an empty currency is stored as EUR.
  if (waehrung.size() != 3) waehrung = "EUR";
  auto u = tx.Exec(
      "UPDATE vorgang SET rechnungsnummer = ?, rechnungsdatum = ?, waehrung = ?, netto = ?, steuer = ?, "
      "brutto = ?, kurz = ?, dokumentart = ?, "
      "status = CASE WHEN status = 'importiert' THEN 'entwurf' ELSE status END, "
      "geaendert = ?, version = version + 1 WHERE id = ?",
      d.nummer, d.datum, waehrung, cent(d.summen.netto), cent(d.summen.steuer), cent(d.summen.brutto), d.kurz,
      d.dokumentart, zeit, vorgangId);
  if (!u) return Fehlschlag(u.error());
  // No changed row means no case has this id; the error lets the caller abandon its transaction.
  if (u->geaendert == 0) return Fehlschlag(Fehler("Vorgang nicht gefunden"));
  return {};
}

}  // namespace zelto::vorgang

/*
 * Translates checker answers, messages and check results to JSON, and answers and messages back
 * from it. Text input is parsed first and then passed to the overload for a parsed value, so both
 * ways obey the same rules. Reading goes from the answer down to its lists and their messages, and
 * the first member of a wrong type ends it with an error instead of a partial answer. Absent and
 * null members keep their defaults, and unknown ones are ignored. The functions share no state.
 */
#include "internal/validator/validator.h"

#include <utility>

#include "internal/basis/format.h"

namespace zelto::validator {

namespace {

// A text member: absent and null leave it empty; another type is unreadable.
zelto::Ergebnis<> textLesen(const Json& objekt, const char* schluessel, std::string& ziel) {
  auto it = objekt.find(schluessel);
  if (it == objekt.end() || it->is_null()) return {};
  if (!it->is_string()) return Fehlschlag(Fehlerf("validator: %q ist kein Text", schluessel));
  ziel = it->get<std::string>();
  return {};
}

// Absent and null leave `ziel` as it was. A text such as "12" or a fraction such as 3.0 is refused
// rather than converted. The return type is qualified because plain `Ergebnis` in this namespace
// is the result of a check.
zelto::Ergebnis<> zahlLesen(const Json& objekt, const char* schluessel, int64_t& ziel) {
  auto it = objekt.find(schluessel);
  if (it == objekt.end() || it->is_null()) return {};
  if (it->is_number_integer()) {
    ziel = it->get<int64_t>();
    return {};
  }
  // An unsigned value beyond int64 is no count a checker could mean.
  if (it->is_number_unsigned() && it->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX)) {
    ziel = static_cast<int64_t>(it->get<uint64_t>());
    return {};
  }
  return Fehlschlag(Fehlerf("validator: %q ist keine ganze Zahl", schluessel));
}

// Accepts null, a text or an object; a number or a list is an error. An object without any known
// member gives an empty message.
zelto::Ergebnis<Meldung> meldungLesen(const Json& wert) {
  Meldung m;
  // A message given as a plain text is that text; null reads as an empty text.
  if (wert.is_null()) return m;
  if (wert.is_string()) {
    m.Message = wert.get<std::string>();
    return m;
  }
  if (!wert.is_object()) return Fehlschlag(Fehler("validator: eine Meldung ist weder Text noch Objekt"));
  // The pairs point at the fields of `m`, so textLesen fills them directly. A new field needs a
  // pair here and a line in ZuJson.
  for (auto [schluessel, ziel] : {std::pair{"code", &m.Code}, std::pair{"message", &m.Message},
                                  std::pair{"location", &m.Location}, std::pair{"severity", &m.Severity},
                                  std::pair{"criterion", &m.Kriterium}}) {
    if (auto t = textLesen(wert, schluessel, *ziel); !t) return Fehlschlag(t.error());
  }
  return m;
}

// An absent list leaves `ziel` alone, while null is passed on and yields an empty list. The member
// name goes in front of the error, so that it shows which of the lists was unreadable.
zelto::Ergebnis<> meldungenMember(const Json& objekt, const char* schluessel, Meldungen& ziel) {
  auto it = objekt.find(schluessel);
  if (it == objekt.end()) return {};
  auto liste = MeldungenLesen(*it);
  if (!liste) return Fehlschlag(Fehlerf("validator: %s: %w", schluessel, liste.error()));
  ziel = std::move(*liste);
  return {};
}

}  // namespace

Json ZuJson(const Meldung& m) {
  Json j = Json::object();
  if (!m.Code.empty()) j["code"] = m.Code;
  // Written even when empty, unlike the other members, so a message object always has its text.
  j["message"] = m.Message;
  if (!m.Location.empty()) j["location"] = m.Location;
  if (!m.Severity.empty()) j["severity"] = m.Severity;
  if (!m.Kriterium.empty()) j["criterion"] = m.Kriterium;
  return j;
}

Json ZuJson(const Meldungen& liste) {
  // Starts as an array because a default Json value is null, and an empty list would then be
  // written as null instead of [].
  Json j = Json::array();
  for (const auto& m : liste) j.push_back(ZuJson(m));
  return j;
}

// One unreadable element fails the whole list, so no message gets lost unnoticed. A null element
// counts: [null, "x"] gives two messages, the first one empty.
zelto::Ergebnis<Meldungen> MeldungenLesen(const Json& wert) {
  if (wert.is_null()) return Meldungen{};
  if (!wert.is_array()) return Fehlschlag(Fehler("validator: die Meldungen sind keine Liste"));
  Meldungen liste;
  liste.reserve(wert.size());
  for (const auto& element : wert) {
    auto m = meldungLesen(element);
    if (!m) return Fehlschlag(m.error());
    liste.push_back(std::move(*m));
  }
  return liste;
}

zelto::Ergebnis<Meldungen> MeldungenLesen(std::string_view json) {
  auto wert = JsonLesen(json, "validator: ");
  if (!wert) return Fehlschlag(wert.error());
  return MeldungenLesen(*wert);
}

// Writes all members, empty ones included, under the names AntwortLesen reads. A renamed member
// must change in both places, or stored answers lose it without an error.
Json ZuJson(const Antwort& a) {
  return Json{{"valid", a.Valid},
              {"fileName", a.FileName},
              {"fileType", a.FileType},
              {"documentTypeLabel", a.DocumentTypeLabel},
              {"engine", Json{{"name", a.Engine.Name}, {"version", a.Engine.Version}}},
              {"rulesFired", a.RulesFired},
              {"rulesFailed", a.RulesFailed},
              {"errors", ZuJson(a.Errors)},
              {"warnings", ZuJson(a.Warnings)},
              {"info", ZuJson(a.Info)},
              {"mustangReport", a.MustangReport}};
}

// Null and {} both give a default answer without an error, so success here doesn't prove that the
// checker stated a verdict.
zelto::Ergebnis<Antwort> AntwortLesen(const Json& wert) {
  Antwort a;
  if (wert.is_null()) return a;
  if (!wert.is_object()) return Fehlschlag(Fehler("validator: die Antwort ist kein Objekt"));
  if (auto it = wert.find("valid"); it != wert.end() && !it->is_null()) {
    // No conversion takes place: 1 or "true" is an error, because the verdict must not be guessed.
    if (!it->is_boolean()) return Fehlschlag(Fehler("validator: \"valid\" ist kein Wahrheitswert"));
    a.Valid = it->get<bool>();
  }
  for (auto [schluessel, ziel] : {std::pair{"fileName", &a.FileName}, std::pair{"fileType", &a.FileType},
                                  std::pair{"documentTypeLabel", &a.DocumentTypeLabel},
                                  std::pair{"mustangReport", &a.MustangReport}}) {
    if (auto t = textLesen(wert, schluessel, *ziel); !t) return Fehlschlag(t.error());
  }
  if (auto it = wert.find("engine"); it != wert.end() && !it->is_null()) {
    if (!it->is_object()) return Fehlschlag(Fehler("validator: \"engine\" ist kein Objekt"));
    if (auto t = textLesen(*it, "name", a.Engine.Name); !t) return Fehlschlag(t.error());
    if (auto t = textLesen(*it, "version", a.Engine.Version); !t) return Fehlschlag(t.error());
  }
  if (auto t = zahlLesen(wert, "rulesFired", a.RulesFired); !t) return Fehlschlag(t.error());
  if (auto t = zahlLesen(wert, "rulesFailed", a.RulesFailed); !t) return Fehlschlag(t.error());
  for (auto [schluessel, ziel] :
       {std::pair{"errors", &a.Errors}, std::pair{"warnings", &a.Warnings}, std::pair{"info", &a.Info}}) {
    if (auto t = meldungenMember(wert, schluessel, *ziel); !t) return Fehlschlag(t.error());
  }
  return a;
}

zelto::Ergebnis<Antwort> AntwortLesen(std::string_view json) {
  auto wert = JsonLesen(json, "validator: ");
  if (!wert) return Fehlschlag(wert.error());
  return AntwortLesen(*wert);
}

// `antwort` is missing when the check brought none; status, HTTP status, attempts and `erreicht`
// are always there. The raw body in `Roh` is not written, so whoever needs it must keep it
// separately.
Json ZuJson(const Ergebnis& e) {
  Json j{{"status", e.Status}};
  if (e.Antwort) j["antwort"] = ZuJson(*e.Antwort);
  j["httpStatus"] = e.HTTPStatus;
  if (!e.Fehlerart.empty()) j["fehlerart"] = e.Fehlerart;
  if (!e.Meldung.empty()) j["meldung"] = e.Meldung;
  j["versuche"] = e.Versuche;
  j["erreicht"] = e.Erreicht;
  return j;
}

Ergebnis Fehlgeschlagen(std::string_view fehlerart, std::string meldung) {
  Ergebnis e;
  e.Status = StatusFehlgeschlagen;
  e.Fehlerart = fehlerart;
  e.Meldung = std::move(meldung);
  // Assumes that one attempt was made. A failure before any attempt needs 0 set afterwards, one
  // after a repeat needs 2, and `Erreicht` keeps its default until the caller sets it.
  e.Versuche = 1;
  return e;
}

}  // namespace zelto::validator

/*
 * Converts the invoice record, its parts, findings and field statuses to and from JSON, and maps
 * field paths to status keys. Writing fills a JSON object key by key, nested records going through
 * their own to_json. Reading runs the other way: each from_json checks the JSON type, resets its
 * target and then fills it field by field, throwing nlohmann's type_error on the first bad value.
 * The functions ending in AusJson wrap these readers and turn the exception into an Ergebnis, and
 * the text forms add serialising and parsing on top. A new field therefore needs a line in both
 * hooks of its record.
 */
#include "internal/rechnung/daten.h"

#include <array>

#include "internal/basis/format.h"

namespace zelto::rechnung {

namespace {

// ---- writing ----

void immer(Json& j, const char* schluessel, const std::string& wert) { j[schluessel] = wert; }
// Leaving the key out loses nothing, since a reader starts from a default record and a missing key
// keeps the text empty.
void wennGefuellt(Json& j, const char* schluessel, const std::string& wert) {
  if (!wert.empty()) j[schluessel] = wert;
}
// Suits only flags whose default is false: a dropped key reads back as false.
void wennWahr(Json& j, const char* schluessel, bool wert) {
  if (wert) j[schluessel] = true;
}

// Starts from an explicit array because a default-constructed Json is null; an empty vector thus
// becomes [] and not null. Records are converted by their to_json, found through their namespace.
template <class T>
Json liste(const std::vector<T>& elemente) {
  Json a = Json::array();
  for (const auto& e : elemente) a.push_back(e);
  return a;
}

// ---- reading ----
// A wrong JSON type is reported as nlohmann's type_error naming the key, so
// that from_json behaves like every other nlohmann conversion.

[[noreturn]] void falscherTyp(const Json& j, const char* schluessel, const char* erwartet) {
  // For "positionen": 5 the message names the key, "eine Liste" as expected and "number" as found.
  // 302 is nlohmann's own id for a type mismatch, so handlers that look at the id treat both
  // alike.
  throw nlohmann::detail::type_error::create(
      302, Format("rechnung: %q muss %s sein, ist aber %s", schluessel, erwartet, j.type_name()), &j);
}

// Treats a null value like a missing key. The pointer refers into j and is valid only while j
// lives and is not changed.
const Json* feld(const Json& j, const char* schluessel) {
  auto it = j.find(schluessel);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

// Every field through the one strict reader of stored records; its refusal
// (wrong type, out of range, naming the field) becomes the type_error.
const JsonFelder kFelder("rechnung");

// The type of the target picks the reader at compile time. Whatever is not a text, bool or double
// falls through to the integer reader, so a field of a new kind needs its own branch here.
template <class T>
void lies(const Json& j, const char* schluessel, T& ziel) {
  Ergebnis<> r;
  if constexpr (std::is_same_v<T, std::string>) r = kFelder.Text(j, schluessel, ziel);
  else if constexpr (std::is_same_v<T, bool>) r = kFelder.Wahr(j, schluessel, ziel);
  else if constexpr (std::is_same_v<T, double>) r = kFelder.Zahl(j, schluessel, ziel);
  else r = kFelder.Ganz(j, schluessel, ziel);
  // The reader reports by return value; throwing here lets the from_json functions list their
  // fields without checking each one.
  if (!r) throw nlohmann::detail::type_error::create(302, r.error().Text(), &j);
}

// For an absent or null key ziel is left as it was. The callers have just reset their record, so
// that means a default sub-record.
template <class T>
void liesObjekt(const Json& j, const char* schluessel, T& ziel) {
  const Json* w = feld(j, schluessel);
  if (!w) return;
  if (!w->is_object()) falscherTyp(*w, schluessel, "ein Objekt");
  from_json(*w, ziel);
}

// As a non-template this overload wins over the template above for an optional box. It keeps "no
// box" apart from a box of zeros: without the key ziel stays empty.
void liesObjekt(const Json& j, const char* schluessel, std::optional<Box>& ziel) {
  const Json* w = feld(j, schluessel);
  if (!w) return;
  if (!w->is_object()) falscherTyp(*w, schluessel, "ein Objekt");
  // Read into a local first, so that a throw leaves ziel untouched and not holding a half-read
  // box.
  Box b;
  from_json(*w, b);
  ziel = b;
}

// Stricter on elements than on the list itself: null for the whole list is empty, but a null
// inside it is refused, since neither is_string nor is_object holds for it. One bad element throws
// and ends the reading, leaving the earlier ones in ziel.
template <class T>
void liesListe(const Json& j, const char* schluessel, std::vector<T>& ziel) {
  ziel.clear();
  const Json* w = feld(j, schluessel);
  if (!w) return;  // absent and null are an empty list
  if (!w->is_array()) falscherTyp(*w, schluessel, "eine Liste");
  ziel.reserve(w->size());
  for (const Json& e : *w) {
    T element{};
    if constexpr (std::is_same_v<T, std::string>) {
      // The element is passed on, not the list, so the message names the type of the offending
      // entry: ["a", 7] reports "number".
      if (!e.is_string()) falscherTyp(e, schluessel, "eine Liste von Texten");
      element = e.get<std::string>();
    } else {
      if (!e.is_object()) falscherTyp(e, schluessel, "eine Liste von Objekten");
      from_json(e, element);
    }
    ziel.push_back(std::move(element));
  }
}

// Lets null through on purpose; a reader called directly with null is not refused here. The name
// in was appears in the message as if it were the key.
void objektPruefen(const Json& j, const char* was) {
  if (!j.is_object() && !j.is_null()) falscherTyp(j, was, "ein Objekt");
}

}  // namespace

// Quantities and prices are read as text too: "menge": "3" is accepted, "menge": 3 is refused.
// This keeps the decimal text exactly as stored, with no detour through floating point.
void from_json(const Json& j, Position& p) {
  objektPruefen(j, "positionen");
  p = Position{};
  lies(j, "nr", p.nr);
  lies(j, "artikel", p.artikel);
  lies(j, "beschreibung", p.beschreibung);
  lies(j, "menge", p.menge);
  lies(j, "einheit", p.einheit);
  lies(j, "einzelpreis", p.einzelpreis);
  lies(j, "rabattProzent", p.rabattProzent);
  lies(j, "steuersatz", p.steuersatz);
  lies(j, "kategorie", p.kategorie);
  lies(j, "netto", p.netto);
}

// Writes all ten keys even for an empty line, so consumers can rely on their presence.
void to_json(Json& j, const Position& p) {
  j = Json::object();
  immer(j, "nr", p.nr);
  immer(j, "artikel", p.artikel);
  immer(j, "beschreibung", p.beschreibung);
  immer(j, "menge", p.menge);
  immer(j, "einheit", p.einheit);
  immer(j, "einzelpreis", p.einzelpreis);
  immer(j, "rabattProzent", p.rabattProzent);
  immer(j, "steuersatz", p.steuersatz);
  immer(j, "kategorie", p.kategorie);
  immer(j, "netto", p.netto);
}

void from_json(const Json& j, Nachlass& n) {
  objektPruefen(j, "nachlaesse");
  n = Nachlass{};
  lies(j, "grund", n.grund);
  lies(j, "prozent", n.prozent);
  lies(j, "betrag", n.betrag);
  lies(j, "steuersatz", n.steuersatz);
  lies(j, "kategorie", n.kategorie);
}

void to_json(Json& j, const Nachlass& n) {
  j = Json::object();
  immer(j, "grund", n.grund);
  immer(j, "prozent", n.prozent);
  immer(j, "betrag", n.betrag);
  immer(j, "steuersatz", n.steuersatz);
  immer(j, "kategorie", n.kategorie);
}

void from_json(const Json& j, Steuerzeile& s) {
  objektPruefen(j, "steuern");
  s = Steuerzeile{};
  lies(j, "kategorie", s.kategorie);
  lies(j, "satz", s.satz);
  lies(j, "basis", s.basis);
  lies(j, "betrag", s.betrag);
  lies(j, "befreiungsgrund", s.befreiungsgrund);
}

void to_json(Json& j, const Steuerzeile& s) {
  j = Json::object();
  immer(j, "kategorie", s.kategorie);
  immer(j, "satz", s.satz);
  immer(j, "basis", s.basis);
  immer(j, "betrag", s.betrag);
  immer(j, "befreiungsgrund", s.befreiungsgrund);
}

// Here "positionen" and "nachlaesse" are single texts, whereas the same keys directly in Daten
// hold lists.
void from_json(const Json& j, Summen& s) {
  objektPruefen(j, "summen");
  s = Summen{};
  lies(j, "positionen", s.positionen);
  lies(j, "nachlaesse", s.nachlaesse);
  lies(j, "netto", s.netto);
  lies(j, "steuer", s.steuer);
  lies(j, "brutto", s.brutto);
  lies(j, "gezahlt", s.gezahlt);
  lies(j, "zahlbetrag", s.zahlbetrag);
}

void to_json(Json& j, const Summen& s) {
  j = Json::object();
  immer(j, "positionen", s.positionen);
  immer(j, "nachlaesse", s.nachlaesse);
  immer(j, "netto", s.netto);
  immer(j, "steuer", s.steuer);
  immer(j, "brutto", s.brutto);
  immer(j, "gezahlt", s.gezahlt);
  immer(j, "zahlbetrag", s.zahlbetrag);
}

void from_json(const Json& j, Skonto& s) {
  objektPruefen(j, "skonto");
  s = Skonto{};
  lies(j, "prozent", s.prozent);
  lies(j, "bis", s.bis);
  lies(j, "betrag", s.betrag);
  lies(j, "zahlbetrag", s.zahlbetrag);
}

void to_json(Json& j, const Skonto& s) {
  j = Json::object();
  immer(j, "prozent", s.prozent);
  immer(j, "bis", s.bis);
  immer(j, "betrag", s.betrag);
  immer(j, "zahlbetrag", s.zahlbetrag);
}

// The reset matters for the nested parts as well: without a "skonto" key liesObjekt does not touch
// z.skonto, which would otherwise keep values of an earlier record.
void from_json(const Json& j, Zahlung& z) {
  objektPruefen(j, "zahlung");
  z = Zahlung{};
  lies(j, "iban", z.iban);
  lies(j, "bic", z.bic);
  lies(j, "kontoinhaber", z.kontoinhaber);
  lies(j, "faellig", z.faellig);
  lies(j, "bedingungen", z.bedingungen);
  lies(j, "lastschrift", z.lastschrift);
  liesObjekt(j, "skonto", z.skonto);
  lies(j, "mandat", z.mandat);
  lies(j, "glaeubigerId", z.glaeubigerId);
  lies(j, "abbuchungskonto", z.abbuchungskonto);
  liesListe(j, "weitereKonten", z.weitereKonten);
  lies(j, "art", z.art);
  lies(j, "karte", z.karte);
  lies(j, "karteninhaber", z.karteninhaber);
}

void to_json(Json& j, const Zahlung& z) {
  j = Json::object();
  immer(j, "iban", z.iban);
  immer(j, "bic", z.bic);
  immer(j, "kontoinhaber", z.kontoinhaber);
  immer(j, "faellig", z.faellig);
  immer(j, "bedingungen", z.bedingungen);
  // Assigned directly because wennWahr would drop the key for false, and this one has to be
  // present either way.
  j["lastschrift"] = z.lastschrift;
  j["skonto"] = z.skonto;
  wennGefuellt(j, "mandat", z.mandat);
  wennGefuellt(j, "glaeubigerId", z.glaeubigerId);
  wennGefuellt(j, "abbuchungskonto", z.abbuchungskonto);
  if (!z.weitereKonten.empty()) j["weitereKonten"] = liste(z.weitereKonten);
  wennGefuellt(j, "art", z.art);
  wennGefuellt(j, "karte", z.karte);
  wennGefuellt(j, "karteninhaber", z.karteninhaber);
}

namespace {

// Turns the throwing hook into a result. The record is local, so one left half filled by an
// exception is never seen by the caller. Catching std::exception covers nlohmann's errors and the
// standard library's alike.
template <class T>
Ergebnis<T> ohneAusnahme(const Json& j) {
  try {
    T wert{};
    from_json(j, wert);
    return wert;
  } catch (const std::exception& e) {
    // The prefix says "Daten" for each type read this way; only the wrapped message tells which
    // key or record was at fault.
    return Fehlschlag(Fehlerf("rechnung: Ungültige Daten: %w", Fehler(e.what())));
  }
}

}  // namespace

// ---- public JSON hooks ----

void to_json(Json& j, const Beteiligter& b) {
  j = Json::object();
  immer(j, "name", b.name);
  immer(j, "zusatz", b.zusatz);
  immer(j, "strasse", b.strasse);
  immer(j, "plz", b.plz);
  immer(j, "ort", b.ort);
  immer(j, "land", b.land);
  immer(j, "ustIdNr", b.ustIdNr);
  immer(j, "steuernummer", b.steuernummer);
  immer(j, "email", b.email);
  immer(j, "telefon", b.telefon);
  wennGefuellt(j, "ansprechpartner", b.ansprechpartner);
  wennGefuellt(j, "register", b.register_);
  wennGefuellt(j, "rechtsinfo", b.rechtsinfo);
  wennGefuellt(j, "kennung", b.kennung);
  wennGefuellt(j, "kennungSchema", b.kennungSchema);
  wennGefuellt(j, "registerSchema", b.registerSchema);
  if (!b.weitereKennungen.empty()) j["weitereKennungen"] = liste(b.weitereKennungen);
  wennGefuellt(j, "elektronisch", b.elektronisch);
  wennGefuellt(j, "elektronischSchema", b.elektronischSchema);
}

// An account without any data still becomes {"iban": ""}, so the element stays an object that
// liesListe accepts.
void to_json(Json& j, const Konto& k) {
  j = Json::object();
  immer(j, "iban", k.iban);
  wennGefuellt(j, "bic", k.bic);
  wennGefuellt(j, "kontoinhaber", k.kontoinhaber);
}

void from_json(const Json& j, Konto& k) {
  objektPruefen(j, "konto");
  k = Konto{};
  if (j.is_null()) return;
  lies(j, "iban", k.iban);
  lies(j, "bic", k.bic);
  lies(j, "kontoinhaber", k.kontoinhaber);
}

void to_json(Json& j, const Kennung& k) {
  j = Json::object();
  immer(j, "wert", k.wert);
  wennGefuellt(j, "schema", k.schema);
}

void from_json(const Json& j, Kennung& k) {
  objektPruefen(j, "kennung");
  k = Kennung{};
  if (j.is_null()) return;
  lies(j, "wert", k.wert);
  lies(j, "schema", k.schema);
}

// Null yields an empty party, not an error. An existing b is replaced as a whole, never merged:
// keys missing from j clear what b held before.
void from_json(const Json& j, Beteiligter& b) {
  objektPruefen(j, "beteiligter");
  b = Beteiligter{};
  if (j.is_null()) return;
  lies(j, "name", b.name);
  lies(j, "zusatz", b.zusatz);
  lies(j, "strasse", b.strasse);
  lies(j, "plz", b.plz);
  lies(j, "ort", b.ort);
  lies(j, "land", b.land);
  lies(j, "ustIdNr", b.ustIdNr);
  lies(j, "steuernummer", b.steuernummer);
  lies(j, "email", b.email);
  lies(j, "telefon", b.telefon);
  lies(j, "ansprechpartner", b.ansprechpartner);
  lies(j, "register", b.register_);
  lies(j, "rechtsinfo", b.rechtsinfo);
  lies(j, "kennung", b.kennung);
  lies(j, "kennungSchema", b.kennungSchema);
  lies(j, "registerSchema", b.registerSchema);
  liesListe(j, "weitereKennungen", b.weitereKennungen);
  lies(j, "elektronisch", b.elektronisch);
  lies(j, "elektronischSchema", b.elektronischSchema);
}

// Keep the calls in the order of the struct, since the header promises the keys in declaration
// order.
void to_json(Json& j, const Daten& d) {
  j = Json::object();
  immer(j, "dokumentart", d.dokumentart);
  wennGefuellt(j, "typcode", d.typcode);
  immer(j, "nummer", d.nummer);
  immer(j, "datum", d.datum);
  immer(j, "leistungsdatum", d.leistungsdatum);
  immer(j, "leistungBis", d.leistungBis);
  immer(j, "bezug", d.bezug);
  immer(j, "bezugDatum", d.bezugDatum);
  immer(j, "waehrung", d.waehrung);
  j["verkaeufer"] = d.verkaeufer;
  j["kaeufer"] = d.kaeufer;
  immer(j, "kundennummer", d.kundennummer);
  immer(j, "bestellnummer", d.bestellnummer);
  immer(j, "auftrag", d.auftrag);
  immer(j, "leitwegId", d.leitwegId);
  wennWahr(j, "oeffentlich", d.oeffentlich);
  wennGefuellt(j, "kaeuferreferenz", d.kaeuferreferenz);
  // These lists are written even when empty, as [], unlike the optional lists inside Beteiligter
  // and Zahlung, whose key disappears.
  j["positionen"] = liste(d.positionen);
  j["nachlaesse"] = liste(d.nachlaesse);
  j["steuern"] = liste(d.steuern);
  j["summen"] = d.summen;
  j["zahlung"] = d.zahlung;
  j["hinweise"] = liste(d.hinweise);
  immer(j, "kurz", d.kurz);
}

// Nested objects and lists pull in the readers of their own types, so a wrong type deep inside,
// say in one position, makes the whole record fail. If that happens d is left partly filled;
// callers of the hook should discard it.
void from_json(const Json& j, Daten& d) {
  objektPruefen(j, "daten");
  d = Daten{};
  if (j.is_null()) return;
  lies(j, "dokumentart", d.dokumentart);
  lies(j, "typcode", d.typcode);
  lies(j, "nummer", d.nummer);
  lies(j, "datum", d.datum);
  lies(j, "leistungsdatum", d.leistungsdatum);
  lies(j, "leistungBis", d.leistungBis);
  lies(j, "bezug", d.bezug);
  lies(j, "bezugDatum", d.bezugDatum);
  lies(j, "waehrung", d.waehrung);
  liesObjekt(j, "verkaeufer", d.verkaeufer);
  liesObjekt(j, "kaeufer", d.kaeufer);
  lies(j, "kundennummer", d.kundennummer);
  lies(j, "bestellnummer", d.bestellnummer);
  lies(j, "auftrag", d.auftrag);
  lies(j, "leitwegId", d.leitwegId);
  lies(j, "oeffentlich", d.oeffentlich);
  lies(j, "kaeuferreferenz", d.kaeuferreferenz);
  liesListe(j, "positionen", d.positionen);
  liesListe(j, "nachlaesse", d.nachlaesse);
  liesListe(j, "steuern", d.steuern);
  liesObjekt(j, "summen", d.summen);
  liesObjekt(j, "zahlung", d.zahlung);
  liesListe(j, "hinweise", d.hinweise);
  lies(j, "kurz", d.kurz);
}

void to_json(Json& j, const Befund& b) {
  j = Json::object();
  immer(j, "code", b.code);
  immer(j, "stufe", b.stufe);
  immer(j, "text", b.text);
  if (!b.felder.empty()) j["felder"] = b.felder;
  wennGefuellt(j, "hilfe", b.hilfe);
}

void from_json(const Json& j, Befund& b) {
  objektPruefen(j, "befund");
  b = Befund{};
  if (j.is_null()) return;
  lies(j, "code", b.code);
  lies(j, "stufe", b.stufe);
  lies(j, "text", b.text);
  liesListe(j, "felder", b.felder);
  lies(j, "hilfe", b.hilfe);
}

// Every number is written, zeros included; whether there is a box at all is decided by the
// enclosing record.
void to_json(Json& j, const Box& b) {
  j = Json::object();
  j["seite"] = b.seite;
  j["x"] = b.x;
  j["y"] = b.y;
  j["b"] = b.b;
  j["h"] = b.h;
}

void from_json(const Json& j, Box& b) {
  objektPruefen(j, "box");
  b = Box{};
  if (j.is_null()) return;
  lies(j, "seite", b.seite);
  lies(j, "x", b.x);
  lies(j, "y", b.y);
  lies(j, "b", b.b);
  lies(j, "h", b.h);
}

void to_json(Json& j, const Feldstatus& s) {
  j = Json::object();
  immer(j, "guete", s.guete);
  immer(j, "quelle", s.quelle);
  wennGefuellt(j, "hinweis", s.hinweis);
  // Pages count from 1, so 0 is free to mean "no page" and reads back as the default.
  if (s.seite != 0) j["seite"] = s.seite;
  // Tests whether a box is present, not what it contains: a box of zeros is still written.
  if (s.box) j["box"] = *s.box;
  wennWahr(j, "kritisch", s.kritisch);
  wennWahr(j, "bestaetigt", s.bestaetigt);
}

void from_json(const Json& j, Feldstatus& s) {
  objektPruefen(j, "feldstatus");
  s = Feldstatus{};
  if (j.is_null()) return;
  lies(j, "guete", s.guete);
  lies(j, "quelle", s.quelle);
  lies(j, "hinweis", s.hinweis);
  lies(j, "seite", s.seite);
  liesObjekt(j, "box", s.box);
  lies(j, "kritisch", s.kritisch);
  lies(j, "bestaetigt", s.bestaetigt);
}

// ---- non-throwing entry points ----

Json ZuJson(const Daten& d) { return Json(d); }
// Keep the parentheses: with braces, Json{b} can be taken as an initializer list and give an array
// with one element, depending on the compiler.
Json ZuJson(const Beteiligter& b) { return Json(b); }
Json ZuJson(const Befund& b) { return Json(b); }
Json ZuJson(const std::vector<Befund>& befunde) { return liste(befunde); }
Json ZuJson(const Box& b) { return Json(b); }
Json ZuJson(const Feldstatus& s) { return Json(s); }
// Begins with an object so that an empty map gives {} and not null. The entries are visited in the
// sorted order of the map.
Json ZuJson(const Feldstatusse& felder) {
  Json j = Json::object();
  for (const auto& [schluessel, status] : felder) j[schluessel] = status;
  return j;
}

// JSON null gives a default record here and in the three functions below, because their hooks
// return early on it; an array, number or text gives an error.
Ergebnis<Daten> DatenAusJson(const Json& j) { return ohneAusnahme<Daten>(j); }
Ergebnis<Beteiligter> BeteiligterAusJson(const Json& j) { return ohneAusnahme<Beteiligter>(j); }
Ergebnis<Befund> BefundAusJson(const Json& j) { return ohneAusnahme<Befund>(j); }
Ergebnis<Feldstatus> FeldstatusAusJson(const Json& j) { return ohneAusnahme<Feldstatus>(j); }

Ergebnis<std::vector<Befund>> BefundeAusJson(const Json& j) {
  try {
    // liesListe looks its list up by key, so the bare value is wrapped in a temporary object. That
    // reuses its rules: null becomes an empty list, a non-array or a null element an error naming
    // "befunde".
    Json huelle = Json::object();
    huelle["befunde"] = j;
    std::vector<Befund> befunde;
    liesListe(huelle, "befunde", befunde);
    return befunde;
  } catch (const std::exception& e) {
    return Fehlschlag(Fehlerf("rechnung: Ungültige Befunde: %w", Fehler(e.what())));
  }
}

// One bad entry fails the whole map; no partial result is returned.
Ergebnis<Feldstatusse> FeldstatusseAusJson(const Json& j) {
  try {
    Feldstatusse felder;
    if (j.is_null()) return felder;
    if (!j.is_object()) falscherTyp(j, "felder", "ein Objekt");
    for (const auto& [schluessel, wert] : j.items()) {
      // A null entry is kept as a default status under its key, other than in lists, where null
      // elements are refused. Checking before from_json makes the message name "felder".
      if (!wert.is_object() && !wert.is_null()) falscherTyp(wert, "felder", "ein Objekt je Feld");
      Feldstatus s;
      from_json(wert, s);
      felder[schluessel] = std::move(s);
    }
    return felder;
  } catch (const std::exception& e) {
    return Fehlschlag(Fehlerf("rechnung: Ungültige Feldstatus: %w", Fehler(e.what())));
  }
}

// Building the JSON has no error result of its own; the Ergebnis comes from JsonText.
Ergebnis<std::string> DatenText(const Daten& d) { return JsonText(ZuJson(d)); }

// Two stages can fail: a parsing error is handed on as JsonLesen reported it, a wrong type comes
// from DatenAusJson with its own prefix.
Ergebnis<Daten> DatenAusText(std::string_view text) {
  auto j = JsonLesen(text, "rechnung: ");
  if (!j) return Fehlschlag(j.error());
  return DatenAusJson(*j);
}

// ---- field paths ----

std::string StatusSchluessel(std::string_view pfad) {
  // Views into pfad, not copies; every return below builds a new string, so none of them outlives
  // the call.
  std::vector<std::string_view> teile;
  for (std::string_view rest = pfad;;) {
    size_t p = rest.find('.');
    // Without a further dot p is npos and substr takes the whole rest, so there is always at least
    // one part: "positionen.2.menge" gives three, "nummer" and the empty path one.
    teile.push_back(rest.substr(0, p));
    if (p == std::string_view::npos) break;
    rest.remove_prefix(p + 1);
  }
  // Guarantees a second part for every teile[1] below.
  if (teile.size() == 1) return std::string(pfad);
  if (teile[0] == "positionen" || teile[0] == "steuern") {
    return std::string(teile[0]) + "." + std::string(teile[1]);
  }
  // All allowances and charges share one status, so the index is dropped, not kept as for
  // positions and tax lines.
  if (teile[0] == "nachlaesse") return "nachlaesse";
  // Only the address parts share a status: "kaeufer.ort" becomes "kaeufer.anschrift", while
  // "kaeufer.name" stays. Results map to themselves, so applying the function to a status key is
  // harmless.
  if (teile.size() == 2 && (teile[0] == "verkaeufer" || teile[0] == "kaeufer")) {
    for (std::string_view adressfeld : {"strasse", "plz", "ort", "land", "zusatz"}) {
      if (teile[1] == adressfeld) return std::string(teile[0]) + ".anschrift";
    }
  }
  if (teile[0] == "zahlung" && teile[1] == "skonto") return "zahlung.skonto";
  return std::string(pfad);
}

bool IstKritisch(std::string_view pfad) {
  // Keep the size in step with the entries: with too few, the rest would be empty views and the
  // empty path would count as critical.
  static constexpr std::array<std::string_view, 7> kritisch = {
      "nummer", "datum", "summen.netto", "summen.steuer", "summen.brutto", "summen.zahlbetrag", "zahlung.iban"};
  for (std::string_view k : kritisch) {
    if (pfad == k) return true;
  }
  // The length check demands something after the dot: "steuern.0" is critical, "steuern." and
  // "steuern" are not.
  return pfad.starts_with("steuern.") && pfad.size() > std::string_view("steuern.").size();
}

}  // namespace zelto::rechnung

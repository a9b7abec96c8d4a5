// Templates in the table `vorlage`: listing, finding, learning a release and
// the template page's operations.
#include <algorithm>

#include "internal/vorlage/vorlage.h"

namespace zelto::vorlage {

namespace {

// Prefix of letterhead keys. They are compared by distance, all other keys by equality, so the two
// sorts have to be kept apart.
constexpr std::string_view Kopf = "kopf:";

// Kind of a key, the part before the first colon: "ust:DE123456789" gives "ust". Without a colon
// find returns npos and the whole key is its own kind. The result points into the argument and
// must not outlive it.
std::string_view art(std::string_view kennung) { return kennung.substr(0, kennung.find(':')); }

std::vector<std::string> identifizierend(const std::vector<std::string>& kennungen) {
  std::vector<std::string> aus;
  for (const std::string& k : kennungen) {
    if (!k.starts_with(Kopf)) aus.push_back(k);
  }
  return aus;
}

// A column that does not decode gives an empty list: a damaged cell must not
// make the whole template page unusable.
std::vector<std::string> kennungenAus(std::string_view text) {
  auto j = JsonLesen(text);
  if (!j || !j->is_array()) return {};
  std::vector<std::string> aus;
  for (const Json& e : *j) {
    // One element of the wrong type discards the whole list, including the keys already read, so a
    // caller never gets part of a damaged cell.
    if (!e.is_string()) return {};
    aus.push_back(e.get<std::string>());
  }
  return aus;
}

// Inverse of regelnJson. A missing or null member keeps the default of Regel, while a member of
// the wrong type makes the whole list empty.
std::vector<Regel> regelnAus(std::string_view text) {
  auto j = JsonLesen(text);
  if (!j || !j->is_array()) return {};
  std::vector<Regel> aus;
  for (const Json& e : *j) {
    if (!e.is_object()) return {};
    Regel r;
    // Each pair ties a JSON key to the address of its member in r. The pairs are copied, but the
    // pointers still write into r.
    for (auto [schluessel, ziel] : {std::pair{"pfad", &r.Pfad}, std::pair{"erkannt", &r.Erkannt},
                                    std::pair{"korrigiert", &r.Korrigiert}, std::pair{"zuletzt", &r.Zuletzt}}) {
      auto it = e.find(schluessel);
      if (it == e.end() || it->is_null()) continue;
      if (!it->is_string()) return {};
      *ziel = it->get<std::string>();
    }
    if (auto it = e.find("anzahl"); it != e.end() && !it->is_null()) {
      if (!it->is_number_integer()) return {};
      r.Anzahl = it->get<int64_t>();
    }
    aus.push_back(std::move(r));
  }
  return aus;
}

Json regelnJson(const std::vector<Regel>& regeln) {
  Json j = Json::array();
  for (const Regel& r : regeln) j.push_back(ZuJson(r));
  return j;
}

Json kennungenJson(const std::vector<std::string>& kennungen) {
  Json j = Json::array();
  for (const std::string& k : kennungen) j.push_back(k);
  return j;
}

// True for an empty string too. Only ASCII blanks count: the space and the range from tab to
// carriage return.
bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

// Writes only the rules and the time of change, so name, keys and counters in the row stay as they
// are. It does not report a missing row; the caller must have found the template in the same
// transaction.
Ergebnis<> regelnSchreiben(store::Abfrager& a, const Vorlage& v, zeit::Zeitpunkt zeit) {
  auto regeln = JsonText(regelnJson(v.Regeln));
  if (!regeln) return Fehlschlag(regeln.error());
  auto r = a.Exec("UPDATE vorlage SET regeln = ?, geaendert = ? WHERE id = ?", *regeln, zeit::RFC3339(zeit), v.ID);
  if (!r) return Fehlschlag(r.error());
  return {};
}

}  // namespace

// These key names are also the storage format of the column `regeln`. They must match those read
// in regelnAus, or stored rules would lose the renamed member when read back.
Json ZuJson(const Regel& r) {
  return Json{{"pfad", r.Pfad},
              {"erkannt", r.Erkannt},
              {"korrigiert", r.Korrigiert},
              {"anzahl", r.Anzahl},
              {"zuletzt", r.Zuletzt}};
}

Json ZuJson(const Vorlage& v) {
  return Json{{"id", v.ID},
              {"name", v.Name},
              {"kennungen", kennungenJson(v.Kennungen)},
              {"regeln", regelnJson(v.Regeln)},
              {"aktiv", v.Aktiv},
              {"gelernt", v.Gelernt},
              {"angewandt", v.Angewandt},
              {"angelegt", v.Angelegt},
              {"geaendert", v.Geaendert}};
}

Json ZuJson(const std::vector<Vorlage>& liste) {
  Json j = Json::array();
  for (const Vorlage& v : liste) j.push_back(ZuJson(v));
  return j;
}

Json ZuJson(const Anwendung& a) {
  return Json{{"vorlageId", a.VorlageID}, {"name", a.Name}, {"pfade", kennungenJson(a.Pfade)}};
}

// Newest change first, and the higher id first among equal times. Finden relies on this order to
// settle ties.
Ergebnis<std::vector<Vorlage>> liste(store::Abfrager& a) {
  auto zeilen = a.Query(
      "SELECT id, name, kennungen, regeln, aktiv, gelernt, angewandt, angelegt, geaendert FROM vorlage "
      "ORDER BY geaendert DESC, id DESC");
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Vorlage> aus;
  aus.reserve(zeilen->size());
  for (const store::Zeile& z : *zeilen) {
    // Columns are read by position, so the indices must follow the SELECT list above.
    aus.push_back({.ID = z.Ganz(0),
                   .Name = z.Text(1),
                   .Kennungen = kennungenAus(z.Text(2)),
                   .Regeln = regelnAus(z.Text(3)),
                   .Aktiv = z.Ganz(4) != 0,
                   .Gelernt = z.Ganz(5),
                   .Angewandt = z.Ganz(6),
                   .Angelegt = z.Text(7),
                   .Geaendert = z.Text(8)});
  }
  return aus;
}

// Walks the document's keys in their order, and the first kind the template also holds decides. If
// the template has ust 1 and stnr 2, a document with stnr 9 before ust 1 contradicts, while one
// with ust 1 before stnr 9 does not.
bool widerspricht(const std::vector<std::string>& dokumentKennungen, const Vorlage& v) {
  for (const std::string& k : dokumentKennungen) {
    bool andererWert = false;
    for (const std::string& t : v.Kennungen) {
      if (t == k) return false;
      if (art(t) == art(k)) andererWert = true;
    }
    // Decided only after all keys of the template were compared, because it may hold several
    // values of one kind and a later one can still be equal.
    if (andererWert) return true;
  }
  return false;
}

// Tries exact keys first and the letterhead only if none matches. Switched off templates are found
// as well; the caller sees that in Aktiv.
Ergebnis<std::optional<Vorlage>> Finden(store::Abfrager& a, const std::vector<std::string>& kennungen) {
  if (kennungen.empty()) return std::optional<Vorlage>();
  auto alle = liste(a);
  if (!alle) return Fehlschlag(alle.error());
  const std::vector<std::string> ids = identifizierend(kennungen);

  // The templates form the outer loop, so if the document's keys match several of them, the most
  // recently changed one wins, not the one matching the first key.
  for (Vorlage& v : *alle) {
    for (const std::string& t : v.Kennungen) {
      if (t.starts_with(Kopf)) continue;
      if (std::find(ids.begin(), ids.end(), t) != ids.end()) return std::optional<Vorlage>(std::move(v));
    }
  }

  // By letterhead: the nearest one, as long as the template is not another seller's.
  Vorlage* beste = nullptr;
  int besterAbstand = 0;
  for (Vorlage& v : *alle) {
    const int abstand = KopfAbstand(kennungen, v.Kennungen);
    // A negative distance means that there is nothing to compare. A distance of 10 is still
    // accepted, 11 is not.
    if (abstand < 0 || abstand >= 11) continue;
    // An equal distance does not replace the earlier hit, which is the more recently changed
    // template.
    if (beste != nullptr && abstand >= besterAbstand) continue;
    // Checked against the keys without letterheads. Otherwise a letterhead just one bit off would
    // itself count as a different value of the same kind. A contradicting template is passed over,
    // and a more distant one can still be chosen.
    if (widerspricht(ids, v)) continue;
    beste = &v;
    besterAbstand = abstand;
  }
  if (beste == nullptr) return std::optional<Vorlage>();
  return std::optional<Vorlage>(std::move(*beste));
}

// Counts inside the statement, so no value read earlier can overwrite another count. The time of
// change stays untouched, which keeps the order of the list. An unknown id changes no row and is
// not an error.
Ergebnis<> Angewandt(store::Abfrager& a, int64_t id) {
  auto r = a.Exec("UPDATE vorlage SET angewandt = angewandt + 1 WHERE id = ?", id);
  if (!r) return Fehlschlag(r.error());
  return {};
}

// Reads the template and later writes it back whole, so the caller should pass a transaction that
// covers both. The result is empty if nothing was stored.
Ergebnis<Gemerkt> Merken(store::Abfrager& a, const std::vector<std::string>& kennungen, std::string_view name,
                         const std::vector<Regel>& regeln, zeit::Zeitpunkt zeit) {
  if (kennungen.empty()) return Gemerkt{};
  auto gefunden = Finden(a, kennungen);
  if (!gefunden) return Fehlschlag(gefunden.error());
  const std::string jetzt = zeit::RFC3339(zeit);

  Vorlage v;
  if (*gefunden) {
    v = std::move(**gefunden);
  } else {
    // A known sender is updated even without rules, but an unknown one gets no template until
    // there is something to correct.
    if (regeln.empty()) return Gemerkt{};
    v.Name = std::string(name);
    v.Aktiv = true;
    v.Angelegt = jetzt;
  }
  v.Kennungen = kennungenVereinen(std::move(v.Kennungen), kennungen);
  if (!blank(name)) v.Name = std::string(name);

  int neuOderGeaendert = 0;
  for (const Regel& gegeben : regeln) {
    // A rule is identified by path and recognised value. The same field may therefore have several
    // rules, one for each value that was recognised.
    auto alt = std::find_if(v.Regeln.begin(), v.Regeln.end(),
                            [&](const Regel& r) { return r.Pfad == gegeben.Pfad && r.Erkannt == gegeben.Erkannt; });
    if (alt == v.Regeln.end()) {
      Regel neu = gegeben;
      neu.Anzahl = 1;
      neu.Zuletzt = jetzt;
      v.Regeln.push_back(std::move(neu));
      ++neuOderGeaendert;
      continue;
    }
    if (alt->Korrigiert == gegeben.Korrigiert) {
      ++alt->Anzahl;
    } else {
      // The count belongs to the current correction. After two confirmations of "A", a release
      // with "B" replaces it and starts again at 1.
      alt->Korrigiert = gegeben.Korrigiert;
      alt->Anzahl = 1;
      ++neuOderGeaendert;
    }
    alt->Zuletzt = jetzt;
  }
  ++v.Gelernt;
  v.Geaendert = jetzt;

  auto kennungenText = JsonText(kennungenJson(v.Kennungen));
  if (!kennungenText) return Fehlschlag(kennungenText.error());
  auto regelnText = JsonText(regelnJson(v.Regeln));
  if (!regelnText) return Fehlschlag(regelnText.error());
  if (v.ID != 0) {
    // The columns aktiv and angewandt are left out on purpose: a switched off template goes on
    // learning but stays off, and its uses are not reset.
    auto r = a.Exec("UPDATE vorlage SET name = ?, kennungen = ?, regeln = ?, gelernt = ?, geaendert = ? WHERE id = ?",
                    v.Name, *kennungenText, *regelnText, v.Gelernt, v.Geaendert, v.ID);
    if (!r) return Fehlschlag(r.error());
  } else {
    auto r = a.Exec(
        "INSERT INTO vorlage (name, kennungen, regeln, aktiv, gelernt, angewandt, angelegt, geaendert) "
        "VALUES (?, ?, ?, 1, ?, 0, ?, ?)",
        v.Name, *kennungenText, *regelnText, v.Gelernt, v.Angelegt, v.Geaendert);
    if (!r) return Fehlschlag(r.error());
    // Hands the new id back to the caller, who would otherwise see the 0 that marked the template
    // as not yet stored.
    v.ID = r->letzteId;
  }
  return Gemerkt{.vorlage = std::move(v), .neuOderGeaendert = neuOderGeaendert};
}

// ---- Dienst ----

namespace {

// The pointer does not own the database. It stays valid while the shared pointer passed in is
// held, here by the service's member DB.
Ergebnis<store::Datenbank*> offen(const std::shared_ptr<store::Datenbank>& db) {
  if (!db) return Fehlschlag("vorlage: keine Datenbank geöffnet");
  return db.get();
}

}  // namespace

Ergebnis<std::vector<Vorlage>> Dienst::Liste() const {
  auto db = offen(DB);
  if (!db) return Fehlschlag(db.error());
  return liste(**db);
}

Ergebnis<> Dienst::AktivSetzen(int64_t id, bool aktiv, zeit::Zeitpunkt zeit) const {
  auto db = offen(DB);
  if (!db) return Fehlschlag(db.error());
  auto r =
      (*db)->Exec("UPDATE vorlage SET aktiv = ?, geaendert = ? WHERE id = ?", aktiv ? 1 : 0, zeit::RFC3339(zeit), id);
  if (!r) return Fehlschlag(r.error());
  // The statement itself succeeds for an unknown id, so only the number of changed rows reveals
  // that the template does not exist.
  if (r->geaendert == 0) return Fehlschlag(ErrUnbekannt);
  return {};
}

Ergebnis<> Dienst::RegelEntfernen(int64_t id, int64_t index, zeit::Zeitpunkt zeit) const {
  auto db = offen(DB);
  if (!db) return Fehlschlag(db.error());
  // Read and write as one unit, so that a release learning at the same moment
  // is not overwritten with the rules read before it.
  return store::InTransaktion(**db, [&](store::Transaktion& tx) -> Ergebnis<> {
    auto alle = liste(tx);
    if (!alle) return Fehlschlag(alle.error());
    auto v = std::find_if(alle->begin(), alle->end(), [&](const Vorlage& x) { return x.ID == id; });
    // The bounds are checked before the iterator arithmetic below, which would be undefined
    // outside the list. A damaged rules column reads as empty, so then every index is unknown.
    if (v == alle->end() || index < 0 || index >= static_cast<int64_t>(v->Regeln.size())) {
      return Fehlschlag(ErrUnbekannt);
    }
    // Later rules move down by one, so an index taken from an earlier listing may afterwards mean
    // another rule.
    v->Regeln.erase(v->Regeln.begin() + index);
    return regelnSchreiben(tx, *v, zeit);
  });
}

// Keys and rules are columns of the same row, so this one statement removes everything learned for
// the sender.
Ergebnis<> Dienst::Loeschen(int64_t id) const {
  auto db = offen(DB);
  if (!db) return Fehlschlag(db.error());
  auto r = (*db)->Exec("DELETE FROM vorlage WHERE id = ?", id);
  if (!r) return Fehlschlag(r.error());
  if (r->geaendert == 0) return Fehlschlag(ErrUnbekannt);
  return {};
}

}  // namespace zelto::vorlage

/*
 * Builds a new database that keeps some areas of an old one and leaves the others as a fresh
 * schema has them, and checks the password and the selection that go with it. A selection is read
 * from JSON, validated by Pruefen and passed to Aufbauen, which walks the table map in Tabellen
 * and copies each table whose area is not chosen. Zaehlen and Differenz supply the figures for
 * comparing two states. The password check stands apart: Aufbauen does not call it, so the caller
 * has to do so first.
 */
#include "internal/zuruecksetzen/zuruecksetzen.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "internal/basis/format.h"
#include "internal/store/store.h"

namespace zelto::zuruecksetzen {

// Master data without the history is refused because kept history rows would point at partners
// that are gone; the foreign key check at the end of Aufbauen would then fail.
Ergebnis<> Bereiche::Pruefen() const {
  if (!stammdaten && !einstellungen && !verlauf) return Fehlschlag("Bitte mindestens einen Bereich auswählen.");
  if (stammdaten && !verlauf)
    return Fehlschlag(
        "Stammdaten lassen sich nur zusammen mit dem Verlauf zurücksetzen, weil Vorgänge auf die Partner verweisen.");
  return {};
}

std::vector<std::string> Bereiche::Liste() const {
  std::vector<std::string> l;
  if (stammdaten) l.push_back("stammdaten");
  if (einstellungen) l.push_back("einstellungen");
  if (verlauf) l.push_back("verlauf");
  return l;
}

// Aufbauen copies a table when this returns false. The area "system" is therefore carried over
// whatever was chosen.
bool Bereiche::zuruecksetzen(std::string_view bereich) const {
  if (bereich == "stammdaten") return stammdaten;
  if (bereich == "einstellungen") return einstellungen;
  if (bereich == "verlauf") return verlauf;
  return false;
}

// A null document yields a selection with nothing chosen, which is no error here but is refused
// later by Pruefen. A null value counts like an absent key; any other non-boolean, such as "ja",
// rejects the whole document.
Ergebnis<Bereiche> BereicheAus(const Json& j) {
  Bereiche b;
  if (j.is_null()) return b;
  if (!j.is_object()) return Fehlschlag("Ungültige Bereiche.");
  auto feld = [&](const char* k, bool& z) -> bool {
    if (!j.contains(k) || j[k].is_null()) return true;
    if (!j[k].is_boolean()) return false;
    z = j[k].get<bool>();
    return true;
  };
  if (!feld("stammdaten", b.stammdaten) || !feld("einstellungen", b.einstellungen) || !feld("verlauf", b.verlauf))
    return Fehlschlag("Ungültige Bereiche.");
  return b;
}

Json ZuJson(const Umfang& u) {
  return Json{{"partner", u.partner},         {"einstellungen", u.einstellungen}, {"vorgaenge", u.vorgaenge},
              {"ausgaben", u.ausgaben},       {"archivdateien", u.archivdateien}, {"protokoll", u.protokoll}};
}

Umfang Differenz(const Umfang& a, const Umfang& b) {
  // The values are positional, so their order has to follow the fields of Umfang.
  return Umfang{a.partner - b.partner,     a.einstellungen - b.einstellungen, a.vorgaenge - b.vorgaenge,
                a.ausgaben - b.ausgaben,   a.archivdateien - b.archivdateien, a.protokoll - b.protokoll};
}

// A new table in the schema needs an entry here, otherwise Aufbauen stops. Only schema_version is
// exempt, as the new file has its own.
const std::vector<Zuordnung>& Tabellen() {
  static const std::vector<Zuordnung> t = {
      {"app_meta", "system"},         {"einstellung", "einstellungen"}, {"nummernkreis", "stammdaten"},
      {"partner", "stammdaten"},      {"partner_referenz", "stammdaten"}, {"vorlage", "stammdaten"},
      {"archiv_datei", "verlauf"},    {"vorgang", "verlauf"},           {"erkennung", "verlauf"},
      {"entwurf", "verlauf"},         {"freigabe", "verlauf"},          {"ausgabe", "verlauf"},
      {"validierung", "verlauf"},     {"versand", "verlauf"},           {"ausfertigung", "verlauf"},
      {"uebergabe", "verlauf"},       {"protokoll", "verlauf"},
  };
  return t;
}

std::string PasswortSalz() { return ZELTO_ZURUECKSETZEN_SALZ; }
std::string PasswortHash() { return ZELTO_ZURUECKSETZEN_HASH; }

namespace {

// Strict standard Base64 (with padding); nullopt when it is none.
std::optional<std::string> base64(const std::string& s) {
  if (s.empty() || s.size() % 4 != 0) return std::nullopt;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // "=" is accepted only in the last two places, and in the last but one only when another
    // follows: "abc=" passes, "ab=c" does not. The size is at least 4 here, so the subtraction
    // cannot wrap.
    bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' ||
              (c == '=' && i >= s.size() - 2 && (i == s.size() - 1 || s[s.size() - 1] == '='));
    if (!ok) return std::nullopt;
  }
  std::string aus(s.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(aus.data()), reinterpret_cast<const unsigned char*>(s.data()),
                          static_cast<int>(s.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes. 44 characters ending in one "=" decode to 33
  // bytes, of which 32 are real.
  size_t polster = s.ends_with("==") ? 2 : s.ends_with("=") ? 1 : 0;
  aus.resize(static_cast<size_t>(n) - polster);
  return aus;
}

}  // namespace

// Derives a digest as long as the stored one and compares the two. The cost parameters must equal
// those used when the stored digest was made, so changing them here invalidates it.
bool PasswortPruefen(const std::string& passwort, const std::string& salzText, const std::string& hashText) {
  auto salz = base64(salzText);
  auto soll = base64(hashText);
  // With no digest bytes the comparison loop would find no difference and accept anything.
  if (!salz || !soll || soll->empty()) return false;
  std::string ist(soll->size(), '\0');
  if (argon2id_hash_raw(3, 65536, 4, passwort.data(), passwort.size(), salz->data(), salz->size(), ist.data(),
                        ist.size()) != ARGON2_OK)
    return false;
  // Every byte pair is compared; the differences are tested once at the end.
  unsigned char diff = 0;
  for (size_t i = 0; i < ist.size(); ++i) diff |= static_cast<unsigned char>(ist[i] ^ (*soll)[i]);
  // A plain memset on a buffer that is not read again could be optimised away; this call is not.
  OPENSSL_cleanse(ist.data(), ist.size());
  return diff == 0;
}

// Counts six fixed tables, writing through pointers into `u`. The first failing query ends the
// count, so no partial result is returned.
Ergebnis<Umfang> Zaehlen(store::Abfrager& db) {
  Umfang u;
  std::pair<const char*, int64_t*> felder[] = {{"partner", &u.partner},       {"einstellung", &u.einstellungen},
                                              {"vorgang", &u.vorgaenge},     {"ausgabe", &u.ausgaben},
                                              {"archiv_datei", &u.archivdateien}, {"protokoll", &u.protokoll}};
  for (auto& [tabelle, ziel] : felder) {
    auto z = db.QueryRow(std::string("SELECT count(*) FROM ") + tabelle);
    if (!z) return Fehlschlag(z.error());
    *ziel = *z ? (*z)->Ganz(0) : 0;
  }
  return u;
}

Ergebnis<std::vector<std::string>> tabellenNamen(store::Abfrager& a, std::string_view schema) {
  // `schema` is one of this code's own names ("main", "alt"), never input.
  auto z = a.Query("SELECT name FROM " + std::string(schema) +
                   ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  if (!z) return Fehlschlag(z.error());
  std::vector<std::string> l;
  for (const auto& r : *z) l.push_back(r.Text(0));
  return l;
}

Ergebnis<std::vector<std::string>> spaltenNamen(store::Abfrager& a, std::string_view tabelle) {
  auto z = a.Query("SELECT name FROM pragma_table_info(?, 'main')", std::string(tabelle));
  if (!z) return Fehlschlag(z.error());
  std::vector<std::string> l;
  for (const auto& r : *z) {
    std::string n = r.Text(0), q = "\"";
    for (char c : n) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    l.push_back(q + "\"");
  }
  if (l.empty()) return Fehlschlag(Format("zurücksetzen: Tabelle %s fehlt", tabelle));
  return l;
}

// Opens the target with the current schema, checks the table map and versions, copies the kept
// tables in one transaction and then verifies the result. An error return leaves whatever has been
// built at `ziel`, since nothing here removes the file.
Ergebnis<> Aufbauen(const std::string& schnappschuss, const std::string& ziel, const Bereiche& b) {
  if (auto p = b.Pruefen(); !p) return p;
  auto st = store::Oeffnen(ziel);
  if (!st) return Fehlschlag(st.error());
  auto db = (*st)->DB;
  // Closes the store on each return path below, including the early error returns.
  struct Zu {
    std::shared_ptr<store::Store> s;
    ~Zu() { (void)s->Schliessen(); }
  } zu{*st};

  auto namen = tabellenNamen(*db, "main");
  if (!namen) return Fehlschlag(namen.error());
  // Runs before any copying, because rows of an unmapped table would otherwise be lost without a
  // message.
  for (const auto& n : *namen) {
    if (n == "schema_version") continue;
    bool bekannt = false;
    for (const auto& t : Tabellen()) bekannt |= n == t.tabelle;
    if (!bekannt) return Fehlschlag(Format("zurücksetzen: Tabelle %q ist keinem Bereich zugeordnet", n));
  }
  if (auto r = db->Exec("PRAGMA foreign_keys = OFF"); !r) return Fehlschlag(r.error());
  if (auto r = db->Exec("ATTACH DATABASE ? AS alt", schnappschuss); !r) return Fehlschlag(r.error());
  auto quelle = db->QueryRow("SELECT MAX(version) FROM alt.schema_version");
  if (!quelle) return Fehlschlag(Fehlerf("zurücksetzen: Quelle: %w", quelle.error()));
  int64_t qv = *quelle ? (*quelle)->Ganz(0) : 0;
  auto nv = (*st)->SchemaVersion();
  if (!nv) return Fehlschlag(nv.error());
  // The column lists come from the new schema and are used to read the old one, so both must be at
  // the same version.
  if (qv != *nv) return Fehlschlag(Format("zurücksetzen: Schemastand der Quelle %d statt %d", qv, *nv));
  {
    auto tx = db->Begin();
    if (!tx) return Fehlschlag(tx.error());
    for (const auto& t : Tabellen()) {
      // A chosen table is not emptied but keeps the rows that the fresh schema brought, such as
      // the starting numbers in nummernkreis.
      if (b.zuruecksetzen(t.bereich)) continue;
      auto spalten = spaltenNamen(**tx, t.tabelle);
      if (!spalten) return Fehlschlag(spalten.error());
      std::string liste;
      for (size_t i = 0; i < spalten->size(); ++i) liste += (i ? ", " : "") + (*spalten)[i];
      // The fresh schema's own rows would otherwise collide with the copied ones or stand beside
      // them.
      if (auto r = (*tx)->Exec(std::string("DELETE FROM main.") + t.tabelle); !r)
        return Fehlschlag(Fehlerf("zurücksetzen: %s leeren: %w", t.tabelle, r.error()));
      // Naming the columns on both sides makes the copy independent of their order in the two
      // files.
      if (auto r = (*tx)->Exec(std::string("INSERT INTO main.") + t.tabelle + " (" + liste + ") SELECT " + liste +
                               " FROM alt." + t.tabelle);
          !r)
        return Fehlschlag(Fehlerf("zurücksetzen: %s übernehmen: %w", t.tabelle, r.error()));
    }
    if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  }
  if (auto r = db->Exec("DETACH DATABASE alt"); !r) return Fehlschlag(r.error());
  // Switching enforcement back on does not examine existing rows, so they are checked explicitly;
  // each row returned is a violation.
  auto fk = db->Query("PRAGMA foreign_key_check");
  if (!fk) return Fehlschlag(fk.error());
  if (!fk->empty()) return Fehlschlag("zurücksetzen: Fremdschlüssel verletzt – abgebrochen");
  if (auto r = db->Exec("PRAGMA foreign_keys = ON"); !r) return Fehlschlag(r.error());
  auto ic = db->QueryRow("PRAGMA integrity_check");
  if (!ic) return Fehlschlag(ic.error());
  // A sound database answers with the single row "ok"; otherwise the first row holds a problem for
  // the message.
  std::string erste = *ic ? (*ic)->Text(0) : "";
  if (erste != "ok") return Fehlschlag(Format("zurücksetzen: integrity_check: %s", erste));
  return {};
}

}  // namespace zelto::zuruecksetzen

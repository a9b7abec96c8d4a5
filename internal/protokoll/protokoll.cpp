#include "internal/protokoll/protokoll.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "internal/basis/format.h"

namespace zelto::protokoll {

namespace {

const std::string kNullHash(64, '0');

std::string hex(const unsigned char* d, size_t n) {
  static const char* ziffern = "0123456789abcdef";
  std::string aus;
  aus.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    aus.push_back(ziffern[d[i] >> 4]);
    aus.push_back(ziffern[d[i] & 0xF]);
  }
  return aus;
}

Ergebnis<Eintrag> schreibenIn(store::Abfrager& a, zeit::Zeitpunkt jetzt, Eintrag e, const std::string& details) {
  if (e.Zeit.empty()) e.Zeit = zeit::RFC3339(jetzt);
  auto letzte = a.QueryRow("SELECT hash FROM protokoll ORDER BY id DESC LIMIT 1");
  if (!letzte) return Fehlschlag(letzte.error());
  std::string vorher = *letzte ? (*letzte)->Text(0) : kNullHash;
  e.Hash = berechne(vorher, e.Zeit, e.Aktion, e.Objekt, e.ObjektID, e.VorgangID, e.Ergebnis, details);
  auto id = [](int64_t v) { return v == 0 ? store::Wert{} : store::Wert{v}; };
  auto r = a.Exec(
      "INSERT INTO protokoll (zeit, aktion, objekt, objekt_id, vorgang_id, ergebnis, details, vorher_hash, hash) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      e.Zeit, e.Aktion, e.Objekt, id(e.ObjektID), id(e.VorgangID), e.Ergebnis, details, vorher, e.Hash);
  if (!r) return Fehlschlag(Fehlerf("protokoll: schreiben: %w", r.error()));
  e.ID = r->letzteId;
  return e;
}

}  // namespace

Json ZuJson(const Eintrag& e) {
  Json j;
  j["id"] = e.ID;
  j["zeit"] = e.Zeit;
  j["aktion"] = e.Aktion;
  j["objekt"] = e.Objekt;
  if (e.ObjektID != 0) j["objektId"] = e.ObjektID;
  if (e.VorgangID != 0) j["vorgangId"] = e.VorgangID;
  j["ergebnis"] = e.Ergebnis;
  if (e.Details.is_object() && !e.Details.empty()) j["details"] = Json::parse(e.Details.dump());
  j["hash"] = e.Hash;
  return j;
}

Json ZuJson(const Pruefergebnis& p) {
  Json j;
  j["eintraege"] = p.eintraege;
  j["intakt"] = p.intakt;
  if (p.fehlerBei != 0) j["fehlerBei"] = p.fehlerBei;
  if (!p.grund.empty()) j["grund"] = p.grund;
  return j;
}

std::string berechne(std::string_view vorher, std::string_view zeit, std::string_view aktion,
                     std::string_view objekt, int64_t objektId, int64_t vorgangId, std::string_view ergebnis,
                     std::string_view details) {
  const std::string oid = std::to_string(objektId), vid = std::to_string(vorgangId);
  const std::array<std::string_view, 8> felder = {vorher, zeit, aktion, objekt, oid, vid, ergebnis, details};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  const char trenner = 0x1F;
  for (auto f : felder) {
    EVP_DigestUpdate(ctx, f.data(), f.size());
    EVP_DigestUpdate(ctx, &trenner, 1);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  EVP_DigestFinal_ex(ctx, digest, &laenge);
  EVP_MD_CTX_free(ctx);
  return hex(digest, laenge);
}

Ergebnis<> pruefeGeheimnisse(const JsonSortiert& wert) {
  static const char* verdaechtig[] = {"passwort", "kennwort", "password", "secret",  "geheim",
                                      "apikey",   "api_key",  "api-key",  "token",   "zugangsschluessel"};
  if (wert.is_object()) {
    for (const auto& [schluessel, inhalt] : wert.items()) {
      std::string klein = schluessel;
      std::transform(klein.begin(), klein.end(), klein.begin(), [](unsigned char c) { return std::tolower(c); });
      for (const char* v : verdaechtig)
        if (klein.find(v) != std::string::npos)
          return Fehlschlag(Format(
              "protokoll: Passwörter und Zugangsschlüssel dürfen nicht protokolliert werden (Feld %q)", schluessel));
      if (auto r = pruefeGeheimnisse(inhalt); !r) return r;
    }
  } else if (wert.is_array()) {
    for (const auto& element : wert)
      if (auto r = pruefeGeheimnisse(element); !r) return r;
  }
  return {};
}

Ergebnis<Eintrag> Schreiben(store::Abfrager& a, zeit::Zeitpunkt jetzt, Eintrag e) {
  if (e.Aktion.empty() || e.Objekt.empty() || e.Ergebnis.empty())
    return Fehlschlag("protokoll: Aktion, Objekt und Ergebnis sind Pflicht");
  if (e.Details.is_null()) e.Details = JsonSortiert::object();
  if (!e.Details.is_object())
    return Fehlschlag(Fehlerf("protokoll: Details: %w", Fehler("die Details sind kein JSON-Objekt")));
  // The stored text is the hashed text: keys sorted, compact. Integers keep
  // their full 64-bit value.
  auto text = JsonText(e.Details);
  if (!text) return Fehlschlag(Fehlerf("protokoll: Details: %w", text.error()));
  if (auto g = pruefeGeheimnisse(e.Details); !g) return Fehlschlag(g.error());

  // Straight on the database: the newest hash and the insert form one unit
  // that no other writer of this log can interleave with.
  if (auto* db = dynamic_cast<store::Datenbank*>(&a))
    return store::InTransaktion(*db, [&](store::Transaktion& tx) { return schreibenIn(tx, jetzt, e, *text); });
  return schreibenIn(a, jetzt, std::move(e), *text);
}

Ergebnis<std::vector<Eintrag>> Liste(store::Abfrager& db, std::string_view objekt, int64_t objektId,
                                     int64_t vorgangId, int64_t limit) {
  std::string sql =
      "SELECT id, zeit, aktion, objekt, COALESCE(objekt_id, 0), COALESCE(vorgang_id, 0), ergebnis, details, hash "
      "FROM protokoll WHERE 1 = 1";
  std::vector<store::Wert> p;
  if (!objekt.empty()) {
    sql += " AND objekt = ?";
    p.emplace_back(std::string(objekt));
  }
  if (objektId != 0) {
    sql += " AND objekt_id = ?";
    p.emplace_back(objektId);
  }
  if (vorgangId != 0) {
    sql += " AND vorgang_id = ?";
    p.emplace_back(vorgangId);
  }
  sql += " ORDER BY id DESC LIMIT ?";
  p.emplace_back(limit > 0 ? limit : int64_t{500});
  auto zeilen = db.QueryParams(sql, p);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Eintrag> liste;
  liste.reserve(zeilen->size());
  for (const auto& z : *zeilen) {
    auto details = JsonSortiertLesen(z.Text(7), "protokoll: Details: ");
    if (!details) return Fehlschlag(details.error());
    liste.push_back(Eintrag{z.Ganz(0), z.Text(1), z.Text(2), z.Text(3), z.Ganz(4), z.Ganz(5), z.Text(6),
                            std::move(*details), z.Text(8)});
  }
  return liste;
}

Ergebnis<Pruefergebnis> Pruefen(store::Abfrager& db) {
  auto zeilen = db.Query(
      "SELECT id, zeit, aktion, objekt, COALESCE(objekt_id, 0), COALESCE(vorgang_id, 0), ergebnis, details, "
      "vorher_hash, hash FROM protokoll ORDER BY id");
  if (!zeilen) return Fehlschlag(zeilen.error());
  Pruefergebnis p;
  std::string erwartet = kNullHash;
  for (const auto& z : *zeilen) {
    ++p.eintraege;
    if (!p.intakt) continue;
    std::string hash = z.Text(9);
    if (z.Text(8) != erwartet) {
      p.intakt = false;
      p.fehlerBei = z.Ganz(0);
      p.grund = "Verkettung unterbrochen (Eintrag entfernt oder eingeschoben)";
    } else if (berechne(erwartet, z.Text(1), z.Text(2), z.Text(3), z.Ganz(4), z.Ganz(5), z.Text(6), z.Text(7)) !=
               hash) {
      p.intakt = false;
      p.fehlerBei = z.Ganz(0);
      p.grund = "Inhalt nachträglich verändert";
    }
    erwartet = std::move(hash);
  }
  return p;
}

}  // namespace zelto::protokoll

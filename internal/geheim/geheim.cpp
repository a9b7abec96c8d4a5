/*
 * Keeps named secrets in the desktop keyring through blocking libsecret calls. The public
 * functions prefix the name, check the resulting target and pass it to the current store, which
 * TresorSetzen can exchange. A mutex guards only the pointer to that store; the keyring call
 * itself runs outside the lock on a copied pointer. Library errors are turned into user-readable
 * ones in one place, which also separates an unreachable service from an unusable keyring.
 */
#include "internal/geheim/geheim.h"

#include <libsecret/secret.h>

#include <mutex>

#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"

namespace zelto::geheim {

namespace {

constexpr const char* Benutzer = "Zelto";

// One item per secret. "ziel" finds it; "benutzer" mirrors the user name of a
// generic credential and is not used for lookups.
const SecretSchema* schema() {
  // The null name ends the attribute list. Both attributes are strings, so the variadic calls
  // below must pass name and C string in pairs and close with nullptr.
  static const SecretSchema s = {"de.zelto.Geheimnis",
                                 SECRET_SCHEMA_NONE,
                                 {{"ziel", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"benutzer", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// A GError of libsecret as our error. Failures to reach the bus or the
// service become ErrNichtErreichbar (with the system's detail); everything
// else (a locked keyring, a missing default collection, a refused prompt)
// keeps the system's message.
Fehler ausGError(GError* e) {
  std::string meldung = e->message ? e->message : "";
  // Any I/O error counts as unreachable, whereas D-Bus errors are sorted by code.
  bool unerreichbar = e->domain == G_IO_ERROR;
  if (e->domain == G_DBUS_ERROR) {
    switch (e->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
      case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
      case G_DBUS_ERROR_SPAWN_FILE_INVALID:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        unerreichbar = true;
        break;
      default:
        break;
    }
  }
  // Takes over the caller's error and frees it; the message was copied above because it is still
  // needed below.
  g_error_free(e);
  // The library's own text stays under "Details"; without a desktop
  // session the sentence says so instead of asking to unlock.
  if (unerreichbar) {
    std::string satz(ErrNichtErreichbar.Text());
    // A translated text may already carry its own details part. It is cut at the marker, since
    // MitDetails appends the details itself; without a marker the whole text stays.
    if (auto v = Verstaendlich(meldung)) satz = v->substr(0, v->find(kDetailsMarke));
    return Fehler(MitDetails(satz, meldung), ErrNichtErreichbar);
  }
  return Fehler(MitDetails("Der Schlüsselbund des Systems ist nicht benutzbar (gesperrt oder ohne "
                           "Standard-Schlüsselbund). Bitte den Schlüsselbund entsperren.",
                           meldung));
}

class SecretServiceTresor : public Tresor {
 public:
  // The target serves as label and as lookup attribute. Storing under an existing target updates
  // that item.
  Ergebnis<> Schreiben(const std::string& ziel, std::string_view wert) override {
    SecretValue* v = secret_value_new(wert.data(), static_cast<gssize>(wert.size()), "text/plain");
    GError* e = nullptr;
    gboolean ok = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, ziel.c_str(), v, nullptr,
                                                    &e, "ziel", ziel.c_str(), "benutzer", Benutzer, nullptr);
    // Released before the result is examined, so every return below is covered.
    secret_value_unref(v);
    if (e) return Fehlschlag(ausGError(e));
    if (!ok) return Fehlschlag(Fehler("Der Schlüsselbund des Systems hat das Speichern abgelehnt."));
    return {};
  }

  // Distinguishes three outcomes: an error, an empty optional when no item matches, and the value.
  Ergebnis<std::optional<std::string>> Lesen(const std::string& ziel) override {
    GError* e = nullptr;
    SecretValue* v = secret_password_lookup_binary_sync(schema(), nullptr, &e, "ziel", ziel.c_str(), nullptr);
    if (e) {
      if (v) secret_value_unref(v);
      return Fehlschlag(ausGError(e));
    }
    if (!v) return std::optional<std::string>{};
    gsize laenge = 0;
    const gchar* daten = secret_value_get(v, &laenge);
    // Built with the explicit length, so zero bytes inside the secret survive.
    std::optional<std::string> wert(std::in_place, daten ? daten : "", daten ? laenge : 0);
    secret_value_unref(v);
    return wert;
  }

  Ergebnis<> Entfernen(const std::string& ziel) override {
    GError* e = nullptr;
    // The return value is ignored on purpose: false without an error means nothing matched, and
    // removing an absent secret counts as success.
    secret_password_clear_sync(schema(), nullptr, &e, "ziel", ziel.c_str(), nullptr);
    if (e) return Fehlschlag(ausGError(e));
    return {};
  }
};

std::mutex tresorSperre;
// Returns the slot itself so that TresorSetzen can assign to it. Callers must hold tresorSperre;
// the first use fills it with the keyring store.
std::shared_ptr<Tresor>& aktuellerTresor() {
  static std::shared_ptr<Tresor> t = SecretService();
  return t;
}

// The copied pointer keeps the store alive for a running call even if another thread exchanges it
// meanwhile.
std::shared_ptr<Tresor> tresor() {
  std::lock_guard l(tresorSperre);
  return aktuellerTresor();
}

// Target names go to the keyring as attribute values, which must be UTF-8
// without zero characters; such a name is refused before any call.
Ergebnis<> zielPruefen(const std::string& ziel) {
  // The store passes the target as a C string, so "a\0b" would end up as "a" and could hit another
  // secret.
  if (ziel.find('\0') != std::string::npos || !g_utf8_validate(ziel.data(), static_cast<gssize>(ziel.size()), nullptr))
    return Fehlschlag(Format("geheim: ungültiger Name %q", ziel));
  return {};
}

}  // namespace

std::shared_ptr<Tresor> SecretService() {
  static std::shared_ptr<Tresor> t = std::make_shared<SecretServiceTresor>();
  return t;
}

// Hands back the previous store so the caller can reinstate it later.
std::shared_ptr<Tresor> TresorSetzen(std::shared_ptr<Tresor> t) {
  std::lock_guard l(tresorSperre);
  auto alt = aktuellerTresor();
  aktuellerTresor() = std::move(t);
  return alt;
}

// "mail" becomes "Zelto/mail".
std::string Ziel(std::string_view name) { return "Zelto/" + std::string(name); }

Ergebnis<> speichern(const std::string& ziel, std::string_view wert) {
  // An empty value is refused because lesen reports an empty one as not stored.
  if (wert.empty()) return Fehlschlag(ErrLeererWert);
  if (auto p = zielPruefen(ziel); !p) return p;
  return tresor()->Schreiben(ziel, wert);
}

Ergebnis<std::string> lesen(const std::string& ziel) {
  if (auto p = zielPruefen(ziel); !p) return Fehlschlag(p.error());
  auto wert = tresor()->Lesen(ziel);
  if (!wert) return Fehlschlag(wert.error());
  // A missing item and an empty value look the same to the caller.
  if (!*wert || (*wert)->empty()) return Fehlschlag(ErrNichtGespeichert);
  return std::move(**wert);
}

Ergebnis<> loeschen(const std::string& ziel) {
  if (auto p = zielPruefen(ziel); !p) return p;
  return tresor()->Entfernen(ziel);
}

// These three take the bare name and add the prefix; the lower-case ones expect the finished
// target. Passing a finished target here would prefix it twice.
Ergebnis<> Speichern(std::string_view name, std::string_view wert) { return speichern(Ziel(name), wert); }
Ergebnis<std::string> Lesen(std::string_view name) { return lesen(Ziel(name)); }
Ergebnis<> Loeschen(std::string_view name) { return loeschen(Ziel(name)); }

}  // namespace zelto::geheim

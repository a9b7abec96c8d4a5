#pragma once
// The program's secrets (SMTP passwords, the validator's API key, the signing
// key) live in the user's keyring, never in the database, the audit log, a
// backup or an export; the settings hold only a secret's name. On Linux the
// keyring is the Secret Service (libsecret): one item per secret, found by the
// attribute "ziel" = "Zelto/" + name. Without a reachable keyring every
// operation fails with a German sentence; there is no plain-text fallback.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"

namespace zelto::geheim {

// Shared error values; callers compare with Fehler::Ist.
inline const Fehler ErrNichtGespeichert = Fehler::Kennung("geheim: nicht gespeichert");
inline const Fehler ErrLeererWert = Fehler::Kennung("geheim: leerer Wert");
inline const Fehler ErrNichtErreichbar = Fehler::Kennung(
    "Der Schlüsselbund des Systems (Secret Service) ist nicht erreichbar. Zelto speichert Passwörter und "
    "Schlüssel nur dort – bitte den Schlüsselbund starten und entsperren.");

// The store behind the operations, addressed by full target names. The real
// one is the Secret Service; tests may put a Speichertresor in its place.
class Tresor {
 public:
  virtual ~Tresor() = default;
  // Creates or replaces.
  virtual Ergebnis<> Schreiben(const std::string& ziel, std::string_view wert) = 0;
  // nullopt when there is no such secret.
  virtual Ergebnis<std::optional<std::string>> Lesen(const std::string& ziel) = 0;
  // Removing an absent secret succeeds.
  virtual Ergebnis<> Entfernen(const std::string& ziel) = 0;
};

// The Secret Service of the session bus (libsecret, default collection).
std::shared_ptr<Tresor> SecretService();

// Replaces the store used by the operations below for the whole process and
// returns the previous one (tests). The default is SecretService().
std::shared_ptr<Tresor> TresorSetzen(std::shared_ptr<Tresor> t);

// "Zelto/" followed by the name.
std::string Ziel(std::string_view name);

// An empty value gives ErrLeererWert.
Ergebnis<> Speichern(std::string_view name, std::string_view wert);
// An absent or empty secret gives ErrNichtGespeichert.
Ergebnis<std::string> Lesen(std::string_view name);
// Deleting an absent secret succeeds.
Ergebnis<> Loeschen(std::string_view name);

// The same on full target names.
Ergebnis<> speichern(const std::string& ziel, std::string_view wert);
Ergebnis<std::string> lesen(const std::string& ziel);
Ergebnis<> loeschen(const std::string& ziel);

}  // namespace zelto::geheim

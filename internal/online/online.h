#pragma once
// The installation's online state and the maker's service.
//
// "installation.json" in the root data folder holds the state of the whole
// installation (not of a tenant): its random id, the consent to the anonymous
// installation report, the last report and version query, the known newer
// version, the confirmed notice and the news already seen. `Speicher` keeps
// every read and change of the file behind one lock, so the background round,
// the offer at start and the bound methods never see a half-changed state.
//
// The service client sends the report and asks for the newest version; its
// answers are read through size and nesting bounds. An offer of a new version
// counts only when its Ed25519 signature over the offer's text verifies with
// the build's public key and it points at the maker's download folder.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/online/klient.h"

namespace zelto::online {

struct Versionsinfo {
  std::string Aktuell, Download, Hinweis, SHA256;
  int64_t Groesse = 0;
  std::string Signatur;
  bool operator==(const Versionsinfo&) const = default;
};
Json ZuJson(const Versionsinfo& v);
// Reads the members that are there; a member of the wrong type is an error.
Ergebnis<Versionsinfo> VersionsinfoAus(const Json& j);

struct Zustand {
  std::string Installation, Einwilligung, EinwilligungAm, LetzteMeldung, GemeldeteVersion;
  std::optional<bool> UpdatePruefen;
  std::string LetztePruefung;
  std::optional<Versionsinfo> Neu;
  std::string HinweisStand, HinweisAm, NeuigkeitenGesehen;
  bool UpdateAn() const { return UpdatePruefen.value_or(true); }
};
Json ZuJson(const Zustand& z);

// The installation store; one per running program.
class Speicher {
 public:
  explicit Speicher(std::string pfad) : pfad_(std::move(pfad)) {}
  const std::string& Pfad() const { return pfad_; }
  Ergebnis<Zustand> Laden();
  // Reads, applies `aendern` and writes back, all under the lock. A read
  // error applies nothing and comes back beside what was read; a write error
  // comes back beside the changed state. `aendern` must not call the store.
  struct Aenderung {
    Zustand zustand;
    std::optional<Fehler> fehler;
  };
  Aenderung Aendern(const std::function<void(Zustand&)>& aendern);

 private:
  // `zustand` holds what could be read when an error comes back.
  std::optional<Fehler> laden(Zustand& zustand);
  std::string pfad_;
  std::mutex mu_;
};

// The base address of the maker's service: ZELTO_DIENST without trailing "/"
// when that leaves something, else the build's address.
std::string Dienst();
// Whether `adresse` names a real service: false for a host under the
// reserved example names ("example", "invalid", example.com/.net/.org), the
// invented values a build carries until it is given its maker's addresses.
bool Eingerichtet(std::string_view adresse);
// The product's web address and the maker's (settings of the build).
std::string ProduktAdresse();
std::string HerstellerAdresse();
// The build's public key of update offers (standard Base64 of 32 bytes); a
// development build honours ZELTO_UPDATE_SCHLUESSEL, so that test runs sign
// with a key of their own.
std::string UpdateSchluessel();

bool Release(std::string_view version);
// Whether the running build talks to the maker's service at all: a release
// build whose service (`Dienst`) is a real one. Otherwise it neither reports
// nor asks for versions, like a build that is no release.
bool MitDienst(std::string_view version);
bool Neuer(std::string_view a, std::string_view b);
std::string Anlass(std::string_view version, zeit::Zeitpunkt jetzt, const Zustand& z);
bool PruefungFaellig(std::string_view version, zeit::Zeitpunkt jetzt, const Zustand& z);
struct Neuigkeiten {
  bool offen = false;
  std::string seit;
};
Neuigkeiten NeuigkeitenOffen(std::string_view version, const Zustand& z);

// The report and the version query, bounded by `frist` and the client's own
// limit of 15 s per request.
Ergebnis<> Melden(const Klient& k, Frist frist, std::string_view version, std::string_view system,
                  std::string_view anlass, const Zustand& z);
Ergebnis<Versionsinfo> VersionAbrufen(const Klient& k, Frist frist, std::string_view version);

bool SichereAdresse(std::string_view adresse);
std::string UpdateText(const Versionsinfo& v);
Ergebnis<> UpdatePruefen(std::string_view schluessel, const Versionsinfo& v);

// The operating system's name for the report and the status view. The
// report's member keeps its name "windows", which the service expects.
std::string SystemVersion();

// Cuts a text to at most `n` bytes without splitting a UTF-8 character.
std::string KuerzenUtf8(std::string_view s, size_t n);

}  // namespace zelto::online

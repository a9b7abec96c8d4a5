#pragma once
// Deep Scan: an outside AI reads a difficult document through the maker's
// relay. What leaves the machine is never the PDF: it is a layout text of the
// page model in which personal values are replaced by placeholders, and on
// request an image of page 1 with the same values painted over. The mapping
// from placeholder to value stays here and is applied to the answer before
// the answer is read, checked and judged.
//
// `Dienst` is an immutable value built for every call; several runs may go
// at once on different threads. The progress function runs on the run's thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/online/klient.h"
#include "internal/rechnung/daten.h"

namespace re2 {
class RE2;
}

namespace zelto::deepscan {

// ---- Text and redaction

struct Ersetzung {
  std::string platzhalter, original, art;
  int64_t anzahl = 0;
};
Json ZuJson(const Ersetzung& e);

struct bildMuster {
  std::shared_ptr<const re2::RE2> re;
  std::string art;
  // The seller's data, bank identifiers, web addresses and tax ids stay
  // readable in the image; everything about persons is painted over.
  bool imBildSchwaerzen() const;
};

struct Text {
  std::string text;  // exactly what is sent
  int seiten = 0;
  std::vector<Ersetzung> ersetzungen;
  rechnung::Daten lokal;
  std::string bild;  // PNG of page 1, empty when no image goes along
  int geschwaerzt = 0;
  std::vector<bildMuster> muster;

  // Blacks out the page image `png` of `seite` (page 1 of the model).
  Ergebnis<> BildSchwaerzen(std::string_view png, const erkennung::Seite& seite);
  // The answer with every placeholder replaced by its value, JSON-escaped.
  std::string Zurueck(std::string_view antwort) const;
};

// The layout text of steps "columns of 4.5 points"; `bytes` counts the
// trimmed text of all parts.
std::string zeilentext(const std::vector<erkennung::Seite>& seiten, size_t* bytes);
bool grossKlein(std::string_view wort);

Ergebnis<Text> TextAufbereiten(const std::vector<erkennung::Seite>& seiten);

// ---- Answer evaluation

struct Auswertung {
  rechnung::Daten daten;
  std::vector<std::string> unsicher;
  std::string anmerkungen;
  std::vector<rechnung::Befund> befunde;
  int fehler = 0;
  int warnungen = 0;
};

Ergebnis<Auswertung> Auswerten(std::string_view antwort, const rechnung::Daten& lokal, bool fuellen);

// ---- Relay client and stages

inline constexpr std::string_view ModellKlein = "claude-haiku-5-5";
inline constexpr std::string_view ModellGross = "claude-sonnet-5-5";
std::string Drahtname(std::string_view modell);

// The allowance of this month is used up; recognised by identity.
inline const Fehler ErrKontingent =
    Fehler::Kennung("Die kostenlosen Deep Scans für diesen Monat sind aufgebraucht.");
// The relay answered 503; the text is the relay's own message. Recognised by
// this sentinel, which it wraps.
inline const Fehler ErrNichtVerfuegbarKennung = Fehler::Kennung("deepscan: nicht verfügbar");
Fehler NichtVerfuegbar(std::string meldung);
bool IstNichtVerfuegbar(const Fehler& f);

struct Stand {
  int64_t rest = 0, frei = 0, genutzt = 0;
  std::string monat, neuAb;
};

struct Stufe {
  std::string modell, ergebnis;
  double sekunden = 0;
  int64_t eingabe = 0, ausgabe = 0;
};
Json ZuJson(const Stufe& s);

struct Meldung {
  int stufe = 0, stufen = 0;
  std::string modell, text;
  int64_t rest = 0;
  int seiten = 0;
  int64_t sekunde = 0;
};
Json ZuJson(const Meldung& m);

struct Scanergebnis {
  Auswertung auswertung;
  std::string modell;
  std::vector<Stufe> stufen;
  int64_t rest = 0;
  double sekunden = 0;
  int64_t eingabe = 0, ausgabe = 0;
};

std::vector<std::string> StufenFuer(std::string_view modus, int seiten, size_t textBytes);
// (usable, reason); `fehler` is the stage's error or null.
std::pair<bool, std::string> Brauchbar(const Fehler* fehler, const Auswertung& a);

struct Dienst {
  std::string basis, installation, version;
  const online::Klient* klient = nullptr;  // none: 60 s per request
  std::chrono::milliseconds intervall{0};  // not above 0: 3 s
  std::chrono::milliseconds hoechstens{0};  // not above 0: 600 s

  Ergebnis<Stand> StandAbrufen(online::Frist frist, Stand* stand = nullptr) const;
  // On failure `ergebnis` (when given) holds what the run gathered.
  Ergebnis<Scanergebnis> Durchfuehren(online::Frist frist, const Text& t,
                                      const std::function<void(const Meldung&)>& fortschritt,
                                      Scanergebnis* teil = nullptr) const;
};

}  // namespace zelto::deepscan

#pragma once
// The mapper's state and steps, shared by the files of the mapping.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/erzeugung/abbildung.h"

namespace zelto::erzeugung {

// VAT category and rate text of a line, allowance or charge.
struct Kategorie {
  std::string code;
  std::string satz;  // canonical, 2 decimals; empty for "O"
};
// Determines the category of a line, allowance or charge consistently with the
// VAT breakdown; `label` names the caller in reasons ("Position 2").
using Kategoriefunktion =
    std::function<Kategorie(std::string_view kategorie, std::string_view satz, std::string_view label)>;

class abbilder {
 public:
  std::vector<std::string> gruende;   // reasons that block the generation
  std::vector<std::string> hinweise;  // notes on derived values
  std::map<size_t, std::string> basen;  // recomputed bases (Ergebnis::BerichtigteBasen)
  bool umkehren = false;              // negate every amount read through zahl

  template <class... A>
  void fehler(std::string_view muster, const A&... args) {
    gruende.push_back(Format(muster, args...));
  }
  template <class... A>
  void hinweis(std::string_view muster, const A&... args) {
    hinweise.push_back(Format(muster, args...));
  }

  // A number of the record: empty text is absent without a reason; text that
  // is no canonical number is absent with a reason; negated when umkehren.
  std::optional<dezimal::Zahl> zahl(std::string_view text, std::string_view label);
  // An amount for the model, at least two decimals; more than two is a reason.
  std::string betrag(const dezimal::Zahl& z, std::string_view label);

  Kategoriefunktion steuern(en16931::Invoice& inv, const rechnung::Daten& d);
  void positionen(en16931::Invoice& inv, const Kategoriefunktion& kategorie, const rechnung::Daten& d);
  void nachlaesse(en16931::Invoice& inv, const Kategoriefunktion& kategorie, const rechnung::Daten& d);
  void steuerbasen(en16931::Invoice& inv);
  void summen(en16931::Invoice& inv, const rechnung::Daten& d);
  void zahlung(en16931::Invoice& inv, const Profil& profil, const rechnung::Daten& d);
};

en16931::Bg4 verkaeufer(const rechnung::Beteiligter& b);
en16931::Bg7 kaeufer(const rechnung::Daten& d);
// Trimmed, upper case.
std::string land(std::string_view s);
// Trimmed, every blank removed, upper case.
std::string ustid(std::string_view s);

// The category a line, allowance or tax line of the record stands for:
// trimmed, upper case; an empty one with a rate above zero is "S", else "".
std::string kategorieDerZeile(std::string_view kategorie, std::string_view satz);

// Percentage and base of a document allowance, when the allowance is exactly
// that percentage of the matching line nets.
struct ProzentBasis {
  std::string prozent;
  std::string basis;
  bool gefunden = false;
};
ProzentBasis prozentBasis(std::string_view prozent, std::string_view kategorie, std::string_view satz,
                          const dezimal::Zahl& betrag, const rechnung::Daten& d);

// Whole days from `von` to `bis` (both strictly yyyy-mm-dd); negative when
// `bis` is earlier.
zelto::Ergebnis<int64_t> tageZwischen(std::string_view von, std::string_view bis);

}  // namespace zelto::erzeugung

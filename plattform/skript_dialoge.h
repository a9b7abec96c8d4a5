#pragma once
// Dialogs answered from a script instead of a person, so that tests can drive
// the file, folder and save dialogs of the front end. The script is a JSON
// list; each dialog takes the next answer: a path, a list of paths, or ""
// for "cancelled". When the list is used up, every dialog is cancelled.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "internal/basis/json.h"
#include "plattform/schnittstellen.h"

namespace zelto::plattform {

class SkriptDialoge final : public Dialoge {
 public:
  using Antwort = std::variant<std::string, std::vector<std::string>>;

  explicit SkriptDialoge(std::vector<Antwort> antworten);

  // Reads the script file (`--dialoge FILE`).
  static Ergebnis<std::unique_ptr<SkriptDialoge>> Laden(const std::string& datei);
  // The answers of a script already parsed; `herkunft` names it in errors.
  static Ergebnis<std::vector<Antwort>> AntwortenLesen(const Json& skript, const std::string& herkunft);

  Ergebnis<std::string> DateiOeffnen(const std::string& titel, const std::vector<DateiFilter>& filter) override;
  Ergebnis<std::vector<std::string>> DateienOeffnen(const std::string& titel,
                                                     const std::vector<DateiFilter>& filter) override;
  Ergebnis<std::string> OrdnerWaehlen(const std::string& titel, const std::string& start) override;
  Ergebnis<std::string> SpeichernUnter(const std::string& titel, const std::string& start, const std::string& vorschlag,
                                       const std::vector<DateiFilter>& filter) override;

  std::size_t Uebrig() const;

 private:
  // The next answer, or an empty path when the script is used up.
  Antwort Naechste();
  Ergebnis<std::string> EinPfad(const std::string& titel);

  mutable std::mutex m_;
  std::deque<Antwort> antworten_;
};

}  // namespace zelto::plattform

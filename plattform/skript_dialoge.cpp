/*
 * Answers file dialogs from a queue that is filled once, at construction. Laden reads a file, has
 * AntwortenLesen turn its JSON into answers and builds the object from them. Each dialog then
 * takes one entry through Naechste, the only place that removes any, and fits it to its own result
 * type. Start folder, filters and suggested name have no influence on the answer.
 */
#include "plattform/skript_dialoge.h"

#include <fstream>
#include <sstream>

#include "internal/basis/format.h"

namespace zelto::plattform {

SkriptDialoge::SkriptDialoge(std::vector<Antwort> antworten)
    : antworten_(std::make_move_iterator(antworten.begin()), std::make_move_iterator(antworten.end())) {}

// All or nothing: one unusable entry fails the whole script. Entries are counted from 1 for the
// error text.
Ergebnis<std::vector<SkriptDialoge::Antwort>> SkriptDialoge::AntwortenLesen(const Json& skript,
                                                                             const std::string& herkunft) {
  if (!skript.is_array())
    return Fehlschlag(Fehlerf("Das Dialogskript %q muss eine JSON-Liste von Antworten sein.", herkunft));
  std::vector<Antwort> antworten;
  int nummer = 0;
  for (const auto& eintrag : skript) {
    ++nummer;
    // An empty string is accepted here, as it stands for a cancelled dialog.
    if (eintrag.is_string()) {
      antworten.emplace_back(eintrag.get<std::string>());
      continue;
    }
    bool gut = eintrag.is_array();
    std::vector<std::string> pfade;
    if (gut) {
      for (const auto& p : eintrag) {
        // Inside a list an empty path is an error; a list that cancels is written as [].
        if (!p.is_string() || p.get_ref<const std::string&>().empty()) {
          gut = false;
          break;
        }
        pfade.push_back(p.get<std::string>());
      }
    }
    if (!gut)
      return Fehlschlag(Fehlerf("Antwort %d des Dialogskripts %q ist weder ein Pfad noch eine Liste von Pfaden.",
                                nummer, herkunft));
    antworten.emplace_back(std::move(pfade));
  }
  return antworten;
}

Ergebnis<std::unique_ptr<SkriptDialoge>> SkriptDialoge::Laden(const std::string& datei) {
  std::ifstream ein(datei, std::ios::binary);
  if (!ein) return Fehlschlag(Fehlerf("Das Dialogskript %q kann nicht gelesen werden.", datei));
  std::ostringstream inhalt;
  inhalt << ein.rdbuf();
  if (ein.bad()) return Fehlschlag(Fehlerf("Das Dialogskript %q kann nicht gelesen werden.", datei));
  auto json = JsonLesen(inhalt.str());
  if (!json) return Fehlschlag(Fehlerf("Das Dialogskript %q ist kein gültiges JSON: %w", datei, json.error()));
  auto antworten = AntwortenLesen(*json, datei);
  if (!antworten) return Fehlschlag(antworten.error());
  return std::make_unique<SkriptDialoge>(std::move(*antworten));
}

// The test for empty and the removal happen under one lock, so two dialogs at the same time cannot
// get the same answer.
SkriptDialoge::Antwort SkriptDialoge::Naechste() {
  std::lock_guard<std::mutex> l(m_);
  if (antworten_.empty()) return std::string();
  // Moved out first, because pop_front destroys the element.
  Antwort a = std::move(antworten_.front());
  antworten_.pop_front();
  return a;
}

std::size_t SkriptDialoge::Uebrig() const {
  std::lock_guard<std::mutex> l(m_);
  return antworten_.size();
}

// The answer is already taken when its form is checked. A list with several paths is therefore
// used up by the error, and the next dialog goes on with the entry after it.
Ergebnis<std::string> SkriptDialoge::EinPfad(const std::string& titel) {
  Antwort a = Naechste();
  if (auto* pfad = std::get_if<std::string>(&a)) return *pfad;
  auto& pfade = std::get<std::vector<std::string>>(a);
  if (pfade.empty()) return std::string();
  if (pfade.size() > 1)
    return Fehlschlag(Fehlerf("Das Dialogskript nennt für den Dialog %q %d Pfade; erwartet wird einer.", titel,
                              pfade.size()));
  return pfade.front();
}

Ergebnis<std::string> SkriptDialoge::DateiOeffnen(const std::string& titel, const std::vector<DateiFilter>&) {
  return EinPfad(titel);
}

Ergebnis<std::vector<std::string>> SkriptDialoge::DateienOeffnen(const std::string&,
                                                                  const std::vector<DateiFilter>&) {
  Antwort a = Naechste();
  if (auto* pfad = std::get_if<std::string>(&a)) {
    // Cancelled has to become an empty list, not a list holding one empty path.
    if (pfad->empty()) return std::vector<std::string>{};
    return std::vector<std::string>{*pfad};
  }
  // A list goes out whole; an empty one already means cancelled.
  return std::get<std::vector<std::string>>(std::move(a));
}

Ergebnis<std::string> SkriptDialoge::OrdnerWaehlen(const std::string& titel, const std::string&) {
  return EinPfad(titel);
}

Ergebnis<std::string> SkriptDialoge::SpeichernUnter(const std::string& titel, const std::string&, const std::string&,
                                                    const std::vector<DateiFilter>&) {
  return EinPfad(titel);
}

}  // namespace zelto::plattform

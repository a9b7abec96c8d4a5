#pragma once
// Helpers shared by the dispatch service's source files; not part of its interface.
#include <cstdint>
#include <string>
#include <vector>

#include "internal/basis/json.h"
#include "internal/protokoll/protokoll.h"

namespace zelto::versand {

// An audit entry about case `vorgangId` (object "vorgang") at `zeit`.
inline protokoll::Eintrag vorgangEintrag(std::string aktion, int64_t vorgangId, std::string zeit,
                                         std::string ergebnis) {
  protokoll::Eintrag e;
  e.Zeit = std::move(zeit);
  e.Aktion = std::move(aktion);
  e.Objekt = "vorgang";
  e.ObjektID = vorgangId;
  e.VorgangID = vorgangId;
  e.Ergebnis = std::move(ergebnis);
  return e;
}

// A list of texts as a JSON array, [] when empty.
inline Json texte(const std::vector<std::string>& v) {
  Json j = Json::array();
  for (const auto& s : v) j.push_back(s);
  return j;
}

}  // namespace zelto::versand

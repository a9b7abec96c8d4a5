// The walk over every dictionary reachable from the catalog. The walk over
// the cross-reference table sees only objects stored on their own; an
// /OpenAction, a link's /A, an /AA or a whole annotation may just as well be
// written inside the object that uses it.
#include <exception>
#include <set>
#include <vector>

#include "internal/pdfa/intern.h"

namespace zelto::pdfa::detail {

void erreichbareWoerterbuecher(QPDF& q, const std::function<void(QPDFObjectHandle, bool)>& besuch) {
  std::vector<QPDFObjectHandle> stapel;
  try {
    stapel.push_back(q.getRoot());
  } catch (const std::exception&) {
    return;
  }
  // Each indirect object once, however many references lead to it (the page
  // tree's /Parent entries alone make loops). Direct objects belong to the one
  // object that holds them, so they cannot close a loop; the stack, not the
  // call stack, carries deep nesting.
  std::set<QPDFObjGen> gesehen;
  auto weiter = [&](QPDFObjectHandle wert) {
    if (wert.isIndirect() || wert.isDictionary() || wert.isArray() || wert.isStream()) stapel.push_back(std::move(wert));
  };
  while (!stapel.empty()) {
    QPDFObjectHandle o = std::move(stapel.back());
    stapel.pop_back();
    try {
      bool direkt = !o.isIndirect();
      if (!direkt && !gesehen.insert(o.getObjGen()).second) continue;
      if (o.isStream()) {
        auto d = o.getDict();
        besuch(d, false);
        for (auto& [schluessel, wert] : d.ditems()) weiter(wert);
      } else if (o.isDictionary()) {
        besuch(o, direkt);
        for (auto& [schluessel, wert] : o.ditems()) weiter(wert);
      } else if (o.isArray()) {
        for (auto& wert : o.aitems()) weiter(wert);
      }
    } catch (const std::exception&) {
    }
  }
}

}  // namespace zelto::pdfa::detail

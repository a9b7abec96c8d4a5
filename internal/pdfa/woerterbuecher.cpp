// The dictionaries written inside a stored object. The walk over the
// cross-reference table sees only objects stored on their own; an
// /OpenAction, a link's /A, an /AA or a whole annotation may just as well be
// written inside the object that uses it.
#include <exception>
#include <vector>

#include "internal/pdfa/intern.h"

namespace zelto::pdfa::detail {

void direkteWoerterbuecher(QPDFObjectHandle objekt, const std::function<void(QPDFObjectHandle d)>& besuch) {
  // References are not followed: what they lead to is stored on its own and
  // comes through the table walk itself. Direct objects belong to the one
  // object that holds them, so they cannot close a loop; the stack, not the
  // call stack, carries deep nesting.
  std::vector<QPDFObjectHandle> stapel;
  auto weiter = [&](QPDFObjectHandle behaelter) {
    if (behaelter.isDictionary()) {
      for (auto& [schluessel, wert] : behaelter.ditems())
        if (!wert.isIndirect() && (wert.isDictionary() || wert.isArray())) stapel.push_back(wert);
    } else if (behaelter.isArray()) {
      for (auto& wert : behaelter.aitems())
        if (!wert.isIndirect() && (wert.isDictionary() || wert.isArray())) stapel.push_back(wert);
    }
  };
  try {
    weiter(objekt.isStream() ? objekt.getDict() : objekt);
  } catch (const std::exception&) {
    return;
  }
  while (!stapel.empty()) {
    QPDFObjectHandle o = std::move(stapel.back());
    stapel.pop_back();
    try {
      if (o.isDictionary()) besuch(o);
      weiter(o);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace zelto::pdfa::detail

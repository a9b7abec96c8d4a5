#include "internal/basis/fehler.h"

namespace zelto {

Fehler Fehler::Kennung(std::string text) {
  Fehler f(std::move(text));
  f.kennung_ = std::make_shared<const int>(0);
  return f;
}

bool Fehler::Ist(const Fehler& ziel) const {
  if (!ziel.kennung_) return false;
  for (const Fehler* f = this; f; f = f->ursache_.get()) {
    if (f->kennung_ == ziel.kennung_) return true;
  }
  return false;
}

}  // namespace zelto

// The repair of an unfit original, and the preflight of what it made.
#include "fuzz/rahmen.h"
#include "internal/pdfa/pdfa.h"

void Pruefling(std::string_view eingabe) {
  if (auto r = zelto::pdfa::Reparieren(eingabe)) (void)zelto::pdfa::Vorpruefen(r->pdf);
}

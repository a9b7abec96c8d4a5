// The preflight of an original.
#include "fuzz/rahmen.h"
#include "internal/pdfa/pdfa.h"

void Pruefling(std::string_view eingabe) { (void)zelto::pdfa::Vorpruefen(eingabe); }

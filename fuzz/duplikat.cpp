// The duplicate of a received or written hybrid: attachment out, stamp on
// every page, attachment and metadata back in.
#include "fuzz/rahmen.h"
#include "internal/pdfa/pdfa.h"

void Pruefling(std::string_view eingabe) {
  zelto::pdfa::Stempeltext stempel{.Titel = "DUPLIKAT 1", .Zeile1 = "Ausfertigung vom 07.10.2026", .Zeile2 = "Rechnung 1"};
  (void)zelto::pdfa::Duplikat(eingabe, "EN 16931", "Rechnung 1", stempel);
}

// The set-up of an original as a hybrid: preflight, repair, adjustment,
// identification and the Factur-X attachment.
#include "fuzz/rahmen.h"
#include "internal/pdfa/pdfa.h"

namespace {
constexpr std::string_view kXML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\"/>\n";
}

void Pruefling(std::string_view eingabe) {
  (void)zelto::pdfa::EinrichtenMit(eingabe, kXML, "EN 16931", "Rechnung 1", "Zelto");
}

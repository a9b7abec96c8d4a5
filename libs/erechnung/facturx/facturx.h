#pragma once
// Factur-X / ZUGFeRD hybrids: a PDF that is already fit for PDF/A-3 gets the
// CII XML as its associated file, a PDF/A output intent with an sRGB profile
// when it has none, a normalised document information dictionary and a new
// XMP packet that declares PDF/A-3B with the Factur-X extension schema.
//
// Bytes in, bytes out: nothing touches the disk, the input is never changed,
// and there is no shared mutable state (the ICC profile and the template are
// constants), so calls may run on several threads at once. Every error text
// begins with "facturx: " and keeps its cause.
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "internal/basis/zeit.h"

class QPDF;

namespace zelto::facturx {

// profile: "" means "EN 16931"; it becomes fx:ConformanceLevel unchanged, and
// exactly "XRECHNUNG" names the attachment "xrechnung.xml", every other value
// "factur-x.xml". title: "" keeps the document's own title.
Ergebnis<std::string> AttachXMLWithMetadata(std::string_view pdf, std::string_view xml, std::string_view profile,
                                            std::string_view title);

// The same on a document that was read already (by `pdfwerk::Lesen`), which
// it changes: for a caller that has looked at the document before, so that it
// is parsed once.
Ergebnis<std::string> AttachXMLWithMetadataIn(QPDF& q, std::string_view xml, std::string_view profile,
                                              std::string_view title);

// The attachment name a profile gives.
std::string AttachmentName(std::string_view profile);
// The attachment's AFRelationship: "Data" for the profiles that are no
// complete invoice (MINIMUM, BASIC WL), else "Alternative".
std::string_view AFRelationship(std::string_view profile);

// The sRGB profile of the output intent (Debian's icc-profiles-free sRGB.icc).
std::string_view SRGBProfil();

namespace detail {
struct Versuch {
  std::string pdf;
  bool abgestimmt = false;
};
// One complete attempt; `jetzt` is the clock (tests fix it).
Ergebnis<Versuch> attachOnce(std::string_view pdf, std::string_view xml, std::string_view profile,
                             std::string_view title, const zeit::Uhr& jetzt);
Ergebnis<Versuch> attachOnceIn(QPDF& q, std::string_view xml, std::string_view profile, std::string_view title,
                               const zeit::Uhr& jetzt);

struct InfoTexte {
  std::string title, author, subject, keywords, creator;
};
// The complete XMP packet.
std::string buildCompleteXMP(std::string_view profile, const InfoTexte& info, std::string_view producer,
                             zeit::Zeitpunkt t0);
// Text escaped for XML character data and attributes.
std::string element(std::string_view text);
}  // namespace detail

}  // namespace zelto::facturx

#pragma once
// Steps of the preflight that the repair shares.
#include <qpdf/QPDF.hh>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfa {
struct Vorpruefung;
}

namespace zelto::pdfa::detail {

// What a scan of content streams finds beyond the fonts: operators that PDF
// does not define, rendering intents it does not know, colour operators by
// device space, numbers and names beyond the format's limits, and the
// single-byte codes each font resource shows.
struct Inhaltsbefund {
  std::set<std::string> unbekannt;  // operators
  bool absicht = false;             // an unknown rendering intent
  bool rgb = false, cmyk = false;   // device colours set by operators
  bool grenze = false;              // an implementation limit exceeded
  bool zuGross = false;             // a stream decodes beyond its cap or the budget
  bool abgebrochen = false;         // a scan stopped at an inline image whose end it could not find
  std::map<std::string, std::set<unsigned>> codes;
};

// Resource names of the fonts that some content stream shows visible text
// with (render mode other than 3), document-wide; true when an inline image
// names the LZW filter.
// Streams named in `auslassen` are left out: the caller reads them itself
// (the preflight's page walk, one page at a time).
// Streams are decoded through `entpacker` (one of the default budget when
// null); one beyond its bounds is left out and, with `befund`, noted there.
bool benutzteSchriften(QPDF& q, std::set<std::string>& benutzt, const std::set<QPDFObjGen>* auslassen = nullptr,
                       Inhaltsbefund* befund = nullptr, pdfwerk::Entpacker* entpacker = nullptr);
// The same over the document's stored objects, read from the table already.
bool benutzteSchriftenIn(const std::vector<QPDFObjectHandle>& objekte, std::set<std::string>& benutzt,
                         const std::set<QPDFObjGen>* auslassen, Inhaltsbefund* befund = nullptr,
                         pdfwerk::Entpacker* entpacker = nullptr);

// What the preflight's page walk held and did: the largest decoded content of
// one page kept at once, in bytes, and the number of content streams decoded.
struct Seitengang {
  size_t hoechstGehalten = 0;
  size_t entpackt = 0;
};
// The preflight (`Vorpruefen`), reporting its page walk into `gang`; all it
// decodes of the file, its structure included, stays within `budget` bytes.
Vorpruefung vorpruefen(std::string_view pdf, Seitengang* gang, size_t budget = pdfwerk::kDokumentBudget);
// The same on a document read already (it only reads from it), decoding
// through `entpacker` (one of the default budget when null). With
// `anzupassen`, the dictionaries that the set-up's adjustments change
// (`anpassenAn`) are collected there on the way.
Vorpruefung vorpruefenIn(QPDF& q, Seitengang* gang, std::vector<QPDFObjectHandle>* anzupassen = nullptr,
                         pdfwerk::Entpacker* entpacker = nullptr);

// Whether the set-up adjusts a dictionary of this /Type and /Subtype that
// holds these entries: an annotation other than a popup without the print
// flag, a font descriptor with glyph lists.
bool anzupassen(std::string_view typ, std::string_view sub, bool rect, long long flags, bool glyphenlisten);
// The adjustment of one dictionary (stored on its own or written inside
// another object): the print flag set, the glyph lists dropped.
void anpassenAn(QPDFObjectHandle d);
// The identification as Creator and Keywords of the document information.
Ergebnis<> kennungSetzenIn(QPDF& q, std::string_view kennung);

// The same for one decoded content stream; with `befund` the stream is a
// content stream proper (a page's, a form's, a pattern's) and is judged.
bool textSchriften(std::string_view inhalt, std::set<std::string>& benutzt, Inhaltsbefund* befund = nullptr);

// The rendering intents PDF defines.
bool bekannteAbsicht(std::string_view name);

// A simple embedded font whose widths differ from its program's advances
// for one of `codes` by more than a unit; false when the program cannot be
// read (that is judged elsewhere).
bool breitenAbweichend(QPDFObjectHandle font, const std::set<unsigned>& codes);
// Position behind the inline image whose "BI" ends at `pos`, npos when its end
// cannot be found; sets `lzw` when its header names LZW.
size_t inlineBildEnde(std::string_view inhalt, size_t pos, bool& lzw);

// Calls `besuch` for every dictionary written inside the stored object
// `objekt` (inside its dictionary, for a stream), at any depth, which the walk
// over the cross-reference table never sees on its own. Damaged parts are
// passed over.
void direkteWoerterbuecher(QPDFObjectHandle objekt, const std::function<void(QPDFObjectHandle d)>& besuch);

// Repair of inline images inside decoded content.
struct InlineKopf {
  std::string rest;                             // header less its filter entries
  std::vector<std::string> filter;              // full filter names in order
  std::map<std::string, long long> parameter;  // whole-number decode parameters
};
struct InlineErgebnis {
  std::string inhalt;
  int anzahl = 0;  // images rewritten
};
Ergebnis<InlineErgebnis> inlineBilderUmschreiben(std::string_view inhalt);
long naechstesBI(std::string_view inhalt, size_t start);
Ergebnis<InlineKopf> inlineKopf(std::string_view kopf);
std::vector<std::string> inlineTokens(std::string_view text);
Ergebnis<std::string> inlineEntpacken(std::string_view daten, const std::vector<std::string>& filter,
                                      const std::map<std::string, long long>& parameter);
Ergebnis<std::string> pdfFlate(std::string_view daten);
std::string ascii85(std::string_view daten);
bool schriftBenutzt(QPDF& q, int objekt, const std::set<std::string>& benutzt);
std::set<QPDFObjGen> benutzteSchriftObjekte(QPDF& q, const std::set<std::string>& benutzt);
bool eingebettet(QPDF& q, QPDFObjectHandle font);

// Conversion of received hybrids.
std::string profilAusXML(std::string_view xml);
// The root element's local name ("CrossIndustryInvoice"), "" when none.
std::string wurzelelement(std::string_view xml);
// Every attachment and the metadata go; `namen` gets the attachments' names.
Ergebnis<std::string> anhaengeEntfernen(std::string_view pdf, std::vector<std::string>* namen = nullptr);

}  // namespace zelto::pdfa::detail

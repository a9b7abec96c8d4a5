#pragma once
// Steps of the preflight that the repair shares.
#include <qpdf/QPDF.hh>

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace zelto::pdfa::detail {

// Resource names of the fonts that some content stream shows visible text
// with (render mode other than 3), document-wide; true when an inline image
// names the LZW filter.
// Streams named in `behalten` keep their decoded content there, so that a
// later look at the same stream costs no second decoding.
bool benutzteSchriften(QPDF& q, std::set<std::string>& benutzt,
                       std::map<QPDFObjGen, std::string>* behalten = nullptr);
// The same for one decoded content stream.
bool textSchriften(std::string_view inhalt, std::set<std::string>& benutzt);
// Position behind the inline image whose "BI" ends at `pos`, npos when its end
// cannot be found; sets `lzw` when its header names LZW.
size_t inlineBildEnde(std::string_view inhalt, size_t pos, bool& lzw);

}  // namespace zelto::pdfa::detail

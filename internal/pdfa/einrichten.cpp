// Set-up of an original as the visible part of a hybrid: preflight, repair
// when unfit, the adjustments the preflight announced, then the Factur-X
// attachment: on the original as read for the preflight, or, for a repaired
// one, step by step on the repair's bytes.
#include <exception>

#include "internal/basis/format.h"
#include "internal/pdfa/intern.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "libs/erechnung/facturx/facturx.h"

namespace zelto::pdfa {

namespace {

std::string verbunden(const std::vector<std::string>& teile) {
  std::string s;
  for (const auto& t : teile) {
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

}  // namespace

Bewertung Bewerten(std::string_view pdf) { return detail::bewertenMit(pdf, Reparieren); }

namespace detail {
Bewertung bewertenMit(std::string_view pdf, const Reparierer& reparieren) {
  return bewertenNach(pdf, Vorpruefen(pdf), reparieren);
}

Bewertung bewertenNach(std::string_view pdf, Vorpruefung erste, const Reparierer& reparieren) {
  Bewertung b;
  b.pruefung = std::move(erste);
  if (b.pruefung.Tauglich) return b;
  auto rep = reparieren(pdf);
  if (!rep) {
    const Fehler& f = rep.error();
    // Only the bare value means "nothing to repair"; a wrapped one tells of a
    // repair that was tried and failed.
    bool nichts = f.Ist(errNichtReparierbar) && f.Ursache() == nullptr;
    if (!nichts) b.pruefung.Hinweise.push_back("Reparatur nicht möglich: " + f.Text());
    return b;
  }
  Vorpruefung zweite = Vorpruefen(rep->pdf);
  if (!zweite.Tauglich) {
    b.pruefung.Hinweise.push_back("Reparatur unvollständig: " + verbunden(zweite.Gruende));
    return b;
  }
  zweite.Repariert = true;
  zweite.Behoben = b.pruefung.Gruende;
  zweite.Reparatur = rep->texte;
  b.pruefung = std::move(zweite);
  b.repariert = std::move(rep->pdf);
  return b;
}
}  // namespace detail

Einrichtung EinrichtenMit(std::string_view pdf, std::string_view xml, std::string_view profil, std::string_view titel,
                          std::string_view kennung) {
  Einrichtung e;
  // The original is parsed once: the preflight looks at it, and when it is
  // fit without a repair, the set-up goes into that same parsed document.
  pdfwerk::Entpacker entpacker;
  auto gelesen = pdfwerk::LesenGeliehen(pdf, &entpacker);
  Vorpruefung erste;
  std::vector<QPDFObjectHandle> anzupassen;
  if (gelesen) {
    erste = detail::vorpruefenIn(**gelesen, nullptr, &anzupassen, &entpacker);
  } else {
    erste = Vorpruefen(pdf);
  }
  Bewertung b = detail::bewertenNach(pdf, std::move(erste), Reparieren);
  e.pruefung = std::move(b.pruefung);
  if (!e.pruefung.Tauglich) {
    e.fehler = ErrNichtEinrichtbar;
    return e;
  }
  if (gelesen && !b.repariert) {
    // Unrepaired, the original's adjustments, its identification and the
    // attachment all go into the document read once, written once; the
    // dictionaries to adjust were found by the preflight's walk.
    try {
      if (!e.pruefung.Anpassungen.empty())
        for (auto& d : anzupassen) detail::anpassenAn(d);
    } catch (const std::exception& ex) {
      e.fehler = Fehlerf("Anpassung: %w", Fehler(ex.what()));
      return e;
    }
    // The identification is a courtesy; a document that refuses it is still
    // a valid original.
    if (!kennung.empty()) (void)detail::kennungSetzenIn(**gelesen, kennung);
    auto hybrid = facturx::AttachXMLWithMetadataIn(**gelesen, xml, profil, titel);
    if (!hybrid) {
      e.fehler = hybrid.error();
      return e;
    }
    e.pdf = std::move(*hybrid);
    return e;
  }
  std::string dokument = b.repariert ? std::move(*b.repariert) : std::string(pdf);
  if (!e.pruefung.Anpassungen.empty()) {
    auto angepasst = detail::anpassen(dokument);
    if (!angepasst) {
      e.fehler = Fehlerf("Anpassung: %w", angepasst.error());
      return e;
    }
    dokument = std::move(*angepasst);
  }
  if (!kennung.empty()) {
    // The identification is a courtesy; a document that refuses it is still
    // a valid original.
    if (auto mit = detail::kennungSetzen(dokument, kennung)) dokument = std::move(*mit);
  }
  auto hybrid = facturx::AttachXMLWithMetadata(dokument, xml, profil, titel);
  if (!hybrid) {
    e.fehler = hybrid.error();
    return e;
  }
  e.pdf = std::move(*hybrid);
  return e;
}

Einrichtung Einrichten(std::string_view pdf, std::string_view xml, std::string_view profil, std::string_view titel) {
  return EinrichtenMit(pdf, xml, profil, titel, "");
}

namespace detail {

bool anzupassen(std::string_view typ, std::string_view sub, bool rect, long long flags, bool glyphenlisten) {
  // Glyph lists of embedded fonts: an incomplete one breaks PDF/A, none at
  // all is allowed.
  if (typ == "FontDescriptor") return glyphenlisten;
  bool annotation = typ == "Annot" || (typ.empty() && !sub.empty() && rect);
  return annotation && sub != "Popup" && !(flags & 4);
}

void anpassenAn(QPDFObjectHandle o) {
  if (pdfwerk::Name(o, "/Type") == "FontDescriptor") {
    o.removeKey("/CIDSet");
    o.removeKey("/CharSet");
    return;
  }
  o.replaceKey("/F", QPDFObjectHandle::newInteger(pdfwerk::Ganzzahl(o, "/F") | 4));
}

Ergebnis<std::string> anpassen(std::string_view pdf) {
  auto gelesen = pdfwerk::LesenGeliehen(pdf);
  if (!gelesen) return Fehlschlag(gelesen.error());
  QPDF& q = **gelesen;
  auto anpassenIn = [](QPDFObjectHandle o) {
    std::string typ = pdfwerk::Name(o, "/Type"), sub = pdfwerk::Name(o, "/Subtype");
    if (anzupassen(typ, sub, o.hasKey("/Rect"), pdfwerk::Ganzzahl(o, "/F"), o.hasKey("/CIDSet") || o.hasKey("/CharSet")))
      anpassenAn(o);
  };
  // Annotations stored on their own and those written directly into a
  // page's /Annots, as the preflight finds them, in one walk.
  try {
    for (auto& o : q.getAllObjects()) {
      if (o.getObjGen().getObj() == 0) continue;
      if (o.isDictionary()) anpassenIn(o);
      if (o.isDictionary() || o.isArray() || o.isStream()) detail::direkteWoerterbuecher(o, anpassenIn);
    }
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
  return pdfwerk::Schreiben(q);
}

Ergebnis<> kennungSetzenIn(QPDF& q, std::string_view kennung) {
  try {
    auto trailer = q.getTrailer();
    auto info = trailer.getKey("/Info");
    if (info.isNull()) {
      info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
      trailer.replaceKey("/Info", info);
    }
    if (!info.isDictionary()) return Fehlschlag("pdfa: Dokumentinformation ist kein Wörterbuch");
    info.replaceKey("/Creator", pdfwerk::PDFText(kennung));
    info.replaceKey("/Keywords", pdfwerk::PDFText(kennung));
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
  return {};
}

Ergebnis<std::string> kennungSetzen(std::string_view pdf, std::string_view kennung) {
  auto gelesen = pdfwerk::LesenGeliehen(pdf);
  if (!gelesen) return Fehlschlag(gelesen.error());
  if (auto r = kennungSetzenIn(**gelesen, kennung); !r) return Fehlschlag(r.error());
  return pdfwerk::Schreiben(**gelesen);
}

}  // namespace detail

}  // namespace zelto::pdfa

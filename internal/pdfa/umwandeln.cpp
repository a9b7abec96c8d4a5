// Conversion of a received ZUGFeRD/Factur-X PDF into a PDF/A-3 hybrid: the
// XML comes out, every attachment and the old metadata go, the rest is
// checked and repaired where possible, and the unchanged XML goes back in
// with fresh Factur-X metadata.
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>

#include <exception>

#include "internal/basis/format.h"
#include "internal/pdfa/intern.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "libs/erechnung/facturx/facturx.h"

namespace zelto::pdfa {

namespace {

std::string klein(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
bool istLeer(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

Ergebnis<std::string> EingebetteteXML(std::string_view pdf, std::string_view profil) {
  auto gelesen = pdfwerk::Lesen(pdf);
  if (!gelesen) return Fehlschlag(Fehlerf("Anhänge lesen: %w", gelesen.error()));
  std::string bevorzugt = profil == "XRECHNUNG" ? "xrechnung.xml" : "factur-x.xml";
  // The candidates in the library's order; the first of the preferred name
  // wins, else the last one. Only the winner's content is taken: those
  // before it are decoded merely to see that they read (a failure ends the
  // extraction, as reading them whole would), and a stream that several
  // file specifications share is decoded once. All of it stays within the
  // decode cap of each stream and the budget of one file.
  std::vector<QPDFObjectHandle> kandidaten;
  std::optional<size_t> gewaehlt;
  try {
    QPDFEmbeddedFileDocumentHelper anhaenge(**gelesen);
    for (auto& [schluessel, datei] : anhaenge.getEmbeddedFiles()) {
      std::string name = klein(datei->getFilename());
      if (name.empty()) name = klein(schluessel);
      if (name != bevorzugt && name != "factur-x.xml" && name != "xrechnung.xml" && name != "zugferd-invoice.xml")
        continue;
      kandidaten.push_back(datei->getEmbeddedFileStream());
      if (name == bevorzugt) {
        gewaehlt = kandidaten.size() - 1;
        break;
      }
    }
    if (kandidaten.empty()) return Fehlschlag("im ZUGFeRD-PDF ist keine eingebettete Rechnungs-XML");
    if (!gewaehlt) gewaehlt = kandidaten.size() - 1;
    pdfwerk::Entpacker entpacker(pdfwerk::kDokumentBudget, kRechnungsXMLGrenze);
    const QPDFObjGen sieger = kandidaten[*gewaehlt].getObjGen();
    for (size_t i = 0; i < *gewaehlt; ++i) {
      if (kandidaten[i].getObjGen() == sieger) continue;
      if (auto g = entpacker.Groesse(kandidaten[i]); !g) return Fehlschlag(Fehlerf("Anhänge lesen: %w", g.error()));
    }
    auto inhalt = entpacker.Entnehmen(kandidaten[*gewaehlt]);
    if (!inhalt && inhalt.error().Ist(pdfwerk::ErrZuGross) && entpacker.Verbraucht() < pdfwerk::kDokumentBudget)
      return Fehlschlag(Fehlerf("%w (%v)", ErrRechnungsXMLZuGross, inhalt.error().Text()));
    if (!inhalt) return Fehlschlag(Fehlerf("Anhänge lesen: %w", inhalt.error()));
    return std::move(*inhalt);
  } catch (const std::exception& e) {
    return Fehlschlag(Fehlerf("Anhänge lesen: %w", Fehler(e.what())));
  }
}

namespace detail {

std::string profilAusXML(std::string_view xml) {
  static constexpr std::string_view kElement = "GuidelineSpecifiedDocumentContextParameter";
  std::string kennung;
  size_t pos = 0;
  while ((pos = xml.find('<', pos)) != std::string_view::npos) {
    size_t ende = xml.find('>', pos);
    if (ende == std::string_view::npos) break;
    std::string_view tag = xml.substr(pos + 1, ende - pos - 1);
    pos = ende + 1;
    size_t nameEnde = tag.find_first_of(" \t\r\n/");
    std::string_view name = tag.substr(0, nameEnde);
    if (tag.starts_with('/') || !name.ends_with(kElement)) continue;
    size_t p = ende + 1;
    while (p < xml.size() && istLeer(xml[p])) ++p;
    if (p >= xml.size() || xml[p] != '<') continue;
    size_t idEnde = xml.find('>', p);
    if (idEnde == std::string_view::npos) break;
    if (idEnde < 2 || xml.substr(idEnde - 2, 3) != "ID>") continue;
    size_t text = idEnde + 1, bis = xml.find('<', text);
    kennung = klein(std::string(xml.substr(text, bis == std::string_view::npos ? std::string_view::npos : bis - text)));
    break;
  }
  auto hat = [&](std::string_view s) { return kennung.find(s) != std::string::npos; };
  if (hat("xrechnung")) return "XRECHNUNG";
  if (hat("extended")) return "EXTENDED";
  // Factur-X writes this level with a blank, and so its metadata must.
  if (hat("basicwl")) return "BASIC WL";
  if (hat("basic")) return "BASIC";
  if (hat("minimum")) return "MINIMUM";
  return "EN 16931";
}

std::string wurzelelement(std::string_view xml) {
  size_t pos = 0;
  while ((pos = xml.find('<', pos)) != std::string_view::npos) {
    if (pos + 1 >= xml.size()) return "";
    char c = xml[pos + 1];
    if (c == '?' || c == '!') {
      // Declaration, comment or doctype.
      size_t ende = xml.substr(pos, 4) == "<!--" ? xml.find("-->", pos) : xml.find('>', pos);
      if (ende == std::string_view::npos) return "";
      pos = ende + 1;
      continue;
    }
    size_t ende = xml.find_first_of(" \t\r\n/>", pos + 1);
    std::string_view name = xml.substr(pos + 1, ende == std::string_view::npos ? std::string_view::npos : ende - pos - 1);
    if (auto doppelpunkt = name.find(':'); doppelpunkt != std::string_view::npos) name.remove_prefix(doppelpunkt + 1);
    return std::string(name);
  }
  return "";
}

Ergebnis<std::string> anhaengeEntfernen(std::string_view pdf, std::vector<std::string>* entfernt) {
  auto gelesen = pdfwerk::Lesen(pdf);
  if (!gelesen) return Fehlschlag(gelesen.error());
  QPDF& q = **gelesen;
  try {
    QPDFEmbeddedFileDocumentHelper anhaenge(q);
    std::vector<std::string> namen;
    for (auto& [name, datei] : anhaenge.getEmbeddedFiles()) {
      namen.push_back(name);
      if (entfernt) {
        std::string dateiname = datei->getFilename();
        entfernt->push_back(dateiname.empty() ? name : dateiname);
      }
    }
    for (auto& name : namen) anhaenge.removeEmbeddedFile(name);
    auto katalog = q.getRoot();
    katalog.removeKey("/AF");
    katalog.removeKey("/Metadata");
    auto names = katalog.getKey("/Names");
    if (names.isDictionary()) {
      names.removeKey("/EmbeddedFiles");
      if (names.getKeys().empty()) katalog.removeKey("/Names");
    }
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
  return pdfwerk::Schreiben(q);
}

}  // namespace detail

Umwandlung Umwandeln(std::string_view pdf) {
  Umwandlung u;
  auto xml = EingebetteteXML(pdf, "EN 16931");
  if (!xml) {
    if (xml.error().Ist(ErrRechnungsXMLZuGross))
      u.fehler = ErrRechnungsXMLZuGross;
    else if (xml.error().Ist(pdfwerk::ErrZuGross))
      u.fehler = Fehlerf("Die Datei enthält Daten, die entpackt zu groß sind, und wird nicht umgewandelt (%w).",
                         xml.error());
    else
      u.fehler = ErrKeineRechnungsXML;
    return u;
  }
  if (std::string wurzel = detail::wurzelelement(*xml); wurzel != "CrossIndustryInvoice") {
    u.fehler = wurzel == "CrossIndustryDocument"
                   ? Fehlerf("%w (gefunden: ZUGFeRD 1.0, CrossIndustryDocument)", ErrKeinFacturX)
                   : Fehlerf("%w (gefunden: %s)", ErrKeinFacturX, wurzel.empty() ? std::string("kein XML-Element") : wurzel);
    return u;
  }
  std::string profil = detail::profilAusXML(*xml);
  std::vector<std::string> anhaenge;
  auto ohne = detail::anhaengeEntfernen(pdf, &anhaenge);
  if (!ohne) {
    u.fehler = ohne.error();
    return u;
  }
  // The invoice XML goes back in; the others are named to the user.
  for (auto& name : anhaenge) {
    std::string n = klein(name);
    if (n == "factur-x.xml" || n == "xrechnung.xml" || n == "zugferd-invoice.xml" || n == "zugferd_invoice.xml")
      continue;
    u.entfernt.push_back(name);
  }
  Bewertung b = Bewerten(*ohne);
  u.pruefung = std::move(b.pruefung);
  if (!u.pruefung.Tauglich) {
    std::string gruende;
    for (auto& g : u.pruefung.Gruende) gruende += (gruende.empty() ? "" : " ") + g;
    u.fehler = Fehlerf("%w: %s", ErrNichtEinrichtbar, gruende);
    return u;
  }
  // The same adjustments as the set-up of an output makes.
  std::string dokument = b.repariert ? std::move(*b.repariert) : std::move(*ohne);
  if (!u.pruefung.Anpassungen.empty()) {
    auto angepasst = detail::anpassen(dokument);
    if (!angepasst) {
      u.fehler = Fehlerf("Anpassung: %w", angepasst.error());
      return u;
    }
    dokument = std::move(*angepasst);
  }
  auto hybrid = facturx::AttachXMLWithMetadata(dokument, *xml, profil, "");
  if (!hybrid) {
    u.fehler = hybrid.error();
    return u;
  }
  u.pdf = std::move(*hybrid);
  return u;
}

}  // namespace zelto::pdfa

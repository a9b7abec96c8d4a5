#include <openssl/evp.h>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <re2/re2.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <tuple>

#include "internal/basis/format.h"
#include "internal/exml/lesen.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/text.h"
#include "internal/pruefbericht/tokens.h"
#include "internal/rechnung/kennungen.h"

namespace zelto::pruefbericht {

namespace {

const RE2 PruefNummer(R"((\d+(?:\.\d+)+-\d+))");
const RE2 KlauselNummer(R"((\d+(?:\.\d+)+(?:-\d+)?))");
const RE2 PDFAVersionElement(R"(<pdfAVersion>\s*([^<\s]+))");
const RE2 Zusammenfassung(R"(<summary\b[^>]*\bstatus\s*=\s*["']([^"']*)["'])");
constexpr std::string_view RegelwerkMetadaten = "ZUGFeRD-Metadaten";
constexpr std::string_view RegelwerkContainer = "PDF-Container (ZUGFeRD/Factur-X)";
const RE2 VeraPDFUrteil(R"(isCompliant=(true|false))");
const RE2 XRVersion(R"(xrechnung_(\d+\.\d+))");
const RE2 ISODatum(R"((\d{4})-(\d{2})-(\d{2}))");

std::string sha256Hex(std::string_view daten) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(daten.data(), daten.size(), d, &n, EVP_sha256(), nullptr);
  std::string hex;
  char puf[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(puf, sizeof puf, "%02x", d[i]);
    hex += puf;
  }
  return hex;
}

// Runs of white space as one blank, trimmed.
std::string zusammengezogen(std::string_view s) {
  std::string r;
  bool leer = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      leer = true;
      continue;
    }
    if (leer && !r.empty()) r.push_back(' ');
    leer = false;
    r.push_back(c);
  }
  return r;
}

bool istRechnungsname(std::string_view klein) {
  return klein == "factur-x.xml" || klein == "zugferd-invoice.xml" || klein == "xrechnung.xml" ||
         klein == "zugferd.xml";
}

// One attachment as listed: its name and the streams that may hold its
// content, tried from the first to the last.
struct Eintrag {
  std::string Name;
  std::vector<QPDFObjectHandle> Stroeme;
};

// The pick over the listed attachments: the usual invoice names first, then
// any ".xml"; an attachment whose content cannot be read does not count.
// Only the candidates are decoded, in the order of the pick, and through the
// check's decoder, so a stream that many file specifications share is
// decoded once.
std::optional<GeteilterAnhang> lesbarerInhalt(const Eintrag& e, pdfwerk::Entpacker& entpacker) {
  for (const auto& strom : e.Stroeme)
    if (auto inhalt = entpacker.Inhalt(strom)) return GeteilterAnhang{e.Name, std::move(*inhalt)};
  return std::nullopt;
}

// The attachment the metadata name comes first: a receiver looks for the
// invoice under that name.
std::optional<GeteilterAnhang> auswaehlen(const std::vector<Eintrag>& liste, pdfwerk::Entpacker& entpacker,
                                          std::string_view genannt) {
  auto lesbar = [&](const Eintrag& e) { return lesbarerInhalt(e, entpacker); };
  const std::string name = text::klein(text::getrimmt(genannt));
  if (!name.empty())
    for (const auto& e : liste)
      if (text::klein(e.Name) == name)
        if (auto a = lesbar(e)) return a;
  for (const auto& e : liste)
    if (istRechnungsname(text::klein(e.Name)))
      if (auto a = lesbar(e)) return a;
  for (const auto& e : liste)
    if (text::klein(e.Name).ends_with(".xml"))
      if (auto a = lesbar(e)) return a;
  return std::nullopt;
}

// The attachments in the library's order; none when the library cannot list them.
std::optional<std::vector<Eintrag>> bibliothekAnhaenge(QPDF& dok) {
  try {
    QPDFEmbeddedFileDocumentHelper efh(dok);
    std::vector<Eintrag> liste;
    for (const auto& [schluessel, spez] : efh.getEmbeddedFiles()) {
      try {
        std::string name = spez->getFilename();
        if (name.empty()) name = schluessel;
        liste.push_back({std::move(name), {spez->getEmbeddedFileStream()}});
      } catch (const std::exception&) {
        // an attachment that cannot be read is skipped
      }
    }
    return liste;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ZUGFeRD 1.0 (root CrossIndustryDocument) is no EN 16931 document and the
// invoice reader leaves it alone; its syntax and profile still tell the
// verdict which format the file claims.
void zugferd1(std::string_view xml, Dokument& doc) {
  auto baum = exml::baumLesen(xml);
  if (!baum || baum->name != "CrossIndustryDocument") return;
  doc.Syntax = "CII";
  doc.Profil = exml::t(&*baum, {"SpecifiedExchangedDocumentContext", "GuidelineSpecifiedDocumentContextParameter", "ID"});
  doc.ProfilName = ProfilName(doc.Profil);
}

bool istTyp(const Punkt& p, std::string_view typ, std::string_view text) {
  return text::schluessel(p.Code) == typ || text::klein(p.Text).find(text) != std::string::npos;
}

bool irgendein(const Bericht& b, std::string_view typ, std::string_view text) {
  for (const auto* liste : {&b.Fehler, &b.Warnungen, &b.Infos})
    for (const auto& p : *liste)
      if (istTyp(p, typ, text)) return true;
  return false;
}

// The checker could not take the XML out of the PDF (its type 17): a fault
// of the container, which leaves every rule of the XML unchecked.
bool containerTyp(const Punkt& p) {
  const std::string t = text::klein(p.Text);
  return t.find("xml could not be extracted") != std::string::npos ||
         (text::schluessel(p.Code) == "TYP 17" && t.find("xml") != std::string::npos);
}

Erklaerung containerErklaerung() {
  Erklaerung e;
  e.Titel = "Rechnungs-XML nicht auslesbar";
  e.Warum =
      "Ein Prüfprogramm findet die XML eines ZUGFeRD/Factur-X-PDFs über die Angaben des PDF-Containers: die "
      "Factur-X-Kennzeichnung in den XMP-Metadaten und die Verknüpfung der Anlage mit dem Dokument. Fehlen sie oder "
      "passen sie nicht, kann es die XML nicht auslesen – Empfangssysteme meist ebenso. Die Regeln der XML wurden "
      "deshalb nicht geprüft.";
  e.Loesung =
      "Das PDF mit einem ZUGFeRD/Factur-X-fähigen Programm erzeugen (in Zelto: aus dem PDF eine neue E-Rechnung "
      "erzeugen); die XML allein lässt sich auch als XML-Datei prüfen.";
  e.Wer = std::string(WerHersteller);
  e.Genau = true;
  e.Kategorie = "pdf";
  e.Rechtsgrundlage = {
      "ZUGFeRD 2.x / Factur-X 1.0, Abschnitt PDF/A-3 und XMP-Metadaten",
      "Abschn. 14.4 Abs. 3 UStAE: Bei hybriden Rechnungen ist der XML-Teil führend"};
  e.Folge =
      "Ohne auslesbare XML erkennen Empfangssysteme die Datei unter Umständen nicht als E-Rechnung. Ob die "
      "Rechnungsdaten die Regeln erfüllen, ist nicht geprüft.";
  return e;
}

}  // namespace

std::string ProfilName(std::string_view kennung) {
  const std::string k = text::klein(kennung);
  if (k.empty()) return {};
  if (k.find("xrechnung") != std::string::npos) {
    std::string version;
    if (!RE2::PartialMatch(k, XRVersion, &version)) return "XRechnung";
    std::string n = "XRechnung " + version;
    if (k.find("factur-x") != std::string::npos || k.find("extension") != std::string::npos) n += " (Erweiterung)";
    return n;
  }
  // ZUGFeRD 1.0 names its level last ("urn:ferd:CrossIndustryDocument:invoice:1p0:comfort").
  if (k.find("urn:ferd:") != std::string::npos) {
    std::string stufe = text::gross(k.substr(k.rfind(':') + 1));
    if (stufe == "KOMFORT") stufe = "COMFORT";
    return "ZUGFeRD 1.0 " + stufe;
  }
  if (k.find("extended") != std::string::npos) return "Factur-X / ZUGFeRD EXTENDED";
  if (k.find("basicwl") != std::string::npos) return "Factur-X / ZUGFeRD BASIC WL";
  if (k.find("basic") != std::string::npos) return "Factur-X / ZUGFeRD BASIC";
  if (k.find("minimum") != std::string::npos) return "Factur-X / ZUGFeRD MINIMUM";
  // EN 16931 itself (the COMFORT level); an identifier that builds on it with
  // an extension (CIUS) of its own is named by that extension's identifier,
  // never as COMFORT.
  if (k == "urn:cen.eu:en16931:2017" || k.ends_with(":en16931")) return "EN 16931 (ZUGFeRD COMFORT)";
  if (k.find("peppol.eu:2017:poacc:billing") != std::string::npos) return "Peppol BIS Billing 3.0 (EN 16931)";
  if (k.starts_with("urn:cen.eu:en16931:2017#")) {
    const std::string_view t = text::getrimmt(kennung);
    return "EN 16931 mit unbekannter Erweiterung (" + std::string(t.substr(t.rfind('#') + 1)) + ")";
  }
  return std::string(kennung);
}

std::string datumDE(std::string_view eingabe) {
  const std::string_view t = text::getrimmt(eingabe);
  std::string j, m, d;
  if (RE2::FullMatch(t, ISODatum, &j, &m, &d)) return d + "." + m + "." + j;
  return std::string(eingabe);
}

std::string artName(std::string_view typcode) {
  static const std::map<std::string, std::string, std::less<>> namen = {
      {"380", "Rechnung"},
      {"381", "Gutschrift / Rechnungskorrektur"},
      {"384", "Rechnungskorrektur"},
      {"389", "Gutschrift (Selbstfakturierung)"},
      {"326", "Teilrechnung"},
      {"875", "Abschlagsrechnung (Bau)"},
      {"876", "Teilschlussrechnung (Bau)"},
      {"877", "Schlussrechnung (Bau)"},
      {"386", "Vorauszahlungsrechnung"},
  };
  auto it = namen.find(typcode);
  return it == namen.end() ? std::string() : it->second;
}

namespace {

// The listed attachments: the library's listing, or where it cannot list
// them the raw scan's finds sorted by name (byte order), of several files of
// one name the last that decodes first. The open document stays with them:
// their streams belong to it.
struct Liste {
  std::unique_ptr<QPDF> Dokument;
  AnhangStroeme Funde;
  std::vector<Eintrag> Eintraege;
};

Liste eintraege(std::string_view pdf, pdfwerk::Entpacker& entpacker) {
  Liste l;
  auto dok = pdfwerk::Lesen(pdf, &entpacker);
  std::optional<std::vector<Eintrag>> liste;
  if (dok) {
    l.Dokument = std::move(*dok);
    liste = bibliothekAnhaenge(*l.Dokument);
  }
  if (liste) {
    l.Eintraege = std::move(*liste);
    return l;
  }
  l.Funde = anhangStroeme(pdf);
  std::map<std::string, std::vector<QPDFObjectHandle>> namen;
  for (const auto& [name, strom] : l.Funde.Stroeme) namen[name].insert(namen[name].begin(), strom);
  for (auto& [name, stroeme] : namen) l.Eintraege.push_back({name, std::move(stroeme)});
  return l;
}

}  // namespace

std::optional<GeteilterAnhang> anhang(std::string_view pdf, pdfwerk::Entpacker& entpacker, std::string_view genannt) {
  // Damaged files can make the PDF library fail in unforeseen ways; the
  // report then treats the file as a PDF without invoice XML.
  try {
    const Liste l = eintraege(pdf, entpacker);
    return auswaehlen(l.Eintraege, entpacker, genannt);
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<WeitereRechnung> weitereRechnungen(std::string_view pdf, pdfwerk::Entpacker& entpacker,
                                               std::string_view gewaehlt) {
  std::vector<WeitereRechnung> aus;
  try {
    const Liste l = eintraege(pdf, entpacker);
    for (const auto& e : l.Eintraege) {
      const std::string name = text::klein(e.Name);
      if (e.Name == gewaehlt || !name.ends_with(".xml")) continue;
      if (std::any_of(aus.begin(), aus.end(), [&](const WeitereRechnung& w) { return w.Name == e.Name; })) continue;
      auto inhalt = lesbarerInhalt(e, entpacker);
      if (!inhalt) continue;
      auto gelesen = exml::Lesen(*inhalt->Inhalt);
      if (!gelesen) continue;
      aus.push_back({e.Name, gelesen->Daten.nummer, gelesen->Daten.summen.brutto, gelesen->Daten.waehrung});
    }
  } catch (...) {
    // what cannot be listed names no second invoice
  }
  return aus;
}

bool istMetadatenMeldung(std::string_view t) { return text::klein(t).find("xmp metadata") != std::string::npos; }

std::optional<Anhang> anhang(std::string_view pdf) {
  pdfwerk::Entpacker entpacker;
  auto a = anhang(pdf, entpacker);
  if (!a) return std::nullopt;
  return Anhang{std::move(a->Name), *a->Inhalt};
}

std::set<std::string> pdfMeldungen(std::string_view roh) {
  std::set<std::string> texte;
  tokens::Leser leser(roh);
  tokens::Token t;
  int tiefe = 0;
  int pdfTiefe = -1;  // depth of the open PDF part, -1 outside
  bool pdfGesehen = false;
  bool sammeln = false;
  std::string puffer;
  while (leser.naechstes(t)) {
    switch (t.Art) {
      case tokens::Art::Start: {
        ++tiefe;
        const std::string name = text::klein(t.Name);
        if (!pdfGesehen && name == "pdf") {
          pdfGesehen = true;
          pdfTiefe = tiefe;
        } else if (pdfTiefe > 0 && (name == "error" || name == "warning" || name == "notice")) {
          sammeln = true;
          puffer.clear();
        }
        if (t.Leer) {
          // a self-closing element is its own end tag
          if (sammeln) {
            texte.insert(zusammengezogen(puffer));
            sammeln = false;
          }
          if (tiefe == pdfTiefe) pdfTiefe = -1;
          --tiefe;
        }
        break;
      }
      case tokens::Art::Ende:
        if (sammeln) {
          texte.insert(zusammengezogen(puffer));
          sammeln = false;
        }
        if (tiefe == pdfTiefe) pdfTiefe = -1;
        if (tiefe > 0) --tiefe;
        break;
      case tokens::Art::Text:
        if (sammeln) puffer += t.Text;
        break;
    }
  }
  return texte;
}

PDFA pdfBefund(std::string_view roh, PDFA p) {
  p.Geprueft = roh.find("<pdf") != std::string_view::npos;
  if (!p.Geprueft) return p;
  // The level the check ran against, as the checker states it; never read
  // out of a message ("Not a PDF/A-3" names the level the file is not).
  std::string stufe;
  if (!RE2::PartialMatch(roh, PDFAVersionElement, &stufe)) stufe = veraPDFFlavour(roh);
  if (!stufe.empty()) p.Version = "PDF/A-" + text::gross(stufe);
  // The checker's own findings on the metadata stand in its PDF part too;
  // they are no finding of the PDF/A validation and have a step of their own.
  std::set<std::string> texte;
  bool metadaten = false;
  for (auto& t : pdfMeldungen(roh)) {
    if (istMetadatenMeldung(t))
      metadaten = true;
    else
      texte.insert(t);
  }
  std::set<std::string> nummern;
  for (const auto& t : texte) {
    std::string n;
    if (RE2::PartialMatch(t, KlauselNummer, &n)) nummern.insert(n);
  }
  p.Abweichung = static_cast<int>(texte.size());
  p.Regeln = nummern.empty() ? p.Abweichung : static_cast<int>(nummern.size());
  p.Gueltig = texte.empty();
  std::string konform;
  if (p.Gueltig && RE2::PartialMatch(roh, VeraPDFUrteil, &konform)) {
    // The PDF/A validator's own verdict.
    p.Gueltig = konform == "true";
  } else if (p.Gueltig && metadaten) {
    // Only the metadata findings and no verdict of the PDF/A validator:
    // what the PDF/A part is, nobody has said.
    p.Geprueft = false;
    p.Gueltig = false;
  } else if (p.Gueltig) {
    // The PDF part's summary, where no metadata finding has a share in it.
    if (auto pos = roh.find("<pdf>"); pos != std::string_view::npos) {
      std::string status;
      if (RE2::PartialMatch(roh.substr(pos), Zusammenfassung, &status)) p.Gueltig = status == "valid";
    }
  }
  return p;
}

std::string Meldungstext(std::string_view roh) {
  // The rule set's stylesheet inside the checker ("from /xslt/XR_30/….xslt"),
  // the rule id in brackets at the start ("[BR-DE-15]-") and as "[ID …]":
  // the id has its own column, the file is no reader's business.
  static const RE2 quelle(R"(\s*\bfrom\s+/?xslt/\S*?\.xslt)");
  static const RE2 kennung(R"(\s*\[ID\s+[^\]\s]+\])");
  static const RE2 vorne(R"(^\s*\[[A-Za-z0-9._-]+\]\s*-\s*)");
  std::string t(roh);
  RE2::GlobalReplace(&t, quelle, "");
  RE2::GlobalReplace(&t, kennung, "");
  RE2::Replace(&t, vorne, "");
  // A bracket the removed part closed is closed no more.
  while (!t.empty() && t.back() == ')' && std::count(t.begin(), t.end(), ')') > std::count(t.begin(), t.end(), '('))
    t.pop_back();
  return std::string(text::getrimmt(t));
}

std::vector<Punkt> zusammenfassen(const std::vector<validator::Meldung>& meldungen, std::string_view schwere,
                                  const std::set<std::string>& pdfTexte, const xmlDok* dok,
                                  std::string_view xmlDatei, const std::string& jar) {
  std::vector<Punkt> punkte;
  std::map<std::string, size_t> ersteMitCode;  // PDF items only
  for (const auto& m : meldungen) {
    Punkt p;
    p.Schwere = std::string(schwere);
    p.Code = m.Code;
    p.Text = Meldungstext(m.Message);
    p.Ort = m.Location;
    p.Kriterium = m.Kriterium;
    p.Regelwerk = Regelwerk(m.Code);
    p.Betrifft = validator::Feldbezug(m);
    p.Erklaerung = Erklaeren(m.Code, m.Message);
    if (schwere == "fehler") alsFehlerEinordnen(text::schluessel(m.Code), p.Erklaerung);
    p.Bereich = "xml";
    if (pdfTexte.contains(m.Message) && istMetadatenMeldung(m.Message)) {
      p.Bereich = "pdf";
      p.Regelwerk = std::string(RegelwerkMetadaten);
      if (p.Code.starts_with("Typ ")) p.Code.clear();
    } else if (pdfTexte.contains(m.Message)) {
      p.Bereich = "pdf";
      p.Regelwerk = "PDF/A (veraPDF)";
      std::string nummer;
      if (RE2::PartialMatch(m.Message, PruefNummer, &nummer))
        p.Code = "PDF/A " + nummer;
      else if (p.Code.starts_with("Typ "))
        p.Code.clear();
      p.Erklaerung = pdfMeldungErklaeren(m.Message, std::move(p.Erklaerung));
      if (!p.Code.empty()) {
        if (auto it = ersteMitCode.find(p.Code); it != ersteMitCode.end()) {
          ++punkte[it->second].Anzahl;
          continue;
        }
        ersteMitCode.emplace(p.Code, punkte.size());
        p.Anzahl = 1;
      }
    } else if (containerTyp(p)) {
      // A fault of the container, not of the XML (which stayed unchecked).
      p.Bereich = "pdf";
      p.Regelwerk = std::string(RegelwerkContainer);
      p.Erklaerung = containerErklaerung();
    } else {
      p.Fundstelle = fundstelleXML(dok, xmlDatei, p.Ort);
      erwartet(p, jar);
    }
    punkte.push_back(std::move(p));
  }
  return punkte;
}

void pdfaFehler(Bericht& b) {
  // Items of the PDF part the checker reported with less weight.
  for (auto* liste : {&b.Warnungen, &b.Infos}) {
    for (auto it = liste->begin(); it != liste->end();) {
      if (it->Bereich != "pdf" || it->Regelwerk == RegelwerkMetadaten || it->Regelwerk == RegelwerkContainer) {
        ++it;
        continue;
      }
      it->Schwere = "fehler";
      b.Fehler.push_back(std::move(*it));
      it = liste->erase(it);
    }
  }
  // Violated rules the checker listed only in its PDF/A result.
  std::set<std::string> codes;
  for (const auto& p : b.Fehler)
    if (p.Bereich == "pdf") codes.insert(p.Code);
  for (const auto& r : b.PDFRegeln) {
    std::string code = "PDF/A " + r.Klausel + "-" + r.Test;
    if (codes.contains(code) || codes.contains("PDF/A " + r.Klausel)) continue;
    Punkt p;
    p.Schwere = "fehler";
    p.Code = code;
    p.Text = r.Text;
    p.Bereich = "pdf";
    p.Regelwerk = "PDF/A (veraPDF)";
    p.Anzahl = r.Anzahl;
    p.Erklaerung = r.Erklaerung;
    p.Erklaerung.Kategorie = "pdf";
    b.Fehler.push_back(std::move(p));
  }
  if (b.Status == "gueltig") b.Status = "ungueltig";
}

void folgefehlerMarkieren(Bericht& b) {
  if (!b.PDFInfo || !b.PDFInfo->XMPVorhanden || b.PDFInfo->XMPLesbar) return;
  const bool pdfa1 = b.Flavour.starts_with("1");
  for (auto& r : b.PDFRegeln) {
    std::string t = r.Text;
    for (const auto& bsp : r.Beispiele) t += " " + bsp;
    t = text::klein(t);
    auto hat = [&](std::string_view s) { return t.find(s) != std::string::npos; };
    if (pdfa1 && (hat("embeddedfiles") || hat("ef key")))
      r.Folgefehler =
          "Folgefehler: Weil die XMP-Metadaten unlesbar sind, wurde gegen PDF/A-1 geprüft. PDF/A-3 erlaubt "
          "eingebettete Dateien.";
    else if (hat("document information dictionary") || (hat("info dictionary") && hat("xmp")))
      r.Folgefehler =
          "Folgefehler der unlesbaren XMP-Metadaten: Die XMP-Werte gelten als leer („null“), deshalb weichen alle "
          "Angaben ab.";
    else if (hat("pdf/a identification"))
      r.Folgefehler = "Folgefehler der unlesbaren XMP-Metadaten: Die Kennzeichnung ist vorhanden (" +
                      b.PDFInfo->PDFAKennung + "), aber nicht lesbar.";
  }
}

void pdfaUrsache(Bericht& b) {
  if (b.PDFRegeln.empty()) return;
  std::set<std::string> titel;
  std::string befunde;
  for (const auto& r : b.PDFRegeln) {
    if (!r.Folgefehler.empty()) continue;
    if (text::klein(r.Erklaerung.Titel).find("xmp") != std::string::npos) continue;
    if (!titel.insert(r.Erklaerung.Titel).second) continue;
    befunde += (befunde.empty() ? "" : "; ") + Format("%s (%s, %d×)", r.Erklaerung.Titel, r.Klausel, r.Anzahl);
  }
  if (befunde.empty()) return;
  Ursache u;
  u.Schwere = "fehler";
  u.Titel = "PDF erfüllt das Archivformat PDF/A nicht";
  u.Befund = "Unabhängig von den Metadaten: " + befunde + ". Einzelheiten unter „PDF-Container und Archivformat“.";
  auto& e = u.Erklaerung;
  e.Titel = "Kein PDF/A-3";
  e.Warum =
      "ZUGFeRD verlangt, dass das sichtbare PDF ein PDF/A-3 ist: alle Schriften eingebettet, ein Farbprofil "
      "(OutputIntent), eine Datei-ID und vollständige Metadaten. So bleibt die Rechnung über die gesamte "
      "Aufbewahrungszeit unverändert darstellbar. Das erzeugende Programm schreibt ein gewöhnliches PDF.";
  e.Loesung =
      "Im Rechnungsprogramm die PDF/A-3-Ausgabe einschalten bzw. eine PDF/A-fähige Bibliothek verwenden. Zelto kann "
      "eine PDF/A-3-Kopie versuchen: Es prüft die Kopie vor dem Speichern und nennt die Regeln, die sich so nicht "
      "beheben lassen.";
  e.Wer = std::string(WerHersteller);
  if (b.PDFInfo) e.Wer += erzeugerText(*b.PDFInfo);
  e.Genau = true;
  e.Rechtsgrundlage = {
      "ZUGFeRD 2.x / Factur-X 1.0: Das PDF einer hybriden E-Rechnung muss PDF/A-3 (ISO 19005-3) erfüllen",
      "ISO 19005-3 (PDF/A-3)", "Abschn. 14.4 Abs. 3 UStAE: Bei hybriden Rechnungen ist der XML-Teil führend"};
  e.Folge =
      "Die XML bleibt steuerlich maßgeblich. Empfangssysteme und Archivlösungen können das PDF aber als nicht konform "
      "ablehnen.";
  b.Ursachen.push_back(std::move(u));
}

void xmlPruefungFeststellen(Bericht& b, bool mitXML, const std::string& lesefehler) {
  b.XMLNichtGeprueft.clear();
  b.XMLNichtGeprueftArt.clear();
  auto setzen = [&](std::string art, std::string grund) {
    b.XMLNichtGeprueftArt = std::move(art);
    b.XMLNichtGeprueft = std::move(grund);
  };
  if (b.Status == "fehlgeschlagen") return;  // nothing was checked; the verdict says so
  if (!mitXML) {
    setzen("ohne", "Das PDF enthält keine Rechnungs-XML.");
  } else if (!lesefehler.empty() && b.RegelnGeprueft == 0) {
    // Our reader refuses it and the checker ran no rule on it either.
    setzen("lesbar", "Die XML ist nicht lesbar (" + lesefehler +
                         "). Ohne lesbare XML läuft keine ihrer Prüfungen, auch nicht die des Schemas.");
  } else if (std::any_of(b.Fehler.begin(), b.Fehler.end(), containerTyp)) {
    setzen("container",
           "Das Prüfprogramm konnte die XML nicht aus dem PDF auslesen (Typ 17): Der PDF-Container kündigt sie "
           "nicht so an, wie ZUGFeRD/Factur-X es verlangt. Die Regeln der XML wurden deshalb nicht geprüft.");
  } else if (irgendein(b, "TYP 25", "unsupported profile")) {
    const std::string profil = b.Dokument.Profil.empty() ? std::string() : " („" + b.Dokument.Profil + "“)";
    setzen("profil", "Das Prüfprogramm kennt das Profil der XML" + profil +
                         " nicht (Typ 25) und hat deshalb keine ihrer Regeln geprüft.");
  }
}

std::string hinweis(const Bericht& b) {
  if (b.Status == "fehlgeschlagen")
    return "Die Prüfung konnte technisch nicht durchgeführt werden – das ist kein Prüfergebnis. " + b.Meldung;
  if (b.Dateiart == "PDF" && b.PDFA.OhneAnhang)
    return "Das PDF enthält keine Rechnungs-XML. Es ist damit keine E-Rechnung, sondern eine „sonstige Rechnung“. "
           "Mit Zelto lässt sich daraus eine E-Rechnung erzeugen.";
  if (!b.XMLNichtGeprueft.empty() && b.XMLNichtGeprueftArt != "ohne")
    return "Die Rechnungs-XML wurde nicht geprüft. " + b.XMLNichtGeprueft;
  if (b.PDFA.Geprueft && !b.PDFA.Gueltig)
    return "Das PDF entspricht nicht dem ZUGFeRD-Standard (PDF/A-3). Empfangssysteme erkennen es unter Umständen "
           "nicht automatisch als E-Rechnung. Einzelheiten unter „PDF-Container und Archivformat“.";
  // A format the legal text does not name is no valid e-invoice, whatever its own rules say.
  if (const std::string fremd = profilFremd(b.Dokument); fremd == "zugferd1")
    return "Die Datei ist im Format ZUGFeRD 1.0. Nach Abschn. 14.1 Abs. 14 UStAE ist das kein zulässiges "
           "E-Rechnungsformat; die Rechnung gilt als „sonstige Rechnung“.";
  else if (!fremd.empty())
    return "Das Profil der Datei nennt weder die EN 16931 noch XRechnung oder ZUGFeRD/Factur-X ab 2.0.1; dass sie "
           "eine E-Rechnung ist, bestätigt die Prüfung nicht.";
  if (b.Status == "ungueltig")
    return "Die E-Rechnung verletzt Regeln der Norm. Unten steht zu jedem Fehler, was er bedeutet und wer ihn "
           "beheben kann.";
  if (!b.Warnungen.empty())
    return "Die E-Rechnung ist gültig. Die Warnungen sollten Sie kennen, sie verhindern die Annahme in der Regel "
           "nicht.";
  return "Die E-Rechnung ist nach den geprüften Regeln gültig. Das bestätigt die technische Form, nicht die "
         "sachliche oder steuerliche Richtigkeit.";
}

std::vector<Schritt> schritte(bool istPDF, const Bericht& b) {
  // A ZUGFeRD 1.0 document is checked by the rules of its own format, never
  // by those of EN 16931: its rule step bears its name.
  const bool zugferd1 = profilFremd(b.Dokument) == "zugferd1";
  std::vector<Schritt> s = {{"XML-Schema (XSD)"},
                            {zugferd1 ? "ZUGFeRD 1.0 (eigene Regeln)" : "EN 16931 (CEN-Schematron)"},
                            {"XRechnung (KoSIT)"},
                            {"Factur-X/ZUGFeRD-Profil"},
                            {"PDF/A (veraPDF)"},
                            {std::string(RegelwerkMetadaten)}};
  auto zaehlen = [&](const std::vector<Punkt>& punkte, int Schritt::* feld) {
    for (const auto& p : punkte) {
      size_t i = 1;
      const std::string code = text::gross(p.Code);
      if (p.Bereich == "pdf" && (p.Regelwerk == RegelwerkMetadaten || p.Regelwerk == RegelwerkContainer))
        i = 5;
      else if (p.Bereich == "pdf")
        i = 4;
      else if (p.Erklaerung.Kategorie == "format")
        i = 0;
      else if (code.starts_with("BR-DE") || code.starts_with("XR-"))
        i = 2;
      else if (code.starts_with("FX-"))
        i = 3;
      s[i].*feld += std::max(p.Anzahl, 1);
    }
  };
  zaehlen(b.Fehler, &Schritt::Fehler);
  zaehlen(b.Warnungen, &Schritt::Warnungen);
  zaehlen(b.Infos, &Schritt::Hinweise);
  if (istPDF && !b.PDFRegeln.empty()) s[4].Fehler = b.PDFA.Abweichung;

  // A step that did not run shows that, never "0 Fehler".
  auto nichtGeprueft = [](Schritt& x, const std::string& grund) {
    x = Schritt{.Name = x.Name, .NichtGeprueft = true, .Grund = grund};
  };
  if (b.Status == "fehlgeschlagen") {
    for (auto& x : s) nichtGeprueft(x, "Die Prüfung konnte technisch nicht durchgeführt werden.");
  } else {
    if (!b.XMLNichtGeprueft.empty())
      for (size_t i = 0; i < 4; ++i) nichtGeprueft(s[i], b.XMLNichtGeprueft);
    if (istPDF && !b.PDFA.Geprueft) nichtGeprueft(s[4], "Das Prüfprogramm hat den PDF/A-Teil nicht geprüft.");
    if (istPDF && b.Rohbericht.find("<pdf") == std::string::npos)
      nichtGeprueft(s[5], "Das Prüfprogramm hat den PDF-Teil nicht geprüft.");
  }

  const std::string profil = text::klein(b.Dokument.Profil);
  auto hat = [&](std::string_view w) { return profil.find(w) != std::string::npos; };
  std::vector<Schritt> liste = {s[0], s[1]};
  if (!zugferd1 && (hat("xrechnung") || s[2].Fehler || s[2].Warnungen || s[2].Hinweise)) liste.push_back(s[2]);
  if (istPDF || hat("factur-x") || hat("zugferd") || s[3].Fehler || s[3].Warnungen) liste.push_back(s[3]);
  if (istPDF) liste.push_back(s[4]);
  if (istPDF) liste.push_back(s[5]);
  return liste;
}

int nurHinweisRegeln(const Bericht& b) {
  // The checker's own message types ("Typ 25") are no rules.
  auto regel = [](const Punkt& p) { return p.Bereich == "xml" && !p.Code.empty() && !p.Code.starts_with("Typ "); };
  std::set<std::string> verletzt, hinweise;
  for (const auto* l : {&b.Fehler, &b.Warnungen})
    for (const auto& p : *l)
      if (regel(p)) verletzt.insert(p.Code);
  for (const auto& p : b.Infos)
    if (regel(p) && !verletzt.contains(p.Code)) hinweise.insert(p.Code);
  return static_cast<int>(hinweise.size());
}

std::vector<Teilergebnis> teilergebnisse(bool istPDF, const Bericht& b) {
  std::vector<Teilergebnis> t;
  if (b.Status == "fehlgeschlagen") return t;
  if (!b.PDFA.OhneAnhang) {
    // The XML part: what its steps found, and only where they ran.
    int fehler = 0;
    bool gelaufen = false;
    for (const auto& s : b.Schritte) {
      if (s.Name == "PDF/A (veraPDF)" || s.Name == RegelwerkMetadaten || s.NichtGeprueft) continue;
      gelaufen = true;
      fehler += s.Fehler;
    }
    if (!gelaufen || !b.XMLNichtGeprueft.empty()) {
      t.push_back({"warn", "XML: nicht geprüft"});
    } else {
      const std::string regeln =
          b.RegelnGeprueft > 0
              ? Format(" (%d von %d Regeln erfüllt)", b.RegelnGeprueft - b.RegelnVerletzt, b.RegelnGeprueft)
              : "";
      const std::string profil = text::klein(b.Dokument.Profil);
      const std::string fremd = profilFremd(b.Dokument);
      if (fehler > 0)
        t.push_back({"fehler", Format("XML: %d Fehler%s", fehler, regeln)});
      else if (fremd == "zugferd1")
        t.push_back({"fehler", "XML: ZUGFeRD 1.0, keine E-Rechnung" + regeln});
      else if (!fremd.empty())
        t.push_back({"warn", "XML: Profil unbekannt" + regeln});
      else if (profil.find("minimum") != std::string::npos || profil.find("basicwl") != std::string::npos)
        t.push_back({"fehler", "XML: Profil nicht zulässig" + regeln});
      else
        t.push_back({"ok", "XML: gültig" + regeln});
    }
  }
  if (b.PDFA.Geprueft) {
    const std::string stufe = b.PDFA.Version.empty() ? "PDF/A" : b.PDFA.Version;
    if (b.PDFA.Gueltig)
      t.push_back({"ok", "PDF: " + stufe + " erfüllt"});
    else
      t.push_back({"fehler", "PDF: " + stufe + " nicht erfüllt" +
                                 (b.PDFA.Abweichung ? Format(" (%d Abweichungen in %d Regeln)", b.PDFA.Abweichung,
                                                             b.PDFA.Regeln)
                                                    : std::string())});
  } else if (istPDF) {
    t.push_back({"warn", "PDF: PDF/A nicht geprüft"});
  }
  for (const auto& s : b.Schritte)
    if (s.Name == RegelwerkMetadaten && !s.NichtGeprueft && s.Fehler > 0)
      t.push_back({"fehler", Format("ZUGFeRD-Metadaten: %d Fehler", s.Fehler)});
  return t;
}

std::pair<std::string, std::string> titel(const Bericht& b) {
  if (b.Status == "fehlgeschlagen" || b.Teilergebnisse.empty()) return {"warn", "Prüfung fehlgeschlagen"};
  bool fehler = false, warn = false;
  for (const auto& t : b.Teilergebnisse) {
    fehler = fehler || t.Stufe == "fehler";
    warn = warn || t.Stufe != "ok";
  }
  for (const auto& u : b.Ursachen) fehler = fehler || u.Schwere == "fehler";
  fehler = fehler || b.Bewertung.Stufe == "fehler";
  if (fehler) return {"fehler", "Nicht gültig"};
  // Something did not run or is no e-invoice of a known profile: nothing to
  // call valid, nothing found wrong either.
  if (warn || b.Status != "gueltig") return {"warn", "Nicht vollständig geprüft"};
  return {"ok", "Gültig"};
}

Bericht Erstellen(const validator::Ergebnis& ergebnis, const std::string& datei, std::string_view bytes,
                  zeit::Zeitpunkt zeitpunkt, const std::string& jar) {
  Bericht b;
  // 1. file data
  b.Datei = datei;
  b.Groesse = static_cast<int64_t>(bytes.size());
  b.SHA256 = sha256Hex(bytes);
  b.Zeitpunkt = zeit::RFC3339(zeitpunkt);
  b.Status = ergebnis.Status;
  b.Meldung = ergebnis.Meldung;

  // 2. kind of file and the XML to check
  const bool istPDF = bytes.size() >= 4 && bytes.starts_with("%PDF");
  std::string_view xml;
  std::optional<GeteilterAnhang> anh;
  // One decoder for the whole check: each stream decoded at most once, and
  // all of them together within the document's budget.
  pdfwerk::Entpacker entpacker;
  if (istPDF) {
    b.Dateiart = "PDF";
    // The invoice is the attachment the metadata name.
    std::string genannt;
    try {
      genannt = xmpWert("DocumentFileName", pdfLesen(bytes, &entpacker).XMP);
    } catch (const std::exception&) {
      // unreadable metadata name nothing
    }
    anh = anhang(bytes, entpacker, genannt);
    if (anh) {
      b.PDFA.XMLAnhang = anh->Name;
      b.XMLDatei = anh->Name;
      b.Dateiart = "ZUGFeRD/Factur-X-PDF";
      xml = *anh->Inhalt;
    } else {
      b.PDFA.OhneAnhang = true;
    }
  } else {
    b.Dateiart = "XML";
    b.XMLDatei = datei;
    xml = bytes;
  }
  const bool mitXML = istPDF ? anh.has_value() : true;
  std::vector<WeitereRechnung> weitere;
  if (anh) weitere = weitereRechnungen(bytes, entpacker, anh->Name);

  // 3. the parsed XML for locating messages
  std::optional<xmlDok> dok;
  if (mitXML) dok = xmlLesen(xml);

  // 4. the invoice data
  std::string lesefehler;  // the XML is not well-formed: nothing of it can have run
  std::string falscheLeitwegId;  // a buyer reference shaped as a Leitweg-ID whose check digits fail
  if (mitXML) {
    auto gelesen = exml::Lesen(xml);
    if (!gelesen && !gelesen.error().Ist(exml::ErrKeineERechnung)) lesefehler = gelesen.error().Text();
    if (!gelesen && gelesen.error().Ist(exml::ErrKeineERechnung)) zugferd1(xml, b.Dokument);
    if (gelesen) {
      const auto& d = gelesen->Daten;
      // Only where the profile routes by it: an XRechnung.
      if (text::klein(gelesen->Profil).find("xrechnung") != std::string::npos &&
          rechnung::LeitwegAufbau(d.kaeuferreferenz) && !rechnung::LeitwegGueltig(d.kaeuferreferenz))
        falscheLeitwegId = std::string(text::getrimmt(d.kaeuferreferenz));
      auto& doc = b.Dokument;
      doc.Syntax = gelesen->Syntax;
      doc.Profil = gelesen->Profil;
      // The old identifier in a document the invoice reader read names no
      // ZUGFeRD 1.0 file (that one has a root of its own): shown as it stands.
      doc.ProfilName = text::klein(gelesen->Profil).find("urn:ferd:") != std::string::npos
                           ? std::string(gelesen->Profil)
                           : ProfilName(gelesen->Profil);
      doc.Verkaeufer = d.verkaeufer.name;
      doc.Ort = std::string(text::getrimmt(d.verkaeufer.plz + " " + d.verkaeufer.ort));
      doc.Kaeufer = d.kaeufer.name;
      doc.Nummer = d.nummer;
      doc.Datum = datumDE(d.datum);
      doc.Betrag = d.summen.brutto;
      doc.Waehrung = d.waehrung;
      doc.Art = artName(gelesen->Typcode);
      if (!istPDF) {
        b.Dateiart = gelesen->Syntax + "-XML";
        if (text::klein(gelesen->Profil).find("xrechnung") != std::string::npos)
          b.Dateiart = "XRechnung (" + gelesen->Syntax + ")";
      }
    }
  }

  // 5. the checker's answer
  const auto& antwort = ergebnis.Antwort;
  if (antwort) {
    b.Engine = std::string(text::getrimmt(antwort->Engine.Name + " " + antwort->Engine.Version));
    b.RegelnGeprueft = static_cast<int>(antwort->RulesFired);
    b.RegelnVerletzt = static_cast<int>(antwort->RulesFailed);
    b.Rohbericht = antwort->MustangReport;
    const auto pdfTexte = pdfMeldungen(b.Rohbericht);
    const xmlDok* d = dok ? &*dok : nullptr;
    b.Fehler = zusammenfassen(antwort->Errors, "fehler", pdfTexte, d, b.XMLDatei, jar);
    b.Warnungen = zusammenfassen(antwort->Warnings, "warnung", pdfTexte, d, b.XMLDatei, jar);
    b.Infos = zusammenfassen(antwort->Info, "info", pdfTexte, d, b.XMLDatei, jar);
    // A rule that only gave a notice is met: it counts as checked, not as
    // failed, wherever the counts are shown.
    b.RegelnVerletzt = std::max(0, b.RegelnVerletzt - nurHinweisRegeln(b));

    // 6. the PDF/A part
    if (istPDF) {
      b.PDFA = pdfBefund(b.Rohbericht, b.PDFA);
      b.Flavour = veraPDFFlavour(b.Rohbericht);
      b.PDFRegeln = pdfaRegeln(b.Rohbericht);
      if (!b.PDFRegeln.empty()) {
        int summe = 0;
        for (const auto& r : b.PDFRegeln) summe += r.Anzahl;
        b.PDFA.Abweichung = summe;
        b.PDFA.Regeln = static_cast<int>(b.PDFRegeln.size());
        if (!b.Flavour.empty()) b.PDFA.Version = "PDF/A-" + text::gross(b.Flavour);
      }
    }
  }

  // A PDF part that fails PDF/A makes the file invalid, whatever the XML
  // part says: its rules are errors of the report.
  if (istPDF && b.PDFA.Geprueft && !b.PDFA.Gueltig) pdfaFehler(b);

  // 7. the PDF container, its properties and signatures
  if (istPDF) {
    try {
      auto diag = diagnose(bytes, b.PDFA.XMLAnhang, b.Dokument.Profil, b.Flavour, &entpacker);
      b.Ursachen = std::move(diag.Ursachen);
      b.PDFInfo = std::move(diag.PDFInfo);
    } catch (const std::exception&) {
      // a container that defeats the diagnosis simply has none
    }
    folgefehlerMarkieren(b);
    pdfaUrsache(b);
    try {
      b.Eigenschaften = eigenschaftenLesen(bytes, &entpacker);
      b.Signatur = ampelAus(*b.Eigenschaften);
      if (auto schutz = schutzUrsache(*b.Eigenschaften)) b.Ursachen.insert(b.Ursachen.begin(), std::move(*schutz));
    } catch (const std::exception&) {
      b.Eigenschaften.reset();
      b.Signatur.reset();
    }
  }

  // 8.–11. what of the XML was checked, verdict, steps and formats
  xmlPruefungFeststellen(b, mitXML, lesefehler);
  b.Hinweis = hinweis(b);
  b.Bewertung = bewerten(b);
  // The rules check that a buyer reference is there, not that a Leitweg-ID
  // in it is one: public buyers route by it, so a wrong one is named.
  if (!falscheLeitwegId.empty() && b.Status != "fehlgeschlagen") {
    b.Bewertung.Gruende.push_back(
        Format("Die Käuferreferenz (BT-10) „%s“ hat die Form einer Leitweg-ID, ihre Prüfziffern stimmen aber nicht. "
               "Öffentliche Auftraggeber können die Rechnung damit nicht zuordnen; die Leitweg-ID beim Auftraggeber "
               "erfragen.",
               falscheLeitwegId));
    if (b.Bewertung.Stufe == "ok") b.Bewertung.Stufe = "warn";
  }
  // A second invoice in the same file: which one counts is not clear, and
  // only one was checked.
  for (const auto& w : weitere) {
    std::string wer = "„" + w.Name + "“";
    if (!w.Nummer.empty()) wer += ", Nr. " + w.Nummer;
    if (!w.Betrag.empty()) wer += ", " + w.Betrag + (w.Waehrung.empty() ? "" : " " + w.Waehrung);
    const std::string satz = "Eine zweite Rechnung (" + wer + ") ist eingebettet und wurde nicht geprüft. Geprüft wurde „" +
                             b.XMLDatei + "“" +
                             (text::klein(b.PDFInfo ? b.PDFInfo->FxDateiname : std::string()) == text::klein(b.XMLDatei)
                                  ? ", die Datei, die die XMP-Metadaten nennen."
                                  : ".");
    Ursache u;
    u.Schwere = "fehler";
    u.Titel = "Zwei Rechnungen in einer Datei";
    u.Befund = satz;
    u.Erklaerung.Titel = "Nicht eindeutig, welche Rechnung gilt";
    u.Erklaerung.Warum =
        "Eine hybride E-Rechnung enthält genau eine Rechnungs-XML; die XMP-Metadaten nennen ihren Dateinamen. Liegen "
        "zwei Rechnungen bei, kann ein Empfangssystem eine andere lesen als die geprüfte.";
    u.Erklaerung.Loesung = "Die Datei mit nur einer Rechnungs-XML neu erzeugen.";
    u.Erklaerung.Wer = std::string(WerHersteller);
    u.Erklaerung.Kategorie = "pdf";
    b.Ursachen.push_back(std::move(u));
    b.Bewertung.Gruende.push_back(satz + " Welche der beiden Rechnungen gilt, ist aus der Datei nicht eindeutig.");
    b.Bewertung.Einstufung = "Nicht eindeutig: zwei Rechnungen in einer Datei";
    b.Bewertung.Stufe = "fehler";
  }
  b.Schritte = schritte(istPDF, b);
  b.Teilergebnisse = teilergebnisse(istPDF, b);
  std::tie(b.TitelStufe, b.Titel) = titel(b);
  b.Formate = formateErmitteln(istPDF, jar, antwort ? antwort->Engine.Version : std::string(), b);
  return b;
}

}  // namespace zelto::pruefbericht

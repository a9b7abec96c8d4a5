/*
 * Explains why a PDF invoice is not recognised, or not accepted, as an e-invoice. diagnose takes
 * version, info dictionary and XMP packet from pdfLesen, reads the single XMP values by pattern
 * and then has expat check whether the packet is well-formed. From contradictions between
 * metadata, XML and attachments it builds a list of causes with explanation and remedy. Reading by
 * pattern is what lets it name the claimed values even when the packet is broken XML. Attachments
 * take a path of their own: anhangStroeme lists them undecoded, eingebetteteDateien decodes them.
 */
#include <expat.h>
#include <re2/re2.h>

#include <memory>
#include <set>

#include "internal/basis/format.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/fundstelle.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/text.h"

namespace zelto::pruefbericht {

namespace {

// Patterns are built once at start and only read afterwards.
const RE2 Kopf(R"(%PDF-(\d\.\d))");
// The match ends at a quote, an angle bracket or white space, so it works for an attribute value
// as well as for element text.
const RE2 Namensraum(R"((urn:(?:factur-x|zugferd|ferd)[^"'<\s]*CrossIndustryDocument[^"'<\s]*))");
// Finds an ampersand that starts no named reference: "A & B" and "R&D " match, "&amp;" does not,
// because its run of letters ends in a semicolon.
const RE2 Ampersand(R"((&(?:[^#A-Za-z]|[A-Za-z0-9]*[^A-Za-z0-9;])))");
// Takes the first opening tag with or without a prefix. A closing tag can't match, as the slash is
// not in the name class.
const RE2 ErstesElement(R"(<([A-Za-z0-9_.-]+:[A-Za-z0-9_.-]+|[A-Za-z0-9_.-]+)[\s>])");
const RE2 Tag(R"(<[^>]*>)");

// An XMP value may be written as an element or as an attribute, so the pattern has two groups of
// which one is filled: <fx:Version>1.0</fx:Version> fills the first, fx:Version="1.0" the second.
// The key goes into the pattern as it is and must be a plain name without regex signs.
std::unique_ptr<RE2> wertMuster(std::string_view schluessel) {
  const std::string k(schluessel);
  return std::make_unique<RE2>(R"((?s)<(?:[A-Za-z0-9]+:)?)" + k + R"(>\s*([^<]*?)\s*</(?:[A-Za-z0-9]+:)?)" + k +
                               R"(>|(?:[A-Za-z0-9]+:)?)" + k + R"re(="([^"]*)")re");
}

// Holds ready-made patterns for the six keys diagnose asks for, built on the first call and only
// read after that. They sit behind pointers because an RE2 can be neither copied nor moved.
const std::map<std::string, std::unique_ptr<RE2>, std::less<>>& wertMuster() {
  static const auto muster = [] {
    std::map<std::string, std::unique_ptr<RE2>, std::less<>> m;
    for (std::string_view k : {"DocumentType", "DocumentFileName", "Version", "ConformanceLevel", "part", "conformance"})
      m.emplace(k, wertMuster(k));
    return m;
  }();
  return muster;
}

const std::vector<std::string> Normquellen = {
    "ZUGFeRD 2.x / Factur-X 1.0, Abschnitt PDF/A-3 und XMP-Metadaten", "ISO 16684-1 (XMP)",
    "Abschn. 14.4 Abs. 3 UStAE: Bei hybriden Rechnungen ist der XML-Teil führend"};

// "1.7" from a version text such as "1.7" or "/1.7"; "2.0" for PDF 2.
std::string versionAus(std::string_view v) {
  if (v.starts_with("/")) v.remove_prefix(1);
  int major = 0, minor = 0;
  // One number is enough: "1" gives "1.0", as minor stays 0. A text without a leading number gives
  // an empty string, which callers take as "no version".
  if (std::sscanf(std::string(v).c_str(), "%d.%d", &major, &minor) < 1) return "";
  if (major >= 2) return "2.0";
  return Format("1.%d", minor);
}

// The strict reader: expat to the end of input, no DTD, no entity ever
// declared or loaded, so a packet cannot make us fetch or expand anything.
struct Strikt {
  // Serves as the user data of the expat callbacks. A non-empty fehler means that the parse was
  // stopped by our own rule and not by expat.
  XML_Parser parser;
  std::string fehler;
  long zeile = 0;
  long spalte = 0;
  void stopp(std::string text) {
    // The first message stays; a later stop must not overwrite it or its position.
    if (!fehler.empty()) return;
    fehler = std::move(text);
    zeile = static_cast<long>(XML_GetCurrentLineNumber(parser));
    // Expat counts columns from 0 and lines from 1, so only the column is raised.
    spalte = static_cast<long>(XML_GetCurrentColumnNumber(parser)) + 1;
    // XML_FALSE makes the stop final. XML_Parse then reports an error, which is why wohlgeformt
    // looks at fehler before the status.
    XML_StopParser(parser, XML_FALSE);
  }
};

// Runs at the start of a DOCTYPE, before any declaration inside it is handled.
void XMLCALL beiDoctype(void* ud, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<Strikt*>(ud)->stopp("Dokumenttypdeklaration (DTD) nicht erlaubt");
}

// The default is success. zeile stays 0 when no position is known, and xmpUnlesbar then shows no
// excerpt.
struct XMLPruefung {
  bool ok = true;
  std::string text;
  long zeile = 0;
};

XMLPruefung wohlgeformt(std::string_view xml) {
  struct Frei {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
  };
  // Naming the encoding here overrides whatever the packet declares about itself.
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, Frei> p(XML_ParserCreate("UTF-8"));
  if (!p) return {false, "zu wenig Speicher für den XML-Leser", 0};
  Strikt s{p.get(), {}, 0, 0};
  XML_SetUserData(p.get(), &s);
  XML_SetStartDoctypeDeclHandler(p.get(), beiDoctype);
  XML_SetParamEntityParsing(p.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  // The whole packet goes in at once and is marked as the end of input, so an element left open
  // counts as an error.
  XML_Status st = XML_Parse(p.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE);
  // Must come before the general error branch: there expat would report only that parsing was
  // aborted, not our reason.
  if (!s.fehler.empty()) return {false, Format("%s in Zeile %d, Spalte %d", s.fehler, s.zeile, s.spalte), s.zeile};
  if (st == XML_STATUS_OK) return {};
  long zeile = static_cast<long>(XML_GetCurrentLineNumber(p.get()));
  long spalte = static_cast<long>(XML_GetCurrentColumnNumber(p.get())) + 1;
  return {false, Format("%s in Zeile %d, Spalte %d", XML_ErrorString(XML_GetErrorCode(p.get())), zeile, spalte),
          zeile};
}

// The text begins with a space so it can follow a word directly: "dc:creator" gives " im Element
// dc:creator (Autor)". An empty name adds nothing, and the sentence still reads well.
std::string beiElement(const std::string& element) {
  if (element.empty()) return "";
  static const std::map<std::string, std::string, std::less<>> zusatz = {{"dc:creator", " (Autor)"},
                                                                         {"dc:title", " (Titel)"},
                                                                         {"pdf:Producer", " (Hersteller)"},
                                                                         {"xmp:CreatorTool", " (Erstellprogramm)"}};
  auto it = zusatz.find(element);
  return " im Element " + element + (it == zusatz.end() ? "" : it->second);
}

// Builds the cause for a packet that is not well-formed. It starts with the parser's message and
// replaces it with a more exact one if the reported line holds a bare ampersand.
Ursache xmpUnlesbar(const std::string& xmp, const XMLPruefung& pr, const PDFInfo& info, std::string_view flavour) {
  Ursache u;
  u.Schwere = "fehler";
  u.Titel = "XMP-Metadaten sind kein gültiges XML";
  u.Befund = "Die XMP-Metadaten sind kein gültiges XML: " + pr.text + ".";
  Fundstelle f;
  f.Datei = "XMP-Metadaten des PDF";
  if (pr.zeile >= 1) {
    const Zeilen zeilen(xmp);
    f.Zeile = static_cast<int>(pr.zeile);
    f.Ausschnitt = ausschnitt(zeilen, f.Zeile, 1);
    // The parser's line number and the split lines come from different code, so the index is
    // checked before use.
    if (static_cast<size_t>(pr.zeile) <= zeilen.size()) {
      const std::string zeile = zeilen[pr.zeile - 1];
      // Both views point into zeile, a named local, and the column is worked out from the distance
      // of the two addresses.
      re2::StringPiece rest(zeile), treffer;
      if (RE2::PartialMatch(rest, Ampersand, &treffer)) {
        // The offset counts bytes from 0, the column starts at 1. In "<dc:creator>Bau &
        // Co</dc:creator>" the ampersand has offset 16 and so column 17.
        f.Spalte = static_cast<int>(treffer.data() - zeile.data()) + 1;
        RE2::PartialMatch(zeile, ErstesElement, &f.Element);
        // Works on a copy, as the tags are cut out in place: the line above becomes "Bau & Co".
        std::string wert = zeile;
        RE2::GlobalReplace(&wert, Tag, "");
        f.Wert = std::string(text::getrimmt(wert));
        u.Befund = Format(
            "In Zeile %d der XMP-Metadaten steht ein unmaskiertes „&“%s: %s. In XML muss es als „&amp;“ geschrieben "
            "werden.",
            f.Zeile, beiElement(f.Element), *f.Wert);
      }
    }
  }
  u.Fundstelle = std::move(f);
  std::string folge =
      "Weil die Metadaten nicht lesbar sind, findet das Prüfprogramm weder die PDF/A-Kennzeichnung noch die "
      "ZUGFeRD-Angaben.";
  // Added only if the file claims PDF/A-3 but was checked against another part, for example claim
  // "PDF/A-3B" and flavour "1b". Many of the PDF/A messages then follow from the unreadable
  // marking.
  if (!flavour.empty() && !flavour.starts_with("3") && info.PDFAKennung.starts_with("PDF/A-3"))
    folge += Format(
        " Es prüft die Datei deshalb hilfsweise als PDF/A-%s statt als %s. Viele PDF/A-Meldungen unten (eingebettete "
        "Dateien nicht erlaubt, Info und XMP widersprechen sich) sind nur Folgefehler.",
        text::gross(flavour), info.PDFAKennung);
  auto& e = u.Erklaerung;
  e.Titel = "Kennzeichnung als PDF/A-3 und als E-Rechnung unlesbar";
  e.Warum =
      "Ein ZUGFeRD-PDF beschreibt sich in seinen XMP-Metadaten selbst: als PDF/A-3 und als E-Rechnung mit "
      "Dokumentart, Dateiname der XML, Version und Profil. Diese Metadaten müssen wohlgeformtes XML sein. " +
      folge;
  e.Loesung =
      "Im erzeugenden Programm Sonderzeichen in Metadaten maskieren (& → &amp;, < → &lt;) – typisch beim "
      "Firmennamen als Autor (z. B. „Bau- & Gartenpflege“). Danach die Rechnung neu erzeugen. Zelto schreibt "
      "Metadaten immer maskiert.";
  // Names the program stated in the file, if any. The info dictionary is separate from the XMP, so
  // it can be known although the packet is broken.
  e.Wer = std::string(WerHersteller) + erzeugerText(info);
  e.Genau = true;
  e.Rechtsgrundlage = Normquellen;
  e.Folge =
      "Empfangssysteme erkennen das PDF unter Umständen nicht als E-Rechnung und lesen die XML nicht automatisch "
      "aus. Die Datei ist kein gültiges PDF/A-3.";
  return u;
}

// Shared frame for the shorter causes: each gets the same responsible party and the same legal
// sources. A caller that needs others changes them afterwards, as the packaging note in diagnose
// does.
Ursache ursache(std::string schwere, std::string titel, std::string befund, std::string erklTitel, std::string warum,
                std::string loesung) {
  Ursache u;
  u.Schwere = std::move(schwere);
  u.Titel = std::move(titel);
  u.Befund = std::move(befund);
  u.Erklaerung.Titel = std::move(erklTitel);
  u.Erklaerung.Warum = std::move(warum);
  u.Erklaerung.Loesung = std::move(loesung);
  u.Erklaerung.Wer = std::string(WerHersteller);
  u.Erklaerung.Rechtsgrundlage = Normquellen;
  return u;
}

// Walks one node of the EmbeddedFiles name tree. `gesehen` keeps a node that
// is reachable twice from being walked twice: a cyclic tree ends at once
// instead of multiplying up to the depth limit.
void namenBaum(QPDFObjectHandle knoten, int tiefe, AnhangStroeme& a, std::set<QPDFObjGen>& gesehen) {
  // The depth limit also bounds direct nodes, which have no object number and so can't be
  // remembered in gesehen.
  if (tiefe > 8 || !knoten.isDictionary()) return;
  if (knoten.isIndirect() && !gesehen.insert(knoten.getObjGen()).second) return;
  if (auto kids = knoten.getKey("/Kids"); kids.isArray())
    for (auto& kind : kids.getArrayAsVector()) namenBaum(kind, tiefe + 1, a, gesehen);
  auto namen = knoten.getKey("/Names");
  if (!namen.isArray()) return;
  auto paare = namen.getArrayAsVector();
  // The array alternates between key and file specification. The condition i + 1 < size leaves out
  // a last key without a partner.
  for (size_t i = 0; i + 1 < paare.size(); i += 2) {
    auto spez = paare[i + 1];
    if (!spez.isDictionary()) continue;
    // The name is taken from /UF, then /F, then the key in the tree; the first that is not empty
    // wins.
    std::string name = infoText(spez, "/UF");
    if (name.empty()) name = infoText(spez, "/F");
    if (name.empty()) name = pdfwerk::TextLesen(paare[i]).value_or("");
    // Recorded before the stream is looked for, so the relationship is known even for an entry
    // without a usable file.
    if (auto b = pdfwerk::Name(spez, "/AFRelationship"); !b.empty()) a.Beziehungen[name] = b;
    auto ef = spez.getKey("/EF");
    if (!ef.isDictionary()) continue;
    auto strom = ef.getKey("/F");
    if (!strom.isStream()) continue;
    auto params = strom.getDict().getKey("/Params");
    if (params.isDictionary() && params.hasKey("/Size")) {
      auto groesse = params.getKey("/Size");
      if (!groesse.isInteger()) {
        // A size written as a string unparses to something like (1234) or <31>; stripping the
        // outer brackets leaves the readable part for the note.
        std::string t = groesse.unparse();
        auto a0 = t.find_first_not_of("()<>");
        auto b0 = t.find_last_not_of("()<>");
        t = a0 == std::string::npos ? "" : t.substr(a0, b0 - a0 + 1);
        a.Hinweise.push_back(
            Format("Anhang „%s“: Die Dateigröße (/Params /Size) ist als Text „%s“ statt als Ganzzahl angegeben.", name,
                   t));
      }
    }
    // Reached also after a faulty size, so such an attachment is noted but still read. The name is
    // moved away here, so nothing below may use it.
    a.Stroeme.emplace_back(std::move(name), strom);
  }
}

}  // namespace

// Gives an empty string both for a missing key and for a value that can't be read as text, so
// callers need only one check.
std::string infoText(QPDFObjectHandle dict, const std::string& schluessel) {
  if (!dict.isDictionary()) return "";
  auto t = pdfwerk::TextLesen(dict.getKey(schluessel));
  return t ? std::string(text::getrimmt(*t)) : "";
}

// Searches the raw bytes for the packet, which works only where it is stored uncompressed. The
// x:xmpmeta element is preferred as the start, the xpacket header is the fallback. Without the
// closing tag nothing is returned, since a cut-off packet would later be reported as broken XML.
std::optional<std::string> xmpRoh(std::string_view bytes) {
  auto start = bytes.find("<x:xmpmeta");
  if (start == std::string_view::npos) start = bytes.find("<?xpacket begin");
  if (start == std::string_view::npos) return std::nullopt;
  constexpr std::string_view ende = "</x:xmpmeta>";
  auto e = bytes.find(ende, start);
  if (e == std::string_view::npos) return std::nullopt;
  return std::string(bytes.substr(start, e + ende.size() - start));
}

std::string xmpWert(std::string_view schluessel, std::string_view xmp) {
  const auto& m = wertMuster();
  auto it = m.find(schluessel);
  // Keeps a pattern built for a key outside the table alive until the match below is done; re is
  // just a plain pointer.
  std::unique_ptr<RE2> eigenes;
  const RE2* re = it != m.end() ? it->second.get() : (eigenes = wertMuster(schluessel)).get();
  std::string element, attribut;
  if (!RE2::PartialMatch(re2::StringPiece(xmp.data(), xmp.size()), *re, &element, &attribut)) return "";
  // The group that took no part in the match is empty, so this picks the form that was found. An
  // empty element gives an empty result, the same as no match.
  return element.empty() ? attribut : element;
}

// The order decides, since one identifier can contain several of the words: an XRechnung
// identifier also contains "en16931", and "basicwl" contains "basic". The more specific word
// therefore has to come first.
std::string profilAusKennung(std::string_view kennung) {
  const std::string k = text::klein(kennung);
  if (k.empty()) return "";
  for (auto [such, name] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"xrechnung", "XRECHNUNG"},
           {"extended", "EXTENDED"},
           {"basicwl", "BASIC WL"},
           {"basic", "BASIC"},
           {"minimum", "MINIMUM"},
           {"en16931", "EN 16931"}})
    if (k.find(such) != std::string::npos) return std::string(name);
  return "";
}

// Starts with a space for appending to another text. Creator "A" and producer "B" give " (laut
// Datei: A, B)"; if both are equal, the name appears once.
std::string erzeugerText(const PDFInfo& p) {
  if (p.Erzeuger.empty() && p.Produzent.empty()) return "";
  std::string t = p.Erzeuger;
  if (p.Produzent != p.Erzeuger) t += (t.empty() || p.Produzent.empty() ? "" : ", ") + p.Produzent;
  return " (laut Datei: " + t + ")";
}

PDFGelesen pdfLesen(std::string_view pdf, pdfwerk::Entpacker* entpacker) {
  PDFGelesen g;
  // Stands in when the caller passes no unpacker. It has to outlive the reference below, so it is
  // declared first.
  pdfwerk::Entpacker eigener;
  pdfwerk::Entpacker& e = entpacker ? *entpacker : eigener;
  auto dok = pdfwerk::Lesen(pdf, &e);
  // Without a readable document only two things are left to find: the version in the first 1024
  // bytes and an uncompressed XMP packet.
  if (!dok) {
    std::string v;
    if (RE2::PartialMatch(re2::StringPiece(pdf.data(), std::min<size_t>(pdf.size(), 1024)), Kopf, &v))
      g.Info.PDFKopf = g.Info.PDFVersion = v;
    g.XMP = xmpRoh(pdf).value_or("");
    return g;
  }
  try {
    g.Info.PDFKopf = versionAus((*dok)->getPDFVersion());
    g.Info.PDFVersion = g.Info.PDFKopf;
    auto katalog = (*dok)->getRoot();
    // PDF allows the catalog to raise the version given in the header: header 1.4 with /Version
    // /1.7 gives PDFVersion "1.7", while PDFKopf stays "1.4".
    if (auto v = pdfwerk::Name(katalog, "/Version"); !versionAus(v).empty()) g.Info.PDFVersion = versionAus(v);
    auto info = (*dok)->getTrailer().getKey("/Info");
    g.Info.Erzeuger = infoText(info, "/Creator");
    g.Info.Produzent = infoText(info, "/Producer");
    if (auto md = katalog.getKey("/Metadata"); md.isStream())
      if (auto x = e.Entnehmen(md)) g.XMP = std::move(*x);
    // Takes the relationship of the first associated file that states one. Inside the loop e is
    // the array element and hides the unpacker.
    if (auto af = katalog.getKey("/AF"); af.isArray())
      for (auto& e : af.getArrayAsVector())
        if (auto b = pdfwerk::Name(e, "/AFRelationship"); e.isDictionary() && !b.empty()) {
          g.Info.AFBeziehung = b;
          break;
        }
  } catch (const std::exception&) {
    // A malformed object graph: what was read stays, the XMP comes from the raw scan.
  }
  // Covers three cases: no metadata stream, one that could not be unpacked, and an exception
  // before it was reached.
  if (g.XMP.empty()) g.XMP = xmpRoh(pdf).value_or("");
  return g;
}

AnhangStroeme anhangStroeme(std::string_view pdf) {
  AnhangStroeme a;
  auto dok = pdfwerk::Lesen(pdf);
  if (!dok) return a;
  // The stream handles belong to this document, so it travels with them in the result. They must
  // not be used after it is gone.
  a.Dokument = std::move(*dok);
  try {
    auto namen = a.Dokument->getRoot().getKey("/Names");
    if (!namen.isDictionary()) return a;
    auto ef = namen.getKey("/EmbeddedFiles");
    // A PDF without attachments is no fault and leaves no note.
    if (ef.isNull()) return a;
    std::set<QPDFObjGen> gesehen;
    namenBaum(ef, 0, a, gesehen);
  } catch (const std::exception& ex) {
    // The entries gathered before the exception stay in the result, and the note says that the
    // list may be incomplete.
    a.Hinweise.push_back(Format("Anhänge nicht vollständig lesbar (%v).", ex.what()));
  }
  return a;
}

Anhaenge eingebetteteDateien(std::string_view pdf, pdfwerk::Entpacker* entpacker) {
  pdfwerk::Entpacker eigener;
  pdfwerk::Entpacker& e = entpacker ? *entpacker : eigener;
  // Must live through the loop below, because it owns the document the streams are read from.
  // Moving out the relationships and notes does not affect the streams.
  auto s = anhangStroeme(pdf);
  Anhaenge a;
  a.Beziehungen = std::move(s.Beziehungen);
  a.Hinweise = std::move(s.Hinweise);
  // A later file of the same name replaces an earlier one that decoded.
  for (const auto& [name, strom] : s.Stroeme)
    if (auto inhalt = e.Inhalt(strom)) a.Inhalte[name] = **inhalt;
  return a;
}

// Causes are added in a fixed order: metadata as a whole, then their single values, then
// packaging, then the relationship.
Diagnose diagnose(std::string_view pdf, std::string_view xmlName, std::string_view kennung,
                  std::string_view flavour, pdfwerk::Entpacker* entpacker) {
  Diagnose d;
  auto g = pdfLesen(pdf, entpacker);
  auto& info = d.PDFInfo;
  info = g.Info;
  if (g.XMP.empty()) {
    d.Ursachen.push_back(ursache(
        "fehler", "Keine XMP-Metadaten im PDF",
        "Das PDF enthält keine XMP-Metadaten. Darin muss ein ZUGFeRD-PDF als PDF/A-3 und als E-Rechnung (Dokumentart, "
        "Dateiname der XML, Version, Profil) gekennzeichnet sein.",
        "ZUGFeRD-Kennzeichnung fehlt",
        "Ohne XMP-Metadaten ist die Datei weder als PDF/A noch als ZUGFeRD-Rechnung erkennbar. Empfangssysteme "
        "behandeln sie wie ein gewöhnliches PDF.",
        "Die Rechnung mit einem ZUGFeRD-fähigen Programm neu erzeugen."));
    // Without XMP the later checks have nothing to compare, so the missing packet remains the only
    // cause. The info fields read so far are already in the result.
    return d;
  }
  const std::string& xmp = g.XMP;
  info.XMPVorhanden = true;
  // These values are read before the well-formedness check on purpose: xmpUnlesbar needs
  // PDFAKennung, and the comparisons below also run on a broken packet.
  info.FxDateityp = xmpWert("DocumentType", xmp);
  info.FxDateiname = xmpWert("DocumentFileName", xmp);
  info.FxVersion = xmpWert("Version", xmp);
  info.FxProfil = xmpWert("ConformanceLevel", xmp);
  RE2::PartialMatch(xmp, Namensraum, &info.FxNamensraum);
  // Part "3" and conformance "b" give "PDF/A-3B". Without a part the marking stays empty.
  if (auto teil = xmpWert("part", xmp); !teil.empty())
    info.PDFAKennung = "PDF/A-" + teil + text::gross(xmpWert("conformance", xmp));

  // Decides over two branches: a broken packet adds its own cause here, and only an intact one can
  // later be reported as lacking the e-invoice marking.
  auto pr = wohlgeformt(xmp);
  info.XMPLesbar = pr.ok;
  if (!pr.ok) d.Ursachen.push_back(xmpUnlesbar(xmp, pr, info, flavour));

  // One of the two values is enough to count as marked; each comparison inside then skips whatever
  // is empty.
  if (!info.FxDateityp.empty() || !info.FxDateiname.empty()) {
    // Upper and lower case don't count, and without a name for the checked XML there is nothing to
    // compare.
    if (!info.FxDateiname.empty() && !xmlName.empty() && text::klein(info.FxDateiname) != text::klein(xmlName))
      d.Ursachen.push_back(ursache(
          "fehler", "Dateiname der XML passt nicht zur Kennzeichnung",
          Format("Die Metadaten nennen „%s“; eine lesbare Datei dieses Namens ist nicht eingebettet. Geprüft wurde "
                 "die eingebettete „%s“.",
                 info.FxDateiname, xmlName),
          "XML wird nicht gefunden", "Empfangssysteme suchen die Rechnungs-XML unter dem Namen aus den Metadaten.",
          "Gleichen Namen verwenden (bei ZUGFeRD 2.x/Factur-X: factur-x.xml, bei XRechnung im PDF: xrechnung.xml)."));
    if (!info.FxDateityp.empty() && text::klein(info.FxDateityp) != "invoice")
      d.Ursachen.push_back(ursache("warnung", "Dokumentart in den Metadaten ist nicht INVOICE",
                                   "fx:DocumentType = „" + info.FxDateityp + "“.", "Unerwartete Dokumentart",
                                   "Für Rechnungen ist INVOICE vorgesehen.", "DocumentType INVOICE setzen."));
    // Both profile names go through the same key function, so a different spelling alone is not
    // meant to count as a contradiction. An identifier that names no known profile is passed over.
    if (auto profil = profilAusKennung(kennung);
        !profil.empty() && !info.FxProfil.empty() && text::profilSchluessel(profil) != text::profilSchluessel(info.FxProfil))
      d.Ursachen.push_back(
          ursache("fehler", "Profil in den Metadaten passt nicht zur XML",
                  Format("Metadaten: ConformanceLevel „%s“, XML: Profil „%s“.", info.FxProfil, profil),
                  "Widersprüchliche Profilangabe",
                  "Empfänger prüfen die XML nach dem angegebenen Profil. Widersprechen sich Metadaten und XML, wird "
                  "mit den falschen Regeln geprüft.",
                  "ConformanceLevel passend zum Profil der XML setzen."));
  } else if (pr.ok) {
    // Reported only for a readable packet. In a broken one the values may be there but hidden by
    // the error, and the cause for that has already been added.
    d.Ursachen.push_back(ursache(
        "fehler", "ZUGFeRD-Kennzeichnung in den XMP-Metadaten fehlt",
        "Die XMP-Metadaten enthalten keine Angaben DocumentType, DocumentFileName, Version und ConformanceLevel "
        "(Factur-X-Erweiterungsschema).",
        "PDF nicht als E-Rechnung gekennzeichnet",
        "An diesen vier Angaben erkennen Empfangssysteme, dass das PDF eine E-Rechnung enthält und wie die XML heißt.",
        "Rechnung mit einem ZUGFeRD-fähigen Programm neu erzeugen."));
  }

  // Only the packaging notes count here: no attachment is decoded for them.
  if (auto anh = anhangStroeme(pdf); !anh.Hinweise.empty()) {
    std::string befund;
    // Joins all notes into one finding, so several faulty attachments give a single cause.
    for (const auto& h : anh.Hinweise) befund += (befund.empty() ? "" : " ") + h;
    auto u = ursache("warnung", "Eingebettete Rechnungs-XML formal fehlerhaft verpackt", befund,
                     "Angaben zum Anhang nicht normgerecht",
                     "Die Beschreibung der eingebetteten Datei verletzt die PDF-Norm (ISO 32000). Strenge "
                     "PDF-Programme lehnen den Anhang dann ab und finden die XML nicht; Zelto liest ihn trotzdem.",
                     "Beim Einbetten die Größe als Ganzzahl angeben – Fehler der PDF-Bibliothek des erzeugenden "
                     "Programms.");
    u.Erklaerung.Wer += erzeugerText(info);
    // Replaces the XMP sources set by ursache, because this cause concerns the PDF structure.
    u.Erklaerung.Rechtsgrundlage = {
        "ISO 32000-1, Abschnitt 7.11.4 (Embedded File Streams)",
        "ZUGFeRD 2.x / Factur-X 1.0: Das PDF einer hybriden E-Rechnung muss PDF/A-3 (ISO 19005-3) erfüllen"};
    d.Ursachen.push_back(std::move(u));
  }

  // An empty relationship means that none was found and is not reported here. The comparison
  // ignores case, so "Alternative" and "alternative" both pass.
  if (const auto b = text::klein(info.AFBeziehung); !b.empty() && b != "alternative" && b != "data" && b != "source")
    d.Ursachen.push_back(ursache(
        "warnung", "Ungewöhnliche Beziehung der eingebetteten XML", "AFRelationship = „" + info.AFBeziehung + "“.",
        "Beziehung der XML zum PDF",
        "ZUGFeRD sieht für Rechnungen in Deutschland „Alternative“ vor (Factur-X auch „Data“ oder „Source“).",
        "AFRelationship „Alternative“ setzen."));
  return d;
}

}  // namespace zelto::pruefbericht

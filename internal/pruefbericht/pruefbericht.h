#pragma once
// What a PDF is as a container and as a document, beside the checker's
// verdict: the container diagnosis (XMP announcements against the embedded
// invoice), the properties (protection, signatures, scripts, fields), the
// signature traffic light, the checker's PDF/A findings per rule and the
// formats and rule-set versions of a report. Everything works on bytes in
// memory; nothing is written. The functions never fail: what cannot be read
// is left out or becomes a German note. They are pure (the rule-set cache
// has its own lock) and may run on several threads at once.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "internal/basis/fehler.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/basis/zeit.h"
#include "internal/pruefbericht/fundstelle.h"
#include "internal/validator/validator.h"

#include "internal/pruefbericht/bericht.h"

namespace zelto::pruefbericht {

// Container diagnosis -----------------------------------------------------------

struct Diagnose {
  std::vector<Ursache> Ursachen;
  pruefbericht::PDFInfo PDFInfo;
};
// `xmlName` the examined embedded XML's name, `kennung` its guideline ID
// (BT-24), `flavour` the PDF/A flavour the checker used; each may be empty.
// `entpacker` is the decoder of the whole check (a fresh one when none).
Diagnose diagnose(std::string_view pdf, std::string_view xmlName, std::string_view kennung,
                  std::string_view flavour, pdfwerk::Entpacker* entpacker = nullptr);

// The short profile name of a guideline ID ("EN 16931", "XRECHNUNG", …) or "".
std::string profilAusKennung(std::string_view kennung);
// " (laut Datei: Creator, Producer)" or "".
std::string erzeugerText(const PDFInfo& p);

struct Anhaenge {
  std::map<std::string, std::string> Inhalte;     // decoded content by file name
  std::map<std::string, std::string> Beziehungen;  // AFRelationship by file name
  std::vector<std::string> Hinweise;               // packaging faults
};
Anhaenge eingebetteteDateien(std::string_view pdf, pdfwerk::Entpacker* entpacker = nullptr);

// The embedded files as the name tree lists them, not yet decoded: the open
// document, each file's name and stream in the walk's order (a name may
// occur more than once; the last one that decodes counts), the relationships
// and the packaging notes. What the check needs of a file is decoded from
// here on demand, so that a stream is decoded only where its content matters.
struct AnhangStroeme {
  std::unique_ptr<QPDF> Dokument;
  std::vector<std::pair<std::string, QPDFObjectHandle>> Stroeme;
  std::map<std::string, std::string> Beziehungen;
  std::vector<std::string> Hinweise;
};
AnhangStroeme anhangStroeme(std::string_view pdf);

// A text entry of a dictionary as UTF-8 and trimmed; "" when missing or no string.
std::string infoText(QPDFObjectHandle dict, const std::string& schluessel);

// Internal, exposed for tests.
struct PDFGelesen {
  std::string XMP;
  pruefbericht::PDFInfo Info;  // Erzeuger, Produzent, AFBeziehung, PDFVersion, PDFKopf
};
PDFGelesen pdfLesen(std::string_view pdf, pdfwerk::Entpacker* entpacker = nullptr);
std::optional<std::string> xmpRoh(std::string_view bytes);
// Keys: "DocumentType", "DocumentFileName", "Version", "ConformanceLevel",
// "part", "conformance".
std::string xmpWert(std::string_view schluessel, std::string_view xmp);

// Properties and signature light ----------------------------------------------

Eigenschaften eigenschaftenLesen(std::string_view pdf, pdfwerk::Entpacker* entpacker = nullptr);
// The cause for an encrypted file; none when it is not encrypted.
std::optional<Ursache> schutzUrsache(const Eigenschaften& e);

Ampel ampelAus(const Eigenschaften& e);
// Any file's bytes: a non-PDF gives "keine" with `PDF` false.
Ampel SignaturAmpel(std::string_view bytes);

// A PDF date as "15.03.2024 09:30:00 (UTC+01:00)"; other texts unchanged.
std::string pdfDatum(std::string_view text);
// The encryption method's name from V, R and the key length in bits.
std::string verfahren(int v, int r, int laenge);

// PDF/A findings of the checker -------------------------------------------------

// What stands in front of each rule's assertion in the checker's report,
// up to the field naming the standard the rule belongs to.
extern const std::string_view Trenner;
// The flavour the checker's PDF/A validation used, lower case ("3b"), or "".
std::string veraPDFFlavour(std::string_view bericht);
// One entry per violated rule, sorted by clause, each with its explanation.
std::vector<PDFARegel> pdfaRegeln(std::string_view bericht);

// A checker's message as a finding shows it: without the checker's
// stylesheet path and without the rule id, which has its own column.
std::string Meldungstext(std::string_view roh);

// Internal, exposed for tests.
std::string entitaeten(std::string_view s);
bool klauselKleiner(std::string_view a, std::string_view b);
Erklaerung pdfaErklaeren(const PDFARegel& r);
std::string pdfaBereich(const PDFARegel& r);

// Formats and rule-set versions ----------------------------------------------

// `jar` the checker's program file (may be empty), `engine` its version.
Formate formateErmitteln(bool istPDF, const std::string& jar, const std::string& engine, const Bericht& b);
// The rule-set versions inside the checker's archive; one path cached.
Regelstand regelstandLesen(const std::string& jar);

// Report assembly -------------------------------------------------------------

// The whole report of one check of one file. Never fails: what cannot be read
// is left out. `jar` names the local checker's program file (may be empty);
// it is only read for code lists and rule-set versions.
Bericht Erstellen(const validator::Ergebnis& ergebnis, const std::string& datei, std::string_view bytes,
                  zeit::Zeitpunkt zeitpunkt, const std::string& jar = {});

// The readable name of a profile identifier (BT-24 / CustomizationID).
std::string ProfilName(std::string_view kennung);
// "yyyy-mm-dd" as "DD.MM.YYYY"; any other text unchanged.
std::string datumDE(std::string_view text);
// The document type name of a type code (BT-3), or "".
std::string artName(std::string_view typcode);

struct Anhang {
  std::string Name;
  std::string Inhalt;
};
// The invoice XML attached to a PDF; none when there is none or the file
// cannot be read at all. No attachment is decoded beyond the decode cap, and
// only the candidates are decoded, in the order of the pick, until one reads.
std::optional<Anhang> anhang(std::string_view pdf);
// The same through the check's decoder, whose content it shares.
struct GeteilterAnhang {
  std::string Name;
  std::shared_ptr<const std::string> Inhalt;
};
// `genannt`: the file name the XMP metadata give for the invoice; that
// attachment is the invoice, where it is there and reads.
std::optional<GeteilterAnhang> anhang(std::string_view pdf, pdfwerk::Entpacker& entpacker,
                                      std::string_view genannt = {});
// The other attachments beside `gewaehlt` that are invoices themselves (an
// EN 16931 document in CII or UBL), in the order of the listing.
struct WeitereRechnung {
  std::string Name;
  std::string Nummer;
  std::string Betrag;
  std::string Waehrung;
};
std::vector<WeitereRechnung> weitereRechnungen(std::string_view pdf, pdfwerk::Entpacker& entpacker,
                                               std::string_view gewaehlt);
// Whether a message of the checker's PDF part is its own finding on the
// ZUGFeRD/Factur-X metadata (XMP), not one of the PDF/A validation.
bool istMetadatenMeldung(std::string_view text);
// The page title from the same parts as the top line: "Gültig" only when
// every part that ran passed, the XML is an e-invoice and no cause found in
// the file is an error; [level, title].
std::pair<std::string, std::string> titel(const Bericht& b);

// The texts of the PDF part of a raw checker report (errors, warnings, notices).
std::set<std::string> pdfMeldungen(std::string_view roh);
// Checker messages as report items; `jar` and `dok` for code lists and places.
std::vector<Punkt> zusammenfassen(const std::vector<validator::Meldung>& meldungen, std::string_view schwere,
                                  const std::set<std::string>& pdfTexte, const xmlDok* dok,
                                  std::string_view xmlDatei, const std::string& jar);
PDFA pdfBefund(std::string_view roh, PDFA p);
// A PDF part that fails PDF/A: its items and rules become errors, and a
// report the checker called valid becomes invalid.
void pdfaFehler(Bericht& b);
void folgefehlerMarkieren(Bericht& b);
void pdfaUrsache(Bericht& b);
// Why the rules of the XML did not run, set into `XMLNichtGeprueft` (and
// its kind); `mitXML` whether there is an XML at all, `lesefehler` the
// reader's error when it is not well-formed.
void xmlPruefungFeststellen(Bericht& b, bool mitXML, const std::string& lesefehler);
std::string hinweis(const Bericht& b);
std::vector<Schritt> schritte(bool istPDF, const Bericht& b);
// The top line from the steps (set first) and the classification.
std::vector<Teilergebnis> teilergebnisse(bool istPDF, const Bericht& b);
// The rules the checker counted as failed that only gave notices: distinct
// rule codes of the XML part's notes that no error or warning carries.
int nurHinweisRegeln(const Bericht& b);

// Code lists and expected values ------------------------------------------------

struct codeliste {
  std::string Datei;
  std::string ID;
  std::vector<std::string> Werte;
};
// Fills `Erwartet` and `Vorschlag` of an XML item from the code list its
// criterion names. Lists are read from `jar` once and then cached.
void erwartet(Punkt& p, const std::string& jar);
std::optional<codeliste> codelisteAusKriterium(const std::string& jar, std::string_view kriterium);
// List id → values of one code-list file of the archive (the highest
// numbered folder wins); reads at most 8 MiB of it; empty when unreadable.
std::map<std::string, std::vector<std::string>> codedbLesen(const std::string& jar, std::string_view datei);
std::string listenArt(std::string_view name);
std::vector<std::string> vorschlagen(std::string_view wert, const std::vector<std::string>& erlaubt);

// Export ------------------------------------------------------------------------

// The report as a UTF-8 XML document; `programm` is "Zelto " and the version.
Ergebnis<std::string> XML(std::string_view programm, const Bericht& b);

}  // namespace zelto::pruefbericht

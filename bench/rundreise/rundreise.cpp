// The round trip over every public e-invoice (CII or UBL) of the test data:
// read, issued again as CII in the EN 16931 profile, and what the document
// says compared with what was written. Run by hand:
//   bench_rundreise AUSGABE [TESTDATEN]
// writes the inputs by syntax (AUSGABE/ein-cii, AUSGABE/ein-ubl), the written
// documents (AUSGABE/aus) and one line per input (AUSGABE/liste.tsv), and
// prints the counts; every input whose electronic addresses (BT-34, BT-49)
// or payment means (BT-81) the EN 16931 or XRechnung output changes is
// listed on standard error. pruefen.sh then judges inputs and outputs by the
// CEN rules.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "internal/erzeugung/erzeugen.h"
#include "internal/erzeugung/voraussetzungen.h"
#include "internal/exml/baum.h"
#include "internal/exml/lesen.h"

namespace fs = std::filesystem;
using zelto::exml::knoten;

namespace {

// Reads the bytes unchanged, as the same string is parsed and also copied to the output folder. A
// file that cannot be opened gives an empty string.
std::string lesen(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every element of that local name below n, in document order.
void sammeln(const knoten& n, std::string_view name, std::vector<const knoten*>& aus) {
  // A match is listed before its own descendants and is searched as well, so nested elements of
  // the same name are found too. The start node itself is not tested.
  for (const knoten* kind : n.kinder) {
    if (kind->name == name) aus.push_back(kind);
    sammeln(*kind, name, aus);
  }
}
// A null start node gives an empty list. The pointers lead into the tree and are valid only as
// long as it lives.
std::vector<const knoten*> alleUnter(const knoten* n, std::string_view name) {
  std::vector<const knoten*> aus;
  if (n) sammeln(*n, name, aus);
  return aus;
}

// What the comparison looks at, in either syntax.
struct Bedeutung {
  std::string typcode;
  std::vector<std::string> einheiten;       // unit code of every line
  std::vector<std::string> zahlungsmittel;  // payment means codes
  std::vector<std::string> adressen;        // "scheme:value" of the parties' electronic addresses
  std::string verkaeuferAdresse, kaeuferAdresse;  // the same by party (BT-34, BT-49)
  std::string vertrag, auftrag;             // BT-12, BT-14
  std::vector<std::string> befreiung;       // "text|code" per breakdown line with both
  std::vector<std::string> skonto;          // XRechnung cash discount lines of the terms
};

// Keeps only the lines that start with the marker, in their trimmed form, which is also the form
// compared later. "Zahlbar in 30 Tagen" followed by "#SKONTO#TAGE=14#PROZENT=2.00#" gives one
// entry, the second line.
std::vector<std::string> skontoZeilen(std::string_view text) {
  std::vector<std::string> aus;
  std::istringstream s{std::string(text)};
  for (std::string zeile; std::getline(s, zeile);) {
    auto z = zelto::exml::trimmen(zeile);
    if (z.starts_with("#SKONTO#")) aus.emplace_back(z);
  }
  return aus;
}

// Brings both syntaxes to the same fields, so that a UBL input can be compared with the CII
// written from it. The root's name decides: whatever is not CrossIndustryInvoice is read by UBL
// paths. The result owns its strings and may outlive the tree, which the calls in main rely on.
Bedeutung bedeutung(const knoten& w) {
  using zelto::exml::a;
  using zelto::exml::k;
  using zelto::exml::t;
  Bedeutung b;
  if (w.name == "CrossIndustryInvoice") {
    b.typcode = t(&w, {"ExchangedDocument", "TypeCode"});
    // Each quantity gives exactly one entry, in document order. The comparison of units in main
    // pairs the lines by that position.
    for (auto* q : alleUnter(&w, "BilledQuantity")) b.einheiten.emplace_back(a(q, "unitCode"));
    const knoten* s = k(&w, {"SupplyChainTradeTransaction", "ApplicableHeaderTradeSettlement"});
    for (auto* m : zelto::exml::alle(s, "SpecifiedTradeSettlementPaymentMeans")) b.zahlungsmittel.emplace_back(t(m, {"TypeCode"}));
    const knoten* v = k(&w, {"SupplyChainTradeTransaction", "ApplicableHeaderTradeAgreement"});
    for (const char* partei : {"SellerTradeParty", "BuyerTradeParty"}) {
      const knoten* u = k(v, {partei, "URIUniversalCommunication", "URIID"});
      // The list holds only addresses that exist, while the two fields by party are set in any
      // case and stay empty without one. Scheme 0088 with value 123 becomes "0088:123".
      if (u) b.adressen.push_back(std::string(a(u, "schemeID")) + ":" + std::string(t(u)));
      (std::string_view(partei) == "SellerTradeParty" ? b.verkaeuferAdresse : b.kaeuferAdresse) =
          u ? std::string(a(u, "schemeID")) + ":" + std::string(t(u)) : "";
    }
    b.vertrag = t(v, {"ContractReferencedDocument", "IssuerAssignedID"});
    b.auftrag = t(v, {"SellerOrderReferencedDocument", "IssuerAssignedID"});
    // The breakdown is taken from the settlement of the header, so the tax details of single lines
    // do not get in.
    for (auto* st : zelto::exml::alle(s, "ApplicableTradeTax")) {
      std::string text(t(st, {"ExemptionReason"})), code(t(st, {"ExemptionReasonCode"}));
      // A line with only a text or only a code is passed over, as the comparison asks what becomes
      // of the two together.
      if (!text.empty() && !code.empty()) b.befreiung.push_back(text + "|" + code);
    }
    b.skonto = skontoZeilen(t(s, {"SpecifiedTradePaymentTerms", "Description"}));
  } else {
    const bool gutschrift = w.name == "CreditNote";
    b.typcode = gutschrift ? std::string(t(&w, {"CreditNoteTypeCode"})) : std::string(t(&w, {"InvoiceTypeCode"}));
    // 381 is the code for a credit note. UBL names that type by its root element already, so a
    // missing code is filled in here; otherwise an output with 381 would count as changed.
    if (gutschrift && b.typcode.empty()) b.typcode = "381";
    for (auto* zeile : zelto::exml::alle(&w, gutschrift ? "CreditNoteLine" : "InvoiceLine"))
      b.einheiten.emplace_back(a(zeile, "unitCode", {gutschrift ? "CreditedQuantity" : "InvoicedQuantity"}));
    for (auto* m : zelto::exml::alle(&w, "PaymentMeans")) b.zahlungsmittel.emplace_back(t(m, {"PaymentMeansCode"}));
    for (const char* partei : {"AccountingSupplierParty", "AccountingCustomerParty"}) {
      const knoten* e = k(&w, {partei, "Party", "EndpointID"});
      if (e) b.adressen.push_back(std::string(a(e, "schemeID")) + ":" + std::string(t(e)));
      (std::string_view(partei) == "AccountingSupplierParty" ? b.verkaeuferAdresse : b.kaeuferAdresse) =
          e ? std::string(a(e, "schemeID")) + ":" + std::string(t(e)) : "";
    }
    b.vertrag = t(&w, {"ContractDocumentReference", "ID"});
    b.auftrag = t(&w, {"OrderReference", "SalesOrderID"});
    // UBL may carry a second TaxTotal for the tax in the accounting currency, so the subtotals are
    // gathered over all of them.
    for (auto* tt : zelto::exml::alle(&w, "TaxTotal"))
      for (auto* st : zelto::exml::alle(tt, "TaxSubtotal")) {
        std::string text(t(st, {"TaxCategory", "TaxExemptionReason"})),
            code(t(st, {"TaxCategory", "TaxExemptionReasonCode"}));
        if (!text.empty() && !code.empty()) b.befreiung.push_back(text + "|" + code);
      }
    // Every PaymentTerms element is searched, and the discount lines of all notes end up in one
    // list.
    for (auto* pt : zelto::exml::alle(&w, "PaymentTerms"))
      for (auto& z : skontoZeilen(t(pt, {"Note"}))) b.skonto.push_back(z);
  }
  return b;
}

// The seller's contact (CII) or its counterpart in UBL, where the document names one.
const knoten* verkaeuferKontakt(const knoten& w) {
  // The result points into the tree of w, so the caller has to keep that tree while it uses the
  // contact. It is null where the path does not exist.
  if (w.name == "CrossIndustryInvoice")
    return zelto::exml::k(&w, {"SupplyChainTradeTransaction", "ApplicableHeaderTradeAgreement", "SellerTradeParty",
                               "DefinedTradeContact"});
  return zelto::exml::k(&w, {"AccountingSupplierParty", "Party", "Contact"});
}

// Tallies what became of one kind of value. Each call of zaehlen raises exactly one of the three
// numbers, so their sum is the number of comparisons.
struct Zaehler {
  int gleich = 0, anders = 0, weg = 0;
  std::map<std::string, int> wechsel;  // "von → nach"
  void zaehlen(const std::string& von, const std::string& nach) {
    // Equality is tested before the markers, so an invoice without payment means on both sides,
    // "(keins)" and "(keins)", counts as unchanged and not as left out.
    if (von == nach) {
      ++gleich;
      return;
    }
    // These two texts are markers that main passes in; they must be spelled the same there, or the
    // omission counts as a change.
    if (nach == "(weggelassen)" || nach == "(keins)") ++weg;
    else ++anders;
    ++wechsel[von + " → " + nach];
  }
  void zeigen(std::string_view name) const {
    std::cout << name << ": " << gleich << " wie gelesen, " << anders << " verändert, " << weg
              << " weggelassen\n";
    std::vector<std::pair<int, std::string>> liste;
    // Count and text are swapped so that the pairs sort by count. Sorting through the reverse
    // iterators puts the most frequent change first; only twelve are printed, so the lines may add
    // up to less than the totals above them.
    for (const auto& [w, n] : wechsel) liste.emplace_back(n, w);
    std::sort(liste.rbegin(), liste.rend());
    for (size_t i = 0; i < liste.size() && i < 12; ++i)
      std::cout << "    " << liste[i].first << "× " << liste[i].second << "\n";
  }
};

// Makes one flat file name of the path, folders included, so that files of the same name in
// different folders stay apart: "zugferd-corpus/a b/x.xml" becomes "zugferd-corpus_a_b_x.xml".
std::string kennung(const fs::path& relativ) {
  std::string s = relativ.string();
  for (char& c : s)
    if (c == '/' || c == ' ') c = '_';
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "Aufruf: bench_rundreise AUSGABE [TESTDATEN]\n";
    return 2;
  }
  const fs::path ausgabe = argv[1];
  const fs::path daten = argc > 2 ? fs::path(argv[2]) : fs::path(ZELTO_TESTDATEN);
  if (!fs::is_directory(daten)) {
    std::cerr << "Testdaten fehlen: " << daten << "\n";
    // Differs from the 2 of a wrong call, so a calling script can tell missing test data from bad
    // arguments.
    return 77;
  }
  for (const char* o : {"ein-cii", "ein-ubl", "aus", "aus-xr"}) {
    // Emptied first, or documents of an earlier run would be judged along with the new ones.
    // Anything else in the output folder stays. Creating the subfolders also creates the output
    // folder, which liste.tsv needs below.
    fs::remove_all(ausgabe / o);
    fs::create_directories(ausgabe / o);
  }
  std::vector<fs::path> dateien;
  for (const char* ordner : {"en16931/cii/examples", "en16931/ubl/examples", "en16931/ubl/testfiles",
                             "xrechnung-testsuite", "zugferd-corpus", "xrechnung-schematron/test-instances"}) {
    // A set of test data that is only partly there still runs, with the folders it has.
    if (!fs::is_directory(daten / ordner)) continue;
    for (const auto& e : fs::recursive_directory_iterator(daten / ordner))
      if (e.is_regular_file() && e.path().extension() == ".xml") dateien.push_back(e.path());
  }
  // The directory iterator promises no order; sorting makes the list and the messages comparable
  // from run to run.
  std::sort(dateien.begin(), dateien.end());

  std::ofstream liste(ausgabe / "liste.tsv");
  std::map<std::string, int> abgelehnt, sperren;
  int gelesen = 0, geschrieben = 0;
  Zaehler typen, einheiten, mittel, adressen, vertrag, befreiung, skonto;
  int mittelErfunden = 0, mittelZusammengelegt = 0;
  // Index 0 is EN 16931, index 1 XRechnung. Beside the number of outputs stand the numbers of
  // those whose term differs from the input.
  struct Begriffe {
    int ausgaben = 0, bt34 = 0, bt49 = 0, bt81 = 0;
  } begriffe[2];
  for (const auto& p : dateien) {
    const std::string xml = lesen(p);
    const std::string id = kennung(fs::relative(p, daten));
    auto e = zelto::exml::Lesen(xml);
    if (!e) {
      // The shortened message is the key, so inputs that fail for the same reason are counted
      // together.
      ++abgelehnt["nicht gelesen: " + e.error().Text().substr(0, 90)];
      liste << id << "\t" << p.string() << "\t-\tnicht gelesen\n";
      continue;
    }
    ++gelesen;
    std::ofstream(ausgabe / (e->Syntax == "CII" ? "ein-cii" : "ein-ubl") / (id)) << xml;
    auto erg = zelto::erzeugung::XMLMit(zelto::erzeugung::ProfilEN16931, false, e->Daten);
    if (!erg) {
      auto gruende = zelto::erzeugung::Gruende(erg.error());
      // Only the first reason is counted, so an input adds one to this table however many reasons
      // it has.
      ++abgelehnt[gruende.empty() ? erg.error().Text().substr(0, 90) : gruende.front().substr(0, 90)];
      liste << id << "\t" << p.string() << "\t" << e->Syntax << "\tabgelehnt\n";
      continue;
    }
    ++geschrieben;
    std::ofstream(ausgabe / "aus" / id) << erg->XML;
    // What the release check would block (the written document then never
    // leaves the program).
    std::string gesperrt;
    // The first error stands for the document, and findings of other levels do not block it. A
    // blocked document is still in aus and still takes part in the comparisons below.
    for (const auto& b : zelto::erzeugung::Voraussetzungen(zelto::erzeugung::ProfilEN16931, false, e->Daten))
      if (b.stufe == zelto::rechnung::StufeFehler && gesperrt.empty()) gesperrt = b.code;
    if (!gesperrt.empty()) ++sperren[gesperrt];
    liste << id << "\t" << p.string() << "\t" << e->Syntax << "\t"
          << (gesperrt.empty() ? std::string("geschrieben") : "gesperrt:" + gesperrt) << "\n";

    // Input and output go through the same function, so defaults such as the 381 apply to both
    // sides. The totals after the profile loop compare these two, that is, the EN 16931 output
    // only.
    Bedeutung ein = bedeutung(*zelto::exml::baumLesen(xml));
    Bedeutung aus = bedeutung(*zelto::exml::baumLesen(erg->XML, zelto::exml::EigeneGrenzen));
    // The three terms per profile: the seller's and the buyer's electronic
    // address and the payment means, as read or not.
    for (int p = 0; p < 2; ++p) {
      // Here p is the profile and hides the file's path of the outer loop. The text starts as the
      // EN 16931 output and is replaced in the second turn.
      std::string geschrieben_ = erg->XML;
      if (p == 1) {
        // XRechnung asks for the seller's contact person, which the reader
        // leaves to the company settings: the document's own, else one the
        // user types. The written document leaves the program only when the
        // release check lets it pass; only those go to aus-xr.
        zelto::rechnung::Daten d = e->Daten;
        if (d.verkaeufer.ansprechpartner.empty()) {
          // The tree is held in a variable because kontakt points into it.
          auto baum = zelto::exml::baumLesen(xml);
          const knoten* kontakt = baum ? verkaeuferKontakt(*baum) : nullptr;
          // The first name that is not empty wins. The list serves both syntaxes: a CII contact
          // has PersonName and DepartmentName, a UBL contact Name.
          for (const char* feld : {"PersonName", "DepartmentName", "Name"})
            if (kontakt && d.verkaeufer.ansprechpartner.empty()) d.verkaeufer.ansprechpartner = zelto::exml::t(kontakt, {feld});
          if (d.verkaeufer.ansprechpartner.empty()) d.verkaeufer.ansprechpartner = "Erika Muster";
        }
        auto xr = zelto::erzeugung::XMLMit(zelto::erzeugung::ProfilXRechnung, false, d);
        // A refused XRechnung counts neither as an output nor as a change. As this is the last
        // profile, the run goes on with the totals below.
        if (!xr) continue;
        geschrieben_ = xr->XML;
        ++begriffe[p].ausgaben;
        bool frei = true;
        for (const auto& b : zelto::erzeugung::Voraussetzungen(zelto::erzeugung::ProfilXRechnung, false, d))
          frei = frei && b.stufe != zelto::rechnung::StufeFehler;
        // Blocked outputs are kept out of this folder only; they have been counted as outputs and
        // are compared like the others.
        if (frei) std::ofstream(ausgabe / "aus-xr" / id) << geschrieben_;
      } else {
        ++begriffe[p].ausgaben;
      }
      Bedeutung x = bedeutung(*zelto::exml::baumLesen(geschrieben_, zelto::exml::EigeneGrenzen));
      auto anders = [&](int& zahl, std::string_view begriff, const std::string& von, const std::string& nach) {
        // A party without an address has an empty string, so an address that is dropped or newly
        // appears counts as a change too.
        if (von == nach) return;
        ++zahl;
        std::cerr << (p == 0 ? "EN 16931" : "XRechnung") << "\t" << begriff << "\t" << id << "\t" << von
                  << " → " << nach << "\n";
      };
      // Joins the codes in document order, so another order is a change as well: "30,58" differs
      // from "58,30". No codes give an empty string, while the function for the totals below gives
      // the marker "(keins)".
      auto verbunden_ = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& m : v) s += (s.empty() ? "" : ",") + m;
        return s;
      };
      anders(begriffe[p].bt34, "BT-34", ein.verkaeuferAdresse, x.verkaeuferAdresse);
      anders(begriffe[p].bt49, "BT-49", ein.kaeuferAdresse, x.kaeuferAdresse);
      anders(begriffe[p].bt81, "BT-81", verbunden_(ein.zahlungsmittel), verbunden_(x.zahlungsmittel));
    }
    typen.zaehlen(ein.typcode, aus.typcode);
    // Lines are paired by position up to the end of the shorter list: with three units read and
    // two written, two pairs are counted.
    for (size_t i = 0; i < ein.einheiten.size() && i < aus.einheiten.size(); ++i)
      einheiten.zaehlen(ein.einheiten[i], aus.einheiten[i]);
    auto verbunden = [](const std::vector<std::string>& v) {
      std::string s;
      for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
      return s.empty() ? std::string("(keins)") : s;
    };
    mittel.zaehlen(verbunden(ein.zahlungsmittel), verbunden(aus.zahlungsmittel));
    // In the tally above these cases are among the changed ones, from "(keins)" to a code; here
    // they get a number of their own.
    if (ein.zahlungsmittel.empty() && !aus.zahlungsmittel.empty()) ++mittelErfunden;
    if (ein.zahlungsmittel.size() > 1 && aus.zahlungsmittel.size() < ein.zahlungsmittel.size()) ++mittelZusammengelegt;
    for (const auto& adr : ein.adressen) {
      // Kept under its scheme, left out, or written under another scheme.
      const std::string schema = adr.substr(0, adr.find(':')), wert = adr.substr(adr.find(':') + 1);
      std::string nach = "(weggelassen)";
      // Looks for the value among the addresses of both parties and reports the scheme it has
      // there. If "0088:123" is written as "EM:123", that gives "0088 → EM"; if 123 is not found,
      // the address counts as left out.
      for (const auto& b : aus.adressen)
        if (b.substr(b.find(':') + 1) == wert) nach = b.substr(0, b.find(':'));
      adressen.zaehlen(schema, nach);
    }
    if (!ein.vertrag.empty())
      vertrag.zaehlen("BT-12", aus.auftrag == ein.vertrag && ein.auftrag != ein.vertrag ? "als BT-14" : "BT-12");
    for (const auto& b : ein.befreiung) {
      std::string gross = b;
      // Only the part from the bar on is put in capitals: "Reverse charge|vatex-eu-ae" becomes
      // "Reverse charge|VATEX-EU-AE". The exact pair is looked up first, so a code that was in
      // capitals already counts as unchanged.
      for (size_t i = b.find('|'); i < gross.size(); ++i)
        if (gross[i] >= 'a' && gross[i] <= 'z') gross[i] = static_cast<char>(gross[i] - 'a' + 'A');
      auto da = [&](const std::string& x) { return std::find(aus.befreiung.begin(), aus.befreiung.end(), x) != aus.befreiung.end(); };
      // A breakdown line left out with its zero allowance counts as left out.
      befreiung.zaehlen("Text und Code", da(b) ? "Text und Code"
                                         : da(gross) ? "Text und Code (Code groß geschrieben)"
                                         : aus.befreiung.size() < ein.befreiung.size() ? "(weggelassen)"
                                                                                        : "anders");
    }
    for (const auto& z : ein.skonto)
      skonto.zaehlen(z, std::find(aus.skonto.begin(), aus.skonto.end(), z) != aus.skonto.end() ? z : "(verändert)");
  }

  std::cout << dateien.size() << " Dateien, " << gelesen << " gelesen, " << geschrieben << " geschrieben\n";
  std::cout << "Nicht geschrieben:\n";
  for (const auto& [grund, n] : abgelehnt) std::cout << "    " << n << "× " << grund << "\n";
  std::cout << "Geschrieben, aber von der Freigabeprüfung gesperrt:\n";
  for (const auto& [code, n] : sperren) std::cout << "    " << n << "× " << code << "\n";
  typen.zeigen("Belegarten");
  einheiten.zeigen("Einheiten (Positionen)");
  mittel.zeigen("Zahlungsmittel (Rechnungen)");
  std::cout << "    ohne Zahlungsmittel gelesen, mit geschrieben: " << mittelErfunden
            << "; mehrere zusammengelegt: " << mittelZusammengelegt << "\n";
  adressen.zeigen("Elektronische Adressen (Schema)");
  vertrag.zeigen("Vertrag");
  befreiung.zeigen("Befreiungsgrund mit Text und Code");
  skonto.zeigen("Skontozeilen");
  // For EN 16931 the number of outputs equals that of the written documents; for XRechnung it is
  // lower by those refused.
  for (int p = 0; p < 2; ++p)
    std::cout << (p == 0 ? "EN 16931" : "XRechnung") << ": " << begriffe[p].ausgaben
              << " Ausgaben; anders als gelesen: BT-34 " << begriffe[p].bt34 << ", BT-49 " << begriffe[p].bt49
              << ", BT-81 " << begriffe[p].bt81 << "\n";
  // Differences do not alter the exit status; the run reports them and leaves the judgement to the
  // reader.
  return 0;
}

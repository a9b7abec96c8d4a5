#include <climits>

#include <gtest/gtest.h>

#include "internal/basis/format.h"
#include "internal/pruefbericht/fundstelle.h"

namespace zelto::pruefbericht {
namespace {

constexpr std::string_view Cii =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"                                                     // 1
    "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\"\n"  // 2
    "    xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\">\n"  // 3
    "  <rsm:ExchangedDocument><ram:ID>R-1</ram:ID></rsm:ExchangedDocument>\n"                           // 4
    "  <rsm:SupplyChainTradeTransaction>\n"                                                             // 5
    "    <ram:ApplicableHeaderTradeAgreement>\n"                                                        // 6
    "      <ram:BuyerReference> \t </ram:BuyerReference>\n"                                             // 7
    "      <ram:SellerTradeParty>\n"                                                                    // 8
    "        <!-- ä --><ram:Name>Müller &amp; Söhne &nbsp;GmbH</ram:Name>   \n"                         // 9
    "        <ram:SpecifiedTaxRegistration><ram:ID schemeID=\"VA\">DE123456789</ram:ID>"
    "</ram:SpecifiedTaxRegistration>\n"                                                                 // 10
    "      </ram:SellerTradeParty>\n"                                                                   // 11
    "    </ram:ApplicableHeaderTradeAgreement>\n"                                                       // 12
    "  </rsm:SupplyChainTradeTransaction>\n"                                                            // 13
    "</rsm:CrossIndustryInvoice>\n";                                                                    // 14

std::string schritt(std::string_view name) {
  return "/*:" + std::string(name) + "[namespace-uri()='urn:un:unece:uncefact:data:standard:x:100'][1]";
}
const std::string ZumVerkaeufer = schritt("CrossIndustryInvoice") + schritt("SupplyChainTradeTransaction") +
                                  schritt("ApplicableHeaderTradeAgreement") + schritt("SellerTradeParty");

std::string crlf(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

std::vector<int> nummern(const std::vector<Zeile>& z) {
  std::vector<int> n;
  for (const auto& e : z) n.push_back(e.Nr);
  return n;
}

TEST(Fundstelle, ElementMitWertZeileUndAusschnitt) {
  // LF and CR LF give the same lines, byte columns and excerpts.
  for (const std::string& xml : {std::string(Cii), crlf(Cii)}) {
    const auto dok = xmlLesen(xml);
    ASSERT_TRUE(dok);
    const auto f = fundstelleXML(&*dok, "rechnung.xml", ZumVerkaeufer + schritt("Name"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Datei, "rechnung.xml");
    EXPECT_EQ(f->Pfad, "Rechnung › Rechnungsinhalt › Vertragsangaben › Verkäufer › Name des Verkäufers");
    EXPECT_EQ(f->Element, "ram:Name");
    EXPECT_EQ(f->BT, "BT-27");
    // Predefined entities decoded, an undeclared one kept as written.
    EXPECT_EQ(f->Wert, "Müller & Söhne &nbsp;GmbH");
    EXPECT_EQ(f->Zeile, 9);
    EXPECT_EQ(f->Spalte, 20);  // "ä" takes two bytes
    ASSERT_EQ(nummern(f->Ausschnitt), (std::vector<int>{7, 8, 9, 10, 11}));
    EXPECT_TRUE(f->Ausschnitt[2].Treffer);
    EXPECT_FALSE(f->Ausschnitt[1].Treffer);
    EXPECT_EQ(f->Ausschnitt[2].Text, "        <!-- ä --><ram:Name>Müller &amp; Söhne &nbsp;GmbH</ram:Name>");
    EXPECT_EQ(f->Ausschnitt[1].Text, "      <ram:SellerTradeParty>");
  }
}

TEST(Fundstelle, FehlendesElementUndAttribute) {
  const auto dok = xmlLesen(Cii);
  ASSERT_TRUE(dok);
  struct Fall {
    std::string pfad, ende, element, bt;
    int zeile;
    std::optional<std::string> wert;
  };
  const std::string steuer = ZumVerkaeufer + schritt("SpecifiedTaxRegistration") + schritt("ID");
  const Fall faelle[] = {
      {ZumVerkaeufer + schritt("Description"), "Verkäufer › Description (fehlt)", "ram:SellerTradeParty/Description",
       "BG-4", 8, std::nullopt},
      {steuer + "/@schemeID", "USt-IdNr. bzw. Steuernummer › Attribut schemeID", "ram:ID/@schemeID", "BT-31/BT-32",
       10, "VA"},
      {steuer + "/@xsi:missing", "USt-IdNr. bzw. Steuernummer › Attribut missing (fehlt)", "ram:ID", "BT-31/BT-32",
       10, std::nullopt},
      // Only blanks: a value that is present and empty.
      {schritt("CrossIndustryInvoice") + schritt("SupplyChainTradeTransaction") +
           schritt("ApplicableHeaderTradeAgreement") + schritt("BuyerReference"),
       "Vertragsangaben › Käuferreferenz / Leitweg-ID", "ram:BuyerReference", "BT-10", 7, ""},
      // A container has no value.
      {ZumVerkaeufer, "Vertragsangaben › Verkäufer", "ram:SellerTradeParty", "BG-4", 8, std::nullopt},
      // Steps without index or prefix, a later second seller that does not exist.
      {"/CrossIndustryInvoice/SupplyChainTradeTransaction/ApplicableHeaderTradeAgreement/SellerTradeParty[2]",
       "Vertragsangaben › Verkäufer (fehlt)", "ram:ApplicableHeaderTradeAgreement/SellerTradeParty", "", 6,
       std::nullopt},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.pfad);
    const auto ort = fundstelleXML(&*dok, "", f.pfad);
    ASSERT_TRUE(ort);
    EXPECT_TRUE(ort->Pfad.ends_with(f.ende)) << ort->Pfad;
    EXPECT_EQ(ort->Element, f.element);
    EXPECT_EQ(ort->BT, f.bt);
    EXPECT_EQ(ort->Zeile, f.zeile);
    EXPECT_EQ(ort->Wert, f.wert);
  }
}

TEST(Fundstelle, UBLZweiteSteuersummeFehlt) {
  const auto dok = xmlLesen(
      "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
      "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\">"
      "<cac:TaxTotal/></Invoice>");
  ASSERT_TRUE(dok);
  const auto f = fundstelleXML(&*dok, "x.xml", "/*:Invoice[namespace-uri()='urn:x'][1]/*:TaxTotal[2]");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Pfad, "Rechnung › Umsatzsteuer (fehlt)");
  EXPECT_EQ(f->Element, "Invoice/TaxTotal");
  EXPECT_EQ(f->BT, "");
  EXPECT_EQ(f->Zeile, 1);
  EXPECT_EQ(f->Spalte, 1);
  // Line 1 of a one-line file: one excerpt line, marked.
  ASSERT_EQ(f->Ausschnitt.size(), 1u);
  EXPECT_TRUE(f->Ausschnitt[0].Treffer);
}

TEST(Fundstelle, PfadeOhneOrt) {
  const auto dok = xmlLesen(Cii);
  ASSERT_TRUE(dok);
  for (const std::string pfad : {"", "CrossIndustryInvoice", "/*:CrossIndustryInvoice//*:Name",
                                 "/*:CrossIndustryInvoice/text()", "/*:Invoice[1]/*:ID",
                                 "/*:CrossIndustryInvoice/count(*:x)", "/@id"}) {
    EXPECT_FALSE(fundstelleXML(&*dok, "", pfad)) << pfad;
  }
  EXPECT_FALSE(fundstelleXML(nullptr, "", ZumVerkaeufer));
}

TEST(Fundstelle, SchritteLesen) {
  const auto s = schritteLesen(
      "  /*:Invoice[namespace-uri()='http://example.org/a/b'][3]/cac:Party[1][last()][2]/@xml:lang ");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->size(), 3u);
  EXPECT_EQ((*s)[0].Name, "Invoice");
  EXPECT_EQ((*s)[0].Index, 3);
  EXPECT_EQ((*s)[1].Name, "Party");
  EXPECT_EQ((*s)[1].Index, 2);  // the last number decides
  EXPECT_EQ((*s)[2].Name, "lang");
  EXPECT_TRUE((*s)[2].Attribut);
  EXPECT_EQ((*schritteLesen("/a[99999999999999999999]"))[0].Index, INT_MAX);
}

TEST(XmlLesen, NachsichtigUndSicher) {
  // Not UTF-8, empty, no element: no tree.
  EXPECT_FALSE(xmlLesen("<a>Gr\xfc\xdf" "e</a>"));
  EXPECT_FALSE(xmlLesen(""));
  EXPECT_FALSE(xmlLesen("<?xml version=\"1.0\"?><!-- nur ein Kommentar -->"));

  // Broken off after the root started: what was read stays and resolves.
  auto dok = xmlLesen("<r>\n<a>\n<b>wert</b>\n<c x='1'");
  ASSERT_TRUE(dok);
  auto f = fundstelleXML(&*dok, "", "/r/a/b");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Zeile, 3);
  EXPECT_EQ(f->Wert, "wert");

  // Missing end tags are supplied when an outer one arrives; attributes without quotes or values are taken.
  dok = xmlLesen("<r><a><b>1</a><c k=v leer>2</c></r>");
  ASSERT_TRUE(dok);
  ASSERT_EQ(dok->wurzel->Kinder.size(), 2u);
  EXPECT_EQ(dok->wurzel->Kinder[1]->Name, "c");
  f = fundstelleXML(&*dok, "", "/r/c/@k");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Wert, "v");
  EXPECT_EQ(fundstelleXML(&*dok, "", "/r/c/@leer")->Wert, "leer");

  // A DOCTYPE with an external entity and an entity bomb is skipped: nothing
  // is fetched or expanded, the references stay as written.
  dok = xmlLesen(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE r [\n"
      "  <!ENTITY xxe SYSTEM \"file:///etc/passwd\">\n"
      "  <!ENTITY a \"aaaaaaaaaa\"> <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"> <!-- > -->\n"
      "  <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      "]>\n"
      "<r><x>&xxe;</x><y>&c;&#x41;&#66;&bad</y></r>");
  ASSERT_TRUE(dok);
  EXPECT_EQ(fundstelleXML(&*dok, "", "/r/x")->Wert, "&xxe;");
  EXPECT_EQ(fundstelleXML(&*dok, "", "/r/y")->Wert, "&c;AB&bad");
  EXPECT_EQ(fundstelleXML(&*dok, "", "/r/x")->Zeile, 7);

  // Deep nesting neither overflows the stack nor takes long.
  std::string tief;
  for (int i = 0; i < 100000; ++i) tief += "<e>";
  EXPECT_TRUE(xmlLesen(tief));
}

// Lines are found without a string per line: across the index's marks, with
// CR LF as one line end and a final LF opening no empty line.
TEST(XmlLesen, ZeilenOhneStringJeZeile) {
  std::string text;
  for (int i = 1; i <= 3000; ++i) text += (i % 7 == 0 ? "" : Format("z%d", i)) + (i % 2 ? "\r\n" : "\n");
  const Zeilen z(text);
  ASSERT_EQ(z.size(), 3000u);
  for (size_t i : {0, 1, 6, 1023, 1024, 1025, 2047, 2048, 2999})
    EXPECT_EQ(z[i], (i + 1) % 7 == 0 ? "" : Format("z%d", i + 1)) << i;
  EXPECT_EQ(Zeilen("a\nb").size(), 2u);
  EXPECT_EQ(Zeilen("a\r\n").size(), 1u);
  EXPECT_EQ(Zeilen("a\r\r\n")[0], "a\r");
  EXPECT_EQ(Zeilen("").size(), 0u);

  // 40 MiB of line feeds cost their bytes; the element after them knows its line.
  auto dok = xmlLesen("<r>" + std::string(size_t{40} << 20, '\n') + "<k>w</k></r>");
  ASSERT_TRUE(dok);
  EXPECT_EQ(dok->zeilen.size(), (size_t{40} << 20) + 1);
  auto f = fundstelleXML(&*dok, "", "/r/k");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Zeile, (40 << 20) + 1);
  EXPECT_EQ(f->Spalte, 1);
  ASSERT_EQ(f->Ausschnitt.size(), 3u);
  EXPECT_EQ(f->Ausschnitt[2].Text, "<k>w</k></r>");
}

// Reading ends at the element bound of the e-invoice reader, and at too
// many namespace declarations in scope; what was read by then stays.
TEST(XmlLesen, GrenzeDerElemente) {
  std::string viele = "<r>";
  for (size_t i = 0; i < XMLElementeMax + 10; ++i) viele += "<b/>";
  auto dok = xmlLesen(viele + "</r>");
  ASSERT_TRUE(dok);
  EXPECT_EQ(dok->knotenSpeicher.size(), XMLElementeMax);

  std::string ns = "<r";
  for (size_t i = 0; i <= XMLNamensraeumeMax; ++i) ns += " xmlns:p" + std::to_string(i) + "='u'";
  dok = xmlLesen(ns + "><k/></r>");
  EXPECT_FALSE(dok);
}

TEST(XmlLesen, PraefixeUndAusschnitt) {
  const auto p = praefixeLesen(
      "<r xmlns=\"urn:default\" xmlns:a = 'urn:eins' xmlns:b=\"urn:eins\" xmlns:c.d-e=\"urn:zwei\">");
  EXPECT_EQ(p, (std::map<std::string, std::string>{{"urn:eins", "a"}, {"urn:zwei", "c.d-e"}}));
  // Only the first 8,192 bytes are searched.
  EXPECT_TRUE(praefixeLesen(std::string(8192, ' ') + "xmlns:x=\"urn:x\"").empty());

  // The element's prefix is the document's first one for its namespace.
  const auto dok = xmlLesen("<a:r xmlns:a=\"urn:eins\"><b:k xmlns:b=\"urn:eins\"/><k xmlns=\"urn:eins\"/></a:r>");
  ASSERT_TRUE(dok);
  EXPECT_EQ(dok->wurzel->Kinder[0]->Praefix, "a");
  EXPECT_EQ(dok->wurzel->Kinder[1]->Praefix, "a");

  const std::vector<std::string> zeilen = {"eins \t\r", std::string(200, 'x'), std::string(180, 'y'),
                                           std::string(181, 'z') + "ä"};
  const auto a = ausschnitt(zeilen, 2, 1);
  ASSERT_EQ(nummern(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a[0].Text, "eins");
  EXPECT_EQ(a[1].Text, std::string(180, 'x') + " …");
  EXPECT_EQ(a[2].Text, std::string(180, 'y'));
  EXPECT_EQ(ausschnitt(zeilen, 4, 0)[0].Text, std::string(180, 'z') + " …");
  EXPECT_TRUE(ausschnitt(zeilen, 0, 2).empty());
  EXPECT_TRUE(ausschnitt(zeilen, 5, 2).empty());
  EXPECT_EQ(elementBegriffe().size(), 124u);
}

}  // namespace
}  // namespace zelto::pruefbericht

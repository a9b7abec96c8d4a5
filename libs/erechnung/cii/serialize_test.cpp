/*
 * Checks the CII writer by building invoice models in memory, turning them into XML and comparing
 * the text. One fully filled model is compared as a whole with a stored file; the other tests
 * start from a minimal model, change a few terms and look for exact fragments, tabs and line feeds
 * included. Models pass through schreiben when writing must succeed, while the date tests call
 * SerializeVoll directly because they need the error. Each change is made on a local copy, so the
 * tests share no state and can run in any order.
 */
#include "libs/erechnung/cii/serialize.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "libs/erechnung/cii/testausgabe.h"

namespace zelto::cii {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using en16931::Decimal;
using en16931::Identifier;

namespace fs = std::filesystem;

// Takes text, not a floating point literal, so that an amount such as 17.55 is never first rounded
// to a binary double.
Decimal D(const char* s) { return Decimal(s); }

// Every term that the writer knows, consistent under the EN 16931 rules:
// two lines (S 19 % with price discount, line allowance and charge; E 0 %),
// a document allowance and charge, tax currency, prepaid and rounding amount.
en16931::Invoice vollesModell() {
  // The amounts below depend on each other, so a change to one line has to be carried through the
  // document allowance, the tax groups and the totals. After that the stored XML has to be written
  // anew, since the golden test compares every byte.
  en16931::Invoice r;
  r.BT1.Value = "V-2026-0042";
  r.BT2 = "2026-01-31";
  r.BT3 = "380";
  r.BT5 = "EUR";
  r.BT6 = "USD";
  r.BT7 = "2026-01-30";  // never written
  r.BT8 = "5";
  r.BT9 = "2026-03-02";
  r.BT10 = "Kostenstelle 4711";
  r.BT11 = "Projekt X";  // never written
  r.BT12 = "Vertrag 7";
  r.BT13 = "B-123";
  r.BT14 = "A-9";
  r.BT19 = "4400";
  r.BT20 = "Zahlbar innerhalb 30 Tagen";
  r.BG1 = {{"AAI", "Danke & Grüße <Team>"}};
  r.BG2.BT23 = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
  // The third part, 1.0, must not reach the output as element content; the golden test looks for
  // exactly that.
  r.BG2.BT24 = {"urn:cen.eu:en16931:2017", "", "1.0"};
  // Two entries on purpose: the writer takes just the first, and the golden test checks that
  // R-2025-101 is absent.
  r.BG3 = {{"R-2025-100", "2025-12-15"}, {"R-2025-101", "2025-12-16"}};

  auto& v = r.BG4;
  v.BT27 = "Müller & Söhne \"Werkstatt\" GmbH";
  v.BT28 = "Müller Werkstatt";
  // An identifier with a scheme stands between two without one, so the stored file also fixes the
  // regrouping: L-100 and L-200 come first, then the one with scheme 0088.
  v.BT29 = {{"L-100", "", ""}, {"4000001123452", "0088", ""}, {"L-200", "", ""}};
  v.BT30 = Identifier{"HRB 12345", "", ""};
  v.BT31 = Identifier{"DE123456789", "VA", ""};
  v.BT32 = Identifier{"201/113/40209", "FC", ""};
  v.BT33 = "Geschäftsführer: Max Müller";
  v.BT34 = {"rechnung@mueller.de", "EM", ""};
  v.BG5 = {"Hauptstr. 1", "Hinterhaus", "3. OG", "Berlin", "10115", "Berlin", "DE"};
  v.BG6 = {"Erika Müller", "030 1234567", "erika@mueller.de"};

  auto& k = r.BG7;
  k.BT44 = "Stadt Beispiel";
  k.BT45 = "Bauamt";
  k.BT46 = Identifier{"4000001000005", "0088", ""};
  k.BT47 = Identifier{"HRA 1", "0002", ""};
  k.BT48 = Identifier{"DE987654321", "VA", ""};
  k.BT49 = {"04011000-12345-03", "0204", ""};
  k.BG8 = {"Rathausplatz 1", "Zimmer 2", "Eingang B", "Beispielstadt", "12345", "Brandenburg", "DE"};
  k.BG9 = en16931::Bg9{"Hans Amt", "0331 99", "hans@beispiel.de"};

  r.BG10 = en16931::Bg10{"Factoring AG", Identifier{"P-1", "", ""}, Identifier{"HRB 999", "0002", ""}};
  // Filled as a separate object and assigned at the end, because BG13 is an optional that holds
  // nothing until it is given a value.
  en16931::Bg13 lieferung;
  lieferung.BT70 = "Lager Nord";
  lieferung.BT72 = "2026-01-20";
  lieferung.BG14 = en16931::Bg14{"2026-01-01", "2026-01-31"};
  lieferung.BG15 = en16931::Bg15{"Industriestr. 5", "Tor 3", "Rampe 2", "Hamburg", "20095", "Hamburg", "DE"};
  r.BG13 = lieferung;

  r.BG16.BT81 = "58";
  r.BG16.BT82 = "Überweisung";
  // Two accounts produce two payment means. The second has neither a name nor a BIC, which covers
  // the case where these optional parts are left out.
  r.BG16.BT83 = "V-2026-0042";
  r.BG16.BG17 = {{{"DE89370400440532013000", "", ""}, "Müller & Söhne", Identifier{"COBADEFFXXX", "", ""}},
                 {{"DE02120300000000202051", "", ""}, "", std::nullopt}};

  // The allowance is 20 % of 87.75, which is 17.55; the charge below is 10 % of 100.00, which is
  // 10.00. Both carry the S rate of 19 %, so they change the basis of that tax group and leave the
  // E group alone.
  r.BG20 = {{D("17.55"), D("87.75"), D("20.00"), "S", D("19.00"), "Treuerabatt", "95"}};
  r.BG21 = {{D("10.00"), D("100.00"), D("10.00"), "S", D("19.00"), "Fracht", "FC"}};

  // The lines add up to 87.75 + 100.00 = 187.75. Less 17.55 and plus 10.00 this gives 180.20
  // before tax, and with 15.24 tax 195.44. Taking off the 5.44 already paid and the rounding of
  // 0.01 leaves 189.99. The 16.50 is the tax in the second currency and enters none of these sums.
  r.BG22 = {D("187.75"), D("17.55"), D("10.00"), D("180.20"), D("15.24"), D("16.50"),
            D("195.44"), D("5.44"), D("-0.01"), D("189.99")};
  // The S basis is 87.75 - 17.55 + 10.00 = 80.20, and 19 % of it is 15.238, rounded to 15.24. The
  // E group keeps its 100.00 untaxed and carries a reason as text and as code. Both bases together
  // give the 180.20 from above.
  r.BG23 = {{D("80.20"), D("15.24"), "S", D("19.00"), "", ""},
            {D("100.00"), D("0.00"), "E", D("0.00"), "Steuerfrei nach § 4 Nr. 14 UStG", "VATEX-EU-132"}};

  en16931::Bg25 a;
  a.BT126 = {"1", "", ""};
  a.BT127 = "Lieferung in zwei Teilen";
  // Ten pieces at 9.00 make 90.00; the line allowance of 5 % takes off 4.50 and the charge of 2.5
  // % adds 2.25, which gives 87.75. The price of 9.00 is itself 10.00 less a discount of 1.00.
  a.BT129 = D("10");
  a.BT130 = "H87";
  a.BT131 = D("87.75");
  a.BT132 = "10";
  a.BT133 = "4711-1";
  a.BG26 = en16931::Bg26{"2026-01-02", "2026-01-15"};
  a.BG27 = {{D("4.50"), D("90.00"), D("5.00"), "Mengenrabatt", "95"}};
  a.BG28 = {{D("2.25"), D("90.00"), D("2.50"), "Verpackung", "ABL"}};
  a.BG29 = {D("9.00"), D("1.00"), D("10.00"), D("1"), "H87"};
  a.BG30 = {"S", D("19.00")};
  a.BG31.BT153 = "Schraube <M6>";
  a.BG31.BT154 = "Edelstahl, 100er-Pack";
  a.BG31.BT155 = Identifier{"ART-1", "", ""};
  a.BG31.BT156 = Identifier{"KD-ART-1", "", ""};
  a.BG31.BT157 = Identifier{"4012345678901", "0160", ""};

  // The sparse counterpart to the first line: no note, period, allowance, charge or item
  // identifiers, and only the net price in BG29. It covers the branches in which optional line
  // content is left out.
  en16931::Bg25 b;
  b.BT126 = {"2", "", ""};
  b.BT129 = D("1");
  b.BT130 = "C62";
  b.BT131 = D("100.00");
  b.BG29.BT146 = D("100.00");
  b.BG30 = {"E", D("0.00")};
  b.BG31.BT153 = "Heilbehandlung";
  r.BG25 = {a, b};
  return r;
}

// The least a writer call needs: no lines, no delivery, empty BT-24.
en16931::Invoice kleinesModell() {
  // BT24 stays empty, yet the tests expect the guideline urn:cen.eu:en16931:2017 in the output, so
  // the writer supplies it. The four totals are set to zero explicitly and must appear as 0.00,
  // whereas the tax total is unset and must not appear at all.
  en16931::Invoice r;
  r.BT1.Value = "K-1";
  r.BT2 = "2025-01-31";
  r.BT3 = "380";
  r.BT5 = "EUR";
  r.BG22.BT106 = D("0.00");
  r.BG22.BT109 = D("0.00");
  r.BG22.BT112 = D("0.00");
  r.BG22.BT115 = D("0.00");
  return r;
}

// Uses EXPECT because ASSERT can only be used in functions that return void. A failed write is
// reported with its error text and yields an empty string, so the caller goes on without reading a
// result that does not exist.
std::string schreiben(const en16931::Invoice& r) {
  auto xml = SerializeVoll(&r);
  EXPECT_TRUE(xml) << (xml ? "" : xml.error().Text());
  return xml ? *xml : std::string();
}

// Binary mode keeps line ends unchanged, which a comparison byte by byte needs. A file that cannot
// be opened gives an empty string, so the comparison in the caller fails instead of the read
// throwing.
std::string dateiLesen(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every line stands indented by its nesting depth: one TAB per level, a
// closing tag one level less than the lines it closes.
void einzugPruefen(const std::string& xml) {
  // Works line by line and assumes that no element content holds a line feed. The writer keeps
  // line feeds in text as they are, so a model with multi-line text would be reported here as
  // wrongly indented.
  std::istringstream in(xml);
  std::string zeile;
  std::getline(in, zeile);
  ASSERT_EQ(zeile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  int tiefe = 0;
  int nr = 1;
  while (std::getline(in, zeile)) {
    ++nr;
    // The index of the first character that is not a tab equals the number of leading tabs. It is
    // npos for an empty line or one made of tabs alone, so blank lines fail too.
    size_t tabs = zeile.find_first_not_of('\t');
    ASSERT_NE(tabs, std::string::npos) << "Zeile " << nr;
    std::string_view rest = std::string_view(zeile).substr(tabs);
    bool schliesst = rest.starts_with("</");
    // Has to come before the comparison, because a closing tag stands at the level of its opening
    // tag: content at depth 3 is followed by a closing tag with two tabs.
    if (schliesst) --tiefe;
    ASSERT_EQ(static_cast<int>(tabs), tiefe) << "Zeile " << nr << ": " << zeile;
    // The search starts at 1 so that the "</" at the start of a closing tag does not count. A leaf
    // such as <ram:ID>K-1</ram:ID> opens and closes on one line and leaves the depth alone.
    // Content cannot imitate this, since < is escaped in text.
    bool blatt = rest.find("</", 1) != std::string_view::npos || rest.ends_with("/>");
    if (!schliesst && !blatt) ++tiefe;
  }
  EXPECT_EQ(tiefe, 0);
}

TEST(SerializeVoll, VollesModellWieAbgelegt) {
  const std::string xml = schreiben(vollesModell());
  test::ausgeben("cii-volles-modell", false, xml);
  // A failed ASSERT inside the helper returns from the helper alone, so the comparison with the
  // stored file still runs.
  einzugPruefen(xml);

  const fs::path datei = fs::path(ZELTO_QUELLE) / "libs/erechnung/cii/testdaten/volles_modell.xml";
  // Any value of the variable counts, even 0 or an empty one. The file is then overwritten before
  // it is read, so such a run compares the output with itself and tells nothing about changes from
  // the earlier state. The stream is a temporary, closed at the end of the statement, so the data
  // is on file before dateiLesen opens it.
  if (std::getenv("ZELTO_GOLDEN_NEU")) {
    std::ofstream(datei, std::ios::binary | std::ios::trunc) << xml;
  }
  EXPECT_EQ(xml, dateiLesen(datei)) << "neu ablegen mit ZELTO_GOLDEN_NEU=1";

  // Terms the writer never emits.
  for (const char* nie : {"Projekt X", "2026-01-30", "20260130", "R-2025-101", ">1.0<"}) {
    // BT7 is searched in both date forms, as given and as converted. The version is searched with
    // its angle brackets because 1.0 alone also occurs in the XML declaration and at the end of
    // BT23.
    EXPECT_THAT(xml, Not(HasSubstr(nie))) << nie;
  }
}

TEST(SerializeVoll, FormDesDokuments) {
  const std::string xml = schreiben(kleinesModell());
  einzugPruefen(xml);
  EXPECT_TRUE(xml.starts_with(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rsm:CrossIndustryInvoice xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
      "xmlns:qdt=\"urn:un:unece:uncefact:data:standard:QualifiedDataType:100\" "
      "xmlns:ram=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100\" "
      "xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\">\n"
      "\t<rsm:ExchangedDocumentContext>\n"
      "\t\t<ram:GuidelineSpecifiedDocumentContextParameter>\n"
      "\t\t\t<ram:ID>urn:cen.eu:en16931:2017</ram:ID>\n"
      "\t\t</ram:GuidelineSpecifiedDocumentContextParameter>\n"
      "\t</rsm:ExchangedDocumentContext>\n"
      "\t<rsm:ExchangedDocument>\n"
      "\t\t<ram:ID>K-1</ram:ID>\n"
      "\t\t<ram:TypeCode>380</ram:TypeCode>\n"
      "\t\t<ram:IssueDateTime>\n"
      "\t\t\t<udt:DateTimeString format=\"102\">20250131</udt:DateTimeString>\n"
      "\t\t</ram:IssueDateTime>\n"
      "\t</rsm:ExchangedDocument>\n"
      "\t<rsm:SupplyChainTradeTransaction>\n"
      "\t\t<ram:ApplicableHeaderTradeAgreement>\n"))
      << xml;
  // The text must end with the root's closing tag, so an added final line feed fails here.
  EXPECT_TRUE(xml.ends_with(
      "\t\t\t</ram:SpecifiedTradeSettlementHeaderMonetarySummation>\n"
      "\t\t</ram:ApplicableHeaderTradeSettlement>\n"
      "\t</rsm:SupplyChainTradeTransaction>\n"
      "</rsm:CrossIndustryInvoice>"));
  // The delivery element is written even without a delivery, then as a self-closing tag, and keeps
  // its place between agreement and settlement.
  EXPECT_THAT(xml, HasSubstr("\t\t</ram:ApplicableHeaderTradeAgreement>\n"
                             "\t\t<ram:ApplicableHeaderTradeDelivery/>\n"
                             "\t\t<ram:ApplicableHeaderTradeSettlement>\n"
                             "\t\t\t<ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>\n"
                             "\t\t\t<ram:SpecifiedTradeSettlementHeaderMonetarySummation>\n"
                             "\t\t\t\t<ram:LineTotalAmount>0.00</ram:LineTotalAmount>\n"
                             "\t\t\t\t<ram:TaxBasisTotalAmount>0.00</ram:TaxBasisTotalAmount>\n"
                             "\t\t\t\t<ram:GrandTotalAmount>0.00</ram:GrandTotalAmount>\n"
                             "\t\t\t\t<ram:DuePayableAmount>0.00</ram:DuePayableAmount>\n"));
  // The last pattern matches a seller tag followed by a line with four tabs, that is, by a child
  // element. The closing tag of an empty seller has three tabs and does not match.
  for (const char* fehlt : {"\r", "BusinessProcess", "IncludedSupplyChainTradeLineItem", "TaxTotalAmount",
                            "PaymentMeans", "IncludedNote", "SellerTradeParty>\n\t\t\t\t<"}) {
    EXPECT_THAT(xml, Not(HasSubstr(fehlt))) << fehlt;
  }
  // Containers are written even when all their children are empty.
  EXPECT_THAT(xml, HasSubstr("\t\t\t<ram:SellerTradeParty>\n\t\t\t</ram:SellerTradeParty>\n"));
  auto r = kleinesModell();
  r.BG1 = {{"", ""}};
  EXPECT_THAT(schreiben(r), HasSubstr("\t\t<ram:IncludedNote>\n\t\t</ram:IncludedNote>\n"));
}

TEST(SerializeVoll, Maskierung) {
  struct Fall {
    std::string ein, text, attribut;
  };
  // Broken input is replaced byte by byte, not once per broken sequence. In the fourth case C3
  // announces a second byte, but the bracket is not a continuation byte: C3 becomes U+FFFD and the
  // bracket is kept. The three surrogate bytes accordingly give three replacement characters, the
  // two overlong ones two.
  const Fall faelle[] = {
      {"A & B <C> \"D\" 'E'", "A &amp; B &lt;C&gt; \"D\" 'E'", "A &amp; B &lt;C&gt; &quot;D&quot; 'E'"},
      {"Tab\tZeile\nEnde", "Tab\tZeile\nEnde", "Tab\tZeile\nEnde"},
      {"Straße €", "Straße €", "Straße €"},
      {"kaputt\xC3(\xFF", "kaputt\xEF\xBF\xBD(\xEF\xBF\xBD", "kaputt\xEF\xBF\xBD(\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},                              // overlong
  };
  for (const auto& f : faelle) {
    EXPECT_EQ(xmlEsc(f.ein), f.text) << f.ein;
    EXPECT_EQ(xmlAttrEsc(f.ein), f.attribut) << f.ein;
  }

  auto r = kleinesModell();
  r.BG4.BT27 = "A & B <C> \"D\"";
  r.BG4.BT34 = {"x@y.de", "E\"M", ""};
  r.BG7.BT44 = "   ";  // blanks count as text
  const std::string xml = schreiben(r);
  EXPECT_THAT(xml, HasSubstr("<ram:Name>A &amp; B &lt;C&gt; \"D\"</ram:Name>"));
  EXPECT_THAT(xml, HasSubstr("<ram:URIID schemeID=\"E&quot;M\">x@y.de</ram:URIID>"));
  EXPECT_THAT(xml, HasSubstr("<ram:Name>   </ram:Name>"));
  // An empty attribute is left out, an empty leaf with its attributes.
  r.BG4.BT34.SchemeID.clear();
  r.BG7.BT49 = {"", "EM", ""};
  const std::string ohne = schreiben(r);
  EXPECT_THAT(ohne, HasSubstr("<ram:URIID>x@y.de</ram:URIID>"));
  // The search works because the small document contains these two capitals nowhere else; it shows
  // that the scheme vanished together with the empty value.
  EXPECT_THAT(ohne, Not(HasSubstr("EM")));
}

TEST(SerializeVoll, Datumsfehler) {
  EXPECT_EQ(SerializeVoll(nullptr).error().Text(), "cii: keine Rechnung");

  struct Fall {
    const char* wert;
    const char* grund;
  };
  // The last two values have the right length of ten, so a length check alone would let them
  // through. 20250131 is the form the writer puts out, but it is not accepted as input. 2025 is no
  // leap year, unlike the 2024-02-29 that is converted below.
  const Fall daten[] = {
      {"2025-02-29", "Tag außerhalb des Bereichs"},
      {"2024-13-01", "Monat außerhalb des Bereichs"},
      {"2025-1-31", "erwartet wird die Form JJJJ-MM-TT"},
      {" 2025-01-31", "erwartet wird die Form JJJJ-MM-TT"},
      {"20250131", "erwartet wird die Form JJJJ-MM-TT"},
      {"2025-01-3x", "erwartet wird die Form JJJJ-MM-TT"},
      {"          ", "erwartet wird die Form JJJJ-MM-TT"},
  };
  for (const auto& f : daten) {
    auto r = kleinesModell();
    r.BT2 = f.wert;
    auto xml = SerializeVoll(&r);
    // Must be ASSERT: error() may only be read once it is certain that the call failed.
    ASSERT_FALSE(xml) << f.wert;
    EXPECT_EQ(xml.error().Text(),
              std::string("cii: ram:IssueDateTime: ungültiges Datum \"") + f.wert + "\": " + f.grund);
  }
  EXPECT_EQ(*ciiDate("2024-02-29"), "20240229");
  EXPECT_EQ(*ciiDate("2025-12-31"), "20251231");

  // Every date position is checked; the first bad date names the error, later ones are ignored.
  using Setzer = void (*)(en16931::Invoice&);
  // The lambdas capture nothing and so convert to plain function pointers. The expected name is
  // that of the element around the date, not of DateTimeString. ram:StartDateTime belongs to the
  // document period as well as to the line period, so the name alone does not tell which one was
  // bad.
  const std::pair<Setzer, const char*> stellen[] = {
      {[](en16931::Invoice& r) { r.BT9 = "2025-04-31"; }, "ram:DueDateDateTime"},
      {[](en16931::Invoice& r) { r.BG3 = {{"R-1", "2025-04-31"}}; }, "ram:FormattedIssueDateTime"},
      {[](en16931::Invoice& r) { r.BG13.emplace().BT72 = "2025-04-31"; }, "ram:OccurrenceDateTime"},
      {[](en16931::Invoice& r) { r.BG13.emplace().BG14 = en16931::Bg14{"2025-04-31", ""}; }, "ram:StartDateTime"},
      {[](en16931::Invoice& r) { r.BG13.emplace().BG14 = en16931::Bg14{"", "2025-04-31"}; }, "ram:EndDateTime"},
      {[](en16931::Invoice& r) {
         // Lines are written before the settlement that holds BT9, so this date is reached first.
         // If the later error replaced it, the message would name ram:DueDateDateTime and
         // 2025-02-30.
         r.BG25.emplace_back().BG26 = en16931::Bg26{"2025-04-31", ""};
         r.BT9 = "2025-02-30";  // written later: not the reported one
       },
       "ram:StartDateTime"},
  };
  for (const auto& [setzen, element] : stellen) {
    auto r = kleinesModell();
    setzen(r);
    auto xml = SerializeVoll(&r);
    ASSERT_FALSE(xml) << element;
    EXPECT_EQ(xml.error().Text(), std::string("cii: ") + element +
                                      ": ungültiges Datum \"2025-04-31\": Tag außerhalb des Bereichs");
  }
}

TEST(SerializeVoll, Zahlungsmittel) {
  // Counts every occurrence of the text. A pattern without the leading "<" would match opening and
  // closing tags alike, so the counts above zero below use the full opening tag to get one hit per
  // element.
  auto anzahl = [](const std::string& xml, std::string_view teil) {
    size_t n = 0;
    for (size_t p = xml.find(teil); p != std::string::npos; p = xml.find(teil, p + 1)) ++n;
    return n;
  };
  const en16931::Bg17 konto1{{"DE89370400440532013000", "", ""}, "Inhaber", Identifier{"COBADEFFXXX", "", ""}};
  const en16931::Bg17 ohneIban{{"", "", ""}, "", Identifier{"BYLADEM1001", "", ""}};

  // No type code: no payment means, whatever accounts there are.
  auto r = kleinesModell();
  r.BG16.BG17 = {konto1};
  EXPECT_EQ(anzahl(schreiben(r), "PaymentMeans>"), 0u);

  // Type code without accounts: one payment means, with the debtor account.
  r = kleinesModell();
  r.BG16.BT81 = "59";
  r.BG16.BT82 = "Lastschrift";
  // The three values end up in three places: the creditor identifier before the currency code, the
  // debtor account inside the payment means, and the mandate reference in the payment terms.
  r.BG16.BG19 = en16931::Bg19{{"M-1", "", ""}, {"DE98ZZZ09999999999", "", ""}, {"DE02120300000000202051", "", ""}};
  std::string xml = schreiben(r);
  EXPECT_THAT(xml, HasSubstr("\t\t\t<ram:CreditorReferenceID>DE98ZZZ09999999999</ram:CreditorReferenceID>\n"
                             "\t\t\t<ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>\n"
                             "\t\t\t<ram:SpecifiedTradeSettlementPaymentMeans>\n"
                             "\t\t\t\t<ram:TypeCode>59</ram:TypeCode>\n"
                             "\t\t\t\t<ram:Information>Lastschrift</ram:Information>\n"
                             "\t\t\t\t<ram:PayerPartyDebtorFinancialAccount>\n"
                             "\t\t\t\t\t<ram:IBANID>DE02120300000000202051</ram:IBANID>\n"
                             "\t\t\t\t</ram:PayerPartyDebtorFinancialAccount>\n"
                             "\t\t\t</ram:SpecifiedTradeSettlementPaymentMeans>\n"));
  EXPECT_THAT(xml, HasSubstr("\t\t\t<ram:SpecifiedTradePaymentTerms>\n"
                             "\t\t\t\t<ram:DirectDebitMandateID>M-1</ram:DirectDebitMandateID>\n"
                             "\t\t\t</ram:SpecifiedTradePaymentTerms>\n"));

  // Two accounts: two payment means, each repeating code, text and debtor
  // account; a BIC without its account is not written.
  r.BG16.BG17 = {konto1, ohneIban};
  // The model still carries the type code and BG19 from the step before, which is why both payment
  // means repeat them. Only the first account has an IBAN, so there is a single creditor account.
  xml = schreiben(r);
  EXPECT_EQ(anzahl(xml, "<ram:SpecifiedTradeSettlementPaymentMeans>"), 2u);
  EXPECT_EQ(anzahl(xml, "<ram:TypeCode>59</ram:TypeCode>"), 2u);
  EXPECT_EQ(anzahl(xml, "<ram:Information>Lastschrift</ram:Information>"), 2u);
  EXPECT_EQ(anzahl(xml, "<ram:PayerPartyDebtorFinancialAccount>"), 2u);
  EXPECT_EQ(anzahl(xml, "<ram:PayeePartyCreditorFinancialAccount>"), 1u);
  EXPECT_THAT(xml, HasSubstr("<ram:BICID>COBADEFFXXX</ram:BICID>"));
  EXPECT_THAT(xml, Not(HasSubstr("BYLADEM1001")));

  // A mandate reference alone opens the payment terms; without BG-19 nothing does.
  r = kleinesModell();
  EXPECT_THAT(schreiben(r), Not(HasSubstr("PaymentTerms")));
}

TEST(SerializeVoll, AuswahlUndReihenfolge) {
  // Seller identifiers: all without scheme first, then those with a scheme.
  auto r = kleinesModell();
  // The order within each group is kept: A, B, C becomes A, C, B.
  r.BG4.BT29 = {{"A", "", ""}, {"B", "0088", ""}, {"C", "", ""}};
  EXPECT_THAT(schreiben(r), HasSubstr("\t\t\t<ram:SellerTradeParty>\n"
                                      "\t\t\t\t<ram:ID>A</ram:ID>\n"
                                      "\t\t\t\t<ram:ID>C</ram:ID>\n"
                                      "\t\t\t\t<ram:GlobalID schemeID=\"0088\">B</ram:GlobalID>\n"
                                      "\t\t\t</ram:SellerTradeParty>\n"));

  // Tax currency: a second tax total only with BT-111.
  r = kleinesModell();
  r.BT6 = "USD";
  r.BG22.BT110 = D("19.00");
  std::string xml = schreiben(r);
  // BT111 is still unset here, so the currency code is written but the grand total follows
  // directly on the single EUR tax total.
  EXPECT_THAT(xml, HasSubstr("<ram:TaxCurrencyCode>USD</ram:TaxCurrencyCode>"));
  EXPECT_THAT(xml, HasSubstr("<ram:TaxTotalAmount currencyID=\"EUR\">19.00</ram:TaxTotalAmount>\n"
                             "\t\t\t\t<ram:GrandTotalAmount>"));
  r.BG22.BT111 = D("20.50");
  EXPECT_THAT(schreiben(r), HasSubstr("<ram:TaxTotalAmount currencyID=\"EUR\">19.00</ram:TaxTotalAmount>\n"
                                      "\t\t\t\t<ram:TaxTotalAmount currencyID=\"USD\">20.50</ram:TaxTotalAmount>\n"));

  // Only the first preceding invoice; the date in the qualified data type.
  r = kleinesModell();
  r.BG3 = {{"R-1", "2025-01-02"}, {"R-2", ""}, {"R-3", ""}};
  xml = schreiben(r);
  EXPECT_THAT(xml, HasSubstr("\t\t\t<ram:InvoiceReferencedDocument>\n"
                             "\t\t\t\t<ram:IssuerAssignedID>R-1</ram:IssuerAssignedID>\n"
                             "\t\t\t\t<ram:FormattedIssueDateTime>\n"
                             "\t\t\t\t\t<qdt:DateTimeString format=\"102\">20250102</qdt:DateTimeString>\n"
                             "\t\t\t\t</ram:FormattedIssueDateTime>\n"
                             "\t\t\t</ram:InvoiceReferencedDocument>\n"));
  EXPECT_THAT(xml, Not(HasSubstr("R-2")));

  // Delivery: an invoicing period alone leaves the delivery element empty and
  // goes to the settlement; a delivery date opens it.
  r = kleinesModell();
  r.BG13.emplace().BG14 = en16931::Bg14{"2025-01-01", "2025-01-31"};
  xml = schreiben(r);
  EXPECT_THAT(xml, HasSubstr("\t\t<ram:ApplicableHeaderTradeDelivery/>\n"));
  EXPECT_THAT(xml, HasSubstr("\t\t\t<ram:BillingSpecifiedPeriod>\n"
                             "\t\t\t\t<ram:StartDateTime>\n"
                             "\t\t\t\t\t<udt:DateTimeString format=\"102\">20250101</udt:DateTimeString>\n"));
  // The period from above remains set; the date alone makes the difference between the
  // self-closing element and one with content.
  r.BG13->BT72 = "2025-01-15";
  EXPECT_THAT(schreiben(r), HasSubstr("\t\t<ram:ApplicableHeaderTradeDelivery>\n"
                                      "\t\t\t<ram:ActualDeliverySupplyChainEvent>\n"
                                      "\t\t\t\t<ram:OccurrenceDateTime>\n"
                                      "\t\t\t\t\t<udt:DateTimeString format=\"102\">20250115</udt:DateTimeString>\n"
                                      "\t\t\t\t</ram:OccurrenceDateTime>\n"
                                      "\t\t\t</ram:ActualDeliverySupplyChainEvent>\n"
                                      "\t\t</ram:ApplicableHeaderTradeDelivery>\n"));

  // Buyer contact only with BG-9; a buyer identifier with scheme as GlobalID.
  r = kleinesModell();
  r.BG7.BT46 = Identifier{"K-1", "0088", ""};
  xml = schreiben(r);
  EXPECT_THAT(xml, HasSubstr("<ram:GlobalID schemeID=\"0088\">K-1</ram:GlobalID>"));
  EXPECT_THAT(xml, Not(HasSubstr("DefinedTradeContact")));
  // Address: line two alone writes nothing.
  r.BG7.BG8.BT51 = "nur Zeile zwei";
  // The model has no seller address either, so the search over the whole text also speaks for the
  // buyer alone.
  EXPECT_THAT(schreiben(r), Not(HasSubstr("PostalTradeAddress")));
}

}  // namespace
}  // namespace zelto::cii

// The driver: XML path with its cross-check, text path, completion and the
// stored form of a result.
#include <gtest/gtest.h>

#include <chrono>

#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::modell;
using test::textseite;

struct Cii {
  std::string nummer = "RE-1";
  std::string brutto = "119.00";
  std::string zahlbetrag = "119.00";
  std::string iban;
  std::vector<std::string> positionen = {"Beratung"};
};

// A small CII invoice; the reader matches elements by local name.
std::string ciiXml(const Cii& c) {
  // Each line item carries only a name and no net amount, so every invoice built here has an error
  // finding per line. The status tests use that.
  std::string zeilen;
  for (const std::string& p : c.positionen) {
    zeilen += "<ram:IncludedSupplyChainTradeLineItem><ram:SpecifiedTradeProduct><ram:Name>" + p +
              "</ram:Name></ram:SpecifiedTradeProduct></ram:IncludedSupplyChainTradeLineItem>";
  }
  std::string mittel;
  // Without an IBAN the whole payment block is left out, so the default invoice has no IBAN status
  // or finding.
  if (!c.iban.empty()) {
    mittel =
        "<ram:SpecifiedTradeSettlementPaymentMeans><ram:TypeCode>58</ram:TypeCode>"
        "<ram:PayeePartyCreditorFinancialAccount><ram:IBANID>" +
        c.iban + "</ram:IBANID></ram:PayeePartyCreditorFinancialAccount></ram:SpecifiedTradeSettlementPaymentMeans>";
  }
  // Buyer and net total are left out on purpose of the tests that expect "fehlt" for them. The
  // values are inserted unescaped, so they must not contain "<" or "&".
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"
 xmlns:ram="urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"
 xmlns:udt="urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100">
<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn:cen.eu:en16931:2017</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>
<rsm:ExchangedDocument><ram:ID>)" +
         c.nummer + R"(</ram:ID><ram:TypeCode>380</ram:TypeCode>
<ram:IssueDateTime><udt:DateTimeString format="102">20240503</udt:DateTimeString></ram:IssueDateTime></rsm:ExchangedDocument>
<rsm:SupplyChainTradeTransaction>)" +
         zeilen + R"(
<ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty><ram:Name>Muster GmbH</ram:Name></ram:SellerTradeParty></ram:ApplicableHeaderTradeAgreement>
<ram:ApplicableHeaderTradeSettlement><ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>)" +
         mittel + R"(
<ram:ApplicableTradeTax><ram:CalculatedAmount>19.00</ram:CalculatedAmount><ram:BasisAmount>100.00</ram:BasisAmount><ram:CategoryCode>S</ram:CategoryCode><ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:ApplicableTradeTax>
<ram:SpecifiedTradeSettlementHeaderMonetarySummation>
<ram:GrandTotalAmount>)" +
         c.brutto + "</ram:GrandTotalAmount><ram:DuePayableAmount>" + c.zahlbetrag + R"(</ram:DuePayableAmount>
</ram:SpecifiedTradeSettlementHeaderMonetarySummation></ram:ApplicableHeaderTradeSettlement>
</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>)";
}

// A page model with the given text lines and attachments.
Rohdaten mitAnhaengen(std::initializer_list<std::string_view> zeilen, const std::vector<Anhang>& anhaenge) {
  Rohdaten r = textseite(zeilen);
  r.Anhaenge = anhaenge;
  return r;
}

// Keeps the order of the findings: those of the cross-check first, then those of Pruefen. Tests
// that look at front() depend on it.
std::vector<std::string> codes(const Ergebnis& e) {
  std::vector<std::string> c;
  for (const auto& b : e.befunde) c.push_back(b.code);
  return c;
}

// Compares the whole note, not a part of it.
bool hatHinweis(const Ergebnis& e, std::string_view text) {
  return std::find(e.hinweise.begin(), e.hinweise.end(), text) != e.hinweise.end();
}

// The broken a.xml is passed over, b.xml is taken, and the number "X" of the equally readable
// c.xml must not show up anywhere.
TEST(Auswerten, ErsterLesbarerAnhangEntscheidet) {
  Ergebnis e =
      Auswerten(mitAnhaengen({"Rechnung RE-1", "Summe 119,00 €"},
                             {{"a.xml", "<kaputt"}, {"b.xml", ciiXml({})}, {"c.xml", ciiXml({.nummer = "X"})}}));
  EXPECT_EQ(e.quelle, "xml");
  EXPECT_EQ(e.xmlName, "b.xml");
  EXPECT_EQ(e.xmlSyntax, "CII");
  EXPECT_EQ(e.xmlProfil, "urn:cen.eu:en16931:2017");
  EXPECT_EQ(e.daten.nummer, "RE-1");
  EXPECT_EQ(e.daten.kurz, "Beratung");
  // Comparing the full list also proves that the unreadable a.xml leaves no note once a later
  // attachment could be read.
  EXPECT_EQ(e.hinweise, std::vector<std::string>{"Daten aus eingebetteter E-Rechnung b.xml (CII) übernommen."});
  // The number is critical, whereas the seller name below leaves that flag at its default.
  EXPECT_EQ(e.felder.at("nummer"), (rechnung::Feldstatus{.guete = "sicher", .quelle = "xml", .kritisch = true}));
  EXPECT_EQ(e.felder.at("verkaeufer.name"), (rechnung::Feldstatus{.guete = "sicher", .quelle = "xml"}));
  // The critical flag must also work for numbered paths, not just for fixed names.
  EXPECT_EQ(e.felder.at("steuern.0").kritisch, true);
  // An empty field outside the key fields has no entry at all. The buyer name is a key field, so
  // it is present as "fehlt".
  EXPECT_FALSE(e.felder.contains("kaeufer.anschrift"));
  EXPECT_EQ(e.felder.at("kaeufer.name").guete, "fehlt");
  EXPECT_EQ(e.felder.at("summen.netto").guete, "fehlt");
  EXPECT_EQ(codes(e).front(), "pflicht_kaeufer.name");  // no visibility findings: all visible
}

TEST(Auswerten, UnlesbareAnhaengeFuehrenZumText) {
  // An "Invoice" root of another syntax (a pre-release draft) is no UBL
  // invoice: read as one it would give an empty record.
  const std::string entwurf =
      R"(<rsm:Invoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CBFBUY:5"><rsm:ID>X</rsm:ID></rsm:Invoice>)";
  // Three ways to be unreadable: malformed XML, well-formed XML with a foreign root, and an
  // invoice root in a foreign namespace. Each must be passed over before the text is used.
  Ergebnis e = Auswerten(mitAnhaengen({"Rechnung", "Rechnungsnummer: R-77"},
                                      {{"a.xml", "<kaputt"}, {"b.xml", "<Order/>"}, {"c.xml", entwurf}}));
  EXPECT_EQ(e.quelle, "text");
  EXPECT_EQ(e.xmlName, "");
  EXPECT_EQ(e.daten.nummer, "R-77");
  // The note about the attachments follows those of the text path, and the completion adds no
  // notes, so it is the last one.
  EXPECT_EQ(e.hinweise.back(),
            "Eingebettete XML-Datei(en) a.xml, b.xml, c.xml sind keine lesbare E-Rechnung; es wurde der sichtbare "
            "Text ausgewertet.");
}

// The fuzzer's attachment: 10 MiB of empty line elements once unfolded into
// 1.15 GB and 12 s. Refused at the first line too many, it costs little and
// the visible text is read instead.
TEST(Auswerten, UeberlangerAnhangWirdNichtEntfaltet) {
  // The 24 bytes in the loop condition are one more line element (14) plus the closing tag (10),
  // so the finished attachment never exceeds 10 MiB.
  std::string ubl = "<Invoice>";
  while (ubl.size() + 24 <= 10 * 1024 * 1024) ubl += "<InvoiceLine/>";
  ubl += "</Invoice>";
  auto beginn = std::chrono::steady_clock::now();
  Ergebnis e = Auswerten(mitAnhaengen({"Rechnung", "Rechnungsnummer: R-77"}, {{"flut.xml", ubl}}));
  // The limit is generous for slow machines yet far below the 12 seconds that unfolding took.
  EXPECT_LT(std::chrono::steady_clock::now() - beginn, std::chrono::seconds(3));
  EXPECT_EQ(e.quelle, "text");
  EXPECT_EQ(e.daten.nummer, "R-77");
}

// Each case sets one page line against one gross amount and expects either no finding or exactly
// the one given.
TEST(Auswerten, AbgleichDerBetraegeMitDemSichtbarenText) {
  struct Fall {
    std::string_view zeile;
    std::string brutto;
    std::optional<std::string> befund;  // text of the amount finding
  };
  // The first three lines hit one of the two accepted spellings, the third only after its blanks
  // are removed. "1234,50" lacks the grouping point and "1.234,5" the second decimal, so both are
  // reported. For -1234.5 the unsigned amount is looked up, but the message shows the minus. "kein
  // Betrag" is no amount and is not searched for.
  const Fall faelle[] = {
      {"Gesamt 1.234,50 EUR", "1234.5", std::nullopt},
      {"Gesamt 1234.50", "1234.5", std::nullopt},
      {"Gesamt | 1. 234, 50", "1234.5", std::nullopt},
      {"Gesamt 1234,50", "1234.5", "Der Betrag 1.234,50 EUR aus der XML steht nicht im sichtbaren Dokument."},
      {"Gesamt 1.234,5", "1234.5", "Der Betrag 1.234,50 EUR aus der XML steht nicht im sichtbaren Dokument."},
      {"Gutschrift 1.234,50", "-1234.5", std::nullopt},
      {"Gutschrift 99,00", "-1234.5", "Der Betrag -1.234,50 EUR aus der XML steht nicht im sichtbaren Dokument."},
      {"Gesamt 1.234,50", "kein Betrag", std::nullopt},
  };
  for (const auto& f : faelle) {
    // The line "RE-1" keeps the number finding away and the empty payable amount drops out of the
    // check, so only the gross amount can raise an "xml_" finding.
    Ergebnis e =
        Auswerten(mitAnhaengen({"RE-1", f.zeile}, {{"x.xml", ciiXml({.brutto = f.brutto, .zahlbetrag = ""})}}));
    std::vector<rechnung::Befund> gefunden;
    for (const auto& b : e.befunde) {
      // Pruefen reports its own errors for this sparse invoice, such as the missing buyer. The
      // prefix separates the cross-check's findings from them.
      if (b.code.starts_with("xml_")) gefunden.push_back(b);
    }
    if (!f.befund) {
      EXPECT_TRUE(gefunden.empty()) << f.zeile << ": " << (gefunden.empty() ? "" : gefunden[0].text);
      continue;
    }
    // Stops the test on a wrong count, because the next check reads the first element.
    ASSERT_EQ(gefunden.size(), 1u) << f.zeile;
    EXPECT_EQ(gefunden[0],
              (rechnung::Befund{
                  .code = "xml_betrag_unsichtbar", .stufe = "warnung", .text = *f.befund, .felder = {"summen.brutto"}}))
        << f.zeile;
  }

  // The payable amount is checked the same way, after the gross amount.
  Ergebnis e =
      Auswerten(mitAnhaengen({"RE-1", "1.234,50"}, {{"x.xml", ciiXml({.brutto = "1234.5", .zahlbetrag = "99.99"})}}));
  // The gross amount 1.234,50 is on the page, so the first finding must belong to the payable
  // amount 99.99.
  EXPECT_EQ(codes(e).front(), "xml_betrag_unsichtbar");
  EXPECT_EQ(e.befunde.front().felder, std::vector<std::string>{"summen.zahlbetrag"});
}

// The number is compared in lower case and without blanks, but only within one line.
TEST(Auswerten, AbgleichDerNummer) {
  struct Fall {
    std::initializer_list<std::string_view> zeilen;
    bool sichtbar;
  };
  // "RE 2024/17" is searched as "re2024/17". The first page contains exactly that. On the second
  // the number runs over a line end, and the break that stays between "2024/" and "17" prevents
  // the match.
  const Fall faelle[] = {
      {{"rechnung re2024/17 | 119,00"}, true},
      {{"Rechnung RE 2024/", "17 | 119,00"}, false},
  };
  for (const auto& f : faelle) {
    Ergebnis e = Auswerten(mitAnhaengen(f.zeilen, {{"x.xml", ciiXml({.nummer = "RE 2024/17"})}}));
    const auto c = codes(e);
    // Finding no such code means the number was seen, hence the comparison with sichtbar.
    EXPECT_EQ(std::find(c.begin(), c.end(), "xml_nummer_unsichtbar") == c.end(), f.sichtbar) << *f.zeilen.begin();
  }
  Ergebnis e = Auswerten(mitAnhaengen({"Rechnung"}, {{"x.xml", ciiXml({.nummer = "RE-9"})}}));
  EXPECT_EQ(e.befunde.front(),
            (rechnung::Befund{.code = "xml_nummer_unsichtbar",
                              .stufe = "warnung",
                              .text = "Die Rechnungsnummer der XML steht nicht im sichtbaren Dokument.",
                              .felder = {"nummer"}}));
}

// A page without lines gives no text to compare with. The XML data must still be used, with a note
// in place of warnings about invisible values.
TEST(Auswerten, OhneSichtbarenTextBleibtDieXml) {
  Rohdaten r = modell(R"({"seiten": [{"nr": 1, "quelle": "ocr", "zeilen": []}]})");
  r.Anhaenge = {{"factur-x.xml", ciiXml({.nummer = "RE-5"})}};
  Ergebnis e = Auswerten(r);
  EXPECT_EQ(e.quelle, "xml");
  EXPECT_EQ(e.daten.nummer, "RE-5");
  EXPECT_TRUE(
      hatHinweis(e, "Das sichtbare Dokument enthält keinen lesbaren Text; Abgleich mit der XML nicht möglich."));
  // Other findings are allowed; only those of the cross-check must be absent.
  for (const auto& c : codes(e)) EXPECT_FALSE(c.starts_with("xml_")) << c;
}

TEST(Abschliessen, StatusseFehlendeWerteUndKritisch) {
  // Text path without currency, number or amounts.
  Ergebnis text = Auswerten(textseite({"Rechnung", "Muster GmbH"}));
  EXPECT_EQ(text.daten.waehrung, "EUR");
  // The assumed currency is the weakest kind of computed value, "unsicher", and its note tells the
  // user why.
  EXPECT_EQ(text.felder.at("waehrung"),
            (rechnung::Feldstatus{.guete = "unsicher",
                                  .quelle = "berechnet",
                                  .hinweis = "Keine Währung gefunden; EUR als Standardwert eingesetzt."}));
  // The same eight paths as Schluesselpfade in the evaluation; a change there has to be repeated
  // here.
  for (const char* pfad : {"nummer", "datum", "verkaeufer.name", "kaeufer.name", "summen.netto", "summen.steuer",
                           "summen.brutto", "summen.zahlbetrag"}) {
    ASSERT_TRUE(text.felder.contains(pfad)) << pfad;
    EXPECT_EQ(text.felder.at(pfad).guete, "fehlt") << pfad;
    // An error finding on a missing field leaves it "fehlt" without a note.
    EXPECT_EQ(text.felder.at(pfad).hinweis, "") << pfad;
    // Fields that are missing must carry the critical flag too, which holds only if it is set
    // after the gaps are filled.
    EXPECT_EQ(text.felder.at(pfad).kritisch, rechnung::IstKritisch(pfad)) << pfad;
  }
  // Without line items there is nothing to summarise, so neither a value nor a status may appear.
  EXPECT_FALSE(text.felder.contains("kurz"));
  EXPECT_EQ(text.daten.kurz, "");

  // An error weakens what the XML claimed: a wrong IBAN is no longer certain.
  Ergebnis xml = Auswerten(mitAnhaengen({"RE-1 119,00"}, {{"x.xml", ciiXml({.iban = "DE88370400440532013000"})}}));
  // The check digits 88 do not fit this account. The status drops from "sicher" to "unsicher" and
  // takes over the finding's text, since it had no note before. The source stays "xml".
  EXPECT_EQ(xml.felder.at("zahlung.iban"),
            (rechnung::Feldstatus{.guete = "unsicher",
                                  .quelle = "xml",
                                  .hinweis = "Die IBAN ist ungültig (Prüfziffer stimmt nicht).",
                                  .kritisch = true}));
  // A line without net amount weakens the status of that whole line.
  EXPECT_EQ(xml.felder.at("positionen.0").guete, "unsicher");
  // The message counts lines from 1, the status path from 0, so "Position 1" belongs to
  // "positionen.0".
  EXPECT_EQ(xml.felder.at("positionen.0").hinweis, "Position 1: Nettobetrag fehlt.");
  // A derived summary is "wahrscheinlich", one step better than the assumed currency above.
  EXPECT_EQ(xml.felder.at("kurz"),
            (rechnung::Feldstatus{.guete = "wahrscheinlich",
                                  .quelle = "berechnet",
                                  .hinweis = "Aus den Positionen zusammengefasst – bitte prüfen."}));
}

TEST(Kurzfassung, AusDenPositionen) {
  struct Fall {
    std::vector<std::string> beschreibungen;
    std::string kurz;
  };
  // The second case covers three rules at once: only the first line counts, blank descriptions are
  // skipped, and a repeated text appears once. The last two mark the limit: five texts name the
  // remaining two, exactly three get no suffix.
  const Fall faelle[] = {
      {{}, ""},
      {{"Beratung\nim März", "  ", "Beratung", "Schulung"}, "Beratung; Schulung"},
      {{"A", "B", "C", "D", "E"}, "A; B; C und 2 weitere"},
      {{"A", "B", "C"}, "A; B; C"},
  };
  for (const auto& f : faelle) {
    rechnung::Daten d;
    for (const auto& b : f.beschreibungen) d.positionen.push_back({.beschreibung = b});
    EXPECT_EQ(Kurzfassung(d), f.kurz);
  }
}

TEST(Kurzfassung, Kuerzen) {
  struct Fall {
    std::string text;
    size_t n;
    std::string kurz;
  };
  // The long German sentence is cut right behind "Quartal", whose following blank is the 60th
  // character. "abcdefghij, " is cut at 12 characters and loses its blank and comma. The umlauts
  // take two bytes each, so a limit of 9 must keep 18 bytes; counting bytes would split a
  // character.
  const Fall faelle[] = {
      {"kurz genug", 60, "kurz genug"},
      // 61 characters whose last blank is at byte 20: cut hard at 60.
      {std::string(20, 'a') + " " + std::string(40, 'b'), 60, std::string(20, 'a') + " " + std::string(39, 'b') + " …"},
      {"Lieferung von Büromaterial und Toner für das zweite Quartal 2024", 60,
       "Lieferung von Büromaterial und Toner für das zweite Quartal …"},
      {"abcdefghij, klmnopqrstu", 12, "abcdefghij …"},
      {"ääääääääää", 9, "äääääääää …"},
  };
  for (const auto& f : faelle) EXPECT_EQ(kuerzen(f.text, f.n), f.kurz) << f.text;
}

TEST(Ergebnis, JsonHinUndZurueck) {
  // Taken from the XML path so that the three optional XML keys are filled and the list of keys
  // below is complete.
  Ergebnis e = Auswerten(mitAnhaengen({"RE-1 119,00"}, {{"factur-x.xml", ciiXml({})}}));
  const Json j = ErgebnisJson(e);
  std::vector<std::string> schluessel;
  for (const auto& [k, v] : j.items()) schluessel.push_back(k);
  EXPECT_EQ(schluessel, (std::vector<std::string>{"daten", "felder", "befunde", "quelle", "xmlName", "xmlProfil",
                                                  "xmlSyntax", "hinweise", "version"}));
  // Goes through the serialised text and not just the Json object, as a stored result would.
  auto zurueck = ErgebnisAusJson(Json::parse(j.dump()));
  ASSERT_TRUE(zurueck) << zurueck.error().Text();
  EXPECT_EQ(*zurueck, e);

  // Empty lists stay lists; empty XML names are left out.
  Ergebnis leer = Auswerten(modell(R"({"seiten": []})"));
  const Json lj = ErgebnisJson(leer);
  // A document without pages has neither XML nor text as its source, which gets its own value.
  EXPECT_EQ(leer.quelle, "keine");
  EXPECT_TRUE(lj.at("hinweise").is_array());
  EXPECT_TRUE(lj.at("befunde").is_array());
  EXPECT_FALSE(lj.contains("xmlName"));
  EXPECT_EQ(lj.at("version"), "1");

  // All other keys are absent, which is allowed, so the error can only come from the number where
  // a text is required.
  auto falsch = ErgebnisAusJson(Json::parse(R"({"quelle": 3})"));
  ASSERT_FALSE(falsch);
  EXPECT_EQ(falsch.error().Text(), "erkennung: Erkennungsergebnis: quelle ist kein Text");
}

}  // namespace
}  // namespace zelto::erkennung

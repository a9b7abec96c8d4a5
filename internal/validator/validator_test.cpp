#include "internal/validator/validator.h"

#include <gtest/gtest.h>

namespace zelto::validator {
namespace {

TEST(Meldungen, LenientReading) {
  struct Fall {
    const char* json;
    bool ok;
    std::vector<std::pair<std::string, std::string>> erwartet;  // code, message
  };
  const Fall faelle[] = {
      {"null", true, {}},
      {"  null \n", true, {}},
      {"[]", true, {}},
      {R"(["erst", {"code":"BR-DE-15","message":"zweit","location":"/x","severity":"error","criterion":"c","extra":1}, "dritt"])",
       true,
       {{"", "erst"}, {"BR-DE-15", "zweit"}, {"", "dritt"}}},
      {"[\"a\", 3]", false, {}},
      {R"({"message":"einzeln"})", false, {}},
      {R"([{"code":4,"message":"x"}])", false, {}},
      {"[", false, {}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.json);
    auto r = MeldungenLesen(std::string_view(f.json));
    ASSERT_EQ(r.has_value(), f.ok);
    if (!f.ok) continue;
    ASSERT_EQ(r->size(), f.erwartet.size());
    for (size_t i = 0; i < r->size(); ++i) {
      EXPECT_EQ((*r)[i].Code, f.erwartet[i].first);
      EXPECT_EQ((*r)[i].Message, f.erwartet[i].second);
    }
  }
}

TEST(Antwort, RoundTripAndUnreadableLists) {
  Antwort a;
  a.Valid = true;
  a.FileName = "r.xml";
  a.FileType = "xml";
  a.DocumentTypeLabel = "E-Rechnung (XML)";
  a.Engine = {"Mustang (lokal)", "2.26.0"};
  a.RulesFired = 12;
  a.RulesFailed = 1;
  a.Errors = {{"BR-01", "fehlt", "/rsm:CrossIndustryInvoice", "error", "crit"}};
  a.Info = {{"", "nur Text", "", "", ""}};
  a.MustangReport = "<validation/>";
  auto text = ZuJson(a).dump();
  EXPECT_EQ(text.find("\"code\":\"\""), std::string::npos) << "empty optional keys are left out";
  auto b = AntwortLesen(std::string_view(text));
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_EQ(ZuJson(*b), ZuJson(a));

  // Missing keys keep their empty values, unknown ones are ignored.
  auto leer = AntwortLesen(std::string_view(R"({"valid":false,"neu":"x","errors":null})"));
  ASSERT_TRUE(leer);
  EXPECT_TRUE(leer->Errors.empty());
  // A message element that is a number makes the whole answer unreadable.
  EXPECT_FALSE(AntwortLesen(std::string_view(R"({"valid":false,"warnings":[1]})")));
  EXPECT_FALSE(AntwortLesen(std::string_view(R"({"valid":"ja"})")));
}

TEST(Ergebnis, JsonLeavesOutEmptyAndRaw) {
  auto e = Fehlgeschlagen(FehlerZeit, "zu lange");
  e.Roh = "roh";
  EXPECT_EQ(ZuJson(e).dump(),
            R"({"status":"fehlgeschlagen","httpStatus":0,"fehlerart":"zeit","meldung":"zu lange","versuche":1,"erreicht":false})");
  Ergebnis g;
  g.Status = "gueltig";
  g.Antwort = Antwort{};
  g.Versuche = 1;
  auto j = ZuJson(g);
  EXPECT_TRUE(j.contains("antwort"));
  EXPECT_FALSE(j.contains("fehlerart"));
  EXPECT_EQ(j.begin().key(), "status");
}

TEST(Feldbezug, Table) {
  struct Fall {
    Meldung m;
    std::vector<std::string> erwartet;
  };
  const Fall faelle[] = {
      // The rule and its BT number in the text give one label.
      {{"BR-DE-15", "Käuferreferenz BT-10 fehlt", "", "", ""}, {"Käuferreferenz / Leitweg-ID (BT-10)"}},
      // Range labels carry their own numbers; out of range and too long give nothing.
      {{"", "BT-35 und BT-160", "", "", ""}, {"Anschrift des Verkäufers (BT-35)", "Positionen (BT-160)"}},
      {{"", "BT-161 BT-0 BT-1234", "", "", ""}, {}},
      // Leading zeros are the same number.
      {{"", "BT-010", "", "", ""}, {"Käuferreferenz / Leitweg-ID (BT-10)"}},
      // Equal labels that differ only in the number stay apart.
      {{"", "BT-73/BT-74", "", "", ""}, {"Leistungszeitraum (BT-73)", "Leistungszeitraum (BT-74)"}},
      // A rule named only in the text does not use the rule table.
      {{"", "siehe BR-DE-15", "", "", ""}, {}},
      {{"[BR-CO-25]", "", "", "", ""}, {"Fällig am (BT-9)"}},
      {{"BR-DE-1", "", "", "", ""}, {"Zahlungsbedingungen (BT-20)"}},
      // The location is searched too; "BT-" must be upper case and standalone.
      {{"", "bt-1 XBT-2", "/a[BT-112]", "", ""}, {"Bruttobetrag (BT-112)"}},
      // Sorted by bytes: "Ku..." before "K\xc3\xa4...".
      {{"", "BT-44 BT-46", "", "", ""}, {"Kundennummer (BT-46)", "Käufer (BT-44)"}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.m.Code + " | " + f.m.Message);
    EXPECT_EQ(Feldbezug(f.m), f.erwartet);
  }
}

}  // namespace
}  // namespace zelto::validator

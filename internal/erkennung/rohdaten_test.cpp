/*
 * Checks the reader and writer of the page model from three sides: a full model that must survive
 * the round trip, sparse input that must fall back to defaults, and wrong input that must fail
 * with the exact message. The tests share no state beyond the constant model text.
 */
#include "internal/erkennung/rohdaten.h"

#include <gtest/gtest.h>

namespace zelto::erkennung {
namespace {

// Shaped as the front end writes it: a text page, an OCR page turned upright
// before its OCR (its text layer judged unreadable), with confidences, an
// attachment and the letterhead hash.
constexpr std::string_view Modell = R"({
  "seiten": [
    {"nr": 1, "breite": 595.3, "hoehe": 841.9, "quelle": "text", "zeilen": [
      {"y": 111.2, "h": 15, "teile": [{"x": 49.9, "b": 369, "text": "Warenrechnung Nr. 58213 vom 17.09.2021"}]},
      {"y": 181.8, "h": 10, "teile": [{"x": 49.9, "b": 96, "text": "Rechnungswährung"}, {"x": 187.9, "b": 18, "text": "EUR"}]}
    ]},
    {"nr": 2, "breite": 595.2, "hoehe": 841.9, "quelle": "ocr", "grund": "unlesbare Zeichen", "drehung": 90, "zeilen": [
      {"y": 71, "h": 8.2, "teile": [{"x": 49.9, "b": 58.1, "text": "Summe", "g": 91}, {"x": 300, "b": 40.3, "text": "529,87", "g": 33}], "g": 33}
    ]}
  ],
  "anhaenge": [{"name": "factur-x.xml", "xml": "<rsm:CrossIndustryInvoice/>"}],
  "kopf": "00ff13a0c4e2917b"
})";

TEST(Rohdaten, LiestSeitenZeilenTeileAnhaengeUndKopf) {
  auto r = RohdatenLesen(Modell);
  // ASSERT ends the test here on failure, since the lines below dereference the result; the
  // parser's message is printed with it.
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_EQ(r->Seiten.size(), 2u);
  const Seite& text = r->Seiten[0];
  EXPECT_EQ(text.Nr, 1);
  EXPECT_DOUBLE_EQ(text.Breite, 595.3);
  EXPECT_EQ(text.Quelle, QuelleText);
  ASSERT_EQ(text.Zeilen.size(), 2u);
  EXPECT_DOUBLE_EQ(text.Zeilen[1].Y, 181.8);
  ASSERT_EQ(text.Zeilen[1].Teile.size(), 2u);
  EXPECT_EQ(text.Zeilen[1].Teile[0].Text, "Rechnungswährung");
  EXPECT_DOUBLE_EQ(text.Zeilen[1].Teile[1].X, 187.9);
  // The text page has no "g", which must stay distinguishable from a confidence of 0.
  EXPECT_FALSE(text.Zeilen[1].G);
  EXPECT_FALSE(text.Zeilen[1].Teile[0].G);

  const Zeile& ocr = r->Seiten[1].Zeilen.at(0);
  EXPECT_EQ(r->Seiten[1].Quelle, QuelleOcr);
  EXPECT_EQ(r->Seiten[1].Drehung, 90);
  EXPECT_EQ(r->Seiten[1].Grund, "unlesbare Zeichen");
  // The first page carries neither "grund" nor "drehung", so both hold their defaults.
  EXPECT_EQ(text.Grund, "");
  EXPECT_EQ(text.Drehung, 0);
  // Comparing the optional with a number also proves that it is set, as an empty one equals no
  // int.
  EXPECT_EQ(ocr.G, 33);
  EXPECT_EQ(ocr.Teile.at(0).G, 91);
  ASSERT_EQ(r->Anhaenge.size(), 1u);
  EXPECT_EQ(r->Anhaenge[0].Name, "factur-x.xml");
  EXPECT_EQ(r->Anhaenge[0].XML, "<rsm:CrossIndustryInvoice/>");
  EXPECT_EQ(r->Kopf, "00ff13a0c4e2917b");

  // Written back, the model is the same JSON, key for key.
  EXPECT_EQ(RohdatenJson(*r), Json::parse(Modell));
}

// An empty object is a valid model, and null or unknown keys are no errors at any of the levels
// tried here.
TEST(Rohdaten, FehlendeUndUnbekannteSchluessel) {
  auto leer = RohdatenLesen(R"({})");
  ASSERT_TRUE(leer) << leer.error().Text();
  EXPECT_TRUE(leer->Seiten.empty());
  EXPECT_TRUE(leer->Anhaenge.empty());
  EXPECT_EQ(leer->Kopf, "");
  EXPECT_FALSE(RohdatenJson(*leer).contains("kopf"));

  // Mixes the cases: "g", "anhaenge" and "kopf" are null, "neu" and "version" are unknown, and
  // "quelle" and "h" are missing.
  auto r = RohdatenLesen(R"({"seiten": [{"nr": 3, "zeilen": [{"y": 5, "teile": [{"text": "x", "g": null}], "neu": 1}]}],
                             "anhaenge": null, "kopf": null, "version": 2})");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Seiten.at(0).Nr, 3);
  EXPECT_EQ(r->Seiten[0].Quelle, "");
  EXPECT_DOUBLE_EQ(r->Seiten[0].Zeilen.at(0).H, 0);
  EXPECT_FALSE(r->Seiten[0].Zeilen[0].Teile.at(0).G);
}

// Compares whole messages, so a change of wording or of the path format in the reader must be
// repeated here.
TEST(Rohdaten, FalscheTypenNennenIhrenPfad) {
  struct Fall {
    std::string_view json, text;
  };
  // The cases cover the root, both lists and the nested levels. Indices count from 0 and name the
  // entry that failed: in the sixth case the first part {"x": 1} is read without error, so the
  // path ends in "teile.1.x". The "g" of 99999999999 is a whole number but does not fit an int,
  // and a "drehung" of 45 has the right type but a forbidden value.
  const Fall faelle[] = {
      {R"([])", "erkennung: Seitenmodell: die Wurzel ist kein Objekt"},
      {R"({"seiten": {}})", "erkennung: Seitenmodell: seiten ist keine Liste"},
      {R"({"seiten": [1]})", "erkennung: Seitenmodell: seiten.0 ist kein Objekt"},
      {R"({"seiten": [{"nr": 1.5}]})", "erkennung: Seitenmodell: seiten.0.nr ist keine ganze Zahl"},
      {R"({"seiten": [{"nr": 1}, {"breite": "595"}]})", "erkennung: Seitenmodell: seiten.1.breite ist keine Zahl"},
      {R"({"seiten": [{"zeilen": [{"teile": [{"x": 1}, {"x": "2"}]}]}]})",
       "erkennung: Seitenmodell: seiten.0.zeilen.0.teile.1.x ist keine Zahl"},
      {R"({"seiten": [{"zeilen": [{"g": 99999999999}]}]})",
       "erkennung: Seitenmodell: seiten.0.zeilen.0.g ist keine ganze Zahl"},
      {R"({"anhaenge": [{"name": "a.xml", "xml": 7}]})", "erkennung: Seitenmodell: anhaenge.0.xml ist kein Text"},
      {R"({"kopf": false})", "erkennung: Seitenmodell: kopf ist kein Text"},
      {R"({"seiten": [{"drehung": 45}]})",
       "erkennung: Seitenmodell: seiten.0.drehung ist keine Drehung um 90, 180 oder 270 Grad"},
  };
  for (const auto& f : faelle) {
    auto r = RohdatenLesen(f.json);
    // An input that is wrongly accepted ends the test, because the next line needs an error to
    // read; a differing message only marks the failure and lets the remaining cases run.
    ASSERT_FALSE(r) << f.json;
    EXPECT_EQ(r.error().Text(), f.text) << f.json;
  }
  // Cut off in the middle of the list, this is no JSON at all, so it fails in parsing before any
  // member is looked at and carries the other prefix.
  auto kaputt = RohdatenLesen(R"({"seiten": [)");
  ASSERT_FALSE(kaputt);
  // Only the prefix is compared, which leaves the detail after it free to change.
  EXPECT_TRUE(kaputt.error().Text().starts_with("erkennung: Seitenmodell nicht lesbar: ")) << kaputt.error().Text();
}

}  // namespace
}  // namespace zelto::erkennung

/*
 * Pins down the JSON form of the invoice record and of the records stored beside it (findings,
 * field states, page boxes), and the mapping of field paths to status keys. Records are written,
 * compared as exact text and read back, so a changed key order, default or omission rule shows up
 * here. DatenAusText and FeldstatusseAusJson hand wrong input back as an error value, whereas
 * from_json for a Box throws. The path tests at the end are plain input and output tables without
 * JSON.
 */
#include "internal/rechnung/daten.h"

#include <gtest/gtest.h>

namespace zelto::rechnung {
namespace {

// Fills the optional keys too, and mixes in umlauts, quotes, line breaks and negative amounts so
// that escaping is exercised. The nested records are initialised by position: reordering their
// members would silently put values into other fields.
Daten vollerDatensatz() {
  Daten d;
  d.dokumentart = "korrektur";
  d.nummer = "RE-2025-0042";
  d.datum = "2025-03-31";
  d.leistungsdatum = "2025-03-01";
  d.leistungBis = "2025-03-31";
  d.bezug = "RE-2025-0040";
  d.bezugDatum = "2025-03-15";
  d.waehrung = "EUR";
  d.verkaeufer = {"Muster GmbH",
                  "Abt. Büro",
                  "Hauptstr. 1",
                  "12345",
                  "Köln",
                  "DE",
                  "DE123456789",
                  "21/815/08150",
                  "info@muster.de",
                  "+49 221 0",
                  "Frau Özdemir",
                  "HRB 4711, AG Köln",
                  "Geschäftsführer: A. \"B\" C"};
  // The last three values belong to the keys that are left out when empty, so the round trip also
  // covers a party without them.
  d.kaeufer = {"Stadt Beispiel", "", "Postfach 10", "54321", "Beispiel", "DE", "", "", "", "", "", "", ""};
  d.kundennummer = "K-1";
  d.bestellnummer = "B-2";
  d.auftrag = "A-3";
  d.leitwegId = "04011000-1234512345-06";
  d.oeffentlich = true;
  d.kaeuferreferenz = "Ref 7";
  d.positionen = {{"1", "ART-1", "Beratung\nmit Zeilenumbruch", "3", "HUR", "3.335", "10", "19", "S", "9.01"},
                  {"2", "", "Reisekosten", "1", "C62", "-5.00", "", "7", "S", "-5.00"}};
  d.nachlaesse = {{"Treue", "2", "0.08", "19", "S"}, {"Fracht", "", "-4.00", "19", "S"}};
  d.steuern = {{"S", "19", "100.00", "19.00", ""}, {"E", "0", "10.00", "0.00", "VATEX-EU-132"}};
  // The totals agree among themselves: 110.00 - (-3.92) = 113.92, plus 19.00 = 132.92, less 100.00
  // = 32.92. They need not match the lines above, because the round trip compares text and does no
  // arithmetic.
  d.summen = {"110.00", "-3.92", "113.92", "19.00", "132.92", "100.00", "32.92"};
  d.zahlung = {"DE89370400440532013000",
               "COBADEFFXXX",
               "Muster GmbH",
               "2025-04-30",
               "14 Tage netto\n7 Tage 2 %",
               true,
               {"2", "2025-04-07", "2.66", "130.26"},
               "M-1",
               "DE98ZZZ09999999999",
               "DE02120300000000202051"};
  d.hinweise = {"Es gelten unsere AGB.", "Zweiter Hinweis"};
  d.kurz = "Beratung";
  return d;
}

// Keys missing from the expected text, such as "oeffentlich", "register" or "mandat", are those
// written only when filled. Empty lists and the empty "skonto" record still appear.
TEST(DatenJson, LeererDatensatzHatAlleSchluesselInFesterReihenfolge) {
  const std::string beteiligter =
      R"({"name":"","zusatz":"","strasse":"","plz":"","ort":"","land":"","ustIdNr":"","steuernummer":"","email":"","telefon":""})";
  // Adjacent literals are joined before + is applied, so each + has a std::string on one side.
  // Splitting the text differently can leave two bare literals around a +, which does not compile.
  const std::string erwartet =
      R"({"dokumentart":"","nummer":"","datum":"","leistungsdatum":"","leistungBis":"","bezug":"","bezugDatum":"","waehrung":"",)"
      R"("verkaeufer":)" +
      beteiligter + R"(,"kaeufer":)" + beteiligter +
      R"(,"kundennummer":"","bestellnummer":"","auftrag":"","leitwegId":"","positionen":[],"nachlaesse":[],"steuern":[],)"
      R"("summen":{"positionen":"","nachlaesse":"","netto":"","steuer":"","brutto":"","gezahlt":"","zahlbetrag":""},)"
      R"("zahlung":{"iban":"","bic":"","kontoinhaber":"","faellig":"","bedingungen":"","lastschrift":false,)"
      R"("skonto":{"prozent":"","bis":"","betrag":"","zahlbetrag":""}},"hinweise":[],"kurz":""})";
  EXPECT_EQ(DatenText(Daten{}).value(), erwartet);
}

TEST(DatenJson, VollerDatensatzUeberstehtHinUndZurueckByteGenau) {
  Daten d = vollerDatensatz();
  std::string text = DatenText(d).value();
  auto gelesen = DatenAusText(text);
  // Must stop the test on failure, since the next lines dereference the result.
  ASSERT_TRUE(gelesen.has_value()) << gelesen.error().Text();
  EXPECT_EQ(*gelesen, d);
  // Equality of the records alone would not show a difference in formatting or key order, so the
  // text is compared as well.
  EXPECT_EQ(DatenText(*gelesen).value(), text);

  // Optional keys appear when filled, at their place in the order.
  Json j = ZuJson(d);
  // On this non-const object, operator[] inserts null for a missing key, so an absent key fails
  // the comparison instead of throwing.
  EXPECT_EQ(j["oeffentlich"], true);
  EXPECT_EQ(j["kaeuferreferenz"], "Ref 7");
  EXPECT_EQ(j["verkaeufer"]["register"], "HRB 4711, AG Köln");
  EXPECT_EQ(j["zahlung"]["abbuchungskonto"], "DE02120300000000202051");
  std::vector<std::string> schluessel;
  // The expected order is not alphabetical, so this also requires Json to keep insertion order,
  // which the default nlohmann object type does not.
  for (const auto& [k, v] : j["zahlung"].items()) schluessel.push_back(k);
  EXPECT_EQ(schluessel,
            (std::vector<std::string>{"iban", "bic", "kontoinhaber", "faellig", "bedingungen", "lastschrift", "skonto",
                                      "mandat", "glaeubigerId", "abbuchungskonto"}));
}

TEST(DatenJson, LeereListenUndFehlendeSchluessel) {
  // Null counts as absent for lists, for strings and for the whole document; each of these texts
  // must give the default record.
  for (std::string_view text : {R"({"positionen":null,"nachlaesse":null,"steuern":null,"hinweise":null})",
                                R"({"positionen":[],"nummer":null})", R"({})", "null"}) {
    auto d = DatenAusText(text);
    ASSERT_TRUE(d.has_value()) << text;
    EXPECT_EQ(*d, Daten{}) << text;
  }
  // Unknown keys are ignored; a partial sub-record keeps the rest empty.
  auto d = DatenAusText(R"({"neu":1,"zahlung":{"iban":"DE1"},"verkaeufer":{"plz":"1"}})");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->zahlung.iban, "DE1");
  EXPECT_FALSE(d->zahlung.lastschrift);
  EXPECT_EQ(d->verkaeufer.plz, "1");
}

TEST(DatenJson, FalscheTypenSindFehlerKeineAusnahmen) {
  // All but the last are well-formed JSON with a value of the wrong kind; "{" already fails in
  // parsing. Both kinds must come back as an error with the same prefix. An empty array is no
  // substitute for the "summen" object, although null is accepted for lists.
  for (std::string_view text :
       {R"({"nummer":42})", R"({"positionen":{}})", R"({"positionen":[1]})", R"({"oeffentlich":"ja"})",
        R"({"summen":[]})", R"({"hinweise":[1]})", "[]", R"({"zahlung":{"skonto":"2 %"}})", "{"}) {
    auto d = DatenAusText(text);
    ASSERT_FALSE(d.has_value()) << text;
    EXPECT_TRUE(d.error().Text().starts_with("rechnung: ")) << d.error().Text();
  }
  // Amounts are strings in this format, so even a plausible number is refused, and the message has
  // to name the nested key.
  auto d = DatenAusText(R"({"positionen":[{"netto":12.5}]})");
  ASSERT_FALSE(d.has_value());
  EXPECT_NE(d.error().Text().find("\"netto\""), std::string::npos) << d.error().Text();
}

// The stored record's numbers are read strictly: a page beyond the int range
// is refused naming its field, not taken as its lower 32 bits.
TEST(DatenJson, ZahlenAusserhalbDesBereichsSindFehler) {
  // 4294967297 is 2^32 + 1 and -4294967295 is -2^32 + 1: cut to 32 bits, both would pass as page
  // 1. 18446744073709551615 would turn into -1. 1.0 is refused because it is a floating-point
  // value in JSON, although it is whole.
  for (std::string_view text : {R"({"seite": 4294967297, "x": 1})", R"({"seite": -4294967295})",
                                R"({"seite": 1.0})", R"({"seite": 18446744073709551615})"}) {
    Box b;
    try {
      from_json(Json::parse(text), b);
      // Records the failure without leaving the loop, so the remaining texts are still tried.
      ADD_FAILURE() << text << " gelesen als Seite " << b.seite;
    } catch (const nlohmann::json::type_error& e) {
      EXPECT_NE(std::string(e.what()).find("rechnung: \"seite\" muss eine ganze Zahl"), std::string::npos) << e.what();
    }
  }
  Box b;
  // The largest 32-bit int is still accepted, and the keys that are not given do not cause an
  // error.
  from_json(Json::parse(R"({"seite": 2147483647, "x": 1.5})"), b);
  EXPECT_EQ(b.seite, 2147483647);
  EXPECT_EQ(b.x, 1.5);
}

TEST(BefundJson, FelderUndHilfeNurWennGefuellt) {
  // Without fields or help anchor, both keys disappear entirely instead of being written as [] or
  // "".
  EXPECT_EQ(ZuJson(Befund{"steuer_fehlt", "fehler", "Die Steueraufschlüsselung fehlt.", {}, ""}).dump(),
            R"({"code":"steuer_fehlt","stufe":"fehler","text":"Die Steueraufschlüsselung fehlt."})");
  Befund voll{"summe_netto", "fehler", "T", {"steuern", "summen.netto"}, "pflichtdaten#rechnen"};
  Json j = ZuJson(std::vector<Befund>{voll});
  EXPECT_EQ(
      j.dump(),
      R"([{"code":"summe_netto","stufe":"fehler","text":"T","felder":["steuern","summen.netto"],"hilfe":"pflichtdaten#rechnen"}])");
  EXPECT_EQ(BefundeAusJson(j).value(), std::vector<Befund>{voll});
  EXPECT_TRUE(BefundeAusJson(nullptr).value().empty());
}

TEST(FeldstatusJson, NurGueteUndQuelleWennSonstLeer) {
  // Page 0 stands for no page: like the empty note, the missing box and the false flags, it is not
  // written.
  EXPECT_EQ(ZuJson(Feldstatus{"fehlt", "text", "", 0, std::nullopt, false, false}).dump(),
            R"({"guete":"fehlt","quelle":"text"})");
  Feldstatusse felder;
  felder["summen.brutto"] = {"sicher", "xml", "", 0, std::nullopt, true, false};
  // Inserted after "summen.brutto" but expected before it: the output is sorted by path, not by
  // insertion.
  felder["kaeufer.anschrift"] = {
      "wahrscheinlich", "manuell", "Von Hand.", 2, Box{2, 10.5, 20, 100.25, 12}, false, true};
  Json j = ZuJson(felder);
  // The coordinates are floating-point, so 20 is written as 20.0, while the page stays an integer.
  EXPECT_EQ(j.dump(),
            R"({"kaeufer.anschrift":{"guete":"wahrscheinlich","quelle":"manuell","hinweis":"Von Hand.","seite":2,)"
            R"("box":{"seite":2,"x":10.5,"y":20.0,"b":100.25,"h":12.0},"bestaetigt":true},)"
            R"("summen.brutto":{"guete":"sicher","quelle":"xml","kritisch":true}})");
  EXPECT_EQ(FeldstatusseAusJson(j).value(), felder);
  EXPECT_TRUE(FeldstatusseAusJson(nullptr).value().empty());
  EXPECT_FALSE(FeldstatusseAusJson(Json::parse(R"({"x":{"seite":"1"}})")).has_value());
}

TEST(Feldpfade, StatusSchluessel) {
  struct Fall {
    std::string_view pfad, schluessel;
  };
  // Lines and tax entries have a status per index, so "positionen.2.menge" is cut to
  // "positionen.2". Allowances share one status for the whole list, and address parts are merged
  // into "anschrift", but the name keeps its own. The address rule needs exactly two segments:
  // "kaeufer.plz.x" stays as it is.
  for (const Fall& f : std::vector<Fall>{
           {"nummer", "nummer"},
           {"positionen", "positionen"},
           {"positionen.2.menge", "positionen.2"},
           {"positionen.2", "positionen.2"},
           {"steuern.0.betrag", "steuern.0"},
           {"nachlaesse", "nachlaesse"},
           {"nachlaesse.1.grund", "nachlaesse"},
           {"kaeufer.plz", "kaeufer.anschrift"},
           {"verkaeufer.zusatz", "verkaeufer.anschrift"},
           {"verkaeufer.land", "verkaeufer.anschrift"},
           {"verkaeufer.name", "verkaeufer.name"},
           {"kaeufer.plz.x", "kaeufer.plz.x"},
           {"zahlung.skonto", "zahlung.skonto"},
           {"zahlung.skonto.bis", "zahlung.skonto"},
           {"zahlung.iban", "zahlung.iban"},
           {"summen.brutto", "summen.brutto"},
       }) {
    EXPECT_EQ(StatusSchluessel(f.pfad), f.schluessel) << f.pfad;
  }
}

TEST(Feldpfade, IstKritisch) {
  // Tax entries count with or without a field after the index; the other paths must match exactly,
  // as "nummer.x" below shows.
  for (std::string_view p : {"nummer", "datum", "summen.netto", "summen.steuer", "summen.brutto", "summen.zahlbetrag",
                             "zahlung.iban", "steuern.0.betrag", "steuern.3"}) {
    EXPECT_TRUE(IstKritisch(p)) << p;
  }
  // "steuern." lacks an index and "steuern" is the bare list, so neither is critical.
  for (std::string_view p :
       {"steuern.", "steuern", "summen.positionen", "zahlung.bic", "nummer.x", "", "positionen.0"}) {
    EXPECT_FALSE(IstKritisch(p)) << p;
  }
}

}  // namespace
}  // namespace zelto::rechnung

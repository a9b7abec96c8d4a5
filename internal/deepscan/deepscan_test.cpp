/*
 * Tests the way of a document through Deep Scan: layout text and redaction, the blacked-out page
 * image, the reading of the answer, the choice of stages and the exchange with the relay. Small
 * builders make page models from plain strings, and TextAufbereiten turns them into the text that
 * the image and relay tests use. In the relay tests a script sets the answers, a call through
 * `dienst` runs against them, and the result and the recorded requests are compared. Parts that
 * need Python skip when it cannot be used.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "internal/deepscan/deepscan.h"
#include "internal/deepscan/testrelais.h"

namespace zelto::deepscan {
namespace {

// Position, width and text of one part; zeile copies them into the page model, so that tests can
// write parts as short lists.
struct T {
  double x, b;
  std::string text;
};
erkennung::Zeile zeile(double y, std::vector<T> teile) {
  erkennung::Zeile z;
  z.Y = y;
  // The rows of the boxes expected in the image test depend on this height.
  z.H = 10;
  for (auto& t : teile) z.Teile.push_back({t.x, t.b, t.text, std::nullopt});
  return z;
}
erkennung::Seite seite(std::vector<erkennung::Zeile> zeilen) {
  erkennung::Seite s;
  s.Nr = 1;
  s.Breite = 200;
  s.Hoehe = 100;
  s.Zeilen = std::move(zeilen);
  return s;
}
// A page of the given lines, each a part at the left edge.
erkennung::Seite textseite(const std::vector<std::string>& zeilen) {
  std::vector<erkennung::Zeile> z;
  double y = 10;
  // `y` grows before it is used, so the first line stands at 22 and the next at 34.
  for (const auto& t : zeilen) z.push_back(zeile(y += 12, {{0, 50, t}}));
  return seite(std::move(z));
}
// With 59 bytes this line alone passes the minimum of 50, so tests can add short lines without
// being refused.
const std::string Fuell = "Rechnung Nr. 4711 vom 01.02.2026 über Leistungen im Januar";

TEST(Zeilentext, SpaltenUndMindesttext) {
  // At 4.5 points a column, 6.75 is 1.5 and rounds to column 2, while 2.25 is 0.5 and rounds to
  // column 1. "cd" belongs further left than "ab" but comes later in the list, so it follows after
  // one blank instead of being sorted.
  auto s = seite({zeile(10, {{6.75, 5, "ab"}, {2.25, 5, "cd"}}), zeile(20, {{2.25, 5, "x"}})});
  size_t bytes = 0;
  EXPECT_EQ(zeilentext({s}, &bytes), "=== Seite 1 ===\n  ab cd\n x\n");
  // Only the texts count, "ab", "cd" and "x"; heading, indentation and line feeds do not.
  EXPECT_EQ(bytes, 5u);
  // A part of blanks is trimmed to nothing and adds no bytes.
  auto blank = seite({zeile(10, {{0, 5, "   "}})});
  zeilentext({blank}, &bytes);
  EXPECT_EQ(bytes, 0u);
  // 49 bytes are refused, 50 pass.
  auto kurz = TextAufbereiten({textseite({std::string(49, 'a')})});
  ASSERT_FALSE(kurz);
  EXPECT_TRUE(kurz.error().Text().starts_with("Der Beleg enthält (fast) keinen Text"));
  EXPECT_TRUE(TextAufbereiten({textseite({std::string(50, 'a')})}));
}

TEST(Zeilentext, GrossKlein) {
  // True needs a capital followed by small letters: a single letter, a second capital or a small
  // start fails. "Ärger" shows that the first letter may take two bytes.
  for (auto [w, erwartet] : std::vector<std::pair<std::string, bool>>{
           {"Anna", true}, {"Ärger", true}, {"A", false}, {"anna", false}, {"AnNa", false}, {"ANNA", false}})
    EXPECT_EQ(grossKlein(w), erwartet) << w;
}

Text aufbereitet(const std::vector<std::string>& zeilen) {
  auto t = TextAufbereiten({textseite(zeilen)});
  // A failure is recorded here and an empty Text returned, so the calling test runs on and its own
  // checks fail as well.
  EXPECT_TRUE(t) << (t ? "" : t.error().Text());
  return t ? *t : Text{};
}

// Each case looks for substrings in the finished text: those in `enthalten` must occur, those in
// `fehlen` must not. This pins the numbering of the placeholders without fixing the whole layout.
TEST(Ersetzen, PersonenNamenUndMuster) {
  struct Fall {
    std::vector<std::string> zeilen;
    std::vector<std::string> enthalten, fehlen;
  };
  std::vector<Fall> faelle = {
      // The person after a salutation wins over its words; "Berg" alone gets a
      // numbered name, "Anna" finds nothing left and uses no number.
      {{Fuell, "Frau Anna Berg", "z. Hd. Anna  Berg", "Gruß Berg"},
       {"Frau [PERSON_1]", "z. Hd. [PERSON_1]", "Gruß [NAME_1]"},
       {"Anna", "Berg", "NAME_2"}},
      // A second pass catches neighbours with one separator.
      {{Fuell, "Frau Anna", "Anna,Anna"}, {"[PERSON_1],[PERSON_1]"}, {"Anna"}},
      // Two IBANs, the longer first.
      {{Fuell, "IBAN DE89 3704 0044 0532 0130 00", "IBAN AT61 1904 3002 3457 3201"},
       {"IBAN [IBAN_1]\nIBAN [IBAN_2]"},
       {"DE89", "AT61"}},
      // A telephone number after a blank is taken; ten digits after a dot are not.
      {{Fuell, "Tel. +49 391 1234567", "Summe 1.1234567890"}, {"Tel. [TELEFON_1]", "1.1234567890"}, {"+49"}},
      // An organisation yields no name words.
      {{Fuell, "Herrn Meier GmbH"}, {}, {"NAME_1"}},
      {{Fuell, "Mail anna@example.org, www.example.org", "USt-IdNr. DE123456789", "Markt 12/345/67890",
        "Lindenstraße 12a"},
       {"Mail [EMAIL_1], [WEB_1]", "[STEUERNR_1]", "[ANSCHRIFT_1]"},
       {"example", "123456789", "Lindenstraße"}},
  };
  for (const auto& f : faelle) {
    auto t = aufbereitet(f.zeilen);
    for (const auto& e : f.enthalten) EXPECT_NE(t.text.find(e), std::string::npos) << e << "\n" << t.text;
    for (const auto& e : f.fehlen) EXPECT_EQ(t.text.find(e), std::string::npos) << e << "\n" << t.text;
    // There is one pattern for each replacement; the image is blacked out with these patterns.
    EXPECT_EQ(t.muster.size(), t.ersetzungen.size());
  }
}

TEST(Ersetzen, ErsetzungenUndZurueck) {
  auto t = aufbereitet({Fuell, "Frau Anna Berg", "Anna Berg", "Au"});
  ASSERT_FALSE(t.ersetzungen.empty());
  EXPECT_EQ(t.ersetzungen[0].platzhalter, "[PERSON_1]");
  EXPECT_EQ(t.ersetzungen[0].original, "Anna Berg");
  EXPECT_EQ(t.ersetzungen[0].anzahl, 1);  // the line feed between them is taken once
  // The short line "Au" must come through unchanged.
  EXPECT_NE(t.text.find("\nAu\n"), std::string::npos);
  // Added by hand to test the escaping: the value holds quotes and a backslash, which must come
  // back escaped, or the answer would no longer be valid JSON.
  t.ersetzungen.push_back({"[KAEUFER_NAME]", "Bau \"Nord\"\\", "KAEUFER_NAME", 1});
  EXPECT_EQ(t.Zurueck(R"({"a":"[PERSON_1] / [KAEUFER_NAME]"})"), R"({"a":"Anna Berg / Bau \"Nord\"\\"})");
}

// A 16-bit grey PNG, white.
std::string weissesPng(int breite, int hoehe) {
  png_image b{};
  b.version = PNG_IMAGE_VERSION;
  b.width = static_cast<png_uint_32>(breite);
  b.height = static_cast<png_uint_32>(hoehe);
  // The linear format makes libpng write 16 bits per channel, so the test also covers page images
  // that are not 8-bit colour.
  b.format = PNG_FORMAT_LINEAR_Y;
  std::vector<png_uint_16> px(static_cast<size_t>(breite * hoehe), 65535);
  png_alloc_size_t n = 0;
  // The first call just measures; the second writes into the buffer and sets `n` to the bytes
  // used.
  png_image_write_get_memory_size(b, n, 0, px.data(), 0, nullptr);
  std::string aus(n, '\0');
  png_image_write_to_memory(&b, aus.data(), &n, 0, px.data(), 0, nullptr);
  aus.resize(n);
  return aus;
}

TEST(Bild, SchwaerztPersonenUndLaesstVerkaeuferdaten) {
  // "Frau", "Anna" and "Berg" are separate parts, so the person's name has to be recognised across
  // parts and covered as a whole. The IBAN line stands for data that stays readable.
  auto s = seite({zeile(20, {{10, 40, Fuell}}), zeile(40, {{10, 18, "Frau"}, {30, 18, "Anna"}, {50, 18, "Berg"}}),
                  zeile(60, {{10, 150, "IBAN DE89 3704 0044 0532 0130 00"}}),
                  zeile(80, {{10, 30, "Tel."}, {50, 60, "+49 391 1234567"}})});
  // A page of A4 proportions: the telephone line stands in its body, not in
  // the foot, where a number would be read as the seller's own.
  s.Hoehe = 283;
  auto t = TextAufbereiten({s});
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->BildSchwaerzen(weissesPng(400, 200), s));
  // One box for the person and one for the telephone number; the IBAN and "Tel." add none.
  EXPECT_EQ(t->geschwaerzt, 2);
  EXPECT_FALSE(t->BildSchwaerzen("kein png", s));
  auto ohneBreite = s;
  ohneBreite.Breite = 0;
  auto f = t->BildSchwaerzen(weissesPng(4, 4), ohneBreite);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().Text(), "Seitenbreite unbekannt");
  // Neither failed call may change the earlier result: the count stays at 2, and the image written
  // out below is still the one from the successful call.
  EXPECT_EQ(t->geschwaerzt, 2);

  // Read back independently: the grey lies exactly in the computed boxes.
  // Line 2 (Y 40, H 10, s 2): one box from x 10 to 68, columns 14..142,
  // rows 58..87; line 4: the number only, columns 94..226, rows 138..167.
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil fehlt";
  auto pfad = std::filesystem::temp_directory_path() / "zelto-deepscan-bild.png";
  // The temporary stream closes at the end of the statement, so the file is complete before Python
  // opens it; the script is written the same way.
  std::ofstream(pfad, std::ios::binary) << t->bild;
  // Compares all pixels in both directions: grey outside a box is as wrong as another colour
  // inside. The upper bounds are exclusive, so columns 14..142 appear as 14 and 143. At scale 2
  // the name runs from 20 to 136, and 6 pixels on either side give 14 and 142.
  std::string py = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGBA')
w, h = im.size
boxen = [(14, 143, 58, 88), (94, 227, 138, 168)]
fehler = 0
for y in range(h):
    for x in range(w):
        drin = any(a <= x < b and c <= y < d for a, b, c, d in boxen)
        if (im.getpixel((x, y)) == (0x55, 0x55, 0x55, 255)) != drin:
            print('falsch', x, y, im.getpixel((x, y))); fehler = 1
sys.exit(fehler)
)";
  std::ofstream(pfad.string() + ".py") << py;
  EXPECT_EQ(std::system(("/usr/bin/python3 " + pfad.string() + ".py " + pfad.string()).c_str()), 0);
  std::filesystem::remove(pfad);
  std::filesystem::remove(pfad.string() + ".py");
}

// ---- Answer evaluation

TEST(Auswerten, Formen) {
  rechnung::Daten lokal;
  lokal.verkaeufer.ustIdNr = "DE123456789";
  // One answer that needs many repairs at once: prose in front, two objects joined by a comma, a
  // position as an array with five cells, a common tax rate and towns with the postcode in front.
  // The second object has two invoice keys but nothing better inside, so it is not unwrapped.
  auto a = Auswerten(R"(Hier die Daten: {"nummer":"1","positionen":[["1","Tee","2.500","kg","1.234,50"]],
    "standard":{"steuersatz":19},"verkaeufer":{"ort":"39104 Magdeburg"},"kaeufer":{"ort":"1234 Wien"},
    "summen":{"netto":"12","brutto":"x"}},
    {"nummer":"2","positionen":[{"beschreibung":"Zucker"}],"anmerkungen":"zwei"})",
                     lokal, true);
  ASSERT_TRUE(a) << a.error().Text();
  const auto& d = a->daten;
  // The number comes from the first object; the "2" of the second is dropped, although its
  // position is added.
  EXPECT_EQ(d.nummer, "1");
  ASSERT_EQ(d.positionen.size(), 2u);
  // The point is a decimal point here, not a thousands separator, or the quantity would be 2500.
  EXPECT_EQ(d.positionen[0].menge, "2.5");
  EXPECT_EQ(d.positionen[0].einzelpreis, "1234.50");
  EXPECT_EQ(d.positionen[0].netto, "");
  EXPECT_EQ(d.positionen[0].steuersatz, "19");
  EXPECT_EQ(d.positionen[1].beschreibung, "Zucker");
  EXPECT_EQ(d.summen.netto, "12.00");
  // An amount that cannot be read stays as it is and is left to the check.
  EXPECT_EQ(d.summen.brutto, "x");
  EXPECT_EQ(d.summen.gezahlt, "0.00");
  EXPECT_EQ(d.verkaeufer.plz, "39104");
  EXPECT_EQ(d.verkaeufer.ort, "Magdeburg");
  EXPECT_EQ(d.kaeufer.plz, "1234");
  EXPECT_EQ(d.verkaeufer.ustIdNr, "DE123456789");
  // The merge note is put in front of the remark first and the fill note in front of that, so the
  // later repair stands first. Only the VAT id is named, because `lokal` holds nothing else.
  EXPECT_EQ(a->anmerkungen,
            "[Zelto: aus lokaler Erkennung ergänzt: Verkäufer USt-IdNr.] "
            "[Zelto: Antwort bestand aus 2 JSON-Objekten, zusammengeführt.] zwei");
  EXPECT_GT(a->fehler, 0);
}

TEST(Auswerten, VerpacktUndFehler) {
  // The inner object has two invoice keys and the top none, so it is unwrapped, and the remark of
  // the wrapper moves along behind the note.
  auto v = Auswerten(R"({"rechnung":{"nummer":"7","datum":"2026-01-01"},"anmerkungen":"ok"})", {}, false);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->daten.nummer, "7");
  EXPECT_EQ(v->anmerkungen, "[Zelto: Daten waren in der Antwort verpackt.] ok");
  EXPECT_TRUE(v->daten.positionen.empty());
  // Three invoice keys at the top level are never unwrapped.
  auto drei = Auswerten(R"({"nummer":"1","datum":"x","summen":{},"x":{"nummer":"2","datum":"y","kaeufer":{},"summen":{}}})", {}, false);
  ASSERT_TRUE(drei);
  EXPECT_EQ(drei->daten.nummer, "1");

  struct Fall {
    std::string antwort, fehler;
  };
  // Just the start of the message is compared, since the parser's or reader's own text may follow.
  // The number 5 is valid JSON of the wrong type, so those errors name the part; the object that
  // breaks off fails in the parser, before parts are counted.
  for (const auto& f : std::vector<Fall>{
           {"  ", "Antwort ist kein gültiges JSON: leere Antwort"},
           {"nichts", "Antwort ist kein gültiges JSON: kein JSON-Objekt in der Antwort (Anfang: \"nichts\")"},
           {R"({"nummer":5})", "Antwort ist kein gültiges JSON (Teil 1 von 1): "},
           {R"({"nummer":"1"} {"nummer":5})", "Antwort ist kein gültiges JSON (Teil 2 von 2): "},
           {R"({"nummer":)", "Antwort ist kein gültiges JSON: "},
       }) {
    auto a = Auswerten(f.antwort, {}, false);
    ASSERT_FALSE(a) << f.antwort;
    EXPECT_TRUE(a.error().Text().starts_with(f.fehler)) << a.error().Text();
  }
}

TEST(Stufen, WahlUndBrauchbar) {
  // Two pages and 11999 bytes still get two stages; a third page or the 12000th byte leads
  // straight to the large model.
  EXPECT_EQ(StufenFuer("auto", 2, 11999).size(), 2u);
  EXPECT_EQ(StufenFuer("auto", 3, 10), std::vector<std::string>{std::string(ModellGross)});
  EXPECT_EQ(StufenFuer("auto", 1, 12000).size(), 1u);

  // The least that counts as usable: one position and a gross total. The cases below add doubts or
  // errors to a copy of it.
  Auswertung gut;
  gut.daten.positionen.push_back({});
  gut.daten.summen.brutto = "1.00";
  struct Fall {
    std::vector<std::string> unsicher;
    int fehler;
    std::string grund;
  };
  // Doubt about the IBAN alone is tolerated, doubt about the gross total is not. The field is
  // recognised despite its capitals and quoted in the reason as the AI wrote it.
  for (const auto& f : std::vector<Fall>{{{"zahlung.iban"}, 0, ""},
                                         {{"zahlung.iban", "Summen.Brutto"}, 0, "KI unsicher bei Summen.Brutto"},
                                         {{}, 2, "2 Prüffehler"}}) {
    auto a = gut;
    a.unsicher = f.unsicher;
    a.fehler = f.fehler;
    // The reason is empty exactly when the result is usable, so one string describes both halves
    // of the pair.
    EXPECT_EQ(Brauchbar(nullptr, a), std::make_pair(f.grund.empty(), f.grund));
  }
  EXPECT_EQ(Brauchbar(nullptr, Auswertung{}).second, "keine Positionen");
  // The error of a stage decides even when the evaluation beside it is good.
  Fehler f("weg");
  EXPECT_EQ(Brauchbar(&f, gut).second, "weg");
}

// ---- Relay

Json ok(const std::string& auftrag, int rest) {
  return {{"status", 200}, {"body", {{"ok", true}, {"auftrag", auftrag}, {"rest", rest}, {"frei", 5}}}};
}
// A finished job with fixed token counts, 10 in and 3 out, so that sums over several stages can be
// predicted.
Json fertig(const std::string& text, const std::string& stop = "end_turn") {
  return {{"status", 200},
          {"body",
           {{"ok", true},
            {"status", "fertig"},
            {"antwort", {{"text", text}, {"stop_reason", stop}, {"eingabe", 10}, {"ausgabe", 3}, {"modell", "m"}}}}}};
}
Json fehl(int status, const std::string& fehler) {
  return {{"status", status}, {"body", {{"ok", false}, {"fehler", fehler}}}};
}

class RelaisTest : public ::testing::Test {
 protected:
  // Starts a relay with the script and points `dienst` at it; null when it does not start, which
  // the tests take as the sign to skip. The relay has to outlive the calls made through `dienst`.
  std::unique_ptr<test::Relais> starten(const Json& skript) {
    auto r = test::Relais::Starten(skript, ZELTO_QUELLE);
    if (!r) return nullptr;
    // The extra slash at the end must not turn up doubled in the request path.
    dienst.basis = r->Basis() + "/";
    // The blank and the "&" test the encoding: the query must carry inst+1%262.
    dienst.installation = "inst 1&2";
    dienst.version = "entwicklung";
    // Short, so that several polls take milliseconds instead of the 3 s default.
    dienst.intervall = std::chrono::milliseconds(5);
    return r;
  }
  Dienst dienst;
};

TEST_F(RelaisTest, ZweiStufenMitFolge) {
  auto t = aufbereitet({Fuell, "Frau Anna Berg", "Tel. +49 391 1234567"});
  // Neither stage gets any positions. The first is therefore judged unusable and the large model
  // follows; as there is no further stage, the run still succeeds with the second result.
  auto r = starten({{"auftrag", {ok("A1", 4), ok("A2", 3)}},
                    {"abholen", {{{"status", 200}, {"body", {{"ok", true}, {"status", "laeuft"}}}},
                                 fertig(R"({"kaeufer":{"name":"[PERSON_1]"}})")}}});
  if (!r) GTEST_SKIP() << "python3 fehlt";
  std::vector<Meldung> meldungen;
  auto e = dienst.Durchfuehren(online::OhneFrist(), t, [&](const Meldung& m) { meldungen.push_back(m); });
  ASSERT_TRUE(e) << e.error().Text();
  ASSERT_EQ(e->stufen.size(), 2u);
  EXPECT_EQ(e->stufen[0].ergebnis, "unbrauchbar: keine Positionen");
  EXPECT_EQ(e->modell, ModellGross);
  // The allowance comes from the later job, 3 and not 4, while the token counts are summed: 2
  // times 10 gives 20.
  EXPECT_EQ(e->rest, 3);
  EXPECT_EQ(e->eingabe, 20);
  EXPECT_EQ(e->auswertung.daten.kaeufer.name, "Anna Berg");
  bool unsicher = false;
  for (const auto& m : meldungen) unsicher |= m.text == "Ergebnis unsicher (keine Positionen) – genauere Auswertung";
  EXPECT_TRUE(unsicher);

  auto anfragen = r->Anfragen();
  std::vector<Json> posts;
  for (const auto& a : anfragen) {
    // No request may hold an original value. The dump covers path, headers and body, and these
    // values need no JSON escaping, so a plain search would find them.
    for (const auto& ers : t.ersetzungen) EXPECT_EQ(a.dump().find(ers.original), std::string::npos) << ers.original;
    EXPECT_EQ(a["kopf"]["User-Agent"], "Zelto/entwicklung");
    EXPECT_EQ(a["kopf"]["Content-Type"], "application/json");
    if (a["methode"] == "POST") posts.push_back(Json::parse(a["rumpf"].get<std::string>()));
    else EXPECT_TRUE(a["pfad"].get<std::string>().starts_with("/api/deepscan.php?installation=inst+1%262&auftrag=A"));
  }
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0]["modell"], "haiku");
  EXPECT_EQ(posts[0]["folge"], "");
  EXPECT_EQ(posts[1]["modell"], "sonnet");
  // The second job names the first as its predecessor; the first sends an empty string.
  EXPECT_EQ(posts[1]["folge"], "A1");
}

TEST_F(RelaisTest, AntwortZuordnung) {
  auto r = starten(Json::object());
  if (!r) GTEST_SKIP() << "python3 fehlt";
  struct Fall {
    Json antwort;
    std::string text;
    bool kontingent, nichtVerfuegbar;
  };
  // A used-up allowance is recognised by status 402 or by the word "kontingent" under status 200.
  // The texts of 503 and 429 reach the user unchanged, 500 gets a prefix, and a body that is not
  // JSON gives a general message.
  for (const auto& f : std::vector<Fall>{
           {fehl(402, "x"), "Die kostenlosen Deep Scans für diesen Monat sind aufgebraucht.", true, false},
           {fehl(200, "kontingent"), "Die kostenlosen Deep Scans für diesen Monat sind aufgebraucht.", true, false},
           {fehl(503, "Wartung bis 12 Uhr"), "Wartung bis 12 Uhr", false, true},
           {fehl(429, "Zu viele Anfragen"), "Zu viele Anfragen", false, false},
           {{{"status", 502}, {"roh", "<html>"}}, "Deep-Scan-Dienst: unerwartete Antwort (HTTP 502)", false, false},
           {fehl(500, "kaputt"), "Deep-Scan-Dienst: HTTP 500 kaputt", false, false},
       }) {
    // The same answer is set for the balance and for the job, because both calls must map it to
    // the same error.
    r->Skript({{"stand", {f.antwort}}, {"auftrag", {f.antwort}}});
    auto s = dienst.StandAbrufen(online::OhneFrist());
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().Text(), f.text);
    EXPECT_EQ(s.error().Ist(ErrKontingent), f.kontingent);
    EXPECT_EQ(IstNichtVerfuegbar(s.error()), f.nichtVerfuegbar);
    Scanergebnis teil;
    auto e = dienst.Durchfuehren(online::OhneFrist(), aufbereitet({Fuell}), nullptr, &teil);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().Text(), f.text);
    // The job was refused, so no stage was begun that could be recorded.
    EXPECT_TRUE(teil.stufen.empty());
  }
  r->Skript({{"stand", {{{"status", 200}, {"body", {{"ok", true}, {"rest", 2}, {"frei", 5}, {"neu_ab", "2027-01-01"}}}}}}});
  auto s = dienst.StandAbrufen(online::OhneFrist());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->rest, 2);
  EXPECT_EQ(s->neuAb, "2027-01-01");
}

TEST_F(RelaisTest, AbholenUndStopGruende) {
  auto r = starten(Json::object());
  if (!r) GTEST_SKIP() << "python3 fehlt";
  // One large stage: three pages.
  auto t = aufbereitet({Fuell});
  t.seiten = 3;
  auto laeuft = Json{{"status", 200}, {"body", {{"ok", true}, {"status", "laeuft"}}}};
  // Counts the fetches of a job by their query parameter, so that the cases can check how often
  // the relay was asked.
  auto polls = [&] {
    int n = 0;
    for (const auto& a : r->Anfragen()) n += a["pfad"].get<std::string>().find("auftrag=") != std::string::npos;
    return n;
  };
  struct Fall {
    std::vector<Json> abholen;
    std::string fehler;  // empty: success
    int abrufe;
  };
  auto f500 = fehl(500, "x");
  // Four server errors in a row are endured: with the running state and the result that makes six
  // fetches. The fifth in a row ends the run, and a 404 ends it at once. An empty object as the
  // answer is still a success here, because this run has one stage.
  for (const auto& f : std::vector<Fall>{
           {{f500, f500, f500, f500, laeuft, fertig("{}")}, "", 6},
           {{f500, f500, f500, f500, f500, fertig("{}")}, "Deep-Scan-Dienst: HTTP 500 x", 5},
           {{fehl(404, "unbekannt"), fertig("{}")}, "Deep-Scan-Dienst: HTTP 404 unbekannt", 1},
           {{fertig("{}", "max_tokens")}, "Antwort abgeschnitten – Beleg zu umfangreich für einen Durchgang", 1},
           {{fertig("{}", "refusal")}, "Die Anfrage wurde von der KI abgelehnt", 1},
           {{fertig(" ", "end_turn")}, "Deep Scan lieferte keinen Text (end_turn)", 1},
           {{{{"status", 200}, {"body", {{"ok", true}, {"status", "fehler"}, {"fehler", "KI weg"}}}}}, "KI weg", 1},
       }) {
    // A fresh relay for each case starts the count at zero. It is swapped into `r`, which `polls`
    // reads by reference, and the old relay is closed after that.
    auto r2 = starten({{"auftrag", {ok("A", 1)}}, {"abholen", f.abholen}});
    r.swap(r2);
    r2.reset();
    auto e = dienst.Durchfuehren(online::OhneFrist(), t, nullptr);
    if (f.fehler.empty()) EXPECT_TRUE(e) << e.error().Text();
    else {
      ASSERT_FALSE(e);
      EXPECT_EQ(e.error().Text(), f.fehler);
    }
    EXPECT_EQ(polls(), f.abrufe) << f.fehler;
  }
  // The deadline of polling one job.
  auto r3 = starten({{"auftrag", {ok("A", 1)}}, {"abholen", {laeuft}}});
  // With a poll every 5 ms and a job that keeps running, the limit of 30 ms is what ends the run.
  dienst.hoechstens = std::chrono::milliseconds(30);
  auto e = dienst.Durchfuehren(online::OhneFrist(), t, nullptr);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().Text(), "Deep Scan: Zeitüberschreitung – bitte später erneut versuchen");
}

}  // namespace
}  // namespace zelto::deepscan

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "internal/basis/format.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"

namespace zelto::pdfa {
namespace {

using pdfwerk::test::EineSeite;
using Liste = std::vector<std::string>;

// Reads the sample invoice from the source tree, whose root the build passes in as ZELTO_QUELLE. A
// file that cannot be opened yields an empty string and no error at this point.
std::string xml() {
  std::ifstream ein(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml", std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

// Deliberately without /F: the flags count as 0, so the link needs the adjustment and ends at 0 |
// 4 = 4.
const std::string kLink =
    "<< /Type /Annot /Subtype /Link /Rect [100 100 200 120] /Border [0 0 0] /A << /S /URI /URI (https://example.org) >> >>";
// Reasons are kept sorted, and "J" (0x4A) sorts before "a" (0x61) in byte order, so lists holding
// both texts expect kJS before kAA.
const std::string kJS = "Die Datei enthält JavaScript.";
const std::string kAA = "Die Datei enthält automatische Aktionen.";

// An empty script name tree is enough for the preflight to give the JavaScript reason, and that
// reason alone.
std::string mitJS() { return EineSeite({.katalogZusatz = "/Names << /JavaScript << /Names [] >> >>"}); }

TEST(Einrichten, TauglichesOriginal) {
  std::string pdf = EineSeite({});
  Einrichtung e = Einrichten(pdf, xml(), "EN 16931", "Rechnung RE-2026-0107");
  ASSERT_FALSE(e.fehler) << e.fehler->Text();
  EXPECT_TRUE(e.pruefung.Tauglich);
  EXPECT_FALSE(e.pruefung.Repariert);
  // The set-up runs its preflight on the document it has already parsed and collects the
  // dictionaries to adjust on the way; its record must still equal that of a separate Vorpruefen.
  EXPECT_EQ(ZuJson(e.pruefung), ZuJson(Vorpruefen(pdf)));
  pdfwerk::test::HybridAusgeben("einrichten_einfach", e.pdf, xml());
  auto q = pdfwerk::Lesen(e.pdf);
  auto info = (*q)->getTrailer().getKey("/Info");
  EXPECT_EQ(pdfwerk::TextLesen(info.getKey("/Title")), "Rechnung RE-2026-0107");
  // Einrichten passes an empty identification, which skips kennungSetzenIn, so neither key may
  // appear.
  EXPECT_FALSE(info.hasKey("/Creator"));
  EXPECT_FALSE(info.hasKey("/Keywords"));
}

TEST(Einrichten, VerweiseWerdenDruckbar) {
  // Extra objects given in `weitere` are numbered from 5, so "5 0 R" refers to the link.
  Einrichtung e = Einrichten(EineSeite({.seitenZusatz = "/Annots [5 0 R]", .weitere = {kLink}}), xml(), "EN 16931", "");
  ASSERT_FALSE(e.fehler) << e.fehler->Text();
  EXPECT_EQ(e.pruefung.Anpassungen, Liste{"Anmerkungen (z. B. Verweise) werden als druckbar gekennzeichnet."});
  pdfwerk::test::HybridAusgeben("einrichten_verweis", e.pdf, xml());
  auto q = pdfwerk::Lesen(e.pdf);
  auto seite = (*q)->getAllPages().at(0);
  auto annots = seite.getKey("/Annots");
  ASSERT_EQ(annots.getArrayNItems(), 1);
  EXPECT_EQ(annots.getArrayItem(0).getKey("/F").getIntValue(), 4);

  // The adjustment on its own keeps other flags.
  auto angepasst = detail::anpassen(EineSeite(
      {.seitenZusatz = "/Annots [5 0 R 6 0 R]",
       .weitere = {"<< /Subtype /Text /Rect [0 0 1 1] /F 16 /AP << >> >>", "<< /Type /Annot /Subtype /Popup /Rect [0 0 1 1] >>"}}));
  ASSERT_TRUE(angepasst);
  auto a = pdfwerk::Lesen(*angepasst);
  auto seite2 = (*a)->getAllPages().at(0);
  auto liste = seite2.getKey("/Annots");
  // 16 | 4 = 20. The dictionary has no /Type and counts as an annotation through its /Subtype and
  // /Rect.
  EXPECT_EQ(liste.getArrayItem(0).getKey("/F").getIntValue(), 20);
  // Popups are exempt from the print flag, so no /F may be added.
  EXPECT_FALSE(liste.getArrayItem(1).hasKey("/F"));
}

// Annotations and actions written directly inside the page or the catalog
// are judged and adjusted like those stored on their own.
TEST(Einrichten, DirekteWoerterbuecher) {
  Einrichtung e = Einrichten(
      EineSeite({.seitenZusatz = "/Annots [<< /Type /Annot /Subtype /Link /Rect [100 100 200 120] /Border [0 0 0] "
                                 "/A << /S /URI /URI (https://example.org) >> >>]"}),
      xml(), "EN 16931", "");
  ASSERT_FALSE(e.fehler) << e.fehler->Text();
  pdfwerk::test::HybridAusgeben("einrichten_verweis_direkt", e.pdf, xml());
  auto q = pdfwerk::Lesen(e.pdf);
  QPDFObjectHandle seite = (*q)->getAllPages().at(0);
  EXPECT_EQ(seite.getKey("/Annots").getArrayItem(0).getKey("/F").getIntValue(), 4);

  // The first case is a script run directly on opening. In the second, /OpenAction is only a page
  // destination, and the script sits several levels deep in a form field's /AA, reachable only by
  // descending into nested dictionaries.
  for (std::string zusatz : {"/OpenAction << /S /JavaScript /JS (app.alert(1)) >>",
                             "/OpenAction [3 0 R /Fit] /AcroForm << /Fields [<< /FT /Tx /T (a) /AA << /K << /S /JavaScript /JS (1) >> >> >>] >>"}) {
    Einrichtung js = Einrichten(EineSeite({.katalogZusatz = zusatz}), xml(), "EN 16931", "");
    ASSERT_TRUE(js.fehler) << zusatz;
    EXPECT_TRUE(js.fehler->Ist(ErrNichtEinrichtbar)) << zusatz;
    // Searches for the one reason instead of comparing the list, since automatic actions may add a
    // reason of their own.
    EXPECT_NE(std::find(js.pruefung.Gruende.begin(), js.pruefung.Gruende.end(), kJS), js.pruefung.Gruende.end()) << zusatz;
  }
}

// A long original: every page's own link written inside the page, one
// shared resource dictionary.
TEST(Einrichten, VieleSeiten) {
  const int n = 120;
  // Entry k becomes object k + 1: catalog 1, page tree 2, shared resources 3. The page tree stays
  // empty until the loop has gathered its /Kids.
  std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>", "", "<< /ExtGState << /G0 << /Type /ExtGState /CA 1 >> >> >>"};
  std::string kinder;
  for (int i = 0; i < n; ++i) {
    // Page i is object 4 + 2i and its content 5 + 2i, so the last page (i = 119) is 242 with
    // content 243. The order of the two push_back calls must match this. Each link leads to the
    // next page, and the modulo sends the last one back to object 4.
    int seite = 4 + 2 * i;
    kinder += std::to_string(seite) + " 0 R ";
    o.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources 3 0 R /Contents " +
                std::to_string(seite + 1) + " 0 R /Annots [<< /Subtype /Link /Rect [10 10 60 30] /Border [0 0 0] /P " +
                std::to_string(seite) + " 0 R /Dest [" + std::to_string(4 + 2 * ((i + 1) % n)) + " 0 R /Fit] >>] >>");
    o.push_back(pdfwerk::test::Strom("", "/G0 gs 0 0 1 rg " + std::to_string(10 + i) + " 100 200 150 re f\n"));
  }
  o[1] = "<< /Type /Pages /Kids [" + kinder + "] /Count " + std::to_string(n) + " >>";
  Einrichtung e = Einrichten(pdfwerk::test::PDF(o), xml(), "EN 16931", "Rechnung 120");
  ASSERT_FALSE(e.fehler) << e.fehler->Text();
  EXPECT_EQ(e.pruefung.Seiten, n);
  pdfwerk::test::HybridAusgeben("einrichten_viele_seiten", e.pdf, xml());
  auto q = pdfwerk::Lesen(e.pdf);
  int druckbar = 0;
  for (QPDFObjectHandle seite : (*q)->getAllPages())
    if (seite.getKey("/Annots").getArrayItem(0).getKey("/F").getIntValue() == 4) ++druckbar;
  EXPECT_EQ(druckbar, n);
}

TEST(Einrichten, KennungUndSignatur) {
  std::string info = "<< /Creator (Textprogramm) /Keywords (alt) >>";
  std::string pdf = EineSeite({.weitere = {info}, .trailerZusatz = "/Info 5 0 R"});
  // Without an identification, the Creator and Keywords of the original survive the set-up.
  Einrichtung ohne = Einrichten(pdf, xml(), "EN 16931", "");
  ASSERT_FALSE(ohne.fehler);
  auto q = pdfwerk::Lesen(ohne.pdf);
  EXPECT_EQ(pdfwerk::TextLesen((*q)->getTrailer().getKey("/Info").getKey("/Creator")), "Textprogramm");
  EXPECT_EQ(pdfwerk::TextLesen((*q)->getTrailer().getKey("/Info").getKey("/Keywords")), "alt");

  Einrichtung mit = EinrichtenMit(EineSeite({}), xml(), "EN 16931", "", "Zelto Übung");
  ASSERT_FALSE(mit.fehler);
  pdfwerk::test::HybridAusgeben("einrichten_kennung", mit.pdf, xml());
  q = pdfwerk::Lesen(mit.pdf);
  EXPECT_EQ(pdfwerk::TextLesen((*q)->getTrailer().getKey("/Info").getKey("/Creator")), "Zelto Übung");
  EXPECT_EQ(pdfwerk::TextLesen((*q)->getTrailer().getKey("/Info").getKey("/Keywords")), "Zelto Übung");
  // The attachment step is not handed the identification, so these XMP values must come from the
  // document information. That holds only while the identification is set before attaching. The
  // plain search also relies on the metadata being written uncompressed.
  EXPECT_NE(mit.pdf.find("<xmp:CreatorTool>Zelto Übung</xmp:CreatorTool>"), std::string::npos);
  EXPECT_NE(mit.pdf.find("<pdf:Keywords>Zelto Übung</pdf:Keywords>"), std::string::npos);

  Einrichtung sig = Einrichten(
      EineSeite({.katalogZusatz = "/AcroForm << /Fields [5 0 R] /SigFlags 3 >>", .weitere = {"<< /FT /Sig /T (S) >>"}}),
      xml(), "EN 16931", "");
  ASSERT_FALSE(sig.fehler) << sig.fehler->Text();
  // A signature does not make the original unfit; it is recorded and leaves one hint.
  EXPECT_TRUE(sig.pruefung.Signiert);
  EXPECT_EQ(sig.pruefung.Hinweise.size(), 1u);
}

TEST(Einrichten, UntauglichesOriginal) {
  Einrichtung e = Einrichten(mitJS(), xml(), "EN 16931", "");
  ASSERT_TRUE(e.fehler);
  EXPECT_TRUE(e.fehler->Ist(ErrNichtEinrichtbar));
  EXPECT_EQ(e.fehler->Text(), "das Original lässt sich nicht als PDF/A-3 einrichten");
  EXPECT_TRUE(e.pdf.empty());
  EXPECT_EQ(e.pruefung.Gruende, Liste{kJS});
  EXPECT_TRUE(e.pruefung.Hinweise.empty());  // the repair had nothing to treat

  // Unreadable input gets no read error of its own: it ends as an unfit record and the same
  // ErrNichtEinrichtbar.
  Einrichtung kaputt = Einrichten("kein PDF", xml(), "EN 16931", "");
  ASSERT_TRUE(kaputt.fehler);
  EXPECT_TRUE(kaputt.fehler->Ist(ErrNichtEinrichtbar));
  EXPECT_EQ(kaputt.pruefung.Seiten, 0);

  // Callers that wrap it keep it findable.
  EXPECT_TRUE(Fehlerf("Umwandlung: %w", ErrNichtEinrichtbar).Ist(ErrNichtEinrichtbar));
  // The same wording is not enough, because Ist goes by identity and this is a fresh Fehler.
  EXPECT_FALSE(Fehler("das Original lässt sich nicht als PDF/A-3 einrichten").Ist(ErrNichtEinrichtbar));

  // An original with attachments is refused by the preflight already.
  Einrichtung anhang = Einrichten(EineSeite({.katalogZusatz = "/Names << /EmbeddedFiles << /Names [] >> >>"}), xml(), "", "");
  // The empty profile plays no part, as the set-up returns before the attachment step would use
  // it.
  ASSERT_TRUE(anhang.fehler);
  EXPECT_TRUE(anhang.fehler->Ist(ErrNichtEinrichtbar));
}

TEST(Bewerten, Reparaturausgaenge) {
  std::string zweiGruende = EineSeite({.katalogZusatz = "/AA << >> /Names << /JavaScript << /Names [] >> >>"});
  // `bytes` stands for three expectations at once: repaired bytes present, Tauglich and Repariert.
  // They may only change together.
  struct Fall {
    std::string name;
    detail::Reparierer reparieren;
    bool bytes;
    Liste gruende, hinweise;
  } faelle[] = {
      {"repariert", [](std::string_view) -> Ergebnis<Reparatur> { return Reparatur{EineSeite({}), {"Alles neu."}}; },
       true, {}, {}},
      {"halb repariert",
       [](std::string_view) -> Ergebnis<Reparatur> { return Reparatur{mitJS(), {"Aktionen entfernt."}}; }, false,
       {kJS, kAA}, {"Reparatur unvollständig: " + kJS}},
      {"nichts zu reparieren", [](std::string_view) -> Ergebnis<Reparatur> { return Fehlschlag(errNichtReparierbar); },
       false, {kJS, kAA}, {}},
      {"verpackt",
       [](std::string_view) -> Ergebnis<Reparatur> {
         // Wrapping with %w gives the error a cause, which is how bewertenNach tells a failed
         // attempt, reported as a hint, from the bare value, which stays silent.
         return Fehlschlag(Fehlerf("%w: keine Ersatzschrift für „%s“", errNichtReparierbar, "Arial Narrow"));
       },
       false, {kJS, kAA},
       {"Reparatur nicht möglich: das Original lässt sich nicht ohne Seitenbild reparieren: keine Ersatzschrift für "
        "„Arial Narrow“"}},
      {"anderer Fehler", [](std::string_view) -> Ergebnis<Reparatur> { return Fehlschlag("LZW-Strom 7: kaputt"); },
       false, {kJS, kAA}, {"Reparatur nicht möglich: LZW-Strom 7: kaputt"}},
  };
  for (auto& f : faelle) {
    // Only the repair is replaced; the preflights before and after it are the real ones.
    Bewertung b = detail::bewertenMit(zweiGruende, f.reparieren);
    EXPECT_EQ(b.repariert.has_value(), f.bytes) << f.name;
    // After an incomplete repair the record keeps both reasons of the original, although the
    // repaired bytes had only kJS left; that remainder shows up in the hint alone.
    EXPECT_EQ(b.pruefung.Gruende, f.gruende) << f.name;
    EXPECT_EQ(b.pruefung.Hinweise, f.hinweise) << f.name;
    EXPECT_EQ(b.pruefung.Tauglich, f.bytes) << f.name;
    EXPECT_EQ(b.pruefung.Repariert, f.bytes) << f.name;
    if (f.bytes) {
      // The original's reasons move to Behoben, while Gruende comes from the second preflight and
      // is empty.
      EXPECT_EQ(b.pruefung.Behoben, (Liste{kJS, kAA})) << f.name;
      EXPECT_EQ(b.pruefung.Reparatur, Liste{"Alles neu."}) << f.name;
      EXPECT_EQ(ZuJson(b.pruefung)["repariert"], true);
    }
  }
  // A fit original is not repaired.
  bool gerufen = false;
  // What the lambda returns is irrelevant: a fit record is returned before the repair would be
  // called, and `gerufen` proves it.
  Bewertung fit = detail::bewertenMit(EineSeite({}), [&](std::string_view) -> Ergebnis<Reparatur> {
    gerufen = true;
    return Fehlschlag(errNichtReparierbar);
  });
  EXPECT_FALSE(gerufen);
  EXPECT_FALSE(fit.repariert);
}

}  // namespace
}  // namespace zelto::pdfa

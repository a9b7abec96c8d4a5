/*
 * Feeds small PDFs built in memory to diagnose and the reading functions, and compares the titles,
 * findings and places of the reported causes with exact texts. The helpers build on each other:
 * xmp makes the metadata packet, mitXMP wraps it in a one-page PDF, and titel reduces a diagnosis
 * to its titles. The line layout of the packet and the object numbers are part of the
 * expectations, so changing a helper shifts the numbers in the tests. The last test compares the
 * readings with pdfinfo, pdfdetach and qpdf on a folder of PDF files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "internal/basis/json.h"
#include "internal/basis/testdaten.h"
#include "internal/pdfa/pdfa.h"
#include "internal/pdfwerk/testpdf.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/werkzeug_testhilfe.h"

namespace zelto::pruefbericht {
namespace {

using pdfwerk::test::EineSeite;
using pdfwerk::test::Strom;

std::string rechnungXML() { return test::lesen(std::string(ZELTO_QUELLE) + "/internal/erzeugung/testdaten/rechnung.xml"); }

// A hybrid as our own output makes it.
const std::string& eigenesHybrid() {
  // Built once on first use and shared by reference; a test that needs a damaged form cuts a copy
  // with substr.
  static const std::string pdf = [] {
    auto e = pdfa::Einrichten(EineSeite({}), rechnungXML(), "EN 16931", "Rechnung RE-1");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and the lambda has to
    // return a string. The streamed text is evaluated only on failure, so an empty fehler is not
    // dereferenced.
    EXPECT_FALSE(e.fehler) << e.fehler->Text();
    return e.pdf;
  }();
  return pdf;
}

// An XMP packet with the Factur-X announcements; `producer` is put on a line
// of its own, unescaped, as a careless writer would.
std::string xmp(std::string_view producer = "Zelto", std::string_view fx = "", std::string_view teil = "3") {
  // An empty fx selects this default block. A test that wants no announcements must pass something
  // that is not empty.
  std::string f = fx.empty() ? R"(
   <rdf:Description rdf:about="" xmlns:fx="urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#">
    <fx:DocumentType>INVOICE</fx:DocumentType>
    <fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>
    <fx:Version>1.0</fx:Version>
    <fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>
   </rdf:Description>)"
                             : std::string(fx);
  return R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/" pdfaid:part=")" +
         std::string(teil) + R"(" pdfaid:conformance="B"/>
  <rdf:Description rdf:about="" xmlns:pdf="http://ns.adobe.com/pdf/1.3/">
   <pdf:Producer>)" +
         std::string(producer) + R"(</pdf:Producer>
  </rdf:Description>)" +
         f + R"(
 </rdf:RDF>
</x:xmpmeta>
<?xpacket end="w"?>)";
}

std::string mitXMP(const std::string& x, const std::string& katalogZusatz = "",
                   std::vector<std::string> weitere = {}) {
  // The metadata stream goes in front because the catalog refers to it as 5 0 R. Objects passed by
  // a test are thus numbered from 6, and their references have to be written accordingly.
  weitere.insert(weitere.begin(), Strom("/Type /Metadata /Subtype /XML", x));
  return EineSeite({.katalogZusatz = "/Metadata 5 0 R " + katalogZusatz, .weitere = weitere});
}

// Keeps order and repetitions, so comparing with a list also fails on an extra cause or a changed
// order.
std::vector<std::string> titel(const Diagnose& d) {
  std::vector<std::string> t;
  for (const auto& u : d.Ursachen) t.push_back(u.Titel);
  return t;
}

TEST(Diagnose, EigenesHybridOhneUrsache) {
  auto d = diagnose(eigenesHybrid(), "factur-x.xml", "urn:cen.eu:en16931:2017", "3b");
  EXPECT_EQ(titel(d), std::vector<std::string>{});
  const auto& p = d.PDFInfo;
  EXPECT_TRUE(p.XMPVorhanden);
  EXPECT_TRUE(p.XMPLesbar);
  EXPECT_EQ(p.FxDateityp, "INVOICE");
  EXPECT_EQ(p.FxDateiname, "factur-x.xml");
  EXPECT_EQ(p.FxProfil, "EN 16931");
  EXPECT_EQ(p.PDFAKennung, "PDF/A-3B");
  EXPECT_EQ(p.AFBeziehung, "Alternative");
  EXPECT_TRUE(p.FxNamensraum.starts_with("urn:factur-x:pdfa:CrossIndustryDocument")) << p.FxNamensraum;
  EXPECT_FALSE(p.PDFKopf.empty());

  auto anh = eingebetteteDateien(eigenesHybrid());
  // ASSERT, because at() below would throw if the name were missing.
  ASSERT_EQ(anh.Inhalte.count("factur-x.xml"), 1u);
  EXPECT_EQ(anh.Inhalte.at("factur-x.xml"), rechnungXML());
  EXPECT_EQ(anh.Beziehungen.at("factur-x.xml"), "Alternative");
  EXPECT_TRUE(anh.Hinweise.empty());

  auto e = eigenschaftenLesen(eigenesHybrid());
  EXPECT_EQ(e.Seiten, 1);
  EXPECT_EQ(e.Anhaenge, std::vector<std::string>{"factur-x.xml"});
  EXPECT_FALSE(e.Verschluesselt);
  EXPECT_FALSE(schutzUrsache(e));
  EXPECT_EQ(ampelAus(e).Status, "keine");

  // Only what the PDF says of itself and the profile identifier of the XML are filled in; both
  // comparisons have to come out of these.
  Bericht b;
  b.PDFInfo = d.PDFInfo;
  b.Dokument.Profil = "urn:cen.eu:en16931:2017";
  auto f = formateErmitteln(true, "", "", b);
  EXPECT_EQ(f.PDFAPasst, true);
  EXPECT_EQ(f.ProfilPasst, true);
}

TEST(Diagnose, UnmaskiertesUndImProduzenten) {
  std::string x = xmp("Bau- & Gartenpflege GmbH");
  auto d = diagnose(mitXMP(x), "factur-x.xml", "urn:cen.eu:en16931:2017", "2b");
  // Exactly one cause: markings that sit in the broken packet must not be reported as missing on
  // top.
  ASSERT_EQ(titel(d), std::vector<std::string>{"XMP-Metadaten sind kein gültiges XML"});
  const auto& u = d.Ursachen[0];
  EXPECT_EQ(u.Befund,
            "In Zeile 6 der XMP-Metadaten steht ein unmaskiertes „&“ im Element pdf:Producer (Hersteller): "
            "Bau- & Gartenpflege GmbH. In XML muss es als „&amp;“ geschrieben werden.");
  ASSERT_TRUE(u.Fundstelle);
  const auto& f = *u.Fundstelle;
  EXPECT_EQ(f.Datei, "XMP-Metadaten des PDF");
  EXPECT_EQ(f.Zeile, 6);
  // Columns count from 1. Before the ampersand stand three blanks, 14 characters of the tag and
  // five of the name, 22 in all, so the column is 23.
  EXPECT_EQ(f.Spalte, static_cast<int>(std::string("   <pdf:Producer>Bau- ").size()) + 1);
  EXPECT_EQ(f.Element, "pdf:Producer");
  EXPECT_EQ(f.Wert, "Bau- & Gartenpflege GmbH");
  ASSERT_EQ(f.Ausschnitt.size(), 3u);
  EXPECT_EQ(f.Ausschnitt[0].Nr, 5);
  EXPECT_TRUE(f.Ausschnitt[1].Treffer);
  EXPECT_NE(u.Erklaerung.Warum.find(" Es prüft die Datei deshalb hilfsweise als PDF/A-2B statt als PDF/A-3B."),
            std::string::npos);
  EXPECT_FALSE(d.PDFInfo.XMPLesbar);
  // The announcements are still read by pattern.
  EXPECT_EQ(d.PDFInfo.FxDateityp, "INVOICE");

  // With the checker on part 3, the follow-on sentence stays short.
  auto drei = diagnose(mitXMP(x), "factur-x.xml", "", "3b");
  // ends_with shows that no further sentence is added when the checker already worked on part 3.
  EXPECT_TRUE(drei.Ursachen[0].Erklaerung.Warum.ends_with("noch die ZUGFeRD-Angaben."));

  // An author list entry on a line of its own names rdf:li without suffix.
  std::string li = xmp("Zelto", R"(
  <rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator><rdf:Seq>
    <rdf:li>Meier & Söhne</rdf:li>
  </rdf:Seq></dc:creator></rdf:Description>)");
  // Name, identifier and flavour are empty, so the broken packet alone has to produce the cause.
  auto l = diagnose(mitXMP(li), "", "", "");
  ASSERT_FALSE(l.Ursachen.empty());
  EXPECT_NE(l.Ursachen[0].Befund.find("„&“ im Element rdf:li: Meier & Söhne."), std::string::npos)
      << l.Ursachen[0].Befund;
}

TEST(Diagnose, Kennzeichnungen) {
  auto fx = [](std::string_view name, std::string_view typ, std::string_view profil) {
    return std::string(R"(<rdf:Description rdf:about="" xmlns:fx="urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#">)") +
           (typ.empty() ? "" : "<fx:DocumentType>" + std::string(typ) + "</fx:DocumentType>") +
           "<fx:DocumentFileName>" + std::string(name) + "</fx:DocumentFileName><fx:ConformanceLevel>" +
           std::string(profil) + "</fx:ConformanceLevel></rdf:Description>";
  };
  const std::string en = "urn:cen.eu:en16931:2017";
  // Begins with the same text as en but stands for the profile XRECHNUNG, so metadata saying EN
  // 16931 do not match it.
  const std::string xr = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
  // Each row pairs a metadata block with the name and identifier of the XML and the titles to
  // expect. The first two rows expect none: case in the file name and the blank in the profile
  // name must not matter.
  struct Fall {
    std::string name, fx, xmlName, kennung;
    std::vector<std::string> titel;
  } faelle[] = {
      {"Großschreibung", fx("FACTUR-X.XML", "INVOICE", "EN 16931"), "factur-x.xml", en, {}},
      {"ohne Leerzeichen", fx("factur-x.xml", "INVOICE", "EN16931"), "factur-x.xml", en, {}},
      {"anderer Name", fx("zugferd-invoice.xml", "INVOICE", "EN 16931"), "factur-x.xml", en,
       {"Dateiname der XML passt nicht zur Kennzeichnung"}},
      {"Dokumentart", fx("factur-x.xml", "ORDER", "EN 16931"), "factur-x.xml", en,
       {"Dokumentart in den Metadaten ist nicht INVOICE"}},
      {"Profil", fx("factur-x.xml", "INVOICE", "EN 16931"), "factur-x.xml", xr,
       {"Profil in den Metadaten passt nicht zur XML"}},
      {"ohne Factur-X", "", "factur-x.xml", en, {"ZUGFeRD-Kennzeichnung in den XMP-Metadaten fehlt"}},
  };
  for (const auto& f : faelle) {
    // The XML comment keeps xmp from inserting its default block.
    std::string x = f.fx.empty() ? xmp("Zelto", "<!-- -->") : xmp("Zelto", f.fx);
    auto d = diagnose(mitXMP(x), f.xmlName, f.kennung, "3b");
    EXPECT_EQ(titel(d), f.titel) << f.name;
  }
  // This PDF has no attachment at all; the second name in the finding comes from the argument, not
  // from the file.
  auto d = diagnose(mitXMP(xmp("Zelto", fx("a.xml", "INVOICE", "EN 16931"))), "factur-x.xml", en, "");
  EXPECT_EQ(d.Ursachen[0].Befund,
            "Die Metadaten nennen „a.xml“; eine lesbare Datei dieses Namens ist nicht eingebettet. Geprüft wurde die "
            "eingebettete „factur-x.xml“.");
}

TEST(Diagnose, OhneXMPNurEineUrsache) {
  // The attachment with a faulty size is not even looked at.
  auto d = diagnose(EineSeite({.katalogZusatz = "/AF [<< /AFRelationship /Supplement >>]"}), "", "", "");
  // The Supplement relationship is a cause of its own in the next test, but without metadata it is
  // left out.
  ASSERT_EQ(titel(d), std::vector<std::string>{"Keine XMP-Metadaten im PDF"});
  EXPECT_FALSE(d.PDFInfo.XMPVorhanden);
  EXPECT_EQ(d.PDFInfo.PDFKopf, "1.7");
}

TEST(Diagnose, VerpackungUndBeziehung) {
  // groesse is inserted as PDF syntax, so 4 gives an integer and (512) a string. The file
  // specification is object 6 and the embedded stream object 7; both /Names and /AF point to 6.
  auto anhang = [](std::string_view groesse, std::string_view beziehung) {
    return mitXMP(xmp(), "/Names << /EmbeddedFiles << /Names [(factur-x.xml) 6 0 R] >> >> /AF [6 0 R]",
                  {"<< /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /AFRelationship /" + std::string(beziehung) +
                       " /EF << /F 7 0 R >> >>",
                   Strom("/Type /EmbeddedFile /Params << /Size " + std::string(groesse) + " >>", "<a/>")});
  };
  // The size 4 is the true length of the content, so only the relationship varies.
  for (std::string_view b : {"Alternative", "Data", "Source"})
    EXPECT_EQ(titel(diagnose(anhang("4", b), "factur-x.xml", "", "")), std::vector<std::string>{}) << b;
  auto d = diagnose(anhang("(512)", "Supplement"), "factur-x.xml", "", "");
  ASSERT_EQ(titel(d), (std::vector<std::string>{"Eingebettete Rechnungs-XML formal fehlerhaft verpackt",
                                                "Ungewöhnliche Beziehung der eingebetteten XML"}));
  EXPECT_EQ(d.Ursachen[0].Befund,
            "Anhang „factur-x.xml“: Die Dateigröße (/Params /Size) ist als Text „512“ statt als Ganzzahl angegeben.");
  EXPECT_EQ(d.Ursachen[1].Befund, "AFRelationship = „Supplement“.");
  // The content is read all the same.
  EXPECT_EQ(eingebetteteDateien(anhang("(512)", "Data")).Inhalte.at("factur-x.xml"), "<a/>");
}

TEST(Diagnose, KaputteEingaben) {
  // A name tree whose kid is itself ends without a crash.
  std::string zyklisch = mitXMP(xmp(), "/Names << /EmbeddedFiles 6 0 R >>",
                                {"<< /Kids [6 0 R 6 0 R] /Names [(a.xml) 7 0 R] >>",
                                 "<< /F (a.xml) /EF << /F 8 0 R >> >>", Strom("", "<a/>")});
  // Object 6 lists itself twice as a kid, so a reader that follows kids without limit would not
  // end. The entry beside the kids still has to be found.
  auto anh = eingebetteteDateien(zyklisch);
  EXPECT_EQ(anh.Inhalte.size(), 1u);

  // A file the library cannot read: header version and raw XMP scan.
  std::string kaputt = "%PDF-1.7\nnichts als Text " + xmp() + "\n";
  // Behind the header there is no PDF object, so version and packet can only come from the raw
  // bytes.
  auto g = pdfLesen(kaputt);
  EXPECT_EQ(g.Info.PDFKopf, "1.7");
  EXPECT_EQ(g.Info.PDFVersion, "1.7");
  EXPECT_TRUE(g.XMP.starts_with("<x:xmpmeta") && g.XMP.ends_with("</x:xmpmeta>"));
  // The scanned packet is complete, so the damaged PDF around it gives no cause here.
  EXPECT_EQ(titel(diagnose(kaputt, "factur-x.xml", "", "")), std::vector<std::string>{});

  // Truncated files never crash, whatever they still give.
  const std::string& h = eigenesHybrid();
  for (size_t n : {h.size() / 2, h.size() - 40, size_t{30}}) {
    // The results are not looked at; the test is that the calls return.
    diagnose(h.substr(0, n), "factur-x.xml", "", "3b");
    eigenschaftenLesen(h.substr(0, n));
  }

  // A DTD is refused: nothing is declared, expanded or loaded.
  std::string dtd = R"(<?xml version="1.0"?>
<!DOCTYPE x:xmpmeta [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]>
<x:xmpmeta xmlns:x="adobe:ns:meta/">&b;</x:xmpmeta>)";
  auto d = diagnose(mitXMP(dtd), "", "", "");
  ASSERT_FALSE(d.Ursachen.empty());
  EXPECT_EQ(d.Ursachen[0].Titel, "XMP-Metadaten sind kein gültiges XML");
  EXPECT_EQ(d.Ursachen[0].Fundstelle->Zeile, 2);
  EXPECT_FALSE(d.PDFInfo.XMPLesbar);
}

TEST(Diagnose, XMPWerteUndProfile) {
  // Element form, attribute form, any prefix; the element's value wins when not empty.
  EXPECT_EQ(xmpWert("Version", "<fx:Version>\n  2p0 \n</fx:Version>"), "2p0");
  EXPECT_EQ(xmpWert("part", R"(<d pdfaid:part="3"/>)"), "3");
  EXPECT_EQ(xmpWert("ConformanceLevel", R"(<d fx:ConformanceLevel="BASIC"/>)"), "BASIC");
  EXPECT_EQ(xmpWert("DocumentType", "<a/>"), "");
  EXPECT_EQ(xmpRoh("vor <x:xmpmeta a='1'>x</x:xmpmeta> nach"), "<x:xmpmeta a='1'>x</x:xmpmeta>");
  EXPECT_FALSE(xmpRoh("<x:xmpmeta>ohne Ende"));
  // Longer identifiers contain shorter ones: the XRechnung one begins with the plain EN 16931
  // identifier, and basicwl begins with basic. The pairs make sure that the more specific reading
  // wins.
  for (auto [kennung, profil] : std::vector<std::pair<std::string, std::string>>{
           {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0", "XRECHNUNG"},
           {"urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended", "EXTENDED"},
           {"urn:factur-x.eu:1p0:basicwl", "BASIC WL"},
           {"urn:cen.eu:en16931:2017#compliant#urn:factur-x.eu:1p0:basic", "BASIC"},
           {"urn:factur-x.eu:1p0:minimum", "MINIMUM"},
           {"urn:cen.eu:en16931:2017", "EN 16931"},
           {"urn:peppol", ""},
           {"", ""}})
    EXPECT_EQ(profilAusKennung(kennung), profil) << kennung;
  PDFInfo p;
  EXPECT_EQ(erzeugerText(p), "");
  // The same name in both fields is written only once.
  p.Erzeuger = p.Produzent = "Writer";
  EXPECT_EQ(erzeugerText(p), " (laut Datei: Writer)");
  p.Produzent = "qpdf";
  EXPECT_EQ(erzeugerText(p), " (laut Datei: Writer, qpdf)");
}

// The first AFRelationship of the catalog's AF array as qpdf's JSON shows it.
std::string afAusQpdf(const std::string& json) {
  // Without exceptions, text that is no JSON gives a discarded value, so a failed qpdf call ends
  // in an empty string.
  auto j = JsonSortiert::parse(json, nullptr, false);
  if (j.is_discarded()) return "";
  JsonSortiert objekte;
  // The qpdf entry is an array, and the part that holds the trailer also holds the objects.
  for (auto& teil : j["qpdf"])
    if (teil.contains("trailer")) objekte = teil;
  // Follows a reference by one step: 12 0 R is looked up as obj:12 0 R and gives that object's
  // value, or null if there is none. Other values come back unchanged.
  auto wert = [&](const JsonSortiert& v) -> JsonSortiert {
    if (v.is_string() && v.get<std::string>().ends_with(" R")) {
      auto k = "obj:" + v.get<std::string>();
      return objekte.contains(k) ? objekte[k].value("value", JsonSortiert()) : JsonSortiert();
    }
    return v;
  };
  auto katalog = wert(objekte["trailer"]["value"]["/Root"]);
  if (!katalog.contains("/AF")) return "";
  // The array and its entries may both be references, hence wert on both levels.
  for (auto& e : wert(katalog["/AF"])) {
    auto d = wert(e);
    // The first entry that states a relationship wins, even if it is not the first in the array.
    // substr(1) takes off the slash of the PDF name.
    if (d.is_object() && d.contains("/AFRelationship")) return d["/AFRelationship"].get<std::string>().substr(1);
  }
  return "";
}

// Our reading of the public hybrids against poppler and qpdf.
TEST(Diagnose, KorpusWieDieWerkzeuge) {
  ZELTO_TESTDATEN_NOETIG("zugferd-corpus");
  for (auto w : {"qpdf", "pdfinfo", "pdfdetach"})
    if (!test::vorhanden(w)) GTEST_SKIP() << w << " fehlt";
  // Counted so that the test cannot pass on an empty folder or with a pdfinfo that fails on each
  // file.
  int geprueft = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(std::string(ZELTO_TESTDATEN) + "/zugferd-corpus")) {
    if (f.path().extension() != ".pdf") continue;
    const std::string pdf = test::lesen(f.path());
    const std::string q = test::zitiert(f.path());
    auto info = test::ausfuehren("pdfinfo " + q);
    if (info.rc != 0) continue;  // poppler cannot read it either
    ++geprueft;
    SCOPED_TRACE(f.path().string());

    int seiten = 0;
    // Six is the length of the label; atoi skips the blanks behind it.
    if (auto p = info.text.find("Pages:"); p != std::string::npos) seiten = std::atoi(info.text.c_str() + p + 6);
    auto e = eigenschaftenLesen(pdf);
    EXPECT_EQ(e.Seiten, seiten);

    // pdfdetach lists "n: name" per attachment.
    std::set<std::string> namen;
    // The heading of the listing, such as 1 embedded files, also begins with a digit, so the colon
    // and blank are required too. From 1: factur-x.xml the name behind them is kept.
    std::istringstream liste(test::ausfuehren("pdfdetach -list " + q).text);
    for (std::string zeile; std::getline(liste, zeile);)
      if (auto p = zeile.find(": "); p != std::string::npos && std::isdigit(static_cast<unsigned char>(zeile[0])))
        namen.insert(zeile.substr(p + 2));
    // Compared as sets, so order and repeated names do not matter.
    EXPECT_EQ(std::set<std::string>(e.Anhaenge.begin(), e.Anhaenge.end()), namen);

    auto g = pdfLesen(pdf);
    auto meta = test::ausfuehren("pdfinfo -meta " + q).text;
    if (!meta.empty()) {
      EXPECT_NE(meta.find(g.XMP), std::string::npos);
      // The arguments are empty because only PDFInfo is used.
      auto d = diagnose(pdf, "", "", "");
      for (auto* wert : {&d.PDFInfo.FxDateiname, &d.PDFInfo.FxProfil, &d.PDFInfo.FxDateityp})
        if (!wert->empty()) {
          EXPECT_NE(meta.find(*wert), std::string::npos) << *wert;
        }
    }
    EXPECT_EQ(g.Info.AFBeziehung, afAusQpdf(test::ausfuehren("qpdf --json=2 --json-key=qpdf " + q).text));
  }
  EXPECT_GT(geprueft, 10);
}

}  // namespace
}  // namespace zelto::pruefbericht

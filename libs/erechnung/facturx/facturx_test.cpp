/*
 * Attaches XML to small PDFs built in memory and reads the results back through qpdf, so that the
 * checks mostly see the written file, not the objects it was made from. EineSeite builds the
 * input, with extra catalog entries or objects where a case needs them, and oeffnen splits the
 * output into catalog, Info and XMP. The tests cover the structure of a full hybrid, profiles,
 * refusals, titles, output intents and old metadata, and finally the escaping of XMP text.
 */
#include "libs/erechnung/facturx/facturx.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFWriter.hh>

#include <fstream>
#include <sstream>

#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pdfwerk/testpdf.h"

namespace zelto::facturx {
namespace {

using pdfwerk::test::EineSeite;
using pdfwerk::test::Seite;
using pdfwerk::test::Strom;

std::string datei(const std::string& pfad) {
  // Paths are relative to ZELTO_QUELLE, which the build has to define. A file that can't be opened
  // yields an empty string, not an error.
  std::ifstream ein(std::string(ZELTO_QUELLE) + "/" + pfad, std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  return s.str();
}

struct Hybrid {
  // Owns the document that katalog and info point into, so the handles are usable only as long as
  // the Hybrid lives.
  std::unique_ptr<QPDF> q;
  QPDFObjectHandle katalog, info;
  std::string xmp;
};

Hybrid oeffnen(const std::string& pdf) {
  Hybrid h;
  auto q = pdfwerk::Lesen(pdf);
  EXPECT_TRUE(q);
  h.q = std::move(*q);
  h.katalog = h.q->getRoot();
  h.info = h.q->getTrailer().getKey("/Info");
  auto meta = h.katalog.getKey("/Metadata");
  // Without a metadata stream xmp stays empty, and searches for expected elements then fail in the
  // test itself.
  if (meta.isStream()) h.xmp = *pdfwerk::Entpacken(meta);
  return h;
}

std::string text(QPDFObjectHandle dict, const char* schluessel) {
  // A missing or unreadable entry becomes a visible marker, so a failed comparison shows what
  // happened.
  return pdfwerk::TextLesen(dict.getKey(schluessel)).value_or("<fehlt>");
}

TEST(Anhaengen, TabellenDesHybrids) {
  std::string xml = datei("internal/erzeugung/testdaten/rechnung.xml");
  std::string pdf = EineSeite({});
  // Empty profile and title exercise the defaults: level EN 16931, and no title in Info or XMP.
  auto r = AttachXMLWithMetadata(pdf, xml, "", "");
  ASSERT_TRUE(r) << r.error().Text();
  pdfwerk::test::HybridAusgeben("facturx_einfach", *r, xml);
  auto h = oeffnen(*r);

  auto af = h.katalog.getKey("/AF");
  ASSERT_TRUE(af.isArray());
  ASSERT_EQ(af.getArrayNItems(), 1);
  auto spec = af.getArrayItem(0);
  EXPECT_TRUE(spec.isIndirect());
  auto namen = h.katalog.getKey("/Names").getKey("/EmbeddedFiles").getKey("/Names");
  // Two items are one entry, the name followed by its file specification.
  ASSERT_EQ(namen.getArrayNItems(), 2);
  EXPECT_EQ(namen.getArrayItem(0).getStringValue(), "factur-x.xml");
  // Equal object numbers prove that the name tree and /AF share one specification.
  EXPECT_EQ(namen.getArrayItem(1).getObjGen(), spec.getObjGen());

  EXPECT_EQ(pdfwerk::Name(spec, "/Type"), "Filespec");
  EXPECT_EQ(spec.getKey("/F").getStringValue(), pdfwerk::UTF16BE("factur-x.xml"));
  EXPECT_EQ(spec.getKey("/UF").getStringValue(), pdfwerk::UTF16BE("factur-x.xml"));
  EXPECT_EQ(spec.getKey("/Desc").getStringValue(), pdfwerk::UTF16BE("Factur-X Electronic Invoice"));
  EXPECT_TRUE(spec.getKey("/CI").isDictionary());
  EXPECT_EQ(pdfwerk::Name(spec, "/AFRelationship"), "Alternative");
  auto ef = spec.getKey("/EF");
  // The XML is stored once, although it is listed under two keys.
  EXPECT_EQ(ef.getKey("/F").getObjGen(), ef.getKey("/UF").getObjGen());
  auto strom = ef.getKey("/F");
  EXPECT_EQ(pdfwerk::Name(strom, "/Type"), "EmbeddedFile");
  EXPECT_EQ(pdfwerk::Name(strom, "/Subtype"), "text/xml");
  EXPECT_EQ(pdfwerk::Name(strom, "/Filter"), "FlateDecode");
  EXPECT_EQ(strom.getDict().getKey("/Params").getKey("/Size").getIntValue(), static_cast<long long>(xml.size()));
  EXPECT_TRUE(strom.getDict().getKey("/Params").getKey("/ModDate").getStringValue().starts_with("D:"));
  // Unpacking must give back the XML byte for byte.
  EXPECT_EQ(*pdfwerk::Entpacken(strom), xml);

  auto intents = h.katalog.getKey("/OutputIntents");
  ASSERT_EQ(intents.getArrayNItems(), 1);
  auto intent = intents.getArrayItem(0);
  EXPECT_EQ(pdfwerk::Name(intent, "/Type"), "OutputIntent");
  EXPECT_EQ(pdfwerk::Name(intent, "/S"), "GTS_PDFA1");
  EXPECT_EQ(text(intent, "/OutputConditionIdentifier"), "sRGB IEC61966-2.1");
  EXPECT_EQ(text(intent, "/Info"), "sRGB IEC61966-2.1");
  auto icc = intent.getKey("/DestOutputProfile");
  EXPECT_EQ(icc.getDict().getKey("/N").getIntValue(), 3);
  EXPECT_EQ(pdfwerk::Name(icc, "/Filter"), "FlateDecode");
  EXPECT_EQ(*pdfwerk::Entpacken(icc), SRGBProfil());
  // Pins the length of the embedded profile, so that swapping the file for another one is noticed.
  EXPECT_EQ(SRGBProfil().size(), 6922u);

  auto meta = h.katalog.getKey("/Metadata");
  EXPECT_EQ(pdfwerk::Name(meta, "/Type"), "Metadata");
  EXPECT_EQ(pdfwerk::Name(meta, "/Subtype"), "XML");
  // qpdf returns null for an absent key, so this means no filter. That is what lets the next check
  // find the packet in the raw bytes of the file.
  EXPECT_TRUE(meta.getDict().getKey("/Filter").isNull());
  EXPECT_NE(r->find("<pdfaid:part>3</pdfaid:part>"), std::string::npos) << "XMP unkomprimiert";
  for (const char* s : {"<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>",
                        "<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>", "<fx:DocumentType>INVOICE</fx:DocumentType>",
                        "<pdfaid:conformance>B</pdfaid:conformance>", "<dc:format>application/pdf</dc:format>"})
    EXPECT_NE(h.xmp.find(s), std::string::npos) << s;
  // Texts that Info lacks must leave no element at all, not an empty one.
  for (const char* s : {"dc:title", "dc:creator", "dc:description", "pdf:Keywords", "xmp:CreatorTool"})
    EXPECT_EQ(h.xmp.find(s), std::string::npos) << s;
  EXPECT_TRUE(h.xmp.ends_with("<?xpacket end=\"w\"?>"));

  // No Info and no title: only what the writing stamps.
  ASSERT_TRUE(h.info.isDictionary());
  // Compares the whole set of keys, so an unexpected extra entry fails as well.
  EXPECT_EQ(h.info.getKeys(), (std::set<std::string>{"/CreationDate", "/ModDate", "/Producer"}));
  EXPECT_EQ(text(h.info, "/Producer"), pdfwerk::Produzent());
  EXPECT_NE(h.xmp.find("<pdf:Producer>" + pdfwerk::Produzent() + "</pdf:Producer>"), std::string::npos);
  // Info and XMP name the same second.
  std::string d = text(h.info, "/CreationDate");
  EXPECT_EQ(d, text(h.info, "/ModDate"));
  // Rebuilds the XMP form from the PDF date by position: D:20260105093007+01'00 becomes
  // 2026-01-05T09:30:07+01:00. Position 19, the apostrophe, is skipped. It needs a numeric offset,
  // because with a plain Z the string would be too short for the last substr.
  std::string x = d.substr(2, 4) + "-" + d.substr(6, 2) + "-" + d.substr(8, 2) + "T" + d.substr(10, 2) + ":" +
                  d.substr(12, 2) + ":" + d.substr(14, 2) + d.substr(16, 3) + ":" + d.substr(20, 2);
  EXPECT_NE(h.xmp.find("<xmp:CreateDate>" + x + "</xmp:CreateDate>"), std::string::npos) << x;
  EXPECT_NE(h.xmp.find("<xmp:ModifyDate>" + x + "</xmp:ModifyDate>"), std::string::npos) << x;

  // The input stays as it was.
  EXPECT_EQ(pdf, EineSeite({}));
}

TEST(Anhaengen, ProfilUndName) {
  // Rows that leave out the last member get "Alternative"; only the two incomplete profiles name
  // "Data". The lower-case row shows that the attachment name depends on the exact spelling, while
  // the level is passed on as given.
  struct Fall {
    const char* profil;
    const char* name;
    const char* stufe;
    const char* beziehung = "Alternative";
  } faelle[] = {{"", "factur-x.xml", "EN 16931"},
                {"XRECHNUNG", "xrechnung.xml", "XRECHNUNG"},
                {"xrechnung", "factur-x.xml", "xrechnung"},
                {"BASIC", "factur-x.xml", "BASIC"},
                {"EXTENDED", "factur-x.xml", "EXTENDED"},
                // Not complete invoices: the XML is data beside the PDF.
                {"MINIMUM", "factur-x.xml", "MINIMUM", "Data"},
                {"BASIC WL", "factur-x.xml", "BASIC WL", "Data"}};
  for (auto f : faelle) {
    auto r = AttachXMLWithMetadata(EineSeite({}), "<x/>", f.profil, "");
    ASSERT_TRUE(r) << r.error().Text();
    auto h = oeffnen(*r);
    EXPECT_EQ(h.katalog.getKey("/Names").getKey("/EmbeddedFiles").getKey("/Names").getArrayItem(0).getStringValue(),
              f.name);
    // The closing "<" pins the end of the value: without it, a search for BASIC would also accept
    // BASIC WL.
    EXPECT_NE(h.xmp.find(std::string("<fx:ConformanceLevel>") + f.stufe + "<"), std::string::npos) << f.profil;
    EXPECT_NE(h.xmp.find(std::string("<fx:DocumentFileName>") + f.name + "<"), std::string::npos) << f.profil;
    EXPECT_EQ(pdfwerk::Name(h.katalog.getKey("/AF").getArrayItem(0), "/AFRelationship"), f.beziehung) << f.profil;
  }
  std::string xml = datei("internal/erzeugung/testdaten/xrechnung.xml");
  auto r = AttachXMLWithMetadata(EineSeite({}), xml, "XRECHNUNG", "Rechnung XR-1");
  ASSERT_TRUE(r);
  pdfwerk::test::HybridAusgeben("facturx_xrechnung", *r, xml);
}

std::string verschluesselt() {
  auto q = pdfwerk::Lesen(EineSeite({}));
  // The writer works on the document in q, which therefore has to outlive it.
  QPDFWriter w(**q);
  // The target must be set before write, and the buffer can be fetched only afterwards.
  w.setOutputMemory();
  // The permissions are all granted, so the refusal is about encryption as such and not about a
  // forbidden operation.
  w.setR6EncryptionParameters("", "eigner", true, true, true, true, true, true, qpdf_r3p_full, true);
  w.write();
  auto b = w.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

TEST(Anhaengen, Verweigerungen) {
  // The first two inputs have the keys but no attachment, and are refused all the same. The
  // version rows show that a 2.0 in either the header or the catalog is enough, whatever the other
  // one says.
  struct Fall {
    std::string name, pdf, fehler;
  } faelle[] = {
      {"AF ohne Anhang", EineSeite({.katalogZusatz = "/AF []"}), "facturx: PDF enthält bereits Dateianhänge"},
      {"leerer Namensbaum", EineSeite({.katalogZusatz = "/Names << /EmbeddedFiles << /Names [] >> >>"}),
       "facturx: PDF enthält bereits Dateianhänge"},
      {"Kopf 1.4, Katalog 2.0", EineSeite({.katalogZusatz = "/Version /2.0", .version = "1.4"}),
       "facturx: PDF 2.0 kann nicht PDF/A-3 werden"},
      {"Kopf 2.0, Katalog 1.7", EineSeite({.katalogZusatz = "/Version /1.7", .version = "2.0"}),
       "facturx: PDF 2.0 kann nicht PDF/A-3 werden"},
      {"verschlüsselt", verschluesselt(), "facturx: PDF ist verschlüsselt"},
  };
  for (auto& f : faelle) {
    auto r = AttachXMLWithMetadata(f.pdf, "<x/>", "", "");
    ASSERT_FALSE(r) << f.name;
    EXPECT_EQ(r.error().Text(), f.fehler) << f.name;
    // These refusals are the module's own findings, so no library error lies beneath them.
    EXPECT_EQ(r.error().Ursache(), nullptr) << f.name;
  }
  auto r = AttachXMLWithMetadata("kein PDF", "<x/>", "", "");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("facturx: pdf lesen: ")) << r.error().Text();
  // A parse failure, by contrast, has to keep the reader's error as its cause.
  EXPECT_NE(r.error().Ursache(), nullptr);
}

TEST(Anhaengen, TitelUndInfo) {
  // roh is the string as stored in Info, xmp the same title as escaped in the packet. Plain ASCII
  // is stored as it is, while one umlaut turns the whole string into UTF-16BE.
  struct Fall {
    std::string titel, roh, xmp;
  } faelle[] = {
      {"Rechnung RE-2026-01", "Rechnung RE-2026-01", "Rechnung RE-2026-01"},
      {"Rechnung Müller", pdfwerk::UTF16BE("Rechnung Müller"), "Rechnung Müller"},
      {"Rechnung (1)", "Rechnung (1)", "Rechnung (1)"},
      {"A & B <C>", "A & B <C>", "A &amp; B &lt;C&gt;"},
  };
  for (auto& f : faelle) {
    auto r = AttachXMLWithMetadata(EineSeite({}), "<x/>", "", f.titel);
    ASSERT_TRUE(r) << r.error().Text();
    auto h = oeffnen(*r);
    // Reads the raw bytes on purpose; the text helper would decode them and hide which encoding
    // was chosen.
    EXPECT_EQ(h.info.getKey("/Title").getStringValue(), f.roh);
    EXPECT_NE(h.xmp.find("<rdf:li xml:lang=\"x-default\">" + f.xmp + "</rdf:li>"), std::string::npos) << f.titel;
  }
  // The parentheses reach the file escaped.
  auto r = AttachXMLWithMetadata(EineSeite({}), "<x/>", "", "Rechnung (1)");
  // Searches the file itself, because qpdf removes the backslashes when it parses the string.
  EXPECT_NE(r->find("(Rechnung \\(1\\))"), std::string::npos);

  // Empty texts leave Info and the XMP; others are kept; Trapped goes.
  std::string info =
      "<< /Author (\\000\\000) /Subject <FEFF> /Keywords () /Creator (Schreibprogramm) /Title (Alt) /Trapped /True "
      "/Eigenes (bleibt) >>";
  std::string xml = datei("internal/erzeugung/testdaten/rechnung.xml");
  // The first object in weitere gets number 5, which is why the trailer points to 5 0 R; a second
  // one would be 6.
  auto mit = AttachXMLWithMetadata(EineSeite({.weitere = {info}, .trailerZusatz = "/Info 5 0 R"}), xml, "",
                                   "Rechnung Müller");
  ASSERT_TRUE(mit) << mit.error().Text();
  pdfwerk::test::HybridAusgeben("facturx_titel_umlaut", *mit, xml);
  auto h = oeffnen(*mit);
  for (const char* k : {"/Author", "/Subject", "/Keywords", "/Trapped"}) EXPECT_FALSE(h.info.hasKey(k)) << k;
  EXPECT_EQ(text(h.info, "/Creator"), "Schreibprogramm");
  // The title passed in wins over the "Alt" in the document.
  EXPECT_EQ(text(h.info, "/Title"), "Rechnung Müller");
  // A key outside the five known texts is left alone.
  EXPECT_EQ(text(h.info, "/Eigenes"), "bleibt");
  EXPECT_NE(h.xmp.find("<xmp:CreatorTool>Schreibprogramm</xmp:CreatorTool>"), std::string::npos);
  for (const char* s : {"dc:creator", "dc:description", "pdf:Keywords"}) EXPECT_EQ(h.xmp.find(s), std::string::npos) << s;
}

TEST(Anhaengen, AusgabeabsichtUndMetadaten) {
  // The content is no real profile, which is enough here, because the intent is recognised by its
  // /S alone.
  std::string icc = Strom("/N 3", "icc");
  struct Fall {
    std::string name;
    Seite seite;
    // The number of intents expected afterwards: the PDF/X one is kept and gains a PDF/A one,
    // making 2, while a PDF/A intent stays alone at 1.
    int absichten;
  } faelle[] = {
      {"andere Absicht", {.katalogZusatz = "/OutputIntents [<< /Type /OutputIntent /S /GTS_PDFX >>]"}, 2},
      {"PDF/A-Absicht",
       {.katalogZusatz = "/OutputIntents [5 0 R]",
        .weitere = {"<< /Type /OutputIntent /S /GTS_PDFA1 /DestOutputProfile 6 0 R >>", icc}},
       1},
  };
  for (auto& f : faelle) {
    auto r = AttachXMLWithMetadata(EineSeite(f.seite), "<x/>", "", "");
    ASSERT_TRUE(r) << r.error().Text();
    auto h = oeffnen(*r);
    auto intents = h.katalog.getKey("/OutputIntents");
    ASSERT_EQ(intents.getArrayNItems(), f.absichten) << f.name;
    // The intent from the input keeps first place in both cases.
    EXPECT_EQ(pdfwerk::Name(intents.getArrayItem(0), "/S"), f.absichten == 2 ? "GTS_PDFX" : "GTS_PDFA1");
    if (f.absichten == 2) {
      EXPECT_EQ(pdfwerk::Name(intents.getArrayItem(1), "/S"), "GTS_PDFA1");
    }
  }

  // An old packet, compressed or not, gives way in its own object number.
  std::string alt = "<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">ALTES</x:xmpmeta>";
  // The compressed variant matters because the old stream's /Filter must not end up on the new
  // packet, which is stored plain.
  for (std::string strom : {Strom("/Type /Metadata /Subtype /XML", alt),
                            Strom("/Type /Metadata /Subtype /XML /Filter /FlateDecode", pdfwerk::Flate(alt))}) {
    auto r = AttachXMLWithMetadata(EineSeite({.katalogZusatz = "/Metadata 5 0 R", .weitere = {strom}}), "<x/>", "",
                                   "");
    ASSERT_TRUE(r) << r.error().Text();
    auto h = oeffnen(*r);
    // qpdf's writer numbers the objects anew; what shows is that the old
    // packet is gone rather than left beside the new one.
    int pakete = 0;
    // Walks the whole file and not just the catalog, so an orphaned packet would be counted too.
    for (auto& o : h.q->getAllObjects())
      if (pdfwerk::Name(o, "/Type") == "Metadata") ++pakete;
    EXPECT_EQ(pakete, 1);
    EXPECT_EQ(h.xmp.find("ALTES"), std::string::npos);
    EXPECT_NE(h.xmp.find("pdfaid:part"), std::string::npos);
  }
  // Neither value can be replaced in place: the first is a direct dictionary without an object
  // number, the second refers to an object that isn't there. Both must still end in a proper
  // stream.
  for (std::string zusatz : {"/Metadata << /Type /Metadata >>", "/Metadata 99 0 R"}) {
    auto r = AttachXMLWithMetadata(EineSeite({.katalogZusatz = zusatz}), "<x/>", "", "");
    ASSERT_TRUE(r) << r.error().Text();
    auto h = oeffnen(*r);
    EXPECT_TRUE(h.katalog.getKey("/Metadata").isStream()) << zusatz;
    EXPECT_NE(h.xmp.find("pdfaid:part"), std::string::npos) << zusatz;
  }
}

TEST(Xmp, EscapenUndUngueltigeZeichen) {
  // Tab and line breaks become character references, since an XML parser would otherwise normalise
  // them inside attributes.
  EXPECT_EQ(detail::element("a&<>\"'\t\n\r"), "a&amp;&lt;&gt;&#34;&#39;&#x9;&#xA;&#xD;");
  // A control character that XML forbids and a byte that is not valid UTF-8 each become U+FFFD,
  // three bytes long, so five bytes grow to nine. The letters around them must survive.
  EXPECT_EQ(detail::element(std::string("x\x01y\xFFz", 5)), "x\xEF\xBF\xBDy\xEF\xBF\xBDz");
  // Valid multi-byte characters pass through unchanged.
  EXPECT_EQ(detail::element("Grüße €"), "Grüße €");
}

}  // namespace
}  // namespace zelto::facturx

#include "internal/exml/baum.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace zelto::exml {
namespace {

std::string verschachtelt(int tiefe) {
  std::string s;
  for (int i = 0; i < tiefe; ++i) s += "<e>";
  for (int i = 0; i < tiefe; ++i) s += "</e>";
  return s;
}

TEST(Baum, GroesseUndTiefe) {
  std::string genau = "<a>" + std::string(MaxXMLGroesse - 7, 'x') + "</a>";
  ASSERT_EQ(genau.size(), 10'485'760u);
  auto ok = baumLesen(genau);
  ASSERT_TRUE(ok) << ok.error().Text();
  EXPECT_EQ(ok->text.size(), MaxXMLGroesse - 7);

  // One byte more is refused before parsing: the unclosed element never counts.
  std::string zuGross = "<a>" + std::string(MaxXMLGroesse - 2, 'x');
  ASSERT_EQ(zuGross.size(), 10'485'761u);
  auto weg = baumLesen(zuGross);
  ASSERT_FALSE(weg);
  EXPECT_TRUE(weg.error().Ist(ErrZuGrossOderTief));
  EXPECT_EQ(weg.error().Text(), "eingebettete XML ist zu groß oder zu tief verschachtelt");

  EXPECT_TRUE(baumLesen(verschachtelt(64)));
  auto tief = baumLesen(verschachtelt(65));
  ASSERT_FALSE(tief);
  EXPECT_TRUE(tief.error().Ist(ErrZuGrossOderTief));
}

// Within the byte limit a document may not unfold into more nodes than an
// invoice needs: 10 MiB of empty line elements are refused at the first one
// too many, long before they are all built.
TEST(Baum, ElementeUndKinderBegrenzt) {
  auto kinder = [](std::size_t n, std::string_view name) {
    std::string s = "<Invoice>";
    for (std::size_t i = 0; i < n; ++i) s.append("<").append(name).append("/>");
    return s.append("</Invoice>");
  };
  auto genau = baumLesen(kinder(MaxXMLKinder, "L"));
  ASSERT_TRUE(genau) << genau.error().Text();
  EXPECT_EQ(genau->kinder.size(), MaxXMLKinder);

  std::string viele = kinder((MaxXMLGroesse - 20) / 14, "InvoiceLine");
  ASSERT_LE(viele.size(), MaxXMLGroesse);
  auto beginn = std::chrono::steady_clock::now();
  auto weg = baumLesen(viele);
  EXPECT_LT(std::chrono::steady_clock::now() - beginn, std::chrono::seconds(2));
  ASSERT_FALSE(weg);
  EXPECT_TRUE(weg.error().Ist(ErrZuVieleKinder));
  EXPECT_EQ(weg.error().Text(),
            "ein Element der XML enthält zu viele Unterelemente (etwa Positionen oder Nachlässe): \"Invoice\" hat mehr "
            "als 100.000");

  // Spread over many parents, the count of all elements holds.
  std::string breit = "<a>";
  for (int i = 0; i < 11; ++i) breit += kinder(MaxXMLKinder - 1, "b");
  breit += "</a>";
  auto zuViele = baumLesen(breit);
  ASSERT_FALSE(zuViele);
  EXPECT_EQ(zuViele.error().Text(), "die XML enthält zu viele Elemente (höchstens 1.000.000)");

  // Our own documents are read back with room for what the writer makes.
  std::string gross = "<a>" + std::string(MaxXMLGroesse, 'x') + "</a>";
  EXPECT_FALSE(baumLesen(gross));
  EXPECT_TRUE(baumLesen(gross, EigeneGrenzen));
  EXPECT_FALSE(baumLesen(verschachtelt(65), EigeneGrenzen));
}

TEST(Baum, LokaleNamenTexteUndZugriffe) {
  auto baum = baumLesen(R"(<?xml version="1.0" encoding="utf-8"?>
<!-- Kommentar -->
<rsm:Wurzel xmlns:rsm="urn:a" xmlns:x="urn:a" xmlns="urn:b" xmlns:f="urn:fremd">
  <x:Kopf f:art="K" art="ohne" schemeID=" FC "><ram:ID xmlns:ram="urn:c">  erste </ram:ID><ID>zweite</ID></x:Kopf>
  <Mix>  vorn <Kind>innen</Kind> hinten&amp;&lt;&#x20AC;<![CDATA[<roh>]]>
  </Mix>
  <f:Kopf>fremd</f:Kopf>
</rsm:Wurzel>
)");
  ASSERT_TRUE(baum) << baum.error().Text();
  const knoten* w = &*baum;
  EXPECT_EQ(w->name, "Wurzel");
  // Namespace declarations land under their prefix, the default one under "xmlns".
  EXPECT_EQ(a(w, "rsm"), "urn:a");
  EXPECT_EQ(a(w, "xmlns"), "urn:b");

  EXPECT_EQ(t(w, {"Kopf", "ID"}), "erste");
  ASSERT_EQ(alle(k(w, {"Kopf"}), "ID").size(), 2u);
  EXPECT_EQ(t(alle(k(w, {"Kopf"}), "ID")[1]), "zweite");
  // Two attributes with the same local name: the later one wins; values untrimmed.
  EXPECT_EQ(a(w, "art", {"Kopf"}), "ohne");
  EXPECT_EQ(a(w, "schemeID", {"Kopf"}), " FC ");
  // Mixed content: both pieces, without the child's text, trimmed at the ends only.
  EXPECT_EQ(t(w, {"Mix"}), "vorn  hinten&<€<roh>");
  // The element of a foreign namespace with the same local name comes second.
  EXPECT_EQ(alle(w, "Kopf").size(), 2u);
  EXPECT_EQ(t(alle(w, "Kopf")[1]), "fremd");

  // Absent nodes answer absent or empty everywhere.
  EXPECT_EQ(k(w, {"Kopf", "fehlt", "ID"}), nullptr);
  EXPECT_EQ(t(nullptr, {"x"}), "");
  EXPECT_EQ(a(nullptr, "x"), "");
  EXPECT_EQ(a(w, "fehlt", {"Kopf"}), "");
  EXPECT_TRUE(alle(nullptr, "x").empty());
  EXPECT_EQ(k(w, {}), w);
}

TEST(Baum, Trimmen) {
  EXPECT_EQ(trimmen("\t\r\n a b \n"), "a b");
  EXPECT_EQ(trimmen("\xC2\xA0" "12,50\xE2\x80\xAF"), "12,50");
  EXPECT_EQ(trimmen("Straße"), "Straße");
  EXPECT_EQ(trimmen("   "), "");
}

TEST(Baum, Fehler) {
  struct Fall {
    const char* name;
    std::string xml;
    const Fehler* kennung;  // the sentinel, or nullptr for the token reader's own error
    const char* enthaelt;
  };
  const std::string bombe =
      "<!DOCTYPE b [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
      "<b>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;</b>";
  const Fall faelle[] = {
      {"zweite Wurzel", "<a/>\n<b/>", &ErrZweiteWurzel, ""},
      {"leer", "", &ErrLeer, ""},
      {"nur Deklaration", "<?xml version=\"1.0\"?>\n", &ErrLeer, ""},
      {"nur Kommentar", "<!-- nichts -->  ", &ErrLeer, ""},
      {"fremde Kodierung", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE4</a>", nullptr,
       "Zeichenkodierung \"ISO-8859-1\" wird nicht unterstützt"},
      {"Entitätsbombe", bombe, nullptr, "Entitätsdeklaration \"a\" ist nicht erlaubt"},
      {"interne Entität", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", nullptr,
       "Entitätsdeklaration"},
      {"Parameter-Entität", "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><a/>", nullptr,
       "Entitätsdeklaration"},
      {"unbekannte Entität", "<a>&nbsp;</a>", nullptr, "Zeile 1, Spalte 4: unbekannte Entität"},
      {"unbekannte Entität bei externer DTD",
       "<!DOCTYPE a SYSTEM \"http://127.0.0.1:9/x.dtd\"><a>&x;</a>", nullptr,
       "unbekannte Entität \"x\""},
      {"falsches End-Tag", "<a>\n<b></a>", nullptr, "Zeile 2, Spalte 6: End-Tag passt nicht"},
      {"nicht geschlossen", "<a><b/>", nullptr, "Dokument endet"},
      {"ungebundenes Präfix", "<x:a/>", nullptr, "Namensraum-Präfix"},
      {"kein UTF-8", "<a>\xFF</a>", nullptr, "ungültiges Zeichen"},
      {"Text nach der Wurzel", "<a/>Rest", nullptr, "Inhalt nach dem Wurzelelement"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    auto start = std::chrono::steady_clock::now();
    auto e = baumLesen(f.xml);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_FALSE(e);
    if (f.kennung) {
      EXPECT_TRUE(e.error().Ist(*f.kennung)) << e.error().Text();
    }
    EXPECT_NE(e.error().Text().find(f.enthaelt), std::string::npos) << e.error().Text();
  }
  // White space around the root is dropped, a UTF-8 byte-order mark is fine.
  EXPECT_TRUE(baumLesen("\xEF\xBB\xBF\n  <a/>\n\n"));
  EXPECT_TRUE(baumLesen("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE a><a/>"));
}

// External entities and DTDs are never fetched: neither the file nor the
// listening socket they name sees any access.
TEST(Baum, KeinZugriffNachAussen) {
  auto pfad = std::filesystem::temp_directory_path() / ("zelto_exml_" + std::to_string(getpid()));
  std::ofstream(pfad) << "<!ENTITY geheim \"GEHEIM\">";
  int in = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(in, 0);
  ASSERT_GE(inotify_add_watch(in, pfad.c_str(), IN_OPEN | IN_ACCESS), 0);

  int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&adr), sizeof adr), 0);
  ASSERT_EQ(listen(sock, 4), 0);
  socklen_t laenge = sizeof adr;
  ASSERT_EQ(getsockname(sock, reinterpret_cast<sockaddr*>(&adr), &laenge), 0);
  std::string netz = "http://127.0.0.1:" + std::to_string(ntohs(adr.sin_port)) + "/x.dtd";
  std::string datei = "file://" + pfad.string();

  for (const std::string& xml : {
           "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + datei + "\">]><a>&x;</a>",
           "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + netz + "\">]><a>&x;</a>",
           "<!DOCTYPE a SYSTEM \"" + datei + "\"><a>&geheim;</a>",
           "<!DOCTYPE a SYSTEM \"" + netz + "\"><a/>",
           "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + datei + "\"> %p;]><a>&geheim;</a>",
       }) {
    SCOPED_TRACE(xml);
    auto e = baumLesen(xml);
    if (e) {
      EXPECT_EQ(e->text.find("GEHEIM"), std::string::npos);
    } else {
      EXPECT_NE(e.error().Text().find("Entit"), std::string::npos) << e.error().Text();
    }
    if (xml.find("<a/>") == std::string::npos) {
      EXPECT_FALSE(e);
    }
  }
  char puffer[4096];
  EXPECT_LT(read(in, puffer, sizeof puffer), 0) << "die Datei wurde geöffnet";
  EXPECT_LT(accept(sock, nullptr, nullptr), 0) << "es wurde eine Verbindung aufgebaut";
  close(in);
  close(sock);
  std::filesystem::remove(pfad);
}

}  // namespace
}  // namespace zelto::exml

/*
 * Checks the message builder from three sides: whole messages byte for byte against stored files,
 * the same shapes read back by Python's mail parser, and the encoders one by one with small
 * inputs. The comparisons with fixed bytes depend on a fixed clock, a counting random source and a
 * fixed time zone; the parser test runs with the real clock and random source and so compares only
 * what does not depend on them. Sample account, message and attachment bytes come from shared
 * helpers that each test then alters.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "internal/basis/format.h"
#include "libs/erechnung/mailer/mailer.h"

namespace zelto::mailer {
namespace {

namespace fs = std::filesystem;

// A fixed clock and a counting random source make every build repeatable.
Sources feste() {
  // Shared, so that copies of the function object go on with one count instead of each starting
  // again. Every call of feste() begins at 0, which makes the first 16 bytes, those of the
  // Message-ID, 00 to 0f.
  auto zaehler = std::make_shared<unsigned char>(0);
  Sources q;
  q.Now = [] { return *zeit::RFC3339Lesen("2026-03-03T14:05:09+01:00"); };
  q.Random = [zaehler](unsigned char* p, size_t n) -> Ergebnis<> {
    for (size_t i = 0; i < n; ++i) p[i] = (*zaehler)++;
    return {};
  };
  return q;
}

class Bau : public ::testing::Test {
 protected:
  // The Date header is written in local time, so the zone must be set before any message is built.
  // It applies to the whole process and is not reset afterwards. In early March Berlin is at
  // +0100, matching the offset of the fixed clock.
  static void SetUpTestSuite() {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
};

Account konto() {
  Account a;
  a.FromAddress = "rechnung@mueller-bau.de";
  a.FromName = "Müller Bau GmbH & Co. KG";
  return a;
}

std::string pdfBytes() {
  std::string s = "%PDF-1.7\n";
  // As 7 and 256 have no common factor, the first 256 steps hit every byte value once, among them
  // zero, CR and LF. A binary attachment damaged by any text conversion would show.
  for (int i = 0; i < 300; ++i) s += static_cast<char>(i * 7);
  return s;
}

// Holds the awkward cases together: umlauts and a dash in the subject, an umlaut in a file name, a
// text line that starts with a dot, and a Bcc address that must not get its own header.
Message rechnung() {
  Message m;
  m.To = {"kunde@example.org"};
  m.Cc = {"buchhaltung@example.org"};
  m.Subject = "Rechnung 2026-017 vom 03.03.2026 – Müller";
  m.Text = "Guten Tag,\n\nanbei erhalten Sie unsere Rechnung über 1.234,50 EUR.\n.Zeile mit Punkt\n";
  m.Attachments = {{"Rechnung_Müller.pdf", "application/pdf", pdfBytes()},
                   {"Rechnung_2026-017.xml", "application/xml", "<?xml version=\"1.0\"?><rsm:CrossIndustryInvoice/>"}};
  m.ReplyTo = "antwort@mueller-bau.de";
  m.Bcc = {"rechnung@mueller-bau.de"};
  return m;
}

// Binary mode keeps CR LF as stored. A missing file reads as empty, so the comparison fails
// instead of being skipped.
std::string lesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string sha256(std::string_view s) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(s.data()), s.size(), d);
  std::string hex;
  for (unsigned char c : d) hex += Format("%02x", static_cast<int>(c));
  return hex;
}

// Python's e-mail parser (Debian's python3) reads the bytes.
nlohmann::json pythonLiest(const std::string& roh) {
  // The process ID keeps test programs running side by side from overwriting each other's file.
  auto datei = fs::temp_directory_path() / ("mailer_" + std::to_string(::getpid()) + ".eml");
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // Python starts.
  std::ofstream(datei, std::ios::binary) << roh;
  std::string befehl = "/usr/bin/python3 " + std::string(ZELTO_QUELLE) +
                       "/libs/erechnung/mailer/testdaten/lesen.py " + datei.string();
  FILE* p = popen(befehl.c_str(), "r");
  std::string aus;
  char b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, p)) > 0) aus.append(b, n);
  // The exit status is checked before parsing, so a failing script shows its output rather than
  // just a JSON error.
  int rc = pclose(p);
  fs::remove(datei);
  EXPECT_EQ(rc, 0) << aus;
  return nlohmann::json::parse(aus);
}

// Every body shape byte for byte. ZELTO_GOLDEN_SCHREIBEN=1 writes the files
// anew after a deliberate change (then read them before committing).
TEST_F(Bau, GoldeneNachrichtenJederForm) {
  struct Fall {
    const char* datei;
    bool html;
    bool anlagen;
  };
  // The four combinations of HTML and attachments, one for each path through Build.
  for (const Fall& f : {Fall{"gemischt.eml", false, true}, Fall{"alternativ.eml", true, false},
                        Fall{"gemischt_alternativ.eml", true, true}, Fall{"nur_text.eml", false, false}}) {
    SCOPED_TRACE(f.datei);
    auto m = rechnung();
    if (f.html) m.HTML = "<p>Guten Tag,</p><p>anbei die Rechnung über 1.234,50&nbsp;€.</p>";
    if (!f.anlagen) m.Attachments.clear();
    // A new source for every case, so its bytes do not depend on the cases run before it.
    auto b = Build(konto(), m, feste());
    ASSERT_TRUE(b) << b.error().Text();
    auto pfad = fs::path(ZELTO_QUELLE) / "libs/erechnung/mailer/testdaten" / f.datei;
    // In writing mode the comparison below reads back what was just written and therefore passes;
    // it proves nothing in such a run.
    if (std::getenv("ZELTO_GOLDEN_SCHREIBEN")) std::ofstream(pfad, std::ios::binary) << b->Raw;
    EXPECT_EQ(b->Raw, lesen(pfad));
  }
}

TEST_F(Bau, PythonLiestJedeForm) {
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 fehlt";
  // Form 0 is text with attachments, form 1 text and HTML without attachments, form 2 all of them.
  for (int form = 0; form < 3; ++form) {
    SCOPED_TRACE(form);
    auto m = rechnung();
    if (form > 0) m.HTML = "<p>Grüße</p>";
    if (form == 1) m.Attachments.clear();
    auto b = Build(konto(), m, Sources{});
    ASSERT_TRUE(b);
    auto j = pythonLiest(b->Raw);
    EXPECT_EQ(j["defekte"].size(), 0u) << j.dump();
    EXPECT_EQ(j["von_adresse"], "rechnung@mueller-bau.de");
    EXPECT_EQ(j["von_name"], "Müller Bau GmbH & Co. KG");
    EXPECT_EQ(j["betreff"], "Rechnung 2026-017 vom 03.03.2026 – Müller");
    EXPECT_EQ(j["an"], nlohmann::json::array({"kunde@example.org"}));
    EXPECT_EQ(j["cc"], nlohmann::json::array({"buchhaltung@example.org"}));
    EXPECT_TRUE(j["bcc"].is_null()) << "no Bcc header";
    EXPECT_EQ(j["message_id"], "<" + b->MessageID + ">");
    auto& teile = j["teile"];
    // The first entry is the outermost container itself, not a text part.
    EXPECT_EQ(teile[0]["typ"], form == 1 ? "multipart/alternative" : "multipart/mixed");
    bool textGefunden = false;
    for (auto& t : teile)
      if (t["typ"] == "text/plain") {
        textGefunden = true;
        std::string erwartet = m.Text;
        EXPECT_EQ(t["text"], erwartet);
      }
    EXPECT_TRUE(textGefunden);
    if (form != 1) {
      // The attachments come last and in the order given, so the PDF is the last but one, however
      // many entries the text forms take.
      auto& pdf = teile[teile.size() - 2];
      EXPECT_EQ(pdf["datei"], "Rechnung_M_ller.pdf") << "the plain fallback comes first";
      EXPECT_EQ(pdf["datei2231"], "Rechnung_Müller.pdf");
      EXPECT_EQ(pdf["sha256"], sha256(pdfBytes()));
      EXPECT_EQ(teile.back()["datei"], "Rechnung_2026-017.xml");
    }
  }
}

TEST_F(Bau, KopfzeilenUndKennung) {
  // Returns an empty result after a failure, so the remaining checks still run and report.
  auto roh = [](Account a, Message m) {
    auto b = Build(a, m, feste());
    EXPECT_TRUE(b) << b.error().Text();
    return b ? *b : Built{};
  };
  Message m;
  m.To = {"a@example.org", "b@example.org"};
  m.Subject = std::string(200, 'x');
  Account a;
  a.FromAddress = "ich@firma.example";
  a.FromName = "Meier, Schulz & Partner";

  auto b = roh(a, m);
  EXPECT_NE(b.Raw.find("From: Meier, Schulz & Partner <ich@firma.example>\r\n"), std::string::npos)
      << "a pure ASCII name goes out bare, comma and all";
  EXPECT_NE(b.Raw.find("To: a@example.org, b@example.org\r\n"), std::string::npos);
  EXPECT_NE(b.Raw.find("Subject: " + std::string(200, 'x') + "\r\n"), std::string::npos) << "never folded";
  EXPECT_EQ(b.Raw.find("Cc:"), std::string::npos);
  EXPECT_EQ(b.Raw.find("Reply-To:"), std::string::npos);
  EXPECT_NE(b.Raw.find("Date: Tue, 03 Mar 2026 14:05:09 +0100\r\n"), std::string::npos);
  EXPECT_EQ(b.MessageID, "000102030405060708090a0b0c0d0e0f@firma.example");
  EXPECT_NE(b.Raw.find("Message-ID: <" + b.MessageID + ">\r\n"), std::string::npos);

  for (auto [absender, domain] : {std::pair{"ich@", "localhost"}, {"ohne-at", "localhost"}, {"a@b@C.De", "C.De"}}) {
    a.FromAddress = absender;
    // The domain starts at 33, behind 32 hex digits and the @.
    EXPECT_EQ(roh(a, m).MessageID.substr(33), domain) << absender;
  }
  // From here on a given ID is used, which must appear unchanged in the result and in angle
  // brackets in the header.
  m.MessageID = "fest@eigene.id";
  b = roh(a, m);
  EXPECT_EQ(b.MessageID, "fest@eigene.id");
  EXPECT_NE(b.Raw.find("Message-ID: <fest@eigene.id>\r\n"), std::string::npos);

  a.FromName = "Jörg Ä";
  a.FromAddress = "j@x.de";
  m.Bcc = {"geheim@example.org"};
  b = roh(a, m);
  EXPECT_NE(b.Raw.find("From: =?UTF-8?q?J=C3=B6rg_=C3=84?= <j@x.de>\r\n"), std::string::npos);
  EXPECT_EQ(b.Raw.find("geheim"), std::string::npos) << "Bcc never in the bytes";

  // A message with Cc but no To must be refused.
  Message nurCc;
  nurCc.Cc = {"a@example.org"};
  auto f = Build(a, nurCc, feste());
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().Text(), "mailer: keine Empfänger angegeben");
}

TEST(Baustein, WoerterNachRFC2047) {
  EXPECT_EQ(detail::encodeWord("Rechnung 17"), "Rechnung 17");
  // 30 umlauts: 60 bytes, 180 encoded characters; no word above 75, none splits a character.
  std::string lang;
  for (int i = 0; i < 30; ++i) lang += "ü";
  auto w = detail::encodeWord(lang);
  size_t start = 0, woerter = 0;
  while (start < w.size()) {
    auto ende = w.find(' ', start);
    if (ende == std::string::npos) ende = w.size();
    auto wort = w.substr(start, ende - start);
    EXPECT_LE(wort.size(), 75u);
    EXPECT_EQ(wort.rfind("=?UTF-8?q?", 0), 0u);
    // The frame of a word takes 12 characters and each ü six, so a length with a remainder would
    // mean a split character.
    EXPECT_EQ(wort.size() % 6, (10 + 2) % 6) << "whole characters of six bytes each";
    ++woerter;
    start = ende + 1;
  }
  // Ten ü fill 60 of the 63 places, so 30 of them need exactly three words.
  EXPECT_EQ(woerter, 3u);
  EXPECT_EQ(detail::encodeWord("a_b=c?ü"), "=?UTF-8?q?a=5Fb=3Dc=3F=C3=BC?=");
  EXPECT_EQ(detail::encodeWord("R-1\r\nBcc: x@y.de"), "=?UTF-8?q?R-1=0D=0ABcc:_x@y.de?=")
      << "a line break never ends the header line";
  // Tab is the one control character that may stay bare in a header line.
  EXPECT_EQ(detail::encodeWord("a\tb"), "a\tb");
}

TEST(Baustein, Dateinamen) {
  struct Fall {
    const char* name;
    const char* erwartet;
  };
  // One case for each form: a plain name, a non-ASCII one, one with a quotation mark and
  // backslash, a semicolon that is harmless inside quotes, and a mix in which the non-ASCII
  // character decides the form.
  for (auto f : {
           Fall{"Rechnung 17.pdf", "attachment; filename=\"Rechnung 17.pdf\""},
           Fall{"Rechnung_Müller.pdf",
                "attachment; filename=\"Rechnung_M_ller.pdf\"; filename*=utf-8''Rechnung_M%C3%BCller.pdf"},
           Fall{"a\"b\\c.pdf", "attachment; filename=\"a_b_c.pdf\"; filename=\"a\\\"b\\\\c.pdf\""},
           Fall{"a b;c.xml", "attachment; filename=\"a b;c.xml\""},
           Fall{"ü \"x\".pdf", "attachment; filename=\"_ _x_.pdf\"; filename*=utf-8''%C3%BC%20%22x%22.pdf"},
       })
    EXPECT_EQ(detail::contentDisposition(f.name), f.erwartet) << f.name;
}

TEST(Baustein, QuotedPrintable) {
  struct Fall {
    std::string ein, aus;
  };
  // Lengths on both sides of the limit. 75 characters stay whole, the 76th forces a soft break,
  // and after 74 there is no room for a three-character escape, so the break comes before the ü.
  std::string lang76(76, 'a'), lang75(75, 'a');
  for (const auto& f : std::vector<Fall>{
           {"Grüße\n", "Gr=C3=BC=C3=9Fe\r\n"},
           {"a \nb\t", "a=20\r\nb=09"},
           {"x=1\r\ny", "x=3D1\r\ny"},
           {lang75, lang75},
           {lang76, std::string(75, 'a') + "=\r\na"},
           {std::string(74, 'a') + "ü", std::string(74, 'a') + "=\r\n=C3=BC"},
           {"", ""},
       })
    EXPECT_EQ(detail::quotedPrintable(f.ein), f.aus) << f.ein;
}

TEST_F(Bau, AnlagenZeilen) {
  Message m;
  m.To = {"a@b.de"};
  m.Attachments = {{"leer.xml", "application/xml", ""}, {"57.bin", "application/pdf", std::string(57, 'z')}};
  auto b = Build(Account{}, m, feste());
  ASSERT_TRUE(b);
  // Headers come out in alphabetical order, which fixes this search text. The blank line after
  // them is followed directly by the CR LF of the next boundary.
  auto leer = b->Raw.find("filename=\"leer.xml\"\r\nContent-Transfer-Encoding: base64\r\nContent-Type: application/xml\r\n\r\n\r\n--");
  EXPECT_NE(leer, std::string::npos) << "an empty attachment has an empty body";
  auto pos = b->Raw.find("application/pdf\r\n\r\n");
  ASSERT_NE(pos, std::string::npos);
  // 19 is the length of the text searched for: 15 characters of type plus two line breaks.
  auto zeile = b->Raw.substr(pos + 19, b->Raw.find("\r\n", pos + 19) - pos - 19);
  EXPECT_EQ(zeile.size(), 76u);
  // The first CR LF ends the single Base64 line, the second belongs to the closing boundary.
  EXPECT_EQ(b->Raw.substr(pos + 19 + 76, 4), "\r\n\r\n");
}

TEST(Empfaenger, OhneDoppelteUndInReihenfolge) {
  Message m;
  m.To = {"  Kunde@Example.org ", "", "zweiter@example.org"};
  m.Cc = {"kunde@example.ORG", " "};
  m.Bcc = {"ich@firma.de", "ZWEITER@example.org"};
  // Both later spellings of known addresses and the blank entries vanish, and the first spelling
  // survives with its capitals.
  EXPECT_EQ(Recipients(m), (std::vector<std::string>{"Kunde@Example.org", "zweiter@example.org", "ich@firma.de"}));
  EXPECT_TRUE(Recipients(Message{}).empty());
}

}  // namespace
}  // namespace zelto::mailer

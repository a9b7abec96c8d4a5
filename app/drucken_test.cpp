// Printing the report to PDF, running outside programs, and the desktop
// helpers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "app/drucken.h"
#include "internal/basis/format.h"
#include "app/oeffnen.h"
#include "app/prozess.h"
#include "app/testhilfe.h"

namespace zelto::app {
namespace {

using namespace test;
using namespace std::chrono_literals;

// Follows a report from HTML fragment to saved PDF and checks how outside programs are run and
// files, folders and addresses opened. Several tests put shell scripts named like the real
// programs into a temporary folder and point PATH at it; the scripts log their arguments or end
// with a chosen status. One test prints with the real Chromium and is skipped where the tools are
// missing. PATH, DISPLAY, HOME and the opener's time limit belong to the whole process, so tests
// put them back and must not run side by side in threads. Of the entries here, the text file and
// index.html must not reach the print folder.
const eingebettet::Dateien Frontend = {{"app.css", "body{font-family:Test}"},
                                       {"schriften.css", "@font-face{font-family:Test;src:url(schriften/t.woff2)}"},
                                       {"schriften/t.woff2", "wOF2"},
                                       {"schriften/liesmich.txt", "x"},
                                       {"index.html", "<!doctype html>"}};

// Keeps PATH for the test and restores it.
struct Pfad {
  // Member initialisers run before the constructor's body, so the old value is saved before setenv
  // replaces it.
  std::string alt = std::getenv("PATH") ? std::getenv("PATH") : "";
  explicit Pfad(const std::string& neu) { setenv("PATH", neu.c_str(), 1); }
  ~Pfad() { setenv("PATH", alt.c_str(), 1); }
};

// A variable of the environment set (or, with nullptr, removed) for a scope.
struct Umgebung {
  std::string name;
  // Empty means the variable was not set at all, which differs from being set to an empty string;
  // the destructor then removes it again.
  std::optional<std::string> alt;
  Umgebung(std::string n, const char* wert) : name(std::move(n)) {
    if (const char* a = std::getenv(name.c_str())) alt = a;
    if (wert) setenv(name.c_str(), wert, 1);
    else unsetenv(name.c_str());
  }
  // Scopes may be nested: they end in reverse order, so each one puts back what it found.
  ~Umgebung() {
    if (alt) setenv(name.c_str(), alt->c_str(), 1);
    else unsetenv(name.c_str());
  }
};

// Lists the print folders left in `tmp`, recognised by the prefix druckOrdner gives to mkdtemp. An
// empty result shows that the cleanup ran. `tmp` must exist, as the iterator throws otherwise.
std::vector<std::string> druckordner(const fs::path& tmp) {
  std::vector<std::string> aus;
  for (const auto& e : fs::directory_iterator(tmp))
    if (e.path().filename().string().starts_with("zelto-druck-")) aus.push_back(e.path().string());
  return aus;
}

// Compares the whole document, so any change to the template shows here. The "&" in the body stays
// as it is, while quotes, "<", ">" and "&" in class and title are escaped.
TEST(DruckHTML, FragmentWirdA4Dokument) {
  EXPECT_EQ(druck::druckHTML("<p>Inhalt & mehr</p>", "hell \"x\"", "Prüfbericht <R&D>"),
            "<!doctype html>\n"
            "<html lang=\"de\" class=\"hell &#34;x&#34;\">\n"
            "<head>\n"
            "<meta charset=\"utf-8\">\n"
            "<title>Prüfbericht &lt;R&amp;D&gt;</title>\n"
            "<link rel=\"stylesheet\" href=\"schriften.css\">\n"
            "<link rel=\"stylesheet\" href=\"app.css\">\n"
            "<style>@page { size: A4; margin: 14mm 12mm 16mm; } html, body { background: #fff !important; }</style>\n"
            "</head>\n"
            "<body class=\"druckansicht\">\n"
            "<p>Inhalt & mehr</p>\n"
            "</body>\n"
            "</html>\n");
  // Trimmed, the text has 3 characters in 6 bytes; counting code points stops after 2 characters
  // at byte 4, not in the middle of "ä".
  EXPECT_EQ(druck::kuerzen("  äöü  ", 2), "äö …");
  // Exactly n characters reach the end of the text, so no ellipsis is added.
  EXPECT_EQ(druck::kuerzen(" abc ", 3), "abc");
}

class DruckTest : public AppFixture {};

TEST_F(DruckTest, DruckOrdner) {
  std::string ordner;
  // Leading blanks and capitals must not hide a whole document: druckOrdner trims and lowercases a
  // copy for the check but writes the original unchanged.
  const std::string dokument = "\n\n  <!DOCTYPE html><html><body>ganz</body></html>";
  auto r = druck::druckOrdner(&Frontend, dokument, "", "T", ordner);
  ASSERT_TRUE(r) << r.error().Text();
  fs::path f(*r);
  EXPECT_EQ(*r, ordner);
  EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, static_cast<fs::perms>(0700));
  EXPECT_EQ(lesen(f / "bericht.html"), dokument) << "a whole document is printed as it is";
  EXPECT_EQ(fs::status(f / "bericht.html").permissions() & fs::perms::all, static_cast<fs::perms>(0600));
  EXPECT_EQ(lesen(f / "app.css"), "body{font-family:Test}");
  EXPECT_EQ(lesen(f / "schriften" / "t.woff2"), "wOF2");
  // Only names under "schriften/" that end in ".woff2" are copied.
  EXPECT_FALSE(fs::exists(f / "schriften" / "liesmich.txt"));
  fs::remove_all(f);

  ordner.clear();
  r = druck::druckOrdner(&Frontend, "<p>Teil</p>", "k", "T", ordner);
  ASSERT_TRUE(r);
  EXPECT_TRUE(lesen(fs::path(*r) / "bericht.html").starts_with("<!doctype html>\n<html lang=\"de\" class=\"k\">"));
  fs::remove_all(*r);

  // Cleared so that the check below proves this call set the name, not an earlier one.
  ordner.clear();
  // app.css is looked up first, so it is the one the message names. By then mkdtemp has already
  // made the folder, which is why the caller has to remove it even after an error.
  eingebettet::Dateien ohne = {{"schriften.css", ""}};
  r = druck::druckOrdner(&ohne, "<p/>", "", "T", ordner);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Die Druckvorlage app.css fehlt im Programm.");
  EXPECT_FALSE(ordner.empty()) << "the folder is named so that the caller can remove it";
  fs::remove_all(ordner);
}

// Goes through BerichtPDFSpeichern's early exits in order: empty report, cancelled dialog, no
// browser. Only the last one writes an audit entry.
TEST_F(DruckTest, OhneChromiumDeutscherSatzUndProtokoll) {
  App app;
  app.starten();
  app.SetzeFrontend(&Frontend);
  Speicherdialog dialoge;
  app.SetzeDialoge(&dialoge);
  fs::create_directories(t.pfad / "leer");
  // PATH names just an empty folder, so an installed Chromium is not found either.
  Pfad pfad((t.pfad / "leer").string());

  // Blanks alone count as no report; this is decided before the dialog is asked.
  EXPECT_EQ(rufe(app, "BerichtPDFSpeichern", Json::array({" \n", "", "x"})).error().Text(),
            "Es liegt kein Bericht vor.");

  // Cancelled: nothing, no entry.
  auto r = rufe(app, "BerichtPDFSpeichern", Json::array({"<p>B</p>", "", "rechnung.xml"}));
  ASSERT_TRUE(r);
  // The dialog has no answer prepared and returns an empty path. The method passes that on as
  // success with an empty string, before it makes a print folder.
  EXPECT_EQ(*r, "");
  // The name is cut at its last dot, "rechnung.xml" to "rechnung", and the suffix is added.
  EXPECT_EQ(dialoge.vorschlag, "rechnung_Pruefbericht.pdf");
  EXPECT_EQ(dialoge.titel, "Prüfbericht als PDF speichern");
  ASSERT_EQ(dialoge.filter.size(), 1u);
  EXPECT_EQ(dialoge.filter[0].muster, std::vector<std::string>{"*.pdf"});
  EXPECT_TRUE(protokollVon(app, "bericht_pdf").empty());

  // A target without extension, to see ".pdf" appended.
  dialoge.antworten = {(t.pfad / "bericht").string()};
  r = rufe(app, "BerichtPDFSpeichern", Json::array({"<p>B</p>", "", ""}));
  ASSERT_FALSE(r);
  // With an empty name the stem falls back to "Bericht".
  EXPECT_EQ(dialoge.vorschlag, "Bericht_Pruefbericht.pdf");
  EXPECT_TRUE(r.error().Text().starts_with("Chromium wurde nicht gefunden.")) << r.error().Text();
  auto p = protokollVon(app, "bericht_pdf");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].Ergebnis, "fehler");
  EXPECT_EQ(p[0].Details["ziel"], (t.pfad / "bericht.pdf").string()) << "the extension is added";
  // The entry looks the browser up again, and it is still missing.
  EXPECT_EQ(p[0].Details["browser"], "");
  EXPECT_EQ(p[0].Details["fehler"], r.error().Text());
  // The folder was prepared before the browser was looked for, so this failure path has something
  // to remove.
  EXPECT_TRUE(druckordner(t.pfad / "tmp").empty()) << "the print folder never survives";
  EXPECT_FALSE(fs::exists(t.pfad / "bericht.pdf"));
}

// The first mode uses up the whole 1.5 seconds. After that the wait for the PDF is not entered,
// and the loop over the modes ends at its own time check.
TEST_F(DruckTest, Zeitgrenze) {
  // A browser that hangs: killed at the limit, and no second attempt follows.
  fs::path bin = t.pfad / "bin";
  // Writes one argument per line, so that the checks below can match whole arguments by their line
  // break. "versucht" must turn up in the error message as the program's output.
  schreiben(bin / "chromium",
            "#!/bin/sh\n"
            "for a in \"$@\"; do echo \"$a\"; done >> \"" + (t.pfad / "aufruf").string() + "\"\n"
            "echo versucht\n"
            "exec sleep 30\n");
  fs::permissions(bin / "chromium", fs::perms::owner_all);
  Pfad pfad(bin.string() + ":/usr/bin:/bin");
  std::string ordner;
  ASSERT_TRUE(druck::druckOrdner(&Frontend, "<p>x</p>", "", "T", ordner));
  auto beginn = std::chrono::steady_clock::now();
  auto r = druck::htmlAlsPDF(ordner, 1500ms);
  // Far below the script's 30 seconds, so the process was really stopped and not waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - beginn, 5s);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Text().starts_with("PDF konnte nicht erzeugt werden (chromium --headless=new: Zeitlimit "
                                           "überschritten, abgebrochen nach "))
      << r.error().Text();
  // kuerzen trims the line break after the output, so the bracket follows directly.
  EXPECT_TRUE(r.error().Text().ends_with(" s – versucht)")) << r.error().Text();
  std::string aufruf = lesen(t.pfad / "aufruf");
  // The line break is part of the search: "--headless=new" alone must not match.
  EXPECT_EQ(aufruf.find("--headless\n"), std::string::npos) << "no second attempt";
  for (const char* muss : {"--host-resolver-rules=MAP * ~NOTFOUND\n", "--no-pdf-header-footer\n",
                           "--print-to-pdf=", "--user-data-dir="})
    EXPECT_NE(aufruf.find(muss), std::string::npos) << muss;
  EXPECT_NE(aufruf.find(oeffnen::DateiUrl(ordner + "/bericht.html") + "\n"), std::string::npos);
  // The profile is written before the browser starts, so it can be checked even though no PDF came
  // out.
  EXPECT_EQ(lesen(fs::path(ordner) / "profil" / "Default" / "Preferences"),
            R"({"profile":{"default_content_setting_values":{"javascript":2}}})");
  // druckOrdner and htmlAlsPDF leave the folder to their caller; here no BerichtPDFSpeichern
  // cleans up.
  fs::remove_all(ordner);
}

// Prints through the bound method and reads the result back with poppler's tools: the text must be
// there, the script must not have run, and no request may have left the browser.
TEST_F(DruckTest, EchterDruckMitChromium) {
  if (druck::chromiumFinden().empty() || prozess::Finden("pdftotext").empty() || prozess::Finden("pdftoppm").empty())
    GTEST_SKIP() << "chromium or poppler-utils missing";
  // A listener that the report tries to reach: it must see no connection.
  int lauscher = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in adr{};
  // The port stays 0, so the system picks a free one; getsockname below tells which.
  adr.sin_family = AF_INET;
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(lauscher, reinterpret_cast<sockaddr*>(&adr), sizeof adr), 0);
  // Once listening, the system completes connections without accept, so an attempt during printing
  // would still be waiting in the queue at the end.
  ASSERT_EQ(::listen(lauscher, 4), 0);
  socklen_t len = sizeof adr;
  ::getsockname(lauscher, reinterpret_cast<sockaddr*>(&adr), &len);
  int port = ntohs(adr.sin_port);

  App app;
  app.starten();
  app.SetzeFrontend(&Frontend);
  Speicherdialog dialoge;
  // Blanks, a comma, "#" and an umlaut test the path handling. The extension is compared in lower
  // case, so ".PDF" gets no second one.
  fs::path ziel = t.pfad / "Ablage mit Leerzeichen, Komma & #" / "Prüfbericht.PDF";
  fs::create_directories(ziel.parent_path());
  dialoge.antworten = {ziel.string()};
  app.SetzeDialoge(&dialoge);
  // A fragment with a script that would leave a visible word, and two resources on the listener's
  // port, one by address and one by host name, because the browser's proxy and resolver switches
  // cover different ways out.
  std::string bericht = Format(
      "<h1>Prüfbericht Müller &amp; Söhne</h1><p>Rechnung RE-2026-17 gültig</p>"
      "<script>document.body.innerHTML += '<p>SKRIPTLIEF</p>';</script>"
      "<img src=\"http://127.0.0.1:%d/bild.png\"><link rel=\"stylesheet\" href=\"http://localhost:%d/s.css\">",
      port, port);
  auto r = rufe(app, "BerichtPDFSpeichern", Json::array({bericht, "", "rechnung.pdf"}));
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(*r, ziel.string()) << "a chosen .PDF keeps its own extension";
  // The saved file is readable for others, unlike the 0600 files in the print folder.
  EXPECT_EQ(fs::status(ziel).permissions() & fs::perms::all, static_cast<fs::perms>(0644));

  auto text = prozess::Ausfuehren({"pdftotext", ziel.string(), "-"}, std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(text && text->Ok()) << (text ? text->ausgabe : text.error().Text());
  // The entity has become a plain "&" and the umlauts survived, so the charset was understood.
  EXPECT_NE(text->ausgabe.find("Prüfbericht Müller & Söhne"), std::string::npos) << text->ausgabe;
  EXPECT_EQ(text->ausgabe.find("SKRIPTLIEF"), std::string::npos) << "scripts are off";
  // Renders only page 1, at a low resolution: it is enough to know that the PDF can be drawn.
  auto bild = prozess::Ausfuehren({"pdftoppm", "-png", "-r", "30", "-f", "1", "-l", "1", ziel.string(),
                                   (t.pfad / "seite").string()},
                                  std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(bild && bild->Ok()) << (bild ? bild->ausgabe : bild.error().Text());
  bool gerendert = false;
  // pdftoppm adds the page number and extension to the given name, so the file is found by its
  // prefix.
  for (const auto& e : fs::directory_iterator(t.pfad))
    if (e.path().filename().string().starts_with("seite") && fs::file_size(e.path()) > 0) gerendert = true;
  EXPECT_TRUE(gerendert);

  // The socket is non-blocking: with no connection waiting accept returns -1 at once instead of
  // hanging the test.
  EXPECT_LT(::accept(lauscher, nullptr, nullptr), 0) << "no network: nothing reached the listener";
  ::close(lauscher);
  auto p = protokollVon(app, "bericht_pdf");
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].Ergebnis, "ok");
  EXPECT_EQ(p[0].Details["groesse"], static_cast<int64_t>(fs::file_size(ziel)));
  EXPECT_TRUE(druckordner(t.pfad / "tmp").empty());
}

// Separates three outcomes: a program that ended gives its status, one stopped at the limit still
// gives a result with `abgelaufen` set, and one that cannot be found is an error.
TEST(Prozess, AusgabeStatusUndFrist) {
  auto r = prozess::Ausfuehren({"sh", "-c", "echo eins; echo zwei >&2; exit 3"}, std::chrono::steady_clock::now() + 5s);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 3);
  // Both output streams end up in one text, in the order they were written.
  EXPECT_EQ(r->ausgabe, "eins\nzwei\n");
  EXPECT_EQ(r->Beschreibung(), "Rückgabewert 3");
  EXPECT_EQ(prozess::Ausfuehren({"true"}, std::chrono::steady_clock::now() + 5s)->Beschreibung(), "<nil>");

  // A helper it leaves behind in its group goes with it.
  auto beginn = std::chrono::steady_clock::now();
  // The shell puts one sleep in the background and waits on another; returning within 3 seconds
  // means neither of the 30-second sleeps held up the call.
  r = prozess::Ausfuehren({"sh", "-c", "sleep 30 & sleep 30"}, beginn + 300ms);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->abgelaufen);
  EXPECT_LT(std::chrono::steady_clock::now() - beginn, 3s);
  EXPECT_FALSE(prozess::Ausfuehren({"gibt-es-nicht-zelto"}, beginn + 1s));
}

TEST(Oeffnen, NurSichereAdressen) {
  // Refused are other schemes, bare paths, something that looks like an option, and an https
  // address with a line break in it.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "--help",
                          "smb://server/freigabe", "https://a.example/\nx"})
    EXPECT_FALSE(oeffnen::UrlOeffnen(url)) << url;
  // Everything special is encoded byte by byte, so "ä" becomes its two UTF-8 bytes %C3%A4; the
  // slashes stay.
  EXPECT_EQ(oeffnen::DateiUrl("/tmp/a b,#%ä?.pdf"), "file:///tmp/a%20b%2C%23%25%C3%A4%3F.pdf");
}

TEST(Oeffnen, DateiUndOrdnerUeberArgumente) {
  store::test::TempOrdner t;
  fs::path bin = t.pfad / "bin";
  fs::path log = t.pfad / "log";
  auto programm = [&](const std::string& name, int rc) {
    schreiben(bin / name, "#!/bin/sh\necho " + name + " \"$@\" >> \"" + log.string() + "\"\nexit " +
                              std::to_string(rc) + "\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  };
  // Looks for up to 100 × 20 ms = 2 seconds, so that an entry written after the call has returned
  // still counts.
  auto warten = [&](const std::string& zeile) {
    for (int i = 0; i < 100; ++i) {
      if (lesen(log).find(zeile) != std::string::npos) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  };
  Pfad pfad(bin.string() + ":/usr/bin:/bin");
  programm("xdg-open", 0);
  programm("dbus-send", 0);
  fs::path datei = t.pfad / "Ordner, mit Komma" / "R 1.pdf";
  schreiben(datei, PDF);

  ASSERT_TRUE(oeffnen::MitStandardprogrammOeffnen(datei.string()));
  EXPECT_TRUE(warten("xdg-open " + datei.string() + "\n")) << lesen(log);

  ASSERT_TRUE(oeffnen::ImOrdnerZeigen(datei.string()));
  // Read without waiting: dbus-send's status decides about the fallback, so its entry is there
  // when the call returns. The path holds a comma, which dbus-send would take as a separator
  // between array items; in the URL it is encoded.
  EXPECT_NE(lesen(log).find("org.freedesktop.FileManager1.ShowItems array:string:" + oeffnen::DateiUrl(datei.string()) +
                            " string:"),
            std::string::npos)
      << lesen(log);

  // Without a file manager on the bus the folder itself is opened.
  programm("dbus-send", 1);
  ASSERT_TRUE(oeffnen::ImOrdnerZeigen(datei.string()));
  // The line break after the folder keeps the earlier entry for the file inside it from matching.
  EXPECT_TRUE(warten("xdg-open " + datei.parent_path().string() + "\n")) << lesen(log);
}

// What xdg-open answers decides: an error status in time is the user's
// sentence, a run beyond the time counts as opened, no xdg-open at all is said.
TEST(Oeffnen, FehlschlagWirdGemeldet) {
  store::test::TempOrdner t;
  fs::path bin = t.pfad / "bin";
  auto xdg = [&](const std::string& rumpf) {
    schreiben(bin / "xdg-open", "#!/bin/sh\n" + rumpf + "\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  };
  fs::path datei = t.pfad / "R 1.pdf";
  schreiben(datei, PDF);
  Pfad pfad(bin.string() + ":/usr/bin:/bin");
  // Pretends there is a desktop session, so that the status of xdg-open is what gets judged, even
  // on a machine without a display.
  Umgebung anzeige("DISPLAY", ":9");

  // Statuses 3 and 4 have sentences of their own, any other such as 9 is named by number. What the
  // program prints to stderr does not appear in the sentence.
  const std::pair<const char*, const char*> faelle[] = {
      {"echo 'xdg-open: no method available' >&2; exit 3",
       "Die Datei konnte nicht geöffnet werden: Auf diesem Rechner ist kein passendes Programm eingerichtet."},
      {"exit 4", "Die Datei konnte nicht geöffnet werden: Das zuständige Programm meldete einen Fehler."},
      {"exit 9", "Die Datei konnte nicht geöffnet werden: Das Öffnen endete mit dem Rückgabewert 9."},
  };
  for (const auto& [rumpf, text] : faelle) {
    xdg(rumpf);
    auto r = oeffnen::MitStandardprogrammOeffnen(datei.string());
    ASSERT_FALSE(r) << rumpf;
    EXPECT_EQ(r.error().Text(), text);
  }
  xdg("exit 3");
  auto url = oeffnen::UrlOeffnen("https://zelto.example");
  ASSERT_FALSE(url);
  // The same reason as for a file, but the sentence begins with the address.
  EXPECT_EQ(url.error().Text(), "Die Adresse konnte nicht geöffnet werden: Auf diesem Rechner ist kein passendes "
                                "Programm eingerichtet.");
  // Without a desktop session that, not the opener's status, is the cause.
  {
    // Both variables have to go, as either may be set on the machine running the test. xdg-open
    // still ends with 3, so the sentence shows which cause comes first.
    Umgebung ohneX("DISPLAY", nullptr);
    Umgebung ohneWayland("WAYLAND_DISPLAY", nullptr);
    auto r = oeffnen::MitStandardprogrammOeffnen(datei.string());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Text().starts_with("Die Datei konnte nicht geöffnet werden: Ohne Desktop-Sitzung"))
        << r.error().Text();
  }

  // A viewer that keeps xdg-open waiting: opened once the time is up.
  auto alt = oeffnen::oeffnenFrist;
  // A process-wide limit, shortened so that the 5-second script outlasts it.
  oeffnen::oeffnenFrist = 200ms;
  xdg("sleep 5");
  auto beginn = std::chrono::steady_clock::now();
  // EXPECT rather than ASSERT, so that a failure still reaches the line that restores the limit.
  EXPECT_TRUE(oeffnen::MitStandardprogrammOeffnen(datei.string()));
  EXPECT_LT(std::chrono::steady_clock::now() - beginn, 3s);
  oeffnen::oeffnenFrist = alt;

  fs::remove(bin / "xdg-open");
  Pfad ohne(bin.string());
  auto fehlt = oeffnen::MitStandardprogrammOeffnen(datei.string());
  ASSERT_FALSE(fehlt);
  EXPECT_EQ(fehlt.error().Text(), "Die Datei konnte nicht geöffnet werden: Auf diesem Rechner ist kein Programm zum "
                                  "Öffnen eingerichtet (xdg-open fehlt).");
}

// Builds up a home folder step by step, and the answer changes with it: the home itself, then
// "Documents", then the folder named in user-dirs.dirs, but only once that folder exists.
TEST(Oeffnen, Sicherungsordner) {
  store::test::TempOrdner t;
  std::string altHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  std::string altXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  setenv("HOME", t.pfad.c_str(), 1);
  // Without this variable the settings are looked for in ".config" under the temporary home, not
  // in the user's own.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(oeffnen::Sicherungsordner(), t.pfad.string());
  fs::create_directories(t.pfad / "Documents");
  EXPECT_EQ(oeffnen::Sicherungsordner(), (t.pfad / "Documents").string());
  // The comment line must be skipped and $HOME replaced by the temporary home.
  schreiben(t.pfad / ".config" / "user-dirs.dirs", "# Kommentar\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(oeffnen::Sicherungsordner(), (t.pfad / "Documents").string()) << "a named folder that is missing";
  fs::create_directories(t.pfad / "Dokumente");
  EXPECT_EQ(oeffnen::Sicherungsordner(), (t.pfad / "Dokumente").string());
  setenv("HOME", altHome.c_str(), 1);
  if (!altXdg.empty()) setenv("XDG_CONFIG_HOME", altXdg.c_str(), 1);
}

}  // namespace
}  // namespace zelto::app

// Printing the inspection report to PDF with Debian's headless Chromium. The
// report is prepared in a temporary folder with the front end's style sheets
// and fonts, so that the PDF looks like the page.
//
// The report carries text from outside invoices, so the browser runs it in a
// fresh profile with scripts switched off and no network: every host name
// resolves to nothing and every request would go to a proxy that is not
// there. Only the files in the print folder can be loaded.
#include "app/drucken.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "app/app.h"
#include "app/dateien.h"
#include "app/oeffnen.h"
#include "app/prozess.h"
#include "internal/basis/format.h"
#include "internal/dateiname/dateiname.h"

namespace zelto::app {

namespace fs = std::filesystem;

namespace {

std::string getrimmt(std::string_view s) {
  auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return "";
  auto b = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(a, b - a + 1));
}

std::string klein(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string html(std::string_view s) {
  std::string aus;
  for (char c : s) {
    switch (c) {
      case '&': aus += "&amp;"; break;
      case '\'': aus += "&#39;"; break;
      case '<': aus += "&lt;"; break;
      case '>': aus += "&gt;"; break;
      case '"': aus += "&#34;"; break;
      default: aus += c;
    }
  }
  return aus;
}

// Writes a new file for the owner only; an existing name is an error.
Ergebnis<> neueDatei(const fs::path& p, std::string_view inhalt) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Fehlschlag(dateien::SystemFehler(errno));
  while (!inhalt.empty()) {
    ssize_t n = ::write(fd, inhalt.data(), inhalt.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return Fehlschlag(dateien::SystemFehler(e));
    }
    inhalt.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0) return Fehlschlag(dateien::SystemFehler(errno));
  return {};
}

// A fresh folder for the owner only, whatever the umask; one that exists
// already is refused (it could be someone else's).
Ergebnis<> ordnerAnlegen(const fs::path& p) {
  if (::mkdir(p.c_str(), 0700) != 0) return Fehlschlag(dateien::SystemFehler(errno));
  if (::chmod(p.c_str(), 0700) != 0) return Fehlschlag(dateien::SystemFehler(errno));
  return {};
}

std::string dateiLesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// A finished PDF: longer than 100 bytes and ending in "%%EOF".
bool fertig(const std::string& pdf) { return pdf.size() > 100 && getrimmt(pdf).ends_with("%%EOF"); }

}  // namespace

namespace druck {

std::string kuerzen(std::string_view s, size_t n) {
  std::string t = getrimmt(s);
  // Counted in code points, so that no character is cut in half.
  size_t i = 0, zeichen = 0;
  while (i < t.size() && zeichen < n) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++zeichen;
  }
  if (i >= t.size()) return t;
  return t.substr(0, i) + " …";
}

std::string druckHTML(std::string_view body, std::string_view klasse, std::string_view titel) {
  std::string d;
  d += "<!doctype html>\n";
  d += "<html lang=\"de\" class=\"" + html(klasse) + "\">\n";
  d += "<head>\n";
  d += "<meta charset=\"utf-8\">\n";
  d += "<title>" + html(titel) + "</title>\n";
  d += "<link rel=\"stylesheet\" href=\"schriften.css\">\n";
  d += "<link rel=\"stylesheet\" href=\"app.css\">\n";
  d += "<style>@page { size: A4; margin: 14mm 12mm 16mm; } html, body { background: #fff !important; }</style>\n";
  d += "</head>\n";
  d += "<body class=\"druckansicht\">\n";
  d += std::string(body) + "\n";
  d += "</body>\n";
  d += "</html>\n";
  return d;
}

Ergebnis<std::string> druckOrdner(const eingebettet::Dateien* frontend, std::string_view h, std::string_view klasse,
                                  std::string_view titel, std::string& ordner) {
  std::string muster = (fs::temp_directory_path() / "zelto-druck-XXXXXX").string();
  if (!::mkdtemp(muster.data())) return Fehlschlag(dateien::SystemFehler(errno));
  ordner = muster;
  fs::path f(ordner);
  for (const char* name : {"app.css", "schriften.css"}) {
    auto it = frontend ? frontend->find(name) : decltype(frontend->end()){};
    if (!frontend || it == frontend->end())
      return Fehlschlag(Format("Die Druckvorlage %s fehlt im Programm.", name));
    if (auto w = neueDatei(f / name, it->second); !w) return Fehlschlag(w.error());
  }
  if (frontend) {
    bool angelegt = false;
    for (const auto& [pfad, inhalt] : *frontend) {
      if (!pfad.starts_with("schriften/") || !pfad.ends_with(".woff2")) continue;
      std::string name = pfad.substr(10);
      if (name.empty() || name.find('/') != std::string::npos) continue;
      if (!angelegt) angelegt = ordnerAnlegen(f / "schriften").has_value();
      (void)neueDatei(f / "schriften" / name, inhalt);
    }
  }
  std::string k = klein(getrimmt(h));
  std::string dokument =
      k.size() > 8 && k.starts_with("<!doctype") ? std::string(h) : druckHTML(h, klasse, titel);
  if (auto w = neueDatei(f / "bericht.html", dokument); !w) return Fehlschlag(w.error());
  return ordner;
}

std::string chromiumFinden() { return prozess::Finden("chromium"); }

Ergebnis<std::string> htmlAlsPDF(const std::string& ordner, std::chrono::steady_clock::duration grenze) {
  std::string browser = chromiumFinden();
  if (browser.empty())
    return Fehlschlag(
        "Chromium wurde nicht gefunden. Bitte das Paket „chromium“ installieren oder „Drucken“ wählen und als "
        "Drucker „In Datei drucken“ (PDF) nehmen.");
  fs::path f(ordner);
  std::string ziel = (f / "bericht.pdf").string();
  std::string adresse = oeffnen::DateiUrl((f / "bericht.html").string());
  fs::path profil = f / "profil";
  // A fresh profile whose only setting is: no scripts.
  if (auto a = ordnerAnlegen(profil); !a) return Fehlschlag(a.error());
  if (auto a = ordnerAnlegen(profil / "Default"); !a) return Fehlschlag(a.error());
  if (auto w = neueDatei(profil / "Default" / "Preferences",
                         R"({"profile":{"default_content_setting_values":{"javascript":2}}})");
      !w)
    return Fehlschlag(w.error());

  auto beginn = std::chrono::steady_clock::now();
  auto frist = beginn + grenze;
  std::string letzte;
  for (const char* modus : {"--headless=new", "--headless"}) {
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> argv{browser,
                                  modus,
                                  "--disable-gpu",
                                  "--no-first-run",
                                  "--no-default-browser-check",
                                  "--disable-extensions",
                                  "--user-data-dir=" + profil.string()};
    // Chromium refuses its sandbox to the superuser (CI runs as root); a
    // normal user keeps it.
    if (::geteuid() == 0) argv.push_back("--no-sandbox");
    // The print profile keeps no secrets: the basic store, so that the desktop
    // keyring is never asked (and never prompts the user to unlock it).
    for (const char* a : {"--password-store=basic", "--disable-background-networking", "--disable-component-update",
                          "--disable-sync", "--host-resolver-rules=MAP * ~NOTFOUND", "--proxy-server=127.0.0.1:9",
                          "--proxy-bypass-list=<-loopback>", "--run-all-compositor-stages-before-draw",
                          "--virtual-time-budget=5000", "--no-pdf-header-footer", "--print-to-pdf-no-header"})
      argv.emplace_back(a);
    argv.push_back("--print-to-pdf=" + ziel);
    argv.push_back(adresse);

    auto ende = prozess::Ausfuehren(argv, frist);
    if (!ende) return Fehlschlag(ende.error());
    for (int i = 0; i < 40 && std::chrono::steady_clock::now() < frist; ++i) {
      std::string pdf = dateiLesen(ziel);
      if (fertig(pdf)) return pdf;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    letzte = Format("%s %s: %s nach %.0f s – %s", fs::path(browser).filename().string(), modus, ende->Beschreibung(),
                    sekunden, kuerzen(ende->ausgabe, 600));
    if (std::chrono::steady_clock::now() >= frist) break;
  }
  return Fehlschlag(Format("PDF konnte nicht erzeugt werden (%s)", letzte));
}

}  // namespace druck

Ergebnis<std::string> App::BerichtPDFSpeichern(const std::string& h, const std::string& klasse,
                                               const std::string& name) {
  if (getrimmt(h).empty()) return Fehlschlag("Es liegt kein Bericht vor.");
  std::string stamm = name;
  if (auto punkt = stamm.rfind('.'); punkt != std::string::npos) stamm.resize(punkt);
  if (stamm.empty()) stamm = "Bericht";
  if (!dialoge_) return Fehlschlag("Kein Dialog verfügbar.");
  auto ziel = dialoge_->SpeichernUnter("Prüfbericht als PDF speichern", oeffnen::Sicherungsordner(),
                                       dateiname::Bereinigen(stamm + "_Pruefbericht.pdf"), {{"PDF-Datei", {"*.pdf"}}});
  if (!ziel) return Fehlschlag(ziel.error());
  if (ziel->empty()) return std::string();
  std::string pfad = *ziel;
  if (klein(fs::path(pfad).extension().string()) != ".pdf") pfad += ".pdf";

  std::string ordner;
  auto aufraeumen = [&] {
    if (ordner.empty()) return;
    std::error_code ec;
    fs::remove_all(ordner, ec);
  };
  auto vorbereitet = druck::druckOrdner(frontend_, h, klasse, "Prüfbericht " + stamm, ordner);
  if (!vorbereitet) {
    aufraeumen();
    return Fehlschlag(vorbereitet.error());
  }
  auto pdf = druck::htmlAlsPDF(ordner, std::chrono::seconds(90));
  Ergebnis<> geschrieben;
  if (pdf) geschrieben = dateien::Ersetzen(pfad, *pdf, 0644);
  aufraeumen();
  if (!pdf || !geschrieben) {
    const Fehler& f = pdf ? geschrieben.error() : pdf.error();
    systemProtokoll("bericht_pdf", "fehler",
                    JsonSortiert{{"ziel", pfad}, {"browser", druck::chromiumFinden()}, {"fehler", f.Text()}});
    return Fehlschlag(f);
  }
  systemProtokoll("bericht_pdf", "ok",
                  JsonSortiert{{"ziel", pfad}, {"groesse", static_cast<int64_t>(pdf->size())}});
  return pfad;
}

}  // namespace zelto::app

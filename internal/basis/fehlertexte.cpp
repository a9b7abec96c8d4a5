#include "internal/basis/fehlertexte.h"

#include <algorithm>
#include <cctype>

#include "internal/basis/format.h"

namespace zelto {

namespace {

// The known causes: texts of SQLite, of the system (in English and as
// SystemFehler gives them) and of the checker, matched without regard to
// case. The first entry whose marker occurs decides; "%s" in a sentence is
// the data folder.
struct Ursache {
  std::string_view marke;
  std::string_view satz;
};
constexpr Ursache kUrsachen[] = {
    {"readonly database",
     "Der Datenbereich ist schreibgeschützt. Bitte die Rechte %s prüfen (Zelto muss dort schreiben dürfen)."},
    {"database or disk is full",
     "Der Datenträger ist voll; die Daten wurden nicht gespeichert. Bitte Platz schaffen und den Schritt wiederholen."},
    {"disk i/o error",
     "Die Datenbank konnte nicht geschrieben werden (Schreibfehler des Datenträgers, meist ist er voll). Bitte "
     "freien Platz und den Datenträger prüfen und den Schritt wiederholen."},
    {"no space left on device",
     "Der Datenträger ist voll; die Datei wurde nicht geschrieben. Bitte Platz schaffen und den Schritt wiederholen."},
    {"kein speicherplatz mehr auf dem datenträger",
     "Der Datenträger ist voll; die Datei wurde nicht geschrieben. Bitte Platz schaffen und den Schritt wiederholen."},
    {"read-only file system",
     "Der Datenträger ist schreibgeschützt. Bitte einen beschreibbaren Ordner wählen oder den Schreibschutz aufheben."},
    {"no such file or directory",
     "Der Ordner oder die Datei ist nicht mehr vorhanden (verschoben, gelöscht oder ein Laufwerk getrennt). Bitte "
     "den Ordner prüfen oder in den Einstellungen neu wählen."},
    {"datei oder ordner nicht gefunden",
     "Der Ordner oder die Datei ist nicht mehr vorhanden (verschoben, gelöscht oder ein Laufwerk getrennt). Bitte "
     "den Ordner prüfen oder in den Einstellungen neu wählen."},
    {"permission denied",
     "Zugriff verweigert. Bitte die Rechte des Ordners prüfen (Zelto muss dort schreiben dürfen) oder einen anderen "
     "Ordner wählen."},
    {"file does not look like pdf nor xml",
     "Die Datei ist weder ein lesbares PDF noch eine XML-Datei. Bitte die Rechnungsdatei selbst wählen."},
    {"doctype is disallowed",
     "Die XML-Datei enthält eine DOCTYPE-Angabe, die aus Sicherheitsgründen nicht gelesen wird. Bitte den Absender "
     "um eine E-Rechnung ohne DOCTYPE bitten."},
};

std::string klein(std::string_view s) {
  std::string k(s);
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}

}  // namespace

std::string MitDetails(std::string_view satz, std::string_view details) {
  std::string aus(satz);
  if (!details.empty()) {
    aus += kDetailsMarke;
    aus += details;
  }
  return aus;
}

std::optional<std::string> Verstaendlich(std::string_view text, std::string_view datenordner) {
  if (text.find(kDetailsMarke) != std::string_view::npos) return std::nullopt;
  const std::string k = klein(text);
  for (const auto& u : kUrsachen) {
    if (k.find(u.marke) == std::string::npos) continue;
    std::string satz(u.satz);
    if (auto p = satz.find("%s"); p != std::string::npos)
      satz.replace(p, 2, datenordner.empty() ? std::string("des Datenordners") : Format("des Ordners %q", datenordner));
    return MitDetails(satz, text);
  }
  return std::nullopt;
}

Fehler Verstaendlich(const Fehler& f, std::string_view datenordner) {
  auto satz = Verstaendlich(f.Text(), datenordner);
  if (!satz) return f;
  return Fehler(std::move(*satz), f).MitCode(f.Code());
}

}  // namespace zelto

/*
 * Turns technical errors into German sentences that name the cause and a next step, with the
 * original text kept behind kDetailsMarke. An error is looked up first by its system number in
 * kNummern, then by its text in kUrsachen; if neither knows it, it comes back unchanged. Mail
 * texts have a table and a lookup of their own, which return the bare sentence. The marker also
 * shows that a text has already been translated, so the lookups for general errors can be applied
 * at several levels without nesting sentences.
 */
#include "internal/basis/fehlertexte.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "internal/basis/format.h"

namespace zelto {

namespace {

// The known causes: texts of SQLite, of the system (in English and as
// SystemFehler gives them) and of the checker, matched without regard to
// case. The first entry whose marker occurs decides; "%s" in a sentence is
// the data folder.
struct Ursache {
  // Must be written in lower case: the text is lowered before the search, the marker is not, so a
  // capital letter here would keep the entry from ever matching.
  std::string_view marke;
  std::string_view satz;
};
constexpr std::string_view kBeschaedigt =
    "Die Datenbank ist beschädigt und kann nicht gelesen werden. Bitte die letzte Datensicherung wiederherstellen "
    "(Einstellungen → Sicherung & Export → „Sicherung wiederherstellen …“).";
// A TLS client on a STARTTLS port reads the server's plain greeting "220 ..." as a TLS record and
// takes "20" for the protocol version, hence causes such as "wrong version number" point to the
// port.
constexpr std::string_view kTlsPort =
    "Die Verschlüsselung passt nicht zum Port des Mailservers (üblich: Port 465 mit „SSL/TLS“, Port 587 mit "
    "„STARTTLS“). Bitte Port und Verschlüsselung in den E-Mail-Einstellungen prüfen.";
constexpr std::string_view kZertifikat =
    "Das Zertifikat des Mailservers wurde nicht anerkannt (abgelaufen, selbst ausgestellt oder für einen anderen "
    "Servernamen). Bitte den Servernamen genau so eintragen, wie der Anbieter ihn nennt.";
constexpr std::string_view kAbgelehnt =
    "Der Server nimmt an diesem Port keine Verbindung an. Bitte Servername und Port prüfen (üblich: 587 oder 465).";
// Names port 465 because a client without TLS there waits for a greeting while the server waits
// for the TLS handshake; both stay silent until the time runs out.
constexpr std::string_view kZeit =
    "Der Server hat nicht rechtzeitig geantwortet. Bitte Servername, Port und Verschlüsselung prüfen (an Port 465 "
    "meist „SSL/TLS“); vielleicht sperrt auch eine Firewall den Port.";
constexpr std::string_view kName =
    "Der Servername ist unbekannt. Bitte die Schreibweise und die Internetverbindung prüfen.";
constexpr std::string_view kAnmeldung =
    "Der Server hat die Anmeldung abgelehnt. Bitte Benutzername und Passwort prüfen (bei manchen Anbietern ist ein "
    "App-Passwort nötig).";
constexpr std::string_view kSitzung =
    "Ohne Desktop-Sitzung (etwa im Browser-Modus auf einem Server) kann Zelto weder den Schlüsselbund noch andere "
    "Programme erreichen. Bitte Zelto in der Desktop-Sitzung starten.";
constexpr std::string_view kGesperrt =
    "Die Datenbank wird gerade von einem anderen Programm benutzt (etwa einer zweiten Zelto-Sitzung oder einer "
    "Sicherungssoftware). Bitte das andere Programm schließen und den Schritt wiederholen.";
// Order matters when a text holds several markers: the earlier entry wins, wherever its marker
// stands in the text. "%s" is filled in for this table alone; the sentences of the other two
// tables are returned as they are and must not contain it.
constexpr Ursache kUrsachen[] = {
    {"database is locked", kGesperrt},
    {"database table is locked", kGesperrt},
    {"database disk image is malformed", kBeschaedigt},
    {"file is not a database", kBeschaedigt},
    {"keine sqlite-datenbank oder beschädigt", kBeschaedigt},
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
    {"speicherkontingent erschöpft",
     "Das Speicherkontingent ist erschöpft; die Datei wurde nicht geschrieben. Bitte Platz schaffen und den Schritt "
     "wiederholen."},
    {"der datenträger ist schreibgeschützt",
     "Der Datenträger ist schreibgeschützt. Bitte einen beschreibbaren Ordner wählen oder den Schreibschutz aufheben."},
    {"zugriff verweigert",
     "Zugriff verweigert. Bitte die Rechte des Ordners prüfen (Zelto muss dort schreiben dürfen) oder einen anderen "
     "Ordner wählen."},
    {"permission denied",
     "Zugriff verweigert. Bitte die Rechte des Ordners prüfen (Zelto muss dort schreiben dürfen) oder einen anderen "
     "Ordner wählen."},
    // A program started outside a desktop session.
    {"cannot autolaunch d-bus", kSitzung},
    {"without x11 $display", kSitzung},
    {"file does not look like pdf nor xml",
     "Die Datei ist weder ein lesbares PDF noch eine XML-Datei. Bitte die Rechnungsdatei selbst wählen."},
    {"doctype is disallowed",
     "Die XML-Datei enthält eine DOCTYPE-Angabe, die aus Sicherheitsgründen nicht gelesen wird. Bitte den Absender "
     "um eine E-Rechnung ohne DOCTYPE bitten."},
};

// The causes of the file system, by the system's error number: the same
// sentence in every locale, whatever text the system gave.
constexpr std::string_view kVoll =
    "Der Datenträger ist voll; die Datei wurde nicht geschrieben. Bitte Platz schaffen und den Schritt wiederholen.";
// This sentence, like those for a full, a write-protected and a forbidden target, also stands in
// kUrsachen. Change both places together, or the same cause reads differently depending on whether
// the error still carries its number.
constexpr std::string_view kWeg =
    "Der Ordner oder die Datei ist nicht mehr vorhanden (verschoben, gelöscht oder ein Laufwerk getrennt). Bitte den "
    "Ordner prüfen oder in den Einstellungen neu wählen.";
constexpr std::string_view kSchreibschutz =
    "Der Datenträger ist schreibgeschützt. Bitte einen beschreibbaren Ordner wählen oder den Schreibschutz aufheben.";
constexpr std::string_view kVerweigert =
    "Zugriff verweigert. Bitte die Rechte des Ordners prüfen (Zelto muss dort schreiben dürfen) oder einen anderen "
    "Ordner wählen.";
constexpr std::string_view kGetrennt =
    "Das Laufwerk ist nicht mehr verbunden (Netz- oder USB-Laufwerk). Bitte die Verbindung prüfen und den Schritt "
    "wiederholen.";
constexpr std::string_view kInBenutzung =
    "Die Datei ist gerade in Benutzung. Bitte das Programm schließen, das sie geöffnet hat, und den Schritt "
    "wiederholen.";
// Pairs an errno value with its sentence. The value is compared exactly, so several numbers with
// one meaning need an entry each, as ESTALE, ENODEV and ENXIO do with kGetrennt.
struct Nummer {
  int nummer;
  std::string_view satz;
};
// Network numbers such as ECONNREFUSED are absent although SystemFehler translates them. Such an
// error falls through to the text search, and its text "Verbindung abgelehnt" is a marker of the
// mail table.
constexpr Nummer kNummern[] = {
    {ENOSPC, kVoll},
    {EDQUOT,
     "Das Speicherkontingent ist erschöpft; die Datei wurde nicht geschrieben. Bitte Platz schaffen und den Schritt "
     "wiederholen."},
    {EFBIG,
     "Die Datei ist zu groß für diesen Datenträger (etwa ein USB-Stick mit FAT32, höchstens 4 GB je Datei). Bitte "
     "einen anderen Datenträger wählen."},
    {EROFS, kSchreibschutz},
    {ENOENT, kWeg},
    {ENOTDIR,
     "Ein Teil des Pfades ist kein Ordner (vielleicht wurde ein Ordner durch eine Datei ersetzt). Bitte den Ordner "
     "prüfen oder in den Einstellungen neu wählen."},
    {EISDIR, "An dieser Stelle liegt ein Ordner, keine Datei. Bitte einen anderen Dateinamen wählen."},
    {EACCES, kVerweigert},
    {EPERM,
     "Das System erlaubt diesen Schritt nicht: Die Datei ist geschützt, gesperrt oder gehört einem anderen Benutzer. "
     "Bitte die Datei und die Rechte des Ordners prüfen oder einen anderen Ordner oder Namen wählen."},
    {EEXIST, "Eine Datei dieses Namens gibt es schon. Bitte einen anderen Namen wählen."},
    {ENOTEMPTY, "Der Ordner ist nicht leer. Bitte einen leeren Ordner wählen."},
    {EIO,
     "Der Datenträger meldet einen Lese- oder Schreibfehler. Bitte den Datenträger prüfen (bei einem Netz- oder "
     "USB-Laufwerk die Verbindung) und den Schritt wiederholen."},
    {ENAMETOOLONG, "Der Pfad oder Dateiname ist zu lang. Bitte einen kürzeren Namen oder Ordner wählen."},
    {EXDEV, "Der Zielordner liegt auf einem anderen Datenträger. Bitte einen Ordner auf demselben Datenträger wählen."},
    {EBUSY, kInBenutzung},
    {ETXTBSY, kInBenutzung},
    {ELOOP,
     "Der Pfad führt über eine Verknüpfung (symbolischen Verweis), der Zelto aus Sicherheitsgründen nicht folgt. "
     "Bitte den Ordner selbst wählen."},
    {EMFILE, "Zu viele Dateien sind gleichzeitig geöffnet. Bitte Zelto neu starten und den Schritt wiederholen."},
    {ENFILE, "Zu viele Dateien sind gleichzeitig geöffnet. Bitte Zelto neu starten und den Schritt wiederholen."},
    {ESTALE, kGetrennt},
    {ENODEV, kGetrennt},
    {ENXIO, kGetrennt},
    {EOPNOTSUPP,
     "Das Dateisystem dieses Ordners (etwa ein Netz- oder eingebundenes Laufwerk) unterstützt diesen Schritt nicht. "
     "Bitte einen Ordner auf einer lokalen Festplatte wählen."},
    {ENOSYS,
     "Das Dateisystem dieses Ordners (etwa ein Netz- oder eingebundenes Laufwerk) unterstützt diesen Schritt nicht. "
     "Bitte einen Ordner auf einer lokalen Festplatte wählen."},
};

// The mail server's causes: TLS on the wrong port, its certificate, the way
// there, the login. Only the mail client's texts are read against them.
constexpr Ursache kMailUrsachen[] = {
    {"wrong version number", kTlsPort},
    {"packet length too long", kTlsPort},
    {"unsupported protocol", kTlsPort},
    {"record layer failure", kTlsPort},
    {"unterstützt kein starttls", kTlsPort},
    {"verbindung während des tls-aufbaus beendet", kTlsPort},
    {"unlesbare serverantwort", kTlsPort},
    {"serverzertifikat abgelehnt", kZertifikat},
    {"certificate verify failed", kZertifikat},
    {"verbindung abgelehnt", kAbgelehnt},
    {"connection refused", kAbgelehnt},
    {"zeitüberschreitung", kZeit},
    {"timed out", kZeit},
    {"adresse nicht auflösbar", kName},
    {"smtp-anmeldung fehlgeschlagen", kAnmeldung},
    {"authentication failed", kAnmeldung},
};

// Used for searching only; the user still sees the original spelling. The lambda takes unsigned
// char because std::tolower is undefined for negative values, which the bytes of UTF-8 umlauts
// would be where char is signed. In the "C" locale those bytes pass unchanged:
// "Zeitüberschreitung" becomes "zeitüberschreitung", but a capital "Ü" stays as it is.
std::string klein(std::string_view s) {
  std::string k(s);
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return k;
}

}  // namespace

// With empty details no marker is added, so the result is the plain sentence and does not count as
// translated in later checks.
std::string MitDetails(std::string_view satz, std::string_view details) {
  std::string aus(satz);
  if (!details.empty()) {
    aus += kDetailsMarke;
    aus += details;
  }
  return aus;
}

// Gives nullopt both for an unknown cause and for a text that already has details; in either case
// the caller keeps the text it has.
std::optional<std::string> Verstaendlich(std::string_view text, std::string_view datenordner) {
  // A translated text carries the technical one in its details, so its old marker would match
  // again and put a second sentence in front.
  if (text.find(kDetailsMarke) != std::string_view::npos) return std::nullopt;
  const std::string k = klein(text);
  for (const auto& u : kUrsachen) {
    if (k.find(u.marke) == std::string::npos) continue;
    std::string satz(u.satz);
    // Replaces the two characters of "%s", first occurrence only. Without a folder the sentence
    // reads "Bitte die Rechte des Datenordners prüfen".
    if (auto p = satz.find("%s"); p != std::string::npos)
      satz.replace(p, 2, datenordner.empty() ? std::string("des Datenordners") : Format("des Ordners %q", datenordner));
    // Passes the original text, not the lowered copy, so the details keep paths and names as they
    // were.
    return MitDetails(satz, text);
  }
  return std::nullopt;
}

// Adds no details and does not look for kDetailsMarke. Table order decides here too:
// "SMTP-Anmeldung fehlgeschlagen: Zeitüberschreitung" yields kZeit, since the timeout entries
// precede those of the login.
std::optional<std::string> MailUrsache(std::string_view text) {
  const std::string k = klein(text);
  for (const auto& u : kMailUrsachen)
    if (k.find(u.marke) != std::string::npos) return std::string(u.satz);
  return std::nullopt;
}

// 0, which Systemnummer gives for "no number", has no entry and so ends in nullopt like an
// unlisted number.
std::optional<std::string> UrsacheZurNummer(int nummer) {
  for (const auto& n : kNummern)
    if (n.nummer == nummer) return std::string(n.satz);
  return std::nullopt;
}

// The result wraps f instead of replacing it, so Ist and Systemnummer still find the sentinel and
// the number through the chain. The code is copied by hand because Code reads the outermost error
// only. Example: an error "store: x" whose cause carries ENOSPC becomes kVoll, then the marker,
// then "store: x".
Fehler Verstaendlich(const Fehler& f, std::string_view datenordner) {
  if (f.Text().find(kDetailsMarke) != std::string::npos) return f;
  // The system's number decides first: its text differs from locale to locale.
  if (auto satz = UrsacheZurNummer(f.Systemnummer()))
    return Fehler(MitDetails(*satz, f.Text()), f).MitCode(f.Code());
  // Unlike the number, which is searched through all causes, the text is taken from the outermost
  // error alone. A cause is recognised here only if the wrapping text repeats its wording.
  auto satz = Verstaendlich(f.Text(), datenordner);
  if (!satz) return f;
  // The sentence already contains the details from the text lookup, so MitDetails is not called
  // again.
  return Fehler(std::move(*satz), f).MitCode(f.Code());
}

}  // namespace zelto

#pragma once
// The user's settings of one data area: the own company, the watched import
// folder, the output settings, the e-mail account, the signing certificate
// record and the note of the last backup. Each kind is one JSON value under a
// fixed key of the table einstellung. Loading starts from a record that holds
// the defaults, so keys missing in a stored value keep them; saving
// normalises, validates and writes the value with its audit entry in one
// transaction. Invalid input comes back as field messages and changes
// nothing. Secrets are never stored here, only their names.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"
#include "internal/basis/zeit.h"
#include "internal/store/db.h"

namespace zelto::einstellung {

// The built-in templates of an e-mail's subject and body.
extern const std::string StandardBetreff;
extern const std::string StandardText;

// Key "firma": the own company.
struct Firma {
  std::string Name, Zusatz, Strasse, PLZ, Ort;
  std::string Land = "DE";
  std::string UStIdNr, Steuernummer, IBAN, BIC, Email, Telefon, Ansprechpartner;
  std::string Register;  // JSON: left out when empty
  std::string WIdNr;     // JSON: left out when empty
};

// Key "import": the watched import folder.
struct Import {
  bool OrdnerAktiv = false;
  std::string Ordner;
};

// Key "ausgabe": the output settings.
struct Ausgabe {
  std::string Ordner;                      // every new output file is also copied here; empty: none
  std::string Standard = "zugferd";        // "zugferd", "xml" or "beide"
  std::string ZUGFeRDProfil = "xrechnung"; // "xrechnung" or "en16931"
  bool Signieren = false;
  std::string SignaturGrund;  // at most 120 characters
};

// Key "versand": the SMTP account (the password lives in the keyring).
struct Versand {
  std::string Server;
  int64_t Port = 587;
  std::string Verschluesselung = "starttls";  // "ssl", "starttls" or "none"
  bool Anmeldung = true;
  std::string Benutzer, Absender, AbsenderName, AntwortAn;
  bool KopieAnMich = true;
  bool ZertifikatIgnorieren = false;
  int64_t Zeitlimit = 15;  // seconds
  std::string Betreff = StandardBetreff;
  std::string Text = StandardText;

  // Server and sender are both given.
  bool Eingerichtet() const { return !Server.empty() && !Absender.empty(); }
};

// Key "signatur": the user's own signing certificate.
struct Signaturzertifikat {
  std::string PEM;
  std::string Erzeugt;     // RFC 3339
  std::string Schluessel;  // name of the private key in the keyring
};

// Key "sicherung": the last backup.
struct Sicherungsstand {
  std::string Letzte;  // RFC 3339
  std::string Datei;
};

// JSON with the keys of the stored values, in field order.
Json ZuJson(const Firma& r);
Json ZuJson(const Import& r);
Json ZuJson(const Ausgabe& r);
Json ZuJson(const Versand& r);
Json ZuJson(const Signaturzertifikat& r);
Json ZuJson(const Sicherungsstand& r);

// Decodes into a record that already holds its defaults: keys present (and
// not null) overwrite, absent keys keep the defaults, unknown keys are ignored;
// a value of the wrong type is an error.
Ergebnis<> AusJson(const Json& j, Firma& r);
Ergebnis<> AusJson(const Json& j, Import& r);
Ergebnis<> AusJson(const Json& j, Ausgabe& r);
Ergebnis<> AusJson(const Json& j, Versand& r);
Ergebnis<> AusJson(const Json& j, Signaturzertifikat& r);
Ergebnis<> AusJson(const Json& j, Sicherungsstand& r);

// Field (JSON key) → German message. Empty when the input is valid.
struct Pruefungsfehler {
  std::map<std::string, std::string> Felder;
  bool Leer() const { return Felder.empty(); }
  // All messages joined by a single blank.
  std::string Text() const;
};

// The result of a save: the normalised record, and the field messages when
// the input was refused (then nothing was stored).
template <class R>
struct Gespeichert {
  R Wert;
  Pruefungsfehler Pruefung;
  bool Ok() const { return Pruefung.Leer(); }
};

// The trimmed text looks like an e-mail address.
bool EmailGueltig(std::string_view text);

class Dienst {
 public:
  std::shared_ptr<store::Datenbank> DB;
  zeit::Uhr Jetzt;  // empty: the current time

  Ergebnis<Firma> FirmaLaden() const;
  Ergebnis<Gespeichert<Firma>> FirmaSpeichern(Firma f) const;
  Ergebnis<Import> ImportLaden() const;
  Ergebnis<Gespeichert<Import>> ImportSpeichern(Import i) const;
  // An empty format or profile reads as its default.
  Ergebnis<Ausgabe> AusgabeLaden() const;
  Ergebnis<Gespeichert<Ausgabe>> AusgabeSpeichern(Ausgabe a) const;
  // An empty subject or body reads as the built-in template.
  Ergebnis<Versand> VersandLaden() const;
  Ergebnis<Gespeichert<Versand>> VersandSpeichern(Versand v) const;
  Ergebnis<Signaturzertifikat> SignaturLaden() const;
  // Sets Erzeugt to now; audit "signaturzertifikat_erzeugt" with the caller's details.
  Ergebnis<> SignaturSpeichern(Signaturzertifikat s, const JsonSortiert& details) const;
  Ergebnis<Sicherungsstand> SicherungLaden() const;
  // The note of the last backup and its one audit entry "sicherung_erstellt"
  // ({"datei", "zeitpunkt"} and the caller's further facts).
  Ergebnis<> SicherungVermerken(const Sicherungsstand& s, const JsonSortiert& mehr = JsonSortiert::object()) const;

  // The common loader: `r` holds the defaults; no stored value keeps them.
  template <class R>
  Ergebnis<> laden(std::string_view schluessel, R& r) const {
    auto text = wertLaden(schluessel);
    if (!text) return Fehlschlag(text.error());
    if (!*text) return {};
    auto j = JsonLesen(**text, "einstellung: ");
    if (!j) return Fehlschlag(j.error());
    return AusJson(*j, r);
  }

  // The common saver: the value and its audit entry (object "system",
  // result "ok") in one transaction.
  template <class R>
  Ergebnis<> speichern(std::string_view schluessel, const R& r, std::string_view aktion,
                       const JsonSortiert& details) const {
    return wertSpeichern(schluessel, ZuJson(r), aktion, details);
  }

 private:
  Ergebnis<std::optional<std::string>> wertLaden(std::string_view schluessel) const;
  Ergebnis<> wertSpeichern(std::string_view schluessel, const Json& wert, std::string_view aktion,
                           const JsonSortiert& details) const;
  zeit::Zeitpunkt jetzt() const;
};

}  // namespace zelto::einstellung

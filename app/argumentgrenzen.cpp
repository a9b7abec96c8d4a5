// Length bounds of the texts that methods store. One table for all bound
// methods, applied before a method sees its arguments, so that no oversized
// value reaches a record, the audit log or a later load of the settings.
// Bounds fit the use: names and addresses, identifiers, paths, notes and
// the texts of e-mails. A text beyond its bound is refused with a sentence
// naming the field and the limit; nothing is stored.
#include <map>
#include <string>
#include <vector>

#include "app/argumente.h"

namespace zelto::app {

namespace {

constexpr size_t NameMax = 200;         // names and address lines
constexpr size_t KennungMax = 100;      // numbers, codes, accounts, addresses of mail
constexpr size_t PfadMax = 4096;        // folders and files
constexpr size_t NotizMax = 10'000;     // notes, reasons, any other text of a record
constexpr size_t NachrichtMax = 100'000;  // the text of an e-mail

struct Feld {
  const char* name;  // shown in the message
  size_t max;
};

// By JSON key, wherever the key occurs in a stored record.
const std::map<std::string, Feld, std::less<>>& Felder() {
  static const std::map<std::string, Feld, std::less<>> f = {
      {"name", {"Name", NameMax}},
      {"zusatz", {"Namenszusatz", NameMax}},
      {"strasse", {"Straße", NameMax}},
      {"ort", {"Ort", NameMax}},
      {"ansprechpartner", {"Ansprechpartner", NameMax}},
      {"absenderName", {"Absendername", NameMax}},
      {"register", {"Registereintrag", NameMax}},
      {"plz", {"PLZ", KennungMax}},
      {"land", {"Land", KennungMax}},
      {"ustIdNr", {"USt-IdNr.", KennungMax}},
      {"steuernummer", {"Steuernummer", KennungMax}},
      {"wIdNr", {"W-IdNr.", KennungMax}},
      {"iban", {"IBAN", KennungMax}},
      {"bic", {"BIC", KennungMax}},
      {"telefon", {"Telefon", KennungMax}},
      {"email", {"E-Mail", 254}},
      {"absender", {"Absender", 254}},
      {"antwortAn", {"Antwort an", 254}},
      {"benutzer", {"Benutzer", 254}},
      {"server", {"Server", 254}},
      {"ordner", {"Ordner", PfadMax}},
      {"pfad", {"Pfad", PfadMax}},
      {"signaturGrund", {"Grund der Signatur", 120}},
      {"betreff", {"Betreff", 1000}},
  };
  return f;
}

struct Regel {
  size_t index;       // position in the argument list
  const char* name;   // the field when the argument is a text itself
  size_t max;         // that text's bound, and of texts in a record without their own
};

const std::map<std::string, std::vector<Regel>, std::less<>>& Regeln() {
  static const std::map<std::string, std::vector<Regel>, std::less<>> r = {
      {"FirmaSpeichern", {{0, "Firma", NotizMax}}},
      {"ImportEinstellungSpeichern", {{0, "Import", NotizMax}}},
      {"AusgabeEinstellungSpeichern", {{0, "Ausgabe", NotizMax}}},
      {"MandantAnlegen", {{0, "Name", NameMax}}},
      {"MandantUmbenennen", {{1, "Name", NameMax}}},
      {"PartnerSpeichern", {{2, "Partner", NotizMax}}},
      {"PartnerRolleErgaenzen", {{2, "Rolle", NameMax}}},
      {"EntwurfSpeichern", {{2, "Entwurf", NotizMax}, {3, "Entwurf", NotizMax}}},
      {"Freigeben", {{2, "Vermerk", NotizMax}, {3, "Vermerk", NotizMax}, {4, "Freigabe", NotizMax}}},
      {"FreigabeAufheben", {{1, "Grund", NotizMax}}},
      {"VorgangVerwerfen", {{1, "Grund", NotizMax}}},
      {"UebergabeVermerken", {{2, "Vermerk", NotizMax}, {3, "Vermerk", NotizMax}}},
      {"WebpruefungErfassen", {{2, "Vermerk", NotizMax}, {3, "Vermerk", NotizMax}}},
      {"VersandKlaeren", {{3, "Vermerk", NotizMax}}},
      {"VersandEinstellungSpeichern", {{0, "Versand", NachrichtMax}, {1, "Passwort", 1000}}},
      {"VersandVorbereiten", {{1, "Nachricht", NachrichtMax}}},
      {"VersandSenden", {{1, "Nachricht", NachrichtMax}}},
      {"ValidatorSchluesselSpeichern", {{0, "API-Schlüssel", 1000}}},
  };
  return r;
}

// Characters (code points) of UTF-8, counted up to one beyond `max`.
bool laenger(const std::string& s, size_t max) {
  if (s.size() <= max) return false;
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80 && ++n > max) return true;
  return false;
}

Fehler zuLang(std::string_view feld, size_t max) {
  return Fehler(Format("Die Angabe „%s“ ist zu lang: höchstens %d Zeichen sind möglich.", feld, max));
}

}  // namespace

Ergebnis<> ArgumenteBegrenzen(std::string_view methode, const Json& argumente) {
  const auto& regeln = Regeln();
  const auto it = regeln.find(methode);
  if (it == regeln.end() || !argumente.is_array()) return {};
  for (const Regel& r : it->second) {
    if (r.index >= argumente.size()) continue;
    // Without recursion: the values still to look at, each with the key it
    // stands under (none for the argument itself and for list items).
    std::vector<std::pair<const Json*, const std::string*>> offen = {{&argumente[r.index], nullptr}};
    while (!offen.empty()) {
      auto [w, schluessel] = offen.back();
      offen.pop_back();
      if (w->is_string()) {
        Feld f{r.name, r.max};
        if (schluessel)
          if (auto k = Felder().find(*schluessel); k != Felder().end()) f = k->second;
        if (laenger(w->get_ref<const std::string&>(), f.max)) return Fehlschlag(zuLang(f.name, f.max));
      } else if (w->is_object()) {
        for (auto e = w->begin(); e != w->end(); ++e) offen.emplace_back(&e.value(), &e.key());
      } else if (w->is_array()) {
        for (const auto& e : *w) offen.emplace_back(&e, schluessel);
      }
    }
  }
  return {};
}

}  // namespace zelto::app

// Length bounds of the texts that methods store. One table for all bound
// methods, applied before a method sees its arguments, so that no oversized
// value reaches a record, the audit log or a later load of the settings.
// Bounds fit the use: names and addresses, identifiers, paths, notes and
// the texts of e-mails. A text beyond its bound is refused with a sentence
// naming the field and the limit; nothing is stored. A record that holds
// values taken from a document (a draft read from an e-invoice or by
// recognition, where no such bound exists) is checked by its method against
// what is stored: only what the user typed or changed is held to the table.
// Every bound method has its line, also those that store no text.
#include <algorithm>
#include <map>
#include <set>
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
  // Checked by the method against what is stored (ArgumentBegrenzen), not
  // before it: the record holds values taken from a document.
  bool gegenGespeichert = false;
};

// Every bound method stands here: with the rules of the texts it stores, or
// with none where it stores no text the user typed (it takes numbers, flags,
// files, search texts that are not kept, or what a document brings with its
// own bound). A method missing here fails the test that walks the method
// table, so a new method is held to a bound before it ships.
const std::map<std::string, std::vector<Regel>, std::less<>>& Regeln() {
  static const std::map<std::string, std::vector<Regel>, std::less<>> r = {
      // Settings and tenants.
      {"FirmaSpeichern", {{0, "Firma", NotizMax}}},
      {"ImportEinstellungSpeichern", {{0, "Import", NotizMax}}},
      {"AusgabeEinstellungSpeichern", {{0, "Ausgabe", NotizMax}}},
      {"MandantAnlegen", {{0, "Name", NameMax}}},
      {"MandantUmbenennen", {{1, "Name", NameMax}}},
      {"VersandEinstellungSpeichern", {{0, "Versand", NachrichtMax}, {1, "Passwort", 1000}}},
      {"ValidatorSchluesselSpeichern", {{0, "API-Schlüssel", 1000}}},
      {"UpdateUeberspringen", {{0, "Version", KennungMax}}},
      // Partners and their assignment.
      {"PartnerSpeichern", {{2, "Partner", NotizMax}}},
      {"PartnerNeuZuordnen", {{2, "Richtung", KennungMax}, {3, "Rolle", KennungMax}, {4, "Partner", NotizMax}}},
      {"PartnerRolleErgaenzen", {{2, "Rolle", NameMax}}},
      {"Zuordnen", {{2, "Richtung", KennungMax}, {4, "Rolle", KennungMax}, {5, "Grund", NotizMax}}},
      // Cases, releases, copies, dispatch and checks.
      {"EntwurfSpeichern", {{2, "Entwurf", NotizMax, true}, {3, "Entwurf", NotizMax}}},
      {"Freigeben", {{2, "Vermerk", NotizMax}, {3, "Vermerk", NotizMax}, {4, "Freigabe", NotizMax}}},
      {"FreigabeAufheben", {{1, "Grund", NotizMax}}},
      {"VorgangVerwerfen", {{1, "Grund", NotizMax}}},
      {"NeueFassung", {{1, "Grund", NotizMax}}},
      {"KorrekturImportieren", {{1, "Art", KennungMax}}},
      {"UebergabeVermerken", {{2, "Vermerk", NotizMax}, {3, "Vermerk", NotizMax}}},
      {"WebpruefungErfassen", {{2, "Vermerk", NotizMax}, {3, "Vermerk", NotizMax}}},
      {"VersandKlaeren", {{3, "Vermerk", NotizMax}}},
      {"VersandVorbereiten", {{1, "Nachricht", NachrichtMax}}},
      {"VersandSenden", {{1, "Nachricht", NachrichtMax}}},
      // No text of the user is stored.
      {"AblageZielSetzen", {}}, {"ArchivPruefen", {}}, {"AusfertigungBereitstellen", {}}, {"AusfertigungOeffnen", {}},
      {"AusfertigungSpeichernUnter", {}}, {"Ausfertigungen", {}}, {"AusgabeInOrdnerSpeichern", {}},
      {"AusgabeOeffnen", {}}, {"AusgabePlanen", {}}, {"AusgabeSpeichernUnter", {}}, {"AusgabeordnerWaehlen", {}},
      {"Beenden", {}}, {"BerichtPDFSpeichern", {}}, {"DeepScanStand", {}}, {"Deuten", {}},
      {"EinstellungenLaden", {}}, {"EinwilligungSetzen", {}}, {"EndeVideoLaeuft", {}}, {"EntwurfLaden", {}},
      {"ExportErstellen", {}}, {"FreigabePruefen", {}}, {"HinweisBestaetigen", {}}, {"LokalPruefen", {}},
      {"LokalPrueferStand", {}}, {"MandantWechseln", {}}, {"Mandanten", {}}, {"NeuigkeitenGesehen", {}},
      {"OnlineStandLaden", {}}, {"OrdnerWaehlen", {}}, {"OriginalOeffnen", {}}, {"PDFImportieren", {}},
      {"PartnerLaden", {}}, {"PartnerSuchen", {}}, {"PartnerZusammenfuehren", {}}, {"ProtokollListe", {}},
      {"ProtokollPruefen", {}}, {"PruefBerichtSpeichern", {}}, {"PruefDateiWaehlen", {}},
      {"PruefPDFAUmwandeln", {}}, {"PruefbareDateien", {}}, {"Pruefen", {}}, {"SeiteOeffnen", {}},
      {"SicherheitsinfoLesen", {}}, {"SicherungDateiWaehlen", {}}, {"SicherungErstellen", {}},
      {"SicherungPasswortErzeugen", {}}, {"SicherungPruefen", {}}, {"SicherungStand", {}},
      {"SicherungWiederherstellen", {}}, {"SignaturAmpel", {}}, {"SignaturAmpeln", {}}, {"SignaturStand", {}},
      {"SignaturZertifikatErzeugen", {}}, {"SignaturZertifikatSpeichern", {}}, {"StammdatenErgaenzen", {}},
      {"Status", {}}, {"Textseiten", {}}, {"Trailer", {}}, {"UebungBeenden", {}}, {"UebungBelegLaden", {}},
      {"UebungBelegPruefen", {}}, {"UebungStarten", {}}, {"UebungZuruecksetzen", {}}, {"Uebungen", {}},
      {"UebungsbelegeBereitlegen", {}}, {"UpdateBeimStart", {}}, {"UpdateHerunterladen", {}},
      {"UpdateInstallieren", {}}, {"UpdateJetztPruefen", {}}, {"UpdatePruefenEinstellen", {}},
      {"ValidatorSchluesselEntfernen", {}}, {"ValidatorStand", {}}, {"ValidierungAbbrechen", {}},
      {"ValidierungBericht", {}}, {"ValidierungBerichtSpeichern", {}}, {"ValidierungLaden", {}},
      {"ValidierungStarten", {}}, {"Validierungen", {}}, {"VersandEinstellungLaden", {}}, {"VersandListe", {}},
      {"VersandNachrichtOeffnen", {}}, {"VersandPasswortEntfernen", {}}, {"VersandTestnachricht", {}},
      {"VersandVerbindungTesten", {}}, {"VorgaengeListe", {}}, {"VorgaengeSummen", {}}, {"VorgangLaden", {}},
      {"VorgangWiederAufnehmen", {}}, {"VorlageAktivSetzen", {}}, {"VorlageLoeschen", {}},
      {"VorlageRegelEntfernen", {}}, {"Vorlagen", {}}, {"WebpruefungVorbereiten", {}}, {"WebseiteOeffnen", {}},
      {"ZuordnungVorschlagen", {}}, {"Zuruecksetzen", {}}, {"ZuruecksetzenPasswortPruefen", {}},
      {"ZuruecksetzenUmfang", {}},
      // Document data with a bound of its own (the page model, page images).
      {"ErkennungSpeichern", {}}, {"Ausgeben", {}}, {"DeepScanStarten", {}}, {"DeepScanVorbereiten", {}},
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

// The key each string stands under (empty for none), with the string.
using Texte = std::set<std::pair<std::string_view, std::string_view>>;

// Walks `wert` without recursion and calls `je(text, key or null)` for every
// string; the first failure ends the walk.
template <class F>
Ergebnis<> jederText(const Json& wert, F&& je) {
  std::vector<std::pair<const Json*, const std::string*>> offen = {{&wert, nullptr}};
  while (!offen.empty()) {
    auto [w, schluessel] = offen.back();
    offen.pop_back();
    if (w->is_string()) {
      if (auto r = je(w->get_ref<const std::string&>(), schluessel); !r) return r;
    } else if (w->is_object()) {
      for (auto e = w->begin(); e != w->end(); ++e) offen.emplace_back(&e.value(), &e.key());
    } else if (w->is_array()) {
      for (const auto& e : *w) offen.emplace_back(&e, schluessel);
    }
  }
  return {};
}

// One argument held to its rule; a text that `erlaubt` holds under the same
// key passes whatever its length. `feld` gets the key of a refused text.
Ergebnis<> begrenzen(const Regel& r, const Json& wert, const Texte* erlaubt, std::string* feld = nullptr) {
  return jederText(wert, [&](const std::string& text, const std::string* schluessel) -> Ergebnis<> {
    Feld f{r.name, r.max};
    if (schluessel)
      if (auto k = Felder().find(*schluessel); k != Felder().end()) f = k->second;
    if (!laenger(text, f.max)) return {};
    if (erlaubt && erlaubt->contains({schluessel ? std::string_view(*schluessel) : std::string_view(), text}))
      return {};
    if (feld) *feld = schluessel ? *schluessel : std::string();
    return Fehlschlag(zuLang(f.name, f.max));
  });
}

}  // namespace

std::vector<AbgelehnterText> ZuLangeTexte(std::string_view methode, size_t index, const Json& wert,
                                          const Json& gespeichert) {
  std::vector<AbgelehnterText> aus;
  const auto it = Regeln().find(methode);
  if (it == Regeln().end()) return aus;
  Texte erlaubt;
  (void)jederText(gespeichert, [&](const std::string& text, const std::string* schluessel) -> Ergebnis<> {
    erlaubt.emplace(schluessel ? std::string_view(*schluessel) : std::string_view(), text);
    return {};
  });
  for (const Regel& r : it->second) {
    if (r.index != index) continue;
    // The same walk as jederText, with the path of every value: object keys
    // and list positions joined with '.'.
    struct Stelle {
      const Json* w;
      const std::string* schluessel;
      std::string pfad;
    };
    std::vector<Stelle> offen = {{&wert, nullptr, ""}};
    auto weiter = [](const std::string& pfad, const std::string& teil) { return pfad.empty() ? teil : pfad + "." + teil; };
    while (!offen.empty()) {
      Stelle s = std::move(offen.back());
      offen.pop_back();
      if (s.w->is_string()) {
        const auto& text = s.w->get_ref<const std::string&>();
        Feld f{r.name, r.max};
        if (s.schluessel)
          if (auto k = Felder().find(*s.schluessel); k != Felder().end()) f = k->second;
        if (!laenger(text, f.max)) continue;
        if (erlaubt.contains({s.schluessel ? std::string_view(*s.schluessel) : std::string_view(), text})) continue;
        aus.push_back({s.pfad, zuLang(f.name, f.max).Text()});
      } else if (s.w->is_object()) {
        for (auto e = s.w->begin(); e != s.w->end(); ++e) offen.push_back({&e.value(), &e.key(), weiter(s.pfad, e.key())});
      } else if (s.w->is_array()) {
        for (size_t i = 0; i < s.w->size(); ++i)
          offen.push_back({&(*s.w)[i], s.schluessel, weiter(s.pfad, std::to_string(i))});
      }
    }
  }
  std::sort(aus.begin(), aus.end(), [](const auto& a, const auto& b) { return a.pfad < b.pfad; });
  return aus;
}

Ergebnis<> ArgumenteBegrenzen(std::string_view methode, const Json& argumente, std::string* feld) {
  const auto& regeln = Regeln();
  const auto it = regeln.find(methode);
  if (it == regeln.end() || !argumente.is_array()) return {};
  for (const Regel& r : it->second) {
    if (r.index >= argumente.size() || r.gegenGespeichert) continue;
    if (auto b = begrenzen(r, argumente[r.index], nullptr, feld); !b) return b;
  }
  return {};
}

bool ArgumentgrenzenBekannt(std::string_view methode) { return Regeln().contains(methode); }

Ergebnis<> ArgumentBegrenzen(std::string_view methode, size_t index, const Json& wert, const Json& gespeichert) {
  const auto it = Regeln().find(methode);
  if (it == Regeln().end()) return {};
  Texte erlaubt;
  (void)jederText(gespeichert, [&](const std::string& text, const std::string* schluessel) -> Ergebnis<> {
    erlaubt.emplace(schluessel ? std::string_view(*schluessel) : std::string_view(), text);
    return {};
  });
  for (const Regel& r : it->second)
    if (r.index == index)
      if (auto b = begrenzen(r, wert, &erlaubt); !b) return b;
  return {};
}

}  // namespace zelto::app

/*
 * Normalises, checks, stores and reloads the settings records, each kept as JSON text in one row
 * of the table einstellung. The user-edited records are cleaned first, then checked into field
 * messages, and are written only when no message came up; the certificate and backup records go
 * straight to storage. Writing runs through speichern, ZuJson and wertSpeichern, which puts the
 * row and its audit entry into one transaction, while loading runs through wertLaden, JsonLesen
 * and AusJson into a record that already holds its defaults. Refused input is a successful
 * Ergebnis carrying messages; a failed one means loading or storing went wrong.
 */
#include "internal/basis/utf8.h"
#include "internal/einstellung/einstellung.h"

#include <re2/re2.h>
#include <sys/stat.h>
#include <utf8proc.h>

#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/kennungen.h"

namespace zelto::einstellung {

const std::string StandardBetreff = "Rechnung {Rechnungsnummer} vom {Rechnungsdatum}";
const std::string StandardText =
    "Guten Tag,\n"
    "\n"
    "anbei erhalten Sie unsere Rechnung {Rechnungsnummer} vom {Rechnungsdatum} über {Betrag} {Waehrung}.\n"
    "Bitte zahlen Sie bis zum {Faellig}.\n"
    "Ihre Bestellung/Referenz: {Bestellnummer}\n"
    "\n"
    "Die Rechnung liegt als E-Rechnung bei ({Format}).\n"
    "\n"
    "Mit freundlichen Grüßen\n"
    "{Ansprechpartner}\n"
    "{Firma}";

namespace {

// The patterns, compiled once.
struct Muster {
  RE2 ustId{"^[A-Z]{2}[A-Z0-9+*]{2,12}$"};
  // Applied on top of ustId for numbers starting with DE: DE12345678 satisfies the general pattern
  // but has only 8 digits and fails here.
  RE2 ustIdDE{"^DE[0-9]{9}$"};
  RE2 land{"^[A-Z]{2}$"};
  // One @ with no blank, comma, semicolon or angle bracket on either side, and a dot with text
  // around it after the @; info@firma fails for lack of the dot.
  RE2 email{"^[^@\\s<>,;]+@[^@\\s<>,;]+\\.[^@\\s<>,;]+$"};
};
const Muster& muster() {
  static const Muster m;
  return m;
}

// --- Unicode helpers: trimming and upper case as for any text a user types.

// Decodes one character; an invalid byte is returned as itself (length 1) and
// never counts as white space.
int32_t zeichen(std::string_view s, size_t i, size_t& laenge) {
  utf8proc_int32_t cp = -1;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &cp);
  // An invalid sequence gives a negative n. Reporting length 1 keeps the callers' loops moving; a
  // length of 0 would make them spin forever.
  if (n <= 0) {
    laenge = 1;
    return -1;
  }
  laenge = static_cast<size_t>(n);
  return cp;
}

bool istLeerraum(int32_t c) { return IstLeerraum(c); }

// Finds the start by skipping leading blanks, then walks the rest forwards and remembers the end
// of the last non-blank character, so UTF-8 never has to be decoded backwards. For " a b " anfang
// becomes 1 and ende 4, which yields "a b".
std::string trimmen(std::string_view s) {
  size_t anfang = 0;
  while (anfang < s.size()) {
    size_t n;
    if (!istLeerraum(zeichen(s, anfang, n))) break;
    anfang += n;
  }
  size_t ende = anfang;
  for (size_t i = anfang; i < s.size();) {
    size_t n;
    bool leer = istLeerraum(zeichen(s, i, n));
    i += n;
    if (!leer) ende = i;
  }
  return std::string(s.substr(anfang, ende - anfang));
}

// Upper case, optionally without any white space.
std::string gross(std::string_view s, bool ohneLeerraum) {
  std::string aus;
  for (size_t i = 0; i < s.size();) {
    size_t n;
    int32_t c = zeichen(s, i, n);
    if (c < 0) {
      aus.append(s.substr(i, n));
    } else if (!(ohneLeerraum && istLeerraum(c))) {
      utf8proc_uint8_t puffer[4];
      auto k = utf8proc_encode_char(utf8proc_toupper(c), puffer);
      aus.append(reinterpret_cast<const char*>(puffer), static_cast<size_t>(k));
    }
    i += n;
  }
  return aus;
}

// Counts code points, not bytes: 120 times "ä" are 240 bytes but count as 120. A combining accent
// or an undecodable byte counts as one of its own.
size_t zeichenZahl(std::string_view s) {
  size_t zahl = 0;
  for (size_t i = 0; i < s.size(); ++zahl) {
    size_t n;
    zeichen(s, i, n);
    i += n;
  }
  return zahl;
}

// stat follows symbolic links, so a link to a folder counts as one. A missing path, a failed
// lookup and a plain file give the same false.
bool istOrdner(const std::string& pfad) {
  struct stat st;
  return ::stat(pfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// --- JSON fields

const JsonFelder felder("einstellung");

// Runs the field readers in order and stops at the first error.
template <class... F>
Ergebnis<> alle(const Json& j, F&&... leser) {
  if (j.is_null()) return {};
  if (!j.is_object()) return Fehlschlag(Fehler("einstellung: der gespeicherte Wert ist kein JSON-Objekt"));
  // e starts as a success and the fold runs the readers from left to right; after the first
  // failure the remaining ones are skipped. Fields read before it have already been overwritten,
  // so the caller must discard the record.
  Ergebnis<> e;
  ((e ? (e = leser(j), 0) : 0), ...);
  return e;
}

}  // namespace

// The map is sorted by key, so messages follow the alphabetical order of the JSON keys and not the
// order of the checks: email comes before name.
std::string Pruefungsfehler::Text() const {
  std::string aus;
  for (const auto& [feld, meldung] : Felder) {
    if (!aus.empty()) aus += ' ';
    aus += meldung;
  }
  return aus;
}

bool EmailGueltig(std::string_view text) { return RE2::FullMatch(trimmen(text), muster().email); }

// --- JSON of the records

Json ZuJson(const Firma& r) {
  // The keys must match those in AusJson letter for letter, because a key unknown there is ignored
  // on loading and the field would silently fall back to its default.
  Json j{{"name", r.Name},       {"zusatz", r.Zusatz},         {"strasse", r.Strasse},
         {"plz", r.PLZ},         {"ort", r.Ort},               {"land", r.Land},
         {"ustIdNr", r.UStIdNr}, {"steuernummer", r.Steuernummer}, {"iban", r.IBAN},
         {"bic", r.BIC},         {"email", r.Email},           {"telefon", r.Telefon},
         {"ansprechpartner", r.Ansprechpartner}};
  if (!r.Register.empty()) j["register"] = r.Register;
  if (!r.WIdNr.empty()) j["wIdNr"] = r.WIdNr;
  return j;
}

Json ZuJson(const Import& r) { return Json{{"ordnerAktiv", r.OrdnerAktiv}, {"ordner", r.Ordner}}; }

Json ZuJson(const Ausgabe& r) {
  return Json{{"ordner", r.Ordner},
              {"standard", r.Standard},
              {"zugferdProfil", r.ZUGFeRDProfil},
              {"signieren", r.Signieren},
              {"signaturGrund", r.SignaturGrund}};
}

Json ZuJson(const Versand& r) {
  return Json{{"server", r.Server},
              {"port", r.Port},
              {"verschluesselung", r.Verschluesselung},
              {"anmeldung", r.Anmeldung},
              {"benutzer", r.Benutzer},
              {"absender", r.Absender},
              {"absenderName", r.AbsenderName},
              {"antwortAn", r.AntwortAn},
              {"kopieAnMich", r.KopieAnMich},
              {"zertifikatIgnorieren", r.ZertifikatIgnorieren},
              {"zeitlimit", r.Zeitlimit},
              {"betreff", r.Betreff},
              {"text", r.Text}};
}

Json ZuJson(const Signaturzertifikat& r) {
  return Json{{"pem", r.PEM}, {"erzeugt", r.Erzeugt}, {"schluessel", r.Schluessel}};
}

Json ZuJson(const Sicherungsstand& r) { return Json{{"letzte", r.Letzte}, {"datei", r.Datei}}; }

// The macros rely on the names r and felder at the place of use. Each lambda captures r by
// reference, which works because alle calls it before the AusJson statement ends.
#define ZELTO_TEXT(k, f) [&](const Json& j) { return felder.Text(j, k, r.f); }
#define ZELTO_WAHR(k, f) [&](const Json& j) { return felder.Wahr(j, k, r.f); }
#define ZELTO_GANZ(k, f) [&](const Json& j) { return felder.Ganz(j, k, r.f); }

Ergebnis<> AusJson(const Json& j, Firma& r) {
  return alle(j, ZELTO_TEXT("name", Name), ZELTO_TEXT("zusatz", Zusatz), ZELTO_TEXT("strasse", Strasse),
              ZELTO_TEXT("plz", PLZ), ZELTO_TEXT("ort", Ort), ZELTO_TEXT("land", Land),
              ZELTO_TEXT("ustIdNr", UStIdNr), ZELTO_TEXT("steuernummer", Steuernummer), ZELTO_TEXT("iban", IBAN),
              ZELTO_TEXT("bic", BIC), ZELTO_TEXT("email", Email), ZELTO_TEXT("telefon", Telefon),
              ZELTO_TEXT("ansprechpartner", Ansprechpartner), ZELTO_TEXT("register", Register),
              ZELTO_TEXT("wIdNr", WIdNr));
}

Ergebnis<> AusJson(const Json& j, Import& r) {
  return alle(j, ZELTO_WAHR("ordnerAktiv", OrdnerAktiv), ZELTO_TEXT("ordner", Ordner));
}

Ergebnis<> AusJson(const Json& j, Ausgabe& r) {
  return alle(j, ZELTO_TEXT("ordner", Ordner), ZELTO_TEXT("standard", Standard),
              ZELTO_TEXT("zugferdProfil", ZUGFeRDProfil), ZELTO_WAHR("signieren", Signieren),
              ZELTO_TEXT("signaturGrund", SignaturGrund));
}

// Only types are checked here, not ranges: a stored port of 0 is loaded as 0, and VersandSpeichern
// is what refuses it.
Ergebnis<> AusJson(const Json& j, Versand& r) {
  return alle(j, ZELTO_TEXT("server", Server), ZELTO_GANZ("port", Port),
              ZELTO_TEXT("verschluesselung", Verschluesselung), ZELTO_WAHR("anmeldung", Anmeldung),
              ZELTO_TEXT("benutzer", Benutzer), ZELTO_TEXT("absender", Absender),
              ZELTO_TEXT("absenderName", AbsenderName), ZELTO_TEXT("antwortAn", AntwortAn),
              ZELTO_WAHR("kopieAnMich", KopieAnMich), ZELTO_WAHR("zertifikatIgnorieren", ZertifikatIgnorieren),
              ZELTO_GANZ("zeitlimit", Zeitlimit), ZELTO_TEXT("betreff", Betreff), ZELTO_TEXT("text", Text));
}

Ergebnis<> AusJson(const Json& j, Signaturzertifikat& r) {
  return alle(j, ZELTO_TEXT("pem", PEM), ZELTO_TEXT("erzeugt", Erzeugt), ZELTO_TEXT("schluessel", Schluessel));
}

Ergebnis<> AusJson(const Json& j, Sicherungsstand& r) {
  return alle(j, ZELTO_TEXT("letzte", Letzte), ZELTO_TEXT("datei", Datei));
}

#undef ZELTO_TEXT
#undef ZELTO_WAHR
#undef ZELTO_GANZ

// --- Storage

zeit::Zeitpunkt Dienst::jetzt() const { return Jetzt ? Jetzt() : zeit::Jetzt(); }

// Keeps three outcomes apart: a failure, a success without a value when the key has no row, and a
// success with the stored text. laden treats the middle one as "keep the defaults".
Ergebnis<std::optional<std::string>> Dienst::wertLaden(std::string_view schluessel) const {
  if (!DB) return Fehlschlag(Fehler("einstellung: keine Datenbank"));
  auto z = DB->QueryRow("SELECT wert FROM einstellung WHERE schluessel = ?", schluessel);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return std::optional<std::string>{};
  return std::optional<std::string>{(*z)->Text(0)};
}

Ergebnis<> Dienst::wertSpeichern(std::string_view schluessel, const Json& wert, std::string_view aktion,
                                 const JsonSortiert& details) const {
  if (!DB) return Fehlschlag(Fehler("einstellung: keine Datenbank"));
  auto text = JsonText(wert);
  if (!text) return Fehlschlag(Fehlerf("einstellung: %w", text.error()));
  return store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    // Read once, so that geaendert and the audit entry carry the same time.
    const zeit::Zeitpunkt t = jetzt();
    const std::string zeit = zeit::RFC3339(t);
    // The first save of a key inserts its row, later ones update it through excluded, which names
    // the values offered for insertion. This needs a unique schluessel in the table.
    auto e = tx.Exec(
        "INSERT INTO einstellung (schluessel, wert, geaendert) VALUES (?, ?, ?) "
        "ON CONFLICT (schluessel) DO UPDATE SET wert = excluded.wert, geaendert = excluded.geaendert",
        schluessel, *text, zeit);
    if (!e) return Fehlschlag(e.error());
    protokoll::Eintrag eintrag;
    eintrag.Zeit = zeit;
    eintrag.Aktion = std::string(aktion);
    eintrag.Objekt = "system";
    eintrag.Ergebnis = "ok";
    eintrag.Details = details;
    // A failure returned from the lambda undoes the transaction, so no value is kept without its
    // audit entry.
    if (auto p = protokoll::Schreiben(tx, t, std::move(eintrag)); !p) return Fehlschlag(p.error());
    return {};
  });
}

// --- The records

Ergebnis<Firma> Dienst::FirmaLaden() const {
  Firma f;
  if (auto e = laden("firma", f); !e) return Fehlschlag(e.error());
  return f;
}

// Works on its own copy of f: all fields are normalised before any check, since the patterns
// expect upper case and no stray blanks. Then every check runs, so the user sees all messages at
// once.
Ergebnis<Gespeichert<Firma>> Dienst::FirmaSpeichern(Firma f) const {
  for (std::string* t : {&f.Name, &f.Zusatz, &f.Strasse, &f.PLZ, &f.Ort, &f.Steuernummer, &f.Email, &f.Telefon,
                         &f.Ansprechpartner, &f.Register})
    *t = trimmen(*t);
  // Only outer blanks go: "  at " becomes AT, while "D E" keeps its gap and fails the pattern
  // below.
  f.Land = gross(trimmen(f.Land), false);
  if (f.Land.empty()) f.Land = "DE";
  f.UStIdNr = gross(f.UStIdNr, true);
  f.IBAN = rechnung::IBANNormal(f.IBAN);
  f.BIC = gross(f.BIC, true);
  f.WIdNr = rechnung::WIdNrNormal(f.WIdNr);

  Gespeichert<Firma> g{f, {}};
  auto& m = g.Pruefung.Felder;
  const Muster& re = muster();
  if (f.Name.empty()) m["name"] = "Bitte den Namen des eigenen Unternehmens angeben.";
  if (!RE2::FullMatch(f.Land, re.land)) m["land"] = "Land bitte als zweistelligen Ländercode angeben, z. B. DE.";
  if (!f.UStIdNr.empty() && (!RE2::FullMatch(f.UStIdNr, re.ustId) ||
                             (f.UStIdNr.starts_with("DE") && !RE2::FullMatch(f.UStIdNr, re.ustIdDE))))
    m["ustIdNr"] = "Die USt-IdNr. beginnt mit dem Ländercode; eine deutsche hat danach genau 9 Ziffern.";
  if (!f.WIdNr.empty() && !rechnung::WIdNrGueltig(f.WIdNr))
    m["wIdNr"] =
        "Die W-IdNr. hat die Form DE + 9 Ziffern + Bindestrich + 5-stelliges Unterscheidungsmerkmal, "
        "z. B. DE123456789-00001.";
  if (!f.IBAN.empty() && !rechnung::IBANGueltig(f.IBAN))
    m["iban"] = "Die IBAN ist ungültig (Prüfziffer stimmt nicht).";
  // Looser than EmailGueltig: info@firma is accepted for the company but refused as a sender in
  // VersandSpeichern.
  if (!f.Email.empty() && f.Email.find('@') == std::string::npos) m["email"] = "Die E-Mail-Adresse ist nicht gültig.";
  if (!g.Ok()) return g;

  if (auto e = speichern("firma", f, "einstellung_firma", JsonSortiert{{"name", f.Name}}); !e)
    return Fehlschlag(e.error());
  return g;
}

Ergebnis<Import> Dienst::ImportLaden() const {
  Import i;
  if (auto e = laden("import", i); !e) return Fehlschlag(e.error());
  return i;
}

Ergebnis<Gespeichert<Import>> Dienst::ImportSpeichern(Import i) const {
  i.Ordner = trimmen(i.Ordner);
  Gespeichert<Import> g{i, {}};
  // An inactive folder is kept unchecked, so the path survives while the import is switched off,
  // even if the drive is missing.
  if (i.OrdnerAktiv) {
    if (i.Ordner.empty()) g.Pruefung.Felder["ordner"] = "Bitte einen Ordner wählen.";
    else if (!istOrdner(i.Ordner)) g.Pruefung.Felder["ordner"] = Format("Der Ordner „%s“ ist nicht erreichbar. Bitte den Ordner anlegen (oder das Laufwerk verbinden) oder einen anderen Ordner wählen.", i.Ordner);
  }
  if (!g.Ok()) return g;
  if (auto e = speichern("import", i, "einstellung_import",
                         JsonSortiert{{"ordnerAktiv", i.OrdnerAktiv}, {"ordner", i.Ordner}});
      !e)
    return Fehlschlag(e.error());
  return g;
}

Ergebnis<Ausgabe> Dienst::AusgabeLaden() const {
  Ausgabe a;
  if (auto e = laden("ausgabe", a); !e) return Fehlschlag(e.error());
  // A key stored as an empty string overwrites the default in AusJson, so the default has to be
  // restored here.
  if (a.Standard.empty()) a.Standard = "zugferd";
  if (a.ZUGFeRDProfil.empty()) a.ZUGFeRDProfil = "xrechnung";
  return a;
}

Ergebnis<Gespeichert<Ausgabe>> Dienst::AusgabeSpeichern(Ausgabe a) const {
  a.Ordner = trimmen(a.Ordner);
  if (a.Standard.empty()) a.Standard = "zugferd";
  if (a.ZUGFeRDProfil.empty()) a.ZUGFeRDProfil = "xrechnung";
  a.SignaturGrund = trimmen(a.SignaturGrund);

  // Only the first failing field is reported.
  Gespeichert<Ausgabe> g{a, {}};
  auto& m = g.Pruefung.Felder;
  // The else chain ranks the checks: the folder is looked up on disk only when format and profile
  // are known, and the reason is counted after trimming.
  if (a.Standard != "zugferd" && a.Standard != "xml" && a.Standard != "beide")
    m["standard"] = "Unbekanntes Ausgabeformat.";
  else if (a.ZUGFeRDProfil != "xrechnung" && a.ZUGFeRDProfil != "en16931")
    m["zugferdProfil"] = "Unbekanntes Profil.";
  else if (!a.Ordner.empty() && !istOrdner(a.Ordner))
    m["ordner"] = Format("Der Ordner „%s“ ist nicht erreichbar. Bitte den Ordner anlegen (oder das Laufwerk verbinden) oder einen anderen Ordner wählen.", a.Ordner);
  else if (zeichenZahl(a.SignaturGrund) > 120)
    m["signaturGrund"] = "Bitte höchstens 120 Zeichen.";
  if (!g.Ok()) return g;

  if (auto e = speichern("ausgabe", a, "einstellung_ausgabe",
                         JsonSortiert{{"ordner", a.Ordner},
                                      {"standard", a.Standard},
                                      {"zugferdProfil", a.ZUGFeRDProfil},
                                      {"signieren", a.Signieren}});
      !e)
    return Fehlschlag(e.error());
  return g;
}

Ergebnis<Versand> Dienst::VersandLaden() const {
  Versand v;
  if (auto e = laden("versand", v); !e) return Fehlschlag(e.error());
  if (v.Betreff.empty()) v.Betreff = StandardBetreff;
  if (v.Text.empty()) v.Text = StandardText;
  return v;
}

Ergebnis<Gespeichert<Versand>> Dienst::VersandSpeichern(Versand v) const {
  for (std::string* t : {&v.Server, &v.Benutzer, &v.Absender, &v.AbsenderName, &v.AntwortAn}) *t = trimmen(*t);
  // Zero and negative values become 15, larger ones are capped: -3 gives 15, 500 gives 120, and 1
  // stays 1. The user gets no message about it.
  if (v.Zeitlimit <= 0) v.Zeitlimit = 15;
  if (v.Zeitlimit > 120) v.Zeitlimit = 120;
  if (trimmen(v.Betreff).empty()) v.Betreff = StandardBetreff;
  if (trimmen(v.Text).empty()) v.Text = StandardText;

  Gespeichert<Versand> g{v, {}};
  auto& m = g.Pruefung.Felder;
  // These characters give away a pasted URL, a port or a mail address: smtp.firma.de:587 is
  // refused because of the colon.
  if (v.Server.empty() || v.Server.find_first_of(" /:@") != std::string::npos)
    m["server"] = "Bitte den SMTP-Server angeben, z. B. smtp.ihr-anbieter.de (ohne https:// und ohne Port).";
  if (v.Port < 1 || v.Port > 65535) m["port"] = "Port 1–65535 (üblich: 587 mit STARTTLS, 465 mit SSL).";
  // Compared exactly, so "SSL" or an empty text is refused; unlike the output format, no default
  // is filled in.
  if (v.Verschluesselung != "ssl" && v.Verschluesselung != "starttls" && v.Verschluesselung != "none")
    m["verschluesselung"] = "Unbekannte Verschlüsselung.";
  if (v.Anmeldung && v.Benutzer.empty())
    m["benutzer"] = "Benutzername angeben (meist die E-Mail-Adresse) oder Anmeldung abschalten.";
  if (!EmailGueltig(v.Absender)) m["absender"] = "Bitte eine gültige Absenderadresse angeben.";
  if (!v.AntwortAn.empty() && !EmailGueltig(v.AntwortAn)) m["antwortAn"] = "Antwortadresse ist ungültig.";
  if (!g.Ok()) return g;

  if (auto e = speichern("versand", v, "einstellung_versand",
                         JsonSortiert{{"server", v.Server},
                                      {"port", v.Port},
                                      {"verschluesselung", v.Verschluesselung},
                                      {"anmeldung", v.Anmeldung},
                                      {"benutzer", v.Benutzer},
                                      {"absender", v.Absender},
                                      {"kopieAnMich", v.KopieAnMich},
                                      {"zertifikatIgnorieren", v.ZertifikatIgnorieren}});
      !e)
    return Fehlschlag(e.error());
  return g;
}

Ergebnis<Signaturzertifikat> Dienst::SignaturLaden() const {
  Signaturzertifikat s;
  if (auto e = laden("signatur", s); !e) return Fehlschlag(e.error());
  return s;
}

// Replaces whatever the caller put into Erzeugt. wertSpeichern reads the clock again, so with a
// running clock geaendert may be slightly later.
Ergebnis<> Dienst::SignaturSpeichern(Signaturzertifikat s, const JsonSortiert& details) const {
  s.Erzeugt = zeit::RFC3339(jetzt());
  return speichern("signatur", s, "signaturzertifikat_erzeugt", details);
}

Ergebnis<Sicherungsstand> Dienst::SicherungLaden() const {
  Sicherungsstand s;
  if (auto e = laden("sicherung", s); !e) return Fehlschlag(e.error());
  return s;
}

Ergebnis<> Dienst::SicherungVermerken(const Sicherungsstand& s, const JsonSortiert& mehr) const {
  JsonSortiert details{{"datei", s.Datei}, {"zeitpunkt", s.Letzte}};
  // Further facts are added last, so a key named datei or zeitpunkt in mehr replaces the value set
  // above.
  for (const auto& [k, v] : mehr.items()) details[k] = v;
  return speichern("sicherung", s, "sicherung_erstellt", details);
}

}  // namespace zelto::einstellung

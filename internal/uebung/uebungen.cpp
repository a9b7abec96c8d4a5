/*
 * Holds the guided exercises with their embedded sample documents and works out from the database
 * how far each exercise has got. BelegeAus hashes the samples once; a Sonde then finds the case
 * whose archived original has the same SHA-256, and the goal functions ask it about that case.
 * Uebungen copies the fixed texts of each exercise and, given a database, fills in cases and
 * sub-goals. Progress is not stored here but derived again on each call, so the SQL texts below
 * depend on the status words, audit actions and JSON keys that other parts of the program write.
 */
#include "internal/uebung/uebungen.h"

#include <openssl/evp.h>

#include <cstdio>
#include <functional>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"

namespace zelto::eingebettet {
// The keys are file names and must match the datei column of BelegTabelle exactly, because
// BelegeAus looks the files up by it.
const Dateien& belege();
}

namespace zelto::uebung {

namespace {

// Ties the short key that the exercises and callers use to the name of the embedded file and to
// the title shown to the user. The exercises name their samples by key only.
struct Eintrag {
  const char* schluessel;
  const char* datei;
  const char* titel;
};

// Key order; there is no U7.
constexpr Eintrag BelegTabelle[] = {
    {"U1", "U1_Ausgangsrechnung_UE-2026-001.pdf", "Ausgangsrechnung UE-2026-001 (Beispiel Bau KG)"},
    {"U2", "U2_Behoerde_XRechnung_UE-2026-002.pdf", "Rechnung an eine Behörde UE-2026-002"},
    {"U3", "U3_Scan_UE-2026-003.pdf", "Gescannte Rechnung UE-2026-003"},
    {"U4", "U4_Steuerfehler_UE-2026-004.pdf", "Rechnung mit Steuerfehler UE-2026-004"},
    {"U5", "U5_Eingangsrechnung_BS-77801.pdf", "Eingangsrechnung BS-77801 (Bürobedarf)"},
    {"U6", "U6_Eingang_ZUGFeRD_TN-2026-311.pdf", "Eingangsrechnung mit E-Rechnung TN-2026-311"},
    {"U8", "U8_Rechnungskorrektur_UE-2026-005.pdf", "Rechnungskorrektur UE-2026-005"},
};

// Gives lower-case hex, two digits a byte, so 64 characters for the 32 bytes of SHA-256. The
// digest is compared as text in SQL, so the spelling matters.
std::string sha256Hex(std::string_view daten) {
  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(daten.data(), daten.size(), d, &n, EVP_sha256(), nullptr);
  std::string hex(2 * n, '0');
  // The size 3 includes the terminating null. It falls on the first digit of the next pair, which
  // the next round overwrites, and in the last round on the string's own terminator. The leading
  // zero keeps the pairs aligned: a byte of 10 becomes "0a".
  for (unsigned int i = 0; i < n; ++i) std::snprintf(&hex[2 * i], 3, "%02x", d[i]);
  return hex;
}

// Built on first use and kept until the program ends, so the hashing happens once, and pointers
// and references into the list stay valid for callers.
const Belegtabelle& tabelle() {
  static const Belegtabelle t = BelegeAus(eingebettet::belege());
  return t;
}

// Returns null both for an unknown key and for a known key whose file is not embedded. BelegDaten
// tells the two apart.
const Beleg* finden(std::string_view schluessel) {
  for (const auto& b : tabelle().belege)
    if (b.Schluessel == schluessel) return &b;
  return nullptr;
}

// ------------------------------------------------------------ probes

// Every probe reads one value; a failed query or a missing row reads as zero
// or empty, so a broken practice database only leaves sub-goals open.
class Sonde {
 public:
  // Only a reference is kept, so the database access must outlive the Sonde.
  explicit Sonde(store::Abfrager& db) : db_(db) {}

  template <class... A>
  int64_t zahl(std::string_view sql, A&&... a) {
    // The null check is needed for aggregates: MIN over no rows still returns one row, holding
    // NULL. That must read as 0, which stands for "no case" throughout.
    auto z = db_.QueryRow(sql, std::forward<A>(a)...);
    if (!z || !*z || (*z)->IstNull(0)) return 0;
    return (*z)->Ganz(0);
  }
  template <class... A>
  std::string text(std::string_view sql, A&&... a) {
    // NULL reads as empty here too, for example when json_extract does not find its path.
    auto z = db_.QueryRow(sql, std::forward<A>(a)...);
    if (!z || !*z || (*z)->IstNull(0)) return "";
    return (*z)->Text(0);
  }
  template <class... A>
  bool gibt(std::string_view sql, A&&... a) {
    return zahl(sql, std::forward<A>(a)...) > 0;
  }

  // The lowest case whose original has the document's digest.
  int64_t fall(std::string_view schluessel) {
    // A result of 0 is cached as well, so a sample that is not imported is looked up once per
    // Sonde and not again for each exercise. U1, for instance, is asked for by exercises 1, 7 and
    // 8.
    auto it = faelle_.find(std::string(schluessel));
    if (it != faelle_.end()) return it->second;
    std::string sha = BelegSHA256(schluessel);
    // Without a digest the sample is not embedded and the query is skipped. If a sample was
    // imported twice, MIN settles on the first case, so all exercises look at the same one.
    int64_t id = sha.empty() ? 0
                             : zahl("SELECT MIN(v.id) FROM vorgang v JOIN archiv_datei a ON a.id = v.original_id "
                                    "WHERE a.sha256 = ?",
                                    sha);
    faelle_[std::string(schluessel)] = id;
    return id;
  }
  // Id 0 means that no case was found. It reads as empty without a query, as in the helpers below,
  // so goal functions can pass on the result of fall unchecked.
  std::string status(int64_t id) { return id ? text("SELECT status FROM vorgang WHERE id = ?", id) : ""; }
  std::string richtung(int64_t id) { return id ? text("SELECT richtung FROM vorgang WHERE id = ?", id) : ""; }
  int64_t partner(int64_t id) { return id ? zahl("SELECT partner_id FROM vorgang WHERE id = ?", id) : 0; }
  // "ausgegeben" counts too; otherwise the sub-goal would open again as soon as a released case
  // takes on that status.
  bool freigegeben(int64_t id) {
    std::string s = status(id);
    return s == "freigegeben" || s == "ausgegeben";
  }
  // Only outputs of a release still in force count, where both NULL and an empty aufgehoben mean
  // in force. Withdrawing the release therefore reopens the sub-goal, although the output row is
  // still there.
  bool ausgabe(int64_t id, std::string_view art) {
    return id && gibt("SELECT COUNT(*) FROM ausgabe a JOIN freigabe f ON f.id = a.freigabe_id "
                      "WHERE a.vorgang_id = ? AND a.art = ? AND (f.aufgehoben IS NULL OR f.aufgehoben = '')",
                      id, std::string(art));
  }
  // The invoice data of the newest valid release, else of the draft.
  const Json& daten(int64_t id) {
    // The data is parsed once per case. The returned reference stays valid when more cases are
    // added, since a std::map does not move its elements.
    auto it = daten_.find(id);
    if (it != daten_.end()) return it->second;
    Json d = Json::object();
    if (id) {
      std::string roh = text("SELECT daten FROM freigabe WHERE vorgang_id = ? AND (aufgehoben IS NULL OR "
                             "aufgehoben = '') ORDER BY nr DESC LIMIT 1",
                             id);
      // The draft is read only if no valid release has data. Sub-goals on fields can thus be met
      // while the user is still editing, and after the release they follow the released data.
      if (roh.empty()) roh = text("SELECT daten FROM entwurf WHERE vorgang_id = ?", id);
      // Text that is no JSON object leaves d as the empty object, so feld finds nothing in it and
      // its sub-goals stay open.
      if (auto j = JsonLesen(roh); j && j->is_object()) d = std::move(*j);
    }
    return daten_.emplace(id, std::move(d)).first->second;
  }
  // Walks a dotted path through nested objects. For "zahlung.iban" the first round finds the dot
  // at 7, takes "zahlung" and sets start to 8; the second finds no dot, takes "iban" and ends the
  // loop. A missing step gives an empty string.
  std::string feld(int64_t id, std::string_view pfad) {
    const Json* j = &daten(id);
    size_t start = 0;
    while (true) {
      size_t punkt = pfad.find('.', start);
      std::string teil(pfad.substr(start, punkt == std::string_view::npos ? std::string_view::npos : punkt - start));
      if (!j->is_object()) return "";
      auto it = j->find(teil);
      if (it == j->end()) return "";
      j = &*it;
      if (punkt == std::string_view::npos) break;
      start = punkt + 1;
    }
    // Only strings are read: an amount stored as a JSON number would come back empty.
    if (!j->is_string()) return "";
    std::string s = j->get<std::string>();
    // The value is trimmed at both ends so that a field holding only blanks counts as not filled
    // in.
    auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && leer(s.back())) s.pop_back();
    size_t i = 0;
    while (i < s.size() && leer(s[i])) ++i;
    return s.substr(i);
  }
  // Compares canonical forms instead of the text, so the expected value need not be spelled like
  // the stored one. If either side has no canonical form, the sub-goal stays open.
  bool betrag(int64_t id, std::string_view pfad, std::string_view erwartet) {
    auto ist = dezimal::Kanonisch(feld(id, pfad));
    auto soll = dezimal::Kanonisch(erwartet);
    return ist && soll && *ist == *soll;
  }

 private:
  store::Abfrager& db_;
  // Both caches live as long as the Sonde and are not refreshed. A change in the database is seen
  // only by a new Sonde, so one should serve a single evaluation.
  std::map<std::string, int64_t> faelle_;
  std::map<int64_t, Json> daten_;
};

// stand holds just the fixed texts. Sub-goals, cases and titles are filled into a copy by
// Uebungen, so this shared list stays the same for all callers.
struct Uebung {
  Stand stand;
  std::function<std::vector<Teilziel>(Sonde&)> ziele;
};

// Keeps the sub-goals in the order written. The conditions are worked out before the call and
// independently of each other, so a later sub-goal can be met while an earlier one is open.
std::vector<Teilziel> pruefeSchritte(std::initializer_list<std::pair<const char*, bool>> l) {
  std::vector<Teilziel> t;
  for (const auto& [text, erreicht] : l) t.push_back({text, erreicht});
  return t;
}

// The value of bezug_art by which exercise 8 recognises a case as the correction of another. It
// must equal what is stored when a correction is imported.
const char* const KorrekturBezug = "korrektur";

// Built once on first use. The order of the calls to neu is the order in which Uebungen returns
// the exercises; the number is given separately and is not checked against the position.
const std::vector<Uebung>& uebungen() {
  static const std::vector<Uebung> liste = [] {
    std::vector<Uebung> l;
    // aktion stands last with an empty default because only exercise 10 sets it; ZuJson leaves the
    // key out when it is empty. The goal function must capture nothing local, as it outlives this
    // lambda.
    auto neu = [&](int nr, std::string titel, std::string ziel, std::vector<std::string> belege,
                   std::string hilfe, std::vector<std::string> schritte, std::string erklaerung,
                   std::function<std::vector<Teilziel>(Sonde&)> ziele, std::string aktion = "") {
      Uebung u;
      u.stand.Nr = nr;
      u.stand.Titel = std::move(titel);
      u.stand.Ziel = std::move(ziel);
      u.stand.Belege = std::move(belege);
      u.stand.Hilfe = std::move(hilfe);
      u.stand.Schritte = std::move(schritte);
      u.stand.Erklaerung = std::move(erklaerung);
      u.stand.Aktion = std::move(aktion);
      u.ziele = std::move(ziele);
      l.push_back(std::move(u));
    };
    neu(1, "Einfache Ausgangsrechnung als ZUGFeRD",
        "Aus einer gewöhnlichen PDF-Rechnung der Übungsfirma ein ZUGFeRD-PDF erzeugen.", {"U1"}, "erzeugen",
        {"Übungsbeleg laden – Zelto liest ihn sofort aus.",
         "„Ausgangsrechnung“ wählen und den Kunden „Beispiel Bau KG“ als neuen Debitor anlegen.",
         "Unter „Bearbeiten“ die gelb markierten Angaben prüfen und bestätigen.",
         "Ausgabe „ZUGFeRD-PDF“ wählen, freigeben und „E-Rechnung erzeugen“."},
        "Ein ZUGFeRD-PDF sieht aus wie die bisherige Rechnung, enthält aber zusätzlich die maschinenlesbare "
        "E-Rechnung (XML). Die Freigabe hält den geprüften Datenstand mit Prüfsumme fest.",
        [](Sonde& s) {
          // Until U1 is imported v is 0 and all four sub-goals read as open. The customer counts
          // only together with direction "ausgang", so assigning a partner to an incoming invoice
          // is not enough.
          int64_t v = s.fall("U1");
          return pruefeSchritte({{"Beleg importiert", v > 0},
                                 {"Als Ausgangsrechnung einem Kunden zugeordnet",
                                  s.richtung(v) == "ausgang" && s.partner(v) > 0},
                                 {"Freigegeben", s.freigegeben(v)},
                                 {"ZUGFeRD-PDF erzeugt", s.ausgabe(v, "zugferd")}});
        });
    neu(2, "XRechnung mit erforderlichen Referenzen", "Für eine Behörde eine XRechnung (XML) mit Leitweg-ID erzeugen.",
        {"U2"}, "leitweg",
        {"Übungsbeleg laden und die Stadt als neuen Debitor anlegen.",
         "Prüfen, dass die Leitweg-ID erkannt wurde – bei Behörden ist sie Pflicht.",
         "Ausgabe „XRechnung (XML)“ wählen; das Profil ist mit Leitweg-ID fest XRECHNUNG.", "Freigeben und erzeugen."},
        "Öffentliche Auftraggeber verlangen die XRechnung und eine Leitweg-ID (Käuferreferenz, BT-10). Bei "
        "Firmenkunden genügt eine vereinbarte Referenz, z. B. die Kundennummer.",
        [](Sonde& s) {
          // Builds on the same checks as exercise 1 and adds the Leitweg-ID, which is read from
          // the draft as long as there is no release. That sub-goal can therefore be met before
          // "Freigegeben".
          int64_t v = s.fall("U2");
          return pruefeSchritte({{"Beleg importiert", v > 0},
                                 {"Behörde als Debitor zugeordnet", s.richtung(v) == "ausgang" && s.partner(v) > 0},
                                 {"Leitweg-ID in den Rechnungsdaten", !s.feld(v, "leitwegId").empty()},
                                 {"Freigegeben", s.freigegeben(v)},
                                 {"XRechnung (XML) erzeugt", s.ausgabe(v, "xml")}});
        });
    neu(3, "Gescannte Rechnung: unsichere Angaben ergänzen",
        "Einen Scan per Texterkennung auslesen, unsichere Angaben prüfen und Fehlendes ergänzen.", {"U3"}, "ocr",
        {"Übungsbeleg laden – Zelto erkennt, dass es ein Scan ist, und liest ihn per Texterkennung.",
         "Kunden zuordnen.", "Die geführte Prüfung durchgehen: Werte mit dem Bild vergleichen und bestätigen.",
         "Das fehlende Leistungsdatum im Abschnitt „Rechnung“ eintragen: 02.10.2026 (steht im Hinweis unten auf dem "
         "Beleg). Das „?“ daneben erklärt, warum es Pflicht ist – bis 250 € (Kleinbetragsrechnung) meldet Zelto nur "
         "eine Warnung, darüber einen Fehler.",
         "„Fehlende Angaben aus Stammdaten ergänzen“ übernimmt die IBAN der Übungsfirma.", "Freigeben."},
        "Texterkennung ist nie ganz sicher – deshalb markiert Zelto unsichere Werte gelb und fehlende rot. Kritische "
        "Angaben (Nummer, Datum, Beträge, IBAN) müssen Sie ausdrücklich bestätigen.",
        [](Sonde& s) {
          int64_t v = s.fall("U3");
          // A document read partly by text recognition ("gemischt") counts as well as one read
          // wholly that way.
          bool ocr = v && s.gibt("SELECT COUNT(*) FROM erkennung WHERE vorgang_id = ? AND quelle IN ('ocr', 'gemischt')",
                                 v);
          return pruefeSchritte({{"Beleg per Texterkennung gelesen", ocr},
                                 {"Kunde zugeordnet", s.partner(v) > 0},
                                 {"Leistungsdatum ergänzt", !s.feld(v, "leistungsdatum").empty()},
                                 {"IBAN ergänzt", !s.feld(v, "zahlung.iban").empty()},
                                 {"Freigegeben", s.freigegeben(v)}});
        });
    neu(4, "Steuer- und Summenfehler korrigieren",
        "Einen Rechenfehler auf dem Beleg erkennen und vor der Freigabe korrigieren.", {"U4"}, "pruefung",
        {"Übungsbeleg laden und den Kunden zuordnen.",
         "Die rote Meldung lesen: 19 % von 500,00 EUR sind 95,00 EUR, nicht 59,00 EUR.",
         "Im Abschnitt „Umsatzsteuer“ die Steuer der Zeile 19 % auf 95,00 korrigieren.",
         "Im Abschnitt „Summen“ Umsatzsteuer gesamt auf 95,00, Bruttobetrag und Zahlbetrag auf 595,00 korrigieren – "
         "die rote Meldung verschwindet.",
         "Freigeben."},
        "Zelto rechnet jede Rechnung nach. Eine E-Rechnung mit falscher Summe würde der Empfänger zurückweisen. Die "
        "Korrektur steht im Protokoll; der Beleg selbst bleibt unverändert im Archiv.",
        [](Sonde& s) {
          // The expected figures follow from the sample: 19 % of 500.00 is 95.00, and 500.00 plus
          // 95.00 is 595.00. The printed 59.00 does not match, so the sub-goal stays open until
          // the data is corrected.
          int64_t v = s.fall("U4");
          return pruefeSchritte({{"Beleg importiert und zugeordnet", v > 0 && s.partner(v) > 0},
                                 {"Umsatzsteuer korrigiert (95,00)", s.betrag(v, "summen.steuer", "95")},
                                 {"Bruttobetrag korrigiert (595,00)", s.betrag(v, "summen.brutto", "595")},
                                 {"Freigegeben", s.freigegeben(v)}});
        });
    neu(5, "Kreditor erkennen, zuordnen und suchen",
        "Eine Eingangsrechnung als solche erkennen und dem Lieferanten als Kreditor zuordnen.", {"U5"}, "partner",
        {"Übungsbeleg laden – Zelto erkennt an den Firmendaten, dass die Übungsfirma Empfänger ist "
         "(Eingangsrechnung).",
         "Den Lieferanten als neuen Kreditor anlegen.",
         "Unter „Kreditoren & Debitoren“ nach „Büromarkt“ suchen und die Kreditorennummer ansehen.",
         "Im Archiv nach „BS-77801“ suchen."},
        "Kreditoren (Lieferanten) und Debitoren (Kunden) bekommen getrennte Nummernkreise wie in DATEV. Ein Partner "
        "kann beides sein.",
        [](Sonde& s) {
          // A partner can be customer and supplier at once, so an assigned partner alone proves
          // nothing; its record must carry the supplier flag.
          int64_t v = s.fall("U5");
          int64_t p = s.partner(v);
          bool kreditor = p && s.gibt("SELECT COUNT(*) FROM partner WHERE id = ? AND ist_kreditor = 1", p);
          return pruefeSchritte({{"Beleg importiert", v > 0},
                                 {"Als Eingangsrechnung erkannt", s.richtung(v) == "eingang"},
                                 {"Lieferant als Kreditor zugeordnet", kreditor}});
        });
    neu(6, "Prüfergebnis verstehen und Fehler beheben",
        "Eine fehlerhafte E-Rechnung eines Lieferanten prüfen, den Fehler verstehen und eine korrekte "
        "Verarbeitungskopie erzeugen.",
        {"U6"}, "validierung",
        {"Übungsbeleg laden – er enthält eine E-Rechnung (XML) des fiktiven Lieferanten.",
         "Beim Original „Prüfen …“ wählen: Die (simulierte) Prüfung meldet BR-CO-15 – Brutto passt nicht zu Netto + "
         "Steuer.",
         "Im Bericht „Zum Feld“: In der XML steht 461,50 statt 416,50 (Zahlendreher).",
         "Lieferanten als Kreditor zuordnen und Bruttobetrag sowie Zahlbetrag auf 416,50 korrigieren.",
         "Bei „Was soll entstehen?“ die „XML als interne Verarbeitungskopie“ wählen, freigeben und erzeugen.",
         "Die Kopie prüfen – sie ist gültig."},
        "Eine fremde E-Rechnung darf man nicht verändern – sie bleibt als Original im Archiv. Für die eigene "
        "Buchhaltung entsteht eine gekennzeichnete Verarbeitungskopie; den Lieferanten bitten Sie um eine "
        "korrigierte Rechnung. In der Übung prüft Zelto lokal mit vereinfachten Regeln; im Echtbetrieb prüft der "
        "externe Prüfdienst.",
        [](Sonde& s) {
          // Both checks are recorded under the same case. ausgabe_id tells them apart: NULL or 0
          // marks a check of the original, another value a check of a generated output. The
          // original has to fail and the output has to pass, so one check cannot meet both
          // sub-goals.
          int64_t v = s.fall("U6");
          bool original = v && s.gibt("SELECT COUNT(*) FROM validierung WHERE vorgang_id = ? AND (ausgabe_id IS NULL "
                                      "OR ausgabe_id = 0) AND status = 'ungueltig'",
                                      v);
          bool kopie = v && s.gibt("SELECT COUNT(*) FROM validierung WHERE vorgang_id = ? AND ausgabe_id IS NOT NULL "
                                   "AND ausgabe_id <> 0 AND status = 'gueltig'",
                                   v);
          return pruefeSchritte({{"Beleg importiert", v > 0},
                                 {"Original geprüft – Fehler gefunden", original},
                                 {"Bruttobetrag korrigiert (416,50)", s.betrag(v, "summen.brutto", "416.5")},
                                 {"Verarbeitungskopie erzeugt", s.ausgabe(v, "kopie")},
                                 {"Kopie geprüft – gültig", kopie}});
        });
    neu(7, "Speichern, E-Mail-Versand und eigenes Mail-Programm",
        "Eine erzeugte E-Rechnung speichern, per E-Mail senden (simuliert) und eine Übergabe vermerken.", {"U1"},
        "versand",
        {"Übung 1 abschließen (Rechnung UE-2026-001 erzeugt).", "Bei der erzeugten Datei „Speichern unter …“ wählen.",
         "„Per E-Mail senden …“ – in der Übung nimmt ein simulierter Mailserver die Nachricht an.",
         "„Übergabe vermerken …“ mit „Eigenes E-Mail-Programm“ – so dokumentieren Sie Übergaben außerhalb von Zelto "
         "(dafür entsteht ein Duplikat)."},
        "Zelto versendet direkt per SMTP und archiviert jede gesendete Nachricht. Senden Sie mit Ihrem eigenen "
        "Mail-Programm, vermerken Sie die Übergabe – jede weitere Übergabe erhält eine Ausfertigung „DUPLIKAT n“.",
        [](Sonde& s) {
          // Carries on with the case of exercise 1, which is why the first sub-goal is the same as
          // the last one there.
          int64_t v = s.fall("U1");
          // Binds the case id as the only parameter, so each query passed in needs exactly one
          // placeholder. Without a case no query is run.
          auto zaehlt = [&](std::string_view sql) { return v && s.gibt(sql, v); };
          return pruefeSchritte(
              {{"Rechnung UE-2026-001 erzeugt", s.ausgabe(v, "zugferd")},
               {"Datei gespeichert",
                zaehlt("SELECT COUNT(*) FROM protokoll WHERE vorgang_id = ? AND aktion = 'ausgabe_gespeichert'")},
               {"Per E-Mail gesendet (simuliert)",
                zaehlt("SELECT COUNT(*) FROM versand WHERE vorgang_id = ? AND status = 'angenommen'")},
               {"Übergabe per eigenem Mail-Programm vermerkt",
                zaehlt("SELECT COUNT(*) FROM uebergabe WHERE vorgang_id = ? AND weg = 'mailprogramm'")}});
        });
    neu(8, "Duplikat erzeugen und von Korrektur unterscheiden",
        "Eine bereits übergebene Rechnung erneut ausgeben (Duplikat) und eine Rechnungskorrektur dazu erfassen.",
        {"U1", "U8"}, "duplikate",
        {"Bei Rechnung UE-2026-001 (übergeben) „Duplikat ausstellen …“ wählen und ansehen: Wasserzeichen DUPLIKAT, "
         "gleiche Daten.",
         "„Korrektur importieren …“ und den Übungsbeleg „Rechnungskorrektur UE-2026-005“ wählen – über die "
         "Schaltfläche im Übungsbereich wird er bereitgelegt.",
         "Die Korrektur bearbeiten: Bezug UE-2026-001 ist vorbelegt. Kunden zuordnen und freigeben."},
        "Ein Duplikat ist dieselbe Rechnung noch einmal (gleiche Nummer, gleiche XML). Eine Korrektur ist eine neue "
        "Rechnung mit eigener Nummer, die sich auf die alte bezieht – nur so ändern Sie eine übergebene Rechnung.",
        [](Sonde& s) {
          // The correction is found by its link to the case of U1 and not by the digest of U8, so
          // importing U8 without that link does not count. With no linked case MIN gives NULL, k
          // becomes 0 and the last sub-goal stays open too.
          int64_t v = s.fall("U1");
          bool duplikat = v && s.gibt("SELECT COUNT(*) FROM ausfertigung WHERE vorgang_id = ?", v);
          int64_t k = v ? s.zahl("SELECT MIN(id) FROM vorgang WHERE bezug_vorgang_id = ? AND bezug_art = ?", v,
                                 std::string(KorrekturBezug))
                        : 0;
          return pruefeSchritte({{"Duplikat ausgestellt", duplikat},
                                 {"Korrektur importiert und verknüpft", k > 0},
                                 {"Korrektur freigegeben", s.freigegeben(k)}});
        });
    neu(9, "Datensicherung erstellen und wiederherstellen",
        "Eine verschlüsselte Sicherung der Übungsumgebung erstellen und wiederherstellen.", {}, "sicherung",
        {"Einstellungen → „Sicherung & Export“ → „Sicherung erstellen …“; Passwort notieren.",
         "„Sicherung wiederherstellen …“: dieselbe Datei wählen, Passwort eingeben, „Sicherung prüfen“.",
         "Inhalt und Ziel (Übungsumgebung) ansehen, bestätigen und wiederherstellen."},
        "In der Übungsumgebung betrifft die Wiederherstellung nur die Übungsdaten – Ihre Geschäftsdaten bleiben "
        "unberührt. Sicherungen von Geschäftsdaten lassen sich hier nicht einspielen.",
        [](Sonde& s) {
          // Uses no sample, only the audit log and the settings. A restore proves that a backup
          // was made, so it meets the first sub-goal as well, even if the restored settings have
          // no "letzte". The json_valid condition keeps json_extract away from text it would
          // reject with an error.
          bool wieder = s.gibt("SELECT COUNT(*) FROM protokoll WHERE aktion = 'sicherung_wiederhergestellt'");
          bool erstellt = wieder || !s.text("SELECT json_extract(wert, '$.letzte') FROM einstellung WHERE "
                                            "schluessel = 'sicherung' AND json_valid(wert)")
                                         .empty();
          return pruefeSchritte({{"Sicherung erstellt", erstellt}, {"Sicherung wiederhergestellt", wieder}});
        });
    neu(10, "Lieferantenrechnung prüfen – ohne Import",
        "Eine E-Rechnung eines Lieferanten im Bereich „Prüfen“ kontrollieren, den Fehler verstehen und den Bericht "
        "als XML sichern.",
        {"U6"}, "validierung",
        {"Beim Beleg „Im Bereich Prüfen öffnen“ wählen (oder den Beleg aus dem Ordner der Übungsbelege in den Bereich "
         "„Prüfen“ ziehen). Die Datei wird nicht importiert und nicht archiviert.",
         "Bericht lesen: Status „Nicht gültig“. Die Meldung BR-CO-15 bedeutet: Bruttobetrag passt nicht zu Netto + "
         "Steuer – in der XML steht 461,50 statt 416,50 (Zahlendreher).",
         "Die „Einordnung“ unter der Meldung erklärt, was zu tun ist und wer zuständig ist: Hier muss der Lieferant "
         "eine korrigierte Rechnung schicken.",
         "„Bericht als XML speichern“ – diesen Bericht können Sie dem Lieferanten mitsenden."},
        "Der Bereich „Prüfen“ kontrolliert jede E-Rechnung, ohne sie zu übernehmen: Nichts wird importiert oder "
        "archiviert. Eine fehlerhafte Rechnung eines Lieferanten ändern Sie als Empfänger nicht – Sie bitten ihn "
        "um eine korrigierte Rechnung und können ihm den Prüfbericht mitschicken. Ob die geprüfte Datei aufbewahrt "
        "werden muss, entscheidet Ihre Buchführung (GoBD).",
        [](Sonde& s) {
          // Checking a file on this page creates no case, so fall cannot help here. The audit
          // entries are matched by the digest of the sample, which ties them to its content: a
          // renamed copy still counts, a changed one does not.
          std::string sha = BelegSHA256("U6");
          // Binds the digest as the only parameter. For the second sub-goal, status and BR-CO-15
          // must stand in the same entry; json_each turns the codes array into one row per code,
          // so the position of the code does not matter.
          auto eintrag = [&](std::string_view sql) { return !sha.empty() && s.gibt(sql, sha); };
          return pruefeSchritte(
              {{"Rechnung TN-2026-311 im Bereich „Prüfen“ geprüft",
                eintrag("SELECT COUNT(*) FROM protokoll WHERE aktion = 'datei_geprueft' AND json_valid(details) "
                        "AND json_extract(details, '$.sha256') = ?")},
               {"Fehler BR-CO-15 gefunden (nicht gültig)",
                eintrag("SELECT COUNT(*) FROM protokoll WHERE aktion = 'datei_geprueft' AND json_valid(details) "
                        "AND json_extract(details, '$.sha256') = ? AND json_extract(details, '$.status') = "
                        "'ungueltig' AND EXISTS (SELECT 1 FROM json_each(details, '$.codes') WHERE value = "
                        "'BR-CO-15')")},
               {"Prüfbericht als XML gespeichert",
                eintrag("SELECT COUNT(*) FROM protokoll WHERE aktion = 'pruefbericht_gespeichert' AND "
                        "json_valid(details) AND json_extract(details, '$.sha256') = ?")}});
        },
        "pruefen");
    return l;
  }();
  return liste;
}

}  // namespace

// A missing file does not stop the loop: the other samples stay usable in table order, and fehlt
// keeps only the first missing name.
Belegtabelle BelegeAus(const eingebettet::Dateien& dateien) {
  Belegtabelle t;
  for (const auto& e : BelegTabelle) {
    auto it = dateien.find(e.datei);
    if (it == dateien.end()) {
      if (t.fehlt.empty()) t.fehlt = e.datei;
      continue;
    }
    t.belege.push_back(Beleg{e.schluessel, e.datei, e.titel, it->second, sha256Hex(it->second)});
  }
  return t;
}

const std::vector<Beleg>& Belege() { return tabelle().belege; }

// Names one missing sample at a time. The table is built once, so the answer does not change while
// the program runs.
Ergebnis<> BelegePruefen() {
  if (!tabelle().fehlt.empty()) return Fehlschlag("Übungsbeleg fehlt: " + tabelle().fehlt);
  return {};
}

// Tells two failures apart. U3 without its embedded file gives "Übungsbeleg fehlt" with the file
// name, while U7, which is not in the table, gives "Übungsbeleg unbekannt".
Ergebnis<Belegdaten> BelegDaten(std::string_view schluessel) {
  const Beleg* b = finden(schluessel);
  if (!b) {
    for (const auto& e : BelegTabelle)
      if (schluessel == e.schluessel) return Fehlschlag(Format("Übungsbeleg fehlt: %s", e.datei));
    return Fehlschlag("Übungsbeleg unbekannt");
  }
  return Belegdaten{b->Datei, b->Inhalt};
}

// Callers rely on the empty string for a sample that is unknown or not embedded: they then skip
// their queries instead of searching for a digest.
std::string BelegSHA256(std::string_view schluessel) {
  const Beleg* b = finden(schluessel);
  return b ? b->SHA256 : "";
}

// Readers of the JSON must expect three forms of "nothing": belege and belegTitel become null for
// an exercise without samples such as number 9, hilfe and aktion are left out, and vorgaenge and
// teilziele stay as an empty object and array.
Json ZuJson(const Stand& s) {
  Json j;
  j["nr"] = s.Nr;
  j["titel"] = s.Titel;
  j["ziel"] = s.Ziel;
  j["belege"] = s.Belege.empty() ? Json(nullptr) : Json(s.Belege);
  j["schritte"] = s.Schritte;
  j["erklaerung"] = s.Erklaerung;
  if (!s.Hilfe.empty()) j["hilfe"] = s.Hilfe;
  if (!s.Aktion.empty()) j["aktion"] = s.Aktion;
  j["belegTitel"] = s.Belege.empty() ? Json(nullptr) : Json(s.BelegTitel);
  // Created as an object from the start so that an exercise with no case yet gives {} and not
  // null.
  Json vorgaenge = Json::object();
  for (const auto& [k, id] : s.Vorgaenge) vorgaenge[k] = id;
  j["vorgaenge"] = vorgaenge;
  Json ziele = Json::array();
  for (const auto& t : s.Teilziele) ziele.push_back(Json{{"text", t.Text}, {"erreicht", t.Erreicht}});
  j["teilziele"] = ziele;
  j["erledigt"] = s.Erledigt;
  return j;
}

// A null db is allowed. The result then has the fixed texts and sample titles, while sub-goals,
// cases and Erledigt keep the values they have in the shared list.
std::vector<Stand> Uebungen(store::Abfrager* db) {
  std::vector<Stand> liste;
  // One Sonde serves all exercises of this call, so they share its cached cases and invoice data.
  // It ends with the call, and the next call reads the database afresh.
  std::optional<Sonde> sonde;
  if (db) sonde.emplace(*db);
  for (const auto& u : uebungen()) {
    // A copy, because the entries filled in below belong to this call only.
    Stand s = u.stand;
    for (const auto& k : s.Belege) {
      // The key itself stands in if the table has no row for it, so BelegTitel keeps the same
      // length and order as Belege.
      std::string titel = k;
      for (const auto& e : BelegTabelle)
        if (k == e.schluessel) titel = e.titel;
      s.BelegTitel.push_back(titel);
      if (sonde)
        if (int64_t id = sonde->fall(k); id > 0) s.Vorgaenge[k] = id;
    }
    if (sonde) {
      s.Teilziele = u.ziele(*sonde);
      // An exercise without sub-goals must not count as done, so the start value is false for an
      // empty list. Otherwise it starts as true, and a single open sub-goal turns it to false for
      // good: met, open, met gives false.
      s.Erledigt = !s.Teilziele.empty();
      for (const auto& t : s.Teilziele) s.Erledigt = s.Erledigt && t.Erreicht;
    }
    liste.push_back(std::move(s));
  }
  return liste;
}

}  // namespace zelto::uebung

// The single entry of recognition: the XML path or the text path, and the
// completion step both end in.
#include <algorithm>
#include <array>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/tabelle.h"
#include "internal/rechnung/pruefung.h"

namespace zelto::erkennung {

namespace {

// The fields that always get a status, in this order.
constexpr std::array<const char*, 8> Schluesselpfade = {
    "nummer",       "datum",         "verkaeufer.name", "kaeufer.name",
    "summen.netto", "summen.steuer", "summen.brutto",   "summen.zahlbetrag"};

// A value the completion computes or assumes, with the note that says how.
rechnung::Feldstatus abgeleitet(std::string_view regel, std::string hinweis, Zweifel zweifel = Zweifel::Keiner) {
  return bewerten({.regel = regel, .berechnet = true, .zweifel = zweifel, .erlaeuterung = std::move(hinweis)});
}

// Drops only the ASCII space; line breaks stay. "1. 234, 50" becomes "1.234,50".
std::string ohneBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

// True for the second and later bytes of a UTF-8 character, whose top two bits are 10. In "ä" (C3
// A4) the first byte gives false, the second true.
bool folgebyte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// The first attachment that parses decides the result, and the ones after it are not even read.
// Only when none parses is the page text evaluated. Either way abschliessen runs exactly once, as
// the last step.
Ergebnis Auswerten(const Rohdaten& r) {
  rollenVergessen();
  betraegeVergessen();
  for (const Anhang& a : r.Anhaenge) {
    auto gelesen = exml::Lesen(a.XML);
    if (!gelesen) continue;
    Ergebnis e = ausXML(a.Name, *gelesen);
    // Must run before the completion: its findings then stand ahead of those from Pruefen, an
    // order the tests rely on.
    abgleichMitText(e, r.Seiten);
    abschliessen(e);
    return e;
  }
  Ergebnis e = ausText(r.Seiten);
  // Reached only if no attachment could be read, so the note names all of them. A document without
  // attachments gets no such note.
  if (!r.Anhaenge.empty()) {
    std::string namen;
    for (const Anhang& a : r.Anhaenge) {
      if (!namen.empty()) namen += ", ";
      namen += a.Name;
    }
    e.hinweise.push_back("Eingebettete XML-Datei(en) " + namen +
                         " sind keine lesbare E-Rechnung; es wurde der sichtbare Text ausgewertet.");
  }
  abschliessen(e);
  return e;
}

// Only fields with a value get a status here. For the rest, abschliessen adds "fehlt" to the key
// fields, and other empty fields stay without an entry.
Ergebnis ausXML(std::string_view name, const exml::Leseergebnis& gelesen) {
  Ergebnis e;
  e.quelle = std::string(rechnung::QuelleXml);
  e.daten = gelesen.Daten;
  e.xmlName = std::string(name);
  e.xmlProfil = gelesen.Profil;
  e.xmlSyntax = gelesen.Syntax;
  e.hinweise = gelesen.Hinweise;
  e.hinweise.push_back(Format("Daten aus eingebetteter E-Rechnung %s (%s) übernommen.", name, gelesen.Syntax));
  for (const auto& [pfad, hatWert] : felderMitWert(e.daten)) {
    if (hatWert) e.felder[pfad] = bewerten({.regel = "xml", .xml = true});
  }
  return e;
}

// Looks for the number and two amounts of the XML in the page text, both sides without blanks. It
// only adds warnings or a note; the XML values and their statuses stay as they are. With no text
// at all it returns early, since otherwise each value would be reported as invisible.
void abgleichMitText(Ergebnis& e, const std::vector<Seite>& seiten) {
  std::string text = klein(alleTexte(seiten));
  if (trimmen(text).empty()) {
    e.hinweise.emplace_back("Das sichtbare Dokument enthält keinen lesbaren Text; Abgleich mit der XML nicht möglich.");
    return;
  }
  // Line breaks survive this, so a value spread over parts of one line is found, while one broken
  // across two lines is not.
  text = ohneBlanks(std::move(text));

  const rechnung::Daten& d = e.daten;
  if (!d.nummer.empty() && text.find(ohneBlanks(klein(d.nummer))) == std::string::npos) {
    e.befunde.push_back({.code = "xml_nummer_unsichtbar",
                         .stufe = std::string(rechnung::StufeWarnung),
                         .text = "Die Rechnungsnummer der XML steht nicht im sichtbaren Dokument.",
                         .felder = {"nummer"}});
  }
  const std::array<std::pair<const char*, const std::string*>, 2> betraege = {
      {{"summen.brutto", &d.summen.brutto}, {"summen.zahlbetrag", &d.summen.zahlbetrag}}};
  for (const auto& [pfad, wert] : betraege) {
    // An amount that does not parse has nothing to compare and raises no finding.
    auto z = dezimal::Kanonisch(*wert);
    if (!z) continue;
    // The search ignores the sign, so -1234.5 matches a printed "1.234,50". The finding's text
    // uses z and keeps the sign.
    const dezimal::Zahl betrag = z->Abs();
    // Two spellings count, both with two decimals: "1.234,50" and "1234.50". An ungrouped
    // "1234,50" matches neither.
    if (text.find(ohneBlanks(betrag.Deutsch(2))) != std::string::npos ||
        text.find(betrag.Text(2)) != std::string::npos) {
      continue;
    }
    e.befunde.push_back(
        {.code = "xml_betrag_unsichtbar",
         .stufe = std::string(rechnung::StufeWarnung),
         .text = Format("Der Betrag %s EUR aus der XML steht nicht im sichtbaren Dokument.", z->Deutsch(2)),
         .felder = {pfad}});
  }
}

// The order matters. Summary and currency are filled in before Pruefen, so the checks see the
// completed record; missing statuses are added before errors are applied; the critical flag comes
// last, so it reaches every status set on the way.
void abschliessen(Ergebnis& e) {
  rechnung::Daten& d = e.daten;
  // A summary that is already there is kept. Without usable positions it stays empty and gets no
  // status.
  if (d.kurz.empty()) {
    d.kurz = Kurzfassung(d);
    if (!d.kurz.empty()) {
      e.felder["kurz"] = abgeleitet("kurz.positionen", "Aus den Positionen zusammengefasst – bitte prüfen.");
    }
  }
  // EUR is an assumption and not derived from the document, hence the extra doubt, which makes the
  // status "unsicher" where the summary above gets "wahrscheinlich".
  if (d.waehrung.empty()) {
    d.waehrung = "EUR";
    e.felder["waehrung"] =
        abgeleitet("waehrung.standard", "Keine Währung gefunden; EUR als Standardwert eingesetzt.", Zweifel::Annahme);
  }

  for (rechnung::Befund& b : rechnung::Pruefen(d)) e.befunde.push_back(std::move(b));

  for (const char* pfad : Schluesselpfade) {
    // Statuses set while reading must not be overwritten, so only gaps are filled.
    if (!e.felder.contains(pfad)) e.felder[pfad] = fehlt();
  }

  // An error weakens what recognition claimed about the fields it names.
  for (const rechnung::Befund& b : e.befunde) {
    if (b.stufe != rechnung::StufeFehler) continue;
    for (const std::string& pfad : b.felder) {
      auto it = e.felder.find(rechnung::StatusSchluessel(pfad));
      // A missing field claims nothing that could be weakened; it stays "fehlt" and gets no note.
      if (it == e.felder.end() || istFehlend(it->second)) continue;
      anzweifeln(it->second);
      // The first note wins: one from the derivation, or from an earlier finding, is not replaced
      // by a later one.
      if (it->second.hinweis.empty()) it->second.hinweis = b.text;
    }
  }

  for (auto& [pfad, s] : e.felder) s.kritisch = rechnung::IstKritisch(pfad);
  e.version = std::string(RegelVersion);
}

// Takes the first line of each description, cut to 60 characters, and drops empty and repeated
// texts. Comparison happens after the cut, so "Beratung\nim März" and "Beratung" count once. Five
// different texts A to E give "A; B; C und 2 weitere".
std::string Kurzfassung(const rechnung::Daten& d) {
  std::vector<std::string> texte;
  for (const rechnung::Position& p : d.positionen) {
    const std::string_view beschreibung = p.beschreibung;
    const std::string t = kuerzen(trimmen(beschreibung.substr(0, beschreibung.find('\n'))), 60);
    if (t.empty() || std::find(texte.begin(), texte.end(), t) != texte.end()) continue;
    texte.push_back(t);
  }
  std::string kurz = verbinden({texte.begin(), texte.size() > 3 ? texte.begin() + 3 : texte.end()}, "; ");
  if (texte.size() > 3) kurz += Format(" und %d weitere", texte.size() - 3);
  return kurz;
}

// n counts characters, not bytes, and the appended " …" comes on top of it. The cut falls on the
// first byte of character n + 1, so no UTF-8 sequence is split. A text of up to n characters comes
// back unchanged.
std::string kuerzen(std::string_view text, size_t n) {
  size_t zeichen = 0, ende = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if (folgebyte(text[i])) continue;
    if (zeichen == n) {
      ende = i;
      break;
    }
    ++zeichen;
  }
  if (ende == text.size()) return std::string(text);
  std::string kurz(text.substr(0, ende));
  // Backs up to the last blank so that no word is cut, but only if that blank lies beyond byte n /
  // 2. With n = 60 a blank at byte 20 is ignored and the text is cut hard; otherwise too much
  // would be lost. Trailing blanks and punctuation then go, so "abcdefghij, " ends as "abcdefghij
  // …".
  const size_t blank = kurz.rfind(' ');
  if (blank != std::string::npos && blank > n / 2) kurz.resize(blank);
  while (!kurz.empty() && std::string_view(" ,;:-").find(kurz.back()) != std::string_view::npos) kurz.pop_back();
  return kurz + " …";
}

// Maps each status path to whether the record has a value for it; ausXML turns the true ones into
// statuses.
std::map<std::string, bool> felderMitWert(const rechnung::Daten& d) {
  std::map<std::string, bool> m;
  auto text = [&](const char* pfad, const std::string& wert) { m[pfad] = !wert.empty(); };
  text("dokumentart", d.dokumentart);
  text("nummer", d.nummer);
  text("datum", d.datum);
  text("leistungsdatum", d.leistungsdatum);
  text("leistungBis", d.leistungBis);
  text("bezug", d.bezug);
  text("waehrung", d.waehrung);
  text("kundennummer", d.kundennummer);
  text("bestellnummer", d.bestellnummer);
  text("leitwegId", d.leitwegId);
  text("kaeuferreferenz", d.kaeuferreferenz);
  text("summen.positionen", d.summen.positionen);
  text("summen.nachlaesse", d.summen.nachlaesse);
  text("summen.netto", d.summen.netto);
  text("summen.steuer", d.summen.steuer);
  text("summen.brutto", d.summen.brutto);
  text("summen.gezahlt", d.summen.gezahlt);
  text("summen.zahlbetrag", d.summen.zahlbetrag);
  text("zahlung.iban", d.zahlung.iban);
  text("zahlung.bic", d.zahlung.bic);
  text("zahlung.faellig", d.zahlung.faellig);
  text("zahlung.skonto", d.zahlung.skonto.prozent);
  for (const auto& [rolle, b] : {std::pair{"verkaeufer", &d.verkaeufer}, std::pair{"kaeufer", &d.kaeufer}}) {
    const std::string r(rolle);
    m[r + ".name"] = !b->name.empty();
    // A street or a town alone is enough for the address to count as present.
    m[r + ".anschrift"] = !b->strasse.empty() || !b->ort.empty();
    m[r + ".ustIdNr"] = !b->ustIdNr.empty();
    m[r + ".steuernummer"] = !b->steuernummer.empty();
  }
  // Each line item and tax entry has one status for the whole entry, numbered from 0 and true even
  // if its own fields are empty.
  for (size_t i = 0; i < d.positionen.size(); ++i) m[Format("positionen.%d", i)] = true;
  for (size_t i = 0; i < d.steuern.size(); ++i) m[Format("steuern.%d", i)] = true;
  return m;
}

// Ends each part with a blank and each line with a line break. The cross-check depends on this
// difference: it removes the blanks and keeps the breaks.
std::string alleTexte(const std::vector<Seite>& seiten) {
  std::string text;
  for (const Seite& s : seiten) {
    for (const Zeile& z : s.Zeilen) {
      for (const Teil& t : z.Teile) {
        text += t.Text;
        text += ' ';
      }
      text += '\n';
    }
  }
  return text;
}

Json ErgebnisJson(const Ergebnis& e) {
  Json j = Json::object();
  j["daten"] = rechnung::ZuJson(e.daten);
  j["felder"] = rechnung::ZuJson(e.felder);
  j["befunde"] = rechnung::ZuJson(e.befunde);
  j["quelle"] = e.quelle;
  if (!e.xmlName.empty()) j["xmlName"] = e.xmlName;
  if (!e.xmlProfil.empty()) j["xmlProfil"] = e.xmlProfil;
  if (!e.xmlSyntax.empty()) j["xmlSyntax"] = e.xmlSyntax;
  // Starts as an array, so a result without notes is stored as [] and not as null.
  Json hinweise = Json::array();
  for (const std::string& h : e.hinweise) hinweise.push_back(h);
  j["hinweise"] = std::move(hinweise);
  j["version"] = e.version;
  return j;
}

// The inverse of ErgebnisJson. A key that is absent or null leaves its field at the initial value,
// while a value of the wrong type makes the whole read fail with an error naming the part.
zelto::Ergebnis<Ergebnis> ErgebnisAusJson(const Json& j) {
  if (!j.is_object()) return Fehlschlag("erkennung: Erkennungsergebnis ist kein Objekt");
  Ergebnis e;
  // A stored result without a version must read back with an empty one, not with whatever a new
  // Ergebnis starts with.
  e.version.clear();
  auto feld = [&](const char* schluessel) -> const Json* {
    auto it = j.find(schluessel);
    return it == j.end() || it->is_null() ? nullptr : &*it;
  };
  // A part the invoice model reads itself, under its key; its error named.
  auto teil = [&](const char* schluessel, auto lesen, auto& ziel) -> std::optional<Fehler> {
    const Json* w = feld(schluessel);
    if (!w) return std::nullopt;
    auto r = lesen(*w);
    if (!r) return Fehlerf("erkennung: Erkennungsergebnis: %w", r.error());
    // Assigned only after a successful read, so a failing part never leaves a half-filled target.
    ziel = std::move(*r);
    return std::nullopt;
  };
  if (auto f = teil("daten", rechnung::DatenAusJson, e.daten)) return Fehlschlag(std::move(*f));
  if (auto f = teil("felder", rechnung::FeldstatusseAusJson, e.felder)) return Fehlschlag(std::move(*f));
  if (auto f = teil("befunde", rechnung::BefundeAusJson, e.befunde)) return Fehlschlag(std::move(*f));
  for (auto [schluessel, ziel] :
       {std::pair{"quelle", &e.quelle}, std::pair{"xmlName", &e.xmlName}, std::pair{"xmlProfil", &e.xmlProfil},
        std::pair{"xmlSyntax", &e.xmlSyntax}, std::pair{"version", &e.version}}) {
    const Json* w = feld(schluessel);
    if (!w) continue;
    if (!w->is_string()) return Fehlschlag(Fehlerf("erkennung: Erkennungsergebnis: %s ist kein Text", schluessel));
    *ziel = w->get<std::string>();
  }
  if (const Json* w = feld("hinweise")) {
    if (!w->is_array()) return Fehlschlag("erkennung: Erkennungsergebnis: hinweise ist keine Liste");
    for (const Json& h : *w) {
      if (!h.is_string()) return Fehlschlag("erkennung: Erkennungsergebnis: hinweise enthält keinen Text");
      e.hinweise.push_back(h.get<std::string>());
    }
  }
  return e;
}

}  // namespace zelto::erkennung

// Measures recognition from the visible text against the e-invoice that a
// sample hybrid carries: for every page model below a folder (built from the
// sample PDFs with the front end's reading modules, attachments kept) the
// embedded XML is read with the program's own reader, the attachments are
// removed, the text alone is recognised, and the share of key fields that
// come out exactly is printed per sample and in total. With --soll the answer
// is an invoice record (JSON) at the model's relative path below SOLLORDNER
// instead, for a generated set whose truth is known without an attachment.
// (or, where no JSON lies there, an e-invoice XML of the same name). The
// line details (quantity, unit, unit price, description) are measured apart
// from the key fields: a description counts only when it equals the printed
// item text once runs of white space are collapsed, and a unit when both map
// to the same code, the codes for a piece (H87, XPP, EA, C62) counting as one.
// Beside what came out right, every set reports the fields filled with a wrong
// value ("falsch gefüllt") and how many of them recognition marked "sicher",
// in total and per field; --einzeln shows the status each listed miss carried.
// Shares are printed per field, per layout (the name
// of a model up to its last "-") and in total; the recognition time per
// document is printed too. Samples in another language (French, English)
// and samples whose attachment is another invoice than the printed one are
// reported apart; a truth that cannot stand on the page (an IBAN with wrong
// check digits, a VAT identifier of no valid form that the page lacks) is not
// counted.
//
//   erkennung_messen MODELLORDNER [--soll SOLLORDNER] [--mindestens PROZENT]
//                    [--feld-mindestens PROZENT] [--details-mindestens PROZENT]
//                    [--andere-mindestens PROZENT] [--andere-details-mindestens PROZENT]
//                    [--layout NAME=PROZENT ...] [--einzeln] [--zeigen] [--wie-gedruckt] [--spur]
//
// --einzeln lists the fields that differ with the status recognition gave them,
// --zeigen the whole recognised record; --wie-gedruckt compares items as a
// truth entered from the printed page names them (the description by its
// beginning, the unit price to its printed decimals); --spur prints for every
// document the named rules that set each field (in the order they fired) and,
// for the set, in how many documents and layouts each rule fired, then the
// rules that fired in one layout only (a real invoice of no numbered layout
// counts as a layout of its own): each of those reads what one producer
// prints, not what invoices share.
// Exit code 1 when the total share of the German samples lies below
// --mindestens, the share of one of their fields below --feld-mindestens or
// the share of their line details below --details-mindestens (or nothing
// could be measured), or the key fields of a layout named with --layout below
// its share, or the key fields or line details of the samples in another
// language below --andere-mindestens or --andere-details-mindestens; 2 on
// wrong arguments.
#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/vorbereiten.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/exml/lesen.h"
#include "internal/rechnung/daten.h"
#include "internal/rechnung/kennungen.h"

namespace fs = std::filesystem;
using namespace zelto;

namespace {

std::string dateiLesen(const fs::path& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool gleicheBetraege(const std::string& soll, const std::string& ist) {
  auto a = dezimal::Kanonisch(soll);
  auto b = dezimal::Kanonisch(ist);
  return a && b && a->Gleich(*b);
}

bool gleicheTexte(const std::string& soll, const std::string& ist) {
  return erkennung::einfach(soll) == erkennung::einfach(ist);
}

struct Vergleich {
  std::string feld;
  std::string soll;
  std::string ist;
  bool gleich = false;
  bool detail = false;
  bool zaehlt = true;  // a field of the record (not the number of items)
  bool kontakt = false;  // a contact of the seller, reported apart from the key fields
};

bool gleicheMengen(const std::string& soll, const std::string& ist) {
  auto a = dezimal::Kanonisch(soll);
  auto b = dezimal::Kanonisch(erkennung::trimmen(ist).empty() ? std::string("x") : ist);
  return a && b && a->Gleich(*b);
}

// Units agree when both map to the same code, or, where the code table does
// not know the word, when the words agree. The codes for a piece count as one:
// an e-invoice's reader gives them all as "Stk.".
bool gleicheEinheiten(const std::string& soll, const std::string& ist) {
  auto stueck = [](std::string c) { return c == "H87" || c == "XPP" || c == "EA" ? std::string("C62") : c; };
  auto [a, bekanntA] = erzeugung::Einheitencode(soll);
  auto [b, bekanntB] = erzeugung::Einheitencode(ist);
  if (bekanntA && bekanntB) return stueck(a) == stueck(b);
  return gleicheTexte(soll, ist);
}

// Truth entered from the printed page (--wie-gedruckt) names an item by the
// beginning of its text and its unit price to the printed decimals.
bool wieGedruckt = false;

// The printed item text, white space collapsed; nothing more and nothing less
// (as printed: the recognised text begins with it).
bool gleicheBeschreibung(const std::string& soll, const std::string& ist) {
  const std::string a = erkennung::einfach(soll);
  if (a.empty()) return false;
  const std::string b = erkennung::einfach(ist);
  return wieGedruckt ? b.starts_with(a) : a == b;
}

// A unit price; as printed, a finer recognised price that rounds to the
// printed one counts too.
bool gleichePreise(const std::string& soll, const std::string& ist) {
  if (!wieGedruckt) return gleicheBetraege(soll, ist);
  auto a = dezimal::Kanonisch(soll);
  auto b = dezimal::Kanonisch(ist);
  if (!a || !b) return false;
  const size_t punkt = soll.find('.');
  const int stellen = punkt == std::string::npos ? 0 : static_cast<int>(soll.size() - punkt - 1);
  return a->Gleich(*b) || a->Gleich(b->Runden(stellen));
}

bool ustIdNrForm(const std::string& text);
bool aufDerSeite(const erkennung::Rohdaten& modell, const std::string& text);
std::string dicht(const std::string& t);

// A BIC of a valid form: four letters of the bank, two of the country, two
// letters or digits of the place, and maybe three of the branch.
bool bicForm(const std::string& text) {
  if (text.size() != 8 && text.size() != 11) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (i < 6 ? !std::isupper(c) : !(std::isupper(c) || std::isdigit(c))) return false;
  }
  return true;
}

// The fields measured; a field the XML leaves empty is not counted, nor an
// IBAN whose check digits fail or a VAT identifier of no valid form that the
// page does not show: such a truth cannot be recognised.
std::vector<Vergleich> vergleichen(const rechnung::Daten& x, const rechnung::Daten& t, const erkennung::Rohdaten& modell) {
  std::vector<Vergleich> v;
  auto text = [&](const char* feld, const std::string& soll, const std::string& ist) {
    if (!erkennung::trimmen(soll).empty()) v.push_back({feld, soll, ist, gleicheTexte(soll, ist)});
  };
  auto betrag = [&](const char* feld, const std::string& soll, const std::string& ist) {
    if (!erkennung::trimmen(soll).empty()) v.push_back({feld, soll, ist, gleicheBetraege(soll, ist)});
  };
  text("nummer", x.nummer, t.nummer);
  text("datum", x.datum, t.datum);
  text("verkaeufer.name", x.verkaeufer.name, t.verkaeufer.name);
  text("kaeufer.name", x.kaeufer.name, t.kaeufer.name);
  if (ustIdNrForm(x.verkaeufer.ustIdNr) || aufDerSeite(modell, x.verkaeufer.ustIdNr)) {
    text("verkaeufer.ustIdNr", x.verkaeufer.ustIdNr, t.verkaeufer.ustIdNr);
  }
  betrag("summen.netto", x.summen.netto, t.summen.netto);
  betrag("summen.steuer", x.summen.steuer, t.summen.steuer);
  betrag("summen.brutto", x.summen.brutto, t.summen.brutto);
  betrag("summen.zahlbetrag", x.summen.zahlbetrag, t.summen.zahlbetrag);
  if (!x.zahlung.iban.empty() && rechnung::IBANGueltig(x.zahlung.iban)) {
    v.push_back({"zahlung.iban", x.zahlung.iban, t.zahlung.iban,
                 rechnung::IBANNormal(x.zahlung.iban) == rechnung::IBANNormal(t.zahlung.iban)});
  }
  // The seller's telephone, e-mail and BIC, where the truth stands on a line of
  // the page as it is (however spaced): apart from the key fields.
  auto kontakt = [&](const char* feld, const std::string& soll, const std::string& ist) {
    if (erkennung::trimmen(soll).empty() || !aufDerSeite(modell, soll)) return;
    v.push_back({feld, soll, ist, dicht(soll) == dicht(ist), false, true, true});
  };
  kontakt("verkaeufer.telefon", x.verkaeufer.telefon, t.verkaeufer.telefon);
  kontakt("verkaeufer.email", x.verkaeufer.email, t.verkaeufer.email);
  if (bicForm(x.zahlung.bic)) kontakt("zahlung.bic", x.zahlung.bic, t.zahlung.bic);
  if (!x.positionen.empty()) {
    v.push_back({"positionen (Anzahl)", std::to_string(x.positionen.size()), std::to_string(t.positionen.size()),
                 x.positionen.size() == t.positionen.size(), false, false});
    for (size_t i = 0; i < x.positionen.size(); ++i) {
      const std::string ist = i < t.positionen.size() ? t.positionen[i].netto : "";
      v.push_back({Format("positionen.%d.netto", i), x.positionen[i].netto, ist,
                   gleicheBetraege(x.positionen[i].netto, ist)});
    }
    for (size_t i = 0; i < x.positionen.size(); ++i) {
      const rechnung::Position& s = x.positionen[i];
      const rechnung::Position leer;
      const rechnung::Position& e = i < t.positionen.size() ? t.positionen[i] : leer;
      auto detail = [&](const char* feld, const std::string& soll, const std::string& ist, bool gleich) {
        if (!erkennung::trimmen(soll).empty()) v.push_back({Format("positionen.%d.%s", i, feld), soll, ist, gleich, true});
      };
      detail("menge", s.menge, e.menge, gleicheMengen(s.menge, e.menge));
      detail("einheit", s.einheit, e.einheit, gleicheEinheiten(s.einheit, e.einheit));
      detail("einzelpreis", s.einzelpreis, e.einzelpreis, gleichePreise(s.einzelpreis, e.einzelpreis));
      detail("beschreibung", s.beschreibung, e.beschreibung, gleicheBeschreibung(s.beschreibung, e.beschreibung));
    }
  }
  return v;
}

// The sample hybrids include French and English invoices, which a German
// recognition is not built for: they are told apart by their words and
// reported apart, and the threshold holds for the German ones.
std::string sprache(const erkennung::Rohdaten& modell) {
  int fr = 0, en = 0, de = 0;
  for (const erkennung::Seite& s : modell.Seiten) {
    for (const erkennung::Zeile& z : s.Zeilen) {
      for (const erkennung::Teil& t : z.Teile) {
        const std::string k = erkennung::klein(t.Text);
        for (const char* w : {"facture", "avoir", "tva", "montant", "total ht", "ttc", "siret", "échéance"}) {
          fr += k.find(w) != std::string::npos ? 1 : 0;
        }
        for (const char* w : {"invoice", "amount", "total", "due", "payment", "quantity", "price", "customer"}) {
          en += k.find(w) != std::string::npos ? 1 : 0;
        }
        for (const char* w : {"rechnung", "mwst", "ust", "betrag", "summe", "gesamt", "datum", "steuer"}) {
          de += k.find(w) != std::string::npos ? 1 : 0;
        }
      }
    }
  }
  if (fr > de && fr >= en) return "französisch";
  if (en > de) return "englisch";
  return "";
}

// Lower case without white space, for finding a number however it is spaced.
std::string dicht(const std::string& t) {
  std::string d;
  for (char c : erkennung::klein(t)) {
    if (c != ' ' && c != '\t' && c != '\n') d += c;
  }
  return d;
}

// Some samples carry an e-invoice other than the one printed: the number of
// the attached invoice stands on none of the pages read from text. Their
// fields cannot be on the page; they are reported apart.
bool andereRechnung(const erkennung::Rohdaten& modell, const std::string& nummer) {
  const std::string gesucht = dicht(nummer);
  if (gesucht.empty()) return false;
  bool textSeite = false;
  for (const erkennung::Seite& s : modell.Seiten) {
    if (s.Quelle != "text") continue;
    textSeite = true;
    std::string seite;
    for (const erkennung::Zeile& z : s.Zeilen) {
      for (const erkennung::Teil& t : z.Teile) seite += dicht(t.Text);
      seite += '\n';
    }
    if (seite.find(gesucht) != std::string::npos) return false;
  }
  return textSeite;
}

// A VAT identifier of a valid form: two letters of a country, then 2 to 13
// letters and digits.
bool ustIdNrForm(const std::string& text) {
  std::string n;
  for (char c : text) {
    if (c != ' ') n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (n.size() < 4 || n.size() > 15 || !std::isalpha(static_cast<unsigned char>(n[0])) ||
      !std::isalpha(static_cast<unsigned char>(n[1]))) {
    return false;
  }
  return std::all_of(n.begin() + 2, n.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool aufDerSeite(const erkennung::Rohdaten& modell, const std::string& text) {
  const std::string gesucht = dicht(text);
  for (const erkennung::Seite& s : modell.Seiten) {
    for (const erkennung::Zeile& z : s.Zeilen) {
      std::string zeile;
      for (const erkennung::Teil& t : z.Teile) zeile += dicht(t.Text);
      if (zeile.find(gesucht) != std::string::npos) return true;
    }
  }
  return false;
}

struct Stand {
  size_t gleich = 0, alle = 0, belege = 0;
  size_t detailsGleich = 0, detailsAlle = 0;
  // Filled with a wrong value, and of those marked "sicher": key fields, details.
  size_t falsch = 0, falschSicher = 0, detailsFalsch = 0, detailsFalschSicher = 0;
  std::map<std::string, std::pair<size_t, size_t>> proFeld;
  // Per field: filled with a wrong value, and of those marked "sicher".
  std::map<std::string, std::pair<size_t, size_t>> falschProFeld;
  std::map<std::string, std::pair<size_t, size_t>> proLayout;
  std::map<std::string, std::pair<size_t, size_t>> detailsProLayout;
  // The seller's contacts, per field: right, measured, filled with a wrong
  // value, and of those marked "sicher".
  std::map<std::string, std::array<size_t, 4>> kontakte;
};

// The layout of a generated invoice is its name up to the last "-"; other
// sets name their folder.
std::string layoutVon(const std::string& name) {
  const std::string datei = fs::path(name).filename().string();
  if (const size_t strich = datei.rfind('-'); strich != std::string::npos && strich + 1 < datei.size() &&
                                            datei.find_first_not_of("0123456789", strich + 1) == std::string::npos) {
    return datei.substr(0, strich);
  }
  const std::string ordner = fs::path(name).parent_path().string();
  return ordner.empty() ? "(ohne Layout)" : ordner;
}

// The status recognition gave a field: its own where it has one, else that of
// the group its status key names ("positionen.2.menge" → "positionen.2");
// "ohne Status" where neither is set.
std::string gueteVon(const erkennung::Ergebnis& e, const std::string& feld) {
  auto status = e.felder.find(feld);
  if (status == e.felder.end()) status = e.felder.find(rechnung::StatusSchluessel(feld));
  return status == e.felder.end() || status->second.guete.empty() ? "ohne Status" : status->second.guete;
}

std::string anteil(size_t gleich, size_t alle) {
  if (alle == 0) return "–";
  return dezimal::Ganz(static_cast<int64_t>(gleich))
             .Mal(dezimal::Ganz(100))
             .Durch(dezimal::Ganz(static_cast<int64_t>(alle)))
             .first.Deutsch(2) +
         " %";
}

// The processor time of this thread: on a busy machine the wall-clock time
// also counts the waits for a processor.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

int nutzung() {
  std::cerr << "Aufruf: erkennung_messen MODELLORDNER [--soll SOLLORDNER] [--mindestens PROZENT] "
               "[--feld-mindestens PROZENT] [--details-mindestens PROZENT] [--andere-mindestens PROZENT] "
               "[--andere-details-mindestens PROZENT] [--layout NAME=PROZENT ...] [--einzeln] [--zeigen] "
               "[--wie-gedruckt] [--spur]\n";
  return 2;
}

// The named rules that set each field of a document, in the order they
// fired ("    nummer: nummer.label"), counted per rule and layout into
// `regelBelege` once per document.
void spurZeigen(const erkennung::Rohdaten& modell, const std::string& layout,
                std::map<std::string, std::map<std::string, size_t>>& regelBelege) {
  std::vector<std::pair<std::string, std::string>> spur;
  erkennung::ausText(modell.Seiten, &spur);
  std::map<std::string, std::vector<std::string>> jeFeld;
  std::set<std::string> regeln;
  for (const auto& [pfad, regel] : spur) {
    const std::string name = regel.empty() ? std::string("(ohne Namen)") : regel;
    std::vector<std::string>& liste = jeFeld[pfad];
    if (liste.empty() || liste.back() != name) liste.push_back(name);
    regeln.insert(name);
  }
  for (const auto& [pfad, liste] : jeFeld) {
    std::cout << "    " << pfad << ":";
    for (const std::string& regel : liste) std::cout << " " << regel;
    std::cout << "\n";
  }
  for (const std::string& regel : regeln) ++regelBelege[regel][layout];
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path ordner, sollOrdner;
  std::optional<dezimal::Zahl> mindestens, feldMindestens, detailsMindestens, andereMindestens, andereDetailsMindestens;
  std::map<std::string, dezimal::Zahl> layoutMindestens;
  bool einzeln = false, zeigen = false, spur = false;
  // rule name → layout → documents it fired in
  std::map<std::string, std::map<std::string, size_t>> regelBelege;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--mindestens" && i + 1 < args.size()) {
      auto z = dezimal::Kanonisch(args[++i]);
      if (!z) return nutzung();
      mindestens = *z;
    } else if (args[i] == "--feld-mindestens" && i + 1 < args.size()) {
      auto z = dezimal::Kanonisch(args[++i]);
      if (!z) return nutzung();
      feldMindestens = *z;
    } else if (args[i] == "--details-mindestens" && i + 1 < args.size()) {
      auto z = dezimal::Kanonisch(args[++i]);
      if (!z) return nutzung();
      detailsMindestens = *z;
    } else if ((args[i] == "--andere-mindestens" || args[i] == "--andere-details-mindestens") && i + 1 < args.size()) {
      auto z = dezimal::Kanonisch(args[i + 1]);
      if (!z) return nutzung();
      (args[i] == "--andere-mindestens" ? andereMindestens : andereDetailsMindestens) = *z;
      ++i;
    } else if (args[i] == "--layout" && i + 1 < args.size()) {
      const std::string& a = args[++i];
      const size_t gleich = a.find('=');
      if (gleich == std::string::npos) return nutzung();
      auto z = dezimal::Kanonisch(a.substr(gleich + 1));
      if (!z) return nutzung();
      layoutMindestens.emplace(a.substr(0, gleich), *z);
    } else if (args[i] == "--soll" && i + 1 < args.size()) {
      sollOrdner = args[++i];
    } else if (args[i] == "--wie-gedruckt") {
      wieGedruckt = true;
    } else if (args[i] == "--spur") {
      spur = true;
    } else if (args[i] == "--zeigen") {
      zeigen = true;
    } else if (args[i] == "--einzeln") {
      einzeln = true;
    } else if (ordner.empty() && !args[i].starts_with("--")) {
      ordner = args[i];
    } else {
      return nutzung();
    }
  }
  if (ordner.empty()) return nutzung();

  std::vector<fs::path> modelle;
  std::error_code fehler;
  for (fs::recursive_directory_iterator it(ordner, fehler), ende; !fehler && it != ende; it.increment(fehler)) {
    if (it->is_regular_file() && it->path().extension() == ".json") modelle.push_back(it->path());
  }
  if (fehler) {
    std::cerr << "Der Ordner " << ordner << " kann nicht gelesen werden: " << fehler.message() << "\n";
    return 1;
  }
  std::sort(modelle.begin(), modelle.end());
  // The patterns are built once before the first document, as the program
  // builds them at its start; the time per document is recognition's alone.
  erkennung::MusterVorbereiten();

  Stand deutsch, fremd, anders;
  size_t gemessen = 0;
  std::chrono::steady_clock::duration dauer{};
  double cpu = 0;
  for (const fs::path& pfad : modelle) {
    const std::string name = fs::relative(pfad, ordner).replace_extension().string();
    auto modell = erkennung::RohdatenLesen(dateiLesen(pfad));
    if (!modell) {
      std::cout << name << ": nicht lesbar (" << modell.error().Text() << ")\n";
      continue;
    }
    std::optional<rechnung::Daten> soll;
    if (!sollOrdner.empty()) {
      const fs::path json = sollOrdner / fs::relative(pfad, ordner);
      fs::path xml = json;
      xml.replace_extension(".xml");
      if (!fs::exists(json) && fs::exists(xml)) {
        if (auto gelesen = exml::Lesen(dateiLesen(xml))) soll = std::move(gelesen->Daten);
      } else {
        try {
          soll = Json::parse(dateiLesen(json)).get<rechnung::Daten>();
        } catch (const std::exception& ex) {
          std::cout << name << ": nicht messbar (Sollwerte nicht lesbar: " << ex.what() << ")\n";
          continue;
        }
      }
    } else {
      for (const erkennung::Anhang& a : modell->Anhaenge) {
        if (auto gelesen = exml::Lesen(a.XML)) {
          soll = std::move(gelesen->Daten);
          break;
        }
      }
    }
    if (!soll) {
      std::cout << name << ": nicht messbar (keine lesbare E-Rechnung angehängt)\n";
      continue;
    }
    modell->Anhaenge.clear();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMs();
    const erkennung::Ergebnis e = erkennung::Auswerten(*modell);
    dauer += std::chrono::steady_clock::now() - start;
    cpu += cpuMs() - cpuStart;

    const auto v = vergleichen(*soll, e.daten, *modell);
    const std::string sprachname = sprache(*modell);
    const bool andere = sprachname.empty() && andereRechnung(*modell, soll->nummer);
    Stand& stand = !sprachname.empty() ? fremd : andere ? anders : deutsch;
    size_t gleich = 0, felder = 0, detailsGleich = 0, details = 0;
    const std::string layout = layoutVon(name);
    for (const Vergleich& f : v) {
      const bool falsch = !f.gleich && !erkennung::trimmen(f.ist).empty();
      const bool sicher = falsch && gueteVon(e, f.feld) == rechnung::GueteSicher;
      if (f.kontakt) {
        auto& k = stand.kontakte[f.feld];
        k[0] += f.gleich ? 1 : 0;
        k[1] += 1;
        k[2] += falsch ? 1 : 0;
        k[3] += sicher ? 1 : 0;
        continue;
      }
      std::string feld = f.feld;
      if (feld.starts_with("positionen.") && feld.find('(') == std::string::npos) {
        feld = "positionen.n" + feld.substr(feld.find('.', 11));
      }
      if (f.zaehlt && falsch) {
        (f.detail ? stand.detailsFalsch : stand.falsch) += 1;
        (f.detail ? stand.detailsFalschSicher : stand.falschSicher) += sicher ? 1 : 0;
        stand.falschProFeld[feld].first += 1;
        stand.falschProFeld[feld].second += sicher ? 1 : 0;
      }
      stand.proFeld[feld].first += f.gleich ? 1 : 0;
      stand.proFeld[feld].second += 1;
      if (f.detail) {
        detailsGleich += f.gleich ? 1 : 0;
        ++details;
      } else {
        gleich += f.gleich ? 1 : 0;
        ++felder;
      }
    }
    ++gemessen;
    ++stand.belege;
    stand.gleich += gleich;
    stand.alle += felder;
    stand.detailsGleich += detailsGleich;
    stand.detailsAlle += details;
    stand.proLayout[layout].first += gleich;
    stand.proLayout[layout].second += felder;
    stand.detailsProLayout[layout].first += detailsGleich;
    stand.detailsProLayout[layout].second += details;
    std::cout << name << (!sprachname.empty() ? " (" + sprachname + ")" : andere ? " (andere Rechnung angehängt)" : "") << ": " << gleich << " von " << felder << " ("
              << anteil(gleich, felder) << ")";
    if (details > 0) std::cout << ", Positionsdetails " << detailsGleich << " von " << details;
    std::cout << "\n";
    if (zeigen) std::cout << Json(e.daten).dump(1) << "\n";
    if (spur) {
      const std::string spurLayout = layout == "(ohne Layout)" ? fs::path(name).filename().string() : layout;
      spurZeigen(*modell, spurLayout, regelBelege);
    }
    if (einzeln) {
      for (const Vergleich& f : v) {
        if (!f.gleich) {
          std::cout << "    " << f.feld << ": soll " << Quote(f.soll) << ", ist " << Quote(f.ist);
          if (f.zaehlt) std::cout << " (" << gueteVon(e, f.feld) << ")";
          std::cout << "\n";
        }
      }
    }
  }

  for (const auto& [stand, titel] : {std::pair{&deutsch, "Deutsch"}, std::pair{&fremd, "Andere Sprachen"},
                                     std::pair{&anders, "Andere Rechnung angehängt"}}) {
    if (stand->belege == 0) continue;
    std::cout << "\n" << titel << ", je Feld:\n";
    for (const auto& [feld, z] : stand->proFeld) {
      std::cout << "  " << feld << ": " << z.first << " von " << z.second << " (" << anteil(z.first, z.second) << ")";
      if (feld != "positionen (Anzahl)") {
        const auto& f = stand->falschProFeld[feld];
        std::cout << ", falsch gefüllt " << f.first << ", davon sicher " << f.second;
      }
      std::cout << "\n";
    }
    if (stand->proLayout.size() > 1) {
      std::cout << titel << ", je Layout (Felder; Positionsdetails):\n";
      for (const auto& [layout, z] : stand->proLayout) {
        const auto& d = stand->detailsProLayout[layout];
        std::cout << "  " << layout << ": " << anteil(z.first, z.second) << "; " << anteil(d.first, d.second) << "\n";
      }
      // A set is held by its totals; the layouts not read in full are named,
      // each a finding to look at, not a gate of its own.
      std::string unvollstaendig;
      for (const auto& [layout, z] : stand->proLayout) {
        const auto& d = stand->detailsProLayout[layout];
        if (z.first < z.second || d.first < d.second) unvollstaendig += (unvollstaendig.empty() ? "" : ", ") + layout;
      }
      std::cout << titel << ", Layouts unter 100 %: " << (unvollstaendig.empty() ? "keine" : unvollstaendig) << "\n";
    }
    if (stand->detailsAlle > 0) {
      std::cout << titel << ", Positionsdetails (Menge, Einheit, Einzelpreis, Beschreibung): " << stand->detailsGleich
                << " von " << stand->detailsAlle << " (" << anteil(stand->detailsGleich, stand->detailsAlle) << ")\n";
    }
    std::cout << titel << ", falsch gefüllt: " << stand->falsch << " von " << stand->alle << " Feldern ("
              << anteil(stand->falsch, stand->alle) << "), davon sicher " << stand->falschSicher
              << "; Positionsdetails " << stand->detailsFalsch << " von " << stand->detailsAlle << " ("
              << anteil(stand->detailsFalsch, stand->detailsAlle) << "), davon sicher " << stand->detailsFalschSicher
              << "\n";
    if (!stand->kontakte.empty()) {
      std::cout << titel << ", Kontakte des Verkäufers (nicht im Gesamtanteil):\n";
      for (const auto& [feld, k] : stand->kontakte) {
        std::cout << "  " << feld << ": " << k[0] << " von " << k[1] << " (" << anteil(k[0], k[1]) << "), falsch gefüllt "
                  << k[2] << ", davon sicher " << k[3] << "\n";
      }
    }
    std::cout << titel << ", gesamt: " << stand->gleich << " von " << stand->alle << " Feldern in " << stand->belege
              << " Belegen (" << anteil(stand->gleich, stand->alle) << ")\n";
  }
  if (spur) {
    auto belegeVon = [](const std::map<std::string, size_t>& layouts) {
      size_t n = 0;
      for (const auto& [layout, belege] : layouts) n += belege;
      return n;
    };
    std::cout << "\nRegeln (in wie vielen Belegen und Layouts sie Felder setzten):\n";
    for (const auto& [regel, layouts] : regelBelege) {
      std::cout << "  " << regel << ": " << belegeVon(layouts) << " Belege, " << layouts.size() << " Layouts\n";
    }
    size_t einmalig = 0;
    for (const auto& [regel, layouts] : regelBelege) einmalig += layouts.size() == 1 ? 1 : 0;
    std::cout << "Regeln in nur einem Layout: " << einmalig << "\n";
    for (const auto& [regel, layouts] : regelBelege) {
      if (layouts.size() != 1) continue;
      std::cout << "  " << regel << ": " << layouts.begin()->first << " (" << layouts.begin()->second << " Belege)\n";
    }
  }
  const size_t gleichGesamt = deutsch.gleich, alleGesamt = deutsch.alle;
  if (gemessen > 0) {
    const double ms = std::chrono::duration<double, std::milli>(dauer).count() / static_cast<double>(gemessen);
    std::cout << "Erkennung: " << std::fixed << std::setprecision(3) << ms << " ms je Beleg ("
              << cpu / static_cast<double>(gemessen) << " ms Rechenzeit)\n";
  }
  if (alleGesamt == 0) return 1;
  auto prozent = [](size_t gleich, size_t alle) {
    return dezimal::Ganz(static_cast<int64_t>(gleich))
        .Mal(dezimal::Ganz(100))
        .Durch(dezimal::Ganz(static_cast<int64_t>(alle)))
        .first;
  };
  for (const auto& [layout, grenze] : layoutMindestens) {
    const auto& z = deutsch.proLayout[layout];
    if (z.second == 0 || prozent(z.first, z.second).Vergleich(grenze) < 0) {
      std::cout << "Das Layout " << layout << " liegt unter " << grenze.Deutsch(2) << " %.\n";
      return 1;
    }
  }
  if (detailsMindestens && deutsch.detailsAlle > 0 &&
      prozent(deutsch.detailsGleich, deutsch.detailsAlle).Vergleich(*detailsMindestens) < 0) {
    std::cout << "Die Positionsdetails liegen unter " << detailsMindestens->Deutsch(2) << " %.\n";
    return 1;
  }
  if (andereMindestens && (fremd.alle == 0 || prozent(fremd.gleich, fremd.alle).Vergleich(*andereMindestens) < 0)) {
    std::cout << "Der Anteil der Belege in anderen Sprachen liegt unter " << andereMindestens->Deutsch(2) << " %.\n";
    return 1;
  }
  if (andereDetailsMindestens &&
      (fremd.detailsAlle == 0 ||
       prozent(fremd.detailsGleich, fremd.detailsAlle).Vergleich(*andereDetailsMindestens) < 0)) {
    std::cout << "Die Positionsdetails der Belege in anderen Sprachen liegen unter "
              << andereDetailsMindestens->Deutsch(2) << " %.\n";
    return 1;
  }
  if (feldMindestens) {
    bool darunter = false;
    for (const auto& [feld, z] : deutsch.proFeld) {
      if (feld.find("positionen.n.") == 0 && feld != "positionen.n.netto") continue;
      if (prozent(z.first, z.second).Vergleich(*feldMindestens) < 0) {
        std::cout << "Das Feld " << feld << " liegt unter " << feldMindestens->Deutsch(2) << " %.\n";
        darunter = true;
      }
    }
    if (darunter) return 1;
  }
  if (mindestens) {
    const dezimal::Zahl erreicht = dezimal::Ganz(static_cast<int64_t>(gleichGesamt))
                                       .Mal(dezimal::Ganz(100))
                                       .Durch(dezimal::Ganz(static_cast<int64_t>(alleGesamt)))
                                       .first;
    if (erreicht.Vergleich(*mindestens) < 0) {
      std::cout << "Der Anteil der deutschen Belege liegt unter dem erreichten Stand von " << mindestens->Deutsch(2) << " %.\n";
      return 1;
    }
  }
  return 0;
}

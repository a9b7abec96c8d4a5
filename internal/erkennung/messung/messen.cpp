// Measures recognition from the visible text against the e-invoice that a
// sample hybrid carries: for every page model below a folder (built from the
// sample PDFs with the front end's reading modules, attachments kept) the
// embedded XML is read with the program's own reader, the attachments are
// removed, the text alone is recognised, and the share of key fields that
// come out exactly is printed per sample and in total. With --soll the answer
// is an invoice record (JSON) at the model's relative path below SOLLORDNER
// instead, for a generated set whose truth is known without an attachment.
// The recognition time per document is printed too.
//
//   erkennung_messen MODELLORDNER [--soll SOLLORDNER] [--mindestens PROZENT]
//                    [--feld-mindestens PROZENT] [--einzeln]
//
// Exit code 1 when the total share of the German samples lies below
// --mindestens, or the share of one of their fields below --feld-mindestens
// (or nothing could be measured), 2 on wrong arguments.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/leser.h"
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
};

// The fields measured; a field the XML leaves empty is not counted.
std::vector<Vergleich> vergleichen(const rechnung::Daten& x, const rechnung::Daten& t) {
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
  text("verkaeufer.ustIdNr", x.verkaeufer.ustIdNr, t.verkaeufer.ustIdNr);
  betrag("summen.netto", x.summen.netto, t.summen.netto);
  betrag("summen.steuer", x.summen.steuer, t.summen.steuer);
  betrag("summen.brutto", x.summen.brutto, t.summen.brutto);
  betrag("summen.zahlbetrag", x.summen.zahlbetrag, t.summen.zahlbetrag);
  if (!x.zahlung.iban.empty()) {
    v.push_back({"zahlung.iban", x.zahlung.iban, t.zahlung.iban,
                 rechnung::IBANNormal(x.zahlung.iban) == rechnung::IBANNormal(t.zahlung.iban)});
  }
  if (!x.positionen.empty()) {
    v.push_back({"positionen (Anzahl)", std::to_string(x.positionen.size()), std::to_string(t.positionen.size()),
                 x.positionen.size() == t.positionen.size()});
    for (size_t i = 0; i < x.positionen.size(); ++i) {
      const std::string ist = i < t.positionen.size() ? t.positionen[i].netto : "";
      v.push_back({Format("positionen.%d.netto", i), x.positionen[i].netto, ist,
                   gleicheBetraege(x.positionen[i].netto, ist)});
    }
  }
  return v;
}

// The sample hybrids include French invoices, which a German recognition is
// not built for: they are told apart by their words and reported apart, and
// the threshold holds for the German ones.
bool franzoesisch(const erkennung::Rohdaten& modell) {
  int fr = 0, de = 0;
  for (const erkennung::Seite& s : modell.Seiten) {
    for (const erkennung::Zeile& z : s.Zeilen) {
      for (const erkennung::Teil& t : z.Teile) {
        const std::string k = erkennung::klein(t.Text);
        for (const char* w : {"facture", "avoir", "tva", "montant", "total ht", "ttc", "siret", "échéance"}) {
          fr += k.find(w) != std::string::npos ? 1 : 0;
        }
        for (const char* w : {"rechnung", "mwst", "ust", "betrag", "summe", "gesamt", "datum", "steuer"}) {
          de += k.find(w) != std::string::npos ? 1 : 0;
        }
      }
    }
  }
  return fr > de;
}

struct Stand {
  size_t gleich = 0, alle = 0, belege = 0;
  std::map<std::string, std::pair<size_t, size_t>> proFeld;
};

std::string anteil(size_t gleich, size_t alle) {
  if (alle == 0) return "–";
  return dezimal::Ganz(static_cast<int64_t>(gleich))
             .Mal(dezimal::Ganz(100))
             .Durch(dezimal::Ganz(static_cast<int64_t>(alle)))
             .first.Deutsch(2) +
         " %";
}

int nutzung() {
  std::cerr << "Aufruf: erkennung_messen MODELLORDNER [--soll SOLLORDNER] [--mindestens PROZENT] "
               "[--feld-mindestens PROZENT] [--einzeln]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path ordner, sollOrdner;
  std::optional<dezimal::Zahl> mindestens, feldMindestens;
  bool einzeln = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--mindestens" && i + 1 < args.size()) {
      auto z = dezimal::Kanonisch(args[++i]);
      if (!z) return nutzung();
      mindestens = *z;
    } else if (args[i] == "--feld-mindestens" && i + 1 < args.size()) {
      auto z = dezimal::Kanonisch(args[++i]);
      if (!z) return nutzung();
      feldMindestens = *z;
    } else if (args[i] == "--soll" && i + 1 < args.size()) {
      sollOrdner = args[++i];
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

  Stand deutsch, franz;
  size_t gemessen = 0;
  std::chrono::steady_clock::duration dauer{};
  for (const fs::path& pfad : modelle) {
    const std::string name = fs::relative(pfad, ordner).replace_extension().string();
    auto modell = erkennung::RohdatenLesen(dateiLesen(pfad));
    if (!modell) {
      std::cout << name << ": nicht lesbar (" << modell.error().Text() << ")\n";
      continue;
    }
    std::optional<rechnung::Daten> soll;
    if (!sollOrdner.empty()) {
      try {
        soll = Json::parse(dateiLesen(sollOrdner / fs::relative(pfad, ordner))).get<rechnung::Daten>();
      } catch (const std::exception& ex) {
        std::cout << name << ": nicht messbar (Sollwerte nicht lesbar: " << ex.what() << ")\n";
        continue;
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
    const erkennung::Ergebnis e = erkennung::Auswerten(*modell);
    dauer += std::chrono::steady_clock::now() - start;

    const auto v = vergleichen(*soll, e.daten);
    Stand& stand = franzoesisch(*modell) ? franz : deutsch;
    size_t gleich = 0;
    for (const Vergleich& f : v) {
      gleich += f.gleich ? 1 : 0;
      const std::string feld = f.feld.starts_with("positionen.") ? "positionen.n.netto" : f.feld;
      stand.proFeld[feld].first += f.gleich ? 1 : 0;
      stand.proFeld[feld].second += 1;
    }
    ++gemessen;
    ++stand.belege;
    stand.gleich += gleich;
    stand.alle += v.size();
    std::cout << name << (&stand == &franz ? " (französisch)" : "") << ": " << gleich << " von " << v.size() << " ("
              << anteil(gleich, v.size()) << ")\n";
    if (einzeln) {
      for (const Vergleich& f : v) {
        if (!f.gleich) std::cout << "    " << f.feld << ": soll " << Quote(f.soll) << ", ist " << Quote(f.ist) << "\n";
      }
    }
  }

  for (const auto& [stand, titel] : {std::pair{&deutsch, "Deutsch"}, std::pair{&franz, "Französisch"}}) {
    if (stand->belege == 0) continue;
    std::cout << "\n" << titel << ", je Feld:\n";
    for (const auto& [feld, z] : stand->proFeld) {
      std::cout << "  " << feld << ": " << z.first << " von " << z.second << " (" << anteil(z.first, z.second) << ")\n";
    }
    std::cout << titel << ", gesamt: " << stand->gleich << " von " << stand->alle << " Feldern in " << stand->belege
              << " Belegen (" << anteil(stand->gleich, stand->alle) << ")\n";
  }
  const size_t gleichGesamt = deutsch.gleich, alleGesamt = deutsch.alle;
  if (gemessen > 0) {
    const double ms = std::chrono::duration<double, std::milli>(dauer).count() / static_cast<double>(gemessen);
    std::cout << "Erkennung: " << std::fixed << std::setprecision(3) << ms << " ms je Beleg\n";
  }
  if (alleGesamt == 0) return 1;
  auto prozent = [](size_t gleich, size_t alle) {
    return dezimal::Ganz(static_cast<int64_t>(gleich))
        .Mal(dezimal::Ganz(100))
        .Durch(dezimal::Ganz(static_cast<int64_t>(alle)))
        .first;
  };
  if (feldMindestens) {
    bool darunter = false;
    for (const auto& [feld, z] : deutsch.proFeld) {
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

// Quantities and unit prices named in an item's text rather than in its
// columns ("84 Abrechnungen à 14,00 €", "Auflage 5.000 Stück, je 1.000 Stück
// 34,80 €"), and the units an item's text names.
#include <algorithm>

#include "internal/basis/format.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/rechenmodell.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung::rechnen {

namespace {

// The word between a quantity and its price ("3 Std. à 30,00 €").
bool preiswort(std::string_view w) {
  return begriff(Begriff::PreisVorsatz).passt(w);
}

bool malwort(std::string_view w) { return begriff(Begriff::Mal).passtKlein(w); }

// What the OCR engine reads for a lone "à" between a quantity and its price
// ("14,400 kg & 5,7453", "38,700 kg ä 5,7453"); neither stands alone so in
// German text, and the phrase counts only where quantity × price gives the
// amount.
bool preiswortGelesen(std::string_view w) { return begriff(Begriff::PreisVorsatzGelesen).passt(w); }

// The word before the basis of a price ("je 1.000 Stück").
bool basiswort(std::string_view w) { return begriff(Begriff::Preisbasis).passt(w); }

std::string_view ohneSatzzeichen(std::string_view w) {
  while (!w.empty() && (w.back() == ',' || w.back() == ';' || w.back() == ':')) w.remove_suffix(1);
  return w;
}

// A word of a unit: letters, maybe with a dot ("Std.", "halbe", "m²", "t").
bool einheitswort(std::string_view w) {
  w = ohneSatzzeichen(w);
  if (w.empty() || w.size() > 16 || begriff(Begriff::Waehrung).passt(w) || zahlLesen(w) || preiswort(w) || basiswort(w)) return false;
  if (std::any_of(w.begin(), w.end(), ziffer)) return false;
  return buchstaben(w) || passt(tabellenMuster().einheitwort, w);
}

// A price: two to four decimals, above zero.
std::optional<zahl> preisWort(std::string_view w) {
  auto n = zahlLesen(w);
  if (!n || n->prozent || n->nk < 2 || n->w <= 0) return std::nullopt;
  return n;
}

// A quantity: at most three decimals, above zero.
std::optional<zahl> mengenWort(std::string_view w) {
  auto n = zahlLesen(ohneSatzzeichen(w));
  if (!n || n->prozent || n->nk > 3 || n->w <= 0) return std::nullopt;
  return n;
}

// Quantity (in 1/10,000) × price (in 1/10,000) per `je` units = amount in cents, to the cent.
bool ergibt(int64_t menge, int64_t preis, int64_t je, int64_t betrag) {
  const __int128 produkt = static_cast<__int128>(menge) * preis;
  const __int128 teiler = static_cast<__int128>(Skala) * Skala / 100 * je;
  return static_cast<int64_t>((produkt + teiler / 2) / teiler) == betrag;
}

// A number of the record ("12.477", "0.0348") in the model's units.
std::optional<zahl> kanonisch(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return zahlLesen(text);
}

struct textwort {
  std::string_view w;
  size_t von, bis;  // bytes of the description
};

}  // namespace

bool mengeUndPreisAusText(rechnung::Position& p) {
  std::vector<textwort> w;
  bool preiswortDa = false;
  for (size_t i = 0; i < p.beschreibung.size();) {
    const size_t ende = std::min(p.beschreibung.find_first_of(" \n", i), p.beschreibung.size());
    if (ende > i) {
      w.push_back({std::string_view(p.beschreibung).substr(i, ende - i), i, ende});
      preiswortDa = preiswortDa || preiswort(w.back().w) || preiswortGelesen(w.back().w) || basiswort(w.back().w);
    }
    i = ende + 1;
  }
  // Bound of the search: at most HoechstensTextwoerter words, each price word
  // tried against the words before it.
  if (!preiswortDa || w.size() < 3 || w.size() > HoechstensTextwoerter) return false;
  const auto netto = kanonisch(p.netto);
  if (!netto || netto->w <= 0) return false;
  const int64_t betrag = cent(*netto);
  struct fund {
    size_t von, bis;  // words taken out of the text
    int64_t menge, preis;
    std::string einheit;
  };
  std::optional<fund> gefunden;
  int funde = 0;
  auto einheitVon = [&](size_t a, size_t b) {
    std::string e;
    for (size_t k = a; k < b; ++k) {
      if (!e.empty()) e += ' ';
      e += ohneSatzzeichen(w[k].w);
    }
    return e;
  };
  // Behind the price only its currency.
  auto preisEnde = [&](size_t k) { return k + 1 < w.size() && begriff(Begriff::Waehrung).passt(w[k + 1].w) ? k + 1 : k; };
  for (size_t k = 1; k + 1 < w.size(); ++k) {
    // A price per 10, 100 or 1,000 units; the quantity named before it.
    const auto basis = basiswort(w[k].w) && k + 2 < w.size() ? zahlLesen(w[k + 1].w) : std::nullopt;
    if (basis && basis->nk == 0 && (basis->w == 10 * Skala || basis->w == 100 * Skala || basis->w == 1000 * Skala)) {
      size_t pk = k + 2;
      if (pk + 1 < w.size() && einheitswort(w[pk].w)) ++pk;
      const auto preis = preisWort(w[pk].w);
      if (!preis) continue;
      for (size_t q = 0; q + 1 < k; ++q) {
        const auto menge = mengenWort(w[q].w);
        if (!menge || !einheitswort(w[q + 1].w) || !ergibt(menge->w, preis->w, basis->w / Skala, betrag)) continue;
        ++funde;
        gefunden = fund{k, preisEnde(pk), menge->w, preis->w / (basis->w / Skala), einheitVon(q + 1, q + 2)};
      }
      continue;
    }
    if (!preiswort(w[k].w) && !preiswortGelesen(w[k].w)) continue;
    const auto preis = preisWort(w[k + 1].w);
    if (!preis) continue;
    // Up to two words of a unit between the quantity and the price word.
    size_t einheiten = 0;
    while (einheiten < 2 && k > einheiten + 1 && einheitswort(w[k - 1 - einheiten].w)) ++einheiten;
    for (size_t u = einheiten + 1; u-- > 0;) {
      if (k < u + 1) continue;
      const size_t q = k - 1 - u;
      const auto menge = mengenWort(w[q].w);
      if (!menge) continue;
      // Two factors: their product is the quantity.
      if (q >= 2 && malwort(w[q - 1].w)) {
        if (const auto erster = mengenWort(w[q - 2].w)) {
          const int64_t produkt = static_cast<int64_t>(static_cast<__int128>(erster->w) * menge->w / Skala);
          if (ergibt(produkt, preis->w, 1, betrag)) {
            ++funde;
            gefunden = fund{q - 2, preisEnde(k + 1), produkt, preis->w, einheitVon(q + 1, k)};
            break;
          }
        }
      }
      if (!ergibt(menge->w, preis->w, 1, betrag)) continue;
      ++funde;
      gefunden = fund{q, preisEnde(k + 1), menge->w, preis->w, einheitVon(q + 1, k)};
      break;
    }
  }
  // The text left: at least a word of its own.
  if (funde != 1 || (gefunden->von == 0 && gefunden->bis + 1 == w.size())) return false;
  // A quantity and price read elsewhere that give the amount otherwise stand.
  const auto menge = kanonisch(p.menge);
  const auto preis = kanonisch(p.einzelpreis);
  if (menge && preis && menge->w > 0 && !(menge->w == Skala && cent(*preis) == betrag) &&
      ergibt(menge->w, preis->w, 1, betrag) && (menge->w != gefunden->menge || preis->w != gefunden->preis)) {
    return false;
  }
  p.menge = zahlText(gefunden->menge);
  p.einzelpreis = preisText(gefunden->preis);
  if (!gefunden->einheit.empty()) p.einheit = gefunden->einheit;
  // The text without the phrase, and without the comma or colon that led to it.
  const std::string& b = p.beschreibung;
  size_t von = w[gefunden->von].von, bis = w[gefunden->bis].bis;
  while (von > 0 && b[von - 1] == ' ') --von;
  while (von > 0 && (b[von - 1] == ',' || b[von - 1] == ':' || b[von - 1] == ';')) --von;
  const std::string rest = b.substr(0, von) + " " + b.substr(bis);
  // Blanks and empty lines where the phrase stood.
  std::string sauber;
  for (char c : rest) {
    if ((c == ' ' || c == '\n') && (sauber.empty() || sauber.back() == ' ' || sauber.back() == '\n')) {
      if (c == '\n' && !sauber.empty() && sauber.back() == ' ') sauber.back() = '\n';
      continue;
    }
    sauber += c;
  }
  while (!sauber.empty() && (sauber.back() == ' ' || sauber.back() == '\n')) sauber.pop_back();
  p.beschreibung = std::move(sauber);
  return true;
}

bool mengeAmTextende(rechnung::Position& p, bool preisNoetig) {
  const auto preis = kanonisch(p.einzelpreis);
  const auto netto = kanonisch(p.netto);
  if (!netto || netto->w <= 0) return false;
  const int64_t betrag = cent(*netto);
  const auto gelesen = kanonisch(p.menge);
  // No price read, or the amount put in its place for a count of one.
  const bool ohnePreis = !preisNoetig && (trimmen(p.einzelpreis).empty() ||
                                          (preis && preis->w == netto->w && (trimmen(p.menge).empty() || (gelesen && gelesen->w == Skala))));
  if (!ohnePreis && (!preis || preis->w <= 0)) return false;
  if (!ohnePreis && gelesen && gelesen->w > 0 && ergibt(gelesen->w, preis->w, 1, betrag)) return false;
  // The price in 1/10,000 that gives the amount at a quantity, where it is whole cents.
  auto preisZu = [&](int64_t menge) -> std::optional<int64_t> {
    const __int128 zaehler = static_cast<__int128>(betrag) * 100 * Skala;
    if (menge <= 0 || zaehler % menge != 0 || (zaehler / menge) % 100 != 0) return std::nullopt;
    return static_cast<int64_t>(zaehler / menge);
  };
  // Without a price a quantity read apart that leaves whole cents stands.
  if (ohnePreis && gelesen && gelesen->w > 0 && gelesen->w != Skala && preisZu(gelesen->w)) return false;
  const std::string& b = p.beschreibung;
  std::vector<textwort> w;
  const size_t zeile = b.rfind('\n') == std::string::npos ? 0 : b.rfind('\n') + 1;
  for (size_t i = zeile; i < b.size();) {
    const size_t ende = std::min(b.find(' ', i), b.size());
    if (ende > i) w.push_back({std::string_view(b).substr(i, ende - i), i, ende});
    i = ende + 1;
  }
  // Behind the quantity and unit at most two words of one or two marks
  // that are neither letters nor digits, or the misread price word.
  size_t k = w.size();
  auto marke = [](std::string_view x) {
    if (preiswortGelesen(x) || preiswort(x)) return true;
    return x.size() <= 4 && std::none_of(x.begin(), x.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) &&
           x.find("²") == std::string_view::npos;
  };
  for (int n = 0; n < 2 && k > 0 && marke(w[k - 1].w); ++n) --k;
  if (k < 3) return false;
  size_t q = k - 1;
  std::string einheit;
  if (einheitswort(w[q].w)) {
    einheit = std::string(ohneSatzzeichen(w[q].w));
    --q;
  }
  const auto menge = mengenWort(w[q].w);
  if (q == 0 || !menge) return false;
  if (ohnePreis) {
    // The price cell lost as well: only a count with its unit printed as
    // quantity columns print it ("7,00 Std.", "10,50 h"), not a size of the
    // article ("Ring 100 m"), and only where the amount over it is whole cents.
    const auto je = preisZu(menge->w);
    if (einheit.empty() || menge->nk < 2 || menge->w == Skala || !je) return false;
    p.einzelpreis = preisText(*je);
  } else if (!ergibt(menge->w, preis->w, 1, betrag)) {
    return false;
  }
  p.menge = zahlText(menge->w);
  if (!einheit.empty()) p.einheit = einheit;
  size_t von = w[q].von;
  while (von > 0 && (b[von - 1] == ' ' || b[von - 1] == ',')) --von;
  p.beschreibung = b.substr(0, von);
  return true;
}

// A unit price whose quantity its columns leave to the text (a price per
// 1,000 beside the run "Auflage 5.000 Stück"): the one number of the text
// that gives the amount at that price is the quantity.
void mengeImText(rechnung::Position& p) {
  if (!trimmen(p.menge).empty() || trimmen(p.einzelpreis).empty()) return;
  const auto preis = dezimal::Kanonisch(p.einzelpreis);
  const auto netto = dezimal::Kanonisch(p.netto);
  if (!preis || !netto || preis->Vorzeichen() <= 0 || netto->Vorzeichen() <= 0) return;
  std::optional<std::string> gefunden;
  size_t woerter = 0;
  for (size_t i = 0; i < p.beschreibung.size() && woerter < HoechstensTextwoerter;) {
    const size_t ende = std::min(p.beschreibung.find_first_of(" \n", i), p.beschreibung.size());
    const std::string_view w = std::string_view(p.beschreibung).substr(i, ende - i);
    i = ende + 1;
    if (w.empty()) continue;
    ++woerter;
    const auto n = zahlLesen(w);
    if (!n || n->prozent || n->cent || n->w <= 0 || n->nk > 3) continue;
    const std::string menge = zahlText(n->w);
    if (!n->genau().Mal(*preis).Runden(2).Gleich(*netto) || gefunden == menge) continue;
    if (gefunden) return;  // two numbers give it: neither is taken
    gefunden = menge;
  }
  if (gefunden) p.menge = *gefunden;
}

}  // namespace zelto::erkennung::rechnen

namespace zelto::erkennung {

using namespace rechnen;

void leser::mengenAusTexten() {
  bool mitMenge = false, ohneMenge = false;
  for (rechnung::Position& p : daten.positionen) {
    mengeImText(p);
    mengeUndPreisAusText(p);
    const bool leer = trimmen(p.menge).empty() && trimmen(p.einzelpreis).empty();
    ohneMenge = ohneMenge || leer;
    if (mitMenge || leer) continue;
    const auto menge = alsZahl(p.menge);
    const auto preis = alsZahl(p.einzelpreis);
    const auto netto = alsZahl(p.netto);
    // One unit at the amount counts where the row names its unit ("1 Std."):
    // only a printed count carries one.
    mitMenge = menge && preis && netto && (!(menge->w == Skala && preis->w == netto->w) || !trimmen(p.einheit).empty());
  }
  if (!mitMenge || !ohneMenge) return;
  for (rechnung::Position& p : daten.positionen) {
    if (!trimmen(p.menge).empty() || !trimmen(p.einzelpreis).empty()) continue;
    const auto netto = alsZahl(p.netto);
    if (!netto || netto->w <= 0) continue;
    p.menge = std::string(1, '1');  // (GCC 12 misreads the copy of a short literal here as overlapping)
    p.einzelpreis = p.netto;
  }
}

void leser::einheitenAusTexten() {
  const TabellenMuster& m = tabellenMuster();
  for (size_t k = 0; k < daten.positionen.size(); ++k) {
    rechnung::Position& p = daten.positionen[k];
    if (!trimmen(p.einheit).empty() || trimmen(p.menge).empty()) continue;
    const bool stunden = suchen(m.stundenwort, p.beschreibung).has_value();
    const bool tage = suchen(m.tageswort, p.beschreibung).has_value();
    if (stunden == tage) continue;
    p.einheit = stunden ? "Std." : "Tag";
    const std::string pfad = Format("positionen.%d", k);
    // The unit is an assumption from a word of the text: the item is doubted,
    // its note says why beside what it said before.
    constexpr std::string_view Abgeleitet = "Einheit aus der Bezeichnung abgeleitet – bitte prüfen.";
    Nachweis n = grundNachweis(*this, pfad).value_or(Nachweis{});
    n.regel = regel::EinheitAusText;
    n.zweifel = Zweifel::Annahme;
    n.erlaeuterung = std::string(trimmen(felder[pfad].hinweis + " " + std::string(Abgeleitet)));
    umwerten(*this, pfad, std::move(n));
  }
}

}  // namespace zelto::erkennung

// The columns of an item table: the roles a header cell names, the header
// row (or stacked header lines) found among the lines, the header cell a
// part stands under, and the words of a row as the roles read them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "internal/erkennung/gedaechtnis.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

size_t buchstabenZahl(std::string_view w) {
  size_t n = 0;
  for (const char ch : w) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0) ++n;
  }
  return n;
}

std::optional<std::pair<dezimal::Zahl, std::string>> mengeLesen(std::string_view wort) {
  const TabellenMuster& m = tabellenMuster();
  auto t = suchen(m.mengenzelle, wort);
  if (!t) return std::nullopt;
  auto zahl = dezimal::Lesen(t->gruppe(1));
  if (!zahl) return std::nullopt;
  return std::pair{*zahl, std::string(t->gruppe(2))};
}

bool bruchzelle(std::string_view text) { return passt(muster().spaltenBruch, trimmen(text)); }

namespace {

// The roles a cell's trimmed text names, by the role patterns alone.
std::vector<std::string> rollenBerechnen(std::string_view text) {
  const TabellenMuster& m = tabellenMuster();
  struct treffer {
    size_t pos;
    const std::string* rolle;
  };
  std::vector<treffer> angenommen;
  auto hat = [&](std::string_view rolle) {
    return std::any_of(angenommen.begin(), angenommen.end(), [&](const treffer& t) { return *t.rolle == rolle; });
  };
  const bool gesamtWort = passt(m.kopfGesamt, text);
  for (const Spaltenrolle& r : m.rollen) {
    auto t = suchen(r.muster, text);
    if (!t) continue;
    // "Artikel" is the article number column, not the description.
    if (r.name == Rolle::Text && hat(Rolle::Artikel)) continue;
    // "Einzelbetrag" is a unit price ...
    if (r.name == Rolle::Gesamt && hat(Rolle::Einzel) && !gesamtWort) continue;
    // ... and "Summe Preis" a total.
    if (r.name == Rolle::Einzel && gesamtWort && !passt(m.kopfEinzel, text)) continue;
    angenommen.push_back({t->anfang, &r.name});
  }
  std::stable_sort(angenommen.begin(), angenommen.end(),
                   [](const treffer& a, const treffer& b) { return a.pos < b.pos; });
  std::vector<std::string> rollen;
  rollen.reserve(angenommen.size());
  for (const treffer& t : angenommen) rollen.push_back(*t.rolle);
  return rollen;
}

Textgedaechtnis<std::vector<std::string>>& rollenspeicher() {
  thread_local Textgedaechtnis<std::vector<std::string>> gemerkt;
  return gemerkt;
}

}  // namespace

// A table's header cells are asked for their roles once per row and cell
// below them, each time through every role pattern; the answer depends on the
// text alone and is kept for the run (see Textgedaechtnis).
std::vector<std::string> rollenEinesTeils(std::string_view zelle) {
  return rollenspeicher().Holen(trimmen(zelle), rollenBerechnen);
}

void rollenVergessen() { rollenspeicher().Vergessen(); }

bool hatRolle(const std::vector<std::string>& rollen, std::string_view rolle) {
  return std::find(rollen.begin(), rollen.end(), rolle) != rollen.end();
}

bool faktortitel(std::string_view titel) {
  return begriff(Begriff::Faktortitel).passt(klein(trimmen(titel)));
}

// The roles of a header's cells. "Artikel" names the article number where a
// description column follows ("Artikel | Bezeichnung"); beside a column of
// article numbers of its own ("Art.-Nr. | Artikel | Gebinde") and with no
// other description column it is the article's name. Of two price columns
// without a total column ("Prix unitaire | Prix HT", "Unit Price | Price w/o
// Tax", "Einzelpreis | Preis"), the right one that is not named as a unit
// price holds the row's total.
std::vector<std::vector<std::string>> rollenDerKopfzellen(const std::vector<Teil>& kopf) {
  std::vector<std::vector<std::string>> jeTeil;
  jeTeil.reserve(kopf.size());
  for (const Teil& t : kopf) jeTeil.push_back(rollenEinesTeils(t.Text));
  const auto nurArtikel = [](const std::vector<std::string>& r) { return r == std::vector<std::string>{Rolle::Artikel}; };
  if (std::none_of(jeTeil.begin(), jeTeil.end(), [](const auto& r) { return hatRolle(r, Rolle::Text); }) &&
      std::count_if(jeTeil.begin(), jeTeil.end(), nurArtikel) == 2) {
    for (size_t j = kopf.size(); j-- > 0;) {
      if (nurArtikel(jeTeil[j]) && begriff(Begriff::ArtikelSpalte).passt(klein(trimmen(kopf[j].Text)))) {
        jeTeil[j] = {Rolle::Text};
        break;
      }
    }
  }
  // A fee note prints the single fee of its schedule beside the factor that
  // raises it, under a title that may name an amount ("Betrag | Faktor |
  // Gesamt"), and the item's total further right: the fee is neither the
  // total nor the unit price (fee × factor is), its column reads no role.
  const auto gesamtAb = [&](size_t ab) {
    return std::any_of(jeTeil.begin() + static_cast<long>(ab), jeTeil.end(), [](const auto& r) { return hatRolle(r, Rolle::Gesamt); });
  };
  for (size_t f = 0; f < kopf.size(); ++f) {
    if (!jeTeil[f].empty() || !faktortitel(kopf[f].Text)) continue;
    for (const size_t k : {f - 1, f + 1}) {
      if (k < kopf.size() && jeTeil[k] == std::vector<std::string>{Rolle::Gesamt} && gesamtAb(std::max(k, f) + 1)) jeTeil[k].clear();
    }
  }
  // Beside the amount's column a title that is a unit alone ("kWh", "Std.")
  // counts the quantity in it where no other title does, and a price per
  // unit ("€/kWh", "je Stück") is the unit price.
  if (gesamtAb(1)) {
    const TabellenMuster& m = tabellenMuster();
    bool menge = std::any_of(jeTeil.begin(), jeTeil.end(), [](const auto& r) { return hatRolle(r, Rolle::Menge); });
    for (size_t k = 1; k < kopf.size(); ++k) {
      if (!jeTeil[k].empty()) continue;
      const std::string_view titel = trimmen(kopf[k].Text);
      if (!menge && passt(m.einheitwort, titel)) {
        menge = true;
        jeTeil[k] = {std::string(Rolle::Menge)};
      } else if (auto t = suchen(m.preisJeEinheitTitel, titel); t && passt(m.einheitwort, t->gruppe(1))) {
        jeTeil[k] = {std::string(Rolle::Einzel)};
      }
    }
  }
  // The first column of a table titled for its values holds what is billed,
  // whatever its title calls it ("Arbeit", "Vorgang"): a first cell of
  // words that names no role, where every other cell names a value column,
  // one of them the amount and one the quantity or the price (a breakdown
  // of charges by their rates is no table of items).
  const auto wert = [](const auto& r) {
    return !r.empty() && !hatRolle(r, Rolle::Text) && !hatRolle(r, Rolle::Artikel) && !hatRolle(r, Rolle::Steuer);
  };
  const auto mengeOderPreis = [](const auto& r) { return hatRolle(r, Rolle::Menge) || hatRolle(r, Rolle::Einzel); };
  const std::string_view erster = kopf.empty() ? std::string_view() : trimmen(kopf.front().Text);
  if (kopf.size() >= 3 && jeTeil.front().empty() && gesamtAb(1) && std::all_of(jeTeil.begin() + 1, jeTeil.end(), wert) &&
      std::any_of(jeTeil.begin() + 1, jeTeil.end(), mengeOderPreis) && buchstabenZahl(erster) >= 3 &&
      erster.find_first_of("0123456789:") == std::string_view::npos) {
    jeTeil.front() = {std::string(Rolle::Text)};
  }
  if (gesamtAb(0)) return jeTeil;
  const RE2& einzelWort = tabellenMuster().kopfEinzel;
  std::optional<size_t> einzel;
  for (size_t k = 0; k < jeTeil.size(); ++k) {
    if (jeTeil[k] != std::vector<std::string>{Rolle::Einzel}) continue;
    if (einzel && !passt(einzelWort, trimmen(kopf[k].Text))) {
      jeTeil[k] = {Rolle::Gesamt};
      break;
    }
    if (!einzel) einzel = k;
  }
  return jeTeil;
}

std::vector<std::string> rollenInKopf(const std::vector<Teil>& kopf, size_t j) {
  return rollenDerKopfzellen(kopf).at(j);
}

// A table of two columns, the service and its amount ("Leistung | Betrag"):
// both titles alone in their cells.
bool zweispaltigerKopf(const zeile& z) {
  const RE2& text = muster().spaltenText;
  const RE2& betrag = muster().spaltenBetrag;
  return z.teile.size() == 2 && passt(text, trimmen(z.teile[0].Text)) && passt(betrag, trimmen(z.teile[1].Text));
}

// A statement of the service and its amount with columns of dates and codes
// before the service ("Datum / Uhrzeit | Kennzeichen | Karte | Programm /
// Leistung | Netto €"): the text's title, the amount's title as the last
// cell, and before the text titles no role reads (a number or article column
// may stand among them); titles carry no digits.
std::optional<std::vector<std::string>> kopfMitCodespalten(const zeile& z) {
  if (z.teile.size() < 3) return std::nullopt;
  const auto jeTeil = rollenDerKopfzellen(z.teile);
  if (jeTeil.back() != std::vector<std::string>{Rolle::Gesamt}) return std::nullopt;
  std::vector<std::string> rollen;
  size_t fremde = 0;
  for (size_t k = 0; k + 1 < z.teile.size(); ++k) {
    const std::string_view t = trimmen(z.teile[k].Text);
    if (t.empty() || t.find_first_of("0123456789") != std::string_view::npos) return std::nullopt;
    const auto& r = jeTeil[k];
    if (k + 2 == z.teile.size()) {
      if (r != std::vector<std::string>{Rolle::Text}) return std::nullopt;
    } else if (r.empty()) {
      ++fremde;
      continue;
    } else if (r.size() != 1 || (r.front() != Rolle::Pos && r.front() != Rolle::Artikel) || hatRolle(rollen, r.front())) {
      return std::nullopt;
    }
    rollen.push_back(r.front());
  }
  if (fremde == 0) return std::nullopt;
  rollen.emplace_back(Rolle::Gesamt);
  return rollen;
}

std::pair<std::vector<std::string>, bool> kopfzeile(const zeile& z) {
  std::vector<std::string> rollen;
  if (zweispaltigerKopf(z)) return {{Rolle::Text, Rolle::Gesamt}, true};
  if (!letzterBetrag(z)) {
    if (auto r = kopfMitCodespalten(z)) return {std::move(*r), true};
  }
  if (z.teile.size() <= 2 || letzterBetrag(z)) return {rollen, false};
  std::vector<std::vector<std::string>> jeTeil = rollenDerKopfzellen(z.teile);
  for (size_t k = 0; k < jeTeil.size(); ++k) {
    // A column named as an amount ("Amount") left of the text, with the total
    // column further right, counts the items: it is their quantity.
    if (jeTeil[k] == std::vector<std::string>{Rolle::Gesamt} && !hatRolle(rollen, Rolle::Text) && !hatRolle(rollen, Rolle::Artikel) &&
        !hatRolle(rollen, Rolle::Menge) &&
        std::any_of(jeTeil.begin() + static_cast<long>(k) + 1, jeTeil.end(),
                    [](const auto& r) { return hatRolle(r, Rolle::Text); }) &&
        std::any_of(jeTeil.begin() + static_cast<long>(k) + 1, jeTeil.end(),
                    [](const auto& r) { return hatRolle(r, Rolle::Gesamt); }) &&
        std::none_of(jeTeil.begin(), jeTeil.end(), [](const auto& r) { return hatRolle(r, Rolle::Menge); })) {
      rollen.emplace_back(Rolle::Menge);
      continue;
    }
    for (std::string& r : jeTeil[k]) {
      if (!hatRolle(rollen, r)) rollen.push_back(std::move(r));
    }
  }
  // A fee's factor left of the total stands for the price (fee × factor).
  const bool faktor = std::any_of(z.teile.begin(), z.teile.end(), [](const Teil& t) { return faktortitel(t.Text); });
  const int werte = (hatRolle(rollen, Rolle::Menge) ? 1 : 0) + (hatRolle(rollen, Rolle::Einzel) || faktor ? 1 : 0) +
                    (hatRolle(rollen, Rolle::Gesamt) ? 1 : 0);
  // Two value titles beside the text's, or the amount's and the VAT rate's
  // ("Pos. | Text | USt % | Betrag").
  const bool mitSatz = hatRolle(rollen, Rolle::Gesamt) && hatRolle(rollen, Rolle::Steuer) && hatRolle(rollen, Rolle::Text);
  const bool kopf = rollen.size() + (faktor ? 1 : 0) >= 3 && (werte >= 2 || mitSatz) &&
                    (hatRolle(rollen, Rolle::Text) || hatRolle(rollen, Rolle::Artikel));
  return {rollen, kopf};
}

namespace {

// Header lines are short: a longer text is a sentence, not a column title.
constexpr size_t KopfzelleHoechstens = 30;

// A line that may carry the rest of the header's column titles.
bool kopfergaenzung(const zeile& z) {
  // A date is a value: the number and date of the invoice printed under
  // their labels right above the table are no column titles, and neither is
  // a label with its colon ("Kundennummer:").
  if (hatBetrag(z) || datumLesen(z.text)) return false;
  for (const Teil& t : z.teile) {
    const std::string_view zelle = trimmen(t.Text);
    if (zeichenZahl(zelle) > KopfzelleHoechstens || zelle.ends_with(':')) return false;
  }
  return true;
}

// Two stacked title pieces of one column: "Positions-" and "betrag" become
// "Positionsbetrag", "Einzel-" and "Preis" "Einzel-Preis", others join with a blank.
std::string stapeln(std::string oben, std::string_view unten) {
  if (oben.empty()) return std::string(unten);
  if (oben.ends_with('-') && !unten.empty()) {
    const auto b = static_cast<unsigned char>(unten.front());
    if (b >= 'a' && b <= 'z') oben.pop_back();
    return oben + std::string(unten);
  }
  return oben + " " + std::string(unten);
}

// The number column's title run together with the next title into one
// piece ("Pos Art-Nr-Kunde", as writers that join close words print it)
// heads two columns: the second begins where its words begin, placed by
// their share of the piece's characters. Only a next title that names no
// text or value column is parted from it.
zeile nummernspalteGetrennt(const zeile& z) {
  if (z.teile.empty()) return z;
  const Teil& t = z.teile.front();
  const std::string_view text = trimmen(t.Text);
  const size_t luecke = text.find(' ');
  if (luecke == std::string_view::npos || luecke > 9) return z;
  const std::string_view rest = trimmen(text.substr(luecke));
  if (rest.empty() || std::isdigit(static_cast<unsigned char>(rest.front()))) return z;
  if (rollenEinesTeils(text.substr(0, luecke)) != std::vector<std::string>{Rolle::Pos}) return z;
  for (const std::string& r : rollenEinesTeils(rest)) {
    if (r != Rolle::Artikel) return z;
  }
  const double anteil = static_cast<double>(zeichenZahl(text.substr(0, text.size() - rest.size()))) /
                        static_cast<double>(zeichenZahl(text));
  const double x = t.X + t.B * anteil;
  zeile getrennt = z;
  getrennt.teile.front() = Teil{.X = t.X, .B = x - t.X - 1, .Text = std::string(text.substr(0, luecke)), .G = t.G};
  getrennt.teile.insert(getrennt.teile.begin() + 1, Teil{.X = x, .B = t.X + t.B - x, .Text = std::string(rest), .G = t.G});
  return getrennt;
}

// A piece of more characters than this is no run of column titles.
constexpr size_t KopfstueckHoechstens = 80;

// Words that join two titles into one ("Preis je Einheit", "Preis pro ME").
bool titelBindewort(std::string_view w) {
  const std::string k = klein(w);
  return begriff(Begriff::TitelBindewort).passt(k);
}

// On a scan the engine reads the titles of neighbouring columns as one
// piece where they stand close ("Preis€ Rabatt Betrag €", "Menge ME"). Such
// a piece heads a column per title: a word naming a role that the title
// before it does not name begins the next column, placed by its share of
// the piece's characters; words naming none (a currency, "Unit" of a second
// language) stay with the title before them, and so does a word after one
// that joins titles ("Preis je Einheit"), a rate after a tax word
// ("MwSt Satz") and a percent sign after a discount ("Rab. %").
zeile ocrKopfzellenGetrennt(const zeile& z) {
  // Titles carry no amounts; a row of the table is left as it is.
  if (!z.ocr || z.teile.size() < 2 || letzterBetrag(z)) return z;
  zeile aus = z;
  aus.teile.clear();
  bool geteilt = false;
  for (const Teil& t : z.teile) {
    const std::string_view text = trimmen(t.Text);
    const std::vector<std::string_view> w = woerter(text);
    std::vector<size_t> anfaenge;  // the words that begin a column
    if (w.size() >= 2 && zeichenZahl(text) <= KopfstueckHoechstens) {
      std::vector<std::string> offen;  // the roles of the title so far
      size_t titel = 0;                // its first word
      for (size_t k = 0; k < w.size(); ++k) {
        const std::vector<std::string> r = rollenEinesTeils(w[k]);
        bool neu = !offen.empty() && k > 0 && !titelBindewort(w[k - 1]) && !titelBindewort(w[k]) &&
                   std::none_of(r.begin(), r.end(), [&](const std::string& x) { return hatRolle(offen, x); });
        if (neu && !r.empty()) {
          // A word of another role ... (the sign of a discount's percentage,
          // "Rab. %", is no tax column)
          neu = !(hatRolle(offen, Rolle::Steuer) && klein(w[k]).starts_with("satz")) &&
                !(hatRolle(offen, Rolle::Rabatt) && w[k] == "%");
        } else if (neu) {
          // ... or one that would end the role of a title that names it
          // only as a whole ("Artikel-Nr. EAN": the article number beside
          // a column no role names).
          const std::vector<std::string> bisher = rollenEinesTeils(verbinden(w, titel, k));
          const std::vector<std::string> mit = rollenEinesTeils(verbinden(w, titel, k + 1));
          neu = std::any_of(bisher.begin(), bisher.end(), [&](const std::string& x) { return !hatRolle(mit, x); });
        }
        if (neu) {
          anfaenge.push_back(k);
          offen.clear();
          titel = k;
        }
        for (const std::string& x : r) offen.push_back(x);
      }
    }
    if (anfaenge.empty()) {
      aus.teile.push_back(t);
      continue;
    }
    geteilt = true;
    const double zeichen = static_cast<double>(zeichenZahl(text));
    auto xBei = [&](size_t k) {
      return t.X + t.B * static_cast<double>(zeichenZahl(text.substr(0, static_cast<size_t>(w[k].data() - text.data())))) /
                       zeichen;
    };
    anfaenge.insert(anfaenge.begin(), 0);
    for (size_t a = 0; a < anfaenge.size(); ++a) {
      const size_t von = anfaenge[a], bis = a + 1 < anfaenge.size() ? anfaenge[a + 1] : w.size();
      const double x0 = a == 0 ? t.X : xBei(von);
      const double x1 = bis < w.size() ? xBei(bis) - 1 : t.X + t.B;
      aus.teile.push_back(Teil{.X = x0, .B = x1 - x0, .Text = verbinden(w, von, bis), .G = t.G});
    }
  }
  if (!geteilt) return z;
  textNeuSetzen(aus);
  return aus;
}

}  // namespace

std::optional<kopfblock> kopfzeileIn(const std::vector<zeile>& zeilen, size_t i) {
  const zeile getrennt = ocrKopfzellenGetrennt(nummernspalteGetrennt(zeilen.at(i)));
  const zeile& z = getrennt;
  std::optional<kopfblock> allein;
  bool vollstaendig = false;  // the line alone names a total column
  if (auto [rollen, kopf] = kopfzeile(z); kopf) {
    vollstaendig = hatRolle(rollen, Rolle::Gesamt);
    allein = kopfblock{std::move(rollen), z.teile, i, i};
  }
  if (z.teile.size() <= 2 || letzterBetrag(z)) return allein;
  size_t benannt = 0;
  for (const Teil& t : z.teile) benannt += rollenEinesTeils(t.Text).empty() ? 0 : 1;
  if (benannt < 2) return allein;

  // The stacked lines: at most two above and two below, each close to the last.
  size_t von = i, bis = i;
  auto nah = [&](const zeile& a, const zeile& b) {
    return a.seite == b.seite && std::abs(a.y - b.y) < tabellenmass::Zeilenabstand * std::max(a.h, b.h);
  };
  while (von > 0 && i - von < 2 && nah(zeilen[von - 1], zeilen[von]) && kopfergaenzung(zeilen[von - 1]) &&
         !kopfzeile(zeilen[von - 1]).second) {
    --von;
  }
  while (bis + 1 < zeilen.size() && bis - i < 2 && nah(zeilen[bis + 1], zeilen[bis]) &&
         kopfergaenzung(zeilen[bis + 1]) && !kopfzeile(zeilen[bis + 1]).second) {
    ++bis;
  }
  if (von == i && bis == i) return allein;
  // Below a complete header only titles of other columns stack (the article
  // number's kinds); a line in the text column there may be the first text.
  // Above it, a title over the text column is a sub-label ("Artikel-Nr." over
  // "Beschreibung"). A title broken at a hyphen ("Artikel-" over "Nr.") is
  // not whole without the line under it: that line finishes the header.
  if (vollstaendig) {
    for (size_t j = i + 1; j <= bis; ++j) {
      for (const Teil& t : zeilen[j].teile) {
        for (const Teil& k : z.teile) {
          const auto r = rollenEinesTeils(k.Text);
          const bool beschreibend = hatRolle(r, Rolle::Text) || hatRolle(r, Rolle::Artikel);
          const bool getrennt = trimmen(k.Text).ends_with('-');
          if (beschreibend && !getrennt && std::min(k.X + k.B, t.X + t.B) > std::max(k.X, t.X)) return allein;
        }
      }
    }
  }

  // Each piece goes to the column it overlaps most, or opens a column of its own.
  struct spalte {
    double x0, x1;
    std::vector<std::pair<double, std::string>> stuecke;  // baseline and text
  };
  std::vector<spalte> spalten;
  for (const Teil& t : z.teile) spalten.push_back({t.X, t.X + t.B, {{z.y, std::string(trimmen(t.Text))}}});
  for (size_t j = von; j <= bis; ++j) {
    if (j == i) continue;
    for (const Teil& t : ocrKopfzellenGetrennt(zeilen[j]).teile) {
      spalte* beste = nullptr;
      double ueberlappung = 0;
      for (spalte& s : spalten) {
        const double u = std::min(s.x1, t.X + t.B) - std::max(s.x0, t.X);
        if (u > ueberlappung) {
          ueberlappung = u;
          beste = &s;
        }
      }
      if (!beste) {
        spalten.push_back({t.X, t.X + t.B, {}});
        beste = &spalten.back();
      }
      beste->x0 = std::min(beste->x0, t.X);
      beste->x1 = std::max(beste->x1, t.X + t.B);
      beste->stuecke.emplace_back(zeilen[j].y, std::string(trimmen(t.Text)));
    }
  }
  std::sort(spalten.begin(), spalten.end(), [](const spalte& a, const spalte& b) { return a.x0 < b.x0; });
  zeile zusammen = z;
  zusammen.teile.clear();
  for (spalte& s : spalten) {
    std::stable_sort(s.stuecke.begin(), s.stuecke.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text;
    for (const auto& [y, t] : s.stuecke) text = stapeln(std::move(text), t);
    // The article number's title with the kind of a second code stacked
    // over or under it ("Art.-Nr." over "EAN"): the column of codes,
    // not the description (which "Artikel…" in a longer title would name).
    if (s.stuecke.size() == 2) {
      const auto nurArtikel = std::find_if(s.stuecke.begin(), s.stuecke.end(), [](const auto& st) {
        return rollenEinesTeils(st.second) == std::vector<std::string>{Rolle::Artikel};
      });
      const bool andereOhneRolle = std::all_of(s.stuecke.begin(), s.stuecke.end(), [&](const auto& st) {
        return &st == &*nurArtikel || rollenEinesTeils(st.second).empty();
      });
      if (nurArtikel != s.stuecke.end() && andereOhneRolle) text = nurArtikel->second;
    }
    zusammen.teile.push_back(Teil{.X = s.x0, .B = s.x1 - s.x0, .Text = std::move(text), .G = std::nullopt});
  }
  auto [rollen, kopf] = kopfzeile(zusammen);
  if (!kopf || (allein && !hatRolle(rollen, Rolle::Gesamt)) || (vollstaendig && rollen.size() < allein->rollen.size())) {
    return allein;
  }
  return kopfblock{std::move(rollen), std::move(zusammen.teile), von, bis};
}

std::vector<std::string> woerter(const zeile& z) {
  const TabellenMuster& m = tabellenMuster();
  // Digits grouped by a no-break, narrow or thin blank within a cell ("1 250,00",
  // as French print sets amounts) stay one word; a plain blank may part two cells.
  auto gruppenLuecke = [](std::string_view luecke) {
    return luecke == "\u00a0" || luecke == "\u202f" || luecke == "\u2009" || luecke == "\u2007";
  };
  auto ziffer = [](char c) { return c >= '0' && c <= '9'; };
  std::vector<std::string> folge;
  for (const Teil& t : z.teile) {
    const char* vorher = nullptr;
    for (std::string_view w : woerter(std::string_view(t.Text))) {
      if (vorher && !folge.empty() && ziffer(folge.back().back()) && ziffer(w.front()) &&
          gruppenLuecke(std::string_view(vorher, static_cast<size_t>(w.data() - vorher)))) {
        folge.back().append(" ").append(w);
      } else {
        folge.emplace_back(w);
      }
      vorher = w.data() + w.size();
    }
  }
  auto zahlwort = [&](std::string_view w) { return passt(m.zahlwort, w); };
  std::vector<std::string> aus;
  aus.reserve(folge.size());
  for (size_t i = 0; i < folge.size(); ++i) {
    const std::string_view w = folge[i];
    const bool weiter = i + 1 < folge.size();
    if (weiter) {
      std::string_view ohneEuro = w;
      if (ohneEuro.starts_with("€")) ohneEuro.remove_prefix(std::string_view("€").size());
      const std::string_view n = folge[i + 1];
      if (zahlwort(ohneEuro) && (begriff(Begriff::Waehrung).passt(n) || n == "%" || passt(m.einheitwort, n))) {
        aus.push_back(std::string(w) + " " + std::string(n));
        ++i;
        continue;
      }
    }
    if ((w == "#" || w == "+" || w == "*") && !aus.empty() && zahlwort(aus.back())) {
      aus.back() += w;
      continue;
    }
    if (begriff(Begriff::Waehrung).passt(w) && weiter && zahlwort(folge[i + 1])) {
      aus.push_back(std::string(w) + " " + std::string(folge[i + 1]));
      ++i;
      continue;
    }
    aus.emplace_back(w);
  }
  return aus;
}

bool passtZurRolle(std::string_view rolle, std::string_view wort) {
  const TabellenMuster& m = tabellenMuster();
  if (rolle == Rolle::Einzel || rolle == Rolle::Gesamt) return !wort.ends_with('%') && betragLesen(wort).has_value();
  if (rolle == Rolle::Steuer) {
    return passt(m.prozentzelle, wort) || passt(m.steuersatzZahl, wort) || passt(m.befreiung, wort) ||
           passt(m.steuerkennbuchstabe, wort);
  }
  if (rolle == Rolle::Einheit) return passt(m.einheitwort, wort);
  // A discount column holds a percentage, with its sign or as a bare figure
  // ("10,00"), or the amount taken off with its minus ("-3,20").
  if (rolle == Rolle::Rabatt) {
    return passt(m.rabattProzentwort, wort) || passt(m.satzZahl, wort) ||
           ((wort.starts_with('-') || wort.starts_with("−")) && betragLesen(wort).has_value());
  }
  // The quantity a price is given for ("PE" 1, 100, 1000).
  if (rolle == Rolle::Preiseinheit) {
    const RE2& basis = muster().spaltenBasis;
    return passt(basis, wort) || passt(m.basiszelle, wort);
  }
  if (rolle == Rolle::Menge) {
    static const dezimal::Zahl grenze = dezimal::Ganz(1000000);
    auto menge = mengeLesen(wort);
    if (!menge || menge->first.Abs().Vergleich(grenze) >= 0) return false;
    return menge->second.empty() || passt(m.einheitwort, menge->second);
  }
  return false;
}


size_t spalteUnter(const std::vector<Teil>& kopf, const Teil& t) {
  size_t beste = 0;
  double ueberlappung = 0;
  for (size_t j = 0; j < kopf.size(); ++j) {
    const double u = std::min(kopf[j].X + kopf[j].B, t.X + t.B) - std::max(kopf[j].X, t.X);
    if (u > ueberlappung) {
      ueberlappung = u;
      beste = j;
    }
  }
  if (ueberlappung > 0) return beste;
  const double mitte = t.X + t.B / 2;
  double abstand = -1;
  for (size_t j = 0; j < kopf.size(); ++j) {
    const double a = std::abs(kopf[j].X + kopf[j].B / 2 - mitte);
    if (abstand < 0 || a < abstand) {
      abstand = a;
      beste = j;
    }
  }
  return beste;
}

}  // namespace zelto::erkennung

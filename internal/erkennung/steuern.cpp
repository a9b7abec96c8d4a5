// The VAT below the item table, per rate (single lines or a small table), and
// tables that print the VAT on every row; the totals block read by its
// labels is in summenblock.cpp.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>

#include "internal/basis/format.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

// The column a tax-table header cell names ("" when none); `weit` takes the
// wider vocabulary.
std::string_view spalteDerSteuertabelle(std::string_view zelle, bool erste, bool weit) {
  const TabellenMuster& m = tabellenMuster();
  // The currency after a title ("Netto €", "USt in EUR") names no other column.
  const RE2& waehrung = muster().steuernWaehrung;
  std::string text = klein(trimmen(zelle));
  RE2::Replace(&text, waehrung, "");
  if (!erste && passt(weit ? m.spalteBetragWeit : m.spalteBetrag, text)) return "betrag";
  if (passt(weit ? m.spalteSatzWeit : m.spalteSatz, text)) return "satz";
  if (passt(weit ? m.spalteBasisWeit : m.spalteBasis, text)) return "basis";
  if (passt(m.spalteBrutto, text)) return "brutto";
  return "";
}

}  // namespace

std::optional<summenwert> summenBetrag(const zeile& z) {
  if (auto zahl = letzterBetrag(z)) {
    if (auto b = Betrag::ausDezimal(*zahl)) return summenwert{*b, ""};
    return std::nullopt;
  }
  if (z.teile.size() > 2 && passt(tabellenMuster().satzAmEnde, trimmen(z.teile.back().Text))) {
    auto betrag = Betrag::gedruckt(z.teile[z.teile.size() - 2].Text);
    auto satz = dezimal::Lesen(z.teile.back().Text);
    if (betrag && satz) return summenwert{*betrag, satz->String()};
  }
  return std::nullopt;
}

std::string labelOhneBetrag(const zeile& z, std::string_view satz) {
  const size_t weg = satz.empty() ? 1 : 2;
  if (z.teile.size() > weg) {
    std::string label;
    for (size_t i = 0; i + weg < z.teile.size(); ++i) {
      if (i > 0) label.push_back(' ');
      label += trimmen(z.teile[i].Text);
    }
    return label;
  }
  const auto w = woerter(std::string_view(z.text));
  for (size_t k = 3; k >= 1; --k) {
    if (w.size() < k) continue;
    if (betragLesen(verbinden(w, w.size() - k, w.size()))) return verbinden(w, 0, w.size() - k);
  }
  return z.text;
}

bool istSteuerzeile(std::string_view label) {
  const TabellenMuster& m = tabellenMuster();
  if (!passt(m.umsatzsteuer, label) || passt(m.brutto, label)) return false;
  return label.find('%') != std::string_view::npos || passt(m.steuerfrei, label) ||
         passt(m.umkehrung, label) || passt(m.innergemeinschaftlich, label) ||
         !(passt(m.netto, label) || passt(m.nettoVorrang, label));
}

void leser::steuerzeile(const zeile& z, std::string_view label, const Betrag& betrag) {
  const TabellenMuster& m = tabellenMuster();
  rechnung::Steuerzeile s;
  s.betrag = betrag.text(2);
  s.kategorie = "S";
  if (passt(m.steuerfrei, label)) {
    s.kategorie = "E";
    s.satz = "0";
    const bool kleinunternehmer = (label.find("19") != std::string_view::npos && label.find("§") != std::string_view::npos) ||
                                  label.find("kleinunternehmer") != std::string_view::npos;
    s.befreiungsgrund = kleinunternehmer ? "Kleinunternehmer gemäß § 19 UStG" : "Steuerbefreit";
  } else if (passt(m.umkehrung, label)) {
    s.kategorie = "AE";
    s.satz = "0";
    s.befreiungsgrund = "Steuerschuldnerschaft des Leistungsempfängers";
  } else if (passt(m.innergemeinschaftlich, label)) {
    s.kategorie = "K";
    s.satz = "0";
    s.befreiungsgrund = "Innergemeinschaftliche Lieferung";
  } else if (auto t = suchen(m.satz, label)) {
    if (auto satz = dezimal::Lesen(t->gruppe(1))) s.satz = satz->String();
  }
  if (auto t = suchen(m.basis, label)) {
    if (auto basis = dezimal::Lesen(t->gruppe(1))) s.basis = basis->Text(2);
  }
  // An exempt share printed with its amount ("umsatzsteuerfrei   162,30"):
  // no tax is due on it, the amount is its base.
  if (s.satz == "0" && s.basis.empty() && betrag.w != 0) {
    s.basis = s.betrag;
    s.betrag = Betrag().text(2);
  }
  daten.steuern.push_back(std::move(s));
  summeBelegen(*this, "steuern." + std::to_string(daten.steuern.size() - 1), &z, regel::SteuerZeile);
}

// A VAT table whose rows name their rate by a code ("A 19 %", or as a scan
// misreads it), under "Code | Warenwert | Rabatt | Netto | MwSt | Brutto":
// its totals row ("Summe", "Gesamt") gives net, VAT and gross where they
// add up.
bool leser::summenzeileDerSteuertabelle(size_t h, const std::vector<std::string_view>& spalten) {
  const TabellenMuster& m = tabellenMuster();
  const zeile& kopf = zeilen[h];
  const auto stelle = [&](std::string_view s) { return std::find(spalten.begin(), spalten.end(), s) - spalten.begin(); };
  const size_t basis = static_cast<size_t>(stelle("basis")), betrag = static_cast<size_t>(stelle("betrag")),
               brutto = static_cast<size_t>(stelle("brutto"));
  if (basis >= spalten.size() || betrag >= spalten.size() || brutto >= spalten.size()) return false;
  for (size_t r = h + 1; r < zeilen.size() && r <= h + 12; ++r) {
    const zeile& z = zeilen[r];
    if (z.seite != kopf.seite || z.teile.empty()) break;
    if (!passt(m.summenlabel, trimmen(z.teile.front().Text))) continue;
    std::vector<std::string> zellen(spalten.size());
    for (const Teil& t : z.teile) {
      std::string& zelle = zellen[spalteUnter(kopf.teile, t)];
      if (!zelle.empty()) zelle.push_back(' ');
      zelle += trimmen(t.Text);
    }
    const auto n = Betrag::gedruckt(zellen[basis]), s = Betrag::gedruckt(zellen[betrag]),
               b = Betrag::gedruckt(zellen[brutto]);
    if (!n || !s || !b || n->w + s->w != b->w) return false;
    for (auto [ziel, wert, pfad] : {std::tuple{&daten.summen.netto, *n, "summen.netto"},
                                    std::tuple{&daten.summen.steuer, *s, "summen.steuer"},
                                    std::tuple{&daten.summen.brutto, *b, "summen.brutto"}}) {
      if (!ziel->empty()) continue;
      *ziel = wert.text(2);
      setzen(pfad, gelesen(regel::SteuerTabellenSumme, "Aus der Summenzeile der Steuertabelle."), &z);
    }
    return true;
  }
  return false;
}

void leser::steuertabelleLesen(int ab) {
  const TabellenMuster& m = tabellenMuster();
  for (size_t h = static_cast<size_t>(std::max(ab, 0)); h + 1 < zeilen.size(); ++h) {
    const zeile& kopf = zeilen[h];
    if (kopf.teile.size() <= 2) continue;
    auto einordnen = [&](bool weit, std::vector<std::string_view>& spalten) {
      spalten.clear();
      size_t erkannt = 0;
      for (size_t j = 0; j < kopf.teile.size(); ++j) {
        spalten.push_back(spalteDerSteuertabelle(kopf.teile[j].Text, j == 0, weit));
        erkannt += spalten.back().empty() ? 0 : 1;
      }
      return erkannt;
    };
    std::vector<std::string_view> spalten;
    // The rate in the first column, rows cell by cell; or else, in the wider
    // vocabulary, rate and tax columns anywhere, rows by their place under the header.
    bool nachLage = false;
    // Rows that begin with a tax letter ("A   19,00   …" under "MwSt   %   …")
    // are read by their place as well.
    const std::vector<Teil>& ersteReihe = zeilen[h + 1].teile;
    const bool satzVorn = !ersteReihe.empty() && passt(m.prozentzelle, trimmen(ersteReihe.front().Text));
    if (einordnen(false, spalten) < 3 || spalten.front() != "satz" || !satzVorn) {
      einordnen(true, spalten);
      const auto hat = [&](std::string_view s) { return std::find(spalten.begin(), spalten.end(), s) != spalten.end(); };
      // A first column headed by the tax's name ("Umsatzsteuer") whose rows
      // name the rate in words ("USt 19 %").
      const RE2& steuerName = muster().steuernSteuerName;
      if (!hat("satz") && hat("betrag") && spalten.front().empty() &&
          passt(steuerName, trimmen(kopf.teile.front().Text))) {
        spalten.front() = "satzText";
      }
      if ((!hat("satz") && !hat("satzText")) || !hat("betrag")) {
        if (summenzeileDerSteuertabelle(h, spalten)) return;
        continue;
      }
      nachLage = true;
    }

    std::vector<std::pair<rechnung::Steuerzeile, const zeile*>> reihen;
    Betrag bruttoSumme;
    for (size_t r = h + 1; r < zeilen.size(); ++r) {
      const zeile& z = zeilen[r];
      // The cells of the row per header column.
      std::vector<std::string> zellen(spalten.size());
      if (nachLage) {
        if (z.seite != kopf.seite) break;
        for (const Teil& t : z.teile) {
          std::string& zelle = zellen[spalteUnter(kopf.teile, t)];
          if (!zelle.empty()) zelle.push_back(' ');
          zelle += trimmen(t.Text);
        }
      } else {
        if (z.teile.size() != kopf.teile.size() || !passt(m.prozentzelle, trimmen(z.teile.front().Text))) break;
        for (size_t j = 0; j < spalten.size(); ++j) zellen[j] = z.teile[j].Text;
      }
      rechnung::Steuerzeile s;
      s.kategorie = "S";
      bool satzGelesen = false;
      for (size_t j = 0; j < spalten.size(); ++j) {
        if (spalten[j] == "satzText") {
          const RE2& prozent = muster().steuernProzent;
          if (auto t = suchen(prozent, zellen[j])) {
            if (auto satz = dezimal::Lesen(t->gruppe(1))) {
              s.satz = satz->String();
              satzGelesen = true;
            }
          }
          continue;
        }
        if (spalten[j] == "satz") {
          const std::string_view zelle = trimmen(zellen[j]);
          if (nachLage && !passt(m.prozentzelle, zelle) && !passt(m.satzZahl, zelle)) continue;
          if (auto satz = dezimal::Lesen(zelle)) {
            s.satz = satz->String();
            satzGelesen = true;
          }
          continue;
        }
        auto betrag = Betrag::gedruckt(zellen[j]);
        if (!betrag) continue;
        if (spalten[j] == "basis") s.basis = betrag->text(2);
        if (spalten[j] == "betrag") s.betrag = betrag->text(2);
        if (spalten[j] == "brutto") bruttoSumme.w += betrag->w;
      }
      if (nachLage && (!satzGelesen || s.betrag.empty())) break;
      if (!s.betrag.empty()) reihen.emplace_back(std::move(s), &z);
    }
    if (reihen.empty()) continue;

    for (auto& [s, z] : reihen) {
      daten.steuern.push_back(std::move(s));
      setzen("steuern." + std::to_string(daten.steuern.size() - 1), gelesen(regel::SteuerTabelle), z);
    }
    steuertabelle = true;
    if (bruttoSumme.w != 0 && daten.summen.brutto.empty()) {
      daten.summen.brutto = bruttoSumme.text(2);
      bruttoAusTabelle = true;
      setzen("summen.brutto", gelesen(regel::SteuerTabelle, "Aus der Steuertabelle."), &kopf);
    }
    return;
  }
}

constexpr const char* ZeileBerichtigtHinweis =
    "Gedruckt steht „%s“; die Texterkennung wurde so berichtigt, dass Netto, Umsatzsteuer und Brutto der Zeile aufgehen – bitte prüfen.";
constexpr const char* MengeUnlesbarHinweis =
    "Menge und Preis sind nicht lesbar (gedruckt steht „%s“); die Position wurde mit ihrem Nettobetrag übernommen – bitte prüfen.";
constexpr const char* MengeGelesenHinweis =
    "Gedruckt steht „%s“; die Texterkennung wurde so berichtigt, dass Menge × Preis den Nettobetrag ergibt – bitte prüfen.";

// Landlords of mixed premises and other sellers of items at several rates
// print the VAT on every row: "Leistung | Netto | USt-Satz | USt | Brutto",
// and the table's last row ("Summe", "Gesamt") carries the totals under the
// same columns, with no totals block below. A row is an item where its net
// and VAT add up to its gross and, where a rate is printed, the rate of the
// net gives the VAT; the totals row must equal the columns' sums. The item's
// amount is its net, its rate the row's; a quantity with its unit and a price
// per unit left of the net ("437,16 m² | 11,13") are taken where they give
// the net, else the item is one unit at its net.
namespace {

// Letters, counting each byte of a non-ASCII character ("ä") as one.
bool buchstabeOderUmlaut(char c) { return static_cast<unsigned char>(c) >= 0x80 || std::isalpha(static_cast<unsigned char>(c)); }

// The header of a VAT-per-row table from line h: a header stacked over
// short lines ("Fläche /" over "Anzahl") is read with its cells merged per
// column. Its cells and the first line of rows.
std::pair<std::vector<Teil>, size_t> kopfDerSteuerzeilen(const std::vector<zeile>& zeilen, size_t h) {
  const zeile& kopf = zeilen[h];
  std::vector<Teil> kopfteile = kopf.teile;
  size_t ab = h + 1;
  if (auto block = kopfzeileIn(zeilen, h); block && block->von < block->bis) {
    kopfteile = block->teile;
    ab = block->bis + 1;
  } else {
    // Short lines without amounts right above and below: each piece joins
    // the title it overlaps, or heads a column of its own.
    auto nah = [&](size_t a, size_t b) {
      return zeilen[a].seite == zeilen[b].seite &&
             std::abs(zeilen[a].y - zeilen[b].y) < 1.6 * std::max({zeilen[a].h, zeilen[b].h, 1.0});
    };
    auto kurz = [&](size_t j) { return zeilen[j].teile.size() < kopf.teile.size() && !hatBetrag(zeilen[j]); };
    std::vector<std::pair<double, Teil>> stuecke;
    for (const Teil& t : kopf.teile) stuecke.emplace_back(kopf.y, t);
    const bool oben = h > 0 && nah(h - 1, h) && kurz(h - 1);
    const bool unten = h + 1 < zeilen.size() && nah(h + 1, h) && kurz(h + 1);
    if (oben && unten) {
      for (size_t j : {h - 1, h + 1}) {
        for (const Teil& t : zeilen[j].teile) stuecke.emplace_back(zeilen[j].y, t);
      }
      std::vector<std::vector<std::pair<double, Teil>>> spaltenStuecke;
      std::vector<std::pair<double, double>> breite;
      for (const auto& [y, t] : stuecke) {
        size_t beste = breite.size();
        double ueber = 0;
        for (size_t k = 0; k < breite.size(); ++k) {
          const double u = std::min(breite[k].second, t.X + t.B) - std::max(breite[k].first, t.X);
          // Touching a neighbour's edge is no overlap.
          if (u > ueber && u > t.B / 2) {
            ueber = u;
            beste = k;
          }
        }
        if (beste == breite.size()) {
          breite.emplace_back(t.X, t.X + t.B);
          spaltenStuecke.emplace_back();
        }
        breite[beste] = {std::min(breite[beste].first, t.X), std::max(breite[beste].second, t.X + t.B)};
        spaltenStuecke[beste].emplace_back(y, t);
      }
      std::vector<size_t> folge(breite.size());
      for (size_t k = 0; k < folge.size(); ++k) folge[k] = k;
      std::sort(folge.begin(), folge.end(), [&](size_t a, size_t b) { return breite[a].first < breite[b].first; });
      kopfteile.clear();
      for (size_t k : folge) {
        auto& st = spaltenStuecke[k];
        std::stable_sort(st.begin(), st.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (const auto& [y, t] : st) {
          if (!text.empty()) text += ' ';
          text += trimmen(t.Text);
        }
        kopfteile.push_back(
            Teil{.X = breite[k].first, .B = breite[k].second - breite[k].first, .Text = std::move(text), .G = std::nullopt});
      }
      ab = h + 2;
    }
  }
  return {kopfteile, ab};
}

// The columns of a VAT-per-row table under its header cells: the text, net,
// VAT, gross and, where printed, rate, quantity and price per unit; none
// where they do not stand in that order.
struct steuerspalten {
  std::vector<std::string_view> spalten;
  int text = -1;
  bool textBenannt = false;
  int netto = -1, steuer = -1, brutto = -1, satz = -1, menge = -1, einzel = -1;
};

std::optional<steuerspalten> spaltenDerSteuerzeilen(const std::vector<Teil>& kopfteile) {
  const TabellenMuster& m = tabellenMuster();
  auto ersterTitel = [&](std::string_view zelle) {
    const std::string_view t = trimmen(zelle);
    if (!spalteDerSteuertabelle(t, false, true).empty() || passt(m.summenlabel, t) || zeichenZahl(t) < 4) return false;
    return std::all_of(t.begin(), t.end(), buchstabeOderUmlaut);
  };
  // A column names the items ("Leistung", "Bezeichnung"), unlike a VAT
  // table's by code or rate; a number column may stand before it.
  int text = -1;
  bool textBenannt = false;
  // The title that names the items, or the bare title "Artikel": columns
  // before it (the day, the receipt) are no part of the text.
  int benannt = -1;
  for (size_t j = 0; j < kopfteile.size() && benannt == -1; ++j) {
    if (hatRolle(rollenEinesTeils(kopfteile[j].Text), Rolle::Text)) benannt = static_cast<int>(j);
  }
  for (size_t j = 0; j < kopfteile.size() && benannt == -1; ++j) {
    if (begriff(Begriff::ArtikelSpalte).passt(klein(trimmen(kopfteile[j].Text)))) benannt = static_cast<int>(j);
  }
  std::vector<std::string_view> spalten;
  for (size_t j = 0; j < kopfteile.size(); ++j) {
    const std::vector<std::string> rollen = rollenEinesTeils(kopfteile[j].Text);
    // A first title that names neither a role nor a tax column ("Gegenstand",
    // "Mietobjekt") heads the text too, where no title names the items.
    if (text == -1 && (static_cast<int>(j) == benannt ||
                       (benannt == -1 && j == 0 && rollen.empty() && ersterTitel(kopfteile[j].Text)))) {
      text = static_cast<int>(j);
      textBenannt = benannt != -1;
    }
    std::string_view spalte =
        text == -1 || static_cast<int>(j) == text ? "" : spalteDerSteuertabelle(kopfteile[j].Text, false, true);
    // Quantity and price per unit between the text and the net.
    if (text != -1 && static_cast<int>(j) != text && spalte.empty()) {
      if (hatRolle(rollen, Rolle::Menge)) spalte = Rolle::Menge;
      else if (hatRolle(rollen, Rolle::Einzel)) spalte = Rolle::Einzel;
      // "€ je Einheit", "Preis pro m²": the price of one unit.
      else if (const std::string t = klein(trimmen(kopfteile[j].Text));
               t.starts_with("€ je") || t.starts_with("€ pro") || t.starts_with("eur je") || t.starts_with("eur pro")) {
        spalte = Rolle::Einzel;
      }
    }
    spalten.push_back(spalte);
  }
  // A bare tax word beside the column of the tax amount ("USt | USt €")
  // heads the rate.
  if (std::find(spalten.begin(), spalten.end(), "satz") == spalten.end()) {
    for (size_t j = 0; j + 1 < spalten.size(); ++j) {
      if (spalten[j] == "betrag" && spalten[j + 1] == "betrag") {
        spalten[j] = "satz";
        break;
      }
    }
  }
  auto stelle = [&](std::string_view s) {
    const auto it = std::find(spalten.begin(), spalten.end(), s);
    return it == spalten.end() ? -1 : static_cast<int>(it - spalten.begin());
  };
  const int netto = stelle("basis"), steuer = stelle("betrag"), brutto = stelle("brutto"), satz = stelle("satz");
  const int menge = stelle(Rolle::Menge), einzel = stelle(Rolle::Einzel);
  auto zwischen = [](int i, int von, int bis) { return i == -1 || (i >= von && i <= bis); };
  if (text == -1 || netto <= text || steuer <= netto || brutto <= steuer || !zwischen(satz, netto, brutto) ||
      !zwischen(menge, text, netto) || !zwischen(einzel, text, netto)) {
    return std::nullopt;
  }
  return steuerspalten{spalten, text, textBenannt, netto, steuer, brutto, satz, menge, einzel};
}

// The VAT is the rate of the net, a cent either way (it is rounded per row).
bool steuerDesSatzes(const Betrag& netto, const dezimal::Zahl& rate, const Betrag& steuer) {
  static const dezimal::Zahl cent = *dezimal::Kanonisch("0.01");
  return netto.genau().Prozent(rate).Minus(steuer.genau()).Abs().Vergleich(cent) <= 0;
}

Betrag minus(const Betrag& a, const Betrag& b) { return Betrag{a.w - b.w, std::max(a.nk, b.nk), false}; }
Betrag plus(const Betrag& a, const Betrag& b) { return Betrag{a.w + b.w, std::max(a.nk, b.nk), false}; }

// The rate of a row's rate cell; on a scan a rate whose comma was lost
// ("190" for "19,0") where the VAT shows it.
std::optional<dezimal::Zahl> satzDerReihe(std::string zelle, const zeile& z, const std::optional<Betrag>& n,
                                          const std::optional<Betrag>& s) {
  const TabellenMuster& m = tabellenMuster();
  if (zelle.ends_with('%')) zelle = std::string(trimmen(std::string_view(zelle).substr(0, zelle.size() - 1)));
  std::optional<dezimal::Zahl> rate;
  if (auto r = dezimal::Lesen(zelle); r && passt(m.satzZahl, zelle)) rate = *r;
  if (!z.ocr || !n || !s || (rate && steuerDesSatzes(*n, *rate, *s))) return rate;
  if (zelle.size() >= 2 && zelle.size() <= 3 && zelle.back() == '0' &&
      std::all_of(zelle.begin(), zelle.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const auto ohne = dezimal::Lesen(zelle.substr(0, zelle.size() - 1));
    if (ohne && steuerDesSatzes(*n, *ohne, *s)) return *ohne;
  }
  return rate;
}

// A row of a VAT-per-row table read as an item.
struct steuerreihe {
  rechnung::Position p;  // `p.netto` is the record's text of `netto`
  Betrag steuer;
  const zeile* z;
  std::string hinweis;  // where a scan's cell was put right or not read
  Betrag netto;
};

// On a scan one of a row's three amounts may not read as printed (a stray
// mark, a lost comma, a merged cell): net + VAT = gross with the row's rate
// giving the VAT of the net decides the one reading that holds. The cell as
// printed goes to `gedruckt`, a rate taken from the rows above to `satzDerReihen`.
void dreiBetraegeBerichtigen(const zeile& z, const steuerspalten& c, const std::vector<std::string>& zellen,
                             const std::vector<steuerreihe>& reihen, std::optional<Betrag>& n, std::optional<Betrag>& s,
                             std::optional<Betrag>& b, std::string& gedruckt,
                             std::optional<dezimal::Zahl>& satzDerReihen) {
  const int satz = c.satz, netto = c.netto, steuer = c.steuer, brutto = c.brutto;
  const std::string satzZelle(trimmen(zellen[static_cast<size_t>(satz)]));
  std::optional<std::pair<int, Betrag>> einzige;
  std::optional<dezimal::Zahl> einzigerSatz;
  int loesungen = 0;
  auto versuch = [&](int spalte, const std::optional<Betrag>& nn, const std::optional<Betrag>& ss,
                     const std::optional<Betrag>& bb, const Betrag& wert) {
    if (!nn || !ss || !bb || nn->w <= 0 || nn->w + ss->w != bb->w) return;
    // A rate cell left empty or not read (the rate merged with the net
    // into one cell) takes a rate of the rows above where exactly one
    // gives the VAT.
    std::vector<dezimal::Zahl> saetze;
    if (auto rate = satzDerReihe(satzZelle, z, nn, ss)) saetze.push_back(*rate);
    if (saetze.empty()) {
      for (const steuerreihe& x : reihen) {
        auto rate = dezimal::Lesen(x.p.steuersatz);
        if (rate && std::none_of(saetze.begin(), saetze.end(), [&](const auto& q) { return q.Gleich(*rate); })) {
          saetze.push_back(*rate);
        }
      }
    }
    for (const dezimal::Zahl& rate : saetze) {
      if (!steuerDesSatzes(*nn, rate, *ss)) continue;
      ++loesungen;
      einzige = std::pair{spalte, wert};
      einzigerSatz = rate;
    }
  };
  if (s && b) versuch(netto, minus(*b, *s), s, b, minus(*b, *s));
  if (n && b) versuch(steuer, n, minus(*b, *n), b, minus(*b, *n));
  if (n && s) versuch(brutto, n, s, plus(*n, *s), plus(*n, *s));
  if (loesungen == 1) {
    satzDerReihen = einzigerSatz;
    gedruckt = std::string(trimmen(zellen[static_cast<size_t>(einzige->first)]));
    if (gedruckt.empty()) gedruckt = satzZelle;
    if (einzige->first == netto) n = einzige->second;
    if (einzige->first == steuer) s = einzige->second;
    if (einzige->first == brutto) b = einzige->second;
  }
}

// The totals row of a VAT-per-row table that confirms every column: its
// rows become the items, their VAT per rate the VAT lines, the row's
// amounts the totals.
void summenzeileUebernehmen(leser& l, const std::vector<steuerreihe>& reihen, const zeile& z,
                            const std::optional<Betrag>& n, const std::optional<Betrag>& s,
                            const std::optional<Betrag>& b) {
  // The totals row confirms every column: the table is read.
  std::vector<std::pair<std::string, std::pair<Betrag, Betrag>>> jeSatz;
  for (const steuerreihe& x : reihen) {
    auto it = std::find_if(jeSatz.begin(), jeSatz.end(), [&](const auto& e) { return e.first == x.p.steuersatz; });
    if (it == jeSatz.end()) it = jeSatz.insert(jeSatz.end(), {x.p.steuersatz, {}});
    it->second.first = plus(it->second.first, x.netto);
    it->second.second = plus(it->second.second, x.steuer);
    l.daten.positionen.push_back(x.p);
    Nachweis n = gelesen(regel::SteuerJeZeile, x.hinweis);
    // A scan's cell put right (or not read) to make the row add up.
    if (!x.hinweis.empty()) n.reparatur = Reparatur::Ziffern;
    l.setzen(Format("positionen.%d", l.daten.positionen.size() - 1), std::move(n), x.z);
  }
  for (const auto& [rate, werte] : jeSatz) {
    if (rate.empty()) continue;
    rechnung::Steuerzeile st;
    st.satz = rate;
    st.kategorie = werte.second.w == 0 && dezimal::Lesen(rate)->IstNull() ? "E" : "S";
    if (st.kategorie == "E") st.befreiungsgrund = "Steuerbefreit";
    st.basis = werte.first.text(2);
    st.betrag = werte.second.text(2);
    l.daten.steuern.push_back(std::move(st));
    l.setzen("steuern." + std::to_string(l.daten.steuern.size() - 1), gelesen(regel::SteuerJeZeile), &z);
  }
  l.steuertabelle = !l.daten.steuern.empty();
  l.daten.summen.netto = n->text(2);
  l.daten.summen.steuer = s->text(2);
  l.daten.summen.brutto = b->text(2);
  for (const char* pfad : {"summen.netto", "summen.steuer", "summen.brutto"}) {
    l.setzen(pfad, gelesen(regel::SteuerJeZeile), &z);
  }
}

// Quantity and price of a row, where printed, must give its net; on a scan
// a quantity or price that OCR garbled is read again. False where the row
// is no item.
bool mengeUndPreisDerReihe(const zeile& z, const steuerspalten& c, const std::string& mengeZelle,
                           const std::string& einzelZelle, const std::optional<Betrag>& n, steuerreihe& x) {
  if (!mengeZelle.empty() || !einzelZelle.empty()) {
    auto q = mengeLesen(mengeZelle);
    auto e = betragLesen(einzelZelle);
    auto gibt = [&](const auto& menge, const auto& preis) {
      return menge && preis && menge->first.Mal(*preis).Runden(2).Gleich(n->genau().Runden(2));
    };
    if (z.ocr) {
      std::string gelesen;  // the cells as printed where a reading below was taken
      // A stray mark before the price (".1,336").
      std::string_view preis = einzelZelle;
      while (!preis.empty() && std::string_view(".,:;'`").find(preis.front()) != std::string_view::npos) preis.remove_prefix(1);
      if (!e && preis.size() < einzelZelle.size()) {
        e = betragLesen(preis);
        if (e) gelesen = einzelZelle;
      }
      // The quantity's readings: the litre's "l" close behind it read as a
      // last digit 1 ("45,621" for "45,62 l"), and a comma lost with it
      // or alone ("71261", "7126" for "71,26"). Three decimals ending in 1
      // are read so where the quantity without that digit gives the net
      // as well (a price of three decimals hides it); otherwise the one
      // reading that gives the net.
      const bool ziffern = !mengeZelle.empty() && std::all_of(mengeZelle.begin(), mengeZelle.end(),
                                                              [](char c) { return c >= '0' && c <= '9'; });
      const size_t komma = mengeZelle.find(',');
      std::vector<std::pair<std::string, std::string>> lesarten;  // text, unit
      if (mengeZelle.ends_with('1') && komma != std::string::npos && mengeZelle.size() - komma == 4) {
        lesarten.emplace_back(mengeZelle.substr(0, mengeZelle.size() - 1), "l");
      }
      if (ziffern && mengeZelle.size() >= 4 && mengeZelle.ends_with('1')) {
        const std::string ohne = mengeZelle.substr(0, mengeZelle.size() - 1);
        lesarten.emplace_back(ohne.substr(0, ohne.size() - 2) + "," + ohne.substr(ohne.size() - 2), "l");
      }
      if (ziffern && mengeZelle.size() >= 3) {
        lesarten.emplace_back(mengeZelle.substr(0, mengeZelle.size() - 2) + "," + mengeZelle.substr(mengeZelle.size() - 2), "");
      }
      std::optional<std::pair<dezimal::Zahl, std::string>> einzige;
      int loesungen = 0;
      for (const auto& [text, einheit] : lesarten) {
        auto l = mengeLesen(text);
        if (!l || !l->second.empty() || !gibt(l, e)) continue;
        if (++loesungen == 1) einzige = std::pair{l->first, einheit};
      }
      const bool litervorrang = !lesarten.empty() && lesarten.front().second == "l" && komma != std::string::npos &&
                                einzige && loesungen == 1 && q && q->second.empty();
      if (loesungen == 1 && (!gibt(q, e) || litervorrang)) {
        q = einzige;
        gelesen = einzelZelle == std::string(preis) ? mengeZelle : mengeZelle + " " + einzelZelle;
      }
      if (!gelesen.empty() && gibt(q, e)) x.hinweis = Format(MengeGelesenHinweis, gelesen);
    }
    if (q && e && q->first.Mal(*e).Runden(2).Gleich(n->genau().Runden(2))) {
      x.p.menge = q->first.String();
      x.p.einheit = q->second;
      x.p.einzelpreis = e->Text(2);
    } else if (!z.ocr || c.menge == -1 || c.einzel == -1) {
      return false;
    } else if (x.hinweis.empty()) {
      // A scan's quantity or price that does not give the net: the row
      // stands on its amounts (one unit at its net), checked by the sums.
      x.hinweis = Format(MengeUnlesbarHinweis, std::string(trimmen(mengeZelle + " " + einzelZelle)));
    }
  }
  return true;
}

}  // namespace

int leser::steuerJeZeileLesen() {
  const TabellenMuster& m = tabellenMuster();
  for (size_t h = 0; h + 2 < zeilen.size(); ++h) {
    const zeile& kopf = zeilen[h];
    if (kopf.teile.size() < 4 || hatBetrag(kopf)) continue;
    const auto [kopfteile, ab] = kopfDerSteuerzeilen(zeilen, h);
    const std::optional<steuerspalten> c = spaltenDerSteuerzeilen(kopfteile);
    if (!c) continue;
    const std::vector<std::string_view>& spalten = c->spalten;
    const int text = c->text, netto = c->netto, steuer = c->steuer, brutto = c->brutto, satz = c->satz;
    const int menge = c->menge, einzel = c->einzel;
    const bool textBenannt = c->textBenannt;
    std::vector<steuerreihe> reihen;
    Betrag summeNetto, summeSteuer, summeBrutto;
    for (size_t r = ab; r < zeilen.size(); ++r) {
      const zeile& z = zeilen[r];
      if (z.seite != kopf.seite) break;
      std::vector<std::string> zellen(spalten.size());
      for (const Teil& t : z.teile) {
        std::string& zelle = zellen[spalteUnter(kopfteile, t)];
        if (!zelle.empty()) zelle.push_back(' ');
        zelle += trimmen(t.Text);
      }
      // The cells left of the net amount: the number column's and the text.
      auto verbunden = [&](int von, int bis) {
        std::string aus;
        for (int j = von; j < bis; ++j) {
          if (!zellen[static_cast<size_t>(j)].empty()) aus += (aus.empty() ? "" : " ") + zellen[static_cast<size_t>(j)];
        }
        return einfach(aus);
      };
      const int textEnde = std::min({netto, menge == -1 ? netto : menge, einzel == -1 ? netto : einzel});
      const std::string links = verbunden(0, textEnde), beschreibung = verbunden(text, textEnde);
      auto n = Betrag::gedruckt(zellen[static_cast<size_t>(netto)]);
      auto s = Betrag::gedruckt(zellen[static_cast<size_t>(steuer)]);
      auto b = Betrag::gedruckt(zellen[static_cast<size_t>(brutto)]);
      // On a scan one of the three amounts may not read as printed (a stray
      // mark, a lost comma, a merged cell): net + VAT = gross with the row's
      // rate giving the VAT of the net decides the one reading that holds.
      std::string gedruckt;
      std::optional<dezimal::Zahl> satzDerReihen;  // where the rate cell is empty: a rate of the rows above
      if (z.ocr && satz != -1 && !passt(m.summenlabel, links) && !(n && s && b && n->w + s->w == b->w)) {
        dreiBetraegeBerichtigen(z, *c, zellen, reihen, n, s, b, gedruckt, satzDerReihen);
      }
      // A description wrapped onto a line of its own belongs to the row above.
      if (!n && !s && !b && !reihen.empty() && !beschreibung.empty() && !hatBetrag(z) &&
          z.y - reihen.back().z->y < 2.5 * std::max(z.h, 1.0) && !passt(m.summenlabel, links)) {
        reihen.back().p.beschreibung += " " + beschreibung;
        continue;
      }
      if (!n || !s || !b || links.empty() || n->w + s->w != b->w) break;
      if (passt(m.summenlabel, links)) {
        if (reihen.empty() || n->w != summeNetto.w || s->w != summeSteuer.w || b->w != summeBrutto.w) break;
        summenzeileUebernehmen(*this, reihen, z, n, s, b);
        return static_cast<int>(r);
      }
      // An item: the rate, where printed, gives its VAT.
      steuerreihe x{{}, *s, &z, gedruckt.empty() ? std::string() : Format(ZeileBerichtigtHinweis, gedruckt)};
      if (satz != -1) {
        const auto rate = satzDerReihen ? satzDerReihen : satzDerReihe(std::string(trimmen(zellen[static_cast<size_t>(satz)])), z, n, s);
        if (!rate || !steuerDesSatzes(*n, *rate, *s)) break;
        x.p.steuersatz = rate->String();
      }
      if (beschreibung.empty()) break;
      // Under an unnamed text column the rows must be words, not tax codes.
      if (!textBenannt && std::count_if(beschreibung.begin(), beschreibung.end(), buchstabeOderUmlaut) < 3) break;
      x.p.beschreibung = beschreibung;
      if (const std::string nr = verbunden(0, text); passt(m.positionsnummer, nr)) x.p.nr = nr;
      x.netto = *n;
      x.p.netto = n->text(2);
      x.p.menge = "1";
      x.p.einzelpreis = x.p.netto;
      // Quantity and price, where printed, must give the net.
      const std::string mengeZelle = menge == -1 ? "" : zellen[static_cast<size_t>(menge)];
      const std::string einzelZelle = einzel == -1 ? "" : zellen[static_cast<size_t>(einzel)];
      if ((!mengeZelle.empty() || !einzelZelle.empty()) && !mengeUndPreisDerReihe(z, *c, mengeZelle, einzelZelle, n, x)) {
        break;
      }
      summeNetto = plus(summeNetto, *n);
      summeSteuer = plus(summeSteuer, *s);
      summeBrutto = plus(summeBrutto, *b);
      reihen.push_back(std::move(x));
    }
  }
  return -1;
}

}  // namespace zelto::erkennung

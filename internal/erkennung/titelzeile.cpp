// Number and date where no label of their own names them: the title line
// ("Rechnung Nr. … vom …"), the number under the title or beside the return
// address, the line under the number, place and date ("Kiel, den …"), a
// sentence of the letter; and the order of day and month in a date written
// with slashes.
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/adressen.h"
#include "internal/erkennung/kopf.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

// The names of the rules, for the trace.
constexpr std::string_view RegelNummerTitelzeile = "nummer.titelzeile";
constexpr std::string_view RegelNummerTitelzelle = "nummer.titelzelle";
constexpr std::string_view RegelNummerUnterTitel = "nummer.unter_titel";
constexpr std::string_view RegelNummerNebenAbsender = "nummer.neben_absender";
constexpr std::string_view RegelNummerImSatz = "nummer.im_satz";
constexpr std::string_view RegelDatumTitelzeile = "datum.titelzeile";
constexpr std::string_view RegelDatumUnterNummer = "datum.unter_nummer";
constexpr std::string_view RegelDatumOrt = "datum.ort_und_datum";
constexpr std::string_view RegelDatumImSatz = "datum.im_satz";
constexpr std::string_view RegelDatumSchraeg = "datum.schraegstriche";
constexpr std::string_view RegelNummerOhneLabel = "nummer.ohne_label";
constexpr std::string_view RegelDatumOhneLabel = "datum.ohne_label";
constexpr std::string_view RegelNummerVersetzt = "nummer.ocr_zeile_versetzt";

// The number printed without a label under the title: the line is the
// number, or the number and the date behind it, parted by a blank, "vom" or
// a separator ("G 25-1841", "2024-0117 vom 05.03.2024", "RE 4711 · 12.03.2024").
// A date, an amount or a line of words is none.
std::optional<std::pair<std::string, std::optional<std::string>>> nummerOhneLabel(std::string_view zeile) {
  static const std::set<std::string, std::less<>> trenner = {"vom", "von", "·", "|", "/", "-", "–", "•", ","};
  const std::string text = einfach(zeile);
  const auto w = woerter(text);
  if (w.empty() || w.size() > 6) return std::nullopt;
  for (size_t k = 1; k <= std::min<size_t>(3, w.size()); ++k) {
    const std::string kandidat(ohneSatzzeichenAmEnde(verbinden(w, 0, k)));
    if (!hatZiffer(kandidat) || datumLesen(kandidat) || suchen(muster().betrag, kandidat)) continue;
    const auto nummer = nummerAkzeptieren(kandidat);
    if (!nummer || *nummer != kandidat) continue;
    size_t ab = k;
    if (ab < w.size() && trenner.contains(klein(w[ab]))) ++ab;
    if (ab == w.size()) {
      if (ab == k) return std::pair{*nummer, std::optional<std::string>()};
      continue;
    }
    const std::string rest = verbinden(w, ab, w.size());
    if (!anschrift::nurDatum(rest)) continue;
    if (auto d = datumLesen(rest)) return std::pair{*nummer, std::optional<std::string>(*d)};
  }
  return std::nullopt;
}

}  // namespace

void leser::titelzeileLesen(int kopfgrenze) {
  const TabellenMuster& m = tabellenMuster();
  const size_t grenze =
      static_cast<size_t>(std::clamp(std::min(kopfgrenze, TitelZeilen), 0, static_cast<int>(zeilen.size())));
  for (size_t i = 0; i < grenze; ++i) {
    const zeile& z = zeilen[i];
    std::string text = einfach(z.text);  // the match's groups point into this text
    // The title alone on its line and the number on the next ("Rechnung" over
    // "Nr. 2024-117 vom 05.03.2024").
    // A type code behind the title ("Rechnung (380)", "Rechnung Typ 380")
    // names the kind again and is left out.
    if (i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite) {
      if (auto allein = suchen(muster().titelAllein, text)) {
        const std::string unten = einfach(zeilen[i + 1].text);
        const std::string k = klein(unten);
        const zeile& u = zeilen[i + 1];
        if (k.starts_with("nr") || k.starts_with("nummer") || k.starts_with("no.") || k.starts_with("#")) {
          std::string zusammen = std::string(allein->gruppe(1)) + " " + unten;
          text = std::move(zusammen);
        } else if (u.teile.size() <= 2 && u.y - z.y < 2.5 * std::max(u.h, z.h) &&
                   (u.teile.size() == 1 || std::abs(u.teile.front().X - z.teile.front().X) <= 3)) {
          // The number without a label on the line right under the title,
          // alone or with the date behind it ("RECHNUNG" over "2024-0117",
          // "Honorarrechnung" over "G 25-1841", "4711 vom 05.03.2024").
          if (auto n = nummerOhneLabel(unten)) {
            kopfSetzen("nummer", n->first, inFormel(RegelNummerOhneLabel), &u);
            if (n->second && daten.nummer == n->first) kopfSetzen("datum", *n->second, inFormel(RegelDatumOhneLabel), &u);
            return;
          }
          // A date alone there: letters without a reference block date themselves
          // under the title; only the place speaks for it.
          if (auto d = datumLesen(unten); d && anschrift::nurDatum(unten) && !stempelzeile(zeilen, u)) {
            kopfSetzen("datum", *d, {.regel = RegelDatumOhneLabel}, &u);
          }
        }
      }
    }
    if (text == einfach(z.text) && suchen(muster().titelAllein, trimmen(z.teile.front().Text))) {
      // The title in the line's first cell and "Nr. …" in a block beside it,
      // half a line above or below the title's baseline ("Rechnung" | "Nr.
      // D-2024-933" over "Datum: …").
      for (const size_t k : {i - 1, i + 1}) {
        if (k >= zeilen.size() || zeilen[k].seite != z.seite ||
            std::abs(zeilen[k].y - z.y) > 1.6 * std::max(zeilen[k].h, z.h)) {
          continue;
        }
        for (const Teil& nebenan : zeilen[k].teile) {
          const std::string teil = einfach(nebenan.Text);
          const std::string k2 = klein(teil);
          if (nebenan.X > z.teile.front().X && (k2.starts_with("nr") || k2.starts_with("nummer"))) {
            text = std::string(trimmen(z.teile.front().Text)) + " " + teil;
          }
        }
      }
    }
    // The title word alone before the number ("Rechnung 2024-0017", "Gutschrift
    // G-17 vom 01.03.2024"): the number has a digit and is no amount.
    const RE2& betragArtig = muster().kopfBetragArtig;
    auto titel = [&](std::string_view x) {
      auto treffer = suchen(m.titelzeile, x);
      if (!treffer) {
        treffer = suchen(muster().titelVorNummer, x);
        if (treffer && suchen(betragArtig, treffer->gruppe(1))) treffer.reset();
      }
      return treffer;
    };
    auto t = titel(text);
    // A title behind a short preface ("Muster GmbH - Rechnung Nr. …",
    // "Buchungshilfe - KEINE Rechnung Nr. …", "Selbst ausgestellte Rechnung
    // (389) Nr. …", "Proforma-Rechnung Nr. …"): the preface before a dash,
    // then at most two words before the title, none of them a word that
    // points to another invoice ("zur Rechnung Nr. …").
    if (const size_t strich = text.find(" - "); !t && strich != std::string::npos && strich <= 30) {
      text = text.substr(strich + 3);
      t = titel(text);
    }
    for (int w = 0; !t && w < 2; ++w) {
      const size_t trenner = text.find_first_of(" -");
      if (trenner == std::string::npos || trenner > 20) break;
      if (verweisWort(text.substr(0, trenner))) break;
      text = text.substr(trenner + 1);
      t = titel(text);
    }
    // The title and number in the line's first part, the place and date or
    // other header cells beside it ("Rechnung RE-2024-031 | Leipzig, 02.04.2024").
    if (!t && z.teile.size() > 1) {
      text = einfach(z.teile.front().Text);
      t = titel(text);
    }
    // The same spread over the line's first parts (the title, "Nr." and the
    // number each a part), other cells behind them;
    // only with the number's label between title and number, as a title and
    // a number in cells of their own may be two columns of a row.
    for (size_t k = 2; !t && k < z.teile.size(); ++k) {
      std::string vorn;
      for (size_t p = 0; p < k; ++p) vorn += std::string(p > 0 ? " " : "") + std::string(trimmen(z.teile[p].Text));
      text = einfach(vorn);
      t = suchen(m.titelzeile, text);
    }
    if (!t) {
      // The title alone in one cell and the number in the next ("Rechnung |
      // 413733"), as header tables of order software print them.
      // The number's cell stands near the title's, not in a column across
      // the page (the letterhead's street beside a large "INVOICE"). Further
      // pairs of label and value may follow in the row ("Rechnung | 413733 |
      // Datum | 09.03.2024").
      // The pairs may stand in a block a column apart from the text left of
      // it (the window address beside "Rechnung | 413733").
      size_t ab = 0;
      for (size_t k = 1; k < z.teile.size() && z.breite > 0; ++k) {
        const Teil& links = z.teile[k - 1];
        if (z.teile[k].X - (links.X + links.B) > 0.15 * z.breite && passt(artwortMuster(), trimmen(z.teile[k].Text))) {
          ab = k;
          break;
        }
      }
      auto paare = [&] {
        if (z.teile.size() < ab + 2 || (z.teile.size() - ab) % 2 != 0) return false;
        for (size_t k = ab; k < z.teile.size(); ++k) {
          if (hatZiffer(z.teile[k].Text) != ((k - ab) % 2 == 1)) return false;
        }
        return true;
      };
      if (daten.nummer.empty() && paare() && passt(artwortMuster(), trimmen(z.teile[ab].Text)) &&
          woerter(z.teile[ab + 1].Text).size() == 1 &&
          (z.breite <= 0 || z.teile[ab + 1].X - z.teile[ab].X <= 0.5 * z.breite)) {
        if (auto nummer = nummerAkzeptieren(z.teile[ab + 1].Text)) {
          kopfSetzen("nummer", *nummer, inFormel(RegelNummerTitelzelle), &z);
          return;
        }
      }
      continue;
    }
    auto nummer = nummerAkzeptieren(t->gruppe(1));
    if (!nummer) continue;
    kopfSetzen("nummer", *nummer, inFormel(RegelNummerTitelzeile), &z);
    // The title's date belongs to the number taken; where the date is taken
    // already, it is proposed as a second print.
    if (daten.nummer != *nummer) return;
    // The date behind the number, or on the line below it.
    std::optional<std::string> datum = datumLesen(t->gruppe(2));
    const zeile* datumZeile = &z;
    bool nurOrt = false;
    const std::string unten = i + 1 < zeilen.size() ? einfach(zeilen[i + 1].text) : std::string();
    if (!datum && i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite) {
      // "… Nr. 471102 vom" with the date alone on the line below.
      const bool vomAmEnde = t->hat(2) && trimmen(t->gruppe(2)).empty();
      if (auto u = suchen(m.titelDatum, unten); u && !t->hat(2)) {
        datum = datumLesen(u->gruppe(1));
        datumZeile = &zeilen[i + 1];
      } else if ((vomAmEnde && datumLesen(unten) && unten.size() <= 20) ||
                 (anschrift::nurDatum(unten) && zeilen[i + 1].y - z.y < 2.5 * std::max(z.h, zeilen[i + 1].h) &&
                  !stempelzeile(zeilen, zeilen[i + 1]))) {
        // "… vom" over the date, or the date alone under the title line, named by its place only.
        datum = datumLesen(unten);
        datumZeile = &zeilen[i + 1];
        nurOrt = !vomAmEnde;
      }
    }
    if (datum) {
      kopfSetzen("datum", *datum, nurOrt ? Nachweis{.regel = RegelDatumTitelzeile} : inFormel(RegelDatumTitelzeile),
                 datumZeile);
    }
    return;
  }
}

namespace {

// Whether a part stands in the column of `oben`: their left edges close together.
bool inSpalte(const zeile& z, const Teil& teil, const Teil& oben) {
  const double breite = z.breite > 0 ? z.breite : 595;
  return std::abs(teil.X - oben.X) <= 0.04 * breite;
}

// Whether `unten` follows close below `oben` on the same page: within
// `zeilen` line heights.
bool dichtUnter(const zeile& oben, const zeile& unten, double zeilen = 2.5) {
  return unten.seite == oben.seite && unten.y > oben.y && unten.y - oben.y < zeilen * std::max(oben.h, unten.h);
}

// "Nr.", "Nr.:", "Nummer", "No." alone (a scan reads the dot as a comma):
// the bare label of a number.
bool nurNummernlabel(std::string_view text) {
  std::string k = klein(trimmen(text));
  while (!k.empty() && (k.back() == ':' || k.back() == '.' || k.back() == ',')) k.pop_back();
  return begriff(Begriff::Nummernwort).passt(k);
}

// Where place and date may stand in a line: the whole line; one of its parts
// beside other text; two parts side by side (the place and "den" as a label,
// the date as its value); a field of a reference line parted by middle dots
// or bars ("Unser Zeichen: … · Kiel, 14.04.2023"); each of these without the
// postcode before the place.
std::vector<std::string> ortUndDatumTexte(const zeile& z) {
  std::vector<std::string> texte{einfach(z.text)};
  if (z.teile.size() > 1) {
    for (size_t p = 0; p < z.teile.size(); ++p) {
      texte.push_back(einfach(z.teile[p].Text));
      if (p + 1 < z.teile.size()) texte.push_back(einfach(z.teile[p].Text + " " + z.teile[p + 1].Text));
    }
  }
  for (size_t k = 0, n = texte.size(); k < n; ++k) {
    const std::string ganz = texte[k];
    std::string feld;
    for (std::string_view w : woerter(ganz)) {
      // On a scan the middle dot between fields is read as a dash, colon or semicolon.
      if (w == "·" || w == "|" || (z.ocr && (w == "-" || w == "–" || w == ":" || w == ";"))) {
        if (!feld.empty() && feld.size() < ganz.size()) texte.push_back(feld);
        feld.clear();
      } else {
        feld += feld.empty() ? "" : " ";
        feld += w;
      }
    }
    if (!feld.empty() && feld.size() < ganz.size()) texte.push_back(feld);
  }
  for (size_t k = 0, n = texte.size(); k < n; ++k) {
    const std::string t = texte[k];
    size_t z = 0;
    while (z < t.size() && t[z] >= '0' && t[z] <= '9') ++z;
    if ((z == 4 || z == 5) && z < t.size() && t[z] == ' ') texte.push_back(t.substr(z + 1));
  }
  return texte;
}

}  // namespace

// A small table of keys and values under the invoice's title ("RECHNUNG"
// over "Nr. | 6444885", "Datum | 12.03.2024"): its bare "Nr." names the
// invoice's number. The rows between the title and "Nr." are rows of the
// same table (a key without digits, its value beside it), in the title's
// column and each close under the one above; anything else ends the block.
// Lines of another column (the window address beside the block) are passed by.
void leser::nummerUnterTitel(int kopfgrenze) {
  const size_t grenze =
      static_cast<size_t>(std::clamp(std::min(kopfgrenze, TitelZeilen), 0, static_cast<int>(zeilen.size())));
  for (size_t i = 0; i < grenze; ++i) {
    for (const Teil& titel : zeilen[i].teile) {
      if (!suchen(muster().titelAllein, einfach(ohneUebersetzung(titel.Text)))) continue;
      const zeile* oben = &zeilen[i];
      for (size_t k = i + 1; k < zeilen.size() && dichtUnter(*oben, zeilen[k], oben == &zeilen[i] ? 4.0 : 2.5); ++k) {
        const zeile& z = zeilen[k];
        size_t p = 0;
        while (p < z.teile.size() && !inSpalte(z, z.teile[p], titel)) ++p;
        if (p == z.teile.size()) continue;  // a line of another column beside the block
        const std::string_view schluessel = trimmen(z.teile[p].Text);
        if (!dichtUnter(*oben, z, 2.5)) break;
        std::optional<std::string> nummer;
        if (nurNummernlabel(schluessel) && p + 1 < z.teile.size()) {
          nummer = nummerAkzeptieren(z.teile[p + 1].Text);
        } else if (const size_t blank = schluessel.find(' ');
                   blank != std::string_view::npos && nurNummernlabel(schluessel.substr(0, blank))) {
          nummer = nummerAkzeptieren(schluessel.substr(blank));
        }
        if (nummer) {
          kopfSetzen("nummer", *nummer, mitLabel(RegelNummerUnterTitel), &z);
          return;
        }
        if (hatZiffer(schluessel) || p + 1 >= z.teile.size()) break;
        oben = &z;
      }
    }
  }
}

// "vom" under the number's label, in a block of keys and values ("Rechnung |
// 2024-118" over "vom | 12.03.2024"): the invoice's date. Only on the next
// line of the block under a part that carries the number, in its column or
// its label's; lines of another column between them (the window address
// beside the block) are passed by.
void leser::datumUnterNummer(int kopfgrenze) {
  if (daten.nummer.empty()) return;
  const size_t grenze = static_cast<size_t>(std::clamp(kopfgrenze, 0, static_cast<int>(zeilen.size())));
  for (size_t i = 0; i + 1 < grenze; ++i) {
    const zeile& z = zeilen[i];
    // The block's columns: the part with the number and its label before it.
    size_t q = 0;
    while (q < z.teile.size() && einfach(z.teile[q].Text).find(daten.nummer) == std::string::npos) ++q;
    if (q == z.teile.size()) continue;
    auto inBlock = [&](const zeile& u, const Teil& teil) {
      return inSpalte(u, teil, z.teile[q]) || (q > 0 && inSpalte(u, teil, z.teile[q - 1]));
    };
    auto ohneBlock = [&](const zeile& u) {
      return std::none_of(u.teile.begin(), u.teile.end(), [&](const Teil& t) { return inBlock(u, t); });
    };
    size_t n = i + 1;
    while (n < zeilen.size() && dichtUnter(z, zeilen[n]) && ohneBlock(zeilen[n])) ++n;
    if (n >= zeilen.size() || !dichtUnter(z, zeilen[n])) continue;
    const zeile& u = zeilen[n];
    for (size_t p = 0; p < u.teile.size(); ++p) {
      if (!inBlock(u, u.teile[p])) continue;
      const std::string_view text = trimmen(u.teile[p].Text);
      const std::string k = klein(text);
      std::optional<std::string> datum;
      if (k == "vom" || k == "vom:") {
        if (p + 1 < u.teile.size()) datum = datumLesen(trimmen(u.teile[p + 1].Text));
      } else if (k.starts_with("vom ") || k.starts_with("vom:")) {
        datum = datumLesen(trimmen(ohneFuehrende(text.substr(3), ":")));
      }
      if (datum) {
        kopfSetzen("datum", *datum, inFormel(RegelDatumUnterNummer), &u);
        return;
      }
    }
  }
}

// A letter without a date label dates itself beside the place: "Kiel, den
// 14.04.2023" on a line of its own in the head.
void leser::ortUndDatum(int kopfgrenze) {
  const size_t grenze = static_cast<size_t>(std::clamp(kopfgrenze, 0, static_cast<int>(zeilen.size())));
  for (size_t i = 0; i < grenze; ++i) {
    for (const std::string& text : ortUndDatumTexte(zeilen[i])) {
      auto t = suchen(muster().ortDatum, text);
      if (!t) continue;
      if (auto d = datumLesen(t->gruppe(1))) {
        kopfSetzen("datum", *d, inFormel(RegelDatumOrt), &zeilen[i]);
        return;
      }
    }
  }
  // OCR reads the place and date together with the column beside them
  // ("Nürnberg, 08.07.2025 gnan2 Nümberg"): the line up to its date.
  const RE2& mitRest = muster().ortDatumMitRest;
  for (size_t i = 0; i < grenze; ++i) {
    if (!zeilen[i].ocr) continue;
    for (const Teil& teil : zeilen[i].teile) {
      const std::string text = einfach(teil.Text);
      std::string vorn;
      if (!RE2::PartialMatch(text, mitRest, &vorn)) continue;
      auto t = suchen(muster().ortDatum, vorn);
      if (!t) continue;
      if (auto d = datumLesen(t->gruppe(1))) {
        Nachweis n = inFormel(RegelDatumOrt);
        n.zweifel = Zweifel::Mehrdeutig;
        n.erlaeuterung = Format("Ort und Datum stehen mit weiterem Text in einer Zeile („%s“) – bitte prüfen.", text);
        kopfSetzen("datum", *d, n, &zeilen[i]);
        return;
      }
    }
  }
}

// "03/11/2017" is the 3rd of November in France and Britain and the 11th of
// March in the United States. Where the invoice date so written could be read
// either way, the document's other dates written so decide: one with a first
// number over 12 puts the day first, one with a second number over 12 the
// month. Without such a date it stays day first, and unsure.
void leser::datumMitSchraegstrichen() {
  if (daten.datum.empty()) return;
  bool mehrdeutig = false, tagZuerst = false, monatZuerst = false;
  std::string umgekehrt;
  for (const zeile& z : zeilen) {
    for (const Treffer& t : alleSuchen(muster().datumSchraeg, z.text)) {
      const int a = std::stoi(std::string(t.gruppe(1)));
      const int b = std::stoi(std::string(t.gruppe(2)));
      tagZuerst = tagZuerst || (a > 12 && b <= 12);
      monatZuerst = monatZuerst || (b > 12 && a <= 12);
      const std::string jahr(t.gruppe(3));
      if (a <= 12 && b <= 12 && a != b && jahr + "-" + std::string(t.gruppe(2)) + "-" + std::string(t.gruppe(1)) == daten.datum) {
        mehrdeutig = true;
        umgekehrt = jahr + "-" + std::string(t.gruppe(1)) + "-" + std::string(t.gruppe(2));
      }
    }
  }
  if (!mehrdeutig || (tagZuerst && !monatZuerst)) return;
  if (monatZuerst && !tagZuerst) daten.datum = umgekehrt;
  nachtragen("datum", [&](Nachweis& n) {
    n.regel = RegelDatumSchraeg;
    if (monatZuerst && !tagZuerst) {
      n.erlaeuterung = "Monat vor dem Tag gelesen, wie die übrigen Daten des Dokuments geschrieben sind.";
    } else {
      n.zweifel = Zweifel::Mehrdeutig;
      n.erlaeuterung = "Tag und Monat sind im Datum nicht zu unterscheiden – bitte prüfen.";
    }
  });
}

namespace {

// The number alone at the end of OCR line i, its own label alone on the next
// line half a line below, left of it and a column right of the line's first
// part: OCR read the row's two halves into two lines.
std::optional<std::string> nummerUeberLabelIn(const std::vector<zeile>& zeilen, size_t i) {
  const Muster& m = muster();
  const zeile& z = zeilen[i];
  if (!z.ocr || z.teile.size() < 2 || i + 1 >= zeilen.size()) return std::nullopt;
  const Teil& wert = z.teile.back();
  const zeile& u = zeilen[i + 1];
  const std::string w = std::string(trimmen(wert.Text));
  if (u.seite != z.seite || u.y - z.y > 0.8 * std::max(u.h, z.h) || woerter(w).size() != 1 || datumLesen(w) ||
      suchen(m.betrag, w)) {
    return std::nullopt;
  }
  for (const Teil& label : u.teile) {
    const std::string l = einfach(label.Text);
    if (label.X <= z.teile.front().X + 100 || label.X >= wert.X) continue;
    const auto t = suchen(m.labelNummer, l);
    if (!suchen(m.titelAllein, l) && !(t && t->anfang == 0 && t->ende == l.size())) continue;
    if (auto nummer = nummerAkzeptieren(w); nummer && hatZiffer(*nummer)) return nummer;
  }
  return std::nullopt;
}

}  // namespace

// The first row of the header block at the right on the line of the return
// address beside it ("… 72770 Reutlingen | Rechnung | R2022054137"), as
// parts of their own or, where OCR ran them together, as words behind the
// town: that row still belongs to the header block. A label that ends the
// line ("… 89233 Neu-Ulm | Rechnung Nr.") takes its value from the next
// line's part below it, right of the window's address.
void leser::nummerNebenAbsender(int kopfgrenze) {
  const Muster& m = muster();
  const size_t grenze = std::min(static_cast<size_t>(std::max(kopfgrenze, 0)), zeilen.size());
  for (size_t i = 0; i < grenze; ++i) {
    const zeile& z = zeilen[i];
    const std::optional<std::string> ort = absenderOrt(z.teile.front().Text, z.ocr);
    if (!ort) continue;
    // OCR parted the row the other way: the number alone at the line's end,
    // its label ("Rechnung", "Rechnungsnummer") just below on the next line,
    // left of it in the header block.
    if (auto nummer = nummerUeberLabelIn(zeilen, i)) {
      kopfSetzen("nummer", *nummer, mitLabel(RegelNummerNebenAbsender), &z);
      return;
    }
    // The words behind the return address: its town's further words, then the line's further parts.
    std::vector<std::string> worte;
    for (std::string_view w : woerter(std::string_view(*ort))) worte.emplace_back(w);
    const size_t ortsworte = worte.size();
    for (size_t p = 1; p < z.teile.size(); ++p) {
      for (std::string_view w : woerter(std::string_view(z.teile[p].Text))) worte.emplace_back(w);
    }
    for (size_t ab = 1; ab < worte.size(); ++ab) {
      std::string reihe;
      for (size_t k = ab; k < worte.size(); ++k) {
        if (worte[k] == "|") continue;
        if (!reihe.empty()) reihe += ' ';
        reihe += worte[k];
      }
      if (!suchen(m.titel, reihe) && !amAnfang(m.labelNummer, reihe)) continue;
      std::optional<std::string> nummer;
      if (auto t = suchen(m.titelVorNummer, reihe)) nummer = nummerAkzeptieren(t->gruppe(1));
      if (auto t = suchen(tabellenMuster().titelzeile, reihe); !nummer && t) nummer = nummerAkzeptieren(t->gruppe(1));
      if (auto t = suchen(m.labelNummer, reihe); !nummer && t && t->anfang == 0) {
        const std::string_view rest = trimmen(ohneFuehrende(std::string_view(reihe).substr(t->ende), ":.#"));
        if (!rest.empty()) {
          if (woerter(rest).size() == 1) nummer = nummerAkzeptieren(rest);
        } else if (i + 1 < zeilen.size()) {
          // The label ends the line: the value on the next line, right of the window's address.
          const zeile& u = zeilen[i + 1];
          const double rechtsVon = z.teile.size() > 1 && ab >= ortsworte ? z.teile[1].X - 10 : z.teile.front().X + 100;
          if (u.seite == z.seite && u.y - z.y < 2.5 * std::max(u.h, z.h)) {
            for (const Teil& t2 : u.teile) {
              if (t2.X >= rechtsVon && woerter(t2.Text).size() == 1) nummer = nummerAkzeptieren(trimmen(t2.Text));
              if (nummer) break;
            }
          }
        }
      }
      if (!nummer || !hatZiffer(*nummer)) break;
      kopfSetzen("nummer", *nummer, mitLabel(RegelNummerNebenAbsender), &z);
      return;
    }
  }
  // The same where the line's first column is another block's (the window's
  // address beside the header block): OCR takes the value into that line
  // wherever its row stands half a line off the block's.
  for (size_t i = 0; i < grenze; ++i) {
    if (auto nummer = nummerUeberLabelIn(zeilen, i)) {
      kopfSetzen("nummer", *nummer, mitLabel(RegelNummerVersetzt), &zeilen[i]);
      return;
    }
  }
}

// Where no label or title names the number, a label inside the running text
// of the letter does ("für den Monat Februar berechnen wir Ihnen mit
// Rechnung Nr. 2022/202 (Einsteller-Nr. 42) wie folgt:", "unter der
// Rechnungsnummer 4711 …", "hiermit erhalten Sie unsere Rechnung Nr. 4711 vom
// 03.02.2022 …"): the number right behind it, the date behind "vom". A
// label after a word that points to another invoice ("zur Rechnung Nr. …",
// "Ihre Rechnung Nr. …", "abzüglich Rechnung Nr. …") names that one's, and so
// does a title of another kind than the document's ("… der
// Abschlagsrechnung Nr. 2" in a final invoice).
void leser::nummerImSatz(int kopfgrenze) {
  static const std::set<std::string, std::less<>> eigene = {"mit", "unter", "der", "unsere", "unserer", "diese", "dieser"};
  const size_t grenze = std::min(static_cast<size_t>(std::max(kopfgrenze, 0)), zeilen.size());
  for (size_t i = 0; i < grenze; ++i) {
    const zeile& z = zeilen[i];
    const std::string text = einfach(z.text);
    auto t = suchen(muster().nummerImSatz, text);
    if (!t) continue;
    if (t->hat(1) && ((verweisWort(t->gruppe(1)) && !eigene.contains(klein(t->gruppe(1)))) ||
                      passt(tabellenMuster().abzug, t->gruppe(1)))) {
      continue;
    }
    // "zu unserer Rechnung Nr. …": the word before the pronoun points away too.
    if (const auto davor = woerter(std::string_view(text).substr(0, t->anfang));
        t->hat(1) && !davor.empty() && verweisWort(davor.back())) {
      continue;
    }
    const std::string titel = klein(t->gruppe(2));
    const std::string art = artAusTitel(titel);
    if (titel != "rechnung" && titel != "rechnungs" && (art == rechnung::ArtRechnung || art != daten.dokumentart)) continue;
    auto nummer = nummerAkzeptieren(ohneSatzzeichenAmEnde(t->gruppe(3)));
    if (!nummer) continue;
    Nachweis n = inFormel(RegelNummerImSatz);
    n.erlaeuterung = "Die Nummer steht im Text des Schreibens.";
    // The date of the sentence belongs to its number: only where that was taken.
    kopfSetzen("nummer", *nummer, n, &z);
    if (daten.nummer == *nummer) {
      const auto d = suchen(tabellenMuster().titelDatum, trimmen(std::string_view(text).substr(t->ende)));
      const auto w = d ? woerter(d->gruppe(1)) : decltype(woerter(text)){};
      if (!w.empty()) {
        if (auto datum = datumLesen(w.front())) {
          kopfSetzen("datum", *datum, inFormel(RegelDatumImSatz), &z);
        }
      }
    }
    return;
  }
}

}  // namespace zelto::erkennung

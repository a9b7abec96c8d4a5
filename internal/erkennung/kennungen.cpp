// VAT identification numbers and tax numbers anywhere in the document, each
// print proposed with the clues to whose it is: the words around it and
// where it stands on the page. The choice over them gives them to the
// parties (angabenwahl.cpp).
#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "internal/basis/format.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace {

struct treffer {
  std::string wert;
  const zeile* z = nullptr;
  bool unten = false;  // in the footer (below 75 % of the page height)
  bool ihre = false;   // the line speaks of the buyer
  std::string block;   // the party block it stands in ("verkaeufer", "kaeufer"), else empty
  std::string gedruckt;  // where OCR's look-alikes were put right: the text as printed, else empty
};

constexpr std::string_view RegelKennung = "kennung.label";

bool enthaelt(std::string_view text, std::string_view wort) { return text.find(wort) != std::string_view::npos; }

// A German VAT id read by OCR whose check digit does not agree: one of its
// digits read as a look-alike digit (a 9 as a 3, a 0 as an 8 …). Put right
// only when exactly one such reading has the right check digit; else as read.
std::string ocrUStIdGeprueft(const std::string& wert) {
  if (wert.size() != 11 || !wert.starts_with("DE") || deutscheUStIdGueltig(wert)) return wert;
  static const std::map<char, std::string_view> aehnlich = {{'0', "689"}, {'1', "7"},   {'3', "89"}, {'5', "6"},
                                                            {'6', "058"}, {'7', "1"},   {'8', "0369"},
                                                            {'9', "038"}};
  std::string einzige;
  int gueltig = 0;
  for (size_t i = 2; i < wert.size(); ++i) {
    const auto a = aehnlich.find(wert[i]);
    if (a == aehnlich.end()) continue;
    for (char d : a->second) {
      std::string v = wert;
      v[i] = d;
      if (deutscheUStIdGueltig(v) && ++gueltig == 1) einzige = std::move(v);
    }
  }
  return gueltig == 1 ? einzige : wert;
}

// Every hit a proposal: its label names the identifier; the place (footer,
// a party's block, under the buyer's address) and the words beside it say
// whose it is, and the choice weighs them over all hits of the document.
void vorschlagen(leser& l, std::string_view art, const treffer& t) {
  const std::string k = klein(t.z->text);
  angabeKandidat a;
  a.art = std::string(art);
  a.wert = t.wert;
  a.z = t.z;
  a.nachweis = {.regel = RegelKennung, .labelRang = 1};
  if (!t.gedruckt.empty()) {
    a.nachweis.reparatur = Reparatur::Ziffern;
    a.nachweis.gedruckt = t.gedruckt;
  }
  if (t.unten) a.nachweis.ort = Ort::Fusszeile;
  if (!t.block.empty()) {
    a.zuordnung = Zuordnung::Block;
    a.rolle = t.block;
  }
  a.kaeuferWorte = t.ihre;
  a.leistend = enthaelt(k, "leistend");
  l.angabeVorschlagen(std::move(a));
}

}  // namespace

bool istKennungKontext(std::string_view kleinerText) {
  return enthaelt(kleinerText, "ust") || enthaelt(kleinerText, "vat") || enthaelt(kleinerText, "id") ||
         enthaelt(kleinerText, "tva");
}

void leser::kennungenLesen() {
  const Muster& m = muster();
  std::vector<treffer> ust, steuer;
  // Stacked party blocks ("Verkäufer:" over name, address and identifiers):
  // a block runs from its label to the next heading that ends in a colon,
  // or to a gap of more than three line heights (the next part of the page:
  // the footer's identifiers are the seller's however the address above
  // them was labelled). A block holds the column under its label: a value
  // in a sidebar beside it is not in the block, and the lines of a sidebar
  // do not bridge a gap in the block's column (white space of more than
  // three lines of the block's text above the next line that starts there).
  constexpr double blockLuecke = 3;
  constexpr double spaltenLuecke = 0.15;  // of the page width: a gap between columns
  constexpr double blockEinzug = 0.1;     // of the page width: how far a value's line may start off its label
  std::string block;
  double blockX = 0;
  const zeile* vorige = nullptr;
  const zeile* vorigeImBlock = nullptr;
  auto inBlockSpalte = [&](const zeile& z) {
    return std::any_of(z.teile.begin(), z.teile.end(),
                       [&](const Teil& t) { return z.breite <= 0 || std::abs(t.X - blockX) <= blockEinzug * z.breite; });
  };
  for (const zeile& z : zeilen) {
    if (vorige && (z.seite != vorige->seite || z.y - vorige->y > blockLuecke * std::max(z.h, vorige->h))) block.clear();
    vorige = &z;
    if (!block.empty() && vorigeImBlock && inBlockSpalte(z)) {
      if ((z.y - z.h) - vorigeImBlock->y > blockLuecke * vorigeImBlock->h) block.clear();
      vorigeImBlock = &z;
    }
    const std::string k = klein(z.text);
    const std::string e = einfach(z.text);
    if (auto t = suchen(m.verkaeuferBlock, e); t && trimmen(t->gruppe(1)).empty()) {
      block = "verkaeufer";
      blockX = z.teile.front().X;
      vorigeImBlock = &z;
    } else if (auto t = suchen(m.kaeuferBlock, e); t && trimmen(t->gruppe(1)).empty()) {
      block = "kaeufer";
      blockX = z.teile.front().X;
      vorigeImBlock = &z;
    } else if (e.ends_with(':') && std::none_of(e.begin(), e.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      block.clear();
    }
    auto nenntKaeufer = [](std::string_view text) {
      return enthaelt(text, "ihre") || enthaelt(text, "kunde") || enthaelt(text, "empfänger") || enthaelt(text, "client") ||
             enthaelt(text, "customer");
    };
    // Whether the words around a value speak of the buyer: its own part and
    // the parts just left of it, not a column further off (a sidebar beside
    // the buyer's label).
    auto ihreBei = [&](const std::string& wert) {
      for (size_t p = 0; p < z.teile.size(); ++p) {
        if (ohneTrenner(z.teile[p].Text).find(wert) == std::string::npos) continue;
        std::string umfeld = klein(z.teile[p].Text);
        for (size_t q = p; q-- > 0;) {
          const Teil& links = z.teile[q];
          if (z.breite > 0 && z.teile[q + 1].X - (links.X + links.B) > 0.15 * z.breite) break;
          umfeld += ' ';
          umfeld += klein(links.Text);
        }
        return nenntKaeufer(umfeld);
      }
      return nenntKaeufer(k);
    };
    // The block a value stands in: the part holding it, or a part left of
    // it reached without a gap between columns, starts at the label's column.
    auto blockBei = [&](std::string_view gelesen) -> std::string {
      if (block.empty() || z.breite <= 0) return block;
      const std::string wert = ohneTrenner(gelesen);
      for (size_t p = 0; p < z.teile.size(); ++p) {
        if (ohneTrenner(z.teile[p].Text).find(wert) == std::string::npos) continue;
        for (size_t q = p + 1; q-- > 0;) {
          if (std::abs(z.teile[q].X - blockX) <= blockEinzug * z.breite) return block;
          if (q > 0 && z.teile[q].X - (z.teile[q - 1].X + z.teile[q - 1].B) > spaltenLuecke * z.breite) break;
        }
        return "";
      }
      return block;
    };
    const bool unten = z.hoehe > 0 && z.y > 0.75 * z.hoehe;

    const auto gefunden = alleSuchen(m.ustIdNr, z.text);
    for (const Treffer& t : gefunden) {
      std::string wert = ohneTrenner(t.text());
      // A foreign number counts only beside a word that names it.
      if (!istKennungKontext(k) && !wert.starts_with("DE")) continue;
      const bool ihre = ihreBei(wert);
      std::string imBlock = blockBei(wert);
      std::string gedruckt;
      if (z.ocr) {
        std::string geprueft = ocrUStIdGeprueft(wert);
        if (geprueft != wert) gedruckt = std::string(trimmen(t.text()));
        wert = std::move(geprueft);
      }
      ust.push_back({std::move(wert), &z, unten, ihre, std::move(imBlock), std::move(gedruckt)});
    }
    // OCR reads "DE51…" as "DES1…" or "DEO6…", or a digit twice ("5S"):
    // beside a word that names a VAT id, a German number whose look-alikes
    // give digits with the right check digit is taken.
    if (gefunden.empty() && z.ocr && istKennungKontext(k)) {
      const RE2& aehnlich = muster().kennungenAehnlich;
      for (const Treffer& t : alleSuchen(aehnlich, z.text)) {
        // Taken only when exactly one reading has the right check digit.
        // Ten characters: one digit read twice ("DE5S27800624").
        const std::string gelesen = std::string(t.gruppe(1)) + std::string(t.gruppe(2)) + std::string(t.gruppe(3));
        const std::vector<std::string> gueltig = deutscheLesarten(gelesen, 9, deutscheUStIdGueltig);
        if (gueltig.size() == 1) {
          std::string gedruckt = gueltig.front() == "DE" + gelesen ? std::string() : std::string(trimmen(t.text()));
          ust.push_back({gueltig.front(), &z, unten, nenntKaeufer(k), blockBei(t.text()), std::move(gedruckt)});
        }
      }
    }

    if (enthaelt(k, "steuer") || enthaelt(k, "st.-nr") || enthaelt(k, "st-nr") || enthaelt(k, "stnr")) {
      const bool leistend = enthaelt(k, "leistend");
      for (const Treffer& t : alleSuchen(m.steuernummer, z.text)) {
        steuer.push_back({std::string(t.text()), &z, unten, ihreBei(std::string(t.text())) && !leistend,
                          blockBei(t.text()), {}});
      }
    }
  }

  // An identifier printed under the buyer's postcode and town, in the same
  // column (the window address with its VAT id), is the buyer's, whatever
  // stands beside it.
  const rechnung::Beteiligter& kaeufer = daten.kaeufer;
  auto unterKaeufer = [&](const treffer& t) {
    if (kaeufer.plz.empty() || kaeufer.plz == daten.verkaeufer.plz) return false;
    const Teil* teil = nullptr;
    for (const Teil& x : t.z->teile) {
      if (ohneTrenner(x.Text).find(t.wert) != std::string::npos) teil = &x;
    }
    if (!teil) return false;
    for (int k = t.z->idx - 1; k >= 0 && k >= t.z->idx - 2; --k) {
      const zeile& u = zeilen[static_cast<size_t>(k)];
      if (u.seite != t.z->seite) break;
      for (const Teil& x : u.teile) {
        if (std::abs(x.X - teil->X) > 25) continue;
        auto po = suchen(m.plzOrt, trimmen(x.Text));
        if (po && po->gruppe(2) == kaeufer.plz) return true;
      }
    }
    return false;
  };
  for (std::vector<treffer>* liste : {&ust, &steuer}) {
    for (treffer& t : *liste) {
      if (t.block.empty() && unterKaeufer(t)) t.block = "kaeufer";
    }
  }

  for (const treffer& t : ust) vorschlagen(*this, "ustIdNr", t);
  for (const treffer& t : steuer) vorschlagen(*this, "steuernummer", t);
}

}  // namespace zelto::erkennung

// The bank account to pay to: IBANs and BICs wherever they stand in the
// document, each print proposed with the evidence of its reading (its form,
// its check digits, a repair of OCR's look-alikes); the choice over them is
// made with the other identifiers (angabenwahl.cpp).
#include <algorithm>
#include <cmath>
#include <optional>

#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/rechnung/kennungen.h"

namespace zelto::erkennung {

std::string ibanAusTreffer(std::string_view treffer) {
  std::string iban = rechnung::IBANNormal(treffer);
  while (iban.size() > 15 && !rechnung::IBANGueltig(iban)) iban.pop_back();
  return rechnung::IBANGueltig(iban) ? iban : std::string();
}

// A BIC printed without its label beside an IBAN: behind it in the same part,
// or alone in the line above or below in the IBAN's column. Only a code of the IBAN's country is taken, so that a
// word in capitals is never read as one.
void leser::bicOhneLabel(size_t i, std::vector<std::pair<std::string, const zeile*>>& bics) const {
  const Muster& m = muster();
  const zeile& z = zeilen[i];
  auto allein = [&](std::string_view text, std::string_view land) {
    const std::string t(trimmen(text));
    auto b = suchen(m.bicFrei, t);
    return b && b->anfang == 0 && b->ende == t.size() && b->gruppe(2) == land ? std::optional(t) : std::nullopt;
  };
  for (size_t p = 0; p < z.teile.size(); ++p) {
    const Teil& teil = z.teile[p];
    const std::string text = einfach(teil.Text);
    for (const Treffer& t : alleSuchen(m.iban, text)) {
      const std::string iban = ibanAusTreffer(t.text());
      if (iban.empty()) continue;
      const std::string land = iban.substr(0, 2);
      for (const Treffer& b : alleSuchen(m.bicFrei, std::string_view(text).substr(t.anfang))) {
        if (b.gruppe(2) != land) continue;
        bics.emplace_back(std::string(b.text()), &z);
        return;
      }
      for (size_t k : {i + 1, i - 1}) {
        if (k >= zeilen.size() || zeilen[k].seite != z.seite ||
            std::abs(zeilen[k].y - z.y) > 2.5 * std::max(zeilen[k].h, z.h)) {
          continue;
        }
        for (const Teil& u : zeilen[k].teile) {
          if (std::abs(u.X - teil.X) > 25) continue;
          if (auto b = allein(u.Text, land)) {
            bics.emplace_back(*b, &zeilen[k]);
            return;
          }
        }
      }
    }
  }
}

namespace {

// The IBAN a started piece makes with the first words of one of the pieces
// that may continue it, tried in turn; only when the check digits agree.
std::optional<std::string> ibanFortsetzen(const std::string& anfang, const std::vector<std::string_view>& weiter) {
  if (rechnung::IBANGueltig(anfang)) return std::nullopt;
  for (std::string_view fortsetzung : weiter) {
    std::string iban = anfang;
    for (std::string_view w : woerter(fortsetzung)) {
      if (iban.size() >= 22 || w.size() > 4) break;
      iban += rechnung::IBANNormal(w);
      if (rechnung::IBANGueltig(iban)) return iban;
    }
  }
  return std::nullopt;
}

}  // namespace

void leser::bankLesen() {
  const Muster& m = muster();
  std::vector<std::pair<std::string, const zeile*>> bics;
  // An IBAN is named by its own form and checked by its check digits: every
  // print is proposed; one whose digits OCR garbled and the check put right
  // is a repair.
  // An account the words before it call the reader's own ("von Ihrem Konto
  // IBAN …", "Ihre IBAN: …") is the buyer's, debited: it never competes
  // with the account to pay to.
  auto kaeuferKonto = [](std::string_view davor) {
    const auto w = woerter(davor);
    for (size_t k = w.size() > 4 ? w.size() - 4 : 0; k < w.size(); ++k) {
      const std::string wort = klein(w[k]);
      if (wort == "ihr" || wort == "ihre" || wort == "ihrem" || wort == "ihres" || wort == "ihren") return true;
    }
    return false;
  };
  auto vorschlagen = [&](std::string wert, const zeile& z, std::string gedruckt, bool kaeufers) {
    Nachweis n = gelesen(regel::Iban);
    n.pruefziffer = true;
    if (!gedruckt.empty()) {
      n.reparatur = Reparatur::Ziffern;
      n.gedruckt = std::move(gedruckt);
    }
    angabeVorschlagen({.art = "iban", .wert = std::move(wert), .z = &z, .nachweis = std::move(n), .kaeuferWorte = kaeufers});
  };
  // The parts at x on the (at most three) lines close below line i.
  auto darunter = [&](size_t i, double x, std::vector<std::string_view>& weiter) {
    for (size_t j = i + 1; j < zeilen.size() && j <= i + 3; ++j) {
      const zeile& u = zeilen[j];
      if (u.seite != zeilen[i].seite || u.y - zeilen[i].y > 2.5 * std::max(u.h, zeilen[i].h)) break;
      for (const Teil& t : u.teile) {
        if (std::abs(t.X - x) <= 3) weiter.push_back(t.Text);
      }
    }
  };
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    const std::string text = einfach(z.text);
    std::string grossText = gross(text);
    // An IBAN wrapped at the end of the line goes on at the start of the next
    // ("… IBAN DE51 2409 7581 9123" / "9460 40 …", or right after the check
    // digits: "… IBAN DE19" / "2147 7916 …"); the check digits decide.
    // Beside a column of other text (a sidebar next to the address, the other
    // columns of a footer) the rest stands under the IBAN's own part, on the
    // next line of the list or a later one.
    // A footer of several columns may wrap an IBAN in each of them: every
    // column before the last goes on under its own part only.
    if (z.teile.size() > 1) {
      size_t ab = 0;
      for (size_t k = 0; k + 1 < z.teile.size(); ++k) {
        const std::string stueck = gross(einfach(z.teile[k].Text));
        const size_t wo = grossText.find(stueck, ab);
        if (stueck.empty() || wo == std::string::npos) continue;
        ab = wo + stueck.size();
        auto t = suchen(muster().summenAngefangen, stueck);
        if (!t || rechnung::IBANGueltig(rechnung::IBANNormal(t->text()))) continue;
        std::vector<std::string_view> weiter;
        darunter(i, z.teile[k].X, weiter);
        if (auto iban = ibanFortsetzen(rechnung::IBANNormal(t->text()), weiter)) {
          grossText.replace(wo + t->anfang, stueck.size() - t->anfang, *iban);
          ab = wo + t->anfang + iban->size();
        }
      }
    }
    if (auto t = suchen(muster().summenAngefangen, grossText)) {
      std::vector<std::string_view> weiter;
      if (i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite) weiter.push_back(zeilen[i + 1].text);
      darunter(i, z.teile.back().X, weiter);
      // In place of the started piece, which would otherwise join it.
      if (auto iban = ibanFortsetzen(rechnung::IBANNormal(t->text()), weiter)) {
        grossText = grossText.substr(0, t->anfang) + *iban;
      }
    }
    for (const Treffer& t : alleSuchen(m.iban, grossText)) {
      if (std::string iban = ibanAusTreffer(t.text()); !iban.empty()) {
        vorschlagen(std::move(iban), z, {}, kaeuferKonto(std::string_view(grossText).substr(0, t.anfang)));
      }
    }
    // A German IBAN is "DE" and 20 digits: on an OCR line the look-alikes of
    // digits are taken as digits when the check digits then agree, a blank
    // between two groups may have been read as a dash or a dot, and a digit
    // may have been read twice.
    if (z.ocr) {
      const RE2& aehnlich = muster().summenAehnlich;
      for (const Treffer& t : alleSuchen(aehnlich, grossText)) {
        // Taken only when exactly one reading has the right check digits.
        // Twenty-one characters after "DE": one digit read twice ("DE5S2 …").
        const std::string gelesen = rechnung::IBANNormal(t.text()).substr(2);
        const std::vector<std::string> gueltig = deutscheLesarten(gelesen, 20, rechnung::IBANGueltig);
        if (gueltig.size() != 1) continue;
        vorschlagen(gueltig.front(), z, gueltig.front() != "DE" + gelesen ? std::string(trimmen(t.text())) : std::string(),
                    kaeuferKonto(std::string_view(grossText).substr(0, t.anfang)));
      }
    }
    if (auto t = suchen(m.bicLabel, text)) bics.emplace_back(gross(t->gruppe(1)), &z);
    bicOhneLabel(i, bics);
  }
  // A BIC is named by its label or stands beside the IBAN of its country.
  for (auto& [bic, z] : bics) angabeVorschlagen({.art = "bic", .wert = std::move(bic), .z = z, .nachweis = gelesen(regel::Bic)});
}

}  // namespace zelto::erkennung

// Payment: IBAN and BIC, due date, cash discount, direct debit and the text
// of the payment conditions, wherever they stand in the document.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "internal/basis/format.h"
#include "internal/erkennung/betrag.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/leser.h"
#include "internal/rechnung/kennungen.h"

namespace zelto::erkennung {

namespace {

// The date n days after a date "yyyy-mm-dd".
std::optional<std::string> tageSpaeter(std::string_view datum, int n) {
  if (datum.size() != 10) return std::nullopt;
  const std::chrono::year_month_day tag{std::chrono::year(std::stoi(std::string(datum.substr(0, 4)))),
                                        std::chrono::month(static_cast<unsigned>(std::stoi(std::string(datum.substr(5, 2))))),
                                        std::chrono::day(static_cast<unsigned>(std::stoi(std::string(datum.substr(8, 2)))))};
  if (!tag.ok()) return std::nullopt;
  const std::chrono::year_month_day spaeter{std::chrono::sys_days(tag) + std::chrono::days(n)};
  return Format("%04d-%02u-%02u", static_cast<int>(spaeter.year()), static_cast<unsigned>(spaeter.month()),
                static_cast<unsigned>(spaeter.day()));
}

}  // namespace

// A BIC printed without its label beside an IBAN: behind it in the same part,
// alone in the next part of the line, or alone in the line above or below in
// the IBAN's column. Only a code of the IBAN's country is taken, so that a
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
      std::string iban = rechnung::IBANNormal(t.text());
      while (iban.size() > 15 && !rechnung::IBANGueltig(iban)) iban.pop_back();
      if (!rechnung::IBANGueltig(iban)) continue;
      const std::string land = iban.substr(0, 2);
      for (const Treffer& b : alleSuchen(m.bicFrei, std::string_view(text).substr(t.anfang))) {
        if (b.gruppe(2) != land) continue;
        bics.emplace_back(std::string(b.text()), &z);
        return;
      }
      if (p + 1 < z.teile.size()) {
        if (auto b = allein(z.teile[p + 1].Text, land)) {
          bics.emplace_back(*b, &z);
          return;
        }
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
  std::vector<std::string> ibans;
  std::vector<std::pair<std::string, const zeile*>> bics;
  const zeile* ersteIban = nullptr;
  // IBANs that were not read as printed, with the note that says what was done.
  std::map<std::string, std::string> berichtigt;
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
        for (size_t j = i + 1; j < zeilen.size() && j <= i + 3; ++j) {
          const zeile& u = zeilen[j];
          if (u.seite != z.seite || u.y - z.y > 2.5 * std::max(u.h, z.h)) break;
          for (const Teil& x : u.teile) {
            if (std::abs(x.X - z.teile[k].X) <= 3) weiter.push_back(x.Text);
          }
        }
        if (auto iban = ibanFortsetzen(rechnung::IBANNormal(t->text()), weiter)) {
          grossText.replace(wo + t->anfang, stueck.size() - t->anfang, *iban);
          ab = wo + t->anfang + iban->size();
        }
      }
    }
    if (auto t = suchen(muster().summenAngefangen, grossText)) {
      std::vector<std::string_view> weiter;
      if (i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite) weiter.push_back(zeilen[i + 1].text);
      for (size_t j = i + 1; j < zeilen.size() && j <= i + 3; ++j) {
        const zeile& u = zeilen[j];
        if (u.seite != z.seite || u.y - z.y > 2.5 * std::max(u.h, z.h)) break;
        for (const Teil& x : u.teile) {
          if (std::abs(x.X - z.teile.back().X) <= 3) weiter.push_back(x.Text);
        }
      }
      // In place of the started piece, which would otherwise join it.
      if (auto iban = ibanFortsetzen(rechnung::IBANNormal(t->text()), weiter)) {
        grossText = grossText.substr(0, t->anfang) + *iban;
      }
    }
    for (const Treffer& t : alleSuchen(m.iban, grossText)) {
      // A candidate may have taken up letters that follow the IBAN ("… 3201 BIC").
      std::string iban = rechnung::IBANNormal(t.text());
      while (iban.size() > 15 && !rechnung::IBANGueltig(iban)) iban.pop_back();
      if (!rechnung::IBANGueltig(iban) || std::find(ibans.begin(), ibans.end(), iban) != ibans.end()) continue;
      if (ibans.empty()) ersteIban = &z;
      ibans.push_back(std::move(iban));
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
        std::vector<std::string> gueltig;
        std::vector<std::string> lesarten;
        if (gelesen.size() == 20) {
          lesarten.push_back(gelesen);
        } else {
          lesarten = ohneDoppelteZiffer(gelesen);
        }
        for (const std::string& ohne : lesarten) {
          for (const std::string& v : verwechslungsVarianten(ohne)) {
            const std::string iban = "DE" + v;
            if (rechnung::IBANGueltig(iban) && std::find(gueltig.begin(), gueltig.end(), iban) == gueltig.end()) {
              gueltig.push_back(iban);
            }
          }
        }
        if (gueltig.size() != 1 || std::find(ibans.begin(), ibans.end(), gueltig.front()) != ibans.end()) continue;
        if (gueltig.front() != "DE" + gelesen) {
          berichtigt.emplace(gueltig.front(),
                             Format("Gedruckt steht „%s“; die Texterkennung wurde so berichtigt, dass die Prüfziffer "
                                    "stimmt – bitte prüfen.",
                                    trimmen(t.text())));
        }
        if (ibans.empty()) ersteIban = &z;
        ibans.push_back(std::move(gueltig.front()));
      }
    }
    if (auto t = suchen(m.bic, text)) {
      bics.emplace_back(gross(t->gruppe(1)), &z);
    } else if (auto l = suchen(m.bicLabel, text)) {
      bics.emplace_back(gross(l->gruppe(1)), &z);
    }
    bicOhneLabel(i, bics);
  }
  // The BIC of the account taken: the one nearest to the first IBAN's line
  // (the same block), else the first in the document. A BIC of another
  // account (the buyer's direct debit) does not go with the seller's IBAN.
  if (!bics.empty()) {
    size_t beste = 0;
    if (ersteIban) {
      for (size_t k = 1; k < bics.size(); ++k) {
        auto abstand = [&](const zeile* b) {
          return b->seite != ersteIban->seite ? 1 << 20 : std::abs(b->idx - ersteIban->idx);
        };
        if (abstand(bics[k].second) < abstand(bics[beste].second)) beste = k;
      }
    }
    daten.zahlung.bic = bics[beste].first;
    setzen("zahlung.bic", gelesen(regel::Bic), bics[beste].second);
  }
  if (ibans.empty()) return;
  daten.zahlung.iban = ibans.front();
  // An IBAN is named by its own form and checked by its check digits; one
  // whose digits OCR garbled and the check put right is a repair, and of
  // several accounts the one taken is in doubt.
  Nachweis n = gelesen(regel::Iban);
  n.pruefziffer = true;
  if (auto b = berichtigt.find(ibans.front()); b != berichtigt.end()) {
    n.reparatur = Reparatur::Ziffern;
    n.erlaeuterung = b->second;
  } else if (ibans.size() == 1) {
    n.erlaeuterung = "Prüfziffer stimmt; ob das Konto besteht und wem es gehört, ist damit nicht geprüft.";
  } else {
    n.zweifel = Zweifel::Mehrdeutig;
    n.erlaeuterung = "Mehrere Bankverbindungen gefunden – bitte die richtige wählen.";
  }
  setzen("zahlung.iban", std::move(n), ersteIban);
}

void leser::skontoLesen() {
  const Muster& m = muster();
  rechnung::Zahlung& zahlung = daten.zahlung;
  for (const zeile& z : zeilen) {
    const std::string_view text = z.text;

    if (zahlung.faellig.empty()) {
      if (auto t = suchen(m.faelligLabel, text)) {
        // The first word behind the label ("zahlbar bis zum 15.04.2026",
        // "Fälligkeitsdatum: 22.01.2016"), or a term in days from the invoice
        // date ("Zahlungsziel: 14 Tage", "zahlbar innerhalb von 30 Tagen")
        // where the line names no cash discount with its own term.
        const auto w = woerter(text.substr(t->ende));
        if (!w.empty()) {
          // A date of one word, or one that begins there ("13 April 2024").
          auto d = datumLesen(w.front());
          const std::string_view rest = trimmen(text.substr(t->ende));
          if (auto v = suchen(muster().datum, rest); !d && v && v->anfang == 0) d = datumLesen(rest);
          if (d) {
            zahlung.faellig = *d;
            setzen("zahlung.faellig", gelesen(regel::Faelligkeit), &z);
          }
        }
        if (zahlung.faellig.empty() && !daten.datum.empty() && klein(text).find("skonto") == std::string::npos) {
          const RE2& frist = muster().summenFrist;
          if (auto f = suchen(frist, text.substr(t->ende))) {
            if (auto d = tageSpaeter(daten.datum, std::stoi(std::string(f->gruppe(1))))) {
              zahlung.faellig = *d;
              setzen("zahlung.faellig",
                     gelesen(regel::Zahlungsfrist, "Aus dem Zahlungsziel in Tagen ab dem Rechnungsdatum berechnet."), &z);
            }
          }
        }
      }
    }

    if (zahlung.skonto.prozent.empty()) {
      if (auto t = suchen(m.skontoProzent, text)) {
        if (auto p = dezimal::Lesen(t->gruppe(1))) {
          zahlung.skonto.prozent = p->String();
          const std::string_view davor = text.substr(0, t->anfang);
          const auto datenDavor = alleDaten(davor);
          if (!datenDavor.empty() && klein(davor).find("bis") != std::string::npos) {
            zahlung.skonto.bis = datenDavor.back();
          } else if (const auto danach = alleDaten(text.substr(t->ende)); !danach.empty()) {
            zahlung.skonto.bis = danach.front();
          }
          setzen("zahlung.skonto",
                 gelesen(regel::Skonto, "Skonto ist eine bedingte Vereinbarung und mindert den Rechnungsbetrag nicht."),
                 &z);
        }
      }
    }

    if (klein(text).find("skonto") != std::string::npos) {
      if (auto t = suchen(m.skontoBetrag, text)) {
        if (auto b = Betrag::gedruckt(t->gruppe(1))) zahlung.skonto.betrag = b->text(2);
      }
      if (auto t = suchen(m.skontoZahlbetrag, text)) {
        if (auto b = Betrag::gedruckt(t->gruppe(1))) zahlung.skonto.zahlbetrag = b->text(2);
      }
    }
  }

  std::vector<std::string> bedingungen;
  for (const zeile& z : zeilen) {
    const std::string k = klein(z.text);
    if (k.find("zahlbar") != std::string::npos || k.find("skonto") != std::string::npos ||
        k.find("lastschrift") != std::string::npos) {
      bedingungen.push_back(einfach(z.text));
    }
    if (k.find("lastschrift") != std::string::npos || k.find("einzug") != std::string::npos) {
      zahlung.lastschrift = true;
    }
  }
  if (!bedingungen.empty() && zahlung.bedingungen.empty()) {
    for (const std::string& b : bedingungen) {
      if (!zahlung.bedingungen.empty()) zahlung.bedingungen.push_back(' ');
      zahlung.bedingungen.append(b);
    }
  }
}

}  // namespace zelto::erkennung

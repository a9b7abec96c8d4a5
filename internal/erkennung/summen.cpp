// Payment: IBAN and BIC, due date, cash discount, direct debit and the text
// of the payment conditions, wherever they stand in the document.
#include <algorithm>

#include "internal/erkennung/leser.h"
#include "internal/rechnung/kennungen.h"

namespace zelto::erkennung {

void leser::bankLesen() {
  const Muster& m = muster();
  std::vector<std::string> ibans;
  const zeile* ersteIban = nullptr;
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const zeile& z = zeilen[i];
    const std::string text = einfach(z.text);
    std::string grossText = gross(text);
    // An IBAN wrapped at the end of the line goes on at the start of the next
    // ("… IBAN DE51 2409 7581 9123" / "9460 40 …"); the check digits decide.
    if (i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite) {
      static const RE2 angefangen(R"re(\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{1,4}){1,7}$)re");
      if (auto t = suchen(angefangen, grossText)) {
        std::string iban = rechnung::IBANNormal(t->text());
        if (!rechnung::IBANGueltig(iban)) {
          for (std::string_view w : woerter(zeilen[i + 1].text)) {
            if (iban.size() >= 22 || w.size() > 4) break;
            iban += rechnung::IBANNormal(w);
            if (rechnung::IBANGueltig(iban)) {
              grossText += " " + iban;
              break;
            }
          }
        }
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
    // digits are taken as digits when the check digits then agree.
    if (z.ocr) {
      static const RE2 aehnlich(R"re(\bDE[0-9OQDILZSGB|]{2}(?:\s?[0-9OQDILZSGB|]{4}){4}\s?[0-9OQDILZSGB|]{2}\b)re");
      for (const Treffer& t : alleSuchen(aehnlich, grossText)) {
        // Taken only when exactly one reading has the right check digits.
        std::vector<std::string> gueltig;
        for (const std::string& v : verwechslungsVarianten(rechnung::IBANNormal(t.text()).substr(2))) {
          if (rechnung::IBANGueltig("DE" + v)) gueltig.push_back("DE" + v);
        }
        if (gueltig.size() != 1 || std::find(ibans.begin(), ibans.end(), gueltig.front()) != ibans.end()) continue;
        if (ibans.empty()) ersteIban = &z;
        ibans.push_back(std::move(gueltig.front()));
      }
    }
    if (daten.zahlung.bic.empty()) {
      if (auto t = suchen(m.bic, text)) {
        daten.zahlung.bic = gross(t->gruppe(1));
        setzen("zahlung.bic", rechnung::GueteWahrscheinlich, "", &z);
      }
    }
  }
  if (ibans.empty()) return;
  daten.zahlung.iban = ibans.front();
  if (ibans.size() == 1) {
    setzen("zahlung.iban", rechnung::GueteSicher,
           "Prüfziffer stimmt; ob das Konto besteht und wem es gehört, ist damit nicht geprüft.", ersteIban);
  } else {
    setzen("zahlung.iban", rechnung::GueteUnsicher, "Mehrere Bankverbindungen gefunden – bitte die richtige wählen.",
           ersteIban);
  }
}

void leser::skontoLesen() {
  const Muster& m = muster();
  rechnung::Zahlung& zahlung = daten.zahlung;
  for (const zeile& z : zeilen) {
    const std::string_view text = z.text;

    if (zahlung.faellig.empty()) {
      if (auto t = suchen(m.faelligLabel, text)) {
        // Only the first word behind the label: "zahlbar bis zum 15.04." gives nothing.
        const auto w = woerter(text.substr(t->ende));
        if (!w.empty()) {
          if (auto d = datumLesen(w.front())) {
            zahlung.faellig = *d;
            setzen("zahlung.faellig", rechnung::GueteWahrscheinlich, "", &z);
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
          setzen("zahlung.skonto", rechnung::GueteWahrscheinlich,
                 "Skonto ist eine bedingte Vereinbarung und mindert den Rechnungsbetrag nicht.", &z);
        }
      }
    }

    if (klein(text).find("skonto") != std::string::npos) {
      if (auto t = suchen(m.skontoBetrag, text)) {
        if (auto b = dezimal::Lesen(t->gruppe(1))) zahlung.skonto.betrag = b->Text(2);
      }
      if (auto t = suchen(m.skontoZahlbetrag, text)) {
        if (auto b = dezimal::Lesen(t->gruppe(1))) zahlung.skonto.zahlbetrag = b->Text(2);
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

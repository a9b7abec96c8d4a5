// Payment: due date, cash discount, direct debit and the text of the payment
// conditions, wherever they stand in the document.
#include "internal/basis/format.h"
#include "internal/erkennung/betrag.h"
#include "internal/erkennung/betragsregeln.h"
#include "internal/erkennung/rechnerisch.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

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
            if (auto d = datumVerschoben(daten.datum, 0, std::stoi(std::string(f->gruppe(1))))) {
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
  if (zahlung.bedingungen.empty()) zahlung.bedingungen = verbinden(bedingungen, " ");
}

}  // namespace zelto::erkennung

// Interpreting picked text: each field kind has its own reader, and a kind
// that finds nothing never falls back to reading plain text.
#include "internal/erkennung/deuten.h"

#include "internal/dezimal/zahl.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/muster.h"

namespace zelto::erkennung {

namespace {

std::optional<std::string> ust(const std::string& text) {
  const std::string g = gross(text);
  auto t = suchen(muster().ustIdNr, g);
  if (!t) return std::nullopt;
  return ohneTrenner(t->text());
}

// Each match is tried in turn until ibanAusTreffer yields a non-empty result, so a first match
// with bad check digits does not hide a later good one.
std::optional<std::string> iban(const std::string& text) {
  const std::string g = gross(text);
  for (const Treffer& t : alleSuchen(muster().iban, g)) {
    if (std::string kandidat = ibanAusTreffer(t.text()); !kandidat.empty()) return kandidat;
  }
  return std::nullopt;
}

// Words are tried from the right, with trailing percent signs stripped, so "19%" gives "19".
// Text(0) keeps a fraction: "2,5" comes out as "2.5".
std::optional<std::string> zahl(const std::string& text) {
  const auto w = woerter(text);
  for (size_t i = w.size(); i-- > 0;) {
    std::string_view wort = w[i];
    while (!wort.empty() && wort.back() == '%') wort.remove_suffix(1);
    if (auto z = dezimal::Lesen(wort)) return z->Text(0);
  }
  return std::nullopt;
}

std::optional<std::string> datum(const std::string& text) {
  // A real period answers with its start: "01.03. - 31.03.2024" gives 2024-03-01. Where both ends
  // are equal, the text goes to datumLesen like any single date.
  if (auto z = zeitraumKurz(text); z && z->first != z->second) return z->first;
  return datumLesen(text);
}

std::optional<std::string> klartext(const std::string& text) {
  std::string_view wert = text;
  if (auto t = suchen(muster().deutenLabelUndWert, text)) wert = t->gruppe(1);
  std::string sauber = ohneFeldmarke(trimmen(wert));
  if (sauber.empty()) return std::nullopt;
  return sauber;
}

}  // namespace

Json ZuJson(const Deutung& d) {
  Json j = Json::object();
  if (!d.wert.empty()) j["wert"] = d.wert;
  if (d.anschrift) j["anschrift"] = rechnung::ZuJson(*d.anschrift);
  return j;
}

// The rightmost amount of a text; a bare whole number when no amount stands there.
std::optional<dezimal::Zahl> betragImText(std::string_view text) {
  const auto w = woerter(text);
  // The rightmost amount wins; at one end position the shortest candidate.
  for (size_t ende = w.size(); ende > 0; --ende) {
    for (size_t k = 1; k <= 3 && k <= ende; ++k) {
      const std::string kandidat = verbinden(w, ende - k, ende);
      if (kandidat.ends_with('%')) continue;
      if (auto b = betragLesen(kandidat)) return b;
    }
  }
  // Reached only when no run of one to three words reads as an amount, so a bare number never
  // displaces a real amount to its left.
  for (size_t i = w.size(); i-- > 0;) {
    if (!RE2::FullMatch(re2::StringPiece(w[i].data(), w[i].size()), muster().deutenGanzeZahl)) continue;
    if (auto z = dezimal::Lesen(w[i])) return *z;
  }
  return std::nullopt;
}

rechnung::Beteiligter anschriftDeuten(const std::vector<std::string>& stuecke) {
  const Muster& m = muster();
  std::vector<std::string> zeilen;
  for (const std::string& stueck : stuecke) {
    std::string z = einfach(stueck);
    if (z.empty()) continue;
    if (auto t = suchen(m.deutenStrasseUndOrt, z)) {
      // The street goes in first, keeping it above the town for adresseLesen; the rest then passes
      // through the comma replacement below as its own line.
      zeilen.emplace_back(t->gruppe(1));
      z = std::string(t->gruppe(2));
    }
    RE2::Replace(&z, m.deutenKommaHinterPlz, "\\1 ");
    zeilen.push_back(std::move(z));
  }
  rechnung::Beteiligter b = adresseLesen(zeilen);
  if (b.name.empty() && !zeilen.empty()) b.name = zeilen.front();
  return b;
}

std::string ohneFeldmarke(std::string_view text) {
  std::string s(text);
  // Removing one mark can expose the next, as in "[BT-1]  [X]  Projekt Nord". Each pass that
  // changes the text shortens it, so the loop ends.
  for (;;) {
    const std::string vorher = s;
    RE2::GlobalReplace(&s, muster().deutenFeldmarke, "");
    if (s == vorher) break;
  }
  return std::string(trimmen(s));
}

Ergebnis<Deutung> Deuten(std::string_view art, const std::vector<std::string>& texte) {
  if (art == "anschrift") {
    rechnung::Beteiligter b = anschriftDeuten(texte);
    // Blank pieces leave no line and so no name; a postcode alone would not count as an address.
    if (b.name.empty() && b.strasse.empty() && b.ort.empty()) return Fehlschlag(ErrKeinPassenderWert);
    return Deutung{.anschrift = std::move(b)};
  }

  // Joining lets a value picked in pieces match as one: "DE 123" and "456 789" give DE123456789.
  // Addresses branch off earlier because their readers need the separate lines.
  const std::string text = einfach(verbinden(texte, " "));

  std::optional<std::string> wert;
  if (art == "ust") {
    wert = ust(text);
  } else if (art == "iban") {
    wert = iban(text);
  } else if (art == "zahl") {
    wert = zahl(text);
  } else if (art == "datum") {
    wert = datum(text);
  } else if (art == "betrag") {
    if (auto b = betragImText(text)) wert = b->Text(2);
  } else {
    wert = klartext(text);
  }
  // An empty value must fail here too, since ZuJson would drop it and answer an empty object.
  if (!wert || wert->empty()) return Fehlschlag(ErrKeinPassenderWert);
  return Deutung{.wert = std::move(*wert)};
}

}  // namespace zelto::erkennung

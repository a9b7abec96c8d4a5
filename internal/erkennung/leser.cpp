// The reader state of the text path: statuses and the value behind a label.
#include "internal/erkennung/leser.h"

#include <algorithm>
#include <cctype>
#include <tuple>
#include <utility>

#include "internal/basis/format.h"

namespace zelto::erkennung {

void leser::setzen(std::string_view pfad, Nachweis n, const zeile* z) {
  if (z && z->ocr) {
    n.ocr = true;
    n.ocrGuete = z->guete;
  }
  rechnung::Feldstatus s = bewerten(n);
  if (z) s.seite = z->seite;
  spur.emplace_back(pfad, n.regel);
  nachweise[std::string(pfad)] = {std::move(n), s};
  felder[std::string(pfad)] = std::move(s);
}

void leser::nachtragen(std::string_view pfad, const std::function<void(Nachweis&)>& aendern) {
  rechnung::Feldstatus& st = felder[std::string(pfad)];
  Nachweis n;
  // The evidence counts while the field still carries the status it gave.
  if (auto alt = nachweise.find(pfad); alt != nachweise.end() && alt->second.status == st) {
    n = alt->second.nachweis;
  } else {
    // Set by a step that names no evidence: only its source is known.
    n.ocr = st.quelle == rechnung::QuelleOcr || (st.quelle.empty() && quelle() == rechnung::QuelleOcr);
    n.berechnet = st.quelle == rechnung::QuelleBerechnet;
    n.erlaeuterung = st.hinweis;
  }
  aendern(n);
  const int seite = st.seite;
  st = bewerten(n);
  st.seite = seite;
  spur.emplace_back(pfad, n.regel);
  nachweise[std::string(pfad)] = {std::move(n), st};
}

// A computed value's evidence is its computation: the relations it was
// computed from would only confirm it again, so it is not kept for weighing
// the record's relations later.
void leser::berechnet(std::string_view pfad, std::string_view hinweis, std::string_view regel) {
  const Nachweis n = {.regel = regel, .berechnet = true, .erlaeuterung = std::string(hinweis)};
  spur.emplace_back(pfad, regel);
  if (auto alt = nachweise.find(pfad); alt != nachweise.end()) nachweise.erase(alt);
  felder[std::string(pfad)] = bewerten(n);
}

std::string leser::quelle() const {
  return std::string(!zeilen.empty() && zeilen.front().ocr ? rechnung::QuelleOcr : rechnung::QuelleText);
}

void leser::gutschriftHinweis() {
  hinweise.emplace_back(
      "Gutschrift im umsatzsteuerlichen Sinn (Abrechnung durch den Leistungsempfänger): Verkäufer ist der "
      "leistende Unternehmer. Bitte prüfen, dass es sich nicht um eine Rechnungskorrektur handelt.");
}

namespace {

// Where the next field of a part strung together with middle dots begins:
// the place and length of the first separator, npos without one. OCR reads
// the middle dot as a colon, a dash, "»" or "•" standing between blanks.
std::pair<size_t, size_t> feldTrenner(std::string_view text, bool ocr) {
  static constexpr std::string_view Punkt = " · ";
  static constexpr std::string_view Gelesen[] = {" · ", " : ", " - ", " – ", " » ", " • "};
  std::pair<size_t, size_t> erster{text.find(Punkt), Punkt.size()};
  if (!ocr) return erster;
  for (std::string_view t : Gelesen) {
    if (const size_t stelle = text.find(t); stelle < erster.first) erster = {stelle, t.size()};
  }
  // A colon stuck to a value's last digit before the next field's label
  // ("Beleg-Nr. 914524: Belegdatum …"): a label's own colon follows a letter.
  for (size_t stelle = text.find(": "); stelle != std::string_view::npos && stelle < erster.first;
       stelle = text.find(": ", stelle + 1)) {
    if (stelle > 0 && stelle + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[stelle - 1])) != 0 &&
        std::isupper(static_cast<unsigned char>(text[stelle + 2])) != 0) {
      erster = {stelle, 2};
      break;
    }
  }
  return erster;
}

// Letters OCR reads for one another in a label ("Rechnungsdalum"), each with
// the letters it may stand for.
constexpr std::pair<char, std::string_view> LabelVerwechslungen[] = {
    {'l', "ti"}, {'t', "lf"}, {'i', "lt"}, {'I', "l"}, {'f', "t"}, {'c', "eo"}, {'e', "co"},
    {'o', "ec"}, {'a', "eo"}, {'n', "ur"}, {'u', "n"},  {'r', "n"},  {'h', "b"},  {'b', "h"},
};
// Only a first word of this many letters or more is put right, and the
// search per label stops after this many readings.
constexpr size_t LabelMinBuchstaben = 5;
constexpr size_t LabelMaxBuchstaben = 30;
constexpr int LabelMaxLesarten = 4000;

// The readings of an OCR part with one letter of its first word exchanged
// for a look-alike; nothing when the first word is no word of at least
// LabelMinBuchstaben letters.
std::vector<std::string> labelLesarten(std::string_view text) {
  size_t ende = 0;
  while (ende < text.size() && ((text[ende] >= 'a' && text[ende] <= 'z') || (text[ende] >= 'A' && text[ende] <= 'Z'))) {
    ++ende;
  }
  if (ende < LabelMinBuchstaben || ende > LabelMaxBuchstaben) return {};
  std::vector<std::string> lesarten;
  for (size_t i = 0; i < ende; ++i) {
    for (const auto& [gelesen, gemeint] : LabelVerwechslungen) {
      if (text[i] != gelesen) continue;
      for (char c : gemeint) {
        std::string v(text);
        v[i] = c;
        lesarten.push_back(std::move(v));
      }
    }
  }
  return lesarten;
}

// The part that stands under `teil` of line i on the next line of its
// column, where that line follows close below on the same page: within two
// and a half lines of the larger of the two (small labels over their values).
// Lines between them with nothing under the label belong to another column
// (the address beside a column of labels set on a finer grid) and are passed by.
const Teil* teilDarunter(const std::vector<zeile>& zeilen, size_t i, const Teil& teil, size_t* zeileDarunter = nullptr) {
  const zeile& z = zeilen[i];
  for (size_t j = i + 1; j < zeilen.size(); ++j) {
    const zeile& unten = zeilen[j];
    if (unten.seite != z.seite || unten.y - z.y >= 2.5 * std::max(z.h, unten.h)) return nullptr;
    for (const Teil& k : unten.teile) {
      if (k.X < teil.X + teil.B + 10 && k.X + k.B > teil.X) {
        if (zeileDarunter) *zeileDarunter = j;
        return &k;
      }
    }
  }
  return nullptr;
}

// A scrap OCR read from specks or from a row of the block torn apart ("a0",
// "cken"): one short word without a label's or a value's shape.
bool ocrFetzen(std::string_view text) {
  const std::string_view t = trimmen(text);
  return !t.empty() && t.size() <= 4 && t.find(' ') == std::string_view::npos && t.find_first_of(".:/-") == std::string_view::npos;
}

bool hatBuchstabeOderZiffer(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80;
  });
}

// A text that opens with one of the header's labels.
bool kopfLabel(std::string_view text) {
  const Muster& m = muster();
  const std::string_view t = trimmen(text);
  for (const RE2* label : {&m.labelNummer, &m.labelDatum, &m.labelKundennummer, &m.labelLeistung, &m.labelBestellnummer,
                           &m.labelAuftrag, &m.labelLeitweg, &m.labelWaehrung}) {
    if (amAnfang(*label, t)) return true;
  }
  return false;
}

std::string_view ohneSatzzeichenLabel(std::string_view label) {
  while (!label.empty() && (label.back() == ':' || label.back() == '.' || label.back() == ' ')) label.remove_suffix(1);
  return label;
}

}  // namespace

// Of two labels of the same field read on a page, the one that holds the
// other's word and more ("Rechnungsdatum" beside the column title "Datum")
// names its value more narrowly: 1 where `neu` is the narrower, -1 where
// `alt` is, 0 where neither holds the other.
int engeresLabel(std::string_view neu, std::string_view alt) {
  if (neu.size() == alt.size() || neu.empty() || alt.empty()) return 0;
  if (neu.size() > alt.size()) return neu.find(alt) != std::string_view::npos ? 1 : 0;
  return alt.find(neu) != std::string_view::npos ? -1 : 0;
}

std::optional<fund> leser::labelWert(const RE2& label, int n, const Akzeptor& akzeptor,
                                     const std::function<bool(const zeile&)>& zulassen) const {
  std::optional<fund> gefunden;
  std::string gefundenLabel;
  const size_t grenze = n > 0 ? std::min(static_cast<size_t>(n), zeilen.size()) : zeilen.size();
  for (size_t i = 0; i < grenze; ++i) {
    const zeile& z = zeilen[i];
    if (zulassen && !zulassen(z)) continue;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      const Teil& teil = z.teile[p];
      // A label set letter by letter ("R E C H N U N G S N U M M E R") is read joined.
      const std::optional<std::string> gesperrt = gesperrtGelesen(teil.Text);
      std::string_view feld = gesperrt ? std::string_view(*gesperrt) : std::string_view(teil.Text);
      // A speck OCR read before the label ("\"Rechnungsnummer") is no part of it.
      if (z.ocr) feld = ohneFuehrende(feld, "\"'`*.,;|");
      auto t = suchen(label, feld);
      // A part that strings fields together with middle dots ("Belegnummer
      // 4711 · Belegdatum 05.03.2024"): a label may open any of its fields,
      // whose value is then the rest of that field.
      bool imFeld = false;
      if (!t || t->anfang != 0) {
        t.reset();
        std::string_view rest = feld;
        for (auto [punkt, laenge] = feldTrenner(rest, z.ocr); !t && punkt != std::string_view::npos;
             std::tie(punkt, laenge) = feldTrenner(rest, z.ocr)) {
          rest.remove_prefix(punkt + laenge);
          feld = rest.substr(0, feldTrenner(rest, z.ocr).first);
          if (auto f = suchen(label, feld); f && f->anfang == 0) t = f;
        }
        if (!t) continue;
        imFeld = true;
      }

      // Candidates: the rest of the part, the next part, the part of the next
      // line that stands under the label.
      std::vector<std::string_view> kandidaten;
      const std::string_view rest = ohneFuehrende(feld.substr(t->ende), ":.#");
      if (!rest.empty()) kandidaten.push_back(rest);
      // The next part only where it is no label itself: in a grid of boxes
      // ("Ihre Bestellung | Leistungsdatum" over their values) the value
      // stands under its label.
      if (!imFeld && p + 1 < z.teile.size() && !kopfLabel(z.teile[p + 1].Text)) kandidaten.push_back(z.teile[p + 1].Text);
      // A speck OCR read between label and value ("Rechnungsdatum | . | 11.02.2024").
      if (!imFeld && z.ocr && p + 2 < z.teile.size() && !hatBuchstabeOderZiffer(z.teile[p + 1].Text)) {
        kandidaten.push_back(z.teile[p + 2].Text);
      }
      if (!imFeld) {
        size_t darunter = 0;
        if (const Teil* k = teilDarunter(zeilen, i, teil, &darunter)) {
          kandidaten.push_back(k->Text);
          // On a scan a scrap between the label and its value is passed by.
          if (z.ocr && ocrFetzen(k->Text))
            if (const Teil* k2 = teilDarunter(zeilen, darunter, teil)) kandidaten.push_back(k2->Text);
        }
      }

      for (std::string_view k : kandidaten) {
        auto wert = akzeptor(trimmen(k));
        if (!wert) continue;
        // On OCR pages a later label on a line read with higher confidence
        // wins, unless one label names the other's kind more narrowly.
        const std::string gelesen = klein(trimmen(ohneSatzzeichenLabel(t->text())));
        const int enger = gefunden ? engeresLabel(gelesen, gefundenLabel) : 1;
        if (enger > 0 || (enger == 0 && gefunden->z->guete < z.guete)) {
          gefunden = fund{std::move(*wert), &z};
          gefundenLabel = gelesen;
        }
        break;
      }
      if (gefunden && !z.ocr) return gefunden;
    }
  }
  if (!gefunden) gefunden = ocrLabelWert(label, grenze, akzeptor, zulassen);
  return gefunden;
}

// OCR misreads a letter of a label ("Rechnungsdalum"). A part of an OCR line
// whose first word of five or more letters becomes the label with one letter
// exchanged for its look-alike labels the value beside or under it, where
// that value passes: the label is only put right where its value checks out,
// and the reading stays at most "wahrscheinlich". Bounded by
// LabelMaxLesarten readings per label.
std::optional<fund> leser::ocrLabelWert(const RE2& label, size_t grenze, const Akzeptor& akzeptor,
                                        const std::function<bool(const zeile&)>& zulassen) const {
  int gelesen = 0;
  for (size_t i = 0; i < grenze && gelesen < LabelMaxLesarten; ++i) {
    const zeile& z = zeilen[i];
    if (!z.ocr || (zulassen && !zulassen(z))) continue;
    for (size_t p = 0; p < z.teile.size() && gelesen < LabelMaxLesarten; ++p) {
      const Teil& teil = z.teile[p];
      std::vector<std::string_view> weitere;
      if (p + 1 < z.teile.size()) weitere.push_back(z.teile[p + 1].Text);
      if (const Teil* k = teilDarunter(zeilen, i, teil)) weitere.push_back(k->Text);
      // Only where a value stands beside or under the part, or in it behind
      // its first word.
      const size_t blank = teil.Text.find(' ');
      const bool wertDa =
          std::any_of(weitere.begin(), weitere.end(), [&](std::string_view k) { return akzeptor(trimmen(k)).has_value(); }) ||
          (blank != std::string::npos &&
           akzeptor(trimmen(ohneFuehrende(std::string_view(teil.Text).substr(blank), " :.#"))).has_value());
      if (!wertDa) continue;
      for (const std::string& v : labelLesarten(teil.Text)) {
        if (++gelesen > LabelMaxLesarten) break;
        auto t = suchen(label, v);
        if (!t || t->anfang != 0) continue;
        std::vector<std::string_view> kandidaten;
        const std::string_view rest = ohneFuehrende(std::string_view(v).substr(t->ende), ":.#");
        if (!rest.empty()) kandidaten.push_back(rest);
        kandidaten.insert(kandidaten.end(), weitere.begin(), weitere.end());
        for (std::string_view k : kandidaten) {
          if (auto wert = akzeptor(trimmen(k))) return fund{std::move(*wert), &z, Reparatur::Beschriftung};
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace zelto::erkennung

// The text path in its fixed order, the document kind, the header fields
// found by their labels, the currency and the reference to an earlier invoice.
#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/kopf.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

// The names of the rules that set header fields, for the trace.
constexpr std::string_view RegelArtTitel = "art.titel";
constexpr std::string_view RegelArtAnnahme = "art.annahme";
constexpr std::string_view RegelNummerLabel = "nummer.label";
constexpr std::string_view RegelNummerErsatz = "nummer.ersatz";
constexpr std::string_view RegelNummerArtwort = "nummer.artwort";
constexpr std::string_view RegelDatumLabel = "datum.label";
constexpr std::string_view RegelDatumNachNummer = "datum.nach_nummer";
constexpr std::string_view RegelDatumStempel = "datum.stempel";
constexpr std::string_view RegelLeistungLabel = "leistungsdatum.label";
constexpr std::string_view RegelKopfLabel = "kopf.label";
constexpr std::string_view RegelLeitwegLabel = "leitweg.label";
constexpr std::string_view RegelWaehrungLabel = "waehrung.label";
constexpr std::string_view RegelWaehrungBetraege = "waehrung.betraege";
constexpr std::string_view RegelBezugImText = "bezug.im_text";

std::string waehrungDerBetraege(const std::vector<zeile>& zeilen, const zeile* ausser);

constexpr size_t TitelLaenge = 45;  // a longer part is a sentence, not a title

// A part that is the label of the invoice's number alone and names the
// invoice ("Rechnungsnummer", "Rechnungs-Nr.", "Faktura-Nr."), not a label
// an item table could head a column with ("Beleg", "Bon").
bool rechnungsnummerLabel(std::string_view text) {
  const std::string_view t = trimmen(text);
  auto l = suchen(muster().labelNummer, t);
  if (!l || l->anfang != 0 || l->ende != t.size()) return false;
  const std::string k = klein(t);
  return k.find("rech") != std::string::npos || k.starts_with("re") || k.starts_with("rg") ||
         k.find("faktur") != std::string::npos || k.find("invoice") != std::string::npos;
}

// A line of column titles ("Datum | GOÄ | Leistung | Faktor | Betrag"): its
// "Datum" heads the dates of the items, not the invoice's date. A line that
// also labels the invoice's number ("Rechnungs-Nr. | Datum | Leistungszeitraum
// | Ihre USt-IdNr.") is the reference line over the header's values.
bool spaltentitel(const zeile& z) {
  if (z.teile.size() < 3 || letzterBetrag(z) || datumLesen(z.text)) return false;
  size_t benannt = 0;
  for (const Teil& t : z.teile) {
    benannt += rollenEinesTeils(t.Text).empty() ? 0 : 1;
    if (rechnungsnummerLabel(t.Text)) return false;
  }
  return benannt >= 2;
}

// "Datum der Lieferung: …", "Datum Ihrer Bestellung | …": the general date
// label with words behind it names another date of the page. A weekday, "den"
// or "vom" before the date, or the title's word ("Datum Rechnung"), keep it
// the invoice's. The first part of the line that opens with the label decides.
bool anderesDatum(const zeile& z) {
  static const std::set<std::string, std::less<>> erlaubt = {
      "den", "vom", "am", "montag", "dienstag", "mittwoch", "donnerstag", "freitag", "samstag", "sonntag",
      "mo", "di", "mi", "do", "fr", "sa", "so"};
  for (const Teil& teil : z.teile) {
    const std::string_view text = trimmen(teil.Text);
    auto t = suchen(muster().labelDatum, text);
    if (!t || t->anfang != 0) continue;
    const std::string_view rest = trimmen(ohneFuehrende(text.substr(t->ende), ":."));
    const auto w = woerter(rest);
    if (w.empty()) return false;
    if (auto d = suchen(muster().datum, rest); d && d->anfang == 0) return false;  // "March 15, 2024"
    const std::string erstes = klein(ohneSatzzeichenAmEnde(w.front()));
    const auto c = static_cast<unsigned char>(erstes.empty() ? '0' : erstes.front());
    if (!((c >= 'a' && c <= 'z') || c >= 0xC0)) return false;
    if (erlaubt.contains(erstes)) return false;
    // "Datum der Rechnung", "Datum der Rechnungsstellung", "Datum Beleg".
    for (std::string_view x : w) {
      if (hatZiffer(x)) break;
      const std::string wort = klein(x);
      if (begriff(Begriff::Ausstellung).passt(wort)) return false;
    }
    return true;
  }
  return false;
}

std::optional<std::string> periodeAkzeptieren(std::string_view kandidat) {
  if (auto kurz = zeitraumKurz(kandidat)) return kurz->first + " " + kurz->second;
  const auto daten = alleDaten(kandidat);
  if (daten.empty()) return std::nullopt;
  if (daten.size() == 1) return daten[0];
  return daten[0] + " " + daten[1];
}

std::optional<std::string> leitwegAkzeptieren(std::string_view kandidat) {
  const std::string_view wert = trimmen(ohneFuehrende(kandidat, ":."));
  if (!suchen(muster().leitwegForm, wert)) return std::nullopt;
  return std::string(wert);
}

std::optional<std::string> waehrungAkzeptieren(std::string_view kandidat) {
  const std::string wert = gross(trimmen(ohneFuehrende(kandidat, ":.")));
  if (wert.size() > 2 && suchen(muster().waehrungsCode, std::string_view(wert).substr(0, 3))) return wert.substr(0, 3);
  if (wert.starts_with("€")) return "EUR";
  return std::nullopt;
}

}  // namespace

// A value behind its own label, or in a set phrase that names it.
Nachweis mitLabel(std::string_view regel) { return {.regel = regel, .labelRang = 1}; }

// The same for a value found behind a label that OCR may have misread.
Nachweis mitLabel(std::string_view regel, const fund& f) {
  return {.regel = regel, .labelRang = 1, .reparatur = f.reparatur};
}
Nachweis inFormel(std::string_view regel) { return {.regel = regel, .formel = true}; }

// The number behind the invoice number's own label may be as short as one
// digit (a business's first invoices); a lone digit of a few anywhere else is
// a page, a position or a count.
std::optional<std::string> nummerHinterLabel(std::string_view kandidat) {
  if (auto n = nummerAkzeptieren(kandidat)) return n;
  const std::string_view t = trimmen(ohneFuehrende(kandidat, ":.#"));
  if (t.empty() || t.size() > 3 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::string(t);
}

std::string_view ohneSatzzeichenAmEnde(std::string_view s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ',' || s.back() == ';' || s.back() == ':')) s.remove_suffix(1);
  return s;
}

namespace {

// A piece of letter-spaced print: one or two letters, a single one with a
// stop or colon behind it ("Nr." is an abbreviation).
bool gesperrtesStueck(std::string_view w) {
  const std::string_view ohne = ohneSatzzeichenAmEnde(w);
  const size_t n = zeichenZahl(ohne);
  if (n < 1 || n > 2 || (n == 2 && ohne.size() < w.size())) return false;
  w = ohne;
  for (size_t i = 0; i < w.size(); ++i) {
    const auto c = static_cast<unsigned char>(w[i]);
    if (c == 0xC3 && i + 1 < w.size()) {
      ++i;  // a letter with umlaut or accent
    } else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
      return false;
    }
  }
  return true;
}

// Where another print of the same letters in the document parts them into
// words ("KONZERTHAUS AM STADTGARTEN · 42103 …" on the sender line): the
// offsets of its blanks in the lower-cased letters; none without such a print.
std::vector<size_t> wortgrenzen(const std::vector<zeile>& zeilen, const zeile& ausser, const std::string& buchstaben) {
  for (const zeile& z : zeilen) {
    if (&z == &ausser) continue;
    std::string dicht;
    std::vector<size_t> blanks;
    for (char c : klein(z.text)) {
      if (c != ' ') {
        dicht += c;
      } else if (!dicht.empty() && (blanks.empty() || blanks.back() != dicht.size())) {
        blanks.push_back(dicht.size());
      }
    }
    auto grenze = [&](size_t o) { return o == 0 || o == dicht.size() || std::binary_search(blanks.begin(), blanks.end(), o); };
    for (size_t p = dicht.find(buchstaben); p != std::string::npos; p = dicht.find(buchstaben, p + 1)) {
      const size_t e = p + buchstaben.size();
      if (!grenze(p) || !grenze(e)) continue;
      std::vector<size_t> innen;
      for (size_t b : blanks) {
        if (b > p && b < e) innen.push_back(b - p);
      }
      // Another letter-spaced print of the same name says nothing of its words.
      if (3 * innen.size() < buchstaben.size()) return innen;
    }
  }
  return {};
}

}  // namespace

// A name or title printed letter-spaced ("R E C H N U N G", "K O N Z E R T
// H A U S", where the text layer keeps some letters together: "KO N Z E RT H
// AU S"): a run of four or more single letters among pieces of one or two,
// at least two thirds of them single, is read as its words before any reader
// sees the line. The words are parted where another print of the same letters
// in the document parts them (the sender line, the imprint); without one the
// run is one word. A run may spread over several parts of the line; its
// letters go into the first of them.
void gesperrtLesen(std::vector<zeile>& zeilen) {
  for (zeile& z : zeilen) {
    struct stueck {
      std::string_view text;
      size_t teil;
    };
    std::vector<stueck> stuecke;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      for (std::string_view w : woerter(z.teile[p].Text)) stuecke.push_back({w, p});
    }
    std::vector<std::string> neu(z.teile.size());
    bool geaendert = false;
    for (size_t i = 0; i < stuecke.size();) {
      // A run begins with a single letter or opens its part, and goes on into
      // the next part only from the start of its own, across a gap of a few
      // letters or to a part of one letter ("… KG" | "R E C H N U N G" a
      // column apart are two, "R E C H N U N" | "G" one).
      const bool amTeilAnfang = i == 0 || stuecke[i - 1].teil != stuecke[i].teil;
      auto weiter = [&](size_t k) {
        if (k == i) return amTeilAnfang || zeichenZahl(stuecke[k].text) == 1;
        if (stuecke[k].teil == stuecke[k - 1].teil) return true;
        const Teil& vorn = z.teile[stuecke[k - 1].teil];
        const Teil& teil = z.teile[stuecke[k].teil];
        return amTeilAnfang && (teil.X - vorn.X - vorn.B <= 3 * std::max(z.h, 1.0) || zeichenZahl(trimmen(teil.Text)) == 1);
      };
      size_t j = i, einzeln = 0;
      while (j < stuecke.size() && gesperrtesStueck(stuecke[j].text) && weiter(j)) {
        einzeln += zeichenZahl(stuecke[j++].text) == 1 ? 1 : 0;
      }
      std::string& ziel = neu[stuecke[i].teil];
      if (!ziel.empty()) ziel += ' ';
      std::string buchstaben;
      for (size_t k = i; k < j; ++k) buchstaben.append(stuecke[k].text);
      const std::vector<size_t> grenzen =
          einzeln < 4 || 3 * einzeln < 2 * (j - i) ? std::vector<size_t>{} : wortgrenzen(zeilen, z, klein(buchstaben));
      // Without another print, only a run in capitals is letter-spaced type;
      // gaps inside lower-case words are the font's kerning ("Re c h n u n g").
      if (einzeln < 4 || 3 * einzeln < 2 * (j - i) || (grenzen.empty() && buchstaben != gross(buchstaben))) {
        ziel.append(stuecke[i++].text);
        continue;
      }
      size_t gesetzt = 0;
      for (size_t k = i; k < j; ++k) {
        const std::string_view w = stuecke[k].text;
        for (size_t c = 0; c < w.size(); ++c, ++gesetzt) {
          if (gesetzt > 0 && std::binary_search(grenzen.begin(), grenzen.end(), gesetzt)) ziel += ' ';
          ziel += w[c];
        }
      }
      geaendert = true;
      i = j;
    }
    if (!geaendert) continue;
    // A part whose letters went into the part before it is no part any more.
    std::vector<Teil> teile;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      if (neu[p].empty()) {
        if (!teile.empty()) teile.back().B = z.teile[p].X + z.teile[p].B - teile.back().X;
        continue;
      }
      teile.push_back(z.teile[p]);
      teile.back().Text = std::move(neu[p]);
    }
    z.teile = std::move(teile);
    z.text.clear();
    for (size_t p = 0; p < z.teile.size(); ++p) z.text += (p > 0 ? "   " : "") + z.teile[p].Text;
  }
}

// The translation stands behind a slash with a blank on at least one side
// ("Rechnungs-/Belegnummer" is one label): one to four words of letters.
std::string ohneUebersetzung(std::string_view text) {
  const std::string_view t = trimmen(text);
  const size_t strich = t.find('/');
  if (strich == std::string_view::npos || strich == 0 ||
      (t[strich - 1] != ' ' && (strich + 1 >= t.size() || t[strich + 1] != ' '))) {
    return std::string(t);
  }
  const std::string_view vorn = trimmen(t.substr(0, strich));
  const std::string_view hinten = trimmen(t.substr(strich + 1));
  const auto w = woerter(hinten);
  if (vorn.empty() || w.empty() || w.size() > 4 || hatZiffer(hinten) ||
      !std::all_of(hinten.begin(), hinten.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == ' ' || c == '.' || c == '-' ||
               static_cast<unsigned char>(c) >= 0x80;
      })) {
    return std::string(t);
  }
  return std::string(vorn);
}

// A date that a print or till stamp carries is no letter date: a time of day
// on its line ("Datum: 30.10.2024 Zeit: 04:59:13") or labelled on the line
// right under it ("Zeit: 04:59:13"), or a line in the page's footer.
bool stempelzeile(const std::vector<zeile>& zeilen, const zeile& z) {
  if (suchen(muster().uhrzeit, z.text) || (z.hoehe > 0 && z.y > 0.9 * z.hoehe)) return true;
  const size_t n = static_cast<size_t>(z.idx) + 1;
  if (n >= zeilen.size() || zeilen[n].seite != z.seite || zeilen[n].y - z.y >= 2.5 * std::max(z.h, zeilen[n].h)) {
    return false;
  }
  return std::any_of(zeilen[n].teile.begin(), zeilen[n].teile.end(), [](const Teil& t) {
    const std::string k = klein(trimmen(t.Text));
    return (k.starts_with("zeit") || k.starts_with("uhrzeit")) && suchen(muster().uhrzeit, k);
  });
}

// A word before a title that points to another invoice ("zur Rechnung Nr. …",
// "gemäß Rechnung …") or to the buyer's ("Ihre Rechnung …"), or an article
// or preposition that makes the title part of a sentence.
const RE2& artwortMuster() {
  static const RE2 artwort(mitBegriffen(R"re((?i)^\pL*(?:@Titel@)(?:\s*/\s*\pL+(?:\s\pL+)?)?\s*[:.]?$)re"));
  return artwort;
}

bool verweisWort(std::string_view wort) {
  static const std::set<std::string, std::less<>> verweis = {
      "zur", "zu", "zum", "der", "die", "das", "den", "gemäß", "auf", "für", "aus", "laut", "lt.",
      "von", "vom", "unsere", "unserer", "ihre", "ihrer", "bezug", "storno", "korrektur", "siehe"};
  return verweis.contains(klein(wort));
}

std::string artAusTitel(std::string_view titel) {
  std::string_view rest = titel;
  if (auto t = suchen(muster().nummerierung, rest)) rest.remove_prefix(t->ende);
  const std::string s = klein(rest);
  if (s.find("korrektur") != std::string::npos || s.find("berichtig") != std::string::npos) {
    return std::string(rechnung::ArtKorrektur);
  }
  if (s.starts_with("storno")) return std::string(rechnung::ArtStorno);
  if (s.starts_with("gutschrift") || s.starts_with("credit note") || s.starts_with("avoir")) {
    return std::string(rechnung::ArtGutschrift);
  }
  if (s.starts_with("anzahlung") || s.starts_with("abschlag") || s.starts_with("vorauszahlung")) {
    return std::string(rechnung::ArtAnzahlung);
  }
  if (s.starts_with("schluss") || s.starts_with("schluß") || s.starts_with("endrechnung")) {
    return std::string(rechnung::ArtSchluss);
  }
  return std::string(rechnung::ArtRechnung);
}

void leser::kopfSetzen(std::string_view feld, const std::string& wert, const Nachweis& n, const zeile* z) {
  kopfKandidaten.push_back({std::string(feld), wert, z, n});
  std::string& ziel = feld == "nummer" ? daten.nummer : daten.datum;
  if (!ziel.empty()) return;
  ziel = wert;
  setzen(feld, n, z);
}

// One choice over what every reader proposed for the number and the date.
// A value weighs the confirmations of its best reading (its own label, a set
// phrase, a place that names its role), one more for a second print on
// another line, one less for a doubt its reader names. The heaviest value is
// taken, at equal weight the one the earliest reader found. Another value
// that is confirmed itself and weighs at most one less competes with it:
// neither is more than a guess.
void leser::kopfWaehlen() {
  struct wert {
    const kopfKandidat* erster;
    const kopfKandidat* bester;
    bool zweiterDruck = false;
  };
  auto gewicht = [](const Nachweis& n) { return bestaetigungen(n) - (n.zweifel != Zweifel::Keiner ? 1 : 0); };
  for (const std::string_view feld : {std::string_view("nummer"), std::string_view("datum")}) {
    std::vector<wert> werte;
    for (const kopfKandidat& k : kopfKandidaten) {
      if (k.feld != feld) continue;
      auto w = std::find_if(werte.begin(), werte.end(), [&](const wert& x) { return x.erster->wert == k.wert; });
      if (w == werte.end()) {
        werte.push_back({&k, &k});
        continue;
      }
      w->zweiterDruck = w->zweiterDruck || (k.z && w->erster->z && k.z != w->erster->z);
      if (gewicht(k.nachweis) > gewicht(w->bester->nachweis)) w->bester = &k;
    }
    auto summe = [&](const wert& w) { return gewicht(w.bester->nachweis) + (w.zweiterDruck ? 1 : 0); };
    const wert* gewaehlt = nullptr;
    for (const wert& w : werte) {
      if (!gewaehlt || summe(w) > summe(*gewaehlt)) gewaehlt = &w;
    }
    if (!gewaehlt) continue;
    const bool konkurrenz = std::any_of(werte.begin(), werte.end(), [&](const wert& w) {
      return &w != gewaehlt && summe(w) >= 1 && summe(w) + 1 >= summe(*gewaehlt);
    });
    Nachweis n = gewaehlt->bester->nachweis;
    n.wiederholt = n.wiederholt || gewaehlt->zweiterDruck;
    if (konkurrenz && n.zweifel == Zweifel::Keiner) {
      n.zweifel = Zweifel::Mehrdeutig;
      if (n.erlaeuterung.empty()) {
        n.erlaeuterung = feld == "nummer" ? "Mehrere Rechnungsnummern gefunden – bitte prüfen."
                                          : "Mehrere Rechnungsdaten gefunden – bitte prüfen.";
      }
    }
    (feld == "nummer" ? daten.nummer : daten.datum) = gewaehlt->erster->wert;
    setzen(feld, std::move(n), gewaehlt->bester->z);
  }
}

// A credit note ("Gutschrift", "Credit note") is, in the sense of the VAT
// law, the settlement its recipient issues (self-billing): the kind
// "gutschrift" with its note, where the document says that the recipient of
// the supply issued it ("Gutschrift im Sinne des § 14 Abs. 2 UStG",
// "Abrechnung durch den Leistungsempfänger"). Without that sentence it is
// what sellers mostly mean by the word, a refund or credit to their
// customer: a correction that credits (type code 381), issued by whoever's
// letterhead it bears, never a claim on the customer. That reading stays in
// doubt for the user to confirm.
void leser::gutschriftArt(const zeile& titel) {
  const RE2& selbst = muster().kopfSelbstabrechnung;
  const auto satz = std::find_if(zeilen.begin(), zeilen.end(), [&](const zeile& z) { return passt(selbst, z.text); });
  if (satz != zeilen.end()) {
    daten.dokumentart = std::string(rechnung::ArtGutschrift);
    gutschriftHinweis();
    Nachweis n = mitLabel(RegelArtSelbstabrechnung);
    n.formel = true;  // the sentence names who issued it
    setzen("dokumentart", n, &titel);
    return;
  }
  daten.dokumentart = std::string(rechnung::ArtKorrektur);
  daten.typcode = "381";
  setzen("dokumentart",
         {.regel = RegelArtGutschriftOhneSatz,
          .labelRang = 1,
          .zweifel = Zweifel::Belegart,
          .erlaeuterung = "Gutschrift ohne Hinweis auf eine Abrechnung durch den Leistungsempfänger: als Gutschrift "
                          "des Ausstellers an seinen Kunden gelesen (Rechnungskorrektur, die gutschreibt). Stellt der "
                          "Leistungsempfänger sie aus, bitte die Belegart „Gutschrift (Abrechnung durch den "
                          "Leistungsempfänger)“ wählen."},
         &titel);
}

void leser::dokumentart(int kopfgrenze) {
  bool gesetzt = false;
  const size_t grenze =
      static_cast<size_t>(std::clamp(std::min(kopfgrenze, TitelZeilen), 0, static_cast<int>(zeilen.size())));
  for (size_t i = 0; i < grenze; ++i) {
    const zeile& z = zeilen[i];
    std::vector<std::string> kandidaten;
    for (const Teil& teil : z.teile) kandidaten.emplace_back(trimmen(teil.Text));
    for (const std::string& kandidat : kandidaten) {
      const std::string_view text = kandidat;
      if (text.size() > TitelLaenge) continue;
      // A refund titled as such ("Erstattung", "Rückerstattung", a credit for
      // returned goods), alone or with its number, is a credit note.
      static const RE2 erstattung(
          R"re((?i)^(?:rück)?erstattung|^(?:retouren?|rücksende|rückgabe)gutschrift)re");
      static const RE2 erstattungAllein(R"re((?i)^\S+(?:\s+(?:nr\.?|nummer|no\.?))?\s*[:#]?\s*[A-Za-z0-9\-/._]*$)re");
      if (RE2::PartialMatch(text, erstattung) && RE2::FullMatch(text, erstattungAllein)) {
        gutschriftArt(z);
        return;
      }
      auto t = suchen(muster().titel, text);
      if (!t || t->anfang != 0) continue;
      const std::string art = artAusTitel(t->text());
      // A plain "Rechnung" never replaces a kind already found.
      if (art == rechnung::ArtRechnung && gesetzt) continue;
      if (art == rechnung::ArtGutschrift) {
        gutschriftArt(z);
        return;
      }
      if (!gesetzt || daten.dokumentart == rechnung::ArtRechnung) {
        daten.dokumentart = art;
        setzen("dokumentart", mitLabel(RegelArtTitel), &z);
        gesetzt = true;
      }
      if (art != rechnung::ArtRechnung) return;
    }
  }
  if (!gesetzt) {
    daten.dokumentart = std::string(rechnung::ArtRechnung);
    setzen("dokumentart",
           {.regel = RegelArtAnnahme,
            .berechnet = true,
            .zweifel = Zweifel::Annahme,
            .erlaeuterung = "Keine Belegart im Dokument gefunden – als Rechnung angenommen."},
           nullptr);
  }
}

void leser::kopfdaten(int kopfgrenze) {
  const Muster& m = muster();
  // A label of rank 2 only hints at its field ("Bestellung" names the
  // buyer's order as often as the seller's confirmation of it).
  auto einfacheSuche = [&](const RE2& beschriftung, int grenze, const Akzeptor& akzeptor, std::string& ziel,
                           const char* pfad, int rang) {
    if (auto f = labelWert(beschriftung, grenze, akzeptor)) {
      ziel = f->wert;
      setzen(pfad, {.regel = RegelKopfLabel, .labelRang = rang, .reparatur = f->reparatur}, f->z);
    }
  };

  const zeile* nummerZeile = nullptr;
  if (auto f = labelWert(m.labelNummer, kopfgrenze, nummerHinterLabel)) {
    nummerZeile = f->z;
    kopfSetzen("nummer", f->wert, mitLabel(RegelNummerLabel, *f), f->z);
  }
  if (auto f = labelWert(m.labelDatum, kopfgrenze, datumAkzeptieren,
                         [this](const zeile& z) {
                           return !stempelzeile(zeilen, z) && !spaltentitel(z) && !anderesDatum(z);
                         })) {
    kopfSetzen("datum", f->wert, mitLabel(RegelDatumLabel, *f), f->z);
  }
  titelzeileLesen(kopfgrenze);
  // The date behind the labelled number ("Quittung Nr. Q-17 vom 05.03.2024").
  if (nummerZeile && !stempelzeile(zeilen, *nummerZeile)) {
    const std::string text = einfach(nummerZeile->text);
    if (const size_t stelle = text.find(daten.nummer); stelle != std::string::npos) {
      const std::string_view danach = trimmen(std::string_view(text).substr(stelle + daten.nummer.size()));
      if (auto t = suchen(tabellenMuster().titelDatum, danach)) {
        if (auto d = datumLesen(t->gruppe(1))) {
          kopfSetzen("datum", *d, inFormel(RegelDatumNachNummer), nummerZeile);
        }
      }
    }
  }
  // A row of captions over the header's values ("Rechnung | Datum | Kunde"
  // over "2024-117 | 05.03.2024 | 4711"): the kind's own word heads the
  // number's column, a compound of it ("Sammelrechnung") and the same in two
  // languages ("Invoice / Rechnung") alike. The bare label of a number
  // ("Nummer", "Nr.") there only hints at it: a short count is no number,
  // and any label that names the invoice outweighs it. A caption row that
  // wraps ("Nummer /" over "Number") goes on in the next line, whose words
  // head nothing of their own.
  static const RE2 nurNummer(R"re((?i)^(?:nr|nummer|no)\.?(?:\s*/\s*\pL+\.?)?\s*:?$)re");
  auto beschriftungen = [this](const zeile& z) {
    if (z.teile.size() < 2 || std::any_of(z.teile.begin(), z.teile.end(), [](const Teil& t) { return hatZiffer(t.Text); })) {
      return false;
    }
    const size_t i = static_cast<size_t>(&z - zeilen.data());
    const zeile* oben = i > 0 ? &zeilen[i - 1] : nullptr;
    return !oben || oben->seite != z.seite || z.y - oben->y > 1.5 * std::max(z.h, oben->h) ||
           std::none_of(oben->teile.begin(), oben->teile.end(),
                        [](const Teil& t) { return trimmen(t.Text).ends_with('/'); });
  };
  if (auto f = labelWert(artwortMuster(), kopfgrenze, nummerHinterLabel, beschriftungen)) {
    kopfSetzen("nummer", f->wert, mitLabel(RegelNummerArtwort, *f), f->z);
  }
  if (auto f = labelWert(nurNummer, kopfgrenze, nummerAkzeptieren, beschriftungen)) {
    kopfSetzen("nummer", f->wert, {.regel = RegelNummerArtwort, .labelRang = 2, .reparatur = f->reparatur}, f->z);
  }
  // Every reader proposes; a value is written only where none was before.
  nummerUnterTitel(kopfgrenze);
  nummerImSatz(kopfgrenze);
  nummerNebenAbsender(kopfgrenze);
  datumUnterNummer(kopfgrenze);
  ortUndDatum(kopfgrenze);
  // A stamp's date only where the document names no other (a till receipt):
  // behind a date label, else a date beside a time of day ("12.03.2024 14:32").
  const Nachweis stempel = {
      .regel = RegelDatumStempel,
      .labelRang = 1,
      .zweifel = Zweifel::Rolle,
      .erlaeuterung =
          "Das Datum steht neben einer Uhrzeit oder in der Fußzeile – bitte prüfen, ob es das Rechnungsdatum ist."};
  if (daten.datum.empty()) {
    if (auto f = labelWert(m.labelDatum, kopfgrenze, datumAkzeptieren,
                           [](const zeile& z) { return !spaltentitel(z) && !anderesDatum(z); })) {
      kopfSetzen("datum", f->wert, stempel, f->z);
    }
  }
  for (size_t i = 0; daten.datum.empty() && i < zeilen.size(); ++i) {
    if (!suchen(m.uhrzeit, zeilen[i].text)) continue;
    const auto gefunden = alleDaten(zeilen[i].text);
    if (gefunden.size() != 1) continue;
    Nachweis n = stempel;
    n.labelRang = 0;
    kopfSetzen("datum", gefunden.front(), n, &zeilen[i]);
  }

  // A document that prints no invoice number names the job, order, ticket or
  // receipt it settles, or the reference of the notice it is: that number is
  // proposed behind a label that only hints at it, its role in doubt, so that
  // any invoice number outweighs it.
  if (auto f = labelWert(m.labelErsatznummer, kopfgrenze, nummerAkzeptieren)) {
    kopfSetzen("nummer", f->wert,
               {.regel = RegelNummerErsatz,
                .labelRang = 2,
                .zweifel = Zweifel::Rolle,
                .erlaeuterung = "Keine Rechnungsnummer gedruckt – die Auftrags-, Beleg- oder Bescheidnummer übernommen. "
                                "Bitte prüfen."},
               f->z);
  }

  kopfWaehlen();
  datumMitSchraegstrichen();

  if (auto f = labelWert(m.labelLeistung, kopfgrenze, periodeAkzeptieren)) {
    const auto teile = woerter(f->wert);
    daten.leistungsdatum = std::string(teile.at(0));
    if (teile.size() > 1) daten.leistungBis = std::string(teile[1]);
    const bool voraus = klein(f->z->text).find("voraussichtlich") != std::string::npos;
    Nachweis n = mitLabel(RegelLeistungLabel, *f);
    if (voraus) n.erlaeuterung = "Als voraussichtlicher Leistungszeitraum angegeben.";
    setzen("leistungsdatum", n, f->z);
  }

  einfacheSuche(m.labelKundennummer, kopfgrenze, nummerAkzeptieren, daten.kundennummer, "kundennummer", 1);
  einfacheSuche(m.labelBestellnummer, kopfgrenze, textAkzeptieren, daten.bestellnummer, "bestellnummer", 2);
  einfacheSuche(m.labelAuftrag, kopfgrenze, nummerAkzeptieren, daten.auftrag, "auftrag", 1);
  einfacheSuche(m.labelBezug, kopfgrenze, nummerAkzeptieren, daten.bezug, "bezug", 1);

  // The routing ID often stands in the footer or the buyer block: all lines.
  if (auto f = labelWert(m.labelLeitweg, 0, leitwegAkzeptieren)) {
    daten.leitwegId = f->wert;
    daten.oeffentlich = true;
    setzen("leitwegId", mitLabel(RegelLeitwegLabel, *f), f->z);
  }

  if (auto f = labelWert(m.labelWaehrung, kopfgrenze, waehrungAkzeptieren)) {
    daten.waehrung = f->wert;
    // The amounts printed in the same currency confirm the label.
    Nachweis n = mitLabel(RegelWaehrungLabel, *f);
    n.wiederholt = waehrungDerBetraege(zeilen, f->z) == daten.waehrung;
    setzen("waehrung", n, f->z);
  } else {
    waehrungAusBetraegen();
  }
}

namespace {

// The currency most of the document's amounts are printed in, counted over
// every line but `ausser` (a label's own line); empty where none names one.
std::string waehrungDerBetraege(const std::vector<zeile>& zeilen, const zeile* ausser) {
  // The tokens and the slot each counts for: "EUR" and "€" count together,
  // "$" and "£" each for itself. A tie goes to the slot listed first.
  struct Zeichen {
    std::string_view text;
    size_t platz;
  };
  static constexpr std::array<Zeichen, 12> zeichen = {{{"EUR", 0},
                                                       {"€", 0},
                                                       {"USD", 1},
                                                       {"CHF", 2},
                                                       {"GBP", 3},
                                                       {"PLN", 4},
                                                       {"CZK", 5},
                                                       {"DKK", 6},
                                                       {"SEK", 7},
                                                       {"NOK", 8},
                                                       {"$", 9},
                                                       {"£", 10}}};
  static constexpr std::array<std::string_view, 11> codes = {"EUR", "USD", "CHF", "GBP", "PLN", "CZK",
                                                             "DKK", "SEK", "NOK", "USD", "GBP"};
  std::array<int, codes.size()> anzahl{};
  for (const zeile& z : zeilen) {
    if (&z == ausser) continue;
    for (const Zeichen& k : zeichen) {
      for (size_t p = z.text.find(k.text); p != std::string::npos; p = z.text.find(k.text, p + k.text.size())) {
        ++anzahl[k.platz];
      }
    }
  }
  // Swiss francs as Swiss print writes them before an amount ("Fr. 80.00",
  // "SFr. 3'329.50"); "Fr." before a name is the salutation.
  const RE2& franken = muster().kopfFranken;
  for (const zeile& z : zeilen) {
    if (&z == ausser) continue;
    re2::StringPiece rest(z.text);
    while (RE2::FindAndConsume(&rest, franken)) ++anzahl[2];
  }
  size_t bester = 0;
  for (size_t k = 1; k < anzahl.size(); ++k) {
    if (anzahl[k] > anzahl[bester]) bester = k;
  }
  if (anzahl[bester] == 0) return {};
  return std::string(codes[bester]);
}

}  // namespace

void leser::waehrungAusBetraegen() {
  std::string code = waehrungDerBetraege(zeilen, nullptr);
  if (code.empty()) return;
  daten.waehrung = std::move(code);
  // The page of no single line: the first line says whether OCR read the document.
  setzen("waehrung",
         {.regel = RegelWaehrungBetraege,
          .wiederholt = true,
          .ocr = !zeilen.empty() && zeilen.front().ocr,
          .erlaeuterung = "Aus den Währungsangaben der Beträge abgeleitet."},
         nullptr);
}

void leser::bezugLesen() {
  if (daten.dokumentart != rechnung::ArtKorrektur && daten.dokumentart != rechnung::ArtStorno &&
      daten.dokumentart != rechnung::ArtSchluss && daten.dokumentart != rechnung::ArtGutschrift) {
    return;
  }
  for (const zeile& z : zeilen) {
    auto t = suchen(muster().bezugImText, z.text);
    if (!t) continue;
    std::string_view nummer, datum;
    for (size_t g = 1; g <= 7; g += 2) {
      if (!t->gruppe(g).empty()) {
        nummer = t->gruppe(g);
        datum = t->gruppe(g + 1);
        break;
      }
    }
    nummer = ohneSatzzeichenAmEnde(nummer);
    if (nummer.empty() || nummer == daten.nummer) continue;
    if (daten.bezug.empty()) {
      daten.bezug = std::string(nummer);
      setzen("bezug",
             {.regel = RegelBezugImText,
              .formel = true,
              .zweifel = Zweifel::Rolle,
              .erlaeuterung = "Aus dem Hinweistext entnommen – bitte prüfen."},
             &z);
    }
    if (daten.bezugDatum.empty() && nummer == daten.bezug) {
      if (auto d = datumLesen(datum)) daten.bezugDatum = *d;
    }
    if (!daten.bezug.empty() && !daten.bezugDatum.empty()) return;
  }
}

}  // namespace zelto::erkennung

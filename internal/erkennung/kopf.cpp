// The text path in its fixed order, the document kind, the header fields
// found by their labels, the currency and the reference to an earlier invoice.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/intern.h"
#include "internal/erkennung/leser.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

constexpr int KopfHoechstens = 80;  // the head region never reaches further
constexpr int TitelZeilen = 40;     // a title stands in the first lines
constexpr size_t TitelLaenge = 45;  // a longer part is a sentence, not a title

std::string_view ohneSatzzeichenAmEnde(std::string_view s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ',' || s.back() == ';' || s.back() == ':')) s.remove_suffix(1);
  return s;
}

// A title set letter by letter ("R E C H N U N G"): four or more single
// letters in a row become one word; the rest of the text stays.
std::string gesperrtZusammen(std::string_view text) {
  const auto w = woerter(text);
  auto einzeln = [](std::string_view x) {
    const auto c = x.empty() ? 0 : static_cast<unsigned char>(x.front());
    return zeichenZahl(x) == 1 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0);
  };
  std::string aus;
  for (size_t i = 0; i < w.size();) {
    size_t j = i;
    while (j < w.size() && einzeln(w[j])) ++j;
    if (!aus.empty()) aus.push_back(' ');
    if (j - i >= 4) {
      for (size_t k = i; k < j; ++k) aus.append(w[k]);
      i = j;
    } else {
      aus.append(w[i]);
      ++i;
    }
  }
  return aus;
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
bool verweisWort(std::string_view wort) {
  static const std::set<std::string, std::less<>> verweis = {
      "zur", "zu", "zum", "der", "die", "das", "den", "gemäß", "auf", "für", "aus", "laut", "lt.",
      "von", "vom", "unsere", "unserer", "ihre", "ihrer", "bezug", "storno", "korrektur", "siehe"};
  return verweis.contains(klein(wort));
}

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
      for (std::string_view stamm : {"rechnung", "beleg", "ausstellung", "invoice", "faktur"}) {
        if (wort.find(stamm) != std::string::npos) return false;
      }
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

namespace {

// The line's text again from its parts, after a part was mended.
void textNeuSetzen(zeile& z) {
  z.text.clear();
  for (size_t i = 0; i < z.teile.size(); ++i) {
    if (i > 0) z.text += "   ";
    z.text += trimmen(z.teile[i].Text);
  }
}

// An amount printed with one stray character ("2533;00"), as it was meant.
struct stoerzeichen {
  size_t zeile;
  std::string gedruckt;
  dezimal::Zahl betrag;
};

// Mends the amounts of the lines that carry a stray character, so that the
// readers keep their rows; answers what was mended.
std::vector<stoerzeichen> stoerzeichenBerichtigen(std::vector<zeile>& zeilen) {
  std::vector<stoerzeichen> liste;
  for (zeile& z : zeilen) {
    bool geaendert = false;
    for (Teil& t : z.teile) {
      auto aus = betragOhneStoerzeichen(t.Text);
      if (!aus) continue;
      liste.push_back({static_cast<size_t>(z.idx), std::string(trimmen(t.Text)), *betragLesen(*aus)});
      t.Text = *aus;
      geaendert = true;
    }
    if (geaendert) textNeuSetzen(z);
  }
  return liste;
}

// Amounts with the sign or code of another currency than the euro ("CHF
// 150.00", "Fr. 1'500.00", "$150.00", "80,00 £"): the amount alone, so that
// the readers take it as they take amounts in euro; the currency itself was
// read with the header.
void fremdwaehrungAbloesen(std::vector<zeile>& zeilen) {
  const RE2& vorn = muster().kopfFremdVorn;
  const RE2& hinten = muster().kopfFremdHinten;
  for (zeile& z : zeilen) {
    bool geaendert = false;
    for (Teil& t : z.teile) {
      std::string betrag;
      const std::string_view text = trimmen(t.Text);
      if (!RE2::FullMatch(text, vorn, &betrag) && !RE2::FullMatch(text, hinten, &betrag)) continue;
      if (!betragLesen(betrag)) continue;
      t.Text = betrag;
      geaendert = true;
    }
    if (geaendert) textNeuSetzen(z);
  }
}

// An item or total whose amount was mended is uncertain, with the print in its note.
void stoerzeichenVermerken(leser& l, const std::vector<stoerzeichen>& liste) {
  if (liste.empty()) return;
  auto gleich = [](std::string_view text, const dezimal::Zahl& z) {
    auto w = dezimal::Kanonisch(text);
    return w && w->Runden(2).Gleich(z.Runden(2));
  };
  auto vermerken = [&](const std::string& pfad, const std::string& gedruckt) {
    rechnung::Feldstatus& st = l.felder[pfad];
    if (st.quelle.empty()) st.quelle = l.quelle();
    st.guete = std::string(rechnung::GueteUnsicher);
    st.hinweis = Format("Gedruckt steht „%s“; ein fremdes Zeichen im Betrag wurde berichtigt – bitte prüfen.", gedruckt);
  };
  for (const stoerzeichen& s : liste) {
    const zeile& z = l.zeilen[s.zeile];
    for (size_t k = 0; k < l.daten.positionen.size(); ++k) {
      const rechnung::Position& p = l.daten.positionen[k];
      const std::string_view text = trimmen(p.beschreibung);
      if (text.empty() || z.text.find(std::string(text.substr(0, std::min<size_t>(text.size(), 20)))) == std::string::npos) continue;
      if (gleich(p.netto, s.betrag) || gleich(p.einzelpreis, s.betrag)) vermerken(Format("positionen.%d", k), s.gedruckt);
    }
    const rechnung::Summen& su = l.daten.summen;
    for (const auto& [pfad, wert] : {std::pair<std::string, const std::string*>{"summen.netto", &su.netto},
                                     {"summen.steuer", &su.steuer},
                                     {"summen.brutto", &su.brutto},
                                     {"summen.zahlbetrag", &su.zahlbetrag}}) {
      auto st = l.felder.find(pfad);
      if (st != l.felder.end() && st->second.quelle != rechnung::QuelleBerechnet && gleich(*wert, s.betrag) &&
          letzterBetrag(z) && letzterBetrag(z)->Gleich(s.betrag)) {
        vermerken(pfad, s.gedruckt);
      }
    }
  }
}

}  // namespace

Ergebnis ausText(const std::vector<Seite>& seiten) {
  leser l(zeilenListe(seiten));
  const std::vector<stoerzeichen> stoerzeichen = stoerzeichenBerichtigen(l.zeilen);
  Ergebnis e;
  e.version = RegelVersion;

  int ocrSeiten = 0;
  for (const Seite& s : seiten) ocrSeiten += s.Quelle == QuelleOcr ? 1 : 0;

  if (l.zeilen.empty()) {
    e.quelle = "keine";
    e.hinweise.emplace_back("Im Dokument wurde kein Text gefunden. Bitte die Angaben manuell erfassen.");
    e.daten.dokumentart = std::string(rechnung::ArtRechnung);
    return e;
  }

  const int alleSeiten = static_cast<int>(seiten.size());
  if (ocrSeiten == alleSeiten) {
    e.quelle = std::string(rechnung::QuelleOcr);
    e.hinweise.emplace_back(
        "Der Text wurde per Texterkennung (OCR) aus einem Bild gewonnen. Bitte alle Angaben besonders sorgfältig "
        "prüfen.");
  } else if (ocrSeiten > 0) {
    e.quelle = "gemischt";
    e.hinweise.push_back(Format("%d von %d Seiten wurden per Texterkennung (OCR) gelesen.", ocrSeiten, alleSeiten));
  } else {
    e.quelle = std::string(rechnung::QuelleText);
  }

  // The head region ends at the item table's header row.
  int kopfgrenze = static_cast<int>(l.zeilen.size());
  for (size_t i = 0; i < l.zeilen.size(); ++i) {
    if (auto kopf = kopfzeileIn(l.zeilen, i)) {
      kopfgrenze = static_cast<int>(kopf->von);
      break;
    }
  }
  kopfgrenze = std::min(kopfgrenze, KopfHoechstens);

  l.dokumentart(kopfgrenze);
  l.kopfdaten(kopfgrenze);
  if (l.daten.waehrung != "EUR") fremdwaehrungAbloesen(l.zeilen);
  l.parteienLesen(kopfgrenze);
  l.kennungenLesen();
  l.vertretenerVerkaeufer();
  l.bankLesen();
  l.kontakteLesen();
  l.skontoLesen();
  int tabellenende = l.steuerJeZeileLesen();
  if (tabellenende < 0) tabellenende = l.tabelleLesen();
  // Without an item table in a document shorter than the head region, the
  // totals block begins at its first line labelled as a total and carrying
  // an amount ("Rechnungsbetrag   25,64 €"); the lines above it are items.
  if (tabellenende < 0 && kopfgrenze >= static_cast<int>(l.zeilen.size())) {
    for (size_t i = 0; i < l.zeilen.size() && tabellenende < 0; ++i) {
      const zeile& z = l.zeilen[i];
      if (!z.teile.empty() && passt(tabellenMuster().summenlabel, trimmen(z.teile.front().Text)) && letzterBetrag(z)) {
        tabellenende = static_cast<int>(i) - 1;
      }
    }
  }
  if (tabellenende < 0) tabellenende = kopfgrenze;
  l.summenLesen(tabellenende + 1);
  l.wertpaareLesen();
  l.steuerschuldUebergang();
  l.kleinunternehmer();
  l.ergaenzen();
  l.rechnerischErgaenzen();
  l.einheitenAusTexten();
  l.mengenAusTexten();
  l.positionssaetzeErgaenzen();
  l.ocrPositionenBerichtigen();
  l.ocrBeschreibungenBereinigen();
  stoerzeichenVermerken(l, stoerzeichen);
  if (l.daten.positionen.empty()) {
    e.hinweise.emplace_back("Keine Positionstabelle erkannt. Bitte die Positionen manuell erfassen.");
  }
  l.leistungAusPositionen();
  l.bezugLesen();

  e.daten = std::move(l.daten);
  e.felder = std::move(l.felder);
  for (std::string& h : l.hinweise) e.hinweise.push_back(std::move(h));
  return e;
}

void leser::dokumentart(int kopfgrenze) {
  bool gesetzt = false;
  const size_t grenze =
      static_cast<size_t>(std::clamp(std::min(kopfgrenze, TitelZeilen), 0, static_cast<int>(zeilen.size())));
  for (size_t i = 0; i < grenze; ++i) {
    const zeile& z = zeilen[i];
    std::vector<std::string> kandidaten;
    for (const Teil& teil : z.teile) kandidaten.emplace_back(trimmen(teil.Text));
    // A title set letter by letter, its letters maybe spread over parts.
    const std::string einfachText = einfach(z.text);
    if (std::string zusammen = gesperrtZusammen(einfachText); zusammen != einfachText) {
      const auto w = woerter(zusammen);
      for (std::string_view x : w) {
        if (zeichenZahl(x) >= 4 && x.find_first_of("0123456789") == std::string_view::npos) kandidaten.emplace_back(x);
      }
    }
    for (const std::string& kandidat : kandidaten) {
      const std::string_view text = kandidat;
      if (text.size() > TitelLaenge) continue;
      auto t = suchen(muster().titel, text);
      if (!t || t->anfang != 0) continue;
      const std::string art = artAusTitel(t->text());
      // A plain "Rechnung" never replaces a kind already found.
      if (art == rechnung::ArtRechnung && gesetzt) continue;
      if (!gesetzt || daten.dokumentart == rechnung::ArtRechnung) {
        daten.dokumentart = art;
        setzen("dokumentart", rechnung::GueteWahrscheinlich, "", &z);
        gesetzt = true;
      }
      if (art != rechnung::ArtRechnung) {
        if (art == rechnung::ArtGutschrift) gutschriftHinweis();
        return;
      }
    }
  }
  if (!gesetzt) {
    daten.dokumentart = std::string(rechnung::ArtRechnung);
    rechnung::Feldstatus s;
    s.guete = std::string(rechnung::GueteUnsicher);
    s.quelle = std::string(rechnung::QuelleBerechnet);
    s.hinweis = "Keine Belegart im Dokument gefunden – als Rechnung angenommen.";
    felder["dokumentart"] = std::move(s);
  }
}

void leser::kopfdaten(int kopfgrenze) {
  const Muster& m = muster();
  auto einfacheSuche = [&](const RE2& label, int grenze, const Akzeptor& akzeptor, std::string& ziel, const char* pfad,
                           std::string_view guete) {
    if (auto f = labelWert(label, grenze, akzeptor)) {
      ziel = f->wert;
      setzen(pfad, guete, "", f->z);
    }
  };

  const zeile* nummerZeile = nullptr;
  if (auto f = labelWert(m.labelNummer, kopfgrenze, nummerAkzeptieren)) {
    daten.nummer = f->wert;
    nummerZeile = f->z;
    setzen("nummer", rechnung::GueteWahrscheinlich, "", f->z);
  }
  if (auto f = labelWert(m.labelDatum, kopfgrenze, datumAkzeptieren,
                         [this](const zeile& z) {
                           return !stempelzeile(zeilen, z) && !spaltentitel(z) && !anderesDatum(z);
                         })) {
    daten.datum = f->wert;
    setzen("datum", rechnung::GueteWahrscheinlich, "", f->z);
  }
  titelzeileLesen(kopfgrenze);
  // The date behind the labelled number ("Quittung Nr. Q-17 vom 05.03.2024").
  if (daten.datum.empty() && nummerZeile && !stempelzeile(zeilen, *nummerZeile)) {
    const std::string text = einfach(nummerZeile->text);
    if (const size_t stelle = text.find(daten.nummer); stelle != std::string::npos) {
      const std::string_view danach = trimmen(std::string_view(text).substr(stelle + daten.nummer.size()));
      if (auto t = suchen(tabellenMuster().titelDatum, danach)) {
        if (auto d = datumLesen(t->gruppe(1))) {
          daten.datum = *d;
          setzen("datum", rechnung::GueteWahrscheinlich, "", nummerZeile);
        }
      }
    }
  }
  if (daten.nummer.empty()) nummerUnterTitel(kopfgrenze);
  if (daten.nummer.empty()) nummerImSatz(kopfgrenze);
  if (daten.nummer.empty()) nummerNebenAbsender(kopfgrenze);
  if (daten.datum.empty()) datumUnterNummer(kopfgrenze);
  if (daten.datum.empty()) ortUndDatum(kopfgrenze);
  if (daten.datum.empty()) datumImOcrBlock(kopfgrenze);
  // A stamp's date only where the document names no other (a till receipt):
  // behind a date label, else a date beside a time of day ("12.03.2024 14:32").
  constexpr const char* StempelHinweis =
      "Das Datum steht neben einer Uhrzeit oder in der Fußzeile – bitte prüfen, ob es das Rechnungsdatum ist.";
  if (daten.datum.empty()) {
    if (auto f = labelWert(m.labelDatum, kopfgrenze, datumAkzeptieren,
                           [](const zeile& z) { return !spaltentitel(z) && !anderesDatum(z); })) {
      daten.datum = f->wert;
      setzen("datum", rechnung::GueteUnsicher, StempelHinweis, f->z);
    }
  }
  for (size_t i = 0; daten.datum.empty() && i < zeilen.size(); ++i) {
    if (!suchen(m.uhrzeit, zeilen[i].text)) continue;
    const auto gefunden = alleDaten(zeilen[i].text);
    if (gefunden.size() != 1) continue;
    daten.datum = gefunden.front();
    setzen("datum", rechnung::GueteUnsicher, StempelHinweis, &zeilen[i]);
  }

  datumMitSchraegstrichen();

  if (auto f = labelWert(m.labelLeistung, kopfgrenze, periodeAkzeptieren)) {
    const auto teile = woerter(f->wert);
    daten.leistungsdatum = std::string(teile.at(0));
    if (teile.size() > 1) daten.leistungBis = std::string(teile[1]);
    const bool voraus = klein(f->z->text).find("voraussichtlich") != std::string::npos;
    setzen("leistungsdatum", rechnung::GueteWahrscheinlich,
           voraus ? "Als voraussichtlicher Leistungszeitraum angegeben." : "", f->z);
  }

  einfacheSuche(m.labelKundennummer, kopfgrenze, nummerAkzeptieren, daten.kundennummer, "kundennummer",
                rechnung::GueteWahrscheinlich);
  einfacheSuche(m.labelBestellnummer, kopfgrenze, textAkzeptieren, daten.bestellnummer, "bestellnummer",
                rechnung::GueteUnsicher);
  einfacheSuche(m.labelAuftrag, kopfgrenze, nummerAkzeptieren, daten.auftrag, "auftrag", rechnung::GueteWahrscheinlich);
  einfacheSuche(m.labelBezug, kopfgrenze, nummerAkzeptieren, daten.bezug, "bezug", rechnung::GueteWahrscheinlich);

  // The routing ID often stands in the footer or the buyer block: all lines.
  if (auto f = labelWert(m.labelLeitweg, 0, leitwegAkzeptieren)) {
    daten.leitwegId = f->wert;
    daten.oeffentlich = true;
    setzen("leitwegId", rechnung::GueteWahrscheinlich, "", f->z);
  }

  if (auto f = labelWert(m.labelWaehrung, kopfgrenze, waehrungAkzeptieren)) {
    daten.waehrung = f->wert;
    setzen("waehrung", rechnung::GueteSicher, "", f->z);
  } else {
    waehrungAusBetraegen();
  }
}

void leser::titelzeileLesen(int kopfgrenze) {
  if (!daten.nummer.empty() && !daten.datum.empty()) return;
  const TabellenMuster& m = tabellenMuster();
  const size_t grenze =
      static_cast<size_t>(std::clamp(std::min(kopfgrenze, TitelZeilen), 0, static_cast<int>(zeilen.size())));
  for (size_t i = 0; i < grenze; ++i) {
    const zeile& z = zeilen[i];
    std::string text = gesperrtZusammen(einfach(z.text));  // the match's groups point into this text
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
        } else if (u.teile.size() == 1 && woerter(unten).size() == 1 && hatZiffer(unten) && !datumLesen(unten) &&
                   !suchen(muster().betrag, unten) && u.y - z.y < 2.5 * std::max(u.h, z.h)) {
          // The number alone on the line right under the title ("RECHNUNG" over "2024-0117").
          std::string zusammen = std::string(allein->gruppe(1)) + " Nr. " + unten;
          text = std::move(zusammen);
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
      text = gesperrtZusammen(einfach(z.teile.front().Text));
      t = titel(text);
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
        if (z.teile[k].X - (links.X + links.B) > 0.15 * z.breite &&
            suchen(muster().titelAllein, trimmen(z.teile[k].Text))) {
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
      if (daten.nummer.empty() && paare() && suchen(muster().titelAllein, trimmen(z.teile[ab].Text)) &&
          woerter(z.teile[ab + 1].Text).size() == 1 &&
          (z.breite <= 0 || z.teile[ab + 1].X - z.teile[ab].X <= 0.5 * z.breite)) {
        if (auto nummer = nummerAkzeptieren(z.teile[ab + 1].Text)) {
          daten.nummer = *nummer;
          setzen("nummer", rechnung::GueteWahrscheinlich, "", &z);
          return;
        }
      }
      continue;
    }
    auto nummer = nummerAkzeptieren(t->gruppe(1));
    if (!nummer) continue;
    if (daten.nummer.empty()) {
      daten.nummer = *nummer;
      setzen("nummer", rechnung::GueteWahrscheinlich, "", &z);
    }
    if (daten.nummer != *nummer || !daten.datum.empty()) return;
    // The date behind the number, or on the line below it.
    std::optional<std::string> datum = datumLesen(t->gruppe(2));
    const zeile* datumZeile = &z;
    const std::string unten = i + 1 < zeilen.size() ? einfach(zeilen[i + 1].text) : std::string();
    if (!datum && i + 1 < zeilen.size() && zeilen[i + 1].seite == z.seite) {
      // "… Nr. 471102 vom" with the date alone on the line below.
      const bool vomAmEnde = t->hat(2) && trimmen(t->gruppe(2)).empty();
      if (auto u = suchen(m.titelDatum, unten); u && !t->hat(2)) {
        datum = datumLesen(u->gruppe(1));
        datumZeile = &zeilen[i + 1];
      } else if (vomAmEnde && datumLesen(unten) && unten.size() <= 20) {
        datum = datumLesen(unten);
        datumZeile = &zeilen[i + 1];
      }
    }
    if (datum) {
      daten.datum = *datum;
      setzen("datum", rechnung::GueteWahrscheinlich, "", datumZeile);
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

// Whether `unten` follows close below `oben` on the same page.
bool dichtUnter(const zeile& oben, const zeile& unten) {
  return unten.seite == oben.seite && unten.y > oben.y && unten.y - oben.y < 2.5 * std::max(oben.h, unten.h);
}

// "Nr.", "Nr.:", "Nummer", "No." alone (a scan reads the dot as a comma):
// the bare label of a number.
bool nurNummernlabel(std::string_view text) {
  std::string k = klein(trimmen(text));
  while (!k.empty() && (k.back() == ':' || k.back() == '.' || k.back() == ',')) k.pop_back();
  return k == "nr" || k == "nummer" || k == "no" || k == "n°";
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
      if (!suchen(muster().titelAllein, gesperrtZusammen(einfach(titel.Text)))) continue;
      const zeile* oben = &zeilen[i];
      for (size_t k = i + 1; k < zeilen.size() && dichtUnter(*oben, zeilen[k]); ++k) {
        const zeile& z = zeilen[k];
        size_t p = 0;
        while (p < z.teile.size() && !inSpalte(z, z.teile[p], titel)) ++p;
        if (p == z.teile.size()) continue;  // a line of another column beside the block
        const std::string_view schluessel = trimmen(z.teile[p].Text);
        std::optional<std::string> nummer;
        if (nurNummernlabel(schluessel) && p + 1 < z.teile.size()) {
          nummer = nummerAkzeptieren(z.teile[p + 1].Text);
        } else if (const size_t blank = schluessel.find(' ');
                   blank != std::string_view::npos && nurNummernlabel(schluessel.substr(0, blank))) {
          nummer = nummerAkzeptieren(schluessel.substr(blank));
        }
        if (nummer) {
          daten.nummer = *nummer;
          setzen("nummer", rechnung::GueteWahrscheinlich, "", &z);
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
        daten.datum = *datum;
        setzen("datum", rechnung::GueteWahrscheinlich, "", &u);
        return;
      }
    }
  }
}

// OCR reads the label of a block's row wrongly where the engine took the row
// into a line of larger print beside it (the letterhead's name at the left):
// "BERNER" or "Beiegdalum" for "Belegdatum", while the value at the block's
// right edge comes out whole. A date there is the invoice's where the rows
// around it label the number, the customer or the order at the same left
// edge, the unread label is one word without digits, and the block holds no
// other date. Only a clue of the place: "unsicher".
void leser::datumImOcrBlock(int kopfgrenze) {
  const Muster& m = muster();
  const size_t grenze = static_cast<size_t>(std::clamp(kopfgrenze, 0, static_cast<int>(zeilen.size())));
  // A row's label: one the reader knows, or a header's word alone ("Kunde", "Auftrag").
  static const std::set<std::string, std::less<>> kopfwoerter = {
      "kunde", "kunden", "auftrag", "bestellung", "lieferschein", "seite", "bearbeiter", "sachbearbeiter",
      "ansprechpartner", "projekt", "kostenstelle", "referenz", "vorgang"};
  auto blockLabel = [&](std::string_view text) {
    for (const RE2* label : {&m.labelNummer, &m.labelKundennummer, &m.labelAuftrag, &m.labelBestellnummer}) {
      if (amAnfang(*label, text)) return true;
    }
    const auto w = woerter(text);
    return !w.empty() && kopfwoerter.contains(klein(ohneSatzzeichenAmEnde(w.front())));
  };
  std::optional<std::pair<std::string, const zeile*>> gefunden;
  for (size_t i = 0; i < grenze; ++i) {
    const zeile& z = zeilen[i];
    if (!z.ocr || z.teile.size() < 2 || stempelzeile(zeilen, z)) continue;
    const Teil& wert = z.teile.back();
    const Teil& label = z.teile[z.teile.size() - 2];
    const auto datum = datumAkzeptieren(trimmen(wert.Text));
    if (!datum) continue;
    const std::string_view labelText = trimmen(label.Text);
    if (labelText.empty() || labelText.find(' ') != std::string_view::npos || hatZiffer(labelText) ||
        std::none_of(labelText.begin(), labelText.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }) ||
        zeichenZahl(labelText) > 20 || blockLabel(labelText)) {
      continue;
    }
    // Rows of the block above and below: a label at the same left edge and
    // a value ending with this one's or beginning where it begins.
    int belegt = 0;
    for (size_t k = i > 4 ? i - 4 : 0; k < std::min(grenze, i + 5); ++k) {
      const zeile& u = zeilen[k];
      if (k == i || u.seite != z.seite || std::abs(u.y - z.y) > 5 * std::max(u.h, z.h)) continue;
      for (size_t p = 0; p + 1 < u.teile.size(); ++p) {
        const Teil& l = u.teile[p];
        const Teil& w = u.teile[p + 1];
        if (std::abs(l.X - label.X) <= 4 && blockLabel(trimmen(l.Text)) &&
            (std::abs(w.X + w.B - wert.X - wert.B) <= 4 || std::abs(w.X - wert.X) <= 4)) {
          ++belegt;
          break;
        }
      }
      // Another date in the block leaves no choice.
      if (!u.teile.empty() && std::abs(u.teile.back().X + u.teile.back().B - wert.X - wert.B) <= 4 &&
          datumAkzeptieren(trimmen(u.teile.back().Text))) {
        return;
      }
    }
    if (belegt < 2) continue;
    if (gefunden) return;
    gefunden.emplace(*datum, &z);
  }
  if (!gefunden) return;
  daten.datum = gefunden->first;
  setzen("datum", rechnung::GueteUnsicher,
         Format("Die Beschriftung neben dem Datum war nicht lesbar (gelesen: „%s“) – bitte prüfen.",
                std::string(trimmen(gefunden->second->teile[gefunden->second->teile.size() - 2].Text))),
         gefunden->second);
}

// A letter without a date label dates itself beside the place: "Kiel, den
// 14.04.2023" on a line of its own in the head.
void leser::ortUndDatum(int kopfgrenze) {
  const size_t grenze = static_cast<size_t>(std::clamp(kopfgrenze, 0, static_cast<int>(zeilen.size())));
  for (size_t i = 0; i < grenze; ++i) {
    // The whole line, or one of its parts where the place and date stand beside other text.
    std::vector<std::string> texte{einfach(zeilen[i].text)};
    if (zeilen[i].teile.size() > 1) {
      for (const Teil& t : zeilen[i].teile) texte.push_back(einfach(t.Text));
    }
    for (const std::string& text : texte) {
      auto t = suchen(muster().ortDatum, text);
      if (!t) continue;
      if (auto d = datumLesen(t->gruppe(1))) {
        daten.datum = *d;
        setzen("datum", rechnung::GueteWahrscheinlich, "", &zeilen[i]);
        return;
      }
    }
  }
  // OCR reads the place and date together with the column beside them
  // ("Nürnberg, 08.07.2025 gnan2 Nümberg"): the line up to its date.
  static const RE2 mitRest(R"re(^(.{2,45}?,\s*(?:(?:den|am)\s+)?\d{1,2}\.\s?\d{1,2}\.\s?\d{4})\s+\S)re");
  for (size_t i = 0; i < grenze; ++i) {
    if (!zeilen[i].ocr) continue;
    for (const Teil& teil : zeilen[i].teile) {
      const std::string text = einfach(teil.Text);
      std::string vorn;
      if (!RE2::PartialMatch(text, mitRest, &vorn)) continue;
      auto t = suchen(muster().ortDatum, vorn);
      if (!t) continue;
      if (auto d = datumLesen(t->gruppe(1))) {
        daten.datum = *d;
        setzen("datum", rechnung::GueteUnsicher,
               Format("Ort und Datum stehen mit weiterem Text in einer Zeile („%s“) – bitte prüfen.", text), &zeilen[i]);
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
  auto& status = felder["datum"];
  if (monatZuerst && !tagZuerst) {
    daten.datum = umgekehrt;
    status.hinweis = "Monat vor dem Tag gelesen, wie die übrigen Daten des Dokuments geschrieben sind.";
  } else {
    status.guete = std::string(rechnung::GueteUnsicher);
    status.hinweis = "Tag und Monat sind im Datum nicht zu unterscheiden – bitte prüfen.";
  }
}

// A small business under § 19 UStG shows no VAT: where the text says so and
// no tax was read, the tax is zero rather than missing.
void leser::kleinunternehmer() {
  if (!daten.summen.steuer.empty() || !daten.steuern.empty()) return;
  // OCR reads the section sign as "5", "8", "S" or "$". Supplies exempt from
  // VAT (medical care, teaching, letting) show none either.
  const std::pair<const RE2*, const char*> hinweise[] = {
      {&muster().kopfHinweis, "Kleinunternehmer nach § 19 UStG: keine Umsatzsteuer ausgewiesen."},
      {&muster().kopfSteuerbefreit, "Steuerbefreite Leistung: keine Umsatzsteuer ausgewiesen."},
  };
  for (const auto& [hinweis, notiz] : hinweise) {
    for (const zeile& z : zeilen) {
      if (!suchen(*hinweis, z.text)) continue;
      daten.summen.steuer = "0.00";
      berechnet("summen.steuer", notiz);
      return;
    }
  }
}

void leser::waehrungAusBetraegen() {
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
    re2::StringPiece rest(z.text);
    while (RE2::FindAndConsume(&rest, franken)) ++anzahl[2];
  }
  size_t bester = 0;
  for (size_t k = 1; k < anzahl.size(); ++k) {
    if (anzahl[k] > anzahl[bester]) bester = k;
  }
  if (anzahl[bester] == 0) return;
  daten.waehrung = std::string(codes[bester]);
  rechnung::Feldstatus s;
  s.guete = std::string(rechnung::GueteWahrscheinlich);
  s.quelle = quelle();
  s.hinweis = "Aus den Währungsangaben der Beträge abgeleitet.";
  felder["waehrung"] = std::move(s);
}

void leser::bezugLesen() {
  if (daten.dokumentart != rechnung::ArtKorrektur && daten.dokumentart != rechnung::ArtStorno &&
      daten.dokumentart != rechnung::ArtSchluss) {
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
      setzen("bezug", rechnung::GueteUnsicher, "Aus dem Hinweistext entnommen – bitte prüfen.", &z);
    }
    if (daten.bezugDatum.empty() && nummer == daten.bezug) {
      if (auto d = datumLesen(datum)) daten.bezugDatum = *d;
    }
    if (!daten.bezug.empty() && !daten.bezugDatum.empty()) return;
  }
}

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
    if (z.ocr && z.teile.size() > 1 && i + 1 < zeilen.size()) {
      const Teil& wert = z.teile.back();
      const zeile& u = zeilen[i + 1];
      const std::string w = std::string(trimmen(wert.Text));
      if (u.seite == z.seite && u.y - z.y <= 0.8 * std::max(u.h, z.h) && woerter(w).size() == 1 && !datumLesen(w) &&
          !suchen(m.betrag, w)) {
        for (const Teil& label : u.teile) {
          const std::string l = einfach(label.Text);
          if (label.X <= z.teile.front().X + 100 || label.X >= wert.X) continue;
          const auto t = suchen(m.labelNummer, l);
          if (!suchen(m.titelAllein, l) && !(t && t->anfang == 0 && t->ende == l.size())) continue;
          if (auto nummer = nummerAkzeptieren(w); nummer && hatZiffer(*nummer)) {
            daten.nummer = *nummer;
            setzen("nummer", rechnung::GueteWahrscheinlich, "", &z);
            return;
          }
        }
      }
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
      daten.nummer = *nummer;
      setzen("nummer", rechnung::GueteWahrscheinlich, "", &z);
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
    const std::string titel = klein(t->gruppe(2));
    const std::string art = artAusTitel(titel);
    if (titel != "rechnung" && titel != "rechnungs" && (art == rechnung::ArtRechnung || art != daten.dokumentart)) continue;
    auto nummer = nummerAkzeptieren(ohneSatzzeichenAmEnde(t->gruppe(3)));
    if (!nummer) continue;
    daten.nummer = *nummer;
    setzen("nummer", rechnung::GueteWahrscheinlich, "Die Nummer steht im Text des Schreibens.", &z);
    if (daten.datum.empty()) {
      const auto d = suchen(tabellenMuster().titelDatum, trimmen(std::string_view(text).substr(t->ende)));
      const auto w = d ? woerter(d->gruppe(1)) : decltype(woerter(text)){};
      if (!w.empty()) {
        if (auto datum = datumLesen(w.front())) {
          daten.datum = *datum;
          setzen("datum", rechnung::GueteWahrscheinlich, "", &z);
        }
      }
    }
    return;
  }
}

}  // namespace zelto::erkennung

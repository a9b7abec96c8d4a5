// The seller's telephone and e-mail from the foot of the pages, where most
// letterheads print them once more: one line with separators, or two to four
// columns side by side, labelled or not. What a column or line says of the
// buyer ("Ihr Ansprechpartner", the delivery address) stays the buyer's;
// the seller's customer service ("Kundenservice", "Kundendienst") is the
// seller's. The letterhead's are proposed as well: taken where the foot
// names none, a second print where they agree with it.
#include <algorithm>
#include <cmath>
#include <optional>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

namespace {

constexpr std::string_view RegelKontaktFuss = "kontakt.fuss";
constexpr std::string_view RegelKontaktBriefkopf = "kontakt.briefkopf";

constexpr double Spaltenweite = 25;  // points a column's line may stand off its left edge

// One cell of the foot: the text between two separators of a part.
struct zelle {
  const zeile* z;
  std::string text;
};

// The foot of every page: from its last line upwards, the lines in the lower
// quarter of the page that follow each other at no more than 2.5 line
// heights, as a footer is set apart from the body above it (a page number
// under it passed over). Long pages of labelled data, whose lines stand
// further apart, have no foot.
std::vector<const zeile*> fussZeilen(const std::vector<zeile>& zeilen) {
  const RE2& seitenzahl = tabellenMuster().seitenfuss;
  std::vector<const zeile*> fuss;
  for (size_t ende = zeilen.size(); ende > 0;) {
    const int seite = zeilen[ende - 1].seite;
    size_t anfang = ende;
    while (anfang > 0 && zeilen[anfang - 1].seite == seite) --anfang;
    const zeile* darunter = nullptr;
    std::vector<const zeile*> block;
    for (size_t i = ende; i-- > anfang;) {
      const zeile& z = zeilen[i];
      if (!(z.hoehe > 0 && z.y > 0.75 * z.hoehe)) break;
      if (!darunter && passt(seitenzahl, einfach(z.text))) continue;
      if (darunter && darunter->y - z.y > 2.5 * std::max(z.h, darunter->h)) break;
      block.push_back(&z);
      darunter = &z;
    }
    fuss.insert(fuss.begin(), block.rbegin(), block.rend());
    ende = anfang;
  }
  return fuss;
}

// The text of a part parted at the separators footers set between their
// entries: bars, middle dots, bullets, dashes with blanks around them and
// runs of blanks.
std::vector<std::string> teilen(std::string_view text) {
  std::vector<std::string> aus;
  std::string stueck;
  auto abschliessen = [&] {
    if (const std::string_view t = trimmen(stueck); !t.empty()) aus.emplace_back(t);
    stueck.clear();
  };
  for (size_t p = 0; p < text.size();) {
    size_t laenge = 0;
    for (std::string_view trenner : {"|", "·", "•", "∙", " – ", " — ", "  "}) {
      if (text.substr(p).starts_with(trenner)) {
        laenge = trenner.size();
        break;
      }
    }
    if (laenge == 0) {
      stueck.push_back(text[p++]);
      continue;
    }
    abschliessen();
    p += laenge;
  }
  abschliessen();
  return aus;
}

// The text speaks of the buyer: a contact or address of "yours", of the
// customer or the recipient, or a delivery address. "Zahlungsempfänger" is
// the seller, and so is its customer service.
bool kaeuferseite(std::string_view text) {
  std::string k = klein(text);
  for (const Begriffswort& dienst : begriff(Begriff::Verkaeuferdienst).woerter()) {
    const std::string_view wort = dienst.text;
    for (size_t p = k.find(wort); p != std::string::npos; p = k.find(wort)) k.erase(p, wort.size());
  }
  for (std::string_view w : woerter(k)) {
    if (w == "ihr" || w.starts_with("ihre")) return true;
  }
  return begriff(Begriff::Kaeuferseite).passt(k);
}

size_t ziffern(std::string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

// A telephone number behind its label in the cell ("Tel. 030 123456",
// "Telefon: +49 30 1234-0", "Fon 0 30/12 34 56", "T +49 30 123456"), or
// nothing.
std::optional<std::string> telefonIn(std::string_view text) {
  const Muster& m = muster();
  std::optional<Treffer> t = suchen(m.telefonLabel, text);
  if (!t) t = suchen(m.telefonKurz, text);
  if (!t) return std::nullopt;
  const std::string nummer = einfach(t->gruppe(1));
  const size_t n = ziffern(nummer);
  if (n < 6 || n > 16) return std::nullopt;
  return nummer;
}

// The cells of the letterhead, where the foot names no telephone or e-mail:
// the first page's lines above the buyer's address (the line that names the
// buyer), and beside and below it the parts in the other half of the page
// (the sender's block beside the window), down to a third of the page. Where
// no buyer was read, the window is taken to be at the left, beginning at a
// salutation there or at most five lines above its first postcode line. From a cell that
// speaks of the buyer on, the rest of its part is left out.
std::vector<zelle> briefkopfZellen(const std::vector<zeile>& zeilen, const rechnung::Beteiligter& kf) {
  std::vector<zelle> aus;
  if (zeilen.empty()) return aus;
  const int ersteSeite = zeilen.front().seite;
  const std::string kaeufer = klein(einfach(kf.name));
  auto links = [](const zeile& z, const Teil& t) { return !(z.breite > 0 && t.X > 0.5 * z.breite); };
  double fenster = -1;  // without a buyer: the y above which the left half is letterhead
  for (const zeile& z : zeilen) {
    if (!kaeufer.empty() || z.seite != ersteSeite || !(z.hoehe > 0 && z.y <= z.hoehe / 3)) break;
    if (std::any_of(z.teile.begin(), z.teile.end(),
                    [&](const Teil& t) { return links(z, t) && passt(muster().plzOrt, trimmen(t.Text)); })) {
      fenster = z.y - 5 * std::max(z.h, 1.0);
      break;
    }
    // A salutation at the left ("Frau", "Herrn", "Firma") opens the window's address.
    if (std::any_of(z.teile.begin(), z.teile.end(), [&](const Teil& t) {
          const auto w = woerter(trimmen(t.Text));
          return links(z, t) && !w.empty() && passt(muster().anrede, w.front());
        })) {
      fenster = z.y - 0.5 * std::max(z.h, 1.0);
      break;
    }
  }
  std::optional<bool> kaeuferLinks;  // the buyer's side of the page, from the line naming the buyer on
  for (const zeile& z : zeilen) {
    if (z.seite != ersteSeite || !(z.hoehe > 0 && z.y <= z.hoehe / 3)) break;
    for (const Teil& teil : z.teile) {
      if (!kaeuferLinks && !kaeufer.empty() && klein(einfach(teil.Text)).find(kaeufer) != std::string::npos) {
        kaeuferLinks = links(z, teil);
      }
      if (kaeuferLinks ? links(z, teil) == *kaeuferLinks : links(z, teil) && fenster >= 0 && z.y > fenster) continue;
      for (std::string& text : teilen(teil.Text)) {
        if (kaeuferseite(text)) break;
        aus.push_back({&z, std::move(text)});
      }
    }
  }
  return aus;
}

}  // namespace

void leser::kontakteLesen() {
  const rechnung::Beteiligter& vk = daten.verkaeufer;
  const rechnung::Beteiligter& kf = daten.kaeufer;
  if (!vk.telefon.empty() && !vk.email.empty()) return;

  // The cells of the foot, line by line and left to right. From a cell that
  // speaks of the buyer on, the rest of its part is left out; a part that
  // begins so heads a column of the buyer's, whose lines below are left out
  // as well.
  std::vector<zelle> zellen;
  std::vector<std::pair<const zeile*, double>> fremd;  // left-out parts: line and left edge
  for (const zeile* zp : fussZeilen(zeilen)) {
    const zeile& z = *zp;
    for (const Teil& teil : z.teile) {
      const bool unterFremdem = std::any_of(fremd.begin(), fremd.end(), [&](const auto& f) {
        return f.first->seite == z.seite && f.first->y < z.y && z.y - f.first->y <= 2.5 * std::max(z.h, f.first->h) &&
               std::abs(f.second - teil.X) <= Spaltenweite;
      });
      std::vector<std::string> texte = teilen(teil.Text);
      if (unterFremdem || (!texte.empty() && kaeuferseite(texte.front()))) {
        fremd.emplace_back(&z, teil.X);
        continue;
      }
      for (std::string& text : texte) {
        if (kaeuferseite(text)) break;
        zellen.push_back({&z, std::move(text)});
      }
    }
  }

  // Every telephone number and e-mail address of the foot and of the
  // letterhead is proposed with its place; the choice takes the foot's first
  // and counts the letterhead's equal one as its second print.
  const Muster& m = muster();
  const bool telefon = vk.telefon.empty(), email = vk.email.empty();
  auto auswerten = [&](const std::vector<zelle>& zs, std::string_view regel, Ort ort) {
    for (size_t i = 0; i < zs.size(); ++i) {
      const zelle& c = zs[i];
      if (telefon) {
        // A label alone in its cell takes the number from the next cell of the line.
        std::optional<std::string> nummer = telefonIn(c.text);
        if (!nummer && i + 1 < zs.size() && zs[i + 1].z == c.z && amAnfang(m.telefonLabelAllein, c.text)) {
          nummer = telefonIn(c.text + " " + zs[i + 1].text);
        }
        if (nummer && einfach(kf.telefon) != *nummer) {
          angabeVorschlagen({.art = "telefon", .wert = *nummer, .z = c.z, .nachweis = {.regel = regel, .ort = ort}});
        }
      }
      if (email) {
        if (auto mail = suchen(m.email, c.text); mail && klein(mail->text()) != klein(kf.email)) {
          angabeVorschlagen(
              {.art = "email", .wert = std::string(mail->text()), .z = c.z, .nachweis = {.regel = regel, .ort = ort}});
        }
      }
    }
  };
  auswerten(zellen, RegelKontaktFuss, Ort::Fusszeile);
  auswerten(briefkopfZellen(zeilen, kf), RegelKontaktBriefkopf, Ort::Briefkopf);
}

}  // namespace zelto::erkennung

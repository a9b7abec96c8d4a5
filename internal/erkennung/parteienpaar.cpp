// Which party issued the document where no label says it: two address
// blocks side by side under the title, and a self-billed credit note, which
// the buyer issues.
#include <algorithm>

#include "internal/erkennung/adressen.h"
#include "internal/erkennung/kopf.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung::anschrift {

namespace {

constexpr std::string_view RegelPaarUnterTitel = "partei.paar_unter_titel";
constexpr std::string_view RegelSelbstabrechnung = "partei.selbstabrechnung";

// One column of the pair: its lines' texts and the rows they stand on.
struct spalte {
  std::vector<std::string> zeilen;
  rechnung::Beteiligter partei;
};

// Whether the lines right under a column (same side of the page, before the
// next gap) carry an identifier of the issuer: a VAT id, a tax number or an IBAN.
bool kennungDarunter(const leser& l, size_t ab, bool rechts) {
  const Muster& m = muster();
  const zeile* vorher = ab > 0 ? &l.zeilen[ab - 1] : nullptr;
  for (size_t i = ab; i < l.zeilen.size() && i < ab + 3; ++i) {
    const zeile& z = l.zeilen[i];
    if (!vorher || z.seite != vorher->seite || z.y - vorher->y > 2.5 * std::max(z.h, vorher->h)) return false;
    for (const Teil& t : z.teile) {
      if ((t.X > 0.45 * z.breite) != rechts) continue;
      if (suchen(m.ustIdNr, t.Text) || suchen(m.steuernummer, t.Text) || suchen(m.iban, t.Text)) return true;
    }
    vorher = &z;
  }
  return false;
}

}  // namespace

// A letter sets its address field above the subject; where the document's
// title stands above two address blocks that begin on one line, left and
// right of the page's middle, and no label names either, the head is a
// form's "from" and "to", which names the issuer first in reading order.
// That is a convention, no evidence: without more the left block is the
// seller and the right the buyer, both "unsicher". Evidence of the issuer
// decides and leaves the other "unsicher": the footer naming one block and
// not the other, or a VAT id, tax number or IBAN right under one of them.
// The rule only replaces parties read by their places (the window, the
// letterhead beside it) or none.
void paarUnterTitel(leser& l, int kopfgrenze) {
  const size_t ende = kopfEnde(kopfgrenze, l.zeilen.size());
  auto nurOrt = [&](std::string_view rolle) {
    const auto n = l.nachweise.find(std::string(rolle) + ".name");
    if (n == l.nachweise.end()) return true;
    const std::string_view regel = n->second.nachweis.regel;
    return regel == RegelAnschriftfeld || regel == RegelBriefkopfBlock || regel == RegelBriefkopfName;
  };
  if (!nurOrt("verkaeufer") || !nurOrt("kaeufer")) return;
  for (size_t i = 1; i < ende; ++i) {
    const zeile& titel = l.zeilen[i - 1];
    const zeile& z = l.zeilen[i];
    if (z.seite != titel.seite || z.breite <= 0 || !passt(muster().titelAllein, einfach(titel.text))) continue;
    // The pair's rows: one part left and one right of the middle, close below each other.
    spalte links, rechts;
    const zeile* vorher = &titel;
    size_t bis = i;
    for (; bis < ende && bis < i + 7; ++bis) {
      const zeile& u = l.zeilen[bis];
      if (u.seite != z.seite || u.y - vorher->y > 2.5 * std::max(u.h, vorher->h) || u.teile.size() > 2) break;
      const Teil& a = u.teile.front();
      const Teil& b = u.teile.back();
      if (u.teile.size() != 2 || a.X > 0.45 * u.breite || b.X <= 0.45 * u.breite) break;
      std::string rest;
      if (l.labelVorhanden(u) || blockLabel(einfach(a.Text), rest) || blockLabel(einfach(b.Text), rest)) return;
      links.zeilen.emplace_back(trimmen(a.Text));
      rechts.zeilen.emplace_back(trimmen(b.Text));
      vorher = &u;
    }
    if (links.zeilen.size() < 3) return;
    links.partei = adresseLesen(links.zeilen);
    rechts.partei = adresseLesen(rechts.zeilen);
    auto anschrift = [](const rechnung::Beteiligter& p) {
      return !p.name.empty() && (!p.plz.empty() || !p.strasse.empty());
    };
    if (!anschrift(links.partei) || !anschrift(rechts.partei)) return;
    // Evidence of the issuer on one side only.
    const bool fussLinks = nameImFuss(l.zeilen, links.partei.name), fussRechts = nameImFuss(l.zeilen, rechts.partei.name);
    const bool kennungLinks = kennungDarunter(l, bis, false), kennungRechts = kennungDarunter(l, bis, true);
    const bool belegtLinks = fussLinks || kennungLinks, belegtRechts = fussRechts || kennungRechts;
    const bool rechtsVerkaeufer = belegtRechts && !belegtLinks;
    const spalte& verkaeufer = rechtsVerkaeufer ? rechts : links;
    const spalte& kaeufer = rechtsVerkaeufer ? links : rechts;
    Nachweis vk = {.regel = RegelPaarUnterTitel, .zweifel = Zweifel::Rolle};
    if (belegtLinks != belegtRechts) {
      vk.zweifel = Zweifel::Keiner;
      vk.ort = (rechtsVerkaeufer ? fussRechts : fussLinks) ? Ort::Fusszeile : Ort::Briefkopf;
    }
    vk.erlaeuterung = belegtLinks != belegtRechts
                          ? std::string("Der Aussteller ist durch Fußzeile oder Kennung belegt; die andere Anschrift als "
                                        "Käufer angenommen.")
                          : std::string("Zwei Anschriften nebeneinander ohne Bezeichnung: die erste als Verkäufer "
                                        "angenommen – bitte prüfen.");
    const Nachweis kf = {.regel = RegelPaarUnterTitel,
                         .zweifel = Zweifel::Rolle,
                         .erlaeuterung = "Die andere Anschrift neben dem Verkäufer als Käufer angenommen – bitte prüfen."};
    l.daten.verkaeufer = rechnung::Beteiligter{};
    l.daten.kaeufer = rechnung::Beteiligter{};
    for (const char* feld : {"verkaeufer.name", "verkaeufer.anschrift", "kaeufer.name", "kaeufer.anschrift"}) {
      l.felder.erase(feld);
      l.nachweise.erase(feld);
    }
    l.parteiSetzen("verkaeufer", &z, vk, verkaeufer.partei);
    l.parteiSetzen("kaeufer", &z, kf, kaeufer.partei);
    return;
  }
}

// The layout's readers take the issuer (letterhead, sender line, footer) for
// the seller and the addressee for the buyer. A credit note that says the
// recipient of the supply issued it is the buyer's: there the two change
// places. While the kind is in doubt (a credit note without that sentence
// may as well be the seller's correction) the parties read by their places
// depend on it and stay in doubt. Parties named by a label keep their roles.
void selbstabrechnung(leser& l) {
  const auto art = l.nachweise.find("dokumentart");
  if (art == l.nachweise.end()) return;
  // A credit note without the sentence is read as the issuer's credit, a
  // correction; who issued it stays in doubt with the kind.
  if (l.daten.dokumentart != rechnung::ArtGutschrift && art->second.nachweis.regel != RegelArtGutschriftOhneSatz)
    return;
  auto nachOrt = [&](std::string_view rolle) {
    const auto n = l.nachweise.find(std::string(rolle) + ".name");
    return n == l.nachweise.end() || n->second.nachweis.labelRang == 0;
  };
  if (!nachOrt("verkaeufer") || !nachOrt("kaeufer")) return;
  const std::string_view regel = art->second.nachweis.regel;
  if (regel == RegelArtGutschriftOhneSatz) {
    for (const char* feld : {"verkaeufer.name", "kaeufer.name"}) {
      if (!l.nachweise.contains(feld)) continue;
      l.nachtragen(feld, [](Nachweis& n) {
        n.zweifel = Zweifel::Belegart;
        n.erlaeuterung = "Wer die Gutschrift ausstellt, hängt von der Belegart ab – bitte prüfen.";
      });
    }
    return;
  }
  if (regel != RegelArtSelbstabrechnung || l.daten.verkaeufer.name.empty()) return;
  l.ausstellerIstKaeufer = true;
  rollenTauschen(l);
  for (const char* feld : {"verkaeufer.name", "kaeufer.name"}) {
    if (!l.nachweise.contains(feld)) continue;
    l.nachtragen(feld, [](Nachweis& n) {
      n.regel = RegelSelbstabrechnung;
      n.erlaeuterung = "Gutschrift des Leistungsempfängers: Aussteller ist der Käufer, der Empfänger der Gutschrift "
                       "der Verkäufer.";
    });
  }
}

}  // namespace zelto::erkennung::anschrift

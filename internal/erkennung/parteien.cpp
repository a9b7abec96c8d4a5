// Seller and buyer from the layout: labelled address columns, the return
// address of a window envelope with the letterhead above it, the address
// field of a letter, stacked labelled blocks, and last the payee label.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <deque>
#include <functional>
#include <utility>

#include "internal/basis/format.h"
#include "internal/erkennung/adressen.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

using namespace anschrift;

namespace {

// A party written into the record with the statuses of its name and address.
void schreiben(leser& l, std::string_view rolle, const zeile* z, const Nachweis& n, const rechnung::Beteiligter& p) {
  rechnung::Beteiligter& ziel = rolle == "verkaeufer" ? l.daten.verkaeufer : l.daten.kaeufer;
  const std::string r(rolle);
  if (!p.name.empty()) {
    // A closing bracket that OCR read as "]" after an opening "(" is set right.
    ziel.name = p.name;
    if (z && z->ocr && ziel.name.ends_with(']') && ziel.name.find('(') != std::string::npos &&
        ziel.name.find('[') == std::string::npos) {
      ziel.name.back() = ')';
    }
    if (z && z->ocr) ziel.name = ohneStoerzeichenNachRechtsform(rechtsformGelesen(ziel.name));
    ziel.zusatz = p.zusatz;
    if (ziel.name != p.name && !istUnsicher(bewerten(n))) {
      Nachweis berichtigt = n;
      berichtigt.reparatur = Reparatur::Zeichen;
      berichtigt.gedruckt = p.name;
      berichtigt.erlaeuterung.clear();
      l.setzen(r + ".name", berichtigt, z);
    } else {
      l.setzen(r + ".name", n, z);
    }
  }
  if (!p.strasse.empty() || !p.ort.empty()) {
    ziel.strasse = p.strasse;
    ziel.plz = p.plz;
    ziel.ort = p.ort;
    ziel.land = p.land;
    // The reader's note speaks of the name.
    Nachweis anschrift = n;
    anschrift.erlaeuterung.clear();
    l.setzen(r + ".anschrift", anschrift, z);
  }
  if (!p.email.empty()) ziel.email = p.email;
  if (!p.telefon.empty()) ziel.telefon = p.telefon;
}

}  // namespace

void leser::parteiSetzen(std::string_view rolle, const zeile* z, const Nachweis& n, const rechnung::Beteiligter& p) {
  parteiKandidaten.push_back({std::string(rolle), p, z, n});
  if ((rolle == "verkaeufer" ? daten.verkaeufer : daten.kaeufer).name.empty()) schreiben(*this, rolle, z, n, p);
}

std::optional<std::string> leser::labelVorhanden(const zeile& z) const {
  const Muster& m = muster();
  const std::string text = ersterTeil(z);
  for (const RE2* label : {&m.labelNummer, &m.labelDatum, &m.labelKundennummer, &m.labelLeistung, &m.labelWaehrung}) {
    if (amAnfang(*label, text)) return text;
  }
  return std::nullopt;
}

// Every reader of the parties proposes what it read, in the order of its
// evidence: labelled columns, the window with the return address over it,
// the address field, labelled blocks, the payee label, the letterhead, the
// imprint's legal person. The first proposal of a role is written
// for the readers that follow; one choice per role then weighs them all. The
// rules after the choice complete or correct the name taken.
void leser::parteienLesen(int kopfgrenze) {
  parteiKandidaten.clear();
  parteienAusSpalten(kopfgrenze);
  parteienAusFenster(kopfgrenze);
  anschriftfeld(kopfgrenze);
  parteienAusBloecken(kopfgrenze);
  zahlungsempfaengerLesen(kopfgrenze);
  briefkopfName(kopfgrenze);
  briefkopfBlock(kopfgrenze);
  impressumVorschlagen(*this);
  verkaeuferWaehlen();
  kaeuferWaehlen();
  briefkopfStattKaeufer(*this);
  paarUnterTitel(*this, kopfgrenze);
  berufStattName(*this);
  for (const char* rolle : {"verkaeufer", "kaeufer"}) {
    namensanfangZurRechtsform(*this, rolle);
    rechtsformFortsetzen(*this, rolle);
  }
  rechtsnameDesVerkaeufers();
  selbstabrechnung(*this);
}

// The payee named by its label ("Zahlungsempfänger: …"): a hint at the
// seller, no more, as a payee may be a factoring bank or a collector.
void leser::zahlungsempfaengerLesen(int) {
  auto f = labelWert(muster().zahlungsempfaenger, 0, textAkzeptieren);
  if (!f) return;
  rechnung::Beteiligter p;
  p.name = f->wert;
  const Nachweis n = {.regel = RegelZahlungsempfaenger,
                      .labelRang = 2,
                      .zweifel = Zweifel::Rolle,
                      .erlaeuterung = "Aus „Zahlungsempfänger“ übernommen – bitte prüfen."};
  parteiSetzen("verkaeufer", f->z, n, p);
}

namespace {

// A text that is a party block's label and nothing more ("Lieferadresse",
// "Rechnung an:", "Kundenkonto"): a heading read as a name where its block
// had none.
bool nurBlocklabel(std::string_view name) {
  const std::string_view text = trimmen(name);
  std::string rest;
  if (auto rolle = blockLabel(text, rest); rolle && rest.empty()) return true;
  const Muster& m = muster();
  for (const RE2* label : {&m.verkaeuferLabel, &m.kaeuferLabel, &m.vonLabel, &m.anLabel, &m.lieferLabel,
                           &m.labelKundennummer}) {
    auto t = suchen(*label, text);
    if (t && t->anfang == 0 && trimmen(ohneFuehrende(text.substr(t->ende), ":.#")).empty()) return true;
  }
  return false;
}

// Two readings of one party: the same name, or one inside the other (a
// brand and its legal name, a name with a word of the line beside it).
bool gleichePartei(std::string_view a, std::string_view b) {
  const std::string x = klein(einfach(a)), y = klein(einfach(b));
  return !x.empty() && !y.empty() && (x.find(y) != std::string::npos || y.find(x) != std::string::npos);
}

// One choice over the proposals of a role. A candidate weighs the
// confirmations of its reading, one less for a doubt its reader names, plus
// what `mehr` adds for the role; a refused one (`abgelehnt`) never counts.
// The name written gives way to a heavier one, or to any where it is refused;
// at equal weight the reader that ran first. `gleichauf` tells whether
// another party with an address weighs as much as the one taken (a name
// alone under a label is as often a contract's or a department's).
struct wahl {
  const parteiKandidat* gewaehlt = nullptr;
  bool gleichauf = false;
};

wahl parteiWaehlen(const leser& l, std::string_view rolle, const std::function<bool(const std::string&)>& abgelehnt,
                   const std::function<int(const parteiKandidat&)>& mehr) {
  const std::string& geschrieben = (rolle == "verkaeufer" ? l.daten.verkaeufer : l.daten.kaeufer).name;
  auto gewicht = [&](const parteiKandidat& k) {
    return bestaetigungen(k.nachweis) - (k.nachweis.zweifel != Zweifel::Keiner ? 1 : 0) + mehr(k);
  };
  const parteiKandidat* genommen = nullptr;
  const parteiKandidat* bester = nullptr;
  for (const parteiKandidat& k : l.parteiKandidaten) {
    if (k.rolle != rolle || abgelehnt(k.partei.name)) continue;
    if (!genommen && k.partei.name == geschrieben) genommen = &k;
    if (!bester || gewicht(k) > gewicht(*bester)) bester = &k;
  }
  wahl w;
  if (!bester) return w;
  w.gewaehlt = !abgelehnt(geschrieben) && genommen && gewicht(*genommen) >= gewicht(*bester) ? genommen : bester;
  w.gleichauf = std::any_of(l.parteiKandidaten.begin(), l.parteiKandidaten.end(), [&](const parteiKandidat& k) {
    return k.rolle == rolle && !abgelehnt(k.partei.name) && gewicht(k) >= gewicht(*w.gewaehlt) &&
           (!k.partei.strasse.empty() || !k.partei.ort.empty()) && !gleichePartei(k.partei.name, w.gewaehlt->partei.name);
  });
  return w;
}

// The party chosen replaces the one written, where it is another.
void ersetzen(leser& l, std::string_view rolle, const parteiKandidat& gewaehlt, Nachweis n) {
  const std::string r(rolle);
  (rolle == "verkaeufer" ? l.daten.verkaeufer : l.daten.kaeufer) = rechnung::Beteiligter{};
  l.felder.erase(r + ".anschrift");
  schreiben(l, rolle, gewaehlt.z, n, gewaehlt.partei);
}

}  // namespace

// The seller is the party that sends the invoice. Two kinds of text are
// never its name: a block label read as a name, and the buyer's own name (the
// window's address printed a second time in the head). A candidate weighs
// one more where a page's footer (the imprint) prints the same name on
// another line, and one more where it names the legal person behind another
// candidate (the owner of a brand, the body behind an institution).
void leser::verkaeuferWaehlen() {
  if (daten.verkaeufer.name.empty()) return;
  const std::string kaeufer = klein(einfach(daten.kaeufer.name));
  auto abgelehnt = [&](const std::string& name) {
    return name.empty() || (!kaeufer.empty() && klein(einfach(name)) == kaeufer) || nurBlocklabel(name);
  };
  // A name of one word ("Müller") may stand in a footer for someone else.
  auto imFuss = [&](const parteiKandidat& k) {
    return woerter(k.partei.name).size() >= 2 && nameImFuss(zeilen, k.partei.name, k.z);
  };
  // The legal person weighs one more than the brand, institution or short
  // form another reader took for the seller (without a legal form of its
  // own), or than a reading OCR garbled with signs no name carries inside it.
  auto rechtsperson = [&](const parteiKandidat& k) {
    return std::any_of(parteiKandidaten.begin(), parteiKandidaten.end(), [&](const parteiKandidat& x) {
      return x.rolle == "verkaeufer" && !abgelehnt(x.partei.name) &&
             (!passt(muster().rechtsform, x.partei.name) || x.partei.name.find_first_of("!|;«»{}[]") != std::string::npos) &&
             nenntRechtsperson(k.partei.name, x.partei.name);
    });
  };
  const wahl w = parteiWaehlen(*this, "verkaeufer", abgelehnt,
                               [&](const parteiKandidat& k) { return (imFuss(k) ? 1 : 0) + (rechtsperson(k) ? 1 : 0); });
  if (w.gewaehlt && w.gewaehlt->partei.name != daten.verkaeufer.name) {
    const parteiKandidat gewaehlt = *w.gewaehlt;
    Nachweis n = gewaehlt.nachweis;
    n.wiederholt = n.wiederholt || imFuss(gewaehlt);
    ersetzen(*this, "verkaeufer", gewaehlt, n);
  }
  // The address read as the buyer's by its place stands for the issuer too, as
  // prints that set the window at the right put the letterhead at the left:
  // where the imprint names it and not a seller taken as a guess (its letters
  // as read), the two change roles.
  const auto status = felder.find("verkaeufer.name");
  const auto nachweis = nachweise.find("verkaeufer.name");
  const zeile* fuss = nameImFuss(zeilen, daten.kaeufer.name);
  if (woerter(daten.kaeufer.name).size() < 2 || !fuss || nameImFuss(zeilen, daten.verkaeufer.name) ||
      status == felder.end() || !istUnsicher(status->second) ||
      (nachweis != nachweise.end() && nachweis->second.nachweis.reparatur == Reparatur::Zeichen)) {
    return;
  }
  rollenTauschen(*this);
  setzen("verkaeufer.name",
         {.regel = RegelFensterRechts, .ort = Ort::Fusszeile, .erlaeuterung = "Der Name steht in der Fußzeile der Seite."},
         fuss);
  nachtragen("kaeufer.name", [](Nachweis& n) {
    n.regel = RegelFensterRechts;
    n.zweifel = Zweifel::Rolle;
    n.erlaeuterung = "Die Anschrift oben rechts als Käufer angenommen – bitte prüfen.";
  });
}

// The buyer is the party the invoice is addressed to. Never its name: a block
// label, or the seller's own name or one that holds it (the letterhead's
// block read as an address). A candidate weighs one more where the customer
// number stands in its block, as the buyer's own identifier. Two parties of the same weight
// leave the choice open: the first stays, "unsicher".
void leser::kaeuferWaehlen() {
  auto abgelehnt = [&](const std::string& name) {
    return name.empty() || gleichePartei(name, daten.verkaeufer.name) || nurBlocklabel(name);
  };
  auto kundennummerImBlock = [&](const parteiKandidat& k) {
    if (daten.kundennummer.empty() || !k.z || k.z->teile.empty()) return 0;
    for (size_t i = static_cast<size_t>(k.z->idx); i < zeilen.size() && i <= static_cast<size_t>(k.z->idx) + 6; ++i) {
      if (zeilen[i].seite != k.z->seite) break;
      for (const Teil& t : zeilen[i].teile) {
        if (std::abs(t.X - k.z->teile.front().X) <= Fluchtweite && t.Text.find(daten.kundennummer) != std::string::npos) {
          return 1;
        }
      }
    }
    return 0;
  };
  const wahl w = parteiWaehlen(*this, "kaeufer", abgelehnt, kundennummerImBlock);
  if (!w.gewaehlt) return;
  if (w.gewaehlt->partei.name != daten.kaeufer.name) ersetzen(*this, "kaeufer", *w.gewaehlt, w.gewaehlt->nachweis);
  if (w.gleichauf) {
    nachtragen("kaeufer.name", [](Nachweis& x) {
      x.regel = RegelKaeuferMehrere;
      if (x.zweifel == Zweifel::Keiner) x.zweifel = Zweifel::Mehrdeutig;
      x.erlaeuterung = "Mehrere Anschriften kommen als Käufer in Frage – bitte prüfen.";
    });
  }
}

bool leser::parteienAusSpalten(int kopfgrenze) {
  const Muster& m = muster();
  if (parteienAusSpalten(kopfgrenze, m.verkaeuferLabel, m.kaeuferLabel)) return true;
  // Boxes headed "Von:" and "An:" ("Rechnung von:", "Rechnung an:"), read
  // the same way when the labels above found no name.
  return !hatSpaltenLabel(kopfgrenze, m.verkaeuferLabel, m.kaeuferLabel) &&
         parteienAusSpalten(kopfgrenze, m.vonLabel, m.anLabel);
}

bool leser::hatSpaltenLabel(int kopfgrenze, const RE2& vkLabel, const RE2& kfLabel) const {
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  for (size_t i = 0; i < ende; ++i) {
    bool vk = false, kf = false;
    for (const Teil& t : zeilen[i].teile) {
      const std::string_view text = trimmen(t.Text);
      if (!vk && amAnfang(vkLabel, text)) {
        vk = true;
        continue;
      }
      kf = kf || amAnfang(kfLabel, text);
    }
    if (vk && kf && zeilen[i].teile.size() >= 2) return true;
  }
  return false;
}

bool leser::parteienAusSpalten(int kopfgrenze, const RE2& vkLabel, const RE2& kfLabel) {
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (z.teile.size() < 2) continue;
    int vk = -1, kf = -1;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      const std::string_view t = trimmen(z.teile[p].Text);
      if (vk < 0 && amAnfang(vkLabel, t)) {
        vk = static_cast<int>(p);
        continue;
      }
      if (kf < 0 && amAnfang(kfLabel, t)) kf = static_cast<int>(p);
    }
    if (vk < 0 || kf < 0) continue;

    const double mitte = (z.teile[static_cast<size_t>(vk)].X + z.teile[static_cast<size_t>(kf)].X) / 2;
    std::vector<std::string> links, rechts;
    const zeile* vorher = &z;
    for (size_t j = i + 1; j < ende && j <= i + 11; ++j) {
      const zeile& u = zeilen[j];
      if (u.seite != z.seite || u.y - vorher->y > 2.5 * std::max(u.h, vorher->h) || labelVorhanden(u)) break;
      std::vector<std::string> l, r;
      for (const Teil& t : u.teile) (t.X < mitte ? l : r).emplace_back(trimmen(t.Text));
      if (!l.empty()) links.push_back(verbinden(l, " "));
      if (!r.empty()) rechts.push_back(verbinden(r, " "));
      vorher = &u;
    }
    // The left column belongs to the label that stands first in the line.
    const rechnung::Beteiligter a = adresseLesen(links), b = adresseLesen(rechts);
    const rechnung::Beteiligter& verkaeufer = vk < kf ? a : b;
    const rechnung::Beteiligter& kaeufer = vk < kf ? b : a;
    // Each role by its own label, and the page parted between the two
    // labelled columns: the other label confirms the split.
    const Nachweis n = {.regel = RegelSpalten, .labelRang = 1, .ort = Ort::Spalte};
    parteiSetzen("verkaeufer", &z, n, verkaeufer);
    parteiSetzen("kaeufer", &z, n, kaeufer);
    return !verkaeufer.name.empty() || !kaeufer.name.empty();
  }
  return false;
}

void leser::parteienAusFenster(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  auto oben = [&](const zeile& z) { return obenAufErsterSeite(zeilen, z, 0.45); };

  // The seller from the return-address line at index i, the buyer from the
  // block below it. The block's lines stand within `flucht` of the return
  // address's left edge x, or (for a return address set in separate pieces)
  // anywhere from x − 25 points to its right end.
  auto lesen = [&](size_t i, const Treffer& t, double x, double rechts) {
    const zeile& z = zeilen[i];
    rechnung::Beteiligter verkaeufer;
    verkaeufer.name = std::string(trimmen(t.gruppe(1)));
    // "Absender: Beispiel GmbH, …", "Abs. Beispiel GmbH · …": the label is no part of the name.
    for (const Begriffswort& absender : begriff(Begriff::Absender).woerter()) {
      const std::string_view vorsatz = absender.text;
      if (klein(verkaeufer.name).starts_with(vorsatz) && verkaeufer.name.size() > vorsatz.size() &&
          verkaeufer.name[vorsatz.size()] == ' ') {
        verkaeufer.name = std::string(trimmen(std::string_view(verkaeufer.name).substr(vorsatz.size())));
        break;
      }
    }
    verkaeufer.strasse = std::string(trimmen(t.gruppe(2)));
    verkaeufer.plz = std::string(trimmen(t.gruppe(3)));
    verkaeufer.ort = std::string(trimmen(t.gruppe(4)));
    // OCR took the letterhead's name or the window's first line into the
    // return address's line.
    std::optional<std::pair<std::string, std::string>> ortUndVorweg;  // the town without the rest, and the rest
    if (z.ocr) {
      verkaeufer.name = ohneWiederholung(verkaeufer.name);
      ortUndVorweg = ortUndFensterzeile(verkaeufer.ort);
    }
    const std::string ortGelesen = verkaeufer.ort;
    if (verkaeufer.plz.size() == 5) verkaeufer.land = "DE";
    if (auto kopf = briefkopf(static_cast<int>(i), verkaeufer.plz)) verkaeufer = *kopf;
    // A return address naming a profession ("Rechtsanwälte · …") under the
    // letterhead's name with its legal form, flush with it or centred on the
    // same axis (unless set in capitals, whose spelling the imprint gives):
    // the name is the letterhead's.
    auto mitte = [](const zeile& l) { return (l.teile.front().X + l.teile.back().X + l.teile.back().B) / 2; };
    if (i > 0 && !passt(m.rechtsform, verkaeufer.name)) {
      const zeile& u = zeilen[i - 1];
      const std::string name = u.teile.size() == 1 ? einfach(u.text) : std::string();
      if (u.seite == z.seite && z.y - u.y <= 1.6 * std::max(u.h, z.h) &&
          (std::abs(u.teile.front().X - x) <= 3 ||
           (rechts < 0 && std::abs(mitte(u) - mitte(z)) <= 3 && name != gross(name))) &&
          passt(m.rechtsform, name) && !hatZiffer(name) && name.find(':') == std::string::npos && zeichenZahl(name) <= 60) {
        if (verkaeufer.zusatz.empty()) verkaeufer.zusatz = verkaeufer.name;
        verkaeufer.name = name;
      }
    }
    parteiSetzen("verkaeufer", &z, {.regel = RegelAbsenderzeile, .ort = Ort::Absenderzeile}, verkaeufer);

    // The buyer's block stands below, left-aligned with the return address.
    std::vector<std::string> block;
    const zeile* letzte = &z;
    for (size_t j = i + 1; j < ende && j <= i + 9; ++j) {
      const zeile& u = zeilen[j];
      if (u.seite != z.seite) break;
      const double ux = u.teile.front().X;
      if (rechts < 0 ? std::abs(ux - x) > Fluchtweite : (ux < x - Fluchtweite || ux > rechts)) continue;
      const double luecke = block.empty() ? 0.12 * u.hoehe : 3 * std::max(u.h, letzte->h);
      if (u.y - letzte->y > luecke) break;
      // A second return address under the first, read by OCR together with
      // the window's first line: never the buyer, though the name behind
      // its town is.
      if (const std::string t = punkte(adressTeil(u), true); u.ocr && block.empty() && absenderzeile(t)) {
        ortUndVorweg = ortUndFensterzeile(std::string(trimmen(absenderzeile(t)->gruppe(4))));
        letzte = &u;
        continue;
      }
      // A label over the window's address ("Rechnungsanschrift", beside a
      // delivery address) names the block, it is no line of it.
      if (std::string rest; block.empty() && blockLabel(einfach(adressTeil(u)), rest) == "kaeufer" && rest.empty()) {
        letzte = &u;
        continue;
      }
      // The letterhead's further lines under its address line (telephone,
      // web address, identifiers) are no part of the window.
      if (block.empty()) {
        const std::string t = einfach(adressTeil(u));
        if (kontaktzeile(t) || t.find("http") != std::string::npos || t.find("www.") != std::string::npos ||
            suchen(m.ustIdNr, t)) {
          letzte = &u;
          continue;
        }
      }
      block.push_back(adressTeil(u));
      letzte = &u;
      if (passt(m.plzOrt, block.back())) {
        if (j + 1 < zeilen.size()) {
          const std::string land = adressTeil(zeilen[j + 1]);
          if (m.laender.contains(klein(land))) block.push_back(land);
        }
        break;
      }
    }
    // The name read behind the return address's town is the window's first
    // line only where the block below begins without a name, with its
    // street or postcode (a label of the column beside it comes out there too).
    if (ortUndVorweg && ohneNamen(block)) {
      block.insert(block.begin(), ortUndVorweg->second);
      if (daten.verkaeufer.ort == ortGelesen) daten.verkaeufer.ort = ortUndVorweg->first;
    }
    parteiSetzen("kaeufer", &z, {.regel = RegelFenster, .ort = Ort::Fenster}, adresseLesen(block));
  };

  // The text of the line's return-address part and its left edge.
  std::map<size_t, size_t> umbrochen;  // return addresses wrapped: the line their tail went to
  // A return address too long for the window goes on in the line under it:
  // that line stands at its left edge, close under it and in type no larger
  // ("… · Hauptstr. 4 · 12345" over "Musterstadt"). Where the line above
  // reads as a whole return address without it ("… · 60000 Frankfurt am"
  // over "Main"), only its size tells it from the window's first line: it
  // must be smaller than that.
  auto fortsetzung = [&](size_t i, const Teil& teil, bool schonGanz) -> std::optional<size_t> {
    const zeile& z = zeilen[i];
    for (size_t j = i + 1; j + 1 < ende && j <= i + 3; ++j) {
      const zeile& u = zeilen[j];
      if (u.seite != z.seite || u.y - z.y > 1.6 * std::max(u.h, z.h)) return std::nullopt;
      if (std::abs(u.teile.front().X - teil.X) > 3) continue;
      if (u.h > z.h || woerter(u.teile.front().Text).size() > 3) return std::nullopt;
      const auto darunter = std::find_if(zeilen.begin() + static_cast<std::ptrdiff_t>(j) + 1, zeilen.end(),
                                         [&](const zeile& w) { return std::abs(w.teile.front().X - teil.X) <= 3; });
      if (schonGanz && (darunter == zeilen.end() || darunter->seite != u.seite || u.h >= 0.9 * darunter->h)) {
        return std::nullopt;
      }
      return j;
    }
    return std::nullopt;
  };
  auto absenderIn = [&](size_t i) -> std::optional<std::pair<std::string, double>> {
    const zeile& z = zeilen[i];
    if (!oben(z)) return std::nullopt;
    for (size_t k = 0; k < z.teile.size(); ++k) {
      const Teil& teil = z.teile[k];
      const std::string text = z.ocr ? punkte(trimmen(teil.Text), true) : std::string(trimmen(teil.Text));
      // Its tail on the line under it ends it, whether the town was cut or
      // wrapped whole.
      const bool allein = absenderzeile(text).has_value();
      if (const auto j = k == 0 ? fortsetzung(i, teil, allein) : std::nullopt; j && trennerZahl(text) >= 2) {
        const std::string zusammen = einfach(text + " " + zeilen[*j].teile.front().Text);
        if (absenderzeile(zusammen)) {
          umbrochen[i] = *j;
          return std::make_pair(zusammen, teil.X);
        }
      }
      if (!allein) continue;
      // OCR may set a compound's first part apart ("Haus-" | "und Grundbesitz…
      // GmbH · …"): the name begins with it.
      if (const auto w = woerter(text); z.ocr && k > 0 && !w.empty() && ergaenzungsstrichVor(w.front())) {
        const std::string_view vorn = trimmen(z.teile[k - 1].Text);
        const std::string ganz = std::string(vorn) + " " + text;
        if (vorn.size() > 2 && vorn.back() == '-' && woerter(vorn).size() == 1 && absenderzeile(ganz)) {
          return std::make_pair(ganz, z.teile[k - 1].X);
        }
      }
      return std::make_pair(text, teil.X);
    }
    return std::nullopt;
  };
  for (size_t i = 0; i < ende; ++i) {
    auto gefunden = absenderIn(i);
    if (!gefunden) continue;
    // The letterhead may print its own line of name (or trade), street and
    // town above the window ("Meisterbetrieb · Hauptstr. 4 · 89073 Ulm"):
    // the return address is the last such line over the window, in the
    // page's left half, a few lines further down, in type no larger and
    // without a label (not "Bauvorhaben: …, Am Markt 2, 90402 Nürnberg").
    for (size_t j = i + 1; j < ende && j <= i + 6; ++j) {
      const zeile& u = zeilen[j];
      if (u.seite != zeilen[i].seite || u.y - zeilen[i].y > 0.2 * std::max(u.hoehe, 1.0)) break;
      auto spaeter = absenderIn(j);
      // A line with other parts beside it is as high as the highest; the
      // tail of a wrapped one shows its own size.
      const double h = umbrochen.contains(j) ? zeilen[umbrochen[j]].h : u.h;
      if (spaeter && (u.breite <= 0 || spaeter->second < 0.45 * u.breite) &&
          spaeter->first.find(':') == std::string::npos && h <= 1.05 * zeilen[i].h) {
        gefunden = spaeter;
        i = j;
      }
    }
    lesen(umbrochen.contains(i) ? umbrochen[i] : i, *absenderzeile(gefunden->first), gefunden->second, -1);
    return;
  }
  // A return address whose pieces and separators stand apart in the line:
  // the parts from each one on, joined with the separators made middle dots
  // (`punkte`), up to the first that matches.
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (!oben(z)) continue;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      std::string text;
      for (size_t q = p; q < z.teile.size(); ++q) {
        if (!text.empty()) text += ' ';
        text += punkte(z.teile[q].Text, z.ocr);
        if (q == p && text == trimmen(z.teile[p].Text)) continue;  // tried above
        auto t = absenderzeile(text);
        if (!t) continue;
        lesen(i, *t, z.teile[p].X, q > p ? z.teile[q].X + z.teile[q].B : -1);
        return;
      }
    }
  }
}

std::optional<rechnung::Beteiligter> leser::briefkopf(int j, std::string_view plz) const {
  if (j <= 0 || static_cast<size_t>(j) >= zeilen.size()) return std::nullopt;
  const zeile& absender = zeilen[static_cast<size_t>(j)];
  const double x = absender.teile.front().X;
  std::vector<std::string> block;
  for (size_t k = 0; k < static_cast<size_t>(j); ++k) {
    const zeile& u = zeilen[k];
    if (u.seite != absender.seite || std::abs(u.teile.front().X - x) > Fluchtweite) continue;
    block.push_back(adressTeil(u));
    if (passt(muster().plzOrt, block.back())) break;
  }
  rechnung::Beteiligter b = adresseLesen(block);
  if (b.name.empty() || b.strasse.empty() || b.plz != plz) return std::nullopt;
  return b;
}

void leser::anschriftfeld(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  struct gefunden {
    rechnung::Beteiligter b;
    const zeile* z;
    size_t i;
  };
  std::optional<gefunden> erster;
  std::optional<size_t> lieferung;  // the postcode line of a labelled delivery address
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (!obenAufErsterSeite(zeilen, z, 0.45)) break;
    const Teil& plzTeil = z.teile.front();
    if (z.breite > 0 && plzTeil.X > 0.45 * z.breite) continue;
    // A window's address is set flush left; an address centred on the page
    // with the line above it is a letterhead's (the head of a till receipt).
    if (i > 0 && mittig(z, zeilen) && mittig(zeilen[i - 1], zeilen)) continue;
    std::string plzZeile = adressTeil(z);
    // Street and town on one line ("Industriestraße 13, 04109 Leipzig"), as
    // letterheads print them: the street is a line of the block.
    std::string strasse;
    if (!passt(m.plzOrt, plzZeile)) {
      const RE2& strasseUndPlz = muster().parteienStrasseUndPlz;
      std::string ort;
      if (!RE2::FullMatch(plzZeile, strasseUndPlz, &strasse, &ort) || !passt(m.plzOrt, ort)) continue;
      plzZeile = ort;
    }

    // Walk upwards to the start of the address.
    std::deque<std::string> block{plzZeile};
    if (!strasse.empty()) block.push_front(strasse);
    const zeile* letzte = &z;
    bool beschriftet = false;
    for (size_t k = i; k-- > 0 && block.size() < 7;) {
      const zeile& u = zeilen[k];
      if (std::abs(u.teile.front().X - plzTeil.X) > Fluchtweite) continue;
      // A block under a party label names its role itself; the labelled
      // blocks read it, never as the buyer by position. The label may share
      // its line with a column beside it ("RECHNUNG AN | USt-IdNr. …").
      // A delivery address under its label is not the buyer's either.
      std::string rest;
      if (blockLabel(einfach(u.text), rest) || blockLabel(einfach(adressTeil(u)), rest)) {
        beschriftet = true;
        break;
      }
      if (passt(m.lieferLabel, einfach(adressTeil(u)))) {
        beschriftet = true;
        if (!lieferung) lieferung = i;
        break;
      }
      if (lieferLabelImTeil(trimmen(u.teile.front().Text))) {
        beschriftet = true;
        break;
      }
      // An address is set in one type: a line in far larger type above it
      // is a logo or a title ("INVOICE"), no line of the address.
      if (u.h > (u.ocr ? 1.8 : 1.6) * letzte->h || passt(m.titelAllein, einfach(adressTeil(u)))) break;
      // Nor does a line with a date or a page count alone: the head's lines begin above it.
      if (nurDatum(adressTeil(u)) || seitenzahl(adressTeil(u))) break;
      // Some programs spread the few lines of an address over the window's
      // height: lines of the same column count up to four line heights apart
      // (heights of the smaller type: a large letterhead line above the window
      // does not stretch the reach).
      const double abstand = std::max(3.2 * std::max(u.h, letzte->h), 4.0 * std::min(u.h, letzte->h));
      if (u.ocr && u.seite == z.seite && letzte->y - u.y <= abstand) {
        if (auto t = absenderzeile(punkte(ersterTeil(u), true))) {
          auto geteilt = ortUndFensterzeile(std::string(trimmen(t->gruppe(4))));
          if (geteilt && ohneNamen(std::vector<std::string>(block.begin(), block.end()))) block.push_front(geteilt->second);
          break;
        }
      }
      // A return address OCR read without its separators ("Fränkische
      // TransportbetonHösslGmbH Kieselbühl9 90765 Fürth Kaya Bau GmbH"), right
      // over a block without a name: the words behind its town are the
      // window's first line, the line itself none of the window's.
      if (u.ocr && u.seite == z.seite && letzte->y - u.y <= abstand && plzImText(einfach(adressTeil(u))) &&
          ohneNamen(std::vector<std::string>(block.begin(), block.end()))) {
        if (auto geteilt = ortUndFensterzeile(ortNachPlz(einfach(adressTeil(u))))) block.push_front(geteilt->second);
        break;
      }
      if (u.seite != z.seite || letzte->y - u.y > abstand || labelVorhanden(u) ||
          absenderzeile(ersterTeil(u)) ||
          (u.ocr && (absenderzeile(punkte(ersterTeil(u), true)) || absenderGestalt(punkte(einfach(u.text), true)))) ||
          plzImText(einfach(ohneNachbarPlz(u)))) {
        break;
      }
      // On a scan the letterhead above the window comes within that reach:
      // its line in larger type set off by more than two of the address's
      // lines, or a line of trades strung together with separators
      // ("Kabel - Leitungen - Installationsmaterial"), is none of the window's.
      // A separator that ends the line counts: OCR lost the return address's
      // town behind it ("… GmbH & Co. KG - Hafenstraße 31 -").
      if (u.ocr && ((u.h > 1.4 * letzte->h && letzte->y - u.y > 2.5 * letzte->h) ||
                    trennerZahl(punkte(adressTeil(u), true) + " ") >= 2)) {
        break;
      }
      // Nor is a name with its legal form and a separator behind it, the
      // return address's first field with the rest of its line torn off by
      // OCR ("Küchenwelt Versand GmbH - Gewerbepark" | "Süd 11 : 8033] …").
      if (u.ocr) {
        const std::string t = punkte(adressTeil(u), true);
        size_t punkt = std::string::npos;
        for (std::string_view zeichen : {" · ", " - ", " – ", " | ", " • "}) punkt = std::min(punkt, t.find(zeichen));
        if (punkt != std::string::npos && punkt > 0 && passt(m.rechtsform, trimmen(std::string_view(t).substr(0, punkt)))) {
          break;
        }
      }
      // A line of fields strung together with middle dots, bullets or bars is
      // the sender's line over the window, whatever its postcode looks like.
      if (!u.ocr && trennerZahl(adressTeil(u)) >= 2 && einfach(adressTeil(u)).find(" - ") == std::string::npos &&
          einfach(adressTeil(u)).find(" – ") == std::string::npos) {
        break;
      }
      block.push_front(adressTeil(u));
      letzte = &u;
    }
    if (beschriftet) continue;
    const std::vector<std::string> zeilenDesBlocks(block.begin(), block.end());
    const rechnung::Beteiligter b = adresseLesen(zeilenDesBlocks);
    if (!b.name.empty() && (passt(m.anrede, trimmen(block.front())) || !b.strasse.empty())) {
      if (!erster) {
        erster = {b, &z, i};
        continue;
      }
      // A second address block lower in the same column: the upper one is the
      // letterhead (the seller's own address), the lower one the window.
      const bool briefkopfOben = daten.verkaeufer.name.empty() || klein(einfach(daten.verkaeufer.name)) == klein(einfach(erster->b.name));
      if (briefkopfOben && std::abs(z.teile.front().X - erster->z->teile.front().X) <= Fluchtweite) {
        if (daten.verkaeufer.name.empty()) {
          parteiSetzen("verkaeufer", erster->z, ausBriefkopf(RegelAnschriftfeld), erster->b);
        }
        parteiSetzen("kaeufer", &z, {.regel = RegelAnschriftfeld, .ort = Ort::Fenster}, b);
        return;
      }
      break;
    }
  }
  if (erster) {
    parteiSetzen("kaeufer", erster->z, {.regel = RegelAnschriftfeld, .ort = Ort::Fenster}, erster->b);
  } else if (lieferung) {
    anschriftNebenLieferung(*lieferung);
  }
}

// A labelled delivery address at the left and, at its height right of the
// page's middle, an address without a label: that is the window (as French
// and Swiss letters place it), the buyer's billing address.
void leser::anschriftNebenLieferung(size_t lieferung) {
  const Muster& m = muster();
  const zeile& unten = zeilen[lieferung];
  for (size_t i = lieferung >= 2 ? lieferung - 2 : 0; i < zeilen.size() && i <= lieferung + 3; ++i) {
    const zeile& z = zeilen[i];
    if (z.seite != unten.seite) continue;
    for (const Teil& plzTeil : z.teile) {
      if (z.breite <= 0 || plzTeil.X <= 0.45 * z.breite || !passt(m.plzOrt, trimmen(plzTeil.Text))) continue;
      std::deque<std::string> block{std::string(trimmen(plzTeil.Text))};
      const zeile* letzte = &z;
      for (size_t k = i; k-- > 0 && block.size() < 7;) {
        const zeile& u = zeilen[k];
        if (u.seite != z.seite || letzte->y - u.y > 3.2 * std::max(u.h, letzte->h)) break;
        const Teil* teil = nullptr;
        for (const Teil& t : u.teile) {
          if (std::abs(t.X - plzTeil.X) <= Fluchtweite) teil = &t;
        }
        if (!teil) continue;
        const std::string text = einfach(teil->Text);
        std::string rest;
        if (blockLabel(text, rest) || passt(m.lieferLabel, text) || text.find(':') != std::string::npos) break;
        block.push_front(text);
        letzte = &u;
      }
      const rechnung::Beteiligter b = adresseLesen(std::vector<std::string>(block.begin(), block.end()));
      if (b.name.empty() || b.strasse.empty()) continue;
      parteiSetzen("kaeufer", &z, {.regel = RegelNebenLieferung, .ort = Ort::Fenster}, b);
      return;
    }
  }
}

// A party block written as a key-value list under its label: "Name:" (or
// "Firma:") with the name in the part behind it or behind the colon,
// "Anschrift:" with the address, its further lines in the value column, and
// other labels ("USt.-Id.-Nr.:", "Telefon:") passed over. Answers the name
// and address lines and the last line taken; nothing when the first labelled
// line below the party label is not the name's.
std::optional<std::pair<std::vector<std::string>, const zeile*>> leser::schluesselBlock(size_t i, size_t ende) const {
  const Muster& m = muster();
  const zeile& kopf = zeilen[i];
  const zeile* letzte = &kopf;
  std::vector<std::string> block;
  double wertX = -1;  // left edge of the value column
  auto wertVon = [](const zeile& u, std::string_view rest, double& x) {
    std::vector<std::string> teile;
    if (!trimmen(rest).empty()) teile.emplace_back(trimmen(rest));
    for (size_t p = 1; p < u.teile.size(); ++p) {
      if (x < 0 || teile.empty()) x = u.teile[p].X;
      teile.emplace_back(trimmen(u.teile[p].Text));
    }
    if (!trimmen(rest).empty()) x = u.teile.front().X;
    return verbinden(teile, " ");
  };
  for (size_t j = i + 1; j < ende && j <= i + 10; ++j) {
    const zeile& u = zeilen[j];
    if (u.seite != kopf.seite || u.y - letzte->y > 2.2 * std::max(u.h, letzte->h)) break;
    std::string rest;
    if (blockLabel(einfach(u.text), rest)) break;
    const std::string erster = ersterTeil(u);
    if (block.empty()) {
      auto t = suchen(m.nameLabel, erster);
      if (!t) return std::nullopt;
      double x = -1;
      const std::string name = einfach(wertVon(u, t->gruppe(1), x));
      if (name.empty()) return std::nullopt;
      wertX = x;
      block.push_back(name);
    } else if (auto a = suchen(m.anschriftLabel, erster)) {
      double x = -1;
      const std::string wert = einfach(wertVon(u, a->gruppe(1), x));
      if (!wert.empty()) block.push_back(wert);
    } else if (suchen(m.wertLabel, erster) && !kontaktzeile(erster)) {
      // Another labelled value of the party (identifier, contact person).
    } else if (wertX >= 0 && std::abs(u.teile.front().X - wertX) <= Fluchtweite) {
      block.push_back(einfach(u.text));  // a further line of the value column
    } else {
      break;
    }
    letzte = &u;
  }
  if (block.empty()) return std::nullopt;
  return std::pair{std::move(block), letzte};
}

// A labelled block: a line that is only a party label (or the label, a colon
// and the name), the name on the next line, then the address up to an empty
// gap, the next label or a line that is clearly something else (a labelled
// value, a header label, an identifier or a long number, an IBAN, a date). Numbered or
// identifier lines between the label and the name ("Nummer: 4711") are passed
// over. Only roles still without a name are filled, and no value found by an
// earlier clue is replaced.
void leser::parteienAusBloecken(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  auto fremd = [&](const zeile& u, std::string_view text) {
    std::string rest;
    if (blockLabel(text, rest)) return true;
    if (kontaktzeile(text)) return false;
    return text.find(':') != std::string_view::npos || labelVorhanden(u).has_value() || passt(m.ustIdNr, text) ||
           passt(m.steuernummer, text) || passt(m.iban, text) || passt(m.datum, text) || langeZiffernfolge(text);
  };
  // A party label printed with the gap inside ("Ver käufer :") shows that
  // this document's names carry it too.
  bool gesperrt = false;
  for (size_t i = 0; i < ende && !gesperrt; ++i) {
    std::string rest;
    if (!zeilen[i].ocr) blockLabel(einfach(zeilen[i].text), rest, &gesperrt);
  }
  bool erledigt[2] = {false, false};
  for (size_t i = 0; i < ende && !(erledigt[0] && erledigt[1]); ++i) {
    const zeile& z = zeilen[i];
    std::string name;
    std::vector<std::string> block;
    auto rolle = blockLabel(einfach(z.text), name);
    // The label in the line's first column, other columns beside it ("Bill
    // to | Invoice No. | 4711").
    if (!rolle && z.teile.size() > 1) rolle = blockLabel(einfach(adressTeil(z)), name);
    if (!rolle) {
      const std::string erster(trimmen(z.teile.front().Text));
      if (auto k = lieferLabelImTeil(erster)) rolle = blockLabel(einfach(erster.substr(0, *k)), name);
    }
    if (!rolle) continue;
    // The block stands in the label's column: parts of a column beside it
    // (a sidebar with the seller's data) on the same lines are no part of it.
    const double x0 = z.teile.front().X;
    // A delivery address beside it under its own heading ("RECHNUNGSADRESSE
    // | LIEFERADRESSE") ends the column where that heading begins, even
    // where a line of text runs across both blocks.
    double grenze = std::numeric_limits<double>::infinity();
    for (const Teil& t : z.teile) {
      const std::string text(trimmen(t.Text));
      // So does another party's label alone beside it ("Bestellt von | Empfänger").
      if (std::string ohne; t.X > x0 + Fluchtweite && blockLabel(einfach(text), ohne) && ohne.empty()) {
        grenze = std::min(grenze, t.X);
        continue;
      }
      const auto k = passt(m.lieferLabel, einfach(text)) ? std::optional<size_t>(0) : lieferLabelImTeil(text);
      if (!k) continue;
      const double x = t.B > 0 ? t.X + t.B * static_cast<double>(*k) / static_cast<double>(text.size()) : t.X;
      if (x > x0 + Fluchtweite) grenze = std::min(grenze, x);
    }
    if (std::isfinite(grenze) && passt(m.lieferLabel, name)) name.clear();
    // The label alone in its cell and the name in the cell beside it
    // ("Rechnungsempfänger | Muster GmbH"), the address under the name.
    if (name.empty() && z.teile.size() == 2 && !std::isfinite(grenze)) {
      const std::string daneben = einfach(z.teile[1].Text);
      std::string ohne;
      if (hatBuchstabe(daneben) && !fremd(z, daneben) && !passt(m.lieferLabel, daneben) &&
          blockLabel(einfach(z.teile.front().Text), ohne) && ohne.empty()) {
        name = daneben;
      }
    }
    auto inSpalte = [&](const zeile& u) {
      std::vector<std::string> teile;
      for (const Teil& t : u.teile) {
        if (t.X < x0 - Fluchtweite || (u.breite > 0 && t.X >= x0 + 0.4 * u.breite) || t.X >= grenze - Fluchtweite) continue;
        std::string text(trimmen(t.Text));
        if (t.B > 0 && t.X + t.B > grenze + Fluchtweite) {
          // The part runs on into the block beside: cut at the blank nearest the heading's x.
          const double ziel = (grenze - t.X) / t.B * static_cast<double>(text.size());
          size_t schnitt = std::string::npos;
          for (size_t k = 0; k < text.size(); ++k) {
            if (text[k] == ' ' && (schnitt == std::string::npos ||
                                   std::abs(static_cast<double>(k) - ziel) < std::abs(static_cast<double>(schnitt) - ziel))) {
              schnitt = k;
            }
          }
          if (schnitt != std::string::npos) text = std::string(trimmen(text.substr(0, schnitt)));
        }
        teile.push_back(std::move(text));
      }
      return einfach(verbinden(teile, " "));
    };
    const size_t r = *rolle == "verkaeufer" ? 0 : 1;
    if (erledigt[r]) continue;

    // The name: the rest of the label line, else the first fitting line below.
    const zeile* letzte = &z;
    size_t j = i + 1;
    if (name.empty()) {
      if (auto kv = schluesselBlock(i, ende)) {
        block = std::move(kv->first);
        letzte = kv->second;
      }
    }
    if (!block.empty()) {
      name = block.front();
    } else if (name.empty()) {
      for (; j < ende && j <= i + 4; ++j) {
        const zeile& u = zeilen[j];
        const std::string text = inSpalte(u);
        if (u.seite != z.seite || u.y - letzte->y > 3 * std::max(u.h, letzte->h)) break;
        if (text.empty()) continue;
        std::string rest;
        if (blockLabel(text, rest)) break;
        // A line that OCR read with next to no confidence holds no name
        // that could be taken; the lines under it are none either.
        if (u.ocr && u.guete < 20) break;
        letzte = &u;
        if (fremd(u, text)) continue;
        name = text;
        ++j;
        break;
      }
    }
    if (name.empty() || !hatBuchstabe(name) || passt(m.plzOrt, name) || (block.empty() && fremd(z, name))) continue;

    // The address lines below the name, up to an empty gap.
    const bool schluesselwerte = !block.empty();
    if (!schluesselwerte) block.push_back(name);
    for (size_t bis = j + 8; !schluesselwerte && j < ende && j < bis; ++j) {
      const zeile& u = zeilen[j];
      const std::string text = inSpalte(u);
      if (u.seite != z.seite || u.y - letzte->y > 1.8 * std::max(u.h, letzte->h)) break;
      if (text.empty()) continue;
      if (fremd(u, text)) break;
      block.push_back(text);
      letzte = &u;
    }
    // Read as after a salutation: only the first line is the name, the lines
    // up to the street or postcode are its addition.
    block.insert(block.begin(), "Firma");
    rechnung::Beteiligter p = adresseLesen(block);
    // Written into a role without a name, it completes what an earlier
    // reader gave it and replaces none of it.
    if (const rechnung::Beteiligter& ziel = r == 0 ? daten.verkaeufer : daten.kaeufer; ziel.name.empty()) {
      if (!ziel.strasse.empty() || !ziel.ort.empty()) p.strasse = p.ort = "";
      if (!ziel.email.empty()) p.email = "";
      if (!ziel.telefon.empty()) p.telefon = "";
    }
    if (gesperrt) p.name = nameZusammenfuegen(p.name);
    parteiSetzen(*rolle, &z, {.regel = RegelBloecke, .labelRang = 1}, p);
    erledigt[r] = true;
  }
}
}  // namespace zelto::erkennung

// Seller and buyer from the layout: labelled address columns, the return
// address of a window envelope with the letterhead above it, the address
// field of a letter, and last the payee label.
#include <algorithm>
#include <cmath>
#include <deque>

#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace {

constexpr double Fluchtweite = 25;  // points a line may stand off the left edge of its block

std::string verbinden(const std::vector<std::string>& teile, std::string_view trenner) {
  std::string aus;
  for (const std::string& t : teile) {
    if (!aus.empty()) aus.append(trenner);
    aus.append(t);
  }
  return aus;
}

bool hatZiffer(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool passt(const RE2& re, std::string_view text) { return suchen(re, text).has_value(); }

std::string ersterTeil(const zeile& z) { return std::string(trimmen(z.teile.front().Text)); }

size_t kopfEnde(int kopfgrenze, size_t anzahl) {
  return static_cast<size_t>(std::clamp(kopfgrenze, 0, static_cast<int>(anzahl)));
}

}  // namespace

rechnung::Beteiligter adresseLesen(const std::vector<std::string>& zeilen) {
  const Muster& m = muster();
  rechnung::Beteiligter b;
  std::vector<std::string> namen, zusatz;
  bool anrede = false, strasse = false, plz = false;
  for (const std::string& roh : zeilen) {
    const std::string_view t = trimmen(roh);
    if (t.empty()) continue;
    if (namen.empty() && passt(m.anrede, t)) {
      anrede = true;
      continue;
    }
    if (auto mail = suchen(m.email, t)) {
      if (b.email.empty()) b.email = std::string(mail->text());
      continue;
    }
    const std::string k = klein(t);
    if (k.starts_with("tel") || k.starts_with("fon")) {
      const size_t p = t.find_first_of(":. ");
      const std::string_view rest = p == std::string_view::npos ? t : t.substr(p + 1);
      b.telefon = std::string(trimmen(ohneFuehrende(rest, ":.")));
      continue;
    }
    if (auto po = suchen(m.plzOrt, t)) {
      b.plz = std::string(po->gruppe(2));
      b.ort = std::string(trimmen(po->gruppe(3)));
      const std::string_view vorsatz = po->gruppe(1);
      if (vorsatz == "A" || vorsatz == "AT") b.land = "AT";
      if (vorsatz == "CH") b.land = "CH";
      plz = true;
      continue;
    }
    if (auto land = m.laender.find(k); land != m.laender.end()) {
      b.land = land->second;
      continue;
    }
    if (!strasse && !namen.empty() && passt(m.strasse, t) && hatZiffer(t)) {
      b.strasse = std::string(t);
      strasse = true;
      continue;
    }
    if (!strasse && !namen.empty() && passt(m.zuHaenden, t)) {
      zusatz.emplace_back(t);
      continue;
    }
    if (strasse) continue;
    // After a salutation only the first line is the name; up to the postcode
    // the others are additions ("Einkauf", "Abteilung 3").
    if (!plz && anrede && !namen.empty()) {
      zusatz.emplace_back(t);
      continue;
    }
    if (plz) continue;
    namen.emplace_back(t);
  }
  b.name = verbinden(namen, " ");
  b.zusatz = verbinden(zusatz, ", ");
  if (b.land.empty() && b.plz.size() == 5 &&
      std::all_of(b.plz.begin(), b.plz.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    b.land = "DE";
  }
  return b;
}

void leser::parteiSetzen(std::string_view rolle, const zeile* z, std::string_view guete,
                         const rechnung::Beteiligter& p) {
  rechnung::Beteiligter& ziel = rolle == "verkaeufer" ? daten.verkaeufer : daten.kaeufer;
  const std::string r(rolle);
  if (!p.name.empty()) {
    ziel.name = p.name;
    ziel.zusatz = p.zusatz;
    setzen(r + ".name", guete, "", z);
  }
  if (!p.strasse.empty() || !p.ort.empty()) {
    ziel.strasse = p.strasse;
    ziel.plz = p.plz;
    ziel.ort = p.ort;
    ziel.land = p.land;
    setzen(r + ".anschrift", guete, "", z);
  }
  if (!p.email.empty()) ziel.email = p.email;
  if (!p.telefon.empty()) ziel.telefon = p.telefon;
}

std::optional<std::string> leser::labelVorhanden(const zeile& z) const {
  const Muster& m = muster();
  const std::string text = ersterTeil(z);
  for (const RE2* label : {&m.labelNummer, &m.labelDatum, &m.labelKundennummer, &m.labelLeistung, &m.labelWaehrung}) {
    if (amAnfang(*label, text)) return text;
  }
  return std::nullopt;
}

void leser::parteienLesen(int kopfgrenze) {
  if (parteienAusSpalten(kopfgrenze)) return;
  parteienAusFenster(kopfgrenze);
  if (daten.kaeufer.name.empty()) anschriftfeld(kopfgrenze);
  if (daten.verkaeufer.name.empty()) {
    if (auto f = labelWert(muster().zahlungsempfaenger, 0, textAkzeptieren)) {
      daten.verkaeufer.name = f->wert;
      setzen("verkaeufer.name", rechnung::GueteUnsicher, "Aus „Zahlungsempfänger“ übernommen – bitte prüfen.", f->z);
    }
  }
}

bool leser::parteienAusSpalten(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (z.teile.size() < 2) continue;
    int vk = -1, kf = -1;
    for (size_t p = 0; p < z.teile.size(); ++p) {
      const std::string_view t = trimmen(z.teile[p].Text);
      if (vk < 0 && amAnfang(m.verkaeuferLabel, t)) {
        vk = static_cast<int>(p);
        continue;
      }
      if (kf < 0 && amAnfang(m.kaeuferLabel, t)) kf = static_cast<int>(p);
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
    parteiSetzen("verkaeufer", &z, rechnung::GueteSicher, verkaeufer);
    parteiSetzen("kaeufer", &z, rechnung::GueteSicher, kaeufer);
    return !verkaeufer.name.empty() || !kaeufer.name.empty();
  }
  return false;
}

void leser::parteienAusFenster(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  const int ersteSeite = zeilen.front().seite;
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (z.seite != ersteSeite || (z.hoehe > 0 && z.y > 0.45 * z.hoehe)) continue;
    for (const Teil& teil : z.teile) {
      auto t = suchen(m.absenderzeile, trimmen(teil.Text));
      if (!t) continue;

      rechnung::Beteiligter verkaeufer;
      verkaeufer.name = std::string(trimmen(t->gruppe(1)));
      verkaeufer.strasse = std::string(trimmen(t->gruppe(2)));
      verkaeufer.plz = std::string(trimmen(t->gruppe(3)));
      verkaeufer.ort = std::string(trimmen(t->gruppe(4)));
      if (verkaeufer.plz.size() == 5) verkaeufer.land = "DE";
      if (auto kopf = briefkopf(static_cast<int>(i), verkaeufer.plz)) verkaeufer = *kopf;
      parteiSetzen("verkaeufer", &z, rechnung::GueteWahrscheinlich, verkaeufer);

      // The buyer's block stands below, left-aligned with the return address.
      std::vector<std::string> block;
      const zeile* letzte = &z;
      for (size_t j = i + 1; j < ende && j <= i + 9; ++j) {
        const zeile& u = zeilen[j];
        if (u.seite != z.seite) break;
        if (std::abs(u.teile.front().X - teil.X) > Fluchtweite) continue;
        const double luecke = block.empty() ? 0.12 * u.hoehe : 3 * std::max(u.h, letzte->h);
        if (u.y - letzte->y > luecke) break;
        block.push_back(ersterTeil(u));
        letzte = &u;
        if (passt(m.plzOrt, block.back())) {
          if (j + 1 < zeilen.size()) {
            const std::string land = ersterTeil(zeilen[j + 1]);
            if (m.laender.contains(klein(land))) block.push_back(land);
          }
          break;
        }
      }
      parteiSetzen("kaeufer", &z, rechnung::GueteWahrscheinlich, adresseLesen(block));
      return;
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
    block.push_back(ersterTeil(u));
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
  const int ersteSeite = zeilen.front().seite;
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (z.seite != ersteSeite || (z.hoehe > 0 && z.y > 0.45 * z.hoehe)) return;
    const Teil& plzTeil = z.teile.front();
    if (z.breite > 0 && plzTeil.X > 0.45 * z.breite) continue;
    const std::string plzZeile = ersterTeil(z);
    if (!passt(m.plzOrt, plzZeile)) continue;

    // Walk upwards to the start of the address.
    std::deque<std::string> block{plzZeile};
    const zeile* letzte = &z;
    for (size_t k = i; k-- > 0 && block.size() < 7;) {
      const zeile& u = zeilen[k];
      if (std::abs(u.teile.front().X - plzTeil.X) > Fluchtweite) continue;
      if (u.seite != z.seite || letzte->y - u.y > 3.2 * std::max(u.h, letzte->h) || labelVorhanden(u) ||
          passt(m.absenderzeile, ersterTeil(u))) {
        break;
      }
      block.push_front(ersterTeil(u));
      letzte = &u;
    }
    const std::vector<std::string> zeilenDesBlocks(block.begin(), block.end());
    const rechnung::Beteiligter b = adresseLesen(zeilenDesBlocks);
    if (!b.name.empty() && (passt(m.anrede, trimmen(block.front())) || !b.strasse.empty())) {
      parteiSetzen("kaeufer", &z, rechnung::GueteWahrscheinlich, b);
      return;
    }
  }
}

}  // namespace zelto::erkennung

// One choice per kind over the identifiers, bank details and contacts that
// the readers proposed for a document.
//
// The readers (kennungen.cpp, bank.cpp, kontakte.cpp, the sentence naming a
// principal, the sections of label–value documents) only propose: a value,
// its line, the clues to whose it is and the evidence of its reading. Here
// every proposal of a kind is weighed at once:
//  - the same value printed on another line agrees with itself: a second
//    confirmation;
//  - two different values for one field compete, and neither is more than a
//    guess while nothing tells them apart;
//  - whose an identifier is follows the strongest clue: the sentence naming
//    the principal, then a party's labelled section, then the place (a
//    party's block, the buyer's address above it, the footer that carries
//    the seller's imprint) and the words beside it ("Ihre USt-IdNr.").
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace {

constexpr std::string_view Verkaeufer = "verkaeufer";
constexpr std::string_view Kaeufer = "kaeufer";
// The choice's own rules, where they change what a reader proposed.
constexpr std::string_view RegelKaeuferVermutet = "kennung.kaeufer";
constexpr std::string_view RegelKennungen = "kennung.mehrere";
constexpr std::string_view RegelKonten = "zahlung.mehrere-konten";
constexpr std::string_view RegelAusstellerKaeufer = "kennung.aussteller_kaeufer";
constexpr std::string_view HinweisKaeufer = "Kennung beim Käufer vermutet – bitte prüfen.";
constexpr std::string_view HinweisKennungen = "Mehrere Kennungen gefunden – Zuordnung bitte prüfen.";
constexpr std::string_view HinweisUStIdPruefziffer =
    "Die Prüfziffer dieser USt-IdNr. stimmt nicht – bitte mit dem Beleg vergleichen.";
constexpr std::string_view HinweisKonten = "Mehrere Bankverbindungen gefunden – bitte die richtige wählen.";
constexpr std::string_view HinweisPruefziffer =
    "Prüfziffer stimmt; ob das Konto besteht und wem es gehört, ist damit nicht geprüft.";

// "DE" and nine digits: the form whose last digit is a check digit.
bool deutscheUStIdForm(std::string_view s) {
  return s.size() == 11 && s.starts_with("DE") &&
         std::all_of(s.begin() + 2, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One value of a kind as the document prints it: its first proposal (whose
// clues count), the proposal whose reading needed the least repair, and
// whether it stands on more than one line.
struct wert {
  const angabeKandidat* erster = nullptr;
  const angabeKandidat* bester = nullptr;
  bool wiederholt = false;
};

// The values of the proposals, in the order of their first print.
std::vector<wert> werte(const std::vector<const angabeKandidat*>& vorschlaege) {
  std::vector<wert> aus;
  for (const angabeKandidat* k : vorschlaege) {
    auto w = std::find_if(aus.begin(), aus.end(), [&](const wert& x) { return x.erster->wert == k->wert; });
    if (w == aus.end()) {
      aus.push_back({k, k, false});
      continue;
    }
    if (k->z != w->erster->z) w->wiederholt = true;
    if (w->bester->nachweis.reparatur != Reparatur::Keine && k->nachweis.reparatur == Reparatur::Keine) w->bester = k;
  }
  return aus;
}

std::vector<const angabeKandidat*> derArt(const std::vector<angabeKandidat>& alle, std::string_view art,
                                          const std::function<bool(const angabeKandidat&)>& auch) {
  std::vector<const angabeKandidat*> aus;
  for (const angabeKandidat& k : alle) {
    if (k.art == art && auch(k)) aus.push_back(&k);
  }
  return aus;
}

// The evidence of a value's reading, with its second print as agreement.
Nachweis lesung(const wert& w) {
  Nachweis n = w.bester->nachweis;
  n.wiederholt = n.wiederholt || w.wiederholt;
  return n;
}

// Whose an identifier is by its place and the words beside it (a value
// printed in the page's text, not stated in a sentence or a section).
bool beimKaeufer(const angabeKandidat& k) { return k.zuordnung == Zuordnung::Block && k.rolle == Kaeufer; }
bool beimVerkaeufer(const angabeKandidat& k) { return k.zuordnung == Zuordnung::Block && k.rolle == Verkaeufer; }
bool imFuss(const angabeKandidat& k) { return k.nachweis.ort == Ort::Fusszeile; }

// The evidence for the seller's identifier: its label, and as the second
// confirmation what names the seller's role: its block, the footer that
// carries the seller's imprint (unless the words beside it speak of the
// buyer), the phrase of the party performing the service.
Nachweis alsVerkaeufers(const wert& w) {
  const angabeKandidat& k = *w.erster;
  Nachweis n = lesung(w);
  n.ort = beimVerkaeufer(k) ? Ort::Spalte : imFuss(k) && !k.kaeuferWorte ? Ort::Fusszeile : Ort::Keiner;
  n.formel = n.formel || k.leistend;
  return n;
}

// The evidence for the buyer's: its label, and its place in the buyer's
// block or under its address. Where only the words beside it speak of the
// buyer, `andererKlar` tells whether another value is plainly the seller's;
// without that its role is a guess.
Nachweis alsKaeufers(const wert& w, bool andererKlar) {
  const angabeKandidat& k = *w.erster;
  Nachweis n = lesung(w);
  n.ort = beimKaeufer(k) ? Ort::Fenster : Ort::Keiner;
  if (n.ort == Ort::Keiner && !andererKlar) {
    n.regel = RegelKaeuferVermutet;
    n.zweifel = Zweifel::Rolle;
    n.erlaeuterung = std::string(HinweisKaeufer);
  }
  return n;
}

// The pick of the page's text for both parties: one value is the seller's
// unless it stands with the buyer; of several, the seller's stands in its
// block, in the footer or beside "leistend", else it is the last that does
// not stand with the buyer, and the buyer's is the first other one. Two
// values told apart by their places are each their party's; otherwise the
// two compete.
struct zuteilung {
  std::optional<std::pair<std::string, Nachweis>> verkaeufer, kaeufer;
  const zeile* vkZeile = nullptr;
  const zeile* kfZeile = nullptr;
};

zuteilung ausDemText(const std::vector<wert>& liste) {
  zuteilung aus;
  if (liste.empty()) return aus;
  auto kaeuferseits = [](const angabeKandidat& k) { return k.kaeuferWorte && !imFuss(k); };
  if (liste.size() == 1) {
    const angabeKandidat& k = *liste.front().erster;
    if (!kaeuferseits(k) && !beimKaeufer(k)) {
      aus.verkaeufer = {k.wert, alsVerkaeufers(liste.front())};
      aus.vkZeile = k.z;
    } else {
      aus.kaeufer = {k.wert, alsKaeufers(liste.front(), false)};
      aus.kfZeile = k.z;
    }
    return aus;
  }
  auto vk = std::find_if(liste.begin(), liste.end(), [](const wert& w) { return beimVerkaeufer(*w.erster); });
  if (vk == liste.end()) {
    vk = std::find_if(liste.begin(), liste.end(), [](const wert& w) {
      const angabeKandidat& k = *w.erster;
      return (imFuss(k) || k.leistend) && !k.kaeuferWorte && !beimKaeufer(k);
    });
  }
  if (vk == liste.end()) {
    vk = liste.end() - 1;
    for (auto it = liste.begin(); it != liste.end(); ++it) {
      if (!beimKaeufer(*it->erster) && !it->erster->kaeuferWorte) vk = it;
    }
  }
  auto kf = std::find_if(liste.begin(), liste.end(), [](const wert& w) { return beimKaeufer(*w.erster); });
  if (kf == liste.end() || kf == vk) kf = liste.begin() == vk ? liste.begin() + 1 : liste.begin();
  const angabeKandidat& v = *vk->erster;
  const angabeKandidat& k = *kf->erster;
  const bool vkKlar = !beimKaeufer(v) && (beimVerkaeufer(v) || (imFuss(v) && !v.kaeuferWorte) || v.leistend);
  const bool kfKlar = !beimVerkaeufer(k) && (beimKaeufer(k) || k.kaeuferWorte);
  if (liste.size() == 2 && vkKlar && kfKlar) {
    aus.verkaeufer = {v.wert, alsVerkaeufers(*vk)};
    aus.kaeufer = {k.wert, alsKaeufers(*kf, true)};
  } else {
    auto mehrere = [](const wert& w) {
      Nachweis n = lesung(w);
      n.regel = RegelKennungen;
      n.zweifel = Zweifel::Mehrdeutig;
      n.erlaeuterung = std::string(HinweisKennungen);
      return n;
    };
    aus.verkaeufer = {v.wert, mehrere(*vk)};
    aus.kaeufer = {k.wert, mehrere(*kf)};
  }
  aus.vkZeile = v.z;
  aus.kfZeile = k.z;
  return aus;
}

}  // namespace

void leser::angabeVorschlagen(angabeKandidat k) { angabeKandidaten.push_back(std::move(k)); }

namespace {

// The identifiers of one kind ("ustIdNr", "steuernummer") given to the
// parties. What a sentence or a section states of a party stands over the
// page's text: the sentence naming the principal gives the seller's (none
// where it names none: the letterhead's are then the agent's); a party's
// first section gives its own, and the page's text does not give the same
// value to the other party unless that one's section states it too.
void kennungenWaehlen(leser& l, std::string_view art, std::string rechnung::Beteiligter::*feld) {
  const std::vector<angabeKandidat>& alle = l.angabeKandidaten;
  const auto imText = werte(derArt(alle, art, [](const angabeKandidat& k) {
    return k.zuordnung == Zuordnung::Offen || k.zuordnung == Zuordnung::Block;
  }));
  zuteilung z = ausDemText(imText);
  // The page's places speak of the issuer and the addressee: on a
  // self-billed credit note the issuer is the buyer, so what they gave the
  // seller is the buyer's and the other way round. A value in a labelled
  // party block or beside the phrase of the party performing the service
  // keeps its role.
  if (l.ausstellerIstKaeufer) {
    auto festeRolle = [&](const std::optional<std::pair<std::string, Nachweis>>& w) {
      return w && std::any_of(imText.begin(), imText.end(), [&](const wert& x) {
               return x.erster->wert == w->first && (x.erster->zuordnung == Zuordnung::Block || x.erster->leistend);
             });
    };
    if (!festeRolle(z.verkaeufer) && !festeRolle(z.kaeufer)) {
      std::swap(z.verkaeufer, z.kaeufer);
      std::swap(z.vkZeile, z.kfZeile);
      for (auto* w : {&z.verkaeufer, &z.kaeufer}) {
        if (*w) (*w)->second.regel = RegelAusstellerKaeufer;
      }
    }
  }
  struct gesetzt {
    std::optional<std::pair<std::string, Nachweis>> wert;
    const zeile* wo = nullptr;
    bool ausAbschnitt = false;
  };
  gesetzt vk{z.verkaeufer, z.vkZeile}, kf{z.kaeufer, z.kfZeile};
  for (const char* rolle : {"verkaeufer", "kaeufer"}) {
    gesetzt& ziel = std::string_view(rolle) == Verkaeufer ? vk : kf;
    gesetzt& andere = std::string_view(rolle) == Verkaeufer ? kf : vk;
    const auto abschnitt = derArt(alle, art, [&](const angabeKandidat& k) {
      return k.zuordnung == Zuordnung::Abschnitt && k.rolle == rolle;
    });
    if (abschnitt.empty()) continue;
    const angabeKandidat& a = *abschnitt.front();
    if (andere.wert && andere.wert->first == a.wert && !andere.ausAbschnitt) andere.wert.reset();
    ziel = {std::pair(a.wert, a.nachweis), a.z, true};
  }
  const auto satz = derArt(alle, art, [](const angabeKandidat& k) { return k.zuordnung == Zuordnung::Satz; });
  if (!satz.empty()) {
    const angabeKandidat& s = *satz.front();
    vk = {s.wert.empty() ? std::nullopt : std::optional(std::pair(s.wert, s.nachweis)), s.z, true};
  }
  for (const auto& [rolle, g] : {std::pair<std::string_view, const gesetzt*>(Verkaeufer, &vk), {Kaeufer, &kf}}) {
    rechnung::Beteiligter& partei = rolle == Verkaeufer ? l.daten.verkaeufer : l.daten.kaeufer;
    const std::string pfad = std::string(rolle) + "." + std::string(art);
    if (!g->wert) continue;
    partei.*feld = g->wert->first;
    Nachweis n = g->wert->second;
    // A German VAT id has a check digit: one that fails leaves the value as
    // printed but never confirmed (another doubt already caps it lower).
    if (art == "ustIdNr" && deutscheUStIdForm(partei.*feld) && !deutscheUStIdGueltig(partei.*feld) &&
        n.zweifel == Zweifel::Keiner) {
      n.zweifel = Zweifel::Pruefziffer;
      if (n.erlaeuterung.empty()) n.erlaeuterung = std::string(HinweisUStIdPruefziffer);
    }
    l.setzen(pfad, std::move(n), g->wo);
  }
}

// The account to pay to: the first IBAN of the document that is not the
// buyer's own, its status from the check digits and its label; another
// IBAN competes with it. The BIC is
// the one nearest to that IBAN's first print (the same block): a BIC of
// another account (the buyer's direct debit) does not go with it.
void bankWaehlen(leser& l) {
  const auto alle = [](const angabeKandidat&) { return true; };
  // The buyer's own account, named so, does not compete with the others.
  std::vector<wert> ibans = werte(derArt(l.angabeKandidaten, "iban", alle));
  // On a self-billed credit note the addressee ("Ihr Konto") is the seller
  // paid, and the issuer's own account is the payer's.
  const bool zahlerWorte = !l.ausstellerIstKaeufer;
  if (std::any_of(ibans.begin(), ibans.end(), [&](const wert& w) { return w.erster->kaeuferWorte != zahlerWorte; })) {
    std::erase_if(ibans, [&](const wert& w) { return w.erster->kaeuferWorte == zahlerWorte; });
  }
  const std::vector<const angabeKandidat*> bics = derArt(l.angabeKandidaten, "bic", alle);
  if (!bics.empty()) {
    const angabeKandidat* beste = bics.front();
    if (!ibans.empty()) {
      const zeile* iban = ibans.front().erster->z;
      auto abstand = [&](const zeile* b) { return b->seite != iban->seite ? 1 << 20 : std::abs(b->idx - iban->idx); };
      for (const angabeKandidat* b : bics) {
        if (abstand(b->z) < abstand(beste->z)) beste = b;
      }
    }
    l.daten.zahlung.bic = beste->wert;
    l.setzen("zahlung.bic", beste->nachweis, beste->z);
  }
  if (ibans.empty()) return;
  const wert& w = ibans.front();
  Nachweis n = lesung(w);
  if (ibans.size() > 1) {
    n.regel = RegelKonten;
    n.zweifel = Zweifel::Mehrdeutig;
  }
  // A repair's note says what was put right (status.h); else the check digits or the competing accounts.
  if (n.reparatur == Reparatur::Keine) {
    n.erlaeuterung = std::string(ibans.size() > 1 ? HinweisKonten : HinweisPruefziffer);
  }
  l.daten.zahlung.iban = w.erster->wert;
  l.setzen("zahlung.iban", std::move(n), w.bester->z);
}

// The seller's telephone or e-mail where its address block gave none: the
// one its labelled section states, else the first of the foot, where most
// letterheads print them once more, else the first of the letterhead. The same value in both agrees; another value of
// the same place competes with it.
void kontaktWaehlen(leser& l, std::string_view art, std::string rechnung::Beteiligter::*feld, std::string_view pfad,
                    std::string_view mehrere) {
  if (!(l.daten.verkaeufer.*feld).empty()) return;
  auto an = [&](Ort ort) {
    return werte(derArt(l.angabeKandidaten, art, [&](const angabeKandidat& k) { return k.nachweis.ort == ort; }));
  };
  const std::vector<wert> abschnitt = werte(derArt(l.angabeKandidaten, art, [](const angabeKandidat& k) {
    return k.zuordnung == Zuordnung::Abschnitt;
  }));
  // The letterhead and the foot are the issuer's: on a self-billed credit
  // note the buyer's, so only the seller's own section names the seller's.
  const std::vector<wert> fuss = l.ausstellerIstKaeufer ? std::vector<wert>{} : an(Ort::Fusszeile);
  const std::vector<wert> kopf = l.ausstellerIstKaeufer ? std::vector<wert>{} : an(Ort::Briefkopf);
  const std::vector<wert>& liste = !abschnitt.empty() ? abschnitt : fuss.empty() ? kopf : fuss;
  if (liste.empty()) return;
  const wert& w = liste.front();
  Nachweis n = lesung(w);
  if (&liste == &fuss) {
    n.wiederholt = n.wiederholt || std::any_of(kopf.begin(), kopf.end(),
                                               [&](const wert& x) { return x.erster->wert == w.erster->wert; });
  }
  if (liste.size() > 1) {
    n.zweifel = Zweifel::Mehrdeutig;
    n.erlaeuterung = std::string(mehrere);
  }
  l.daten.verkaeufer.*feld = w.erster->wert;
  l.setzen(pfad, std::move(n), w.bester->z);
}

}  // namespace

void leser::angabenWaehlen() {
  kennungenWaehlen(*this, "ustIdNr", &rechnung::Beteiligter::ustIdNr);
  kennungenWaehlen(*this, "steuernummer", &rechnung::Beteiligter::steuernummer);
  bankWaehlen(*this);
  kontaktWaehlen(*this, "telefon", &rechnung::Beteiligter::telefon, "verkaeufer.telefon",
                 "Mehrere Telefonnummern gefunden – bitte die des Verkäufers prüfen.");
  kontaktWaehlen(*this, "email", &rechnung::Beteiligter::email, "verkaeufer.email",
                 "Mehrere E-Mail-Adressen gefunden – bitte die des Verkäufers prüfen.");
}

}  // namespace zelto::erkennung

// Completion of a draft from master data: the own company in the party it is
// on the document, the assigned partner in the other, and for invoices the
// own company issues the public-sector routing, the buyer reference and the
// own bank account. Only
// empty fields are filled; nothing recognised or typed is overwritten.
#include <map>
#include <optional>

#include "internal/basis/format.h"
#include "internal/einstellung/einstellung.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/erzeugung/profil.h"
#include "internal/erzeugung/steuerkategorien.h"
#include "internal/partner/partner.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/text.h"
#include "internal/vorgang/vorgang.h"
#include "internal/zuordnung/zuordnung.h"

namespace zelto::vorgang {

namespace {

namespace rtext = rechnung::text;

// Fills target fields under one rule and lists what it filled.
struct Fueller {
  std::vector<Ergaenzung> liste;
  // Fields the invoice's VAT categories forbid (path → the rule's sentence),
  // and the sentences of those that master data would have filled.
  std::map<std::string, std::string> verboten;
  std::vector<std::string> nichtGefuellt;

  // The target only when it is blank, and only with a source that is not;
  // never a field the VAT categories forbid.
  void fuellen(std::string& ziel, std::string_view quelle, std::string pfad, const std::string& herkunft) {
    if (!rtext::Leer(ziel)) return;
    std::string wert(rtext::Trimmen(quelle));
    if (wert.empty()) return;
    if (auto it = verboten.find(pfad); it != verboten.end()) {
      nichtGefuellt.push_back(it->second + " Sie wurde deshalb nicht aus den Stammdaten ergänzt.");
      return;
    }
    ziel = wert;
    liste.push_back({std::move(pfad), std::move(wert), herkunft});
  }

  void firma(rechnung::Beteiligter& b, const std::string& partei, const einstellung::Firma& f) {
    const std::string q = "Unternehmen";
    fuellen(b.name, f.Name, partei + ".name", q);
    fuellen(b.strasse, f.Strasse, partei + ".strasse", q);
    fuellen(b.plz, f.PLZ, partei + ".plz", q);
    fuellen(b.ort, f.Ort, partei + ".ort", q);
    fuellen(b.land, f.Land, partei + ".land", q);
    fuellen(b.ustIdNr, f.UStIdNr, partei + ".ustIdNr", q);
    fuellen(b.steuernummer, f.Steuernummer, partei + ".steuernummer", q);
    fuellen(b.register_, f.Register, partei + ".register", q);
    fuellen(b.email, f.Email, partei + ".email", q);
    fuellen(b.telefon, f.Telefon, partei + ".telefon", q);
    fuellen(b.ansprechpartner, f.Ansprechpartner, partei + ".ansprechpartner", q);
  }

  void partner(rechnung::Beteiligter& b, const std::string& partei, const partner::Partner& p) {
    const std::string& q = p.Name;
    fuellen(b.name, p.Name, partei + ".name", q);
    fuellen(b.strasse, p.Strasse, partei + ".strasse", q);
    fuellen(b.plz, p.PLZ, partei + ".plz", q);
    fuellen(b.ort, p.Ort, partei + ".ort", q);
    fuellen(b.land, p.Land, partei + ".land", q);
    fuellen(b.ustIdNr, p.UStID, partei + ".ustIdNr", q);
    fuellen(b.steuernummer, p.Steuernummer, partei + ".steuernummer", q);
    fuellen(b.email, p.Email, partei + ".email", q);
    fuellen(b.telefon, p.Telefon, partei + ".telefon", q);
    fuellen(b.ansprechpartner, p.Ansprechpartner, partei + ".ansprechpartner", q);
  }
};

}  // namespace

Json ZuJson(const Ergaenzung& e) { return Json{{"pfad", e.Pfad}, {"wert", e.Wert}, {"quelle", e.Quelle}}; }

Json ZuJson(const Ergaenzungsergebnis& e) {
  Json liste = Json::array();
  for (const auto& x : e.Ergaenzungen) liste.push_back(ZuJson(x));
  Json j{{"entwurf", ZuJson(e.entwurf)}, {"ergaenzungen", std::move(liste)}};
  if (!e.Hinweis.empty()) j["hinweis"] = e.Hinweis;
  return j;
}

Ergebnis<> Dienst::entwurfUebernehmenTx(store::Abfrager& tx, int64_t id, int64_t version,
                                        const rechnung::Feldstatusse& felder, const std::string& zeit,
                                        const rechnung::Daten& daten) const {
  rechnung::Daten normal = normalisieren(daten);
  if (auto w = entwurfSchreibenTx(tx, id, version, normal, felder, zeit); !w) return w;
  if (auto k = kopfAktualisieren(tx, id, zeit, normal); !k)
    return Fehlschlag(Fehlerf("Vorgang aktualisieren: %w", k.error()));
  return {};
}

Ergebnis<Ergaenzungsergebnis> Dienst::Ergaenzen(int64_t id, int64_t version) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 1. Which side is the own company. The release state is checked again
  // inside the transaction.
  auto v = Laden(id);
  if (!v) return Fehlschlag(v.error());
  if (!v->Verworfen.empty()) return Fehlschlag(ErrVerworfen);
  if (v->Richtung != "ausgang" && v->Richtung != "eingang") return Fehlschlag(ErrRichtungFehlt);

  // 2. The master data.
  einstellung::Dienst einstellungen;
  einstellungen.DB = DB;
  auto firma = einstellungen.FirmaLaden();
  if (!firma) return Fehlschlag(firma.error());
  std::optional<partner::Partner> partner;
  if (v->PartnerID != 0) {
    partner::Dienst partnerDienst;
    partnerDienst.DB = DB;
    auto p = partnerDienst.Laden(v->PartnerID);
    if (!p) return Fehlschlag(p.error());
    partner = std::move(*p);
  }

  // 3.–4.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  auto imTx = ladenTx(**tx, id);
  if (!imTx) return Fehlschlag(imTx.error());
  if (imTx->Status == "freigegeben" || imTx->Status == "ausgegeben") return Fehlschlag(ErrFreigegeben);
  auto stand = entwurfTx(**tx, id);
  if (!stand) return Fehlschlag(stand.error());
  if (stand->Version != version) return Fehlschlag(ErrEntwurfVeraltet);

  // 5. Fill by role: the own company's data go into the party the own
  // company is on this document, the partner's into the other; the direction
  // alone does not say which (the buyer issues a self-billed credit note).
  // The own company goes only into a party that is the own company or still
  // names nobody, and the partner's data never into a party that is the own
  // company: a document addressed to (or issued by) another firm keeps that
  // firm's data, and the answer says why.
  rechnung::Daten d = stand->Daten;
  Fueller f;
  for (auto& v : erzeugung::VerboteneFelder(d)) f.verboten.emplace(v.felder.front(), std::move(v.text));
  std::string hinweis;
  auto anhaengen = [&](const std::string& satz) { hinweis += (hinweis.empty() ? "" : " ") + satz; };
  auto werIst = [](const rechnung::Beteiligter& b) {
    std::string wer = std::string(rtext::Trimmen(b.name));
    if (wer.empty()) wer = std::string(rtext::Trimmen(!rtext::Leer(b.ustIdNr) ? b.ustIdNr : b.steuernummer));
    return wer;
  };
  const bool ausgestellt = v->Richtung == "ausgang";
  const bool gutschrift = d.dokumentart == rechnung::ArtGutschrift;
  const bool eigenVerkaeufer = zuordnung::EigenePartei(v->Richtung, d.dokumentart) == "verkaeufer";
  rechnung::Beteiligter& eigen = eigenVerkaeufer ? d.verkaeufer : d.kaeufer;
  rechnung::Beteiligter& fremd = eigenVerkaeufer ? d.kaeufer : d.verkaeufer;
  const std::string eigenPfad = eigenVerkaeufer ? "verkaeufer" : "kaeufer";
  const std::string fremdPfad = eigenVerkaeufer ? "kaeufer" : "verkaeufer";
  const char* eigenRolle = eigenVerkaeufer ? "Verkäufer" : "Käufer";
  const char* fremdRolle = eigenVerkaeufer ? "Käufer" : "Verkäufer";

  bool wir = true;
  {
    bool niemand = rtext::Leer(eigen.name) && rtext::Leer(eigen.ustIdNr) && rtext::Leer(eigen.steuernummer);
    if (!niemand && !zuordnung::IstEigenesUnternehmen(eigen, *firma)) {
      wir = false;
      anhaengen(Format("Die %s %s. Als %s ist „%s“ erkannt; diese Angaben wurden nicht aus den eigenen Stammdaten "
                       "ergänzt.",
                       gutschrift ? "Gutschrift" : "Rechnung",
                       ausgestellt ? "stammt nicht vom eigenen Unternehmen"
                                   : "ist nicht an das eigene Unternehmen gerichtet",
                       eigenRolle, werIst(eigen)));
    }
  }
  bool partnerSeite = partner.has_value();
  if (partner && zuordnung::IstEigenesUnternehmen(fremd, *firma)) {
    partnerSeite = false;
    anhaengen(Format("Als %s ist das eigene Unternehmen erkannt; dort wurden die Angaben von „%s“ nicht ergänzt. "
                     "Bitte Rechnungsrichtung und Belegart prüfen.",
                     fremdRolle, partner->Name));
  }
  // The order of the parties stays seller first, then buyer.
  if (eigenVerkaeufer) {
    if (wir) f.firma(eigen, eigenPfad, *firma);
    if (partnerSeite) f.partner(fremd, fremdPfad, *partner);
  } else {
    if (partnerSeite) f.partner(fremd, fremdPfad, *partner);
    if (wir) f.firma(eigen, eigenPfad, *firma);
  }

  // Routing, buyer reference and the own account belong to an invoice the
  // own company issues to its customer.
  if (ausgestellt && eigenVerkaeufer) {
    // a. A partner with a routing ID is a public-sector buyer.
    if (partnerSeite && !rtext::Leer(partner->LeitwegID) && !d.oeffentlich && rtext::Leer(d.leitwegId)) {
      d.oeffentlich = true;
      f.liste.push_back({"oeffentlich", "ja", partner->Name});
    }
    // b.
    if (partnerSeite && d.oeffentlich) f.fuellen(d.leitwegId, partner->LeitwegID, "leitwegId", partner->Name);
    // c. Without routing the customer number is the likeliest buyer reference.
    if (!d.oeffentlich && rtext::Leer(d.leitwegId))
      f.fuellen(d.kaeuferreferenz, d.kundennummer, "kaeuferreferenz", "Kundennummer");
    // d. A draft with any IBAN of its own keeps its whole bank data; a
    // credit note pays the customer and names no account of the own company
    // to pay into; a payment by card, standing agreement, online service, …
    // is no transfer, and the account is added only to a transfer.
    const bool gutschreibend = erzeugung::Belegart(erzeugung::ProfilEN16931, d).code == "381";
    const std::string art(rtext::Trimmen(d.zahlung.art));
    const bool ueberweisung = art.empty() || art == "30" || art == "58";
    if (wir && !gutschreibend && ueberweisung && !d.zahlung.lastschrift && rtext::Leer(d.zahlung.iban)) {
      f.fuellen(d.zahlung.iban, firma->IBAN, "zahlung.iban", "Unternehmen");
      f.fuellen(d.zahlung.bic, firma->BIC, "zahlung.bic", "Unternehmen");
      f.fuellen(d.zahlung.kontoinhaber, firma->Name, "zahlung.kontoinhaber", "Unternehmen");
    }
  }

  for (const auto& satz : f.nichtGefuellt) anhaengen(satz);

  // 6. Nothing to fill: nothing written, no version moves.
  if (f.liste.empty()) {
    (*tx)->Rollback();
    auto e = EntwurfLaden(id);
    if (!e) return Fehlschlag(e.error());
    return Ergaenzungsergebnis{std::move(*e), {}, hinweis};
  }

  // 7. The statuses say where each filled value came from; a later
  // completion of the same key wins.
  rechnung::Feldstatusse felder = stand->Felder;
  JsonSortiert details = JsonSortiert::object();
  for (const auto& e : f.liste) {
    std::string schluessel = feldSchluessel(e.Pfad);
    rechnung::Feldstatus& s = felder[schluessel];
    if (e.Pfad == "kaeuferreferenz") {
      s.guete = std::string(rechnung::GueteWahrscheinlich);
      s.quelle = std::string(rechnung::QuelleBerechnet);
      s.hinweis =
          "Vorschlag: Kundennummer als Käuferreferenz. Gibt der Kunde eine eigene Referenz vor (z. B. Bestellnummer, "
          "Kostenstelle), diese eintragen.";
    } else {
      s.guete = std::string(rechnung::GueteSicher);
      s.quelle = std::string(rechnung::QuelleStammdaten);
      s.hinweis = "aus den Stammdaten ergänzt (" + e.Quelle + ")";
    }
    s.bestaetigt = false;
    s.kritisch = rechnung::IstKritisch(schluessel);
    details[e.Pfad] = JsonSortiert{{"wert", e.Wert}, {"quelle", e.Quelle}};
  }

  // 8.
  std::string jetzt = zeit();
  if (auto w = entwurfUebernehmenTx(**tx, id, version, felder, jetzt, d); !w) return Fehlschlag(w.error());
  protokoll::Eintrag eintrag;
  eintrag.Zeit = jetzt;
  eintrag.Aktion = "stammdaten_ergaenzt";
  eintrag.Objekt = "vorgang";
  eintrag.ObjektID = id;
  eintrag.VorgangID = id;
  eintrag.Ergebnis = "ok";
  eintrag.Details = JsonSortiert{{"ergaenzungen", std::move(details)}};
  if (auto a = protokoll::Schreiben(**tx, jetztZeit(), std::move(eintrag)); !a) return Fehlschlag(a.error());
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  auto e = EntwurfLaden(id);
  if (!e) return Fehlschlag(e.error());
  return Ergaenzungsergebnis{std::move(*e), std::move(f.liste), hinweis};
}

}  // namespace zelto::vorgang

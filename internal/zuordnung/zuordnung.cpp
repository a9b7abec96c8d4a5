/*
 * Scores how well parties on an invoice draft match known master data, using points for each piece
 * of evidence. Vorschlagen first settles direction and role, from the user's choice or by scoring
 * seller and buyer against the own company, then scores the partner's side against the register
 * and keeps the best matches. Later steps depend on the role fields set earlier, so the stages
 * cannot be reordered. Both scorings compare through the same normal forms and the same word-set
 * similarity. The only shared state is constant tables built on first use.
 */
#include "internal/zuordnung/zuordnung.h"

#include <utf8proc.h>

#include <algorithm>
#include <set>

#include "internal/basis/format.h"
#include "internal/rechnung/kennungen.h"
#include "internal/rechnung/text.h"

namespace zelto::zuordnung {

namespace {

namespace rtext = rechnung::text;

using Menge = std::set<std::string, std::less<>>;

// A shared domain at one of these providers says nothing about who a partner is.
const Menge& freemailDomaenen() {
  // Looked up by exact match, so entries must be lower case like the output of domaene; a
  // subdomain of an entry does not match.
  static const Menge m{"gmail.com",   "googlemail.com", "gmx.de",    "gmx.net",
                       "web.de",      "t-online.de",    "freenet.de", "yahoo.de",
                       "yahoo.com",   "outlook.com",    "hotmail.com", "icloud.com"};
  return m;
}

// Words that carry no identity in a company name, in their normal form.
const Menge& stoppwoerter() {
  // The entries pass through normal so that they match what woerter compares: "haftungsbeschränkt"
  // is stored as "haftungsbeschraenkt". This initialiser calls normal, so normal must never
  // consult the stop words, or it would re-enter its own initialisation.
  static const Menge m = [] {
    Menge s;
    for (const char* w : {"gmbh", "ag", "kg", "ohg", "ug", "gbr", "ek", "e.k.", "co", "mbh", "haftungsbeschränkt",
                          "inh", "inhaber", "und", "&", "der", "die", "das", "testbetrieb", "se", "kgaa", "ltd",
                          "inc"})
      s.insert(normal(w));
    return s;
  }();
  return m;
}

// Decodes the code point at byte i and answers it with its byte length. Malformed UTF-8 gives −1
// and length 1, so a caller's loop moves on by at least one byte and always ends.
std::pair<utf8proc_int32_t, size_t> zeichen(std::string_view s, size_t i) {
  utf8proc_int32_t c = -1;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  if (n <= 0) return {-1, 1};
  return {c, static_cast<size_t>(n)};
}

// The −1 that zeichen answers for malformed bytes counts as neither, so such bytes separate words.
bool buchstabeOderZiffer(utf8proc_int32_t c) {
  if (c < 0) return false;
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_LU: case UTF8PROC_CATEGORY_LL: case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_LO: case UTF8PROC_CATEGORY_ND:
      return true;
    default:
      return false;
  }
}

// The similarity as an exact fraction, so that thresholds and whole points
// never depend on rounding: (c/min + c/union) / 2 = c·(union+min) / (2·min·union).
struct Bruch {
  // The denominator must stay positive: mindestens multiplies both sides by it and ganzVon divides
  // by it. The default 0/1 is a valid zero.
  int64_t z = 0, n = 1;
  bool mindestens(int64_t zehntel) const { return 10 * z >= zehntel * n; }  // ≥ zehntel/10
  // Multiplies before dividing, so only the final result is cut: for 14/24, 40·14/24 gives 23
  // points.
  int64_t ganzVon(int64_t faktor) const { return faktor * z / n; }          // whole part of faktor·x
};

// The set drops repeated words, so a name that says a word twice gains nothing from it.
Menge wortmenge(std::string_view s) {
  auto w = woerter(s);
  return Menge(w.begin(), w.end());
}

// Example: {mueller, bau} and {mueller} share c = 1 with min 1 and union 2, giving 3/4. {mueller,
// bau} and {mueller, hochbau} have min 2 and union 3, giving 5/12, below both thresholds used
// here.
Bruch aehnlichkeit(const Menge& A, const Menge& B) {
  // Without this, an empty set would make the minimum, and with it the denominator, zero. Two
  // names without usable words therefore count as unlike, not as equal.
  if (A.empty() || B.empty()) return {0, 1};
  int64_t c = 0;
  for (const auto& w : A) c += B.contains(w) ? 1 : 0;
  int64_t m = static_cast<int64_t>(std::min(A.size(), B.size()));
  int64_t u = static_cast<int64_t>(A.size() + B.size()) - c;
  return {c * (u + m), 2 * m * u};
}

// Points and their evidence are added together through plus, so the texts shown to the user always
// account for the score.
struct Wertung {
  int64_t punkte = 0;
  std::vector<std::string> merkmale;
  void plus(int64_t p, std::string m) {
    punkte += p;
    merkmale.push_back(std::move(m));
  }
};

std::string verbunden(const std::vector<std::string>& teile) {
  std::string s;
  for (size_t i = 0; i < teile.size(); ++i) s += (i ? ", " : "") + teile[i];
  return s;
}

// How strongly a party of the document is the own company. The payment IBAN
// is given for the seller only (the account the invoice asks to pay into).
Wertung eigenesUnternehmen(std::string_view iban, const rechnung::Beteiligter& partei,
                           const einstellung::Firma& firma) {
  Wertung w;
  std::string ust = kennung(partei.ustIdNr);
  // The emptiness check comes first in every comparison, since two missing values would otherwise
  // count as a match.
  if (!ust.empty() && ust == kennung(firma.UStIdNr)) w.plus(70, "USt-IdNr.");
  std::string st = ziffern(partei.steuernummer);
  if (!st.empty() && st == ziffern(firma.Steuernummer)) w.plus(60, "Steuernummer");
  // Only the document's IBAN is normalised here; the company's must already be in the form
  // IBANNormal produces to match.
  if (!iban.empty() && !firma.IBAN.empty() && rechnung::IBANNormal(iban) == firma.IBAN) w.plus(50, "IBAN");
  Bruch name = aehnlichkeit(wortmenge(partei.name), wortmenge(firma.Name));
  // The name needs a similarity of 0.6, which gives 24 points and stays under the 30 needed for
  // recognition; 3/4 gives exactly 30 and is enough alone.
  if (name.mindestens(6)) w.plus(name.ganzVon(40), "Name");
  if (!partei.plz.empty() && partei.plz == firma.PLZ) w.plus(10, "PLZ");
  return w;
}

// The party's side of every comparison, in its normal forms: built once per
// proposal, not once per partner.
struct Partei {
  // A reference, not a copy: the Beteiligter must outlive this object.
  const rechnung::Beteiligter& b;
  std::string ust, steuer, kundennr, kundennrKlein, leitwegKlein, domaene, strasse;
  Menge worte;

  // Members are initialised in declaration order, so kundennr must stay declared before
  // kundennrKlein, which is built from it. The function domaene is qualified because the member of
  // the same name hides it.
  Partei(const rechnung::Beteiligter& partei, const rechnung::Daten& daten)
      : b(partei),
        ust(kennung(partei.ustIdNr)),
        steuer(ziffern(partei.steuernummer)),
        kundennr(rtext::Trimmen(daten.kundennummer)),
        kundennrKlein(partner::Klein(kundennr)),
        leitwegKlein(partner::Klein(daten.leitwegId)),
        domaene(zuordnung::domaene(partei.email)),
        strasse(normal(partei.strasse)),
        worte(wortmenge(partei.name)) {}
};

// The weights decide the level: a VAT id match alone (60) stays below the 80 of "stark" and needs
// support, such as the mail domain (20). An equal name with postcode and street reaches only 40 +
// 10 + 10 = 60.
Wertung vergleich(const Partei& partei, const partner::Partner& p) {
  Wertung w;
  if (!partei.ust.empty() && partei.ust == kennung(p.UStID)) w.plus(60, "USt-IdNr. gleich");
  if (!partei.steuer.empty() && partei.steuer == ziffern(p.Steuernummer)) w.plus(50, "Steuernummer gleich");
  if (!partei.kundennr.empty()) {
    // One matching reference is enough, and its kind is not looked at; several equal ones still
    // count once.
    bool bekannt = std::any_of(p.Referenzen.begin(), p.Referenzen.end(), [&](const partner::Referenz& r) {
      return partner::Klein(rtext::Trimmen(r.Wert)) == partei.kundennrKlein;
    });
    if (bekannt) w.plus(45, "Nummer " + partei.kundennr + " bekannt");
  }
  if (!partei.leitwegKlein.empty() && partei.leitwegKlein == partner::Klein(p.LeitwegID))
    w.plus(40, "Leitweg-ID gleich");
  if (!partei.domaene.empty() && partei.domaene == domaene(p.Email) && !istFreemail(partei.domaene))
    w.plus(20, "E-Mail-Domäne gleich");
  Bruch name = aehnlichkeit(partei.worte, wortmenge(p.Name));
  // From one half upwards, so a name adds 20 to 40 points. Sharing two of three words on each side
  // gives 14/24: 23 points and "58 %".
  if (name.mindestens(5)) {
    // 0.99 and more reads as equal.
    bool gleich = 100 * name.z >= 99 * name.n;
    w.plus(name.ganzVon(40), gleich ? std::string("Name gleich") : Format("Name ähnlich (%d %%)", name.ganzVon(100)));
  }
  if (!partei.b.plz.empty() && partei.b.plz == p.PLZ) {
    w.plus(10, "PLZ gleich");
    // The street counts only inside a postcode match, because the same street name occurs in many
    // towns.
    if (!partei.strasse.empty() && partei.strasse == normal(p.Strasse)) w.plus(10, "Straße gleich");
  }
  return w;
}

// Needs v.Rolle already decided, as it sets the debtor or creditor flag and the kind of the
// reference.
partner::Daten neuanlage(const rechnung::Beteiligter& partei, const rechnung::Daten& daten, const Vorschlag& v) {
  partner::Daten d;
  d.Name = partei.name;
  d.Strasse = partei.strasse;
  d.PLZ = partei.plz;
  d.Ort = partei.ort;
  d.Email = partei.email;
  d.Telefon = partei.telefon;
  d.Steuernummer = partei.steuernummer;
  d.UStID = partei.ustIdNr;
  d.Land = partei.land.empty() ? "DE" : partei.land;
  if (!partei.zusatz.empty()) d.Ansprechpartner = partei.zusatz;
  d.IstDebitor = v.Rolle == "debitor";
  d.IstKreditor = v.Rolle == "kreditor";
  // The Leitweg-ID addresses the recipient of an invoice, so it is kept for a debtor only.
  if (v.Rolle == "debitor") d.LeitwegID = daten.leitwegId;
  if (!daten.kundennummer.empty())
    d.Referenzen.push_back({v.Rolle == "kreditor" ? "unsere_kundennr" : "sonstige", daten.kundennummer});
  return d;
}

// Recognition starts at 30 points, so 30 to 49 still sets a direction but marks it "unsicher". VAT
// id and postcode give 70 + 10 = 80, "sicher"; an equal name and postcode give 50,
// "wahrscheinlich".
std::string gueteAus(int64_t punkte) {
  if (punkte >= 80) return "sicher";
  if (punkte < 50) return "unsicher";
  return "wahrscheinlich";
}

}  // namespace

// ------------------------------------------------------------ normal forms

std::string kennung(std::string_view s) { return rtext::Gross(rtext::OhneLeerraum(s)); }

// Makes differently punctuated tax numbers equal: "12/345/67890" and "123 456 7890" both give
// "1234567890".
std::string ziffern(std::string_view s) {
  std::string aus;
  for (char c : s)
    if (c >= '0' && c <= '9') aus += c;
  return aus;
}

std::string domaene(std::string_view s) {
  auto pos = s.rfind('@');
  if (pos == std::string_view::npos) return "";
  return partner::Klein(rtext::Trimmen(s.substr(pos + 1)));
}

// Works in two passes: replacements on the lower-cased text, then splitting into words. The order
// matters, because splitting first would lose the dot by which "str." is recognised. "Hauptstr. 5"
// becomes "hauptstrasse 5".
std::string normal(std::string_view s) {
  static const std::pair<std::string_view, std::string_view> ersetzungen[] = {
      {"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"ß", "ss"}, {"str.", "strasse"}, {"straße", "strasse"}};
  std::string klein = partner::Klein(s);
  std::string_view k = klein;
  std::string ersetzt;
  ersetzt.reserve(k.size() + 8);
  for (size_t i = 0; i < k.size();) {
    bool getroffen = false;
    for (const auto& [von, nach] : ersetzungen) {
      if (k.substr(i).starts_with(von)) {
        ersetzt += nach;
        i += von.size();
        getroffen = true;
        break;
      }
    }
    // Copying single bytes keeps multi-byte characters whole, since no search text begins with a
    // continuation byte.
    if (!getroffen) ersetzt += k[i++];
  }
  std::string aus, wort;
  // Ends the current word. The blank is written only before a further word, so runs of separators
  // collapse and none stands at either end.
  auto abschliessen = [&] {
    if (wort.empty()) return;
    if (!aus.empty()) aus += ' ';
    aus += wort;
    wort.clear();
  };
  for (size_t i = 0; i < ersetzt.size();) {
    auto [c, n] = zeichen(ersetzt, i);
    if (buchstabeOderZiffer(c))
      wort.append(ersetzt, i, n);
    else
      abschliessen();
    i += n;
  }
  // The last word has no separator behind it and would be lost without this call.
  abschliessen();
  return aus;
}

std::vector<std::string> woerter(std::string_view s) {
  std::vector<std::string> aus;
  std::string n = normal(s);
  size_t anfang = 0;
  while (anfang < n.size()) {
    size_t ende = n.find(' ', anfang);
    if (ende == std::string::npos) ende = n.size();
    std::string w = n.substr(anfang, ende - anfang);
    anfang = ende + 1;
    // The length is in bytes, so "e.K.", split into "e" and "k", disappears here, while a single
    // non-ASCII letter stays.
    if (w.size() <= 1 || stoppwoerter().contains(w)) continue;
    aus.push_back(std::move(w));
  }
  return aus;
}

double namensAehnlichkeit(std::string_view a, std::string_view b) {
  Bruch x = aehnlichkeit(wortmenge(a), wortmenge(b));
  return static_cast<double>(x.z) / static_cast<double>(x.n);
}

bool istFreemail(std::string_view d) { return freemailDomaenen().contains(d); }

bool IstEigenesUnternehmen(const rechnung::Beteiligter& partei, const einstellung::Firma& firma) {
  // A shortcut that does not change the answer: with all three blank only the postcode could
  // score, and its 10 points are below 30.
  if (rtext::Trimmen(firma.Name).empty() && rtext::Trimmen(firma.UStIdNr).empty() &&
      rtext::Trimmen(firma.Steuernummer).empty())
    return false;
  return eigenesUnternehmen("", partei, firma).punkte >= 30;
}

std::string_view EigenePartei(std::string_view richtung, std::string_view dokumentart) {
  if (richtung != "ausgang" && richtung != "eingang") return "";
  const bool ausgestellt = richtung == "ausgang";
  const bool gutschrift = dokumentart == rechnung::ArtGutschrift;
  // An outgoing invoice gives "verkaeufer" and an incoming one "kaeufer"; a credit note swaps the
  // two.
  return ausgestellt != gutschrift ? "verkaeufer" : "kaeufer";
}

std::string_view PartnerPartei(std::string_view richtung, std::string_view dokumentart) {
  std::string_view eigen = EigenePartei(richtung, dokumentart);
  if (eigen.empty()) return "";
  return eigen == "verkaeufer" ? "kaeufer" : "verkaeufer";
}

// ------------------------------------------------------------ proposal

Vorschlag Vorschlagen(const rechnung::Daten& daten, const einstellung::Firma& firma,
                      const std::vector<partner::Partner>& partner, std::string_view vorgabe) {
  // 1. Start: undecided, nothing known.
  Vorschlag v;
  bool gutschrift = daten.dokumentart == "gutschrift";

  if (vorgabe == "ausgang" || vorgabe == "eingang") {
    // 2. The user's choice; a credit note is issued by the buyer, so the
    // partner is on the other side than on an invoice.
    v.Richtung = std::string(vorgabe);
    v.RichtungGrund = "Von Ihnen gewählt.";
    v.RichtungGuete = "sicher";
    // An outgoing invoice or an incoming credit note has a customer as partner; the other two
    // combinations have a supplier.
    bool kunde = (vorgabe == "ausgang") != gutschrift;
    v.Rolle = kunde ? "debitor" : "kreditor";
    v.ParteiRolle = kunde ? "kaeufer" : "verkaeufer";
  } else if (rtext::Trimmen(firma.Name).empty()) {
    // 3. Without own company data there is nothing to recognise it by.
    v.FirmaFehlt = true;
    v.RichtungGrund = "Eigene Unternehmensdaten fehlen (Einstellungen). Bitte die Richtung wählen.";
  } else {
    Wertung s = eigenesUnternehmen(daten.zahlung.iban, daten.verkaeufer, firma);
    Wertung k = eigenesUnternehmen("", daten.kaeufer, firma);
    int64_t sieger = 0;
    // The winner must be strictly ahead. On a tie, for instance when both parties carry the own
    // VAT id, the direction stays open for the user.
    if (s.punkte >= 30 && s.punkte > k.punkte) {
      v.Richtung = "ausgang";
      v.Rolle = "debitor";
      v.ParteiRolle = "kaeufer";
      v.RichtungGrund = "Verkäufer ist das eigene Unternehmen (" + verbunden(s.merkmale) + ").";
      sieger = s.punkte;
    } else if (k.punkte >= 30 && k.punkte > s.punkte) {
      v.Richtung = "eingang";
      v.Rolle = "kreditor";
      v.ParteiRolle = "verkaeufer";
      v.RichtungGrund = "Käufer ist das eigene Unternehmen (" + verbunden(k.merkmale) + ").";
      sieger = k.punkte;
    } else {
      v.RichtungGrund =
          "Das eigene Unternehmen wurde weder als Verkäufer noch als Käufer erkannt. Bitte die Richtung wählen.";
      v.RichtungGuete = "unsicher";
    }
    if (sieger > 0) {
      v.RichtungGuete = gueteAus(sieger);
      // Only the direction is turned; role and party stay, since they follow from where the own
      // company stands. Own company as buyer of a credit note gives "ausgang" with "kreditor", the
      // same as when the user chooses "ausgang".
      if (gutschrift) v.Richtung = v.Richtung == "ausgang" ? "eingang" : "ausgang";
    }
  }

  // 4. Notes.
  if (gutschrift && !v.ParteiRolle.empty())
    v.Hinweise.push_back(
        std::string("Gutschrift: Der Leistungsempfänger stellt den Beleg aus. Die Richtung ist deshalb umgekehrt; der "
                    "Partner bleibt ") +
        (v.ParteiRolle == "kaeufer" ? "der Käufer (Debitor)" : "der Verkäufer (Kreditor)") + ".");
  // The role is checked too, because a received credit note has direction "eingang" but a debtor
  // as partner.
  if (v.Richtung == "eingang" && v.Rolle == "kreditor")
    v.Hinweise.push_back(
        "Eingangsrechnung: Eine aus dem PDF erzeugte E-Rechnung ist eine interne Verarbeitungskopie, keine "
        "Original-E-Rechnung des Lieferanten.");

  // 5. The partner's side of the document: new-partner data and candidates.
  if (v.ParteiRolle.empty()) return v;
  const rechnung::Beteiligter& partei = v.ParteiRolle == "kaeufer" ? daten.kaeufer : daten.verkaeufer;
  v.Neuanlage = neuanlage(partei, daten, v);
  const Partei form(partei, daten);
  for (const auto& p : partner) {
    // Partners merged into another are passed over, so only the surviving record is proposed.
    if (p.ZusammengefuehrtIn != 0) continue;
    Wertung w = vergleich(form, p);
    // Postcode with street, or a mail domain alone, gives 20 points and is too little for a
    // candidate.
    if (w.punkte < 30) continue;
    Kandidat k;
    k.Partner = p;
    k.Punkte = w.punkte;
    k.Stufe = w.punkte >= 80 ? "stark" : "moeglich";
    k.Merkmale = std::move(w.merkmale);
    k.RolleDa = v.Rolle == "debitor" ? p.IstDebitor : v.Rolle == "kreditor" ? p.IstKreditor : false;
    v.Kandidaten.push_back(std::move(k));
  }
  std::stable_sort(v.Kandidaten.begin(), v.Kandidaten.end(),
                   [](const Kandidat& a, const Kandidat& b) { return a.Punkte > b.Punkte; });
  // Cut only after sorting, so the weakest candidates are the ones dropped.
  if (v.Kandidaten.size() > 5) v.Kandidaten.resize(5);
  // The list is sorted, so the first two tell whether more than one is strong.
  if (v.Kandidaten.size() >= 2 && v.Kandidaten[0].Stufe == "stark" && v.Kandidaten[1].Stufe == "stark")
    v.Hinweise.push_back(
        "Mehrere Geschäftspartner passen stark – möglicherweise doppelt angelegt. Bitte prüfen und ggf. "
        "zusammenführen.");
  return v;
}

// ------------------------------------------------------------ JSON

Json ZuJson(const Kandidat& k) {
  return Json{{"partner", partner::ZuJson(k.Partner)},
              {"punkte", k.Punkte},
              {"stufe", k.Stufe},
              {"merkmale", k.Merkmale},
              {"rolleDa", k.RolleDa}};
}

Json ZuJson(const Vorschlag& v) {
  // Starts as an array so that the key holds an empty list when there are no candidates.
  Json kandidaten = Json::array();
  for (const auto& k : v.Kandidaten) kandidaten.push_back(ZuJson(k));
  Json j = Json::object();
  j["richtung"] = v.Richtung;
  j["richtungGrund"] = v.RichtungGrund;
  j["richtungGuete"] = v.RichtungGuete;
  j["firmaFehlt"] = v.FirmaFehlt;
  j["rolle"] = v.Rolle;
  j["parteiRolle"] = v.ParteiRolle;
  j["kandidaten"] = std::move(kandidaten);
  j["neuanlage"] = partner::ZuJson(v.Neuanlage);
  j["hinweise"] = v.Hinweise.empty() ? Json::array() : Json(v.Hinweise);
  return j;
}

}  // namespace zelto::zuordnung

// Release check, release, loading with checksum verification, revocation
// and the sender-template learning that a release triggers.
#include "internal/vorgang/freigabe.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>

#include "internal/basis/format.h"
#include "internal/dateiname/dateiname.h"
#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/rohdaten.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/erzeugung/erzeugen.h"
#include "internal/erzeugung/voraussetzungen.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/text.h"
#include "internal/vorgang/vorgang.h"
#include "internal/vorlage/vorlage.h"
#include "internal/zuordnung/zuordnung.h"

namespace zelto::vorgang {

namespace {

namespace rtext = rechnung::text;

// Used for "xml" on its own and as the second half of the "beide" label, so both spell the format
// the same way.
const char* const LabelXML = "XRechnung 3.0 (CII)";

// Starts from Json::array() so that an empty list is written as [] and not as null. freigabeLaden
// depends on this: it rejects a stored list of confirmed warnings that is not an array.
Json textliste(const std::vector<std::string>& l) {
  Json j = Json::array();
  for (const auto& s : l) j.push_back(s);
  return j;
}

bool enthalten(const std::vector<std::string>& l, std::string_view s) {
  return std::find(l.begin(), l.end(), s) != l.end();
}

// Writes through the caller's transaction, so the log entry belongs to the same commit as the
// change it describes. The result is fixed to "ok" because callers get here after their own steps
// have succeeded. t and zeit must be the same instant, once as a value and once as text. A failed
// write is returned, and the callers then give up the whole operation.
Ergebnis<> protokollieren(store::Abfrager& tx, zeit::Zeitpunkt t, const std::string& zeit, std::string aktion,
                          int64_t id, JsonSortiert details) {
  protokoll::Eintrag e;
  e.Zeit = zeit;
  e.Aktion = std::move(aktion);
  e.Objekt = "vorgang";
  e.ObjektID = id;
  e.VorgangID = id;
  e.Ergebnis = "ok";
  e.Details = std::move(details);
  auto r = protokoll::Schreiben(tx, t, std::move(e));
  if (!r) return Fehlschlag(r.error());
  return {};
}

// Reads typed members of a stored snapshot; absent or null members keep
// their defaults, a wrong type is an error.
template <class T>
Ergebnis<> mitglied(const Json& j, const char* name, T& ziel) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return {};
  // get<T>() throws when the stored type does not match. The exception is turned into an error
  // value here, so callers deal with one kind of failure and learn the name of the member.
  try {
    ziel = it->template get<T>();
  } catch (const nlohmann::json::exception&) {
    return Fehlschlag(Fehlerf("vorgang: Partnerstand: %q hat den falschen Typ", name));
  }
  return {};
}

// Rebuilds a partner in two steps: the master data through DatenAusJson, then the record's own
// members one by one. Any failure rejects the whole partner.
Ergebnis<partner::Partner> partnerAusJson(const Json& j) {
  auto d = partner::DatenAusJson(j);
  if (!d) return Fehlschlag(d.error());
  partner::Partner p;
  // Fills the Daten base part alone. The members that Partner adds keep their defaults until the
  // mitglied calls below set them.
  static_cast<partner::Daten&>(p) = std::move(*d);
  // The braced list runs all seven reads, left to right, before the loop looks at the first
  // result. The loop then returns the first error in that order, and the partly filled p is
  // dropped.
  for (auto r : {mitglied(j, "id", p.ID), mitglied(j, "herkunft", p.Herkunft), mitglied(j, "bestaetigt", p.Bestaetigt),
                 mitglied(j, "angelegt", p.Angelegt), mitglied(j, "geaendert", p.Geaendert),
                 mitglied(j, "version", p.Version), mitglied(j, "zusammengefuehrtIn", p.ZusammengefuehrtIn)})
    if (!r) return Fehlschlag(r.error());
  return p;
}

}  // namespace

// ------------------------------------------------------------ records

Json ZuJson(const Freigabepruefung& p) {
  // An explicit object, so that a check without any allowed kind, as with an undecided direction,
  // yields {} and not null.
  Json profile = Json::object();
  for (const auto& [art, label] : p.Profile) profile[art] = label;
  return Json{{"richtung", p.Richtung},
              {"ausgabeart", p.Ausgabeart},
              {"zugferdProfil", p.ZUGFeRDProfil},
              {"profilFest", p.ProfilFest},
              {"arten", textliste(p.Arten)},
              {"profile", std::move(profile)},
              {"befunde", rechnung::ZuJson(p.Befunde)},
              {"offen", textliste(p.Offen)},
              {"fehlt", textliste(p.Fehlt)},
              {"hinweise", textliste(p.Hinweise)},
              {"originalXml", p.OriginalXML},
              {"kann", p.Kann},
              {"version", p.Version}};
}

// Freigeben hashes and stores the text made from this. Changing the members alters new releases
// but not the check of existing ones, because freigabeLaden hashes the stored text and never
// serialises it again.
Json ZuJson(const Partnerstand& s) {
  return Json{{"partner", partner::ZuJson(s.Partner)}, {"firma", einstellung::ZuJson(s.Firma)}};
}

// Either half may be absent or null and then keeps its defaults, so an empty object gives a
// default Partnerstand. Anything other than an object is an error.
Ergebnis<Partnerstand> PartnerstandAusJson(const Json& j) {
  if (!j.is_object()) return Fehlschlag(Fehler("vorgang: Partnerstand ist kein Objekt"));
  Partnerstand s;
  if (auto it = j.find("partner"); it != j.end() && !it->is_null()) {
    auto p = partnerAusJson(*it);
    if (!p) return Fehlschlag(p.error());
    s.Partner = std::move(*p);
  }
  if (auto it = j.find("firma"); it != j.end() && !it->is_null()) {
    if (auto f = einstellung::AusJson(*it, s.Firma); !f) return Fehlschlag(f.error());
  }
  return s;
}

Json ZuJson(const Freigabe& f) {
  Json j = Json::object();
  j["id"] = f.ID;
  j["vorgangId"] = f.VorgangID;
  j["nr"] = f.Nr;
  j["zeitpunkt"] = f.Zeitpunkt;
  j["richtung"] = f.Richtung;
  j["ausgabeart"] = f.Ausgabeart;
  if (!f.ZUGFeRDProfil.empty()) j["zugferdProfil"] = f.ZUGFeRDProfil;
  j["daten"] = rechnung::ZuJson(f.Daten);
  j["partnerStand"] = ZuJson(f.PartnerStand);
  j["bestaetigt"] = textliste(f.Bestaetigt);
  j["sha256"] = f.SHA256;
  if (!f.Aufgehoben.empty()) j["aufgehoben"] = f.Aufgehoben;
  if (!f.Aufhebungsgrund.empty()) j["aufhebungsgrund"] = f.Aufhebungsgrund;
  return j;
}

// ------------------------------------------------------------ rules

std::vector<std::string> artenFuer(std::string_view richtung, bool originalXml) {
  if (richtung == "ausgang") return {"zugferd", "xml", "beide"};
  if (richtung == "eingang") {
    // The order matters: FreigabePruefen takes the first entry as the default for an incoming
    // invoice, so the supplier's own XML is preferred to the copy whenever there is one.
    if (originalXml) return {"original_xml", "kopie"};
    return {"kopie"};
  }
  // An undecided direction allows no kind at all. FreigabePruefen recognises the empty list and
  // reports the missing direction without also complaining about the kind.
  return {};
}

// Lists the profiles for which FreigabePruefen checks the requirements and runs a trial
// generation. The effective profile depends on the invoice data as well as on the choice, so the
// same choice can give different lists for two invoices.
std::vector<erzeugung::Profil> profileFuer(std::string_view art, const erzeugung::Profil& profil,
                                           const rechnung::Daten& d) {
  erzeugung::Profil wirksam = erzeugung::ZUGFeRDProfil(profil, d);
  if (art == "xml") return {erzeugung::ProfilXRechnung};
  if (art == "zugferd") return {wirksam};
  if (art == "beide") {
    // When the ZUGFeRD side already resolves to XRechnung, both halves would need the same XML, so
    // one entry is enough. Otherwise "beide" yields two: the effective profile and XRechnung.
    if (wirksam.IstXRechnung()) return {erzeugung::ProfilXRechnung};
    return {wirksam, erzeugung::ProfilXRechnung};
  }
  if (art == "kopie") return {erzeugung::ProfilEN16931};
  // "original_xml" ends up here too: nothing is generated for it, so the requirement check and the
  // trial generation have nothing to run on.
  return {};
}

// The label shown for a kind. Unlike profileFuer it names both halves of "beide" even if they
// share one profile. With an effective EN 16931 profile, "beide" reads "ZUGFeRD, Profil EN 16931
// (Comfort) und XRechnung 3.0 (CII)". An unknown kind gives an empty label.
std::string profilname(std::string_view art, const erzeugung::Profil& profil, const rechnung::Daten& d) {
  auto zugferd = [&] {
    return erzeugung::ZUGFeRDProfil(profil, d).IstXRechnung() ? std::string("ZUGFeRD, Profil XRECHNUNG")
                                                               : std::string("ZUGFeRD, Profil EN 16931 (Comfort)");
  };
  if (art == "zugferd") return zugferd();
  if (art == "xml") return LabelXML;
  if (art == "beide") return zugferd() + " und " + LabelXML;
  if (art == "kopie") return "XML (EN 16931, CII) als interne Verarbeitungskopie";
  if (art == "original_xml") return "eingebettete E-Rechnung des Lieferanten, unverändert";
  return "";
}

// Paths of critical fields that are neither sure nor confirmed. A single entry keeps
// FreigabePruefen from setting Kann. The source of the value plays no part here, unlike in
// inZweifel.
std::vector<std::string> offeneKritische(const rechnung::Feldstatusse& felder) {
  std::vector<std::string> offen;
  for (const auto& [pfad, s] : felder)  // a std::map: sorted already
    if (rechnung::IstKritisch(pfad) && s.guete != rechnung::GueteSicher && !s.bestaetigt) offen.push_back(pfad);
  return offen;
}

namespace {

// An empty kind counts as a plain invoice. A kind not listed here is shown as its raw code, so a
// message never lacks a name for a non-empty kind.
std::string artText(std::string_view art) {
  if (art == rechnung::ArtRechnung || art.empty()) return "Rechnung";
  if (art == rechnung::ArtKorrektur) return "Rechnungskorrektur";
  if (art == rechnung::ArtStorno) return "Stornorechnung";
  if (art == rechnung::ArtGutschrift) return "Gutschrift (Abrechnung durch den Leistungsempfänger)";
  if (art == rechnung::ArtAnzahlung) return "Anzahlungsrechnung";
  if (art == rechnung::ArtSchluss) return "Schlussrechnung";
  return std::string(art);
}

// Everything except "ausgang" reads as incoming, so the caller must first rule out an empty or
// open direction. zweifel does this before each use.
std::string richtungText(std::string_view r) { return r == "ausgang" ? "Ausgangsrechnung" : "Eingangsrechnung"; }

// Read by recognition and neither sure nor confirmed nor typed.
bool inZweifel(const rechnung::Feldstatusse& felder, const std::string& schluessel) {
  auto it = felder.find(schluessel);
  // A field without a recorded state is not in doubt. This is also what allows zweifel to call
  // felder.at() after a true result: the key is then known to exist.
  if (it == felder.end()) return false;
  const rechnung::Feldstatus& s = it->second;
  return s.guete != rechnung::GueteSicher && !s.bestaetigt && s.quelle != rechnung::QuelleManuell &&
         s.quelle != rechnung::QuelleStammdaten;
}

// Closes a hint so that another sentence can follow it. "Name fehlt" becomes "Name fehlt.", while
// "Name fehlt?" stays as it is. Blank input stays empty and gets no lone full stop.
std::string satzEnde(std::string s) {
  s = std::string(rtext::Trimmen(s));
  if (!s.empty() && s.back() != '.' && s.back() != '!' && s.back() != '?') s += '.';
  return s;
}

}  // namespace

// Collects warnings about how the document was read: first its kind, then the direction, then the
// two parties. All of them have the warning level, so they do not clear Kann, but Freigeben
// insists that each code is confirmed. The function works on its arguments alone and stores
// nothing.
std::vector<rechnung::Befund> zweifel(std::string_view richtung, const rechnung::Daten& d,
                                      const rechnung::Feldstatusse& felder, const einstellung::Firma& firma) {
  std::vector<rechnung::Befund> aus;
  auto warnung = [&](std::string code, std::string text, std::vector<std::string> pfade) {
    aus.push_back(rechnung::Befund{.code = std::move(code),
                                   .stufe = std::string(rechnung::StufeWarnung),
                                   .text = std::move(text),
                                   .felder = std::move(pfade)});
  };
  // The kind.
  if (inZweifel(felder, "dokumentart")) {
    const std::string& grund = felder.at("dokumentart").hinweis;
    warnung("zweifel_belegart",
            "Belegart „" + artText(d.dokumentart) + "“ ist nicht sicher erkannt" +
                (rtext::Leer(grund) ? std::string(".") : ": " + satzEnde(grund)) +
                " Bitte die Belegart prüfen und bestätigen.",
            {"dokumentart"});
  }
  if (erzeugung::KorrekturRichtungOffen(d))
    warnung("korrektur_gutschrift",
            "Die Rechnungskorrektur weist einen positiven Betrag aus. Sie wird als Gutschrift (381) ausgestellt: Der "
            "Betrag wird dem Kunden gutgeschrieben, nicht erneut berechnet. Erhöht die Korrektur den Rechnungsbetrag, "
            "bitte bei der Belegart „Korrektur erhöht den Rechnungsbetrag (384)“ wählen.",
            {"typcode"});

  // The direction, against what the document says about the own company.
  if (richtung == "ausgang" || richtung == "eingang") {
    // Derives the direction again from the document and the own company's data and compares it
    // with the direction of the case. Without usable company data (FirmaFehlt) there is nothing to
    // compare, so no warning is raised.
    zuordnung::Vorschlag v = zuordnung::Vorschlagen(d, firma, {}, "");
    if (!v.FirmaFehlt) {
      // The branches exclude one another, so at most one direction warning arises, under one code.
      // For a case set to "eingang": a proposal "offen" says the direction cannot be seen,
      // "ausgang" says the document contradicts the case, and "eingang" with less than sure
      // quality says it was recognised with doubt. A sure "eingang" says nothing.
      if (v.Richtung == "offen") {
        warnung("zweifel_richtung",
                "Die Rechnungsrichtung „" + richtungText(richtung) + "“ ist am Beleg nicht zu erkennen: " +
                    satzEnde(v.RichtungGrund) + " Bitte Richtung und Parteien prüfen und bestätigen.",
                {});
      } else if (v.Richtung != richtung) {
        warnung("zweifel_richtung",
                "Der Beleg spricht für eine " + richtungText(v.Richtung) + ", der Vorgang ist als " +
                    richtungText(richtung) + " zugeordnet: " + satzEnde(v.RichtungGrund) +
                    " Bitte Richtung und Belegart prüfen und bestätigen.",
                {});
      } else if (v.RichtungGuete != rechnung::GueteSicher) {
        warnung("zweifel_richtung",
                "Die Rechnungsrichtung „" + richtungText(richtung) + "“ ist nur " +
                    (v.RichtungGuete == rechnung::GueteWahrscheinlich ? "wahrscheinlich" : "unsicher") +
                    " erkannt: " + satzEnde(v.RichtungGrund) + " Bitte prüfen und bestätigen.",
                {});
      }
    }
  }

  // The parties read with a reason to doubt them.
  for (const auto& [pfad, rolle] : {std::pair<std::string, const char*>{"verkaeufer", "Verkäufer"},
                                    std::pair<std::string, const char*>{"kaeufer", "Käufer"}}) {
    // The doubt about a party hangs on its name field alone: "verkaeufer" looks up the state under
    // "verkaeufer.name".
    const std::string schluessel = pfad + ".name";
    if (!inZweifel(felder, schluessel)) continue;
    const std::string& grund = felder.at(schluessel).hinweis;
    // A doubtful name without a recorded reason gives no warning. The kind is treated differently
    // above: there the warning appears even without a reason.
    if (rtext::Leer(grund)) continue;
    const rechnung::Beteiligter& b = pfad == "verkaeufer" ? d.verkaeufer : d.kaeufer;
    std::string wer = std::string(rtext::Trimmen(b.name));
    // The code contains the party, "zweifel_verkaeufer" or "zweifel_kaeufer", so doubts about both
    // sides have to be confirmed separately.
    warnung("zweifel_" + pfad,
            std::string("Als ") + rolle + (wer.empty() ? std::string(" ist niemand") : " ist „" + wer + "“") +
                " nur " + (felder.at(schluessel).guete == rechnung::GueteWahrscheinlich ? "wahrscheinlich" : "unsicher") +
                " erkannt: " + satzEnde(grund) + " Bitte prüfen und bestätigen.",
            {schluessel});
  }
  return aus;
}

// Reduces the findings to the codes that need confirming. Confirmation works per code: two
// warnings with the same code need one confirmation. The sort has to come first, because
// std::unique drops only neighbouring duplicates.
std::vector<std::string> warnungen(const std::vector<rechnung::Befund>& befunde) {
  std::vector<std::string> codes;
  for (const auto& b : befunde)
    if (b.stufe == rechnung::StufeWarnung) codes.push_back(b.code);
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

// SHA-256 over a fixed layout: a version tag, direction, kind, data text and partner text,
// separated by line breaks. Freigeben stores the result and freigabeLaden computes it again, so
// any change to the layout, the order or the separators makes existing releases fail with
// ErrPruefsumme.
std::string pruefsumme(std::string_view richtung, std::string_view art, std::string_view zugferdProfil,
                       std::string_view daten, std::string_view partnerStand) {
  std::string art2(art);
  // With a profile P the kind "beide" is hashed as "beide/P"; without one, as plain "beide". The
  // profile must therefore be stored exactly as it was passed in here.
  if (!zugferdProfil.empty()) art2 += "/" + std::string(zugferdProfil);
  // The smart pointer frees the OpenSSL context when the function returns.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  auto teil = [&](std::string_view s) { EVP_DigestUpdate(ctx.get(), s.data(), s.size()); };
  teil("Zelto-Freigabe/1");
  teil("\n");
  teil(richtung);
  teil("\n");
  teil(art2);
  teil("\n");
  teil(daten);
  teil("\n");
  teil(partnerStand);
  std::array<unsigned char, EVP_MAX_MD_SIZE> d{};
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx.get(), d.data(), &n);
  static const char* const hex = "0123456789abcdef";
  std::string aus;
  for (unsigned int i = 0; i < n; ++i) {
    // High half first, then the low half: byte 0xA7 gives 'a' (10) and '7' (7). The 32 bytes of
    // SHA-256 become 64 lower-case digits.
    aus += hex[d[i] >> 4];
    aus += hex[d[i] & 15];
  }
  return aus;
}

// Loads the release in force, which is the unrevoked one with the highest number. It takes any
// Abfrager, so it serves FreigabeLaden on the database as well as FreigabeAufheben inside its
// transaction. A checksum mismatch or an undecodable column is an error, never a partly filled
// release.
Ergebnis<std::optional<Freigabe>> freigabeLaden(store::Abfrager& a, int64_t vorgangId) {
  auto z = a.QueryRow(
      "SELECT id, vorgang_id, nr, zeitpunkt, richtung, ausgabeart, zugferd_profil, daten, felder, partner_stand, "
      "bestaetigt, sha256, COALESCE(aufgehoben, ''), COALESCE(aufhebungsgrund, '') FROM freigabe "
      "WHERE vorgang_id = ? AND aufgehoben IS NULL ORDER BY nr DESC LIMIT 1",
      vorgangId);
  if (!z) return Fehlschlag(z.error());
  // No release in force is a success with an empty optional, so callers must test the optional as
  // well as the result.
  if (!*z) return std::optional<Freigabe>{};
  const store::Zeile& r = **z;
  Freigabe f;
  f.ID = r.Ganz(0);
  f.VorgangID = r.Ganz(1);
  f.Nr = r.Ganz(2);
  f.Zeitpunkt = r.Text(3);
  f.Richtung = r.Text(4);
  f.Ausgabeart = r.Text(5);
  f.ZUGFeRDProfil = r.Text(6);
  // Both texts are kept exactly as stored, because the checksum covers these bytes. Decoding and
  // serialising them again could change the spelling and break the comparison.
  std::string daten = r.Text(7), stand = r.Text(9);
  f.Felder = r.Text(8);
  f.SHA256 = r.Text(11);
  // The query accepts rows with a null aufgehoben, which COALESCE turns into an empty text. The
  // field is therefore empty in whatever this function returns.
  f.Aufgehoben = r.Text(12);
  f.Aufhebungsgrund = r.Text(13);
  // The checksum first: an altered text is reported as altered, even where
  // it no longer decodes.
  if (pruefsumme(f.Richtung, f.Ausgabeart, f.ZUGFeRDProfil, daten, stand) != f.SHA256)
    return Fehlschlag(Fehlerf("Freigabe %d von Vorgang %d: %w", f.Nr, f.VorgangID, ErrPruefsumme));
  auto d = rechnung::DatenAusText(daten);
  if (!d) return Fehlschlag(d.error());
  f.Daten = std::move(*d);
  auto sj = JsonLesen(stand, "vorgang: Partnerstand: ");
  if (!sj) return Fehlschlag(sj.error());
  auto s = PartnerstandAusJson(*sj);
  if (!s) return Fehlschlag(s.error());
  f.PartnerStand = std::move(*s);
  auto bj = JsonLesen(r.Text(10), "vorgang: bestätigte Warnungen: ");
  if (!bj) return Fehlschlag(bj.error());
  if (!bj->is_array()) return Fehlschlag(Fehler("vorgang: bestätigte Warnungen sind keine Liste"));
  for (const auto& c : *bj) {
    if (!c.is_string()) return Fehlschlag(Fehler("vorgang: bestätigte Warnungen sind keine Texte"));
    f.Bestaetigt.push_back(c.get<std::string>());
  }
  return std::optional<Freigabe>(std::move(f));
}

// ------------------------------------------------------------ case service

Ergebnis<std::optional<Freigabe>> Dienst::FreigabeLaden(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  return freigabeLaden(*DB, id);
}

// Decides whether a case can be released and gathers every reason against it, rather than stopping
// at the first. Missing steps, open critical fields and findings of error level block the release;
// warnings and hints do not. It writes nothing itself, and Freigeben calls it again so that
// display and release follow the same rules. Empty art or profil means the default.
Ergebnis<Freigabepruefung> Dienst::FreigabePruefen(int64_t id, std::string_view art, std::string_view profil) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 1.
  auto v = Laden(id);
  if (!v) return Fehlschlag(v.error());
  auto e = EntwurfLaden(id);
  if (!e) return Fehlschlag(e.error());
  einstellung::Dienst einstellungen;
  einstellungen.DB = DB;
  auto ausgabe = einstellungen.AusgabeLaden();
  if (!ausgabe) return Fehlschlag(ausgabe.error());

  // 2.
  Freigabepruefung p;
  p.Richtung = v->Richtung;
  p.Version = e->Version;
  // True if the draft has a recognition that names an XML. It decides whether artenFuer offers
  // "original_xml" for an incoming invoice.
  p.OriginalXML = e->Erkennung && !e->Erkennung->XmlName.empty();
  p.Arten = artenFuer(p.Richtung, p.OriginalXML);
  // Two profiles are kept apart from here on: gewaehlt is the request or the configured default,
  // while p.ZUGFeRDProfil is what the invoice data turns it into. profilname and profileFuer take
  // gewaehlt and resolve it again themselves.
  erzeugung::Profil gewaehlt = erzeugung::ProfilLesen(profil.empty() ? ausgabe->ZUGFeRDProfil : profil);
  p.ZUGFeRDProfil = erzeugung::ZUGFeRDProfil(gewaehlt, e->Daten).Text();
  p.ProfilFest = !rtext::Leer(e->Daten.leitwegId);
  for (const auto& a : p.Arten) p.Profile.emplace_back(a, profilname(a, gewaehlt, e->Daten));

  // 3.
  p.Ausgabeart = std::string(art);
  if (p.Ausgabeart.empty()) {
    // Outgoing invoices take the configured default. Incoming ones take the first allowed kind,
    // which exists because artenFuer returns at least "kopie" for them. With an undecided
    // direction the kind stays empty.
    if (p.Richtung == "ausgang") p.Ausgabeart = ausgabe->Standard;
    else if (p.Richtung == "eingang") p.Ausgabeart = p.Arten.front();
  }

  // 4.
  if (p.Richtung != "ausgang" && p.Richtung != "eingang")
    p.Fehlt.push_back("Rechnungsrichtung festlegen (Ausgangs- oder Eingangsrechnung).");
  if (!v->Verworfen.empty()) p.Fehlt.push_back("Der Vorgang ist verworfen – zuerst „Wieder aufnehmen“.");
  if (v->PartnerID == 0) p.Fehlt.push_back("Geschäftspartner zuordnen.");
  if (v->Status == "freigegeben" || v->Status == "ausgegeben")
    p.Fehlt.push_back("Die Rechnung ist bereits freigegeben.");
  // An empty list means that the direction is undecided, which was reported above; a second
  // message about the kind is left out.
  if (!p.Arten.empty() && !enthalten(p.Arten, p.Ausgabeart))
    p.Fehlt.push_back("Die gewählte Ausgabeart passt nicht zur Rechnungsrichtung.");

  // 5. What the draft found, then what is in doubt about the document.
  p.Befunde = e->Befunde;
  p.Offen = offeneKritische(e->Felder);
  {
    auto firma = einstellungen.FirmaLaden();
    if (!firma) return Fehlschlag(firma.error());
    for (auto& b : zweifel(p.Richtung, e->Daten, e->Felder, *firma)) p.Befunde.push_back(std::move(b));
  }

  // 6. Each text once.
  const bool eingang = p.Ausgabeart == "kopie";
  const std::vector<erzeugung::Profil> profile = profileFuer(p.Ausgabeart, gewaehlt, e->Daten);
  for (const auto& pr : profile) {
    for (auto& b : erzeugung::Voraussetzungen(pr, eingang, e->Daten)) {
      // The draft may already hold the same finding, and with "beide" the two profiles can report
      // the same requirement. The comparison uses the text, not the code, so different messages
      // under one code are all kept.
      bool da = std::any_of(p.Befunde.begin(), p.Befunde.end(), [&](const auto& x) { return x.text == b.text; });
      if (!da) p.Befunde.push_back(std::move(b));
    }
  }

  // A number or partner name of which the file-name rule keeps nothing
  // (".", "..", only separators) could never be output: no release is made.
  if (!rtext::Leer(e->Daten.nummer) && dateiname::bereinigen(e->Daten.nummer, 40, false).empty())
    p.Befunde.push_back(rechnung::Befund{
        .code = "dateiname_nummer",
        .stufe = std::string(rechnung::StufeFehler),
        .text = "Die Rechnungsnummer „" + std::string(rtext::Trimmen(e->Daten.nummer)) +
                "“ besteht nur aus Punkten oder Trennzeichen und ergibt keinen Dateinamen. Bitte die Rechnungsnummer "
                "berichtigen.",
        .felder = {"nummer"}});
  // Case without a partner: already listed in Fehlt, so the name check is skipped. A partner that
  // cannot be loaded adds no finding here; Freigeben loads it again and returns that error.
  if (v->PartnerID != 0) {
    partner::Dienst partnerDienst;
    partnerDienst.DB = DB;
    if (auto g = partnerDienst.Laden(v->PartnerID);
        g && !rtext::Leer(g->Name) && dateiname::bereinigen(g->Name, 60, false).empty())
      p.Befunde.push_back(rechnung::Befund{
          .code = "dateiname_partner",
          .stufe = std::string(rechnung::StufeFehler),
          .text = "Der Name des Geschäftspartners „" + std::string(rtext::Trimmen(g->Name)) +
                  "“ besteht nur aus Punkten oder Trennzeichen und ergibt keinen Dateinamen. Bitte den Namen in den "
                  "Stammdaten berichtigen."});
  }

  // 7. The trial generation shows mapping problems before anything is fixed.
  auto fehlerDa = [&] {
    return std::any_of(p.Befunde.begin(), p.Befunde.end(),
                       [](const auto& b) { return b.stufe == rechnung::StufeFehler; });
  };
  // The trial runs when nothing of error level has been found yet. Warnings do not prevent it.
  if (!fehlerDa()) {
    for (const auto& pr : profile) {
      auto x = erzeugung::XMLMit(pr, eingang, e->Daten);
      if (!x) {
        // One failure can carry several reasons, and each becomes a finding of its own. If it
        // names none, its whole text is used, so a failed generation always leaves at least one
        // error that blocks the release.
        std::vector<std::string> gruende = erzeugung::Gruende(x.error());
        if (gruende.empty()) gruende.push_back(x.error().Text());
        for (auto& g : gruende)
          p.Befunde.push_back(rechnung::Befund{.code = "abbildung", .stufe = std::string(rechnung::StufeFehler),
                                               .text = std::move(g)});
        // Goes on with the next profile, so that with "beide" the problems of both appear in one
        // check.
        continue;
      }
      for (const auto& h : x->Ergebnis->Hinweise)
        if (!enthalten(p.Hinweise, h)) p.Hinweise.push_back(h);
    }
  }

  // 8.
  p.Kann = p.Fehlt.empty() && p.Offen.empty() && !fehlerDa();
  return p;
}

// Learns from the difference between what was recognised and what was released. It runs in the
// transaction of the release. Stored recognition data that cannot be read just means nothing is
// learned, while a failing query, Merken or log write is returned and stops the release.
Ergebnis<> Dienst::vorlageLernen(store::Abfrager& tx, int64_t id, std::string_view richtung, zeit::Zeitpunkt t,
                                 const std::string& zeitText, const rechnung::Daten& freigegeben) const {
  // 1.
  auto z = tx.QueryRow(
      "SELECT e.ergebnis, e.rohdaten, w.felder FROM entwurf w JOIN erkennung e ON e.id = w.erkennung_id "
      "WHERE w.vorgang_id = ?",
      id);
  if (!z) return Fehlschlag(z.error());
  // The inner join gives no row for a draft without a recognition. There is nothing to compare
  // then, which is not an error.
  if (!*z) return {};
  // 2. A draft read from an embedded XML holds nothing the user corrected
  // in the recognition of text.
  auto ej = JsonLesen((**z).Text(0), "vorgang: Erkennungsergebnis: ");
  if (!ej) return {};
  auto erg = erkennung::ErgebnisAusJson(*ej);
  if (!erg || erg->quelle == "xml") return {};
  // 3.–4.
  // What the master-data completion filled in is no correction of the
  // recognition: the template learns the recognised value there instead.
  rechnung::Daten gelernt = freigegeben;
  if (auto fj = JsonLesen((**z).Text(2), "vorgang: Feldstatus: "); fj) {
    if (auto felder = rechnung::FeldstatusseAusJson(*fj); felder) {
      Json ziel = rechnung::ZuJson(freigegeben);
      const Json quelle = rechnung::ZuJson(erg->daten);
      // Three payment fields here and eleven for each of the two parties below make 25 paths that
      // are looked at. Master data filled into any other field counts as a correction when
      // learning.
      std::vector<std::pair<std::string, std::string>> pfade = {
          {"zahlung", "iban"}, {"zahlung", "bic"}, {"zahlung", "kontoinhaber"}};
      for (const char* partei : {"verkaeufer", "kaeufer"})
        for (const char* feld : {"name", "strasse", "plz", "ort", "land", "ustIdNr", "steuernummer", "register",
                                 "email", "telefon", "ansprechpartner"})
          pfade.emplace_back(partei, feld);
      bool geaendert = false;
      for (const auto& [teil, feld] : pfade) {
        // Example: zahlung.iban was filled from master data and recognition had read nothing. Its
        // value under "/zahlung/iban" is set back to the recognised one, or to "" if there is
        // none, so the addition does not look like a correction by the user.
        auto st = felder->find(feldSchluessel(teil + "." + feld));
        if (st == felder->end() || st->second.quelle != rechnung::QuelleStammdaten) continue;
        Json::json_pointer zeiger("/" + teil + "/" + feld);
        if (!ziel.contains(zeiger)) continue;
        // The contains test has to come first: reading a missing path from a const Json is not
        // allowed and, unlike on a mutable one, does not create it.
        ziel[zeiger] = quelle.contains(zeiger) ? quelle[zeiger] : Json("");
        geaendert = true;
      }
      if (geaendert)
        if (auto d = rechnung::DatenAusJson(ziel); d) gelernt = std::move(*d);
    }
  }
  // The rules use gelernt, with master data taken out again. The identifiers below use the
  // released data as it stands, so completed values can still help to find the sender.
  std::vector<vorlage::Regel> regeln = vorlage::Lernen(richtung, erg->daten, gelernt);
  std::vector<std::string> kennungen = vorlage::Kennungen(erg->daten);
  // Identifiers from the recognised data come first, then those from the released data that are
  // not yet in the list. A name corrected by the user thus adds to the recognised one instead of
  // replacing it.
  for (auto& k : vorlage::Kennungen(freigegeben))
    if (!enthalten(kennungen, k)) kennungen.push_back(std::move(k));
  if (!(**z).IstNull(1)) {
    // Raw data that cannot be read merely leaves out the fingerprint; learning goes on with the
    // other identifiers.
    if (auto roh = erkennung::RohdatenLesen((**z).Text(1)); roh)
      for (auto& k : vorlage::Fingerabdruck(*roh)) kennungen.push_back(std::move(k));
  }
  // 5.
  auto g = vorlage::Merken(tx, kennungen, freigegeben.verkaeufer.name, regeln, t);
  if (!g) return Fehlschlag(g.error());
  // 6.
  if (!g->vorlage || g->neuOderGeaendert <= 0) return {};
  // Reached when a template exists and at least one rule is new or changed. A release that teaches
  // nothing new leaves no such entry in the log.
  return protokollieren(tx, t, zeitText, "vorlage_gelernt", id,
                        JsonSortiert{{"vorlage", g->vorlage->Name},
                                     {"vorlageId", g->vorlage->ID},
                                     {"neueRegeln", g->neuOderGeaendert},
                                     {"regeln", g->vorlage->Regeln.size()}});
}

// Checks the case, reads the partner and company, then opens a transaction, repeats the checks
// that may have gone stale, and seals the draft. version is the draft version the user has seen; a
// draft changed since is refused. bestaetigt holds the warning codes the user has accepted.
Ergebnis<Freigabe> Dienst::Freigeben(int64_t id, int64_t version, std::string_view art, std::string_view profil,
                                     const std::vector<std::string>& bestaetigt) const {
  // 1.–4.
  auto p = FreigabePruefen(id, art, profil);
  if (!p) return Fehlschlag(p.error());
  if (p->Version != version) return Fehlschlag(ErrEntwurfVeraltet);
  if (!p->Kann) return Fehlschlag(Fehler("Die Rechnung kann noch nicht freigegeben werden"));
  // With codes "a" and "b" in the findings, a list {"a"} is refused and {"b", "a", "c"} is
  // accepted. Codes without a matching warning are tolerated and stored with the release.
  for (const auto& w : warnungen(p->Befunde))
    if (!enthalten(bestaetigt, w)) return Fehlschlag(Fehler("Bitte alle Warnungen bestätigen"));

  // 5. The store has one connection, which the transaction then holds.
  auto v = Laden(id);
  if (!v) return Fehlschlag(v.error());
  partner::Dienst partnerDienst;
  partnerDienst.DB = DB;
  auto partner = partnerDienst.Laden(v->PartnerID);
  if (!partner) return Fehlschlag(partner.error());
  einstellung::Dienst einstellungen;
  einstellungen.DB = DB;
  auto firma = einstellungen.FirmaLaden();
  if (!firma) return Fehlschlag(firma.error());
  // This pair is what gets stored, so later changes to the master data do not reach the release.
  // It was read outside the transaction, which is why the assignment is compared again below.
  Partnerstand stand{std::move(*partner), std::move(*firma)};

  // 6.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  auto imTx = ladenTx(**tx, id);
  if (!imTx) return Fehlschlag(imTx.error());
  // FreigabePruefen has already refused released cases, but it read them before the transaction. A
  // second release made in between is caught here.
  if (imTx->Status == "freigegeben" || imTx->Status == "ausgegeben") return Fehlschlag(ErrFreigegeben);
  // The snapshot was read before the transaction: a case assigned anew since
  // would be sealed with another partner than its own.
  if (imTx->PartnerID != v->PartnerID || imTx->Richtung != p->Richtung) return Fehlschlag(ErrVorgangVeraltet);
  auto entwurf = entwurfTx(**tx, id);
  if (!entwurf) return Fehlschlag(entwurf.error());
  // The same test as at the start, now on the draft that is really written: it may have been saved
  // between the check and the transaction.
  if (entwurf->Version != version) return Fehlschlag(ErrEntwurfVeraltet);

  // 7. Revoked releases count, so numbers are never reused.
  auto n = (*tx)->QueryRow("SELECT COALESCE(MAX(nr), 0) + 1 FROM freigabe WHERE vorgang_id = ?", id);
  if (!n) return Fehlschlag(n.error());

  // 8.
  Freigabe f;
  f.VorgangID = id;
  f.Nr = (**n).Ganz(0);
  // Taken once and used for the release, the case, the template and the log, so all of them carry
  // the same time.
  zeit::Zeitpunkt t = jetztZeit();
  f.Zeitpunkt = zeit::RFC3339(t);
  f.Richtung = imTx->Richtung;
  f.Ausgabeart = p->Ausgabeart;
  // Other kinds keep an empty profile. This must be settled before the checksum, because
  // pruefsumme adds the profile to the kind when it is not empty.
  if (f.Ausgabeart == "zugferd" || f.Ausgabeart == "beide") f.ZUGFeRDProfil = p->ZUGFeRDProfil;
  f.Bestaetigt = bestaetigt;
  // Sorted so that the stored text does not depend on the order in which the user confirmed the
  // warnings.
  std::sort(f.Bestaetigt.begin(), f.Bestaetigt.end());

  // 9.
  auto daten = rechnung::DatenText(entwurf->Daten);
  if (!daten) return Fehlschlag(daten.error());
  auto felder = JsonText(rechnung::ZuJson(entwurf->Felder));
  if (!felder) return Fehlschlag(felder.error());
  auto standText = JsonText(ZuJson(stand));
  if (!standText) return Fehlschlag(standText.error());
  auto bestaetigtText = JsonText(textliste(f.Bestaetigt));
  if (!bestaetigtText) return Fehlschlag(bestaetigtText.error());
  f.SHA256 = pruefsumme(f.Richtung, f.Ausgabeart, f.ZUGFeRDProfil, *daten, *standText);

  // 10.
  auto ein = (*tx)->Exec(
      "INSERT INTO freigabe (vorgang_id, nr, zeitpunkt, richtung, ausgabeart, zugferd_profil, daten, felder, "
      "partner_stand, bestaetigt, sha256) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, f.Nr, f.Zeitpunkt, f.Richtung, f.Ausgabeart, f.ZUGFeRDProfil, *daten, *felder, *standText,
      *bestaetigtText, f.SHA256);
  if (!ein) return Fehlschlag(ein.error());
  // The id comes from the insert and is therefore not among the hashed values.
  f.ID = ein->letzteId;

  // 11.
  auto u = (*tx)->Exec(
      "UPDATE vorgang SET status = 'freigegeben', partner_stand = ?, geaendert = ?, version = version + 1 "
      "WHERE id = ?",
      *standText, f.Zeitpunkt, id);
  if (!u) return Fehlschlag(u.error());

  // 12.
  if (auto l = vorlageLernen(**tx, id, f.Richtung, t, f.Zeitpunkt, entwurf->Daten); !l) return Fehlschlag(l.error());

  // 13.
  if (auto a = protokollieren(**tx, t, f.Zeitpunkt, "freigegeben", id,
                              JsonSortiert{{"stand", f.Nr},
                                           {"ausgabeart", f.Ausgabeart},
                                           {"zugferdProfil", f.ZUGFeRDProfil},
                                           {"sha256", f.SHA256},
                                           {"bestaetigteWarnungen", f.Bestaetigt},
                                           {"partner", stand.Partner.Name},
                                           {"entwurfVersion", version}});
      !a)
    return Fehlschlag(a.error());

  // 14.
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  // The data and the snapshot are moved out last, because learning and the log entry above still
  // read them.
  f.Daten = std::move(entwurf->Daten);
  f.PartnerStand = std::move(stand);
  return f;
}

// Withdraws the release in force and returns the case to draft. The release row is marked, not
// deleted, so its number stays taken: after revoking number 1, the next release is number 2. A
// reason of blanks alone is refused before the database is touched.
Ergebnis<> Dienst::FreigabeAufheben(int64_t id, std::string_view grund) const {
  // 1.
  std::string g(rtext::Trimmen(grund));
  if (g.empty()) return Fehlschlag(Fehler("Bitte einen Grund angeben"));
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 2.–3.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  auto v = ladenTx(**tx, id);
  if (!v) return Fehlschlag(v.error());
  // Tested before the general status check, which would otherwise answer that the case is not
  // released, although it has already been output.
  if (v->Status == "ausgegeben")
    return Fehlschlag(
        Fehler("Die Rechnung wurde bereits ausgegeben; Änderungen sind nur noch als Rechnungskorrektur möglich"));
  if (v->Status != "freigegeben") return Fehlschlag(ErrNichtFreigegeben);
  // 4.
  auto f = freigabeLaden(**tx, id);
  if (!f) return Fehlschlag(f.error());
  // Covers a case whose status says released while no unrevoked row exists.
  if (!*f) return Fehlschlag(ErrNichtFreigegeben);
  // 5.
  zeit::Zeitpunkt t = jetztZeit();
  std::string jetzt = zeit::RFC3339(t);
  // Setting aufgehoben is what takes the row out of the query in freigabeLaden. The row is
  // addressed by its own id, so earlier revoked releases keep their time and reason.
  auto a = (*tx)->Exec("UPDATE freigabe SET aufgehoben = ?, aufhebungsgrund = ? WHERE id = ?", jetzt, g, (*f)->ID);
  if (!a) return Fehlschlag(a.error());
  // Back to "entwurf", so FreigabePruefen no longer reports the invoice as released. The
  // partner_stand of the case is left as it is until the next release overwrites it.
  auto u = (*tx)->Exec("UPDATE vorgang SET status = 'entwurf', geaendert = ?, version = version + 1 WHERE id = ?",
                       jetzt, id);
  if (!u) return Fehlschlag(u.error());
  // 6.
  if (auto p = protokollieren(**tx, t, jetzt, "freigabe_aufgehoben", id,
                              JsonSortiert{{"stand", (*f)->Nr}, {"grund", g}});
      !p)
    return Fehlschlag(p.error());
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  return {};
}

}  // namespace zelto::vorgang

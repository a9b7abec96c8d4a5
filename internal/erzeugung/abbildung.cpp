// The mapping's frame: reasons and their error, number reading, the document
// type, the header, notes, parties and delivery information.
#include "internal/erzeugung/abbildung.h"

#include <algorithm>

#include "internal/erzeugung/abbilder.h"
#include "internal/erzeugung/text.h"

namespace zelto::erzeugung {

namespace {

constexpr std::string_view GruendePraefix = "E-Rechnung kann nicht erzeugt werden: ";

std::string verbunden(const std::vector<std::string>& teile, size_t ab) {
  std::string aus;
  for (size_t i = ab; i < teile.size(); ++i) {
    if (i > ab) aus += ' ';
    aus += teile[i];
  }
  return aus;
}

std::string getrimmt(std::string_view s) { return std::string(trimmen(s)); }

// A reference to an identifier, only when its value is not empty.
std::optional<en16931::Identifier> kennung(std::string wert, std::string schema) {
  if (wert.empty()) return std::nullopt;
  return en16931::Identifier{std::move(wert), std::move(schema), ""};
}

// A scheme of identifiers and registrations must be an ISO 6523 code, four
// digits (rules BR-CL-10 and BR-CL-11); the schemes of an extension ("XR03")
// are none, and such an identifier is written without one.
std::string iso6523(std::string_view schema) {
  schema = trimmen(schema);
  const bool vier = schema.size() == 4 && std::all_of(schema.begin(), schema.end(), [](char c) { return c >= '0' && c <= '9'; });
  return vier ? std::string(schema) : std::string();
}

}  // namespace

// The reasons travel as the cause chain of the error: the error's own text,
// then one link per reason, ending in the sentinel.
Fehler GruendeFehler(std::vector<std::string> gruende) {
  Fehler kette = ErrNichtErzeugbar;
  for (auto it = gruende.rbegin(); it != gruende.rend(); ++it) kette = Fehler(*it, kette);
  return Fehler(std::string(GruendePraefix) + verbunden(gruende, 0), kette);
}

std::vector<std::string> Gruende(const Fehler& f) {
  if (!f.Ist(ErrNichtErzeugbar)) return {};
  std::vector<std::string> texte;
  for (const Fehler* g = &f; g; g = g->Ursache()) texte.push_back(g->Text());
  texte.pop_back();  // the sentinel
  // The head of the chain is the link whose text joins all links below it;
  // whatever stands above it are wrappers of callers.
  for (size_t kopf = 0; kopf + 1 < texte.size(); ++kopf) {
    if (texte[kopf] == std::string(GruendePraefix) + verbunden(texte, kopf + 1)) {
      return {texte.begin() + static_cast<std::ptrdiff_t>(kopf) + 1, texte.end()};
    }
  }
  return {};
}

std::optional<dezimal::Zahl> abbilder::zahl(std::string_view text, std::string_view label) {
  std::string_view t = trimmen(text);
  if (t.empty()) return std::nullopt;
  auto z = dezimal::Kanonisch(t);
  if (!z) {
    fehler("%s ist keine gültige Zahl (%q).", label, t);
    return std::nullopt;
  }
  return umkehren ? z->Neg() : *z;
}

std::string abbilder::betrag(const dezimal::Zahl& z, std::string_view label) {
  if (z.Stellen() > 2) fehler("%s hat mehr als zwei Nachkommastellen (%s).", label, z.String());
  return z.Text(2);
}

namespace {

// The sign of the gross total: -1, 0 (also empty or unreadable) or 1.
int bruttoVorzeichen(const rechnung::Daten& d) {
  std::string_view bruttoText = trimmen(d.summen.brutto);
  if (bruttoText.empty()) return 0;
  auto brutto = dezimal::Kanonisch(bruttoText);
  return brutto ? brutto->Vorzeichen() : 0;
}

// The type codes EN 16931 allows (UNTDID 1001, rule BR-CL-01) for what the
// record holds as a plain invoice; the record keeps such a code as read.
// XRechnung allows fewer (BR-DE-17).
bool rechnungsTypcode(const Profil& profil, std::string_view code) {
  static constexpr std::string_view xrechnung[] = {"326", "380", "875", "876", "877"};
  static constexpr std::string_view en16931[] = {"71",  "80",  "82",  "84",  "102", "130", "202", "203", "204",
                                                 "211", "218", "219", "295", "325", "326", "331", "380", "382",
                                                 "383", "385", "387", "388", "390", "393", "394", "395", "456",
                                                 "457", "553", "575", "623", "633", "751", "780", "817", "870",
                                                 "875", "876", "877", "935"};
  if (profil.IstXRechnung()) return std::find(std::begin(xrechnung), std::end(xrechnung), code) != std::end(xrechnung);
  return std::find(std::begin(en16931), std::end(en16931), code) != std::end(en16931);
}

}  // namespace

bool KorrekturRichtungOffen(const rechnung::Daten& d) {
  return d.dokumentart == rechnung::ArtKorrektur && trimmen(d.typcode).empty() && bruttoVorzeichen(d) > 0;
}

Typ Belegart(const Profil& profil, const rechnung::Daten& d) {
  const int vorzeichen = bruttoVorzeichen(d);
  const std::string_view typcode = trimmen(d.typcode);
  const std::string& art = d.dokumentart;
  if (art == rechnung::ArtStorno || art == rechnung::ArtKorrektur) {
    // A corrected invoice read or confirmed as such (384) stays one, with
    // its signs: made a credit note it would be another document.
    if (art == rechnung::ArtKorrektur && typcode == "384") return Typ{"384", false};
    // Otherwise a correction with an amount credits: a credit note (381)
    // with its amounts positive, whether printed with a minus or without.
    // A correction with a positive print is never a new claim on the
    // customer unless the type code says so; a correction of nothing
    // (zero or no total) is a corrected invoice.
    if (vorzeichen < 0) return Typ{"381", true};
    if (vorzeichen > 0) return Typ{"381", false};
    return Typ{"384", false};
  }
  if (art == rechnung::ArtAnzahlung) return Typ{profil.IstXRechnung() ? "380" : "386", false};
  if (art == rechnung::ArtGutschrift) return Typ{"389", false};
  if ((art.empty() || art == rechnung::ArtRechnung || art == rechnung::ArtSchluss) &&
      rechnungsTypcode(profil, typcode))
    return Typ{std::string(typcode), false};
  return Typ{"380", false};
}

std::string land(std::string_view s) { return gross(trimmen(s)); }

std::string ustid(std::string_view s) {
  std::string ohne;
  for (char c : trimmen(s)) {
    if (c != ' ') ohne += c;
  }
  return gross(ohne);
}

// A party's electronic address with its scheme, when it has one. An address
// without a scheme is one only as an e-mail address ("EM").
std::optional<en16931::Identifier> elektronisch(const rechnung::Beteiligter& b) {
  std::string wert = getrimmt(b.elektronisch);
  std::string schema = getrimmt(b.elektronischSchema);
  if (wert.empty()) return std::nullopt;
  if (schema.empty()) {
    if (wert.find('@') == std::string::npos) return std::nullopt;
    schema = "EM";
  }
  return en16931::Identifier{std::move(wert), std::move(schema), ""};
}

en16931::Bg4 verkaeufer(const rechnung::Beteiligter& b) {
  en16931::Bg4 g;
  g.BT27 = getrimmt(b.name);
  g.BG5.BT35 = getrimmt(b.strasse);
  g.BG5.BT36 = getrimmt(b.zusatz);
  g.BG5.BT37 = getrimmt(b.ort);
  g.BG5.BT38 = getrimmt(b.plz);
  g.BG5.BT40 = land(b.land);
  g.BG6.BT41 = getrimmt(b.ansprechpartner);
  g.BG6.BT42 = getrimmt(b.telefon);
  g.BG6.BT43 = getrimmt(b.email);
  g.BT31 = kennung(ustid(b.ustIdNr), "VA");
  g.BT32 = kennung(getrimmt(b.steuernummer), "FC");
  g.BT30 = kennung(getrimmt(b.register_), iso6523(b.registerSchema));
  g.BT33 = getrimmt(b.rechtsinfo);
  // Every seller identifier with its scheme, in the record's order.
  if (auto k = kennung(getrimmt(b.kennung), iso6523(b.kennungSchema))) g.BT29.push_back(std::move(*k));
  for (const auto& w : b.weitereKennungen)
    if (auto k = kennung(getrimmt(w.wert), iso6523(w.schema))) g.BT29.push_back(std::move(*k));
  // The electronic address the document named, under its own scheme;
  // otherwise the e-mail address.
  if (auto e = elektronisch(b)) {
    g.BT34 = std::move(*e);
  } else if (!g.BG6.BT43.empty()) {
    g.BT34 = en16931::Identifier{g.BG6.BT43, "EM", ""};
  }
  return g;
}

en16931::Bg7 kaeufer(const rechnung::Daten& d) {
  const rechnung::Beteiligter& b = d.kaeufer;
  en16931::Bg7 g;
  g.BT44 = getrimmt(b.name);
  g.BG8.BT50 = getrimmt(b.strasse);
  g.BG8.BT51 = getrimmt(b.zusatz);
  g.BG8.BT52 = getrimmt(b.ort);
  g.BG8.BT53 = getrimmt(b.plz);
  g.BG8.BT55 = land(b.land);
  g.BT46 = kennung(getrimmt(d.kundennummer), "");
  g.BT48 = kennung(ustid(b.ustIdNr), "VA");
  g.BT47 = kennung(getrimmt(b.register_), iso6523(b.registerSchema));
  // The electronic address is the one the document named, under its own
  // scheme, else the buyer's e-mail address. The Leitweg-ID is the buyer
  // reference (BT-10); it stands here only for a buyer that has no address
  // of its own.
  std::string leitweg = getrimmt(d.leitwegId);
  std::string email = getrimmt(b.email);
  if (auto e = elektronisch(b)) {
    g.BT49 = std::move(*e);
  } else if (!email.empty()) {
    g.BT49 = en16931::Identifier{email, "EM", ""};
  } else if (!leitweg.empty()) {
    g.BT49 = en16931::Identifier{leitweg, "0204", ""};
  }
  if (!b.ansprechpartner.empty() || !b.telefon.empty() || !b.email.empty()) {
    g.BG9 = en16931::Bg9{getrimmt(b.ansprechpartner), getrimmt(b.telefon), email};
  }
  return g;
}

zelto::Ergebnis<std::shared_ptr<Ergebnis>> AbbildenMit(const Profil& profil, bool eingang, rechnung::Daten d) {
  abbilder a;
  auto inv = std::make_shared<en16931::Invoice>();

  // 1. Document type and sign rule.
  Typ typ = Belegart(profil, d);
  a.umkehren = typ.umkehren;

  // 2. Header and meta data.
  inv->Meta.Standard = "EN16931";
  inv->Meta.Profile = profil.Text();
  inv->Meta.TargetSyntax = "CII";
  if (profil.IstXRechnung()) inv->Meta.Version = "3.0";
  inv->BT1.Value = getrimmt(d.nummer);
  inv->BT2 = d.datum;
  inv->BT3 = typ.code;
  inv->BT5 = "EUR";
  inv->BT9 = d.zahlung.faellig;
  inv->BT13 = getrimmt(d.bestellnummer);
  inv->BT14 = getrimmt(d.auftrag);
  std::string waehrung = gross(trimmen(d.waehrung));
  if (!waehrung.empty() && waehrung != "EUR") a.fehler("Nur Rechnungen in EUR werden unterstützt.");

  // 3. Process identifiers and buyer reference.
  if (profil.IstXRechnung()) {
    inv->BG2.BT23 = "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0";
    inv->BG2.BT24.Value = "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0";
  } else {
    inv->BG2.BT24.Value = "urn:cen.eu:en16931:2017";
  }
  inv->BT10 = getrimmt(d.leitwegId);
  if (inv->BT10.empty()) inv->BT10 = getrimmt(d.kaeuferreferenz);

  // 4. Notes, then the preceding invoice.
  auto notiz = [&](std::string text) { inv->BG1.push_back(en16931::Bg1{"", std::move(text)}); };
  if (eingang) {
    notiz("Interne Verarbeitungskopie (Zelto) einer Eingangsrechnung – keine vom Lieferanten ausgestellte "
          "E-Rechnung.");
  }
  if (d.dokumentart == rechnung::ArtAnzahlung && typ.code == "380") notiz("Anzahlungsrechnung");
  if (typ.code == "381") notiz(d.dokumentart == rechnung::ArtStorno ? "Stornorechnung" : "Rechnungskorrektur");
  for (const auto& h : d.hinweise) {
    std::string t = getrimmt(h);
    if (!t.empty()) notiz(std::move(t));
  }
  if (std::string bezug = getrimmt(d.bezug); !bezug.empty()) {
    inv->BG3.push_back(en16931::Bg3{std::move(bezug), d.bezugDatum});
  }

  // 5. Parties and delivery.
  inv->BG4 = verkaeufer(d.verkaeufer);
  inv->BG7 = kaeufer(d);
  if (!d.leistungsdatum.empty() || !d.leistungBis.empty()) {
    en16931::Bg13 lieferung;
    if (!d.leistungBis.empty()) {
      lieferung.BG14 = en16931::Bg14{d.leistungsdatum, d.leistungBis};
    } else {
      lieferung.BT72 = d.leistungsdatum;
    }
    inv->BG13 = std::move(lieferung);
  }

  // 6.-9. Tax breakdown, lines, document allowances and charges, totals, payment.
  Kategoriefunktion kategorie = a.steuern(*inv, d);
  a.positionen(*inv, kategorie, d);
  a.nachlaesse(*inv, kategorie, d);
  a.steuerbasen(*inv);
  a.summen(*inv, d);
  a.zahlung(*inv, profil, d);

  // An intra-community supply must name the country the goods go to (rule
  // BR-IC-12, else every such invoice is rejected). The record has no
  // delivery address of its own, so the buyer's address stands for it.
  if (std::any_of(inv->BG23.begin(), inv->BG23.end(), [](const en16931::Bg23& s) { return s.BT118 == "K"; })) {
    const en16931::Bg8& k = inv->BG7.BG8;
    if (!inv->BG13) inv->BG13.emplace();
    inv->BG13->BG15 = en16931::Bg15{k.BT50, k.BT51, k.BT163, k.BT52, k.BT53, k.BT54, k.BT55};
  }

  // 10.
  if (!a.gruende.empty()) return std::unexpected(GruendeFehler(std::move(a.gruende)));
  auto erg = std::make_shared<Ergebnis>();
  erg->Rechnung = std::move(inv);
  erg->Profil = profil;
  erg->Typcode = typ.code;
  erg->Hinweise = std::move(a.hinweise);
  erg->BerichtigteBasen = std::move(a.basen);
  return erg;
}

}  // namespace zelto::erzeugung

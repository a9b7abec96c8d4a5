/*
 * Maps finding codes to help anchors through a fixed table and fills those anchors into lists of
 * findings. A key may be a whole code or just its beginning, so one row can serve a family of
 * codes. Both MitHilfe overloads rely on HilfeZu and differ only in how the list is passed and
 * returned.
 */
#include "internal/rechnung/hilfe.h"

#include <array>
#include <utility>

namespace zelto::rechnung {

namespace {

using Eintrag = std::pair<std::string_view, std::string_view>;

// Finding code, or the beginning of codes, to help anchor.
constexpr std::array<Eintrag, 42> tabelle = {{
    {"pflicht_nummer", "pflichtdaten#nummer"},
    {"pflicht_datum", "pflichtdaten#datum"},
    {"datum_ungueltig", "pflichtdaten#datum"},
    {"leistungsdatum", "pflichtdaten#leistungsdatum"},
    {"datum_ungueltig_leistung", "pflichtdaten#leistungsdatum"},
    {"pflicht_verkaeufer.name", "pflichtdaten#anschrift"},
    {"pflicht_kaeufer.name", "pflichtdaten#anschrift"},
    {"anschrift", "pflichtdaten#anschrift"},
    {"strasse", "pflichtdaten#anschrift"},
    {"verkaeufer_ort", "pflichtdaten#anschrift"},
    {"kaeufer_ort", "pflichtdaten#anschrift"},
    {"verkaeufer_land", "pflichtdaten#land"},
    {"kaeufer_land", "pflichtdaten#land"},
    {"verkaeufer_steuerkennung", "pflichtdaten#steuerkennung"},
    {"verkaeufer_kennung", "pflichtdaten#kennung"},
    {"verkaeufer_ustid", "pflichtdaten#ustid"},
    {"kaeufer_ustid", "pflichtdaten#ustid"},
    {"keine_positionen", "pflichtdaten#positionen"},
    {"position_bezeichnung", "pflichtdaten#positionen"},
    {"position_netto_fehlt", "pflichtdaten#positionen"},
    {"position_steuer_fehlt", "pflichtdaten#steuer"},
    {"pflicht_summen", "pflichtdaten#entgelt"},
    {"steuer", "pflichtdaten#steuer"},
    {"befreiungsgrund", "pflichtdaten#befreiung"},
    {"nullsatz_normal", "pflichtdaten#befreiung"},
    {"position_rechnung", "pflichtdaten#rechnen"},
    {"summe", "pflichtdaten#rechnen"},
    {"zahlbetrag", "pflichtdaten#rechnen"},
    {"schluss_anzahlung", "sonderfaelle"},
    {"bezug_fehlt", "pflichtdaten#bezug"},
    {"waehrung_nicht_unterstuetzt", "sonderfaelle"},
    {"faelligkeit", "pflichtdaten#zahlung"},
    {"lastschrift", "pflichtdaten#zahlung"},
    {"iban_pruefziffer", "pflichtdaten#zahlung"},
    {"iban_fehlt", "pflichtdaten#zahlung"},
    {"kaeuferreferenz", "leitweg"},
    {"leitweg", "leitweg"},
    {"kontakt", "pflichtdaten#kontakt"},
    {"kaeufer_adresse", "pflichtdaten#kaeufer_email"},
    {"anzahlung", "sonderfaelle"},
    {"kategorie_o_allein", "pflichtdaten#steuer"},
    {"lieferdatum", "pflichtdaten#leistungsdatum"},
}};

}  // namespace

// Scans the whole table unless an exact key turns up. For "datum_ungueltig_leistungBis" both
// "datum_ungueltig" (15 characters) and "datum_ungueltig_leistung" (24) fit, and the longer one
// wins wherever it stands in the table.
std::string HilfeZu(std::string_view code) {
  // Strips one prefix only: "xr_xr_leitweg" becomes "xr_leitweg", which no key begins.
  if (code.starts_with("xr_") || code.starts_with("en_")) code.remove_prefix(3);
  const Eintrag* bester = nullptr;
  for (const Eintrag& e : tabelle) {
    // Can return at once, because no key that begins the code is longer than the code itself.
    if (e.first == code) return std::string(e.second);
    if (code.starts_with(e.first) && (!bester || e.first.size() > bester->first.size())) bester = &e;
  }
  return bester ? std::string(bester->second) : std::string();
}

std::vector<Befund>& MitHilfe(std::vector<Befund>& befunde) {
  for (Befund& b : befunde) {
    // An anchor set earlier wins over the table. Codes without a key stay empty.
    if (b.hilfe.empty()) b.hilfe = HilfeZu(b.code);
  }
  return befunde;
}

std::vector<Befund> MitHilfe(std::vector<Befund>&& befunde) {
  // The named parameter is an lvalue, so this calls the overload above and not itself.
  MitHilfe(befunde);
  // Moves the list into a new value, so the result does not refer to a temporary argument that is
  // about to end.
  return std::move(befunde);
}

}  // namespace zelto::rechnung

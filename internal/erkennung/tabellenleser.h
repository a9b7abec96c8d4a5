#pragma once
// Reading the item table, step by step. The walk over the lines keeps its
// state in one struct, `tabellenstand`; the steps are the member functions of
// `tabellenleser`, one file per step:
//
//   tabellenkopf.cpp      columns: a header row gives the column model
//   tabellenende.cpp      row segmentation: where the table, a section or a
//                         page's part of it ends, and where it goes on
//   tabellenreihe.cpp     a row's cells → an item (quantity, price, amount)
//   tabellenocr.cpp       the readings of a scanned row the engine garbled
//   tabellenposten.cpp    a read row taken into the list of items
//   tabellenfolge.cpp     continuation lines, headings and notes between rows
//   beschreibungen.cpp    the descriptions cleaned up once the table is read
//
// The driver, `tabellenleser::lesen` in tabelle.cpp, reads as these steps.
// Internal to the table's files; the rest of recognition uses tabelle.h.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/erkennung/leser.h"
#include "internal/erkennung/tabelle.h"
#include "internal/erkennung/tabellenmuster.h"

namespace zelto::erkennung {

// Everything the walk over the table knows between two lines.
struct tabellenstand {
  // ---- The column model of the last header (tabellenkopf.cpp) ----
  std::optional<std::vector<std::string>> rollen;
  std::vector<Teil> kopfZellen;
  std::vector<bool> fremdeKopfzellen;            // header cells titled but read by no role
  std::vector<std::vector<double>> kantenFremd;  // per such cell, the right edges of the cells under it
  bool artikelVorn = false;
  double textX = -1, posX = -1, gesamtX = -1, nrGrenze = -1;
  bool artikelSpalte = false;  // a column between position number and description
  // The description's title begins with the number's ("Pos. Bezeichnung"):
  // the rows print their number at the start of the text cell.
  bool nrImTextkopf = false;
  double artikelX = -1;        // the article number's column left of the description
  int kopfSeite = 0;
  std::string mengenEinheit;              // a quantity column headed by its unit ("Std.")
  std::optional<mietzeit> mietdauer;      // the rental period named above the header ("(2 Tage)")
  // Two header cells name the same value role (list price and net price):
  // the row's words cannot be matched to the roles from the right, only by
  // the columns they stand under.
  bool wertrolleDoppelt = false;

  // ---- The walk over the lines ----
  size_t i = 0;                 // the line being read
  const zeile* prev = nullptr;  // the last line taken into the table
  int last = -1;                // the last line of the table
  int skipSeite = -1;           // a page whose rest is no part of the table
  bool aktiv = false, aufSeite = false;
  size_t kopfAb = 0;                      // the first item under the last header
  std::optional<size_t> bruchAb;          // the first item of a table of fee fractions
  std::vector<std::string> abschnitte;    // names of the lines without amounts since the header
  bool nachAbschnitt = false;             // a group subtotal closed the last item
  size_t gruppeAb = 0;                    // the first item since the last group subtotal or header

  // ---- The item being read, its text and the lines joined to it ----
  std::optional<textpos> pending;  // a line of text waiting for the row it belongs to
  // The rule that read the last row, and what it put right rather than read
  // as printed (an OCR unit, amount, discount or price unit, a total from
  // quantity × unit price) with the text as printed: evidence of its item.
  std::string_view regel;
  enum class berichtigung {
    Keine,
    Betraege,  // cells mended so that quantity × price gives the amount
    Produkt,   // the amount, not legible, taken from quantity × price
    Einheit,   // a unit read from the engine's look-alikes
  };
  berichtigung berichtigt = berichtigung::Keine;
  std::string wieGedruckt;
  // The fields of the row being read that a rule completed (from a
  // neighbouring cell, the header or arithmetic), each with that rule's name.
  std::vector<std::pair<std::string_view, std::string_view>> ergaenzt;
  // The row's price as printed for more than one unit or in cent ("12,50"
  // beside a price of 0,125 per piece, "18,40 je 100 Stk"): the record
  // holds the price of one unit, the note says what was printed.
  std::string preisGedruckt;
  // The cells under a column of article numbers right of the description,
  // on any line of the table, in the order read: codes, never text.
  std::vector<std::string> artikelRechts;
  bool codeUeber = false;               // article codes stand on a line above their items
  std::string artikelFuerNaechste;      // the code of the next item, printed above it
  // The cells of each item right of its text under columns the header titles
  // but no role reads, from its row and its wrapped lines ("62 Abrechnungen"
  // beside the row, "à 12,50 €" beside the line under it).
  std::vector<std::vector<std::string>> beiseite;
  // Items whose text stands above the row of their values: the last row had
  // no text of its own, and its description was this long before the lines
  // below it were joined to it (they may be the next item's text).
  bool zeileOhneText = false;
  size_t textVorFolgezeilen = 0;
  // The lines joined to the last item's text since its row: where each
  // stands and how long the text was before it, and where the row stood.
  struct folgezeile {
    double y;
    size_t textVorher;
  };
  std::vector<folgezeile> folgezeilen;
  double reiheY = 0;
  int reiheSeite = -1;
  double beschreibungX = -1;   // the left edge of the item rows' descriptions under the last header
  bool letzteVonOben = false;  // the last item's text began above its row
  double reihenAbstand = 0;    // the widest space yet above an item row after the first, from the line before it
  // A heading of one line above the table's first row, set a full row pitch
  // above it (no wrapped text's line spacing): where it began and its space
  // to that row (0: none).
  double ersterKopfX = -1, ersterKopfAbstand = 0;
  double letzteTextX = -1;     // where the last item's text began on its row
  bool zentriert = false;      // an item's text of this table began above its row
  // The line of words right above the first item's row, taken as a note:
  // in a table that turns out centred in height, the start of its text.
  struct zeileUeberErster {
    size_t position;  // the item
    size_t hinweis;   // its note
    std::string text;
  };
  std::optional<zeileUeberErster> ueberErster;
  double hoeheLetzte = 0;  // the type height of the last item's row
  // The lowest item row under the header: on a scan a row's height is the
  // ink of its line (descenders, a speck, a word of the row above taken
  // into it), which only adds to the height of its type.
  double hoeheKleinste = 0;
};

// What the walk knows of the line it reads, gathered as the steps go.
struct tabellenzeile {
  const zeile& z;
  std::string woerterText;  // the line's words, blanks made single
  std::string_view erster;  // its first part
  // A position number at its start (left of where the descriptions begin)
  // and the rest of the line.
  std::string nr, rest;
  bool inSpalte = true;     // it begins in the description column (or further right)
};

class tabellenleser : tabellenstand {
 public:
  explicit tabellenleser(leser& l);
  // Reads the tables of the whole document into the record; the last line of
  // the last table, -1 when there is none.
  int lesen();

 private:
  leser& l_;
  std::vector<zeile>& zeilen;
  rechnung::Daten& daten;
  const TabellenMuster& m;

  void memoHinzu(std::optional<textpos>& p) { l_.memoHinzu(p); }
  // The status of the item just taken, from the evidence of its row.
  void postenStatus(const zeile& z);
  // Runs a step that completes the item `p` and keeps the rule's name for
  // each field the step changed; with `k`, the item taken as the k-th, into
  // the trace at once.
  template <typename Schritt>
  void ergaenzen(rechnung::Position& p, std::string_view regelName, Schritt&& schritt,
                 std::optional<size_t> k = std::nullopt);
  // The line being read is taken into the table as its last line.
  void genommen(const zeile& z);

  // OCR normalisation of the table's lines (tabellenocr.cpp).
  void stoerteileEntfernen();

  // Columns (tabellenkopf.cpp).
  void kopfUebernehmen(kopfblock kopf);
  void codeVomTextTrennen(zeile& z) const;
  bool codeRestAnhaengen(zeile& z);
  zeile imTabellenbereich(const zeile& z) const;
  std::optional<zeile> textzellenVerbunden(const zeile& z) const;
  void beiseiteNehmen(const zeile& z, size_t k);

  // Row segmentation (tabellenende.cpp).
  bool tabellenendeOderSumme(const tabellenzeile& zl);
  bool istAbschnittssumme(const tabellenzeile& zl) const;
  bool istGruppensumme(const tabellenzeile& zl) const;
  bool summeDerPosten(const tabellenzeile& zl) const;
  bool notizUnterPosten(const tabellenzeile& zl);
  bool aufFolgeseiteWeiter(const zeile& z);
  bool fortsetzungshinweis(const zeile& z) const;
  bool reiheDarunter(bool gelesen) const;
  bool naheUnter(const zeile& z, double faktor) const;
  dezimal::Zahl positionssumme(size_t ab = 0) const;  // the items' amounts from the ab-th on

  // A row → an item (tabellenreihe.cpp).
  std::pair<rechnung::Position, bool> zeileLesen(const zeile& zeileGanz);
  zeile reiheVorbereiten(const zeile& zeileGanz);
  void ocrLesarten(const zeile& z, std::pair<rechnung::Position, bool>& gelesen);
  std::optional<zeile> ohneFremdeMenge(const zeile& z, std::pair<rechnung::Position, bool>& gelesen);
  bool pauschalLesen(const zeile& z, std::pair<rechnung::Position, bool>& gelesen);
  bool zuschlagAufPosten(const rechnung::Position& p) const;
  void ocrOhneMengeUndEinheit(const zeile& z, std::pair<rechnung::Position, bool>& gelesen);
  bool naechsteNummer(const zeile& z) const;
  bool geldRechtsVomBetrag(const zeile& z) const;

  // A read row taken into the list of items (tabellenposten.cpp).
  bool reiheAufnehmen(tabellenzeile& zl);
  void postenBereinigen(const tabellenzeile& zl, const zeile& reihe, rechnung::Position& p);
  void postenAufnehmen(const zeile& z, const zeile& reihe, rechnung::Position p);
  bool textVonOben(const zeile& z, rechnung::Position& p, bool ohneText);
  bool textAusPending(const zeile& z, rechnung::Position& p, bool ohneText);
  void postenVervollstaendigen(const zeile& reihe, rechnung::Position& p);
  void gebuehrMalFaktor(const zeile& reihe, rechnung::Position& p);
  void textbeginnMerken(const zeile& z, const zeile& reihe, const rechnung::Position& p);

  // Continuation lines and sections (tabellenfolge.cpp).
  bool abschnittskopf(const tabellenzeile& zl);
  void folgezeileLesen(tabellenzeile& zl);
  bool gruppenkopf(const tabellenzeile& zl);
  bool kopfUeberReihe(const tabellenzeile& zl);
  void textAnhaengen(const tabellenzeile& zl);

  // Description clean-up once the walk is done (beschreibungen.cpp).
  void artikelRechtsMerken(const zeile& z);
  void artikelRechtsAusBeschreibungen();
  void beschreibungenNachbereiten();
};

// The names of the rules that propose an item of the table, carried with its
// evidence (the reading that gave its row; the rules that complete it leave
// the name as it is).
namespace tabellenregel {
inline constexpr std::string_view Worte = "tabelle.worte";            // the row's words from the right under the value roles
inline constexpr std::string_view Spalten = "tabelle.spalten";        // its parts by the header cells they stand under
inline constexpr std::string_view Steuerspalte = "tabelle.steuerspalte";  // a bare rate under the VAT title: read by its cells
inline constexpr std::string_view OcrBetraege = "tabelle.ocr.betraege";   // a scan's lost or misread decimal commas mended
inline constexpr std::string_view OcrLesart = "tabelle.ocr.lesart";       // the one reading of a scanned row that adds up
inline constexpr std::string_view OcrProdukt = "tabelle.ocr.produkt";     // an illegible amount from quantity × price
inline constexpr std::string_view OhnePreistitel = "tabelle.ohne-preistitel";  // a scan lost the unit price's title
inline constexpr std::string_view OhneFremdeSpalte = "tabelle.ohne-fremde-spalte";  // a count under an untitled column is none
inline constexpr std::string_view Pauschal = "tabelle.pauschal";          // a flat rate: text and amount alone
inline constexpr std::string_view OcrOhneMenge = "tabelle.ocr.ohne-menge";  // garbled quantity and unit cells left out
// The rules that complete an item, each named in the trace for the fields it
// filled or changed ("positionen.N.einzelpreis").
inline constexpr std::string_view EinsZumBetrag = "tabelle.eins-zum-betrag";    // no count or price printed: one unit at the amount
inline constexpr std::string_view PreisAusBetrag = "tabelle.preis-aus-betrag";  // a count and an amount: the price is amount ÷ count
inline constexpr std::string_view BasisImText = "tabelle.basis-im-text";        // a charge's base named in its text is no price
inline constexpr std::string_view EinheitAmPreis = "tabelle.einheit-am-preis";  // the unit after the price or a flat-rate word
inline constexpr std::string_view EinheitVorText = "tabelle.einheit-vor-text";  // the unit beside the quantity left of the text
inline constexpr std::string_view EinheitImTitel = "tabelle.einheit-im-titel";  // the unit named in the quantity's title
inline constexpr std::string_view EinheitInKlammern = "tabelle.einheit-in-klammern";  // "(Stück)" at the text's end
inline constexpr std::string_view ArtikelSpalte = "tabelle.artikel-spalte";     // the code under the article title leaves the text
inline constexpr std::string_view FremdeSpalten = "tabelle.fremde-spalten";     // cells under titles no role reads leave the text
inline constexpr std::string_view MengePruefen = "tabelle.menge-pruefen";       // quantity and price as quantity × price gives the amount
inline constexpr std::string_view DreiZahlen = "tabelle.drei-zahlen";           // the amount as the product of three printed numbers
inline constexpr std::string_view TextVonOben = "tabelle.text-von-oben";        // the text printed above the row of its values
inline constexpr std::string_view PreisJeBasis = "tabelle.preis-je-basis";      // a price per 10, 100 or 1,000 units or in cent, per unit
inline constexpr std::string_view Gebuehr = "tabelle.gebuehr";                  // a fee by its schedule: fee × factor is the price
// Lines between the rows taken as a heading of the rows below, no text of the item above.
inline constexpr std::string_view KopfVorn = "tabelle.kopf.vorn";                // begun in the first column, left of the text
inline constexpr std::string_view KopfAbgesetzt = "tabelle.kopf.abgesetzt";      // set apart from the item above
inline constexpr std::string_view KopfGleicherArt = "tabelle.kopf.gleicher-art"; // set as the table's first heading
}  // namespace tabellenregel

// Helpers the steps share; internal to the table's files.
namespace tabellenschritte {

inline double hoehe(const zeile& a, const zeile& b) { return maxF(a.h, b.h); }
// The text without a leading copy of `vorn`, trimmed.
std::string ohneVorn(std::string_view text, std::string_view vorn);
// Quantity times unit price, less the row's discount, gives the row's total (to the cent).
bool gehtAuf(const rechnung::Position& p);

// Columns.
std::vector<std::string> zellenFremderSpalten(const zeile& z, const std::vector<Teil>& kopf, const std::vector<bool>& fremd,
                                              double textX, const std::vector<std::vector<double>>& kanten = {});
std::string ohneFremdeZellen(const std::string& text, const std::vector<std::string>& zellen);

// The readings of a scanned row.
inline constexpr const char* BerichtigtHinweis =
    "Gedruckt steht „%s“; die Texterkennung wurde so berichtigt, dass Menge × Preis den Betrag ergibt – bitte prüfen.";
inline constexpr const char* ProduktHinweis =
    "Der Betrag ist nicht lesbar (gedruckt steht „%s“); er wurde aus Menge × Preis berechnet – bitte prüfen.";
inline constexpr const char* PreisbasisHinweis =
    "Gedruckt ist der Preis „%s“ für mehrere Einheiten; übernommen ist der Preis je Einheit (%s).";
inline constexpr const char* EinheitHinweis = "Gedruckt steht „%s“; als Einheit gelesen – bitte prüfen.";
std::optional<zeile> ocrBetraegeFlicken(const zeile& z);
std::optional<std::string> ocrEinheit(std::string_view w);
std::optional<zeile> ocrEinheitenFlicken(const zeile& z);
std::vector<zeile> ocrRabattVarianten(const zeile& z);
std::vector<zeile> ocrEinsVarianten(const zeile& z);
std::vector<zeile> ocrGetrennteZellenVarianten(const zeile& z, const std::vector<Teil>& kopf);
std::vector<zeile> ocrProduktVarianten(const zeile& z);
std::string gedrucktesTeil(const zeile& gelesen, const zeile& berichtigt);
std::string gedruckteEinheit(const zeile& gelesen, const zeile& berichtigt);
std::vector<zeile> ocrKommaVarianten(const zeile& z);
std::vector<zeile> ocrPreiseinheitVarianten(const zeile& z);
std::vector<zeile> ocrMengeJeBasisVarianten(const zeile& z, const std::vector<Teil>& kopf);

}  // namespace tabellenschritte

// The fields a completing step may fill or change, by their name in the trace.
inline std::vector<std::pair<std::string_view, const std::string*>> ergaenzbareFelder(const rechnung::Position& p) {
  return {{"menge", &p.menge},           {"einheit", &p.einheit}, {"einzelpreis", &p.einzelpreis},
          {"beschreibung", &p.beschreibung}, {"artikel", &p.artikel}};
}

template <typename Schritt>
void tabellenleser::ergaenzen(rechnung::Position& p, std::string_view regelName, Schritt&& schritt,
                              std::optional<size_t> k) {
  const auto felder = ergaenzbareFelder(p);
  std::vector<std::string> vorher;
  vorher.reserve(felder.size());
  for (const auto& f : felder) vorher.push_back(*f.second);
  schritt();
  for (size_t j = 0; j < felder.size(); ++j) {
    if (*felder[j].second == vorher[j]) continue;
    if (k) {
      l_.spur.emplace_back("positionen." + std::to_string(*k) + "." + std::string(felder[j].first), regelName);
    } else {
      ergaenzt.emplace_back(felder[j].first, regelName);
    }
  }
}

}  // namespace zelto::erkennung

// Kinds of invoices a bookkeeper meets beside the billing programs' prints:
// English labels, a hotel bill, a till receipt, a VAT-exempt medical fee
// note, a report tool's print with a header grid and a carry-over, and a
// minimal two-column invoice. Each is read by the whole text path.
#include <gtest/gtest.h>

#include <map>


#include "internal/erkennung/erkennung.h"
#include "internal/erkennung/testhilfe.h"

namespace zelto::erkennung {
namespace {

using test::T;
using test::Z;

// A line of parts at the given x positions (parts separated by " | ").
Z zeileBei(double y, std::vector<double> xs, std::string_view text) {
  // `xs` must hold at least one position, because parts beyond its end are placed relative to its
  // last entry.
  Z z{y, {}};
  size_t ab = 0;
  // The loop has no end condition of its own: the part without a separator behind it is the last
  // one and leaves through the break below. `i` also advances over an empty cell, so the cells
  // after it keep their own columns.
  for (size_t i = 0;; ++i) {
    const size_t bis = text.find(" | ", ab);
    // An empty cell prints nothing.
    if (bis != ab) {
      // Parts without a position of their own follow the last given one at 60 point steps: with
      // {50, 350} a third part lands at 410 and a fourth would land at 470. For the last part
      // `bis` is npos, and substr cuts the oversized length at the end of the text.
      z.teile.push_back({i < xs.size() ? xs[i] : xs.back() + 60.0 * static_cast<double>(i - xs.size() + 1),
                         std::string(text.substr(ab, bis - ab))});
    }
    if (bis == std::string_view::npos) break;
    // Three is the length of the separator " | ", blanks included. A bar without a blank on both
    // sides stays part of the text.
    ab = bis + 3;
  }
  return z;
}

// A page written from top to bottom: `y` is where the next line goes, and both members return the
// page so that calls can be chained. The order of the calls is therefore the order on the page.
struct Seite {
  std::vector<Z> zeilen;
  double y = 60;
  // A line 14 points below the last.
  Seite& operator()(std::vector<double> xs, std::string_view text) {
    // The line takes the current `y` before it is moved on, so the first line of a page stands at
    // 60 and the second at 74.
    zeilen.push_back(zeileBei(y, std::move(xs), text));
    y += 14;
    return *this;
  }
  Seite& abstand(double d) {
    // The distance comes on top of the 14 points already added after the last line: abstand(20)
    // behind a line at 60 puts the next one at 94, not at 80.
    y += d;
    return *this;
  }
};

Rohdaten dokument(const std::vector<Seite>& seiten) {
  Json liste = Json::array();
  // Pages are numbered from 1 in the order of the vector, so a document of two pages has to be
  // passed in reading order.
  for (size_t i = 0; i < seiten.size(); ++i) liste.push_back(test::layoutSeite(seiten[i].zeilen, static_cast<int>(i + 1)));
  // The layout goes through JSON text and is parsed again by the test helper, so the pages are
  // handed over in serialized form instead of being assembled as Rohdaten here.
  return test::modell(Json({{"seiten", liste}}).dump());
}


// The left margin for lines of a single part. A second part in such a line would land at 110, in
// the middle of the address, so lines with columns give their own positions.
const std::vector<double> L = {50};
const std::vector<double> R = {350};

// Amounts here have a comma for thousands and a dot for decimals, the reverse of the German
// prints. The sums close: 5 x 240.00 + 650.00 = 1,850.00, 19 % of it is 351.50, together 2,201.50.
Rohdaten englisch() {
  Seite s;
  s(L, "Brightline Software GmbH").abstand(4);
  s(L, "Brightline Software GmbH · Torstraße 12 · 10119 Berlin");
  // Address and header fields share their lines: the address part stands at 50, the label at 350
  // and its value, having no position of its own, at 410. The expected buyer is the left part
  // alone.
  s({50, 350}, "Kranich Logistik GmbH | Invoice No. | INV-2024-0871");
  // A contact line between the buyer's name and street. The expected name does not include it.
  s({50, 350}, "Attn. Accounts Payable | Invoice Date | 14 March 2024");
  s({50, 350}, "Am Hafen 3 | Customer No. | C-1042");
  s({50, 350}, "20457 Hamburg | Due Date | 13 April 2024").abstand(20);
  s(L, "Invoice").abstand(10);
  s({50, 330, 400, 500}, "Description | Qty | Unit Price | Amount");
  s({50, 330, 400, 500}, "Software licence, annual | 5 | 240.00 | 1,200.00");
  s({50, 330, 400, 500}, "Onboarding workshop | 1 | 650.00 | 650.00").abstand(10);
  s({350, 500}, "Subtotal | 1,850.00");
  s({350, 500}, "VAT 19 % | 351.50");
  s({350, 500}, "Total | EUR 2,201.50");
  s({350, 500}, "Amount due | EUR 2,201.50").abstand(20);
  s(L, "Please transfer the amount due by the due date to:");
  s(L, "IBAN DE89 3704 0044 0532 0130 00 · BIC COBADEFFXXX");
  s(L, "VAT ID DE 123 456 788 · Local court Berlin HRB 12345");
  return dokument({s});
}

Rohdaten hotel() {
  Seite s;
  s(L, "Hotel Seeblick am Hafen");
  // The return address names the legal person, while the line above it prints only the house's
  // name. The expected seller is this one, with its legal form.
  s(L, "Seeblick Hotelbetriebs GmbH · Uferweg 2 · 23570 Lübeck").abstand(10);
  s({50, 350, 450}, "Kranich Logistik GmbH | Rechnung Nr. | 2024-11873");
  s({50, 350, 450}, "Herrn Jonas Weber | Datum | 22.03.2024");
  // This line has no left part, so the buyer's address is interrupted between the addressee and
  // the street by a header field alone.
  s({350, 450}, "Zimmer | 214");
  s({50, 350, 450}, "Am Hafen 3 | Anreise | 19.03.2024");
  s({50, 350, 450}, "20457 Hamburg | Abreise | 22.03.2024").abstand(20);
  s(L, "Rechnung").abstand(6);
  s({50, 300, 380, 500}, "Leistung | Anzahl | Einzelpreis | Betrag");
  s({50, 300, 380, 500}, "Übernachtung Einzelzimmer | 3 | 89,00 | 267,00");
  s({50, 300, 380, 500}, "Frühstück | 3 | 15,00 | 45,00");
  s({50, 300, 380, 500}, "Parkplatz | 3 | 12,00 | 36,00");
  // The levy is 5 % of 267,00 and belongs to the total but not to the VAT table. The expected net
  // therefore is 249,53 + 68,07 + 13,35 = 330,95, and with 30,40 VAT it reaches the printed
  // 361,35.
  s({50, 500}, "Kulturförderabgabe 5 % auf Übernachtung | 13,35").abstand(6);
  s({50, 500}, "Gesamtbetrag | 361,35 EUR").abstand(6);
  s({50, 200, 300, 400}, "MwSt.-Satz | Netto | MwSt. | Brutto");
  s({50, 200, 300, 400}, "7 % | 249,53 | 17,47 | 267,00");
  // 81,00 is breakfast and parking together (45,00 + 36,00). The three items are printed with VAT,
  // which is why the expectation for this document compares only their texts.
  s({50, 200, 300, 400}, "19 % | 68,07 | 12,93 | 81,00");
  s(L, "Die Kulturförderabgabe ist nicht umsatzsteuerbar.").abstand(6);
  s({50, 500}, "Bezahlt mit Visa **** 4411 | 361,35");
  s({50, 500}, "Offener Betrag | 0,00").abstand(10);
  s(L, "USt-IdNr. DE 276 452 197 · Amtsgericht Lübeck HRB 4711");
  return dokument({s});
}

Rohdaten kassenbon() {
  Seite s;
  s({200}, "Mineralölhandel Meier e.K.");
  s({200}, "Nordring 44");
  s({200}, "24943 Flensburg");
  s({200}, "St.-Nr. 15/123/45678").abstand(10);
  // The fuel's name stands alone on its line, with quantity, price and amount on the next. The
  // expected item joins the two: text from here, amount from below.
  s({150}, "Super E10");
  // 45,12 x 1,789 gives 80,72 with VAT. The letter A behind it points to the 19 % row of the table
  // below, so the expected net is 80,72 / 1,19 = 67,83.
  s({150, 400}, "45,12 l x 1,789 EUR/l | 80,72 A");
  s({150, 400}, "Autowäsche Premium | 12,90 A");
  s({150, 400}, "Brötchen | 2,40 B");
  s({150, 400}, "SUMME EUR | 96,02").abstand(6);
  s({150, 400}, "EC-Karte | 96,02").abstand(6);
  // "MwSt" heads two columns, first the tax letter and later the tax amount, so the word alone
  // does not tell which column is meant.
  s({150, 220, 290, 360, 430}, "MwSt | % | Netto | MwSt | Brutto");
  s({150, 220, 290, 360, 430}, "A | 19,00 | 78,67 | 14,95 | 93,62");
  s({150, 220, 290, 360, 430}, "B | 7,00 | 2,24 | 0,16 | 2,40");
  // The items' nets agree with this row: 67,83 + 10,84 + 2,24 = 80,91. Gross amounts taken over as
  // net would add up to 96,02 instead.
  s({150, 290, 360, 430}, "Gesamt | 80,91 | 15,11 | 96,02").abstand(10);
  s({150, 300}, "Bon-Nr. 4711 | Kasse 2");
  s({150, 300}, "12.03.2024 | 14:32 Uhr");
  s({150}, "Vielen Dank für Ihren Besuch");
  return dokument({s});
}

Rohdaten arzt() {
  Seite s;
  s(L, "Dr. med. Anna Berger");
  s(L, "Fachärztin für Allgemeinmedizin");
  s(L, "Dr. med. Anna Berger · Lindenstraße 8 · 79098 Freiburg").abstand(10);
  // The salutation has a line of its own above the name. The expected buyer is the name below it,
  // without this word.
  s(L, "Herrn");
  s(L, "Peter Schmitt");
  s(L, "Rosenweg 4");
  s(L, "79100 Freiburg").abstand(20);
  // The invoice date follows a town and has no label, while the next line and each table row carry
  // the date of treatment. Only this one is expected as the invoice date.
  s({50, 400}, "Rechnung Nr. 2024-0312 | Freiburg, 05.04.2024");
  s(L, "Privatliquidation für Behandlung vom 18.03.2024").abstand(6);
  s({50, 120, 180, 420, 500}, "Datum | GOÄ | Leistung | Faktor | Betrag");
  s({50, 120, 180, 420, 500}, "18.03.2024 | 1 | Beratung, auch telefonisch | 2,3 | 10,72");
  s({50, 120, 180, 420, 500}, "18.03.2024 | 5 | Symptombezogene Untersuchung | 2,3 | 10,72");
  s({50, 120, 180, 420, 500}, "18.03.2024 | 250 | Blutentnahme mittels Spritze | 1,8 | 4,20").abstand(6);
  s({50, 500}, "Rechnungsbetrag | 25,64 €").abstand(10);
  s(L, "Ärztliche Heilbehandlungen sind nach § 4 Nr. 14 UStG von der Umsatzsteuer befreit.");
  // The due date is stated in a sentence only; the expectation takes it from here as 2024-05-05.
  s(L, "Bitte überweisen Sie den Betrag bis zum 05.05.2024.");
  s(L, "IBAN DE89 3704 0044 0532 0130 00 · Sparkasse Freiburg");
  return dokument({s});
}

Rohdaten erpDruck() {
  const std::vector<double> sp = {50, 80, 150, 330, 380, 410, 460, 510};
  // The positions of `sp` without the discount column at 460. A row without a discount has seven
  // parts; set with `sp`, its amount would land at 460 under "Rab.%" instead of at 510 under
  // "Betrag".
  const std::vector<double> ohneRabatt = {50, 80, 150, 330, 380, 410, 510};
  Seite a;
  a(L, "Weber & Söhne Metallbau GmbH · Industriestr. 9 · 33602 Bielefeld").abstand(6);
  a({50, 320, 400, 460, 510}, "Kranich Logistik GmbH | Rechnungs-Nr. | 240517 | Datum | 17.05.2024");
  a({50, 320, 400, 460, 510}, "Am Hafen 3 | Kunden-Nr. | 10042 | Seite | 1 von 2");
  a({50, 320, 400, 460, 510}, "20457 Hamburg | Auftrags-Nr. | A-8812 | Bearbeiter | Lenz").abstand(20);
  a(L, "RECHNUNG").abstand(6);
  a(sp, "Pos | Art.-Nr. | Bezeichnung | Menge | ME | Preis | Rab.% | Betrag");
  a(ohneRabatt, "1 | 100-2040 | Winkelprofil 40x40x4 | 12 | m | 8,50 | 102,00");
  // The one row with a discount: 20 x 4,20 = 84,00, less 10 % is 75,60. Quantity times price does
  // not give the printed amount here.
  a(sp, "2 | 100-3050 | Flachstahl 50x5 | 20 | m | 4,20 | 10 | 75,60");
  a(ohneRabatt, "3 | 200-0012 | Sechskantschraube M12x40 | 200 | Stk | 0,35 | 70,00");
  a({330, 510}, "Übertrag | 247,60");
  // A new page starts again at the top with its own `y`, so positions on the two pages overlap and
  // only the page number tells them apart.
  Seite b;
  b({320, 460, 510}, "Rechnungs-Nr. 240517 | Seite | 2 von 2").abstand(10);
  b(sp, "Pos | Art.-Nr. | Bezeichnung | Menge | ME | Preis | Rab.% | Betrag");
  // The carry-over is printed at the foot of the first page and again here. Neither print is an
  // expected item; the four items alone make 247,60 + 145,00 = 392,60.
  b({330, 510}, "Übertrag | 247,60");
  b(ohneRabatt, "4 | 900-0001 | Zuschnitt und Bohrarbeiten | 2,5 | Std | 58,00 | 145,00").abstand(10);
  b({330, 510}, "Nettobetrag | 392,60");
  b({330, 510}, "MwSt. 19 % | 74,59");
  b({330, 510}, "Rechnungsbetrag | 467,19").abstand(10);
  // The due date is not printed but follows from the invoice date: 17.05.2024 plus 30 days is
  // 16.06.2024, the date expected.
  b(L, "Zahlbar innerhalb 30 Tagen ohne Abzug.");
  b(L, "Bankverbindung: IBAN DE44 4805 0161 0000 1234 56 · USt-IdNr. DE 811 234 567");
  return dokument({a, b});
}

Rohdaten bibliothek() {
  Seite s;
  // Firm, owner, street and town share one line. The expected seller is the first piece alone,
  // without the owner.
  s(L, "Kraft Webdesign · Inh. Lisa Kraft · Gartenstr. 3 · 04109 Leipzig").abstand(6);
  s(L, "Kranich Logistik GmbH");
  s(L, "Am Hafen 3");
  s(L, "20457 Hamburg").abstand(20);
  s({50, 400}, "Rechnung RE-2024-031 | Leipzig, 02.04.2024").abstand(10);
  // There is no column for quantity or unit price, so each item consists of text and amount only.
  // The amounts sum to 619,90, and 19 % of that is 117,78.
  s({50, 450}, "Beschreibung | Betrag");
  s({50, 450}, "Gestaltung Startseite | 480,00 €");
  s({50, 450}, "Anpassung Kontaktformular | 120,00 €");
  s({50, 450}, "Hosting April 2024 | 19,90 €");
  s({50, 450}, "Summe | 619,90 €");
  s({50, 450}, "zzgl. 19 % MwSt. | 117,78 €");
  s({50, 450}, "Gesamtbetrag | 737,68 €").abstand(10);
  s(L, "Steuernummer 231/456/78901 · IBAN DE12 8605 5592 1090 0012 34");
  return dokument({s});
}

// What a bookkeeper checks first, and the items as amount and text.
struct Soll {
  // Numbers and dates are in the form the result holds, not as printed: "2024-03-14", "1850.00".
  // An empty `kaeufer` states that no buyer may be found.
  std::string nummer, datum, verkaeufer, kaeufer;
  std::string netto, steuer, brutto, zahlbetrag;
  // Compared as a whole list, so order and count matter too: a surplus rate fails the test just
  // like a missing one. An empty list stands for a document without VAT.
  std::vector<std::pair<std::string, std::string>> saetze;  // rate, VAT amount
  std::vector<std::pair<std::string, std::string>> positionen;  // description, net amount
  std::string faellig = "";
  bool nurTexte = false;  // the items' amounts are printed with VAT: only their texts are compared
};

struct Art {
  const char* name;
  Rohdaten (*seiten)();
  Soll soll;
};

// A value read differently from the truth must not carry "sicher".
void nichtSicherWennFalsch(const Ergebnis& e, const std::string& pfad, const std::string& ist, const std::string& soll,
                           const char* name) {
  // EXPECT lets the test go on after a wrong value, so the check below can also tell whether the
  // wrong value was passed off as certain.
  EXPECT_EQ(ist, soll) << name << ": " << pfad;
  auto it = e.felder.find(pfad);
  // A path without an entry in `felder` has no status that could claim too much; the comparison
  // above has then already reported the wrong value.
  if (ist != soll && it != e.felder.end()) {
    EXPECT_NE(it->second.guete, "sicher") << name << ": " << pfad;
  }
}

TEST(Arten, GanzerTextpfad) {
  const Art arten[] = {
      {"englische Beschriftung", &englisch,
       {"INV-2024-0871", "2024-03-14", "Brightline Software GmbH", "Kranich Logistik GmbH", "1850.00", "351.50",
        "2201.50", "2201.50", {{"19", "351.50"}},
        {{"Software licence, annual", "1200.00"}, {"Onboarding workshop", "650.00"}}, "2024-04-13"}},
      {"zweispaltige Tabelle einer PDF-Bibliothek", &bibliothek,
       {"RE-2024-031", "2024-04-02", "Kraft Webdesign", "Kranich Logistik GmbH", "619.90", "117.78", "737.68",
        "737.68", {{"19", "117.78"}},
        {{"Gestaltung Startseite", "480.00"}, {"Anpassung Kontaktformular", "120.00"}, {"Hosting April 2024", "19.90"}}}},
      // Gross prices with a tax letter, a VAT table per letter with the rate
      // unsigned, the date beside the time; the head is the seller's. Paid by
      // card at the till: nothing payable.
      {"Kassenbon einer Tankstelle", &kassenbon,
       {"4711", "2024-03-12", "Mineralölhandel Meier e.K.", "", "80.91", "15.11", "96.02", "0.00",
        {{"19", "14.95"}, {"7", "0.16"}},
        {{"Super E10", "67.83"}, {"Autowäsche Premium", "10.84"}, {"Brötchen", "2.24"}}}},
      // No VAT and none invented; dates, codes and factors in columns of
      // their own under a header of no quantity or price; a "Datum" column.
      {"steuerfreie Arztrechnung", &arzt,
       {"2024-0312", "2024-04-05", "Dr. med. Anna Berger", "Peter Schmitt", "25.64", "0.00", "25.64", "25.64", {},
        {{"Beratung, auch telefonisch", "10.72"}, {"Symptombezogene Untersuchung", "10.72"},
         {"Blutentnahme mittels Spritze", "4.20"}},
        "2024-05-05"}},
      // Header fields as a label–value grid right of the address, a discount
      // column empty on most rows, a carry-over between the pages.
      {"Druck einer Warenwirtschaft über zwei Seiten", &erpDruck,
       {"240517", "2024-05-17", "Weber & Söhne Metallbau GmbH", "Kranich Logistik GmbH", "392.60", "74.59", "467.19",
        "467.19", {{"19", "74.59"}},
        {{"Winkelprofil 40x40x4", "102.00"}, {"Flachstahl 50x5", "75.60"}, {"Sechskantschraube M12x40", "70.00"},
         {"Zuschnitt und Bohrarbeiten", "145.00"}}, "2024-06-16"}},
      // Prices with VAT at two rates, a local tax outside VAT with its
      // percentage beside the VAT table's sums, paid by card: nothing payable.
      {"Hotelrechnung", &hotel,
       {"2024-11873", "2024-03-22", "Seeblick Hotelbetriebs GmbH", "Kranich Logistik GmbH", "330.95", "30.40", "361.35",
        "0.00", {{"7", "17.47"}, {"19", "12.93"}},
        {{"Übernachtung Einzelzimmer", ""}, {"Frühstück", ""}, {"Parkplatz", ""}}, "", true}},
  };
  for (const Art& a : arten) {
    const Ergebnis e = Auswerten(a.seiten());
    const rechnung::Daten& d = e.daten;
    nichtSicherWennFalsch(e, "nummer", d.nummer, a.soll.nummer, a.name);
    nichtSicherWennFalsch(e, "datum", d.datum, a.soll.datum, a.name);
    nichtSicherWennFalsch(e, "verkaeufer.name", d.verkaeufer.name, a.soll.verkaeufer, a.name);
    nichtSicherWennFalsch(e, "kaeufer.name", d.kaeufer.name, a.soll.kaeufer, a.name);
    nichtSicherWennFalsch(e, "summen.netto", d.summen.netto, a.soll.netto, a.name);
    nichtSicherWennFalsch(e, "summen.steuer", d.summen.steuer, a.soll.steuer, a.name);
    nichtSicherWennFalsch(e, "summen.brutto", d.summen.brutto, a.soll.brutto, a.name);
    nichtSicherWennFalsch(e, "summen.zahlbetrag", d.summen.zahlbetrag, a.soll.zahlbetrag, a.name);
    // Compared without a look at its status, unlike the fields above. Documents that name no due
    // date expect an empty one.
    EXPECT_EQ(d.zahlung.faellig, a.soll.faellig) << a.name;
    std::vector<std::pair<std::string, std::string>> saetze, positionen;
    for (const auto& s : d.steuern) saetze.emplace_back(s.satz, s.betrag);
    for (const auto& p : d.positionen) positionen.emplace_back(p.beschreibung, p.netto);
    EXPECT_EQ(saetze, a.soll.saetze) << a.name;
    if (a.soll.nurTexte) {
      // The expected pairs of such a document have an empty second half; clearing the amounts read
      // leaves the texts, their order and their number to be compared.
      for (auto& p : positionen) p.second.clear();
    }
    EXPECT_EQ(positionen, a.soll.positionen) << a.name;
  }
}

// An invoice head, the lines given, and the foot.
Rohdaten mitKopf(const std::vector<std::pair<std::vector<double>, std::string_view>>& zeilen) {
  // Fixes seller, buyer, number and date so that the cases differ only in the lines between head
  // and foot. The first of those lines stands at 146, which is 34 points below the address.
  Seite s;
  s(L, "Muster Handels GmbH · Hauptstraße 1 · 10115 Berlin").abstand(10);
  s({50, 350, 450}, "Kranich Logistik GmbH | Rechnung Nr. | 2024-1001");
  s({50, 350, 450}, "Am Hafen 3 | Datum | 22.03.2024");
  s({50, 350, 450}, "20457 Hamburg | Kunden-Nr. | 4711").abstand(20);
  for (const auto& [xs, text] : zeilen) s(xs, text);
  s(L, "USt-IdNr. DE 123 456 788 · IBAN DE89 3704 0044 0532 0130 00");
  return dokument({s});
}

// Amounts as printed beside the euro: a stray character in an item's
// amount, other currencies with their codes and signs, items exempt from
// VAT beside taxed ones. No row is lost, no amount dropped.
TEST(Arten, BetraegeMitStoerzeichenUndFremdwaehrung) {
  // `T` holds the columns of the item table and `S` those of the sums. The amounts of both stand
  // at 500, so the sums continue the table's last column.
  const std::vector<double> T = {50, 300, 380, 500}, S = {350, 500};
  struct Fall {
    const char* name;
    Rohdaten seiten;
    std::string waehrung, netto, steuer, brutto;
    std::vector<std::string> positionen;  // net amounts
    // Each entry is one string, joined by single blanks. Without a reason it still ends in a
    // blank: "S 19 3780.00 718.20 ".
    std::vector<std::string> steuern;     // category, rate, base, VAT, reason
    // Paths count the items from 0. Cases without an entry here make no statement about notes or
    // statuses.
    std::map<std::string, std::string> hinweise;  // status path → the start of its note (and "unsicher")
  };
  // Where a base is not printed, it follows from the tax: 190,00 / 0,19 = 1.000,00 leaves 150,00
  // of a net of 1.150,00 exempt, and 3,50 / 0,07 = 50,00 is the base at 7 %. Printed tax is
  // expected as it stands: 8.1 % of 380.00 would be 30.78, but the page says 30.80 and so does the
  // expectation.
  const Fall faelle[] = {
      {"fremde Zeichen in den Beträgen",
       mitKopf({{T, "Leistung | Menge | Einzelpreis | Betrag"}, {T, "Montage | 1 | 2.533,00 | 2533;00"},
                {T, "Material | 2 | 617,25 | 1.234,5O"}, {T, "Anfahrt | 1 | 12,50 | 12 ,50"}, {S, "Netto | 3.780,00"},
                {S, "MwSt 19 % | 718,20"}, {S, "Gesamt | 4.498,20"}}),
       "EUR", "3780.00", "718.20", "4498.20", {"2533.00", "1234.50", "12.50"},
       {"S 19 3780.00 718.20 "},
       {{"positionen.0", "Gedruckt steht „2533;00“"}, {"positionen.1", "Gedruckt steht „1.234,5O“"},
        {"positionen.2", "Gedruckt steht „12 ,50“"}}},
      {"Schweizer Franken mit Code",
       mitKopf({{T, "Leistung | Menge | Einzelpreis | Betrag"}, {T, "Beratung | 2 | CHF 150.00 | CHF 300.00"},
                {T, "Reise | 1 | CHF 80.00 | CHF 80.00"}, {S, "Total netto | CHF 380.00"}, {S, "MWST 8.1 % | CHF 30.80"},
                {S, "Total | CHF 410.80"}}),
       "CHF", "380.00", "30.80", "410.80", {"300.00", "80.00"}, {"S 8.1 380.00 30.80 "}, {}},
      {"Franken als Fr. und SFr. mit Apostroph",
       mitKopf({{T, "Leistung | Menge | Einzelpreis | Betrag"}, {T, "Beratung | 2 | Fr. 1'500.00 | Fr. 3'000.00"},
                {T, "Reise | 1 | Fr. 80.00 | Fr. 80.00"}, {S, "Zwischentotal | Fr. 3'080.00"},
                {S, "MWST 8.1 % | Fr. 249.50"}, {S, "Total | SFr. 3'329.50"}}),
       "CHF", "3080.00", "249.50", "3329.50", {"3000.00", "80.00"}, {"S 8.1 3080.00 249.50 "}, {}},
      {"Dollar",
       mitKopf({{T, "Description | Qty | Price | Amount"}, {T, "Consulting | 2 | $150.00 | $300.00"},
                {T, "Travel | 1 | $80.00 | $80.00"}, {S, "Subtotal | $380.00"}, {S, "VAT 20 % | $76.00"},
                {S, "Total | $456.00"}}),
       "USD", "380.00", "76.00", "456.00", {"300.00", "80.00"}, {"S 20 380.00 76.00 "}, {}},
      {"durchlaufender Posten neben besteuerter Leistung",
       mitKopf({{T, "Leistung | Menge | Einzelpreis | Betrag"}, {T, "Beratung | 10 | 100,00 | 1.000,00"},
                {T, "Gerichtskosten (durchlaufender Posten) | 1 | 150,00 | 150,00"}, {S, "Nettobetrag | 1.150,00"},
                {S, "19 % USt auf 1.000,00 | 190,00"}, {S, "Rechnungsbetrag | 1.340,00"}}),
       "EUR", "1150.00", "190.00", "1340.00", {"1000.00", "150.00"},
       {"S 19 1000.00 190.00 ", "E 0 150.00 0.00 Durchlaufender Posten"}, {}},
      {"steuerfreie Auslagen mit eigener Zeile unter den Summen",
       mitKopf({{T, "Leistung | Menge | Einzelpreis | Betrag"}, {T, "Beratung | 10 | 100,00 | 1.000,00"},
                {T, "Auslagen Gerichtskosten | 1 | 150,00 | 150,00"}, {S, "Summe netto | 1.150,00"},
                {S, "MwSt 19 % | 190,00"}, {S, "steuerfrei gem. § 4 Nr. 21 UStG | 150,00"},
                {S, "Gesamtbetrag | 1.340,00"}}),
       "EUR", "1150.00", "190.00", "1340.00", {"1000.00", "150.00"},
       {"S 19 1000.00 190.00 ", "E 0 150.00 0.00 steuerfrei gem. § 4 Nr. 21 UStG"}, {}},
      {"eine MwSt-Zeile je Satz ohne Basis",
       mitKopf({{T, "Leistung | Menge | Einzelpreis | Betrag"}, {T, "Beratung | 10 | 100,00 | 1.000,00"},
                {T, "Buch | 1 | 50,00 | 50,00"}, {S, "Nettobetrag | 1.050,00"}, {S, "MwSt 19 % | 190,00"},
                {S, "MwSt 7 % | 3,50"}, {S, "Rechnungsbetrag | 1.243,50"}}),
       "EUR", "1050.00", "193.50", "1243.50", {"1000.00", "50.00"}, {"S 19 1000.00 190.00 ", "S 7 50.00 3.50 "}, {}},
      {"Versand nach der Summe, MwSt-Zeile mit ihrer Basis im Text",
       mitKopf({{T, "Leistung | Menge | Einzelpreis | Betrag"}, {T, "Beratung | 10 | 100,00 | 1.000,00"},
                {T, "Material | 1 | 234,00 | 234,00"}, {S, "Summe | 1.234,00"}, {S, "zzgl. Versandkosten | 10,00"},
                {S, "19 % MwSt. auf 1.244,00 € | 236,36"}, {S, "Gesamt | 1.480,36"}}),
       // The shipping below the sum is read as an item of its own; the VAT line is no allowance.
       "EUR", "1244.00", "236.36", "1480.36", {"1000.00", "234.00", "10.00"}, {"S 19 1244.00 236.36 "}, {}},
  };
  for (const Fall& f : faelle) {
    const Ergebnis e = Auswerten(f.seiten);
    const rechnung::Daten& d = e.daten;
    EXPECT_EQ(d.waehrung, f.waehrung) << f.name;
    EXPECT_EQ(d.summen.netto, f.netto) << f.name;
    EXPECT_EQ(d.summen.steuer, f.steuer) << f.name;
    EXPECT_EQ(d.summen.brutto, f.brutto) << f.name;
    std::vector<std::string> positionen, steuern;
    for (const auto& p : d.positionen) positionen.push_back(p.netto);
    for (const auto& t : d.steuern) {
      // Has to build the string exactly as the expectations write it, including the blank before
      // an empty reason.
      steuern.push_back(t.kategorie + " " + t.satz + " " + t.basis + " " + t.betrag + " " + t.befreiungsgrund);
    }
    EXPECT_EQ(positionen, f.positionen) << f.name;
    EXPECT_EQ(steuern, f.steuern) << f.name;
    // No case expects an allowance or charge, so each one found is a failure and is named with its
    // reason and amount. This catches shipping costs or a VAT line with its base being taken for
    // one.
    for (const auto& n : d.nachlaesse) ADD_FAILURE() << f.name << ": " << n.grund << " " << n.betrag;
    for (const auto& [pfad, hinweis] : f.hinweise) {
      auto it = e.felder.find(pfad);
      // ASSERT instead of EXPECT, because the next lines dereference the iterator. A missing path
      // therefore ends the whole test, and the cases after it are not run.
      ASSERT_NE(it, e.felder.end()) << f.name << ": " << pfad;
      EXPECT_EQ(it->second.guete, "unsicher") << f.name << ": " << pfad;
      // Only the start is compared: the note has to quote the amount as printed, and its further
      // wording may change without breaking the test.
      EXPECT_TRUE(it->second.hinweis.starts_with(hinweis)) << f.name << ": " << it->second.hinweis;
    }
  }
}

}  // namespace
}  // namespace zelto::erkennung

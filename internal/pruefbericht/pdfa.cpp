/*
 * Turns the text report of a PDF/A validator into a sorted list of violated rules with German
 * explanations. pdfaRegeln cuts the report into single assertions, keeps the failed ones and
 * merges them by standard and clause. Only when all examples are gathered does it call
 * pdfaErklaeren for each rule, because the explanation is chosen by searching the rule text
 * together with its examples. That choice runs through a fixed table in order and falls back to a
 * general text naming the area of the standard. The expressions and the table are constant and
 * shared by all calls.
 */
#include <re2/re2.h>

#include <algorithm>
#include <charconv>
#include <map>

#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/pruefbericht.h"
#include "internal/pruefbericht/text.h"

namespace zelto::pruefbericht {

// Start of one assertion in the report. It reaches into the rule's opening bracket so that the
// piece after it begins with the rule's first field, where the expression Zusicherung is anchored.
constexpr std::string_view Trenner = "TestAssertion [ruleId=RuleId [";

namespace {

// Captures the level after "flavour=", so "ValidationResult [flavour=3b" gives "3b".
const RE2 Flavour(R"(ValidationResult \[flavour=([0-9a-zA-Z_]+))");
// The assertion opens with the field naming the standard; its value is kept.
const RE2 Zusicherung(
    R"((?s)^\w+=([^,]+), clause=([^,]+), testNumber=(\d+)\], status=(\w+), message=(.*?), location=Location \[level=([^,]*), context=(.*?)\], locationContext=(.*?), errorMessage=(.*)$)");

// Groups are joined by "and", the words within a group by "or". {{"font"}, {"embedded", "font
// program"}} needs "font" and one of the other two; a text with "font program" meets both groups
// at once.
struct TabZeile {
  // Every alternative of a group must occur ("a|b" is either one).
  std::vector<std::vector<std::string_view>> bedingung;
  // An empty titel marks a row that borrows the texts of the row after it, so such a row must not
  // be the last one and must stay directly before its partner.
  std::string_view titel, warum, loesung;
};

// Plain substring search without word boundaries, in a text that is already lower case; the
// table's words must therefore be lower case too. Stems such as "transparen" cover several
// endings, and the leading blank in " id" keeps "valid" from counting.
bool haelt(const TabZeile& z, const std::string& such) {
  for (const auto& gruppe : z.bedingung)
    if (std::none_of(gruppe.begin(), gruppe.end(),
                     [&](std::string_view w) { return such.find(w) != std::string::npos; }))
      return false;
  return true;
}

// The first row whose condition holds explains the rule. Row 3 has two forms
// and therefore two entries.
const std::vector<TabZeile>& tabelle() {
  // Order decides where several rows hold. "Widths in the embedded font program" meets both the
  // width row and the row for fonts that are not embedded; the width row stands first and gives
  // the right text. A new general row belongs after the specific ones.
  static const std::vector<TabZeile> t = {
      {{{"trailer"}, {" id"}},
       "Datei-Kennung (ID) im PDF fehlt",
       "Jede PDF/A-Datei muss am Dateiende (Trailer) eine eindeutige Datei-ID tragen. Damit lassen sich Datei und "
       "spätere Fassungen eindeutig zuordnen – eine Grundanforderung an archivfähige Dokumente.",
       "Das Programm, das das PDF schreibt, muss beim Speichern eine Datei-ID (/ID) setzen. PDF-Bibliotheken tun das "
       "meist nur im PDF/A-Modus – diesen im Rechnungsprogramm einschalten."},
      {{{"embeddedfiles", "ef key"}},
       "Eingebettete Datei in PDF/A-1 nicht erlaubt",
       "PDF/A-1 verbietet eingebettete Dateien. Eine ZUGFeRD-Rechnung braucht aber die eingebettete XML – deshalb "
       "verlangt ZUGFeRD PDF/A-3, das Anhänge ausdrücklich erlaubt.",
       "Das PDF als PDF/A-3 erzeugen und in den XMP-Metadaten als PDF/A-3 kennzeichnen (pdfaid:part = 3)."},
      {{{"document information dictionary"}}, "", "", ""},
      {{{"info dictionary"}, {"xmp"}},
       "Dokumentinformationen und XMP-Metadaten widersprechen sich",
       "PDF/A verlangt, dass Titel, Autor, Ersteller, Datum usw. im Info-Verzeichnis des PDF und in den "
       "XMP-Metadaten übereinstimmen. Hier fehlen die XMP-Werte oder weichen ab.",
       "Beim Erzeugen beide Stellen gleich befüllen; PDF/A-fähige Bibliotheken gleichen das automatisch ab."},
      {{{"pdf/a identification"}},
       "PDF/A-Kennzeichnung fehlt",
       "Ein PDF/A muss in seinen XMP-Metadaten angeben, welche PDF/A-Stufe es erfüllt (pdfaid:part und "
       "pdfaid:conformance). Ohne diese Angabe gilt die Datei nicht als PDF/A.",
       "PDF/A-Kennzeichnung (für ZUGFeRD: Teil 3, Stufe B oder U) in die XMP-Metadaten schreiben lassen."},
      {{{"metadata stream", "serialization", "xmp"}},
       "XMP-Metadaten fehlerhaft",
       "Die XMP-Metadaten müssen wohlgeformtes XML nach der XMP-Spezifikation (ISO 16684-1) sein. Sind sie es nicht, "
       "kann kein Programm sie lesen – auch nicht die ZUGFeRD-Kennzeichnung darin.",
       "XMP-Metadaten korrekt erzeugen; Sonderzeichen wie & und < müssen maskiert sein (&amp;, &lt;)."},
      {{{"outputintent", "output intent", "devicergb", "devicecmyk", "devicegray"}},
       "Farbprofil (OutputIntent) fehlt",
       "Farben werden geräteabhängig (z. B. DeviceRGB) angegeben, ohne dass ein Farbprofil eingebettet ist. PDF/A "
       "verlangt ein eingebettetes Profil, damit die Darstellung auch in Jahren eindeutig ist.",
       "Ein Farbprofil (meist sRGB) als OutputIntent einbetten – PDF/A-fähige Bibliotheken tun das im PDF/A-Modus "
       "selbst."},
      {{{"cidset", "charset"}},
       "Glyphenliste einer eingebetteten Schrift unvollständig",
       "Die Schrift ist eingebettet. Ihre Beschreibung enthält aber eine Liste der enthaltenen Zeichen (CIDSet bzw. "
       "CharSet), die nicht alle Zeichen des eingebetteten Schriftprogramms nennt. PDF/A verlangt, dass eine solche "
       "Liste vollständig ist – oder dass sie fehlt.",
       "Die Liste beim Erzeugen weglassen oder vollständig schreiben lassen; PDF/A-2 und -3 verlangen sie nicht."},
      {{{"width"}, {"font"}},
       "Zeichenbreiten widersprechen der eingebetteten Schrift",
       "Die Schriftbeschreibung im PDF gibt für Zeichen andere Breiten an als das eingebettete Schriftprogramm. "
       "Betrachter setzen den Text dann unterschiedlich; PDF/A verlangt, dass beide übereinstimmen.",
       "Die Breiten beim Erzeugen aus der eingebetteten Schrift übernehmen lassen (keine Breiten einer anderen "
       "Schrift verwenden)."},
      {{{"font"}, {"embedded", "font program"}},
       "Schrift nicht eingebettet",
       "PDF/A verlangt, dass alle verwendeten Schriften in der Datei enthalten sind. Sonst hängt die Darstellung vom "
       "Rechner des Betrachters ab und kann sich ändern – Zeichen könnten falsch oder gar nicht erscheinen.",
       "Schriften beim Erzeugen einbetten (z. B. eine TrueType-Schrift statt der Standardschriften Helvetica/Times "
       "ohne Einbettung)."},
      {{{"truetype", "encoding", "glyph", "tounicode", "cmap"}},
       "Zeichenkodierung einer Schrift unvollständig",
       "Für jede Schrift muss eindeutig festgelegt sein, welches Zeichen welche Glyphe ist. Sonst lassen sich Texte "
       "nicht zuverlässig darstellen, durchsuchen oder kopieren.",
       "Schrift mit Standardkodierung (WinAnsi) bzw. Unicode-Zuordnung einbetten."},
      {{{"transparen", "smask", "blend"}},
       "Transparenz nicht erlaubt bzw. unvollständig",
       "PDF/A-1 verbietet Transparenz; PDF/A-2/-3 erlauben sie nur mit festgelegtem Farbraum.",
       "Grafiken ohne Transparenz einbetten oder Farbprofil festlegen."},
      {{{"encrypt"}},
       "Verschlüsselung nicht erlaubt",
       "Ein PDF/A darf nicht verschlüsselt oder mit Passwort geschützt sein – sonst ist die langfristige Lesbarkeit "
       "nicht gesichert.",
       "PDF ohne Verschlüsselung und ohne Kennwortschutz erzeugen."},
      {{{"javascript", "action"}},
       "Aktionen oder JavaScript nicht erlaubt",
       "PDF/A verbietet ausführbare Inhalte, weil sie die Darstellung verändern können.",
       "PDF ohne Skripte und Aktionen erzeugen."},
      {{{"afrelationship", "associated file", " af "}},
       "Verknüpfung der Rechnungs-XML fehlt",
       "PDF/A-3 verlangt, dass jede eingebettete Datei über die Liste „AF“ mit dem Dokument verknüpft ist und ihre "
       "Beziehung angibt (AFRelationship, bei ZUGFeRD „Alternative“).",
       "Die XML als „Associated File“ mit AFRelationship einbetten lassen."},
      {{{"mime", "subtype"}},
       "Medientyp der eingebetteten Datei fehlt",
       "PDF/A-3 verlangt für jede eingebettete Datei einen Medientyp (bei der Rechnungs-XML text/xml).",
       "Beim Einbetten den Medientyp angeben."},
      {{{"annotation"}},
       "Anmerkung (Annotation) nicht PDF/A-gerecht",
       "Kommentare, Links und Formularfelder müssen in PDF/A druckbar und mit festem Aussehen gespeichert sein.",
       "Anmerkungen entfernen oder PDF/A-gerecht erzeugen."},
      {{{"header", "%pdf", "binary"}},
       "Dateikopf des PDF nicht normgerecht",
       "PDF/A schreibt einen bestimmten Dateianfang vor (Versionskennung und eine Kommentarzeile mit Binärzeichen).",
       "PDF mit einer PDF/A-fähigen Bibliothek schreiben."},
      {{{"lzw"}},
       "LZW-Komprimierung nicht erlaubt",
       "PDF/A-1 verbietet die LZW-Komprimierung aus lizenzrechtlichen Gründen.",
       "Andere Komprimierung (Flate) verwenden."},
  };
  return t;
}

// Returns a string of its own, so the result may be assigned back to the string that the view was
// taken from.
std::string trim(std::string_view s) { return std::string(text::getrimmt(s)); }

// Keeps empty parts: "6.1." gives "6", "1" and "", and an empty input gives one empty part. The
// loop runs one step past the end to emit the last part. The views point into s, which must
// outlive them.
std::vector<std::string_view> teile(std::string_view s, char c) {
  std::vector<std::string_view> r;
  size_t a = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == c) {
      r.push_back(s.substr(a, i - a));
      a = i + 1;
    }
  return r;
}

// Only a part that is a number from start to end counts. "3a", an empty part and a value too large
// for long all give 0.
long zahl(std::string_view s) {
  long w = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), w);
  return ec == std::errc() && p == s.data() + s.size() ? w : 0;
}

}  // namespace

// Uses the first match in the report and returns it in lower case. An empty result stands both for
// a report without a flavour and for a level that was not recognised.
std::string veraPDFFlavour(std::string_view bericht) {
  std::string f;
  if (!RE2::PartialMatch(re2::StringPiece(bericht.data(), bericht.size()), Flavour, &f)) return "";
  // Flavour 0 is the validator's "none": it recognised no PDF/A level.
  if (f == "0") return "";
  return text::klein(f);
}

// Decodes the five predefined XML entities in a single pass. Replaced text is not read again, so
// "&amp;lt;" becomes "&lt;" and not "<". Numeric references and unknown names stay as written.
std::string entitaeten(std::string_view s) {
  static constexpr std::pair<std::string_view, char> ersatz[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    bool ersetzt = false;
    if (s[i] == '&')
      for (auto [ent, zeichen] : ersatz)
        if (s.substr(i).starts_with(ent)) {
          r.push_back(zeichen);
          i += ent.size();
          ersetzt = true;
          break;
        }
    // Copies a lone '&' like any other character. One of the two branches has to move i forward,
    // or the loop would not end.
    if (!ersetzt) r.push_back(s[i++]);
  }
  return r;
}

// Compares clauses number by number: "6.2.9" comes before "6.2.10", which a string comparison
// would reverse. If all shared parts are equal, the shorter clause comes first, so "6.2" precedes
// "6.2.1". Parts that are not numbers compare as 0.
bool klauselKleiner(std::string_view a, std::string_view b) {
  auto ta = teile(a, '.'), tb = teile(b, '.');
  for (size_t i = 0; i < std::min(ta.size(), tb.size()); ++i) {
    long x = zahl(ta[i]), y = zahl(tb[i]);
    if (x != y) return x < y;
  }
  return ta.size() < tb.size();
}

std::string pdfaBereich(const PDFARegel& r) {
  auto t = teile(r.Klausel, '.');
  if (t.size() < 2) return "Abschnitt " + r.Klausel;
  static const std::map<std::string, std::pair<std::string_view, std::string_view>, std::less<>> namen = {
      {"6.1", {"Dateiaufbau", "Dateiaufbau"}},
      {"6.2", {"Grafik und Farbe", "Grafik, Farbe und Schriften"}},
      {"6.3", {"Schriften", "Anmerkungen"}},
      {"6.4", {"Transparenz", "Formulare"}},
      {"6.5", {"Anmerkungen", "Aktionen"}},
      {"6.6", {"Aktionen", "Metadaten"}},
      {"6.7", {"Metadaten", "Logische Struktur"}},
      {"6.8", {"Logische Struktur", "Eingebettete Dateien"}},
      {"6.9", {"Formulare", "Optionale Inhalte"}}};
  auto it = namen.find(std::string(t[0]) + "." + std::string(t[1]));
  if (it == namen.end()) return "Abschnitt " + r.Klausel;
  // The same number means different areas in part 1 and in the later parts: "6.3" is fonts in
  // 19005-1 and annotations otherwise. A standard without "19005-1" in its name takes the second
  // column.
  const bool teil1 = r.Norm.find("19005-1") != std::string::npos;
  return std::string(teil1 ? it->second.first : it->second.second);
}

// Needs Norm, Klausel, Text and Beispiele filled in beforehand. The examples are searched as well
// because the concrete error message may hold the deciding word that the rule text lacks.
Erklaerung pdfaErklaeren(const PDFARegel& r) {
  std::string such = r.Text;
  for (const auto& b : r.Beispiele) such += " " + b;
  such = text::klein(such);
  Erklaerung e;
  e.Wer = std::string(WerHersteller);
  e.Rechtsgrundlage = {
      r.Norm + ", Abschnitt " + r.Klausel,
      "ZUGFeRD 2.x / Factur-X 1.0: Das PDF einer hybriden E-Rechnung muss PDF/A-3 (ISO 19005-3) erfüllen",
      "Abschn. 14.4 Abs. 3 UStAE: Bei hybriden Rechnungen ist der XML-Teil führend"};
  const auto& t = tabelle();
  // The first row that holds wins and returns at once. Genau is set only here, which tells a
  // specific explanation from the general one below.
  for (size_t i = 0; i < t.size(); ++i) {
    if (!haelt(t[i], such)) continue;
    // The first form of row 3 borrows the texts of its second form.
    const TabZeile& z = t[i].titel.empty() ? t[i + 1] : t[i];
    e.Titel = z.titel;
    e.Warum = z.warum;
    e.Loesung = z.loesung;
    e.Genau = true;
    e.Folge =
        "Die Datei ist kein gültiges PDF/A und damit kein spezifikationsgerechtes ZUGFeRD-PDF. Empfangssysteme und "
        "Archive können sie zurückweisen oder nicht als E-Rechnung erkennen. Steuerlich maßgeblich bleibt der "
        "XML-Teil.";
    return e;
  }
  // No row held: the text names clause and area and refers to the original wording instead of
  // guessing a cause.
  e.Titel = "PDF/A-Regel " + r.Klausel + " verletzt";
  e.Warum = "Die Datei erfüllt eine Anforderung des Archivformats PDF/A nicht (" + pdfaBereich(r) +
            "). Maßgeblich ist der Originaltext der Regel.";
  e.Loesung = "Das PDF mit einem PDF/A-3-fähigen Programm erzeugen.";
  e.Folge = "Die Datei ist kein gültiges PDF/A und damit kein spezifikationsgerechtes ZUGFeRD-PDF.";
  return e;
}

// Gives one entry per pair of standard and clause, in clause order. A report without an assertion
// list gives an empty result.
std::vector<PDFARegel> pdfaRegeln(std::string_view bericht) {
  std::vector<PDFARegel> regeln;
  auto anfang = bericht.find("assertions=[");
  if (anfang == std::string_view::npos) return regeln;
  // The list is cut off before this field because the last group of the expression takes
  // everything up to the end of its piece; the final assertion would otherwise swallow what
  // follows the list. If the field is absent, the rest of the report is used.
  auto ende = bericht.find("isCompliant=", anfang);
  std::string_view rest = bericht.substr(anfang, ende == std::string_view::npos ? std::string_view::npos : ende - anfang);

  // Rules by the standard they belong to (untrimmed, as matched) and clause.
  std::map<std::pair<std::string, std::string>, size_t> index;
  auto pos = rest.find(Trenner);
  while (pos != std::string_view::npos) {
    auto start = pos + Trenner.size();
    auto naechste = rest.find(Trenner, start);
    std::string_view stueck = rest.substr(start, naechste == std::string_view::npos ? std::string_view::npos
                                                                                     : naechste - start);
    // Moved on before the checks below, since both leave the round with continue and would
    // otherwise meet the same piece forever.
    pos = naechste;

    std::string norm, klausel, test, status, meldung, ebene, kontext, ortKontext, fehler;
    // The piece must fit as a whole. One that does not is skipped, and the remaining assertions
    // are still read.
    if (!RE2::FullMatch(re2::StringPiece(stueck.data(), stueck.size()), Zusicherung, &norm, &klausel, &test, &status,
                        &meldung, &ebene, &kontext, &ortKontext, &fehler))
      continue;
    if (status != "failed") continue;

    fehler = trim(fehler);
    // The last field still carries the end of its assertion and the list separator. "x], " is
    // trimmed to "x],", loses the comma and then the bracket, and leaves "x". The comma has to go
    // first because it hides the brackets. Entities are decoded last, on the bare message.
    if (fehler.ends_with(",")) fehler = trim(std::string_view(fehler).substr(0, fehler.size() - 1));
    for (int i = 0; i < 3 && fehler.ends_with("]"); ++i) fehler.pop_back();
    fehler = entitaeten(trim(fehler));

    // regeln.size() is the position a new rule is about to get; for a known key try_emplace keeps
    // the old one. Positions are stored rather than pointers because the vector may move its
    // elements when it grows.
    auto [it, neu] = index.try_emplace({norm, klausel}, regeln.size());
    if (neu) {
      PDFARegel r;
      r.Norm = trim(norm);
      r.Klausel = klausel;
      r.Test = test;
      // The rule text comes from the first failed assertion; later ones of the same clause add
      // only count, test numbers, examples and places.
      r.Text = entitaeten(trim(meldung));
      regeln.push_back(std::move(r));
    }
    PDFARegel& r = regeln[it->second];
    // Counts each failed assertion, including those whose example or place is no longer stored.
    ++r.Anzahl;
    bool bekannt = false;
    // Compares whole list entries rather than searching the string, so test "1" is not taken as
    // known in "12"; the list then becomes "12, 1".
    for (auto n : teile(r.Test, ',')) bekannt = bekannt || text::getrimmt(n) == test;
    if (!bekannt) r.Test += ", " + test;
    // Keeps at most eight different messages, without empty ones. They also feed the search in
    // pdfaErklaeren, so the limit affects which words it can find.
    if (!fehler.empty() && r.Beispiele.size() < 8 &&
        std::find(r.Beispiele.begin(), r.Beispiele.end(), fehler) == r.Beispiele.end())
      r.Beispiele.push_back(fehler);
    // Keeps the first three different contexts as sample places.
    if (auto ort = trim(kontext);
        !ort.empty() && r.Orte.size() < 3 && std::find(r.Orte.begin(), r.Orte.end(), ort) == r.Orte.end())
      r.Orte.push_back(ort);
  }
  // Runs after the loop because examples may be added to a rule up to the last assertion.
  for (auto& r : regeln) r.Erklaerung = pdfaErklaeren(r);
  // Stable, so rules whose clauses compare equal, such as the same clause of two standards, keep
  // the order in which the report first named them.
  std::stable_sort(regeln.begin(), regeln.end(),
                   [](const PDFARegel& a, const PDFARegel& b) { return klauselKleiner(a.Klausel, b.Klausel); });
  return regeln;
}

}  // namespace zelto::pruefbericht

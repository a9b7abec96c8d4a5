/*
 * Reads the properties of a PDF (encryption and rights, origin, scripts, form fields, signatures,
 * redaction marks, attachments) and turns them into findings. eigenschaftenLesen collects
 * everything into one Eigenschaften value and records trouble as notes in it, so a damaged file
 * still yields what could be read. From that value schutzUrsache builds the explanation for an
 * encrypted file and ampelAus the signature status. SignaturAmpel is the short way from raw bytes
 * to that status. pdfDatum and verfahren put dates and encryption parameters into readable form.
 */
#include <re2/re2.h>

#include <ctime>
#include <set>

#include "internal/basis/format.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pruefbericht/erklaerung.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace zelto::pruefbericht {

namespace {

// Matches a reference such as "/Encrypt 12 0 R" in the raw bytes. It is needed when the document
// cannot be opened and its trailer is therefore out of reach.
const RE2 EncryptVerweis(R"(/Encrypt\s+\d+\s+\d+\s+R)");

// Shortens to n characters, not bytes. With n = 2, "äöü" is cut at byte 4, where the third
// character starts, and gives "äö …". A text of exactly n characters comes back unchanged, and the
// mark is not counted in n.
std::string kurz(const std::string& s, size_t n) {
  // Cut at a code point, never inside one.
  size_t punkte = 0, i = 0;
  for (; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character; any other byte begins one and is counted.
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
      if (punkte == n) return s.substr(0, i) + " …";
      ++punkte;
    }
  }
  return s;
}

// Walks the tree of form fields, counts the ordinary ones and adds a Signatur to e for each
// signature field that holds a value.
void felderLesen(QPDF& dok, std::string_view datei, const std::vector<QPDFObjectHandle>& felder, Eigenschaften& e,
                 int tiefe) {
  // The top level is 0, so seven levels are read. The limit also ends the walk when a damaged file
  // lists a field among its own descendants.
  if (tiefe > 6) return;
  for (auto f : felder) {
    if (!f.isDictionary()) continue;
    // Kids are visited before the type is looked at, because a node that only groups others often
    // has no /FT and is skipped below.
    if (auto kids = f.getKey("/Kids"); kids.isArray()) felderLesen(dok, datei, kids.getArrayAsVector(), e, tiefe + 1);
    // The type is read from the field itself and not inherited. The buttons of a radio group that
    // leave /FT to their parent are therefore not counted again.
    auto ft = f.getKey("/FT");
    if (!ft.isName()) continue;
    if (ft.getName() != "/Sig") {
      ++e.Formularfelder;
      continue;
    }
    auto v = f.getKey("/V");
    // A signature field without a value is an empty place for signing and is not listed.
    if (!v.isDictionary()) continue;
    Signatur s;
    s.Name = infoText(v, "/Name");
    s.Zeitpunkt = pdfDatum(infoText(v, "/M"));
    s.Grund = infoText(v, "/Reason");
    s.Ort = infoText(v, "/Location");
    s.Verfahren = pdfwerk::Name(v, "/SubFilter");
    std::vector<int64_t> br;
    if (auto a = v.getKey("/ByteRange"); a.isArray())
      for (auto& z : a.getArrayAsVector())
        if (z.isInteger()) br.push_back(z.getIntValue());
    // /ByteRange holds two pairs of offset and length. With any other number of integers the
    // signature is not checked: Gueltig is not set here, and the entry is still listed.
    if (br.size() == 4) {
      // The signed ranges must start at 0 and end with the file. For [0 100 200 50] the end is
      // 250: true for a file of 250 bytes, false for one of 300, where 50 bytes follow the signed
      // part.
      s.GanzeDatei = br[0] == 0 && br[2] + br[3] == static_cast<int64_t>(datei.size());
      auto c = v.getKey("/Contents");
      // qpdf hands hex and literal strings over decoded alike.
      std::string contents = c.isString() ? c.getStringValue() : "";
      auto p = signatur::Pruefen(datei, br, contents);
      // The signer is kept even when the check fails, so that the report can say whose signature
      // it is.
      if (!p.details.Unterzeichner.empty()) {
        s.Unterzeichner = p.details.Unterzeichner;
        s.Zertifikat = p.details;
      }
      // A check that could not be carried out counts as not valid, and its error text gives the
      // reason.
      if (p.fehler) {
        s.Gueltig = false;
        s.Fehler = p.fehler->Text();
      } else {
        s.Gueltig = p.gueltig;
      }
    }
    e.Signaturen.push_back(std::move(s));
  }
}

}  // namespace

// Turns a PDF date into German notation. "D:20240131120000+01'00'" becomes "31.01.2024 12:00:00
// (UTC+01:00)": the clock time stays as written and the zone is only appended. A text without a
// four-digit year is returned as it came, surrounding blanks included.
std::string pdfDatum(std::string_view roh) {
  std::string t(roh);
  auto a = t.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return t;
  auto b = t.find_last_not_of(" \t\r\n");
  std::string_view s = std::string_view(t).substr(a, b - a + 1);
  size_t i = 0;
  if (i < s.size() && s[i] == 'D') ++i;
  if (i < s.size() && s[i] == ':') ++i;
  // Reads exactly n digits and moves i only on success. After a failure i still points at the
  // character that did not fit, which may be the zone sign.
  auto ziffern = [&](size_t n) -> std::optional<int> {
    if (i + n > s.size()) return std::nullopt;
    int w = 0;
    for (size_t k = 0; k < n; ++k) {
      char c = s[i + k];
      if (c < '0' || c > '9') return std::nullopt;
      w = w * 10 + (c - '0');
    }
    i += n;
    return w;
  };
  auto jahr = ziffern(4);
  if (!jahr) return t;
  // Month, day, hour, minute and second with the values that apply when they are missing. Reading
  // stops at the first missing pair, so "D:2024Z" gives "01.01.2024 00:00:00 UTC".
  int teile[5] = {1, 1, 0, 0, 0};
  for (int& w : teile) {
    auto z = ziffern(2);
    if (!z) break;
    w = *z;
  }
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0, so both are shifted here and shifted back
  // for the output.
  tm.tm_year = *jahr - 1900;
  tm.tm_mon = teile[0] - 1;
  tm.tm_mday = teile[1];
  tm.tm_hour = teile[2];
  tm.tm_min = teile[3];
  tm.tm_sec = teile[4];
  timegm(&tm);  // carries components out of range over (month 13 → January)
  std::string aus = Format("%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                           tm.tm_min, tm.tm_sec);
  if (i < s.size()) {
    char zone = s[i++];
    if (zone == 'Z' || zone == 'z') {
      aus += " UTC";
    } else if (zone == '+' || zone == '-') {
      auto h = ziffern(2);
      // The apostrophe between hours and minutes is optional: +01'00' and +0100 give the same
      // result. Missing parts count as 0.
      if (i < s.size() && s[i] == '\'') ++i;
      auto m = ziffern(2);
      aus += Format(" (UTC%s%02d:%02d)", std::string(1, zone), h.value_or(0), m.value_or(0));
    }
  }
  return aus;
}

// Names the method from the /V, /R and key length of the encryption dictionary. The order counts:
// V4/R4 must be caught before the length test, which would call it RC4-128 although that version
// may also use AES. Combinations not listed are shown raw, for example "V3/R0".
std::string verfahren(int v, int r, int laenge) {
  if (v >= 5 || r >= 6) return "AES-256";
  if (v == 4 && r == 4) return "AES-128 oder RC4-128";
  if (laenge >= 128 || r == 3) return "RC4-128";
  if (v == 1 || r == 2) return "RC4-40";
  return Format("V%d/R%d", v, r);
}

// The names of the embedded files whose content decodes, each once. Only
// their size is taken (a stream that the check decoded before is not decoded
// again); a file beyond the decode cap or the document's budget is named in
// a note instead.
static void anhangNamen(std::string_view pdf, pdfwerk::Entpacker* entpacker, Eigenschaften& e) {
  pdfwerk::Entpacker eigener;
  // Uses the caller's unpacker when there is one, so that its results and its budget carry over;
  // the local one serves a call without it.
  pdfwerk::Entpacker& ent = entpacker ? *entpacker : eigener;
  auto funde = anhangStroeme(pdf);
  std::set<std::string> lesbar, zuGross;
  for (const auto& [name, strom] : funde.Stroeme) {
    // Several streams can share a name. One that decodes is enough, so if the first "a.xml" is too
    // large and the second readable, the name is listed and no note is written.
    if (lesbar.contains(name)) continue;
    auto g = ent.Groesse(strom);
    if (g) lesbar.insert(name);
    else if (g.error().Ist(pdfwerk::ErrZuGross)) zuGross.insert(name);
  }
  // The set has sorted the names, so the list does not depend on their order in the file.
  e.Anhaenge.assign(lesbar.begin(), lesbar.end());
  for (const auto& name : zuGross)
    if (!lesbar.contains(name))
      e.Hinweise.push_back(Format("Der Anhang „%s“ ist entpackt zu groß und wurde nicht gelesen.", name));
}

// Opens the document and fills in the properties step by step. It reports failure through notes in
// the result, so callers get a value in every case they can use without checking for an error.
Eigenschaften eigenschaftenLesen(std::string_view pdf, pdfwerk::Entpacker* entpacker) {
  Eigenschaften e;
  auto dok = pdfwerk::Lesen(pdf, entpacker);
  if (!dok) {
    if (dok.error().Ist(pdfwerk::ErrZuGross)) {
      e.Hinweise.push_back("Die Datei enthält Daten, die entpackt zu groß sind, und wurde nicht gelesen (" +
                           kurz(dok.error().Text(), 160) + ").");
    } else if (RE2::PartialMatch(re2::StringPiece(pdf.data(), pdf.size()), EncryptVerweis)) {
      // The document did not open but refers to an encryption dictionary, so it is taken to need a
      // password. All rights are set to false, as nothing can be done with it before it is opened.
      e.Verschluesselt = e.PasswortOeffnen = true;
      e.Drucken = e.Kopieren = e.Bearbeiten = e.Kommentieren = e.Formulare = false;
      e.Hinweise.push_back(
          "Die Datei lässt sich ohne Kennwort nicht öffnen; Inhalt und Rechnungs-XML sind nicht auslesbar.");
    } else {
      e.Hinweise.push_back("Die Dateistruktur ist nicht vollständig lesbar: " + kurz(dok.error().Text(), 160));
    }
    return e;
  }
  // Refers to the object held by dok, which therefore has to live to the end of the function.
  QPDF& q = **dok;
  try {
    const auto seiten = q.getAllPages();
    e.Seiten = static_cast<int>(seiten.size());

    auto trailer = q.getTrailer();
    int r = 0, p = 0, v = 0;
    QPDF::encryption_method_e strom{}, text{}, datei{};
    bool parameter = q.isEncrypted(r, p, v, strom, text, datei);
    // The trailer entry alone is enough to count as encrypted. Method and rights are filled in
    // only when the parameters could be read.
    if (parameter || trailer.hasKey("/Encrypt")) e.Verschluesselt = true;
    if (parameter) {
      e.Verfahren = verfahren(v, r, static_cast<int>(pdfwerk::Ganzzahl(trailer.getKey("/Encrypt"), "/Length")));
      // The rights are a signed 32-bit number with one bit per permission. For -44, which is
      // 0xFFFFFFD4, bits 4 and 16 are set and 8 and 32 are not: printing and copying are allowed,
      // editing and commenting are not.
      const auto bits = static_cast<uint32_t>(p);
      e.Drucken = bits & 4;
      e.Bearbeiten = bits & 8;
      e.Kopieren = bits & 16;
      e.Kommentieren = bits & 32;
      // Two bits grant form filling, the one for comments and one of its own. With -44 the bit 256
      // is set, so forms may be filled although commenting is barred.
      e.Formulare = (bits & 32) || (bits & 256);
    }

    if (auto info = trailer.getKey("/Info"); info.isDictionary()) {
      auto& c = e.Ersteller;
      c.Programm = infoText(info, "/Creator");
      c.Bibliothek = infoText(info, "/Producer");
      c.Autor = infoText(info, "/Author");
      c.Titel = infoText(info, "/Title");
      c.Betreff = infoText(info, "/Subject");
      c.Stichworte = infoText(info, "/Keywords");
      c.Erstellt = pdfDatum(infoText(info, "/CreationDate"));
      c.Geaendert = pdfDatum(infoText(info, "/ModDate"));
    }

    auto katalog = q.getRoot();
    if (!katalog.isDictionary()) return e;

    auto namen = katalog.getKey("/Names");
    auto oeffnen = katalog.getKey("/OpenAction");
    // Looks in the document structure and in the raw bytes. The structure also reaches objects
    // stored compressed, while the byte search finds scripts attached elsewhere than in the
    // catalog, such as to a field or page.
    e.JavaScript = (namen.isDictionary() && namen.hasKey("/JavaScript")) ||
                   (oeffnen.isDictionary() && pdfwerk::Name(oeffnen, "/S") == "JavaScript") ||
                   pdf.find("/JavaScript") != std::string_view::npos || pdf.find("/JS ") != std::string_view::npos ||
                   pdf.find("/JS(") != std::string_view::npos;

    auto form = katalog.getKey("/AcroForm");
    if (form.isDictionary())
      if (auto felder = form.getKey("/Fields"); felder.isArray()) felderLesen(q, pdf, felder.getArrayAsVector(), e, 0);

    for (auto seite : seiten) {
      try {
        auto annots = seite.getKey("/Annots");
        if (!annots.isArray()) continue;
        for (auto& a : annots.getArrayAsVector()) {
          // Caught for each annotation, so that a broken one costs only itself and the rest of the
          // page is still counted.
          try {
            if (a.isDictionary() && pdfwerk::Name(a, "/Subtype") == "Redact") ++e.Schwaerzungen;
          } catch (const std::exception&) {
          }
        }
      } catch (const std::exception&) {
        // A page that cannot be read is skipped.
      }
    }
  } catch (const std::exception& ex) {
    // What was filled in before the exception stays in e. The attachments below are read from the
    // raw bytes and are still tried.
    e.Hinweise.push_back(Format("Die Dateistruktur ist fehlerhaft und nur teilweise auswertbar (%v).", ex.what()));
  }

  anhangNamen(pdf, entpacker, e);
  return e;
}

// Builds the finding for an encrypted file, nullopt for any other. The first sentence depends on
// the file, the explanation below is fixed text.
std::optional<Ursache> schutzUrsache(const Eigenschaften& e) {
  if (!e.Verschluesselt) return std::nullopt;
  std::string befund = "Das PDF ist verschlüsselt";
  if (!e.Verfahren.empty()) befund += " (" + e.Verfahren + ")";
  if (e.PasswortOeffnen) {
    befund += " und nur mit Kennwort zu öffnen.";
  } else {
    befund += "; zum Öffnen ist kein Kennwort nötig";
    // Collects the barred actions. With AES-256 and copying and editing barred, the text ends in
    // "(AES-256); zum Öffnen ist kein Kennwort nötig, gesperrt sind: Kopieren, Bearbeiten."
    std::string gesperrt;
    for (auto [erlaubt, wort] : {std::pair{e.Drucken, "Drucken"}, std::pair{e.Kopieren, "Kopieren"},
                                 std::pair{e.Bearbeiten, "Bearbeiten"}, std::pair{e.Kommentieren, "Kommentieren"}})
      if (!erlaubt) gesperrt += (gesperrt.empty() ? "" : ", ") + std::string(wort);
    if (!gesperrt.empty()) befund += ", gesperrt sind: " + gesperrt;
    befund += ".";
  }
  Ursache u;
  u.Schwere = "fehler";
  u.Titel = "PDF ist verschlüsselt bzw. kennwortgeschützt";
  u.Befund = std::move(befund);
  auto& k = u.Erklaerung;
  k.Titel = "Verschlüsselung in PDF/A und ZUGFeRD nicht erlaubt";
  k.Genau = true;
  k.Wer = std::string(WerHersteller);
  k.Warum =
      "PDF/A verbietet jede Verschlüsselung – auch einen Rechteschutz gegen Kopieren oder Bearbeiten ohne Kennwort "
      "zum Öffnen. Eine archivierte Rechnung muss über die gesamte Aufbewahrungsfrist ohne Kennwort lesbar und "
      "maschinell auswertbar sein (GoBD: Lesbarkeit und maschinelle Auswertbarkeit). Empfangssysteme können die XML "
      "aus verschlüsselten Dateien oft nicht auslesen.";
  k.Loesung =
      "Die Rechnung ohne Verschlüsselung und ohne Kennwort erzeugen. Schutz vor unbemerkter Änderung bietet "
      "stattdessen eine digitale Signatur – sie ist mit PDF/A vereinbar.";
  k.Rechtsgrundlage = {
      "ISO 19005-3 (PDF/A-3), Abschnitt 6.1.3: Der Trailer darf keinen Encrypt-Eintrag enthalten",
      "ZUGFeRD 2.x / Factur-X 1.0: Das PDF einer hybriden E-Rechnung muss PDF/A-3 (ISO 19005-3) erfüllen",
      "GoBD: Lesbarkeit und maschinelle Auswertbarkeit während der Aufbewahrungsfrist (§ 147 Abs. 2 AO)"};
  k.Folge =
      "Kein gültiges PDF/A-3 und damit kein spezifikationsgerechtes ZUGFeRD-PDF. Bei Kennwort zum Öffnen ist die "
      "E-Rechnung für den Empfänger ohne Kennwort nicht verarbeitbar.";
  return u;
}

// Starts from valid and lets each signature only worsen the status, so one bad signature decides
// for the whole file.
Ampel ampelAus(const Eigenschaften& e) {
  Ampel a;
  a.PDF = true;
  a.Signaturen = e.Signaturen;
  if (e.Signaturen.empty()) {
    a.Status = "keine";
    a.Text = "Keine digitale Signatur.";
    return a;
  }
  a.Status = "gueltig";
  a.Text = "Digitale Signatur in Ordnung: Die Datei wurde seit dem Signieren nicht verändert.";
  for (const auto& s : e.Signaturen) {
    // Gueltig is optional: only a result of false counts here, while a signature without a result
    // is judged by its coverage alone.
    if (s.Gueltig && !*s.Gueltig) {
      a.Status = "ungueltig";
      a.Text = "Signatur ungültig: Die Datei wurde nach dem Signieren verändert oder die Signatur ist beschädigt.";
    } else if (!s.GanzeDatei && a.Status != "ungueltig") {
      a.Status = "ungueltig";
      a.Text = "Die Signatur deckt nicht die ganze Datei ab: Nach dem Signieren wurde etwas angefügt oder geändert.";
    }
  }
  return a;
}

Ampel SignaturAmpel(std::string_view bytes) {
  // The marker has to stand at the very first byte. Anything else is answered here without
  // parsing, with the status "keine" that an unsigned PDF gets too, but with a text of its own.
  if (bytes.size() < 4 || !bytes.starts_with("%PDF")) {
    Ampel a;
    a.Status = "keine";
    a.Text = "Keine PDF-Datei – nicht signierbar.";
    return a;
  }
  return ampelAus(eigenschaftenLesen(bytes));
}

}  // namespace zelto::pruefbericht

/*
 * Turns a finished Bericht into one indented XML document, held as a string. XML() walks the
 * report in a fixed order and hands nested parts to the schreiben overloads, which all append to
 * the same Schreiber. The Schreiber keeps the text so far and a stack of open elements, so each
 * auf needs its matching zu before the parent goes on. Values pass through zeichenGueltig and
 * maskiert on the way out; only the raw report skips the masking and goes into CDATA. Element
 * order, attribute order and blanks are all part of the output, so changing them changes the
 * golden files.
 */
#include <string>
#include <utility>
#include <vector>

#include "internal/basis/utf8.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace zelto::pruefbericht {

namespace {

// Characters XML 1.0 does not allow (and invalid UTF-8 bytes) become U+FFFD.
std::string zeichenGueltig(std::string_view roh) {
  // The loop below reads the length from the first byte and then takes the following bytes
  // unchecked, so it relies on this call for complete sequences.
  const std::string s = GueltigesUtf8(roh);
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // Keeps the payload bits of the first byte, then adds six bits per following byte. For "ü",
    // bytes C3 BC, n is 2, cp starts at 3 and becomes 3 * 64 + 0x3C = 0xFC.
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    // Leaves out the control characters other than tab, line feed and carriage return, the
    // surrogates D800 to DFFF, and FFFE and FFFF. No upper limit is tested because valid UTF-8
    // ends at 10FFFF.
    const bool erlaubt = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                         (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
    if (erlaubt)
      r.append(s, i, n);
    else
      r += "\xEF\xBF\xBD";
    i += n;
  }
  return r;
}

// Serves text and attribute values alike. Tab, line feed and carriage return become character
// references, since a parser would otherwise turn them into blanks in attributes and a carriage
// return into a line feed in text. Going byte by byte is fine for UTF-8: the bytes of longer
// characters are all 0x80 or above and match no case.
std::string maskiert(std::string_view roh) {
  std::string r;
  for (char c : zeichenGueltig(roh)) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&#34;"; break;
      case '\'': r += "&#39;"; break;
      case '\t': r += "&#x9;"; break;
      case '\n': r += "&#xA;"; break;
      case '\r': r += "&#xD;"; break;
      default: r += c;
    }
  }
  return r;
}

using Attribute = std::vector<std::pair<std::string_view, std::string>>;

std::string wahr(bool b) { return b ? "true" : "false"; }

// Writes elements with two blanks per level: an element with children has its
// start and end tag on lines of their own, any other element stays on one
// line. A start tag waits until it is known whether children follow.
class Schreiber {
 public:
  Schreiber() { aus_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"; }

  // Only attribute values are masked. Element and attribute names are written as given, so they
  // must be valid XML names.
  void auf(std::string_view name, const Attribute& attribute = {}) {
    // Has to come before the indentation, because it ends the parent's line if this is its first
    // child.
    kindBeginnt();
    einruecken();
    aus_ += '<';
    aus_ += name;
    for (const auto& [n, w] : attribute) {
      aus_ += ' ';
      aus_ += n;
      aus_ += "=\"" + maskiert(w) + '"';
    }
    aus_ += '>';
    // Pushed last, so that the indentation above counted only the ancestors; the root therefore
    // starts at column zero.
    offen_.push_back({std::string(name), false});
  }
  // Needs an open element. The entry is moved out before the pop, since the name is still used
  // afterwards, and the pop comes before the indentation so that the end tag lines up with its
  // start tag.
  void zu() {
    auto [name, kinder] = std::move(offen_.back());
    offen_.pop_back();
    if (kinder) einruecken();
    aus_ += "</" + name + ">\n";
  }
  // Appending the text directly leaves the child flag unset, so zu puts the end tag on the same
  // line. An element thus holds either text or children, not both.
  void feld(std::string_view name, std::string_view text, const Attribute& attribute = {}) {
    auf(name, attribute);
    aus_ += maskiert(text);
    zu();
  }
  // Leaves the element out when the text is empty, while feld would write an empty one. Which of
  // the two is called decides whether a reader can count on the element being there.
  void feldWenn(std::string_view name, std::string_view text) {
    if (!text.empty()) feld(name, text);
  }
  void cdata(std::string_view name, std::string_view roh) {
    auf(name);
    // a "]]>" inside ends one section after "]]" and opens the next before ">"
    const std::string s = zeichenGueltig(roh);
    aus_ += "<![CDATA[";
    for (size_t i = 0;;) {
      const size_t p = s.find("]]>", i);
      if (p == std::string::npos) {
        aus_.append(s, i);
        break;
      }
      // Copies up to the mark, then writes the mark in two halves. For "a ]]> b", p is 2, "a " is
      // copied, and i moves to 5, behind the whole mark, so nothing is written twice.
      aus_.append(s, i, p - i);
      aus_ += "]]]]><![CDATA[>";
      i = p + 3;
    }
    aus_ += "]]>";
    zu();
  }
  // Moves the text out, so it is the last call on a writer, after the root has been closed.
  std::string fertig() { return std::move(aus_); }

 private:
  // Only the first child ends the start tag's line; the flag stops later ones from adding blank
  // lines. For the root nothing is open, and the XML declaration has already ended its line.
  void kindBeginnt() {
    if (!offen_.empty() && !offen_.back().second) {
      offen_.back().second = true;
      aus_ += '\n';
    }
  }
  void einruecken() { aus_.append(2 * offen_.size(), ' '); }

  std::string aus_;
  // Open elements from the root inwards, each with its name and whether a child has been written.
  // The size gives the indentation depth.
  std::vector<std::pair<std::string, bool>> offen_;
};

void schreiben(Schreiber& w, const Erklaerung& e) {
  Attribute a;
  if (!e.Kategorie.empty()) a.emplace_back("kategorie", e.Kategorie);
  w.auf("Erklaerung", a);
  w.feld("Titel", e.Titel);
  w.feld("Warum", e.Warum);
  w.feld("Loesung", e.Loesung);
  w.feld("Wer", e.Wer);
  w.feld("Genau", wahr(e.Genau));
  w.feldWenn("Pflichtangabe", e.Pflichtangabe);
  if (!e.Rechtsgrundlage.empty()) {
    w.auf("Rechtsgrundlagen");
    for (const auto& g : e.Rechtsgrundlage) w.feld("Grundlage", g);
    w.zu();
  }
  w.feldWenn("Folge", e.Folge);
  w.zu();
}

// The caller names the element, because a message already uses Fundstelle for the plain location
// text and needs another name for this structured form.
void schreiben(Schreiber& w, std::string_view element, const Fundstelle& f) {
  Attribute a;
  if (!f.Datei.empty()) a.emplace_back("datei", f.Datei);
  if (!f.BT.empty()) a.emplace_back("bt", f.BT);
  if (f.Zeile) a.emplace_back("zeile", std::to_string(f.Zeile));
  if (f.Spalte) a.emplace_back("spalte", std::to_string(f.Spalte));
  w.auf(element, a);
  w.feldWenn("Pfad", f.Pfad);
  w.feldWenn("Element", f.Element);
  // Tests whether a value is set, not whether it is empty: an empty value that was found is a
  // finding of its own and gives an empty element.
  if (f.Wert) w.feld("GefundenerWert", *f.Wert);
  if (!f.Ausschnitt.empty()) {
    w.auf("Ausschnitt");
    for (const auto& z : f.Ausschnitt) {
      Attribute za{{"nr", std::to_string(z.Nr)}};
      if (z.Treffer) za.emplace_back("treffer", "true");
      w.feld("Zeile", z.Text, za);
    }
    w.zu();
  }
  w.zu();
}

// The attributes are collected step by step because code and anzahl may be missing; the others
// keep their places around them.
void schreiben(Schreiber& w, const Punkt& p) {
  Attribute a{{"schwere", p.Schwere}};
  if (!p.Code.empty()) a.emplace_back("code", p.Code);
  a.emplace_back("bereich", p.Bereich);
  if (p.Anzahl) a.emplace_back("anzahl", std::to_string(p.Anzahl));
  w.auf("Meldung", a);
  w.feldWenn("Regelwerk", p.Regelwerk);
  w.feld("Originaltext", p.Text);
  w.feldWenn("Fundstelle", p.Ort);
  if (!p.Betrifft.empty()) {
    w.auf("Betrifft");
    for (const auto& b : p.Betrifft) w.feld("Angabe", b);
    w.zu();
  }
  if (p.Fundstelle) schreiben(w, "FundstelleLesbar", *p.Fundstelle);
  w.feldWenn("Erwartet", p.Erwartet);
  if (!p.Vorschlag.empty()) {
    w.auf("Vorschlaege");
    for (const auto& v : p.Vorschlag) w.feld("Wert", v);
    w.zu();
  }
  // Written without a condition, so even a message with an empty explanation has the Erklaerung
  // element with its fixed fields.
  schreiben(w, p.Erklaerung);
  w.zu();
}

// Keeps three states apart: true, false, and not determined, which leaves the element out. Writing
// "false" for an unset value would claim a result nobody found.
void optionalBool(Schreiber& w, std::string_view name, const std::optional<bool>& b) {
  if (b) w.feld(name, wahr(*b));
}

void schreiben(Schreiber& w, const Formate& f) {
  w.auf("FormateUndVersionen");
  w.feldWenn("PDFVersion", f.PDFVersion);
  w.feldWenn("PDFKopf", f.PDFKopf);
  w.feldWenn("PDFAAngabe", f.PDFAAngabe);
  w.feldWenn("PDFAGeprueft", f.PDFAGeprueft);
  optionalBool(w, "PDFAErfuellt", f.PDFAErfuellt);
  optionalBool(w, "PDFAPasst", f.PDFAPasst);
  w.feldWenn("Syntax", f.Syntax);
  w.feldWenn("Spezifikation", f.Spezifikation);
  w.feldWenn("ProfilXML", f.ProfilXML);
  w.feldWenn("ProfilXMP", f.ProfilXMP);
  optionalBool(w, "ProfilPasst", f.ProfilPasst);
  w.feldWenn("FxVersion", f.FxVersion);
  w.feldWenn("FxNamensraum", f.FxNamensraum);
  w.feldWenn("XMLDatei", f.XMLDatei);
  optionalBool(w, "ProfilZulaessig", f.ProfilZulaessig);
  const auto& r = f.Regelstand;
  // Opened even if no version is known; without children it then stays on one line as an empty
  // element.
  w.auf("Regelstand");
  w.feldWenn("Mustang", r.Mustang);
  w.feldWenn("EN16931", r.EN16931);
  w.feldWenn("XRechnung", r.XRechnung);
  w.feldWenn("ZUGFeRD", r.ZUGFeRD);
  w.feldWenn("VeraPDF", r.VeraPDF);
  w.zu();
  w.zu();
}

void schreiben(Schreiber& w, const Signatur& s) {
  w.auf("Signatur");
  w.feldWenn("Name", s.Name);
  w.feldWenn("Zeitpunkt", s.Zeitpunkt);
  w.feldWenn("Grund", s.Grund);
  w.feldWenn("Ort", s.Ort);
  w.feldWenn("Verfahren", s.Verfahren);
  w.feld("GanzeDatei", wahr(s.GanzeDatei));
  w.feldWenn("Unterzeichner", s.Unterzeichner);
  optionalBool(w, "Gueltig", s.Gueltig);
  // The certificate block appears only if there is one.
  if (const auto& z = s.Zertifikat) {
    w.auf("Zertifikat");
    w.feldWenn("Unterzeichner", z->Unterzeichner);
    w.feldWenn("Organisation", z->Organisation);
    w.feldWenn("Aussteller", z->Aussteller);
    w.feldWenn("GueltigAb", z->GueltigAb);
    w.feldWenn("GueltigBis", z->GueltigBis);
    w.feldWenn("Fingerabdruck", z->Fingerabdruck);
    // Written only when true, unlike GanzeDatei above, so a missing element here means false.
    if (z->SelbstAusgestellt) w.feld("SelbstAusgestellt", "true");
    w.feldWenn("Algorithmus", z->Algorithmus);
    w.zu();
  }
  w.feldWenn("Fehler", s.Fehler);
  w.zu();
}

void schreiben(Schreiber& w, const Eigenschaften& e) {
  w.auf("Dateieigenschaften");
  // A page count of zero is left out, whereas the counts of Schwaerzungen and Formularfelder below
  // are written even as 0.
  if (e.Seiten) w.feld("Seiten", std::to_string(e.Seiten));
  w.feld("Verschluesselt", wahr(e.Verschluesselt));
  w.feldWenn("Verfahren", e.Verfahren);
  w.feld("PasswortOeffnen", wahr(e.PasswortOeffnen));
  w.feld("Drucken", wahr(e.Drucken));
  w.feld("Kopieren", wahr(e.Kopieren));
  w.feld("Bearbeiten", wahr(e.Bearbeiten));
  w.feld("Kommentieren", wahr(e.Kommentieren));
  w.feld("FormulareAusfuellen", wahr(e.Formulare));
  w.feld("Schwaerzungen", std::to_string(e.Schwaerzungen));
  // This list and Anhaenge are written even when empty, so a reader sees that there are none;
  // Hinweise appears only with content.
  w.auf("Signaturen");
  for (const auto& s : e.Signaturen) schreiben(w, s);
  w.zu();
  w.feld("JavaScript", wahr(e.JavaScript));
  w.feld("Formularfelder", std::to_string(e.Formularfelder));
  w.auf("Anhaenge");
  for (const auto& a : e.Anhaenge) w.feld("Anhang", a);
  w.zu();
  const auto& c = e.Ersteller;
  w.auf("Ersteller");
  w.feldWenn("Programm", c.Programm);
  w.feldWenn("Bibliothek", c.Bibliothek);
  w.feldWenn("Autor", c.Autor);
  w.feldWenn("Titel", c.Titel);
  w.feldWenn("Betreff", c.Betreff);
  w.feldWenn("Stichworte", c.Stichworte);
  w.feldWenn("Erstellt", c.Erstellt);
  w.feldWenn("Geaendert", c.Geaendert);
  w.zu();
  if (!e.Hinweise.empty()) {
    w.auf("Hinweise");
    for (const auto& h : e.Hinweise) w.feld("Hinweis", h);
    w.zu();
  }
  w.zu();
}

void schreiben(Schreiber& w, const PDFInfo& p) {
  w.auf("PDF-Angaben");
  w.feldWenn("Erzeuger", p.Erzeuger);
  w.feldWenn("Produzent", p.Produzent);
  w.feldWenn("PDFAKennung", p.PDFAKennung);
  // The element name differs from the field name here; readers of the XML depend on the element
  // name.
  w.feldWenn("FxDokumentart", p.FxDateityp);
  w.feldWenn("FxDateiname", p.FxDateiname);
  w.feldWenn("FxVersion", p.FxVersion);
  w.feldWenn("FxProfil", p.FxProfil);
  w.feld("XMPLesbar", wahr(p.XMPLesbar));
  w.feld("XMPVorhanden", wahr(p.XMPVorhanden));
  w.feldWenn("AFBeziehung", p.AFBeziehung);
  w.feldWenn("PDFVersion", p.PDFVersion);
  w.feldWenn("PDFKopf", p.PDFKopf);
  w.feldWenn("FxNamensraum", p.FxNamensraum);
  w.zu();
}

void schreiben(Schreiber& w, const PDFARegel& r) {
  // The number of hits is given separately from the lists below, which hold whatever examples and
  // places the rule carries and need not match it in length.
  w.auf("Regel", {{"norm", r.Norm}, {"klausel", r.Klausel}, {"test", r.Test}, {"anzahl", std::to_string(r.Anzahl)}});
  w.feld("Regeltext", r.Text);
  w.auf("Befunde");
  for (const auto& b : r.Beispiele) w.feld("Befund", b);
  w.zu();
  w.auf("Orte");
  for (const auto& o : r.Orte) w.feld("Ort", o);
  w.zu();
  schreiben(w, r.Erklaerung);
  w.feldWenn("Folgefehler", r.Folgefehler);
  w.zu();
}

// An unknown status gives empty text; the status attribute beside it still shows the value as it
// was.
std::string statusText(std::string_view status) {
  if (status == "gueltig") return "Gültig";
  if (status == "ungueltig") return "Nicht gültig";
  if (status == "fehlgeschlagen") return "Prüfung technisch fehlgeschlagen";
  return {};
}

}  // namespace

// Writes the whole report from the root down. Sections whose data may be absent are guarded one by
// one, the others appear even when their fields are empty.
Ergebnis<std::string> XML(std::string_view programm, const Bericht& b) {
  Schreiber w;
  w.auf("Zelto-Pruefbericht", {{"version", "1"}});
  w.feld("Programm", programm);
  w.feld("Zeitpunkt", b.Zeitpunkt);
  w.auf("Datei");
  w.feld("Name", b.Datei);
  w.feld("Art", b.Dateiart);
  w.feld("Groesse", std::to_string(b.Groesse));
  w.feld("SHA256", b.SHA256);
  w.zu();

  Attribute erg{{"status", b.Status}};
  if (!b.Engine.empty()) erg.emplace_back("pruefprogramm", b.Engine);
  // Counts list entries, not occurrences: a message with Anzahl 5 adds one here and shows the 5 in
  // its own attribute.
  erg.emplace_back("fehler", std::to_string(b.Fehler.size()));
  erg.emplace_back("warnungen", std::to_string(b.Warnungen.size()));
  erg.emplace_back("hinweise", std::to_string(b.Infos.size()));
  erg.emplace_back("regelnGeprueft", std::to_string(b.RegelnGeprueft));
  erg.emplace_back("regelnVerletzt", std::to_string(b.RegelnVerletzt));
  w.feld("Ergebnis", statusText(b.Status), erg);
  // The top line as screen and print show it.
  if (!b.Teilergebnisse.empty()) {
    w.auf("Teilergebnisse");
    for (const auto& t : b.Teilergebnisse) w.feld("Teilergebnis", t.Text, {{"stufe", t.Stufe}});
    w.zu();
  }

  const auto& d = b.Dokument;
  w.auf("Dokument");
  w.feld("Syntax", d.Syntax);
  w.feld("Profil", d.Profil);
  w.feld("ProfilName", d.ProfilName);
  w.feld("Verkaeufer", d.Verkaeufer);
  w.feld("Ort", d.Ort);
  w.feld("Kaeufer", d.Kaeufer);
  w.feld("Nummer", d.Nummer);
  w.feld("Datum", d.Datum);
  w.feld("Betrag", d.Betrag);
  w.feld("Waehrung", d.Waehrung);
  w.feld("Art", d.Art);
  w.zu();

  // Also written when no PDF/A check ran but the attachment was found missing, since OhneAnhang is
  // reported in this section.
  if (b.PDFA.Geprueft || b.PDFA.OhneAnhang) {
    const auto& p = b.PDFA;
    w.auf("PDF-Container");
    w.feld("Geprueft", wahr(p.Geprueft));
    w.feld("Version", p.Version);
    w.feld("Gueltig", wahr(p.Gueltig));
    w.feld("Abweichung", std::to_string(p.Abweichung));
    w.feld("Regeln", std::to_string(p.Regeln));
    w.feld("XMLAnhang", p.XMLAnhang);
    w.feld("OhneAnhang", wahr(p.OhneAnhang));
    w.zu();
  }

  const auto& v = b.Bewertung;
  w.auf("Bewertung", {{"stufe", v.Stufe}});
  w.feld("Einstufung", v.Einstufung);
  w.feld("Text", v.Text);
  w.auf("Gruende");
  for (const auto& g : v.Gruende) w.feld("Grund", g);
  w.zu();
  w.auf("Empfehlungen");
  // Both kinds share one parent and are told apart by element name, those for the issuer first.
  for (const auto& a : v.Aussteller) w.feld("Aussteller", a);
  for (const auto& e : v.Empfaenger) w.feld("Empfaenger", e);
  w.zu();
  w.auf("Quellen");
  for (const auto& q : v.Quellen) w.feld("Quelle", q);
  w.zu();
  w.feld("Haftungshinweis", v.Hinweis);
  w.zu();

  w.auf("Pruefschritte");
  for (const auto& s : b.Schritte) {
    // Only a skipped step has the geprueft attribute, with the value "nein"; a step that ran is
    // recognised by its counts.
    if (s.NichtGeprueft) {
      // A step that did not run carries no counts, only why.
      w.feld("Schritt", "", {{"name", s.Name}, {"geprueft", "nein"}, {"grund", s.Grund}});
      continue;
    }
    w.feld("Schritt", "",
           {{"name", s.Name},
            {"fehler", std::to_string(s.Fehler)},
            {"warnungen", std::to_string(s.Warnungen)},
            {"hinweise", std::to_string(s.Hinweise)}});
  }
  w.zu();

  schreiben(w, b.Formate);
  // If Signatur is set, its PDF flag decides; otherwise the presence of Eigenschaften does. So a
  // Signatur with PDF false suppresses both PDF sections below even if they are filled, and with
  // neither set PDFInfo is left out too.
  const bool istPDF = b.Signatur ? b.Signatur->PDF : b.Eigenschaften.has_value();
  if (istPDF && b.Eigenschaften) schreiben(w, *b.Eigenschaften);
  if (!b.Ursachen.empty()) {
    w.auf("Ursachen");
    for (const auto& u : b.Ursachen) {
      w.auf("Ursache", {{"schwere", u.Schwere}});
      w.feld("Titel", u.Titel);
      w.feld("Befund", u.Befund);
      // Here the structured location may be called Fundstelle, as a cause has no plain text
      // location beside it.
      if (u.Fundstelle) schreiben(w, "Fundstelle", *u.Fundstelle);
      schreiben(w, u.Erklaerung);
      w.zu();
    }
    w.zu();
  }
  if (istPDF && b.PDFInfo) schreiben(w, *b.PDFInfo);

  w.auf("Meldungen");
  // Pointers avoid copying the three lists. Errors come first, then warnings, then notes, all as
  // Meldung elements in one parent; the schwere attribute carries each entry's own severity.
  for (const auto* liste : {&b.Fehler, &b.Warnungen, &b.Infos})
    for (const auto& p : *liste) schreiben(w, p);
  w.zu();

  if (!b.PDFRegeln.empty()) {
    w.auf("PDFA-Regeln");
    for (const auto& r : b.PDFRegeln) schreiben(w, r);
    w.zu();
  }
  // The raw report goes into CDATA so that its own markup is read as text and not as part of this
  // document.
  if (!b.Rohbericht.empty()) w.cdata("Rohbericht", b.Rohbericht);
  w.feld("Hinweis", b.Hinweis);
  // Closes the root; without it the document would lack its last end tag when the text is handed
  // out.
  w.zu();
  return w.fertig();
}

}  // namespace zelto::pruefbericht

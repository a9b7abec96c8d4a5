#pragma once
// The inspection report as a tree of plain records. They carry no behaviour:
// the report assembly and the explanation, verdict and location functions fill
// them. Their JSON binds the front end, so every `ZuJson` writes its keys in
// a fixed order, leaves out what is empty where the front end expects that,
// and writes every list that the front end walks as an array, empty when
// there is nothing (never null, never left out).
#include <optional>
#include <string>
#include <vector>

#include "internal/basis/json.h"
#include "internal/signatur/signatur.h"

namespace zelto::pruefbericht {

// The explanation of one message or cause: what it means, how to fix it, who
// acts, and its legal classification.
struct Erklaerung {
  std::string Titel;
  std::string Warum;
  std::string Loesung;
  std::string Wer;
  bool Genau = false;  // written for exactly this rule or kind of message
  std::string Kategorie;  // "format", "geschaeftsregel", "hinweis", "pdf"
  std::string Pflichtangabe;
  std::vector<std::string> Rechtsgrundlage;
  std::string Folge;
};
Json ZuJson(const Erklaerung& e);

// One line of an excerpt around a location.
struct Zeile {
  int Nr = 0;
  std::string Text;
  bool Treffer = false;
};
Json ZuJson(const Zeile& z);

// A readable location in the examined XML.
struct Fundstelle {
  std::string Datei;
  std::string Pfad;
  std::string Element;
  std::string BT;
  int Zeile = 0;
  int Spalte = 0;  // bytes, counted from 1
  std::optional<std::string> Wert;  // may be present and empty
  std::vector<pruefbericht::Zeile> Ausschnitt;
};
Json ZuJson(const Fundstelle& f);

// Summary of the invoice read from the XML.
struct Dokument {
  std::string Syntax;
  std::string Profil;
  std::string ProfilName;
  std::string Verkaeufer;
  std::string Ort;
  std::string Kaeufer;
  std::string Nummer;
  std::string Datum;
  std::string Betrag;
  std::string Waehrung;
  std::string Art;
};
Json ZuJson(const Dokument& d);

// The PDF container part of a report.
struct PDFA {
  bool Geprueft = false;
  std::string Version;
  bool Gueltig = false;
  int Abweichung = 0;
  int Regeln = 0;
  std::string XMLAnhang;
  bool OhneAnhang = false;
};
Json ZuJson(const PDFA& p);

// One report item.
struct Punkt {
  std::string Schwere;  // "fehler", "warnung", "info"
  std::string Code;
  std::string Text;
  std::string Ort;
  std::string Regelwerk;
  std::string Bereich;  // "xml" or "pdf"
  std::vector<std::string> Betrifft;
  pruefbericht::Erklaerung Erklaerung;
  int Anzahl = 0;
  std::optional<pruefbericht::Fundstelle> Fundstelle;
  std::string Erwartet;
  std::vector<std::string> Vorschlag;
  std::string Kriterium;
};
Json ZuJson(const Punkt& p);

// One check step with its counts.
struct Schritt {
  std::string Name;
  int Fehler = 0;
  int Warnungen = 0;
  int Hinweise = 0;
  // A step that did not run has no counts: it shows "nicht geprüft" and why.
  bool NichtGeprueft = false;
  std::string Grund;
};
Json ZuJson(const Schritt& s);

// One part of the report's top line: the result of the XML part or of the
// PDF part, with its level ("ok", "warn", "fehler").
struct Teilergebnis {
  std::string Stufe;
  std::string Text;
};
Json ZuJson(const Teilergebnis& t);

// The overall verdict under German VAT law.
struct Bewertung {
  std::string Stufe;  // "ok", "warn", "fehler"
  std::string Einstufung;
  std::string Text;
  std::vector<std::string> Gruende;
  std::vector<std::string> Aussteller;
  std::vector<std::string> Empfaenger;
  std::vector<std::string> Quellen;
  std::string Hinweis;
};
Json ZuJson(const Bewertung& b);

// A cause found in the file itself.
struct Ursache {
  std::string Schwere;  // "fehler" or "warnung"
  std::string Titel;
  std::string Befund;
  std::optional<pruefbericht::Fundstelle> Fundstelle;
  pruefbericht::Erklaerung Erklaerung;
};
Json ZuJson(const Ursache& u);

// Data of the PDF container.
struct PDFInfo {
  std::string Erzeuger;
  std::string Produzent;
  std::string PDFAKennung;
  std::string FxDateityp;
  std::string FxDateiname;
  std::string FxVersion;
  std::string FxProfil;
  bool XMPLesbar = false;  // the XMP is well-formed
  bool XMPVorhanden = false;
  std::string AFBeziehung;
  std::string PDFVersion;
  std::string PDFKopf;
  std::string FxNamensraum;
};
Json ZuJson(const PDFInfo& p);

// Document information of a PDF.
struct Ersteller {
  std::string Programm;
  std::string Bibliothek;
  std::string Autor;
  std::string Titel;
  std::string Betreff;
  std::string Stichworte;
  std::string Erstellt;
  std::string Geaendert;
};
Json ZuJson(const Ersteller& e);

// One signature field that carries a signature value.
struct Signatur {
  std::string Name;
  std::string Zeitpunkt;  // display form of its M entry
  std::string Grund;
  std::string Ort;
  std::string Verfahren;  // SubFilter
  bool GanzeDatei = false;
  std::string Unterzeichner;
  std::optional<bool> Gueltig;  // absent when no check was possible
  std::optional<signatur::Details> Zertifikat;
  std::string Fehler;
};
Json ZuJson(const Signatur& s);

// The signature traffic light: "keine", "gueltig" or "ungueltig".
struct Ampel {
  std::string Status;
  std::string Text;
  std::vector<Signatur> Signaturen;
  bool PDF = false;
};
Json ZuJson(const Ampel& a);

// The properties of a PDF file. A fresh record allows everything and has
// found nothing.
struct Eigenschaften {
  int Seiten = 0;
  bool Verschluesselt = false;
  std::string Verfahren;
  bool PasswortOeffnen = false;
  bool Drucken = true;
  bool Kopieren = true;
  bool Bearbeiten = true;
  bool Kommentieren = true;
  bool Formulare = true;
  int Schwaerzungen = 0;
  std::vector<Signatur> Signaturen;  // in field order
  bool JavaScript = false;
  int Formularfelder = 0;  // form fields other than signature fields
  std::vector<std::string> Anhaenge;
  pruefbericht::Ersteller Ersteller;
  std::vector<std::string> Hinweise;
};
Json ZuJson(const Eigenschaften& e);

// One violated PDF/A rule.
struct PDFARegel {
  std::string Norm;
  std::string Klausel;
  std::string Test;
  int Anzahl = 0;
  std::string Text;
  std::vector<std::string> Beispiele;
  std::vector<std::string> Orte;
  pruefbericht::Erklaerung Erklaerung;
  std::string Folgefehler;
};
Json ZuJson(const PDFARegel& r);

// Versions of the rule sets the checker used.
struct Regelstand {
  std::string Mustang;
  std::string EN16931;
  std::string XRechnung;
  std::string ZUGFeRD;
  std::string VeraPDF;
};
Json ZuJson(const Regelstand& r);

// Formats and rule-set versions of a report.
struct Formate {
  std::string PDFVersion;
  std::string PDFKopf;
  std::string PDFAAngabe;
  std::string PDFAGeprueft;
  std::optional<bool> PDFAErfuellt;
  std::optional<bool> PDFAPasst;
  std::string Syntax;
  std::string Spezifikation;
  std::string ProfilXML;
  std::string ProfilXMP;
  std::optional<bool> ProfilPasst;
  std::string FxVersion;
  std::string FxNamensraum;
  std::string XMLDatei;
  std::optional<bool> ProfilZulaessig;
  pruefbericht::Regelstand Regelstand;
};
Json ZuJson(const Formate& f);

// The report of one checked file.
struct Bericht {
  std::string Datei;
  int64_t Groesse = 0;
  std::string SHA256;
  std::string Zeitpunkt;
  std::string Status;  // "gueltig", "ungueltig", "fehlgeschlagen"
  std::string Meldung;
  std::string Engine;
  std::string Dateiart;
  pruefbericht::Dokument Dokument;
  int RegelnGeprueft = 0;
  int RegelnVerletzt = 0;
  pruefbericht::PDFA PDFA;
  std::vector<Punkt> Fehler;
  std::vector<Punkt> Warnungen;
  std::vector<Punkt> Infos;
  std::string Hinweis;
  pruefbericht::Bewertung Bewertung;
  std::vector<Ursache> Ursachen;
  std::vector<PDFARegel> PDFRegeln;
  std::optional<pruefbericht::PDFInfo> PDFInfo;
  std::string Flavour;
  std::string XMLDatei;
  // Why the rules of the invoice XML did not run (complete sentences), or
  // empty when they ran; `XMLNichtGeprueftArt` says which case it is:
  // "ohne" (no XML), "container" (the checker could not extract it),
  // "profil" (a profile the checker has no rules for), "lesbar" (not
  // readable, and no rule ran). The kind is not serialised.
  std::string XMLNichtGeprueft;
  std::string XMLNichtGeprueftArt;
  std::vector<Schritt> Schritte;
  // The top line, from the same steps as the classification: the XML part
  // (not for a PDF without invoice XML) and the PDF part; none for a check
  // that failed.
  std::vector<Teilergebnis> Teilergebnisse;
  // The page title ("Gültig", "Nicht gültig", "Nicht vollständig geprüft",
  // "Prüfung fehlgeschlagen") and its level, from the same parts.
  std::string Titel;
  std::string TitelStufe;
  pruefbericht::Formate Formate;
  std::optional<pruefbericht::Eigenschaften> Eigenschaften;
  std::optional<Ampel> Signatur;
  std::string Rohbericht;  // the checker's raw report; only the XML export writes it
};
Json ZuJson(const Bericht& b);

}  // namespace zelto::pruefbericht

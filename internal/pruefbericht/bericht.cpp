/*
 * Turns the report records into the JSON that the front end reads. Each ZuJson overload fills a
 * fresh Objekt through chained calls and takes the result with fertig; nested records, optionals
 * and lists call the overload of their element type, so converting a Bericht walks the whole tree.
 * Whether a field goes through feld or a wenn form decides if its key can be missing, and changing
 * that changes the contract with the reader. The functions only read their argument and share no
 * state.
 */
#include "internal/pruefbericht/bericht.h"

namespace zelto::pruefbericht {

namespace {

// Writes keys in the order of the calls; the `wenn…` forms leave out what the
// front end expects to be absent when empty.
class Objekt {
 public:
  // Writes the value whatever it is, so false, 0 and an empty string reach the output. A second
  // call with the same key replaces the first value.
  Objekt& feld(const char* k, Json v) {
    j_[k] = std::move(v);
    return *this;
  }
  Objekt& wennText(const char* k, const std::string& v) {
    if (!v.empty()) j_[k] = v;
    return *this;
  }
  // Zero counts as absent here. A counter whose zero tells the reader something has to go through
  // feld instead.
  Objekt& wennZahl(const char* k, int64_t v) {
    if (v != 0) j_[k] = v;
    return *this;
  }
  // Writes true or nothing, so the reader must take a missing key as false.
  Objekt& wennWahr(const char* k, bool v) {
    if (v) j_[k] = true;
    return *this;
  }
  // Keeps three states apart: no value leaves the key out, while a stored false is written as
  // false. For optional<bool> this overload wins over the template below, which would need a
  // ZuJson for bool.
  Objekt& wennDa(const char* k, const std::optional<bool>& v) {
    if (v) j_[k] = *v;
    return *this;
  }
  // The matching ZuJson is picked by the type of the content, so a new optional record needs its
  // own overload before it can be passed here.
  template <class T>
  Objekt& wennDa(const char* k, const std::optional<T>& v) {
    if (v) j_[k] = ZuJson(*v);
    return *this;
  }
  // Drops the key for an empty list. Where the reader expects an array in every case, use feld
  // with texte.
  Objekt& wennListe(const char* k, const std::vector<std::string>& v) {
    if (!v.empty()) j_[k] = v;
    return *this;
  }
  // Must be the last call, because it moves the object out and leaves the builder without usable
  // content.
  Json fertig() { return std::move(j_); }

 private:
  // Starts as an object and not as null, so a record whose fields are all empty becomes {}.
  Json j_ = Json::object();
};

// Lists the front end walks: always an array.
template <class T>
Json liste(const std::vector<T>& v) {
  // A Json without a value is null, so the explicit array is what turns an empty vector into [].
  Json a = Json::array();
  for (const auto& e : v) a.push_back(ZuJson(e));
  return a;
}

// Counterpart of liste for plain strings, which have no ZuJson of their own.
Json texte(const std::vector<std::string>& v) {
  Json a = Json::array();
  for (const auto& e : v) a.push_back(e);
  return a;
}

}  // namespace

Json ZuJson(const Erklaerung& e) {
  return Objekt()
      .feld("titel", e.Titel)
      .feld("warum", e.Warum)
      .feld("loesung", e.Loesung)
      .feld("wer", e.Wer)
      .wennWahr("genau", e.Genau)
      .wennText("kategorie", e.Kategorie)
      .wennText("pflichtangabe", e.Pflichtangabe)
      .wennListe("rechtsgrundlage", e.Rechtsgrundlage)
      .wennText("folge", e.Folge)
      .fertig();
}

Json ZuJson(const Zeile& z) {
  return Objekt().feld("nr", z.Nr).feld("text", z.Text).wennWahr("treffer", z.Treffer).fertig();
}

// Line and column are left out when 0, which is also their default, so a missing key means that
// the position is not known.
Json ZuJson(const Fundstelle& f) {
  Objekt o;
  o.wennText("datei", f.Datei)
      .wennText("pfad", f.Pfad)
      .wennText("element", f.Element)
      .wennText("bt", f.BT)
      .wennZahl("zeile", f.Zeile)
      .wennZahl("spalte", f.Spalte);
  // Tests for presence and not for content: a value that was found but is empty is written as "",
  // which wennText would drop.
  if (f.Wert) o.feld("wert", *f.Wert);
  // Unlike most object lists in the report, the excerpt loses its key when empty, so the reader
  // must test for it.
  if (!f.Ausschnitt.empty()) o.feld("ausschnitt", liste(f.Ausschnitt));
  return o.fertig();
}

Json ZuJson(const Dokument& d) {
  return Objekt()
      .wennText("syntax", d.Syntax)
      .wennText("profil", d.Profil)
      .wennText("profilName", d.ProfilName)
      .wennText("verkaeufer", d.Verkaeufer)
      .wennText("ort", d.Ort)
      .wennText("kaeufer", d.Kaeufer)
      .wennText("nummer", d.Nummer)
      .wennText("datum", d.Datum)
      .wennText("betrag", d.Betrag)
      .wennText("waehrung", d.Waehrung)
      .wennText("art", d.Art)
      .fertig();
}

// gueltig is written even if no check ran, and its default is false. Only together with geprueft
// does it say that the file failed.
Json ZuJson(const PDFA& p) {
  return Objekt()
      .feld("geprueft", p.Geprueft)
      .wennText("version", p.Version)
      .feld("gueltig", p.Gueltig)
      .feld("abweichungen", p.Abweichung)
      .feld("regeln", p.Regeln)
      .wennText("xmlAnhang", p.XMLAnhang)
      .wennWahr("ohneAnhang", p.OhneAnhang)
      .fertig();
}

Json ZuJson(const Punkt& p) {
  return Objekt()
      .feld("schwere", p.Schwere)
      .feld("code", p.Code)
      .feld("text", p.Text)
      .wennText("ort", p.Ort)
      .wennText("regelwerk", p.Regelwerk)
      .feld("bereich", p.Bereich)
      .wennListe("betrifft", p.Betrifft)
      .feld("erklaerung", ZuJson(p.Erklaerung))
      .wennZahl("anzahl", p.Anzahl)
      .wennDa("fundstelle", p.Fundstelle)
      .wennText("erwartet", p.Erwartet)
      .wennListe("vorschlag", p.Vorschlag)
      .wennText("kriterium", p.Kriterium)
      .fertig();
}

// The counts are written even for a step that did not run. Zeros therefore mean "no findings" only
// where nichtGeprueft is missing.
Json ZuJson(const Schritt& s) {
  return Objekt()
      .feld("name", s.Name)
      .feld("fehler", s.Fehler)
      .feld("warnungen", s.Warnungen)
      .feld("hinweise", s.Hinweise)
      .wennWahr("nichtGeprueft", s.NichtGeprueft)
      .wennText("grund", s.Grund)
      .fertig();
}

Json ZuJson(const Teilergebnis& t) { return Objekt().feld("stufe", t.Stufe).feld("text", t.Text).fertig(); }

// All four lists go through texte, so a verdict without reasons or sources still carries empty
// arrays.
Json ZuJson(const Bewertung& b) {
  return Objekt()
      .feld("stufe", b.Stufe)
      .feld("einstufung", b.Einstufung)
      .feld("text", b.Text)
      .feld("gruende", texte(b.Gruende))
      .feld("aussteller", texte(b.Aussteller))
      .feld("empfaenger", texte(b.Empfaenger))
      .feld("quellen", texte(b.Quellen))
      .feld("hinweis", b.Hinweis)
      .fertig();
}

Json ZuJson(const Ursache& u) {
  return Objekt()
      .feld("schwere", u.Schwere)
      .feld("titel", u.Titel)
      .feld("befund", u.Befund)
      .wennDa("fundstelle", u.Fundstelle)
      .feld("erklaerung", ZuJson(u.Erklaerung))
      .fertig();
}

// Both XMP flags are always written, which lets the reader tell metadata that is present but not
// readable from metadata that is missing. The key fxDokumentart takes its value from FxDateityp.
Json ZuJson(const PDFInfo& p) {
  return Objekt()
      .wennText("erzeuger", p.Erzeuger)
      .wennText("produzent", p.Produzent)
      .wennText("pdfaKennung", p.PDFAKennung)
      .wennText("fxDokumentart", p.FxDateityp)
      .wennText("fxDateiname", p.FxDateiname)
      .wennText("fxVersion", p.FxVersion)
      .wennText("fxProfil", p.FxProfil)
      .feld("xmpLesbar", p.XMPLesbar)
      .feld("xmpVorhanden", p.XMPVorhanden)
      .wennText("afBeziehung", p.AFBeziehung)
      .wennText("pdfVersion", p.PDFVersion)
      .wennText("pdfKopf", p.PDFKopf)
      .wennText("fxNamensraum", p.FxNamensraum)
      .fertig();
}

Json ZuJson(const Ersteller& e) {
  return Objekt()
      .wennText("programm", e.Programm)
      .wennText("bibliothek", e.Bibliothek)
      .wennText("autor", e.Autor)
      .wennText("titel", e.Titel)
      .wennText("betreff", e.Betreff)
      .wennText("stichworte", e.Stichworte)
      .wennText("erstellt", e.Erstellt)
      .wennText("geaendert", e.Geaendert)
      .fertig();
}

// gueltig is missing when no check was possible, and false when one ran and failed; ganzeDatei is
// a separate statement and always present.
Json ZuJson(const Signatur& s) {
  Objekt o;
  o.wennText("name", s.Name)
      .wennText("zeitpunkt", s.Zeitpunkt)
      .wennText("grund", s.Grund)
      .wennText("ort", s.Ort)
      .wennText("verfahren", s.Verfahren)
      .feld("ganzeDatei", s.GanzeDatei)
      .wennText("unterzeichner", s.Unterzeichner)
      .wennDa("gueltig", s.Gueltig);
  // The certificate record belongs to the signatur module, whose own ZuJson decides its keys.
  if (s.Zertifikat) o.feld("zertifikat", signatur::ZuJson(*s.Zertifikat));
  return o.wennText("fehler", s.Fehler).fertig();
}

// No key is ever left out, so a file that is no PDF gives the same shape with pdf set to false.
Json ZuJson(const Ampel& a) {
  return Objekt()
      .feld("status", a.Status)
      .feld("text", a.Text)
      .feld("signaturen", liste(a.Signaturen))
      .feld("pdf", a.PDF)
      .fertig();
}

// A page count of 0 is omitted, whereas 0 redactions or form fields are written as a result.
// Likewise anhaenge is always an array, but hinweise disappears when there is nothing to note.
Json ZuJson(const Eigenschaften& e) {
  return Objekt()
      .wennZahl("seiten", e.Seiten)
      .feld("verschluesselt", e.Verschluesselt)
      .wennText("verfahren", e.Verfahren)
      .feld("passwortOeffnen", e.PasswortOeffnen)
      .feld("drucken", e.Drucken)
      .feld("kopieren", e.Kopieren)
      .feld("bearbeiten", e.Bearbeiten)
      .feld("kommentieren", e.Kommentieren)
      .feld("formulareAusfuellen", e.Formulare)
      .feld("schwaerzungen", e.Schwaerzungen)
      .feld("signaturen", liste(e.Signaturen))
      .feld("javascript", e.JavaScript)
      .feld("formularfelder", e.Formularfelder)
      .feld("anhaenge", texte(e.Anhaenge))
      .feld("ersteller", ZuJson(e.Ersteller))
      .wennListe("hinweise", e.Hinweise)
      .fertig();
}

Json ZuJson(const PDFARegel& r) {
  return Objekt()
      .feld("norm", r.Norm)
      .feld("klausel", r.Klausel)
      .feld("test", r.Test)
      .feld("anzahl", r.Anzahl)
      .feld("text", r.Text)
      .feld("beispiele", texte(r.Beispiele))
      .feld("orte", texte(r.Orte))
      .feld("erklaerung", ZuJson(r.Erklaerung))
      .wennText("folgefehler", r.Folgefehler)
      .fertig();
}

Json ZuJson(const Regelstand& r) {
  return Objekt()
      .wennText("mustang", r.Mustang)
      .wennText("en16931", r.EN16931)
      .wennText("xrechnung", r.XRechnung)
      .wennText("zugferd", r.ZUGFeRD)
      .wennText("verapdf", r.VeraPDF)
      .fertig();
}

// The optional flags separate "not determined" (no key) from "does not match" (false). regelstand
// is always an object, {} if no version is known.
Json ZuJson(const Formate& f) {
  return Objekt()
      .wennText("pdfVersion", f.PDFVersion)
      .wennText("pdfKopf", f.PDFKopf)
      .wennText("pdfaAngabe", f.PDFAAngabe)
      .wennText("pdfaGeprueft", f.PDFAGeprueft)
      .wennDa("pdfaErfuellt", f.PDFAErfuellt)
      .wennDa("pdfaPasst", f.PDFAPasst)
      .wennText("syntax", f.Syntax)
      .wennText("spezifikation", f.Spezifikation)
      .wennText("profilXml", f.ProfilXML)
      .wennText("profilXmp", f.ProfilXMP)
      .wennDa("profilPasst", f.ProfilPasst)
      .wennText("fxVersion", f.FxVersion)
      .wennText("fxNamensraum", f.FxNamensraum)
      .wennText("xmlDatei", f.XMLDatei)
      .wennDa("profilZulaessig", f.ProfilZulaessig)
      .feld("regelstand", ZuJson(f.Regelstand))
      .fertig();
}

// dokument, pdfa, bewertung and formate are always objects, even for a report that holds little
// else, while pdfInfo, eigenschaften and signatur appear only if set. Signatures can occur twice,
// inside eigenschaften and inside signatur, each from its own record. A new field in Bericht stays
// invisible to the front end until a line is added to this chain.
Json ZuJson(const Bericht& b) {
  return Objekt()
      .feld("datei", b.Datei)
      .feld("groesse", b.Groesse)
      .feld("sha256", b.SHA256)
      .feld("zeitpunkt", b.Zeitpunkt)
      .feld("status", b.Status)
      .wennText("meldung", b.Meldung)
      .wennText("engine", b.Engine)
      .feld("dateiart", b.Dateiart)
      .feld("dokument", ZuJson(b.Dokument))
      .feld("regelnGeprueft", b.RegelnGeprueft)
      .feld("regelnVerletzt", b.RegelnVerletzt)
      .feld("pdfa", ZuJson(b.PDFA))
      .feld("fehler", liste(b.Fehler))
      .feld("warnungen", liste(b.Warnungen))
      .feld("infos", liste(b.Infos))
      .wennText("hinweis", b.Hinweis)
      .feld("bewertung", ZuJson(b.Bewertung))
      .feld("ursachen", liste(b.Ursachen))
      .feld("pdfRegeln", liste(b.PDFRegeln))
      .wennDa("pdfInfo", b.PDFInfo)
      .wennText("flavour", b.Flavour)
      .wennText("xmlDatei", b.XMLDatei)
      .wennText("xmlNichtGeprueft", b.XMLNichtGeprueft)
      .feld("schritte", liste(b.Schritte))
      .feld("teilergebnisse", liste(b.Teilergebnisse))
      .wennText("titel", b.Titel)
      .wennText("titelStufe", b.TitelStufe)
      .feld("formate", ZuJson(b.Formate))
      .wennDa("eigenschaften", b.Eigenschaften)
      .wennDa("signatur", b.Signatur)
      .fertig();
}

}  // namespace zelto::pruefbericht

// Output of a release: the plan, the files made in memory and stored in one
// transaction, and the reads of the stored outputs.
#include "internal/vorgang/ausgabe.h"

#include <algorithm>

#include "internal/basis/format.h"
#include "internal/dateiname/dateiname.h"
#include "internal/erzeugung/abbildung.h"
#include "internal/erzeugung/erzeugen.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/text.h"
#include "libs/erechnung/facturx/facturx.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang {

namespace {

// Stored in the check record of every file generated here; an XML taken over from the original
// does not get it.
const char* const Bibliothek = "libs/erechnung: cii.SerializeVoll, facturx.AttachXMLWithMetadata";
// Used as the label in the plan and as the stored profile, so both agree. profilFuer knows no case
// for "original_xml" and would call it EN 16931.
const char* const LabelOriginal = "Original des Lieferanten";

// scanAusgabe reads these columns by position, 0 to 16, so a change here needs the same change
// there. Callers append their WHERE clause directly, which is why the text ends in a blank.
const char* const SpaltenAusgabe =
    "SELECT au.id, au.vorgang_id, au.freigabe_id, au.zeitpunkt, au.art, au.profil, au.darstellung, au.dateiname, "
    "a.id, a.sha256, a.groesse, a.originalname, a.medientyp, a.ablage, a.aufgenommen, au.programmversion, "
    "au.pruefung FROM ausgabe au JOIN archiv_datei a ON a.id = au.datei_id ";

Ergebnis<Ausgabe> scanAusgabe(const store::Zeile& r) {
  Ausgabe a;
  a.ID = r.Ganz(0);
  a.VorgangID = r.Ganz(1);
  a.FreigabeID = r.Ganz(2);
  a.Zeitpunkt = r.Text(3);
  a.Art = r.Text(4);
  a.Profil = r.Text(5);
  a.Darstellung = r.Text(6);
  a.Dateiname = r.Text(7);
  // Columns 8 to 14 fill the archive entry by position, so their order in the SELECT must match
  // the order of its fields.
  a.Datei = archiv::Datei{r.Ganz(8), r.Text(9), r.Ganz(10), r.Text(11), r.Text(12), r.Text(13), r.Text(14)};
  a.Programmversion = r.Text(15);
  auto pruefung = JsonLesen(r.Text(16), "vorgang: Prüfvermerk: ");
  // A check record that cannot be parsed fails the read, and with it the whole list in ausgabenTx,
  // instead of yielding an output without its record.
  if (!pruefung) return Fehlschlag(pruefung.error());
  a.Pruefung = std::move(*pruefung);
  return a;
}

Json liste(const std::vector<Ausgabe>& l) {
  Json j = Json::array();
  for (const auto& a : l) j.push_back(ZuJson(a));
  return j;
}

// The XML profile of one output kind of a release.
erzeugung::Profil profilFuer(const Freigabe& f, std::string_view art) {
  if (art == "xml") return erzeugung::ProfilXRechnung;
  if (art == "zugferd") {
    // Only a stored "en16931" selects that profile; any other value, an empty one included, means
    // XRechnung. ZUGFeRDProfil then settles the final profile from the choice and the invoice
    // data.
    const auto& gewaehlt = f.ZUGFeRDProfil == "en16931" ? erzeugung::ProfilEN16931 : erzeugung::ProfilXRechnung;
    return erzeugung::ZUGFeRDProfil(gewaehlt, f.Daten);
  }
  return erzeugung::ProfilEN16931;
}

// The files a release makes, in output order.
std::vector<std::string> dateiarten(std::string_view ausgabeart) {
  // This order decides the ids of the stored outputs and thereby the order of every later listing:
  // hybrid first, then XML.
  if (ausgabeart == "beide") return {"zugferd", "xml"};
  // A release without an output kind makes no files. Any other value is passed on as a single
  // kind.
  if (ausgabeart.empty()) return {};
  return {std::string(ausgabeart)};
}

dateiname::Typ typFuer(std::string_view art) {
  if (art == "zugferd") return dateiname::ZUGFeRD;
  if (art == "kopie") return dateiname::Verarbeitungskopie;
  return dateiname::XML;
}

std::string labelFuer(const Freigabe& f, std::string_view art) {
  // Asked first, because this kind has no generated profile of its own.
  if (art == "original_xml") return LabelOriginal;
  return profilFuer(f, art).Name();
}

Ergebnis<std::string> dateinameFuer(const Vorgang& v, const Freigabe& f, zeit::Zeitpunkt t, std::string_view art) {
  // The time is a parameter so that Ausgeben can name all files with one moment. A plan uses its
  // own moment, so its names are a preview and may differ from the stored ones.
  return dateiname::Bilden(v.Original.Originalname, f.Daten.nummer, f.PartnerStand.Partner.Name, t, 0, typFuer(art));
}

// One file made in memory, before anything is stored.
struct Datei {
  std::string Art, Profil, Darstellung, Inhalt;
  Json Pruefung = Json::object();
};

}  // namespace

Json ZuJson(const Ausgabe& a) {
  return Json{{"id", a.ID},
              {"vorgangId", a.VorgangID},
              {"freigabeId", a.FreigabeID},
              {"zeitpunkt", a.Zeitpunkt},
              {"art", a.Art},
              {"profil", a.Profil},
              {"darstellung", a.Darstellung},
              {"dateiname", a.Dateiname},
              {"datei", archiv::ZuJson(a.Datei)},
              {"programmversion", a.Programmversion},
              {"pruefung", a.Pruefung}};
}

Json ZuJson(const Geplant& g) { return Json{{"art", g.Art}, {"profil", g.Profil}, {"dateiname", g.Dateiname}}; }

Json ZuJson(const Ausgabeplan& p) {
  Json dateien = Json::array();
  for (const auto& g : p.Dateien) dateien.push_back(ZuJson(g));
  // The release is sent as null when there is none, whereas the preliminary check is left out
  // altogether if no hybrid is planned.
  Json j{{"freigabe", p.Freigabe ? ZuJson(*p.Freigabe) : Json(nullptr)}, {"dateien", std::move(dateien)}};
  if (p.Vorpruefung) j["vorpruefung"] = pdfa::ZuJson(*p.Vorpruefung);
  j["seitenbilder"] = p.Seitenbilder;
  j["ausgaben"] = liste(p.Ausgaben);
  j["fruehere"] = liste(p.Fruehere);
  return j;
}

Ergebnis<std::pair<std::string, std::string>> originalXML(const erkennung::Rohdaten& r) {
  // Takes the first attachment whose XML is more than blanks. Trimming serves only this test; the
  // XML is returned exactly as it was read.
  for (const auto& a : r.Anhaenge)
    if (!rechnung::text::Trimmen(a.XML).empty()) return std::pair{a.Name, a.XML};
  return Fehlschlag(Fehler("Die eingebettete E-Rechnung des Originals wurde nicht gefunden"));
}

// Works on the database or on an open transaction, whichever the caller passes. Ordering by id
// keeps the order in which the files were made.
Ergebnis<std::vector<Ausgabe>> Dienst::ausgabenTx(store::Abfrager& db, int64_t id) const {
  auto zeilen = db.Query(std::string(SpaltenAusgabe) + "WHERE au.vorgang_id = ? ORDER BY au.id", id);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Ausgabe> l;
  for (const auto& z : *zeilen) {
    auto a = scanAusgabe(z);
    if (!a) return Fehlschlag(a.error());
    l.push_back(std::move(*a));
  }
  return l;
}

Ergebnis<std::vector<Ausgabe>> Dienst::Ausgaben(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  return ausgabenTx(*DB, id);
}

Ergebnis<Ausgabe> Dienst::AusgabeLaden(int64_t vorgangId, int64_t ausgabeId) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // Both ids must match, so an output id of another case is answered as not found.
  auto z = DB->QueryRow(std::string(SpaltenAusgabe) + "WHERE au.id = ? AND au.vorgang_id = ?", ausgabeId, vorgangId);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag(Fehler("Ausgabe nicht gefunden"));
  return scanAusgabe(**z);
}

Ergebnis<std::vector<Ausgabe>> Dienst::AktuelleAusgaben(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  auto f = freigabeLaden(*DB, id);
  if (!f) return Fehlschlag(f.error());
  // Without a current release the list is empty and not an error, even if outputs of revoked
  // releases are stored.
  if (!*f) return std::vector<Ausgabe>{};
  auto alle = Ausgaben(id);
  if (!alle) return Fehlschlag(alle.error());
  // With outputs of releases 4 and 9 and 9 as the current one, those of 4 are dropped here and are
  // what fruehereAusgaben keeps.
  std::erase_if(*alle, [&](const Ausgabe& a) { return a.FreigabeID != (*f)->ID; });
  return alle;
}

Ergebnis<std::vector<Ausgabe>> Dienst::fruehereAusgaben(int64_t id, int64_t freigabeId) const {
  auto alle = Ausgaben(id);
  if (!alle) return Fehlschlag(alle.error());
  // The counterpart of AktuelleAusgaben. An id that no output carries leaves the complete list.
  std::erase_if(*alle, [&](const Ausgabe& a) { return a.FreigabeID == freigabeId; });
  return alle;
}

// Shows what Ausgeben would make without storing anything.
Ergebnis<Ausgabeplan> Dienst::AusgabePlanen(int64_t id) const {
  // 1.–2.
  auto v = Laden(id);
  if (!v) return Fehlschlag(v.error());
  Ausgabeplan p;
  auto aktuell = AktuelleAusgaben(id);
  if (!aktuell) return Fehlschlag(aktuell.error());
  p.Ausgaben = std::move(*aktuell);
  // 3.
  auto f = freigabeLaden(*DB, id);
  if (!f) return Fehlschlag(f.error());
  // Without a release there is nothing to plan: no files, no preliminary check, and no release in
  // the result.
  if (!*f) return p;
  // 4.
  auto fruehere = fruehereAusgaben(id, (*f)->ID);
  if (!fruehere) return Fehlschlag(fruehere.error());
  p.Fruehere = std::move(*fruehere);
  // 5.
  zeit::Zeitpunkt t = jetztZeit();
  bool hybrid = false;
  for (const auto& art : dateiarten((*f)->Ausgabeart)) {
    auto name = dateinameFuer(*v, **f, t, art);
    if (!name) return Fehlschlag(name.error());
    p.Dateien.push_back(Geplant{art, labelFuer(**f, art), std::move(*name)});
    hybrid = hybrid || art == "zugferd";
  }
  // 6.
  if (hybrid) {
    // Only a hybrid needs the bytes of the original, so a plan for XML alone does not read the
    // archive.
    auto original = Archiv->Lesen(v->Original);
    if (!original) return Fehlschlag(Fehlerf("Original lesen: %w", original.error()));
    auto b = pdfa::Bewerten(*original);
    // Read before the check is moved away in the next line. False is no promise: Ausgeben can
    // still ask for page images if PDFAPruefer finds violations in the finished file.
    p.Seitenbilder = !b.pruefung.Tauglich;
    p.Vorpruefung = std::move(b.pruefung);
  }
  p.Freigabe = std::move(**f);
  return p;
}

// Runs in two halves. First the release, the original and the recognised model are read and every
// file is made in memory; then one transaction checks the state again, stores files and rows, sets
// the status and writes the audit entry.
Ergebnis<std::vector<Ausgabe>> Dienst::Ausgeben(int64_t id, const std::vector<pdfa::Seitenbild>& seitenbilder,
                                                const std::string& programmversion,
                                                const AusgabeSchritt& schritt) const {
  // A view is enough because each step name passed to melden is a string literal. Repeats are
  // swallowed: if the original is unfit, "pdfa" comes up twice in a row but is reported once.
  std::string_view letzter;
  auto melden = [&](std::string_view s) {
    if (!schritt || s == letzter) return;
    letzter = s;
    schritt(s);
  };
  if (!DB || !Archiv) return Fehlschlag(Fehler("vorgang: Dienst nicht eingerichtet"));
  // 1.–2.
  auto v = Laden(id);
  if (!v) return Fehlschlag(v.error());
  // A repeated call makes no second set of files but returns the stored ones; page images and
  // program version are then ignored.
  if (v->Status == "ausgegeben") return AktuelleAusgaben(id);
  if (v->Status != "freigegeben") return Fehlschlag(ErrNichtFreigegeben);
  // Being discarded is recorded apart from the status, so a released case can still be stopped
  // here.
  if (!v->Verworfen.empty())
    return Fehlschlag(Fehler("Der Vorgang ist verworfen. Bitte zuerst „Wieder aufnehmen“."));
  // 3.
  auto fl = freigabeLaden(*DB, id);
  if (!fl) return Fehlschlag(fl.error());
  if (!*fl) return Fehlschlag(ErrNichtFreigegeben);
  // Refers into fl, which must therefore stay alive and unchanged to the end of the method.
  const Freigabe& f = **fl;
  // 4.
  auto original = Archiv->Lesen(v->Original);
  if (!original) return Fehlschlag(Fehlerf("Original lesen: %w", original.error()));
  // Needed for the embedded XML and for the text layer of page images, but loaded for every output
  // kind, so a failure here stops each of them.
  auto modell = rohdaten(*DB, id);
  if (!modell) return Fehlschlag(modell.error());

  // 5. Every file in memory first: a failure stores nothing.
  std::vector<Datei> dateien;
  for (const auto& art : dateiarten(f.Ausgabeart)) {
    Datei d;
    d.Art = art;
    if (art == "original_xml") {
      auto x = originalXML(*modell);
      if (!x) return Fehlschlag(x.error());
      d.Profil = LabelOriginal;
      d.Inhalt = std::move(x->second);
      d.Pruefung = Json{{"quelle", "eingebettete Datei " + x->first + " des Originals, unverändert"},
                        {"freigabe", f.Nr}};
      dateien.push_back(std::move(d));
      // The taken-over XML needs no profile, generation or signature.
      continue;
    }
    auto profil = profilFuer(f, art);
    d.Profil = profil.Name();
    melden("erzeugen");
    auto e = erzeugung::XMLMit(profil, art == "kopie", f.Daten);
    if (!e) return Fehlschlag(e.error());
    // Reached only if XMLMit succeeded. The number and hash of the release tie the file to the
    // data it was made from.
    d.Pruefung = Json{{"profil", d.Profil},
                      {"bibliothek", Bibliothek},
                      {"freigabe", f.Nr},
                      {"freigabeSha256", f.SHA256},
                      {"gegenprobe", "bestanden"},
                      {"typcode", e->Ergebnis ? e->Ergebnis->Typcode : std::string()}};
    if (e->Ergebnis && !e->Ergebnis->Hinweise.empty()) d.Pruefung["hinweise"] = e->Ergebnis->Hinweise;
    // Plain XML and the processing copy are complete here; everything below concerns the hybrid
    // alone.
    if (art != "zugferd") {
      d.Inhalt = std::move(e->XML);
      dateien.push_back(std::move(d));
      continue;
    }
    // The hybrid.
    std::string fx = profil.IstXRechnung() ? "XRECHNUNG" : "EN 16931";
    std::string titel = "Rechnung " + f.Daten.nummer;
    melden("pdfa");
    // The profile name in fx is used again for the page-image PDF and recorded as "fxProfil", so
    // that the embedded XML can later be found under the same name.
    auto ein = pdfa::Einrichten(*original, e->XML, fx, titel);
    // Nothing is called PDF/A-3 that the own check finds is not: such a
    // set-up takes the page-image road, as an unfit original does.
    if (!ein.fehler && PDFAPruefer) {
      melden("pruefen");
      // Violations do not end the output. They become a note, the PDF is dropped, and the error is
      // set to ErrNichtEinrichtbar so that the branch for unfit originals below takes over.
      auto verstoesse = PDFAPruefer(ein.pdf);
      if (!verstoesse.empty()) {
        std::string liste;
        for (const auto& v : verstoesse) liste += (liste.empty() ? "" : "; ") + v;
        // The beginning of this sentence is searched for below when the reason for page images is
        // chosen; changing the wording here requires the same change there.
        ein.pruefung.Hinweise.push_back(
            "Die eigene PDF/A-Prüfung fand das eingerichtete Original nicht PDF/A-3-konform (" + liste +
            "); die Ausgabe entsteht deshalb aus Seitenbildern.");
        ein.pdf.clear();
        ein.fehler = pdfa::ErrNichtEinrichtbar;
      }
    }
    if (!ein.fehler) {
      d.Inhalt = std::move(ein.pdf);
      d.Darstellung = "original";
    } else if (ein.fehler->Ist(pdfa::ErrNichtEinrichtbar)) {
      // Nothing is stored yet and the case is still released, so the caller can call again with
      // the images.
      if (seitenbilder.empty()) return Fehlschlag(ErrSeitenbilderNoetig);
      // One image per page is required: two images for an original of three pages are refused. A
      // page count of 0 skips the comparison.
      if (ein.pruefung.Seiten > 0 && static_cast<size_t>(ein.pruefung.Seiten) != seitenbilder.size())
        return Fehlschlag(Fehlerf("Seitenbilder: %d geliefert, das Original hat %d Seiten", seitenbilder.size(),
                                  ein.pruefung.Seiten));
      melden("pdfa");
      // The text layer of each image comes from the page at the same
      // position in the stored model, whatever number that page carries.
      std::vector<pdfa::Seitenbild> bilder = seitenbilder;
      // Images beyond the pages of the model get an empty text layer, replacing whatever lines the
      // caller passed.
      for (size_t i = 0; i < bilder.size(); ++i)
        bilder[i].Zeilen = i < modell->Seiten.size() ? modell->Seiten[i].Zeilen : std::vector<erkennung::Zeile>{};
      auto pdf = pdfa::SeitenbildPDF(bilder);
      if (!pdf) return Fehlschlag(pdf.error());
      auto hybrid = facturx::AttachXMLWithMetadata(*pdf, e->XML, fx, titel);
      if (!hybrid) return Fehlschlag(Fehlerf("ZUGFeRD-PDF: %w", hybrid.error()));
      d.Inhalt = std::move(*hybrid);
      d.Darstellung = "seitenbild";
      // Why the original itself could not be kept, in the output's record
      // and its audit entry.
      std::string grund;
      // A finding of the own check takes precedence. Otherwise the reasons "A" and "B" of the
      // preliminary check become "…einrichten: A B", and with no reasons the sentence just ends in
      // a full stop.
      for (const auto& h : ein.pruefung.Hinweise)
        if (h.starts_with("Die eigene PDF/A-Prüfung")) grund = h;
      if (grund.empty()) {
        for (const auto& g : ein.pruefung.Gruende) grund += (grund.empty() ? "" : " ") + g;
        grund = "Das Original ließ sich nicht als PDF/A-3 einrichten" + (grund.empty() ? "." : ": " + grund);
      }
      d.Pruefung["seitenbildGrund"] = grund;
    } else {
      return Fehlschlag(Fehlerf("ZUGFeRD-PDF: %w", *ein.fehler));
    }
    // Signing comes last because a signature covers the bytes of the file; attaching the XML
    // afterwards would break it. A failure ends the output, while a result without a PDF leaves
    // the file unsigned and without a signature record.
    if (Signierer) {
      auto s = Signierer(d.Inhalt);
      if (!s) return Fehlschlag(Fehlerf("Digitale Signatur: %w", s.error()));
      if (s->PDF) {
        d.Inhalt = std::move(*s->PDF);
        d.Pruefung["signatur"] = Json::parse(s->Details.dump());
      }
    }
    // Recorded after the fallback, so it includes the note added for violations.
    d.Pruefung["vorpruefung"] = pdfa::ZuJson(ein.pruefung);
    d.Pruefung["fxProfil"] = fx;
    dateien.push_back(std::move(d));
  }

  // 6.
  melden("speichern");
  // Opened only now, so that the slow making of files holds no transaction. Any return before the
  // commit leaves it uncommitted.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  // The status is read again inside the transaction: another call may have issued or revoked the
  // release while the files were being made.
  auto imTx = ladenTx(**tx, id);
  if (!imTx) return Fehlschlag(imTx.error());
  if (imTx->Status != "freigegeben") return Fehlschlag(ErrNichtFreigegeben);
  // The files were made from the release loaded before: revoked (and
  // perhaps released anew) meanwhile, they belong to no current release.
  auto fTx = freigabeLaden(**tx, id);
  if (!fTx) return Fehlschlag(fTx.error());
  // The status alone is not enough: a case revoked and released again is also 'freigegeben', but
  // under a new release id.
  if (!*fTx || (*fTx)->ID != f.ID) return Fehlschlag(ErrNichtFreigegeben);
  // 7.
  zeit::Zeitpunkt t = jetztZeit();
  // One moment serves the file names, the output rows, the case and the audit entry, so they
  // cannot disagree.
  std::string zeitText = zeit::RFC3339(t);
  // 8.
  Json protokollDateien = Json::array();
  for (const auto& d : dateien) {
    auto name = dateinameFuer(*v, f, t, d.Art);
    if (!name) return Fehlschlag(name.error());
    // The archive stores the file through the same transaction and returns the entry whose id,
    // hash and size are used below.
    auto auf = Archiv->AufnehmenDaten(**tx, *name, d.Inhalt);
    if (!auf) return Fehlschlag(auf.error());
    auto pruefung = JsonText(d.Pruefung);
    if (!pruefung) return Fehlschlag(pruefung.error());
    auto ein = (*tx)->Exec(
        "INSERT INTO ausgabe (vorgang_id, freigabe_id, zeitpunkt, art, profil, darstellung, dateiname, datei_id, "
        "programmversion, pruefung) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, f.ID, zeitText, d.Art, d.Profil, d.Darstellung, *name, auf->datei.ID, programmversion, *pruefung);
    if (!ein) return Fehlschlag(ein.error());
    Json datei{{"art", d.Art},
               {"profil", d.Profil},
               {"darstellung", d.Darstellung},
               {"dateiname", *name},
               {"sha256", auf->datei.SHA256},
               {"groesse", auf->datei.Groesse}};
    // The key exists only for a hybrid made of page images, so other files carry no reason in the
    // audit.
    if (d.Pruefung.contains("seitenbildGrund")) datei["grund"] = d.Pruefung["seitenbildGrund"];
    protokollDateien.push_back(std::move(datei));
  }
  // 9.
  auto u = (*tx)->Exec("UPDATE vorgang SET status = 'ausgegeben', geaendert = ?, version = version + 1 WHERE id = ?",
                       zeitText, id);
  if (!u) return Fehlschlag(u.error());
  // 10.
  protokoll::Eintrag e;
  e.Zeit = zeitText;
  e.Aktion = "ausgegeben";
  e.Objekt = "vorgang";
  e.ObjektID = id;
  e.VorgangID = id;
  e.Ergebnis = "ok";
  // The details name the release by its number, whereas the output rows refer to it by id.
  e.Details = JsonSortiert{{"freigabe", f.Nr},
                           {"dateien", JsonSortiert::parse(protokollDateien.dump())},
                           {"programmversion", programmversion}};
  // Written before the commit, so outputs and status change do not become permanent without their
  // audit entry.
  if (auto a = protokoll::Schreiben(**tx, t, std::move(e)); !a) return Fehlschlag(a.error());
  // 11.
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  // Read back from the database because ids and archive entries exist only there; the files made
  // in memory do not carry them.
  return AktuelleAusgaben(id);
}

}  // namespace zelto::vorgang

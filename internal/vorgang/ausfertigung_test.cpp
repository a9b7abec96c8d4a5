// Issued copies, duplicates, handovers, new versions and corrections on a
// real store and archive, with outputs made by the output step itself.
#include "internal/basis/format.h"
#include "internal/pdfa/pdfa.h"
#include "internal/signatur/signatur.h"
#include "internal/vorgang/ausgabe_testhilfe.h"

namespace zelto::vorgang {
namespace {

using namespace test;

// The refusal expected when a caller names a copy number that the stored rows do not give as next.
// The same text comes from recording a handover and from issuing a duplicate.
const std::string kGeaendert = "Die Ausfertigung hat sich inzwischen geändert – bitte die Ansicht aktualisieren";

class AusfertigungTest : public AusgabeTest {
 protected:
  // An outgoing case with its outputs of kind `art` made.
  Vorgang ausgegeben(const std::string& art = "zugferd") {
    // Each case passes a new number to fit, so the cases of one test do not share an original; a
    // file whose content is already archived is refused, as the correction test shows.
    Vorgang v = freigegeben(fit(++k), art);
    // No page images are passed. That is enough only while the original can be set up itself;
    // otherwise Ausgeben answers with ErrSeitenbilderNoetig and the expectation below fails.
    auto a = dienst.Ausgeben(v.ID, {}, "1.0.0");
    EXPECT_TRUE(a) << a.error().Text();
    // Loaded again because Ausgeben changed the status and raised the version in the database; v
    // still holds the values from before, and the new-version test compares against the current
    // version.
    return *dienst.Laden(v.ID);
  }
  Ausfertigungsstand stand(int64_t id) {
    auto s = dienst.AusfertigungsstandLaden(id);
    EXPECT_TRUE(s) << s.error().Text();
    // The expectation only records a failure, so a default state is returned and the calling test
    // runs on; an ASSERT cannot be used in a function that returns a value.
    return s ? *s : Ausfertigungsstand{};
  }
  // Uses the route "post", which needs neither a note nor a dispatch row. The result is handed
  // back unchecked so that tests can look at a refusal as well as at the new state.
  Ergebnis<Ausfertigungsstand> vermerken(int64_t id, int64_t nr, std::string notiz = "") {
    return dienst.UebergabeVermerken(id, nr, "post", notiz, "1.0.0");
  }
  // A dispatch row as the e-mail dispatch writes it, with its handover in
  // the same transaction.
  int64_t versandMitUebergabe(int64_t id, int64_t nr) {
    // The handover is entered through the same transaction because it refers to the dispatch row,
    // which is not committed yet. The row starts as 'laeuft', a status that ZaehltSQL counts, so
    // the copy is used up from the commit on.
    auto tx = st->DB->Begin();
    EXPECT_TRUE(tx);
    // The id is bound twice: once as the case of the dispatch, once in the subselect that fills
    // nachricht_id with the id of the case's original, a file that already exists.
    auto ein = (*tx)->Exec(
        "INSERT INTO versand (vorgang_id, gestartet, status, absender, an, betreff, text, anlagen, nachricht_id, "
        "message_id, server, programmversion) VALUES (?, '2026-10-07T19:00:00+02:00', 'laeuft', 'a@b.example', "
        "'[]', 'R', 'T', '[]', (SELECT original_id FROM vorgang WHERE id = ?), '<m@x>', 'smtp', '1.0.0')",
        id, id);
    EXPECT_TRUE(ein) << ein.error().Text();
    auto u = dienst.UebergabeEintragen(**tx, {id, nr, "email", ein->letzteId, "", dienst.zeit(), "1.0.0"});
    EXPECT_TRUE(u) << u.error().Text();
    EXPECT_TRUE((*tx)->Commit());
    return ein->letzteId;
  }

  int k = 0;
};

// Follows one case through its whole sequence: the next copy is 0, becomes 1 with the handover of
// the Original, stays 1 while the duplicate is merely issued, and becomes 2 once that is handed
// over too.
TEST_F(AusfertigungTest, FolgeDerAusfertigungen) {
  Vorgang v = ausgegeben("beide");
  // The Original is next and is handed out without writing anything.
  auto s = stand(v.ID);
  EXPECT_TRUE(s.Moeglich);
  EXPECT_EQ(s.Naechste, 0);
  EXPECT_EQ(s.NaechsteText, "Original");
  // New version and correction exclude each other here: before a handover that counts, the invoice
  // may still be replaced, and afterwards it can only be corrected. Both flags flip below once the
  // Original is recorded.
  EXPECT_TRUE(s.NeueFassung);
  EXPECT_FALSE(s.Korrektur);
  ASSERT_EQ(s.Ausfertigungen.size(), 1u);
  ASSERT_EQ(s.Ausfertigungen[0].Dateien.size(), 2u);
  // Counted before and after the call, since supplying the Original must leave no audit entry,
  // whereas issuing a duplicate writes one.
  int64_t protokoll = anzahl("SELECT count(*) FROM protokoll");
  auto o = dienst.AusfertigungBereitstellen(v.ID, "1.0.0");
  ASSERT_TRUE(o) << o.error().Text();
  EXPECT_EQ(o->Nr, 0);
  EXPECT_EQ(anzahl("SELECT count(*) FROM protokoll"), protokoll);

  // Copy 1 cannot be recorded before the Original.
  EXPECT_EQ(vermerken(v.ID, 1).error().Text(), kGeaendert);
  auto nach = vermerken(v.ID, 0);
  ASSERT_TRUE(nach) << nach.error().Text();
  EXPECT_TRUE(nach->Uebergeben);
  EXPECT_EQ(nach->Naechste, 1);
  EXPECT_FALSE(nach->NeueFassung);
  EXPECT_TRUE(nach->Korrektur);
  // Nor copy 1 before it is issued.
  EXPECT_EQ(vermerken(v.ID, 1).error().Text(), kGeaendert);

  // Another program version than the one that made the outputs, so the check below shows that a
  // duplicate carries the version that issued it.
  auto d1 = dienst.AusfertigungBereitstellen(v.ID, "1.0.1");
  ASSERT_TRUE(d1) << d1.error().Text();
  EXPECT_EQ(d1->Nr, 1);
  EXPECT_EQ(d1->Bezeichnung, "Duplikat 1");
  EXPECT_EQ(d1->Programmversion, "1.0.1");
  ASSERT_EQ(d1->Dateien.size(), 2u);
  // Taken from the state before the duplicate was issued. File 0 is the hybrid and file 1 the XML,
  // because outputs are listed by id and "beide" makes them in that order.
  const auto& original = nach->Ausfertigungen[0];
  EXPECT_TRUE(d1->Dateien[0].Dateiname.ends_with("_ZUGFeRD_Duplikat_1.pdf")) << d1->Dateien[0].Dateiname;
  // The stamped PDF has content of its own and therefore an archive entry of its own.
  EXPECT_NE(d1->Dateien[0].Datei.ID, original.Dateien[0].Datei.ID);
  // The XML is the very archived file of the Original's, and reading it
  // answers with the Original's entry.
  EXPECT_EQ(d1->Dateien[1].Datei.ID, original.Dateien[1].Datei.ID);
  auto xml = dienst.AusfertigungsdateiLesen(v.ID, d1->Dateien[1].Datei.ID);
  ASSERT_TRUE(xml) << xml.error().Text();
  EXPECT_EQ(xml->first.Dateiname, original.Dateien[1].Dateiname);
  auto pdf = dienst.AusfertigungsdateiLesen(v.ID, d1->Dateien[0].Datei.ID);
  ASSERT_TRUE(pdf) << pdf.error().Text();
  auto originalPdf = dienst.AusfertigungsdateiLesen(v.ID, original.Dateien[0].Datei.ID);
  ASSERT_TRUE(originalPdf);
  // The stamp may change the pages but not the invoice data: the XML embedded in the duplicate has
  // to equal that of the Original.
  EXPECT_TRUE(*pdfa::EingebetteteXML(pdf->second, "EN 16931") == *pdfa::EingebetteteXML(originalPdf->second, "EN 16931"));
  // The imported original belongs to the case but to none of its copies, and belonging to the case
  // is not enough to be read this way.
  EXPECT_EQ(dienst.AusfertigungsdateiLesen(v.ID, v.Original.ID).error().Text(),
            "Diese Datei gehört zu keiner Ausfertigung des Vorgangs.");
  auto audit = eintraege("duplikat_ausgestellt");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].Details["ausfertigung"], 1);
  // Both dates are the same because the outputs and the duplicate are made on the same day of the
  // service's clock.
  EXPECT_EQ(audit[0].Details["stempel"], "DUPLIKAT 1 – Ausfertigung vom 07.10.2026 · Original vom 07.10.2026");
  EXPECT_EQ(audit[0].Details["dateien"].size(), 2u);

  // Asked again before its handover: the same duplicate, nothing written.
  auto wieder = dienst.AusfertigungBereitstellen(v.ID, "1.0.1");
  ASSERT_TRUE(wieder);
  EXPECT_EQ(wieder->ID, d1->ID);
  // Only the duplicate is a row; the Original is put together from the outputs and appears in the
  // state without one.
  EXPECT_EQ(anzahl("SELECT count(*) FROM ausfertigung"), 1);
  // Issuing a number that is not the next one stores nothing.
  EXPECT_EQ(dienst.duplikatAusstellen(v.ID, 3, "1.0.1").error().Text(), kGeaendert);

  // The same call was refused twice above; it succeeds now because the Original is handed over and
  // copy 1 exists as a row.
  ASSERT_TRUE(vermerken(v.ID, 1));
  EXPECT_EQ(stand(v.ID).Naechste, 2);
  auto d2 = dienst.AusfertigungBereitstellen(v.ID, "1.0.1");
  ASSERT_TRUE(d2) << d2.error().Text();
  EXPECT_EQ(d2->Nr, 2);
  // Three copies are listed: the Original and two duplicates. The second duplicate is issued but
  // not handed over, so it stays the next copy and is flagged accordingly.
  auto ende = stand(v.ID);
  ASSERT_EQ(ende.Ausfertigungen.size(), 3u);
  EXPECT_TRUE(ende.Ausfertigungen[1].Uebergeben);
  EXPECT_FALSE(ende.Ausfertigungen[2].Uebergeben);
  ASSERT_EQ(ende.Uebergaben.size(), 2u);
  EXPECT_EQ(ende.Uebergaben[0].Bezeichnung, "Duplikat 1");  // newest first
  EXPECT_EQ(ende.Uebergaben[0].WegText, "Ausgedruckt / per Post");

  // A saved copy file is recorded with its output.
  auto ziel = ordner.pfad / "ablage";
  fs::create_directories(ziel);
  auto gespeichert = dienst.AusfertigungSpeichern(v.ID, d2->Dateien[0].Datei.ID, (ziel / "d.pdf").string());
  ASSERT_TRUE(gespeichert) << gespeichert.error().Text();
  auto g = eintraege("ausgabe_gespeichert");
  ASSERT_EQ(g.size(), 1u);
  // The entry names the output from which the copy file was derived, but the file name of the
  // duplicate, so the audit shows which copy was saved.
  EXPECT_EQ(g[0].Details["ausgabe"], d2->Dateien[0].AusgabeID);
  EXPECT_EQ(g[0].Details["datei"], d2->Dateien[0].Dateiname);
}

TEST_F(AusfertigungTest, UebergabenPruefen) {
  Vorgang v = ausgegeben("xml");
  // One refusal per rule: "email" is a known route but not to be recorded by hand, "sonstiges"
  // needs a note and blanks alone do not count as one, and an unknown key is quoted with its
  // quotation mark escaped.
  struct Fall {
    std::string weg, notiz, fehler;
  } faelle[] = {
      {"email", "", "Für E-Mails aus Zelto bitte „Per E-Mail senden …“ verwenden; das wird automatisch vermerkt."},
      {"sonstiges", "   ", "Bitte bei „Sonstiges“ kurz angeben, wie übergeben wurde."},
      {"brief\"", "", "Unbekannter Übergabeweg \"brief\\\"\""},
  };
  for (const auto& f : faelle) {
    auto r = dienst.UebergabeVermerken(v.ID, 0, f.weg, f.notiz, "1.0.0");
    ASSERT_FALSE(r) << f.weg;
    EXPECT_EQ(r.error().Text(), f.fehler);
  }
  // An e-mail handover needs its dispatch, and a dispatch belongs to e-mail.
  for (auto [weg, versand] : {std::pair{"email", 0}, std::pair{"post", 7}}) {
    // The transaction is not committed. No dispatch row 7 is inserted either, so the expected text
    // shows that the pairing of route and dispatch is checked before the handover is stored.
    auto tx = st->DB->Begin();
    auto r = dienst.UebergabeEintragen(**tx, {v.ID, 0, weg, versand, "", dienst.zeit(), "1.0.0"});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text(), "E-Mail-Übergaben entstehen nur über den Versand");
  }
  // None of the five refused attempts, three by hand and two through a transaction, left a row.
  EXPECT_EQ(anzahl("SELECT count(*) FROM uebergabe"), 0);

  // A note is trimmed and cut to 500 code points.
  std::string lang;
  // In UTF-8 an "ä" takes two bytes, so the 600 letters are 1200 bytes. 500 code points are
  // therefore the first 1000 bytes, which is what substr, counting bytes, cuts out below.
  for (int i = 0; i < 600; ++i) lang += "ä";
  // The blanks also fix the order of the steps: cutting before trimming would spend two of the 500
  // places on the leading blanks and leave only 498 letters.
  ASSERT_TRUE(vermerken(v.ID, 0, "  " + lang + "  "));
  auto u = stand(v.ID).Uebergaben;
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(u[0].Notiz, lang.substr(0, 1000));
  auto audit = eintraege("uebergabe");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].Details["weg"], "Ausgedruckt / per Post");
  EXPECT_EQ(audit[0].Details["ausfertigung"], "Original");
  EXPECT_EQ(audit[0].Details["notiz"], lang.substr(0, 1000));

  // An empty note stays out of the audit details.
  Vorgang w = ausgegeben("xml");
  ASSERT_TRUE(vermerken(w.ID, 0));
  // Two handovers are in the audit by now. Index 0 has to be the newest, since the entry of the
  // first case does contain a note.
  EXPECT_FALSE(eintraege("uebergabe")[0].Details.contains("notiz"));

  // Incoming invoices and cases not yet generated have no copies.
  Vorgang e = freigegeben(fit(++k), "kopie", "eingang");
  auto eingang = stand(e.ID);
  EXPECT_FALSE(eingang.Moeglich);
  EXPECT_EQ(eingang.Grund, "Eingangsrechnungen werden nicht an Kunden übergeben.");
  // The lists are sent empty, never left out, and the routes always.
  Json j = ZuJson(eingang);
  for (const char* liste : {"ausfertigungen", "uebergaben", "fruehere", "korrekturen"})
    EXPECT_EQ(j.at(liste), Json::array()) << liste;
  EXPECT_EQ(j.at("wege").size(), 6u);
  EXPECT_EQ(j.at("wege").at("portal"), "Hochgeladen (Portal)");
  Vorgang f = freigegeben(fit(++k), "xml");
  // For a released case without outputs the state gives a reason meant for display, while the two
  // calls that would act on a copy refuse with an error text of their own.
  EXPECT_EQ(stand(f.ID).Grund, "Erst die E-Rechnung erzeugen.");
  EXPECT_EQ(vermerken(f.ID, 0).error().Text(), "Ausfertigungen gibt es nur für ausgegebene Ausgangsrechnungen");
  EXPECT_EQ(dienst.AusfertigungBereitstellen(f.ID, "1").error().Text(),
            "Ausfertigungen gibt es nur für ausgegebene Ausgangsrechnungen");
}

TEST_F(AusfertigungTest, NichtGesendeterVersandZaehltNicht) {
  Vorgang v = ausgegeben("xml");
  int64_t versand = versandMitUebergabe(v.ID, 0);
  auto s = stand(v.ID);
  EXPECT_TRUE(s.Uebergeben);  // a running dispatch counts as delivered
  EXPECT_EQ(s.Naechste, 1);
  // Only the dispatch row is changed, not the handover. The next copy still falls back from 1 to
  // 0, because the answer is worked out from the rows at each reading.
  ASSERT_TRUE(st->DB->Exec("UPDATE versand SET status = 'nicht_gesendet' WHERE id = ?", versand));
  s = stand(v.ID);
  EXPECT_FALSE(s.Uebergeben);
  EXPECT_EQ(s.Naechste, 0);
  ASSERT_EQ(s.Uebergaben.size(), 1u);
  // The handover stays in the list with the status of its dispatch; it merely no longer counts.
  EXPECT_FALSE(s.Uebergaben[0].Zaehlt);
  EXPECT_EQ(s.Uebergaben[0].VersandStatus, "nicht_gesendet");
  // The short question whether the case was handed over must follow the same counting rule as the
  // full state.
  EXPECT_FALSE(*dienst.Uebergeben(v.ID));
  // The Original can be handed over again, and a new version is allowed.
  ASSERT_TRUE(vermerken(v.ID, 0));
  // The handover just recorded by hand has no dispatch and so counts unconditionally; it closes
  // the way to a new version, although the failed dispatch before it did not.
  EXPECT_EQ(dienst.NeueFassung(v.ID, "Tippfehler").error().Text(),
            "Die Rechnung wurde bereits an den Kunden übergeben. Änderungen sind nur noch als Rechnungskorrektur oder "
            "Storno möglich („Korrektur importieren …“).");
}

TEST_F(AusfertigungTest, NeueFassung) {
  Vorgang v = ausgegeben("beide");
  EXPECT_EQ(dienst.NeueFassung(v.ID, "  ").error().Text(), "Bitte einen Grund angeben");
  Vorgang f = freigegeben(fit(++k), "xml");
  // A released case without outputs needs no new version, since revoking its release is enough;
  // the refusal says so.
  EXPECT_EQ(dienst.NeueFassung(f.ID, "x").error().Text(),
            "Eine neue Fassung ist nur für ausgegebene Rechnungen nötig – vorher genügt „Freigabe aufheben“.");

  ASSERT_TRUE(dienst.NeueFassung(v.ID, " Anschrift falsch "));
  auto fl = dienst.FreigabeLaden(v.ID);
  ASSERT_TRUE(fl);
  // The outer result is a success and the inner value is empty: loading worked, but the case no
  // longer has a current release.
  EXPECT_FALSE(*fl);
  // The release keeps the trimmed reason behind a prefix, while the audit entry checked below
  // holds the bare reason.
  EXPECT_EQ((*st->DB->QueryRow("SELECT aufhebungsgrund FROM freigabe WHERE vorgang_id = ?", v.ID))->Text(0),
            "Neue Fassung: Anschrift falsch");
  Vorgang neu = *dienst.Laden(v.ID);
  EXPECT_EQ(neu.Status, "entwurf");
  EXPECT_EQ(neu.Version, v.Version + 1);
  auto s = stand(v.ID);
  EXPECT_FALSE(s.Moeglich);
  // Both files of the revoked release are still stored. With no current release they all count as
  // earlier outputs.
  EXPECT_EQ(s.Fruehere.size(), 2u);
  auto audit = eintraege("neue_fassung");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].Details["bisherigeDateien"], 2);
  EXPECT_EQ(audit[0].Details["grund"], "Anschrift falsch");
}

TEST_F(AusfertigungTest, KorrekturVerknuepftUndBelegtVor) {
  Vorgang v = ausgegeben("xml");
  fs::path datei = ordner.pfad / "korrektur.pdf";
  // The stream is a temporary and closes at the end of this statement, so the file is completely
  // written before it is imported.
  std::ofstream(datei, std::ios::binary) << fit(++k);
  // "gutschrift" occurs below as a document type, but a link between cases is either a correction
  // or a cancellation.
  EXPECT_EQ(dienst.KorrekturImportieren(v.ID, datei.string(), "gutschrift").error().Text(),
            "Bitte Korrektur oder Storno wählen");
  Vorgang offen = freigegeben(fit(++k), "xml");
  EXPECT_EQ(dienst.KorrekturImportieren(offen.ID, datei.string(), "storno").error().Text(),
            "Eine Korrektur bezieht sich auf eine ausgegebene Rechnung. Vorher genügt es, den Vorgang selbst zu "
            "bearbeiten.");
  // The corrected invoice's own original is no correction.
  fs::path eigene = ordner.pfad / "eigene.pdf";
  // A copy of the archived original under another name: the refusal must come from the content,
  // not from the file name.
  ASSERT_TRUE(fs::copy_file(dienst.Archiv->Pfad(v.Original), eigene));
  EXPECT_EQ(dienst.KorrekturImportieren(v.ID, eigene.string(), "korrektur").error().Text(),
            Format("Diese Datei wurde bereits importiert (Vorgang %d). Bitte die Korrektur als eigene Datei "
                   "importieren.",
                   v.ID));

  auto r = dienst.KorrekturImportieren(v.ID, datei.string(), "korrektur");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_TRUE(r->Neu);
  EXPECT_EQ(r->vorgang.BezugID, v.ID);
  EXPECT_EQ(r->vorgang.BezugArt, "korrektur");
  EXPECT_EQ(r->vorgang.BezugNummer, v.Rechnungsnummer);
  auto audit = eintraege("korrektur_verknuepft");
  ASSERT_EQ(audit.size(), 1u);
  // The entry is filed under the new correction; the corrected invoice appears in its details.
  EXPECT_EQ(audit[0].ObjektID, r->vorgang.ID);
  EXPECT_EQ(audit[0].Details["bezugVorgang"], v.ID);
  EXPECT_EQ(audit[0].Details["art"], "korrektur");
  auto s = stand(v.ID);
  ASSERT_EQ(s.Korrekturen.size(), 1u);
  EXPECT_EQ(s.Korrekturen[0].ID, r->vorgang.ID);

  // Its recognition pre-fills the reference from the linked release.
  auto roh = erkennung::RohdatenLesen(
      R"({"seiten":[{"nr":1,"breite":595,"hoehe":842,"quelle":"text","zeilen":[{"y":100,"h":12,)"
      R"("teile":[{"x":50,"b":120,"text":"Rechnungskorrektur K-7"}]}]}]})");
  ASSERT_TRUE(roh) << roh.error().Text();
  auto entwurf = dienst.ErkennungSpeichern(r->vorgang.ID, *roh, "1.0.0", false);
  ASSERT_TRUE(entwurf) << entwurf.error().Text();
  // The recognised text names no invoice, only "Rechnungskorrektur K-7", so number and date can
  // come only from the release of the linked case. That is why both fields are marked as
  // calculated and merely probable.
  EXPECT_EQ(entwurf->Daten.bezug, "R-2026-001");
  EXPECT_EQ(entwurf->Daten.bezugDatum, "2026-03-01");
  for (const char* feld : {"bezug", "bezugDatum"}) {
    EXPECT_EQ(entwurf->Felder[feld].guete, "wahrscheinlich") << feld;
    EXPECT_EQ(entwurf->Felder[feld].quelle, "berechnet") << feld;
  }

  // Pre-filling the reference of the linked draft.
  const std::string verknuepft =
      Format("Aus dem verknüpften Vorgang %d (Rechnung R-2026-001) übernommen – bitte prüfen.", v.ID);
  // Row 1 has no reference and gets the linked number and type. Row 2 names another invoice: its
  // number and type stay, but the reference becomes unsure. Row 3 already names the linked
  // invoice, so it keeps its quality, while the merely probable type "rechnung" becomes "storno".
  // Row 4 differs in that its type is sure and therefore survives. An empty bezugGuete means the
  // field status stays as it was.
  struct Fall {
    std::string art, bezug, dokumentart, dokumentartGuete;
    std::string erwartetBezug, bezugGuete, erwartetArt;
  } faelle[] = {
      {"korrektur", "", "", "", "R-2026-001", "wahrscheinlich", "korrektur"},
      {"korrektur", "R-1999-9", "gutschrift", "wahrscheinlich", "R-1999-9", "unsicher", "gutschrift"},
      {"storno", "R-2026-001", "rechnung", "wahrscheinlich", "R-2026-001", "", "storno"},
      {"storno", "", "rechnung", "sicher", "R-2026-001", "wahrscheinlich", "rechnung"},
  };
  for (const auto& f : faelle) {
    // A copy, so that changing the kind of link for one row does not reach the next. It hides the
    // fixture's counter of the same name inside the loop.
    Vorgang k = r->vorgang;
    k.BezugArt = f.art;
    rechnung::Daten d;
    d.bezug = f.bezug;
    d.dokumentart = f.dokumentart;
    rechnung::Feldstatusse felder;
    // Every row starts with a confirmed, sure field on page 1, even where the reference is empty.
    // The checks below can thus tell a status that was replaced from one that was only lowered.
    felder["bezug"] = {.guete = "sicher", .quelle = "text", .seite = 1, .bestaetigt = true};
    if (!f.dokumentartGuete.empty()) felder["dokumentart"] = {.guete = f.dokumentartGuete, .quelle = "text"};
    ASSERT_TRUE(dienst.bezugVorbelegen(*st->DB, k, d, felder));
    SCOPED_TRACE(f.bezug + "/" + f.dokumentart);
    EXPECT_EQ(d.bezug, f.erwartetBezug);
    // The date comes from the linked release in each row, even where the document names another
    // invoice number.
    EXPECT_EQ(d.bezugDatum, "2026-03-01");
    EXPECT_EQ(felder["bezugDatum"].quelle, "berechnet");
    EXPECT_EQ(felder["bezugDatum"].hinweis, verknuepft);
    EXPECT_EQ(d.dokumentart, f.erwartetArt);
    if (f.bezugGuete == "wahrscheinlich") {
      // Compared as a whole: page and confirmation must be back at their defaults, because a
      // confirmation of the old value must not carry over to the pre-filled one.
      EXPECT_EQ(felder["bezug"], (rechnung::Feldstatus{.guete = "wahrscheinlich", .quelle = "berechnet",
                                                       .hinweis = verknuepft}));
    } else if (f.bezugGuete == "unsicher") {
      EXPECT_EQ(felder["bezug"].guete, "unsicher");
      // The number from the document is kept, but its confirmation is withdrawn because it
      // contradicts the link; the page stays, as the value still comes from there.
      EXPECT_FALSE(felder["bezug"].bestaetigt);
      EXPECT_EQ(felder["bezug"].seite, 1);
      EXPECT_TRUE(felder["bezug"].hinweis.starts_with("Laut Beleg bezieht sich dieser auf R-1999-9 – verknüpft ist "
                                                      "aber Rechnung R-2026-001"));
    } else {
      EXPECT_EQ(felder["bezug"].guete, "sicher");
    }
    if (f.erwartetArt == "storno") {
      EXPECT_EQ(felder["dokumentart"].hinweis, Format("Als Storno zu Vorgang %d importiert – bitte prüfen.", v.ID));
    }
  }
}

TEST_F(AusfertigungTest, GeaenderteArchivdateiStopptDasAusstellen) {
  Vorgang v = ausgegeben("zugferd");
  // With the Original handed over, the next copy is a duplicate, which has to be made from the
  // archived hybrid.
  ASSERT_TRUE(vermerken(v.ID, 0));
  auto a = *dienst.AktuelleAusgaben(v.ID);
  fs::path pfad = dienst.Archiv->Pfad(a[0].Datei);
  // Write permission is added first so that the archived file can be damaged in place.
  fs::permissions(pfad, fs::perms::owner_write, fs::perm_options::add);
  store::test::Beschaedigen(pfad);
  auto r = dienst.AusfertigungBereitstellen(v.ID, "1.0.0");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Die archivierte Datei " + a[0].Datei.Originalname +
                                  " stimmt nicht mehr mit ihrer Prüfsumme überein – Archiv prüfen.");
  // The refusal must come before anything is stored: neither a copy row nor an audit entry may
  // remain.
  EXPECT_EQ(anzahl("SELECT count(*) FROM ausfertigung"), 0);
  EXPECT_TRUE(eintraege("duplikat_ausgestellt").empty());
}

// The program's own signature field has no appearance; the duplicate of a
// signed hybrid is signed anew, or carries no signature when signing is off.
TEST_F(AusfertigungTest, SigniertesOriginal) {
  // Static, so key and certificate are made once, and the lambda below can use them without
  // capturing them.
  static auto material = *signatur::ZertifikatErzeugen("Muster GmbH", 5, zeit::Jetzt());
  auto signierer = [](std::string_view pdf) -> Ergebnis<Signiert> {
    auto s = signatur::Signieren(pdf, material.schluessel, material.zertifikat, "Muster GmbH", "Rechnung", "Köln");
    if (!s) return Fehlschlag(s.error());
    return Signiert{std::move(*s), {}};
  };
  for (bool signieren : {true, false}) {
    SCOPED_TRACE(signieren);
    // Set in both rounds before the outputs are made, since each needs a signed Original; only the
    // second round switches signing off before the duplicate is issued.
    dienst.Signierer = signierer;
    Vorgang v = ausgegeben("zugferd");
    auto o = dienst.AktuelleAusgaben(v.ID);
    ASSERT_TRUE(o);
    auto original = dienst.archivLesen((*o)[0].Datei);
    ASSERT_TRUE(pdfa::Vorpruefen(*original).Signiert);
    if (!signieren) dienst.Signierer = nullptr;
    ASSERT_TRUE(vermerken(v.ID, 0));
    auto d = dienst.AusfertigungBereitstellen(v.ID, "1.0.0");
    ASSERT_TRUE(d) << d.error().Text();
    auto pdf = dienst.archivLesen(d->Dateien[0].Datei);
    ASSERT_TRUE(pdf);
    // Signed when a signer is set, unsigned when not: the signature of the Original must never be
    // carried into the changed file.
    EXPECT_EQ(pdfa::Vorpruefen(*pdf).Signiert, signieren);
    EXPECT_TRUE(*pdfa::EingebetteteXML(*pdf, "EN 16931") == *pdfa::EingebetteteXML(*original, "EN 16931"));
    std::string name = signieren ? "duplikat-signiert" : "duplikat-signatur-entfernt";
    pdfwerk::test::HybridAusgeben(name, *pdf, *pdfa::EingebetteteXML(*pdf, "EN 16931"));
    pdfwerk::test::Ausgeben("duplikat", name + ".pdf", *pdf);
    pdfwerk::test::Ausgeben("duplikat", name + ".original.pdf", *original);
  }
}

TEST(Ausfertigung, NamenUndDaten) {
  // The third and fourth names have a dot only in the folder part, before the last separator, so
  // the suffix goes to the end. A backslash counts as a separator just like a slash.
  struct {
    std::string name;
    int64_t nr;
    std::string erwartet;
  } namen[] = {
      {"Rechnung_17_ZUGFeRD.pdf", 2, "Rechnung_17_ZUGFeRD_Duplikat_2.pdf"},
      {"Rechnung", 1, "Rechnung_Duplikat_1"},
      {"ordner.x/Rechnung", 3, "ordner.x/Rechnung_Duplikat_3"},
      {"a.b\\c", 1, "a.b\\c_Duplikat_1"},
  };
  for (const auto& f : namen) EXPECT_EQ(duplikatName(f.name, f.nr), f.erwartet);
  // In UTC this moment is already 04:30 on the 8th; the date is taken as written, in its own
  // offset.
  EXPECT_EQ(datumDeutsch("2026-10-07T23:30:00-05:00"), "07.10.2026");
  EXPECT_EQ(datumDeutsch("gestern"), "gestern");
  Ausgabe a;
  // A default output has no "fxProfil" in its check record and so falls back.
  EXPECT_EQ(fxProfil(a), "EN 16931");
  a.Pruefung = Json{{"fxProfil", "XRECHNUNG"}};
  EXPECT_EQ(fxProfil(a), "XRECHNUNG");
  EXPECT_EQ(Bezeichnung(0), "Original");
  EXPECT_EQ(Bezeichnung(12), "Duplikat 12");
}

}  // namespace
}  // namespace zelto::vorgang

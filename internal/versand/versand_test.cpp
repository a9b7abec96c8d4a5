// Dispatch drafts, sends and their states on a real store and archive, with
// cases output by the output step itself. The transmission is a recording
// stand-in, except where a real SMTP server on loopback takes the message.
#include "internal/versand/versand.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <thread>

#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/vorgang/ausgabe_testhilfe.h"
#include "libs/erechnung/mailer/testserver.h"

namespace zelto::versand {
namespace {

using namespace vorgang::test;

const std::string kGeaendert = "Die Ausfertigung hat sich inzwischen geändert – bitte die Ansicht aktualisieren";

// Runs the dispatch service on the store, archive and case service of AusgabeTest, with a
// transmission that sends nothing. Each call of it adds the envelope recipients and the raw
// message to gesendet and returns the current value of antwort, so a test sets antwort before it
// calls Senden and looks into gesendet afterwards.
class VersandTest : public AusgabeTest {
 protected:
  void SetUp() override {
    AusgabeTest::SetUp();
    // A fatal failure in the base SetUp leaves that function only, so without this check the lines
    // below would go on with a fixture that is not fully set up.
    if (HasFatalFailure()) return;
    versand.DB = st->DB;
    versand.Jetzt = dienst.Jetzt;
    versand.Archiv = dienst.Archiv;
    // dienst is a member of the fixture, so the pointer gets a deleter that does nothing; the
    // default one would call delete on an object that was never allocated on its own.
    versand.Vorgang = std::shared_ptr<const vorgang::Dienst>(&dienst, [](const vorgang::Dienst*) {});
    versand.Uebertragen = [this](const mailer::Account&, const std::vector<std::string>& an, std::string_view roh) {
      // The message arrives as a view that may end with the call, so its bytes are copied here.
      gesendet.push_back({an, std::string(roh)});
      return antwort;
    };
    antwort.result.ServerReply = "250 2.0.0 Ok";
    konto.Host = "smtp.zelto.example";
    konto.Port = 587;
    konto.Encryption = "starttls";
    konto.AuthEnabled = true;
    konto.Username = "rechnung@zelto.example";
    // A distinctive text: a later test searches the sent message and the audit log for it and
    // expects no match.
    konto.Password = "geheim-passwort";
    konto.FromAddress = "rechnung@zelto.example";
    konto.FromName = "Zelto Werkstatt";
  }

  static rechnung::Daten daten() {
    auto d = basis();
    d.waehrung = "EUR";
    return d;
  }
  // Takes a case through release and output and loads it again, so the caller sees the state after
  // the output. Each call raises k, which gives every case of a test a different input for fit().
  // EXPECT is used because ASSERT needs a function returning void.
  vorgang::Vorgang ausgegeben(const std::string& art = "beide", const std::string& richtung = "ausgang",
                              const rechnung::Daten& d = daten()) {
    auto v = freigegeben(fit(++k), art, richtung, "text", d);
    auto a = dienst.Ausgeben(v.ID, {}, "1.0.0");
    EXPECT_TRUE(a) << a.error().Text();
    return *dienst.Laden(v.ID);
  }
  // Without settings the templates are empty and the service uses its own texts. If reading fails,
  // the test is marked as failed and goes on with an empty draft, whose Moeglich is false.
  Entwurf entwurf(int64_t id, const einstellung::Versand& e = {}) {
    auto r = versand.Vorbereiten(id, e);
    EXPECT_TRUE(r) << r.error().Text();
    return r ? *r : Entwurf{};
  }
  // An order for every attachment of the draft, every hint confirmed.
  Auftrag auftrag(const Entwurf& e) {
    Auftrag a;
    a.An = {"einkauf@kunde.example"};
    a.Betreff = "Rechnung R-2026-001";
    // The second line starts with a dot on purpose: SMTP doubles such a dot on the wire, and the
    // test against a real server checks that the message arrives unchanged.
    a.Text = "Guten Tag,\n.anbei die Rechnung.\n";
    for (const auto& x : e.Anlagen) a.AusgabeIDs.push_back(x.AusgabeID);
    for (const auto& h : e.Hinweise) a.Bestaetigt.push_back(h.Code);
    return a;
  }
  // Stores a validation result for one attachment as if a check had run. The case is found through
  // the output row, and the hash and both ids come from the draft, so the result belongs to
  // exactly this file. A draft made earlier does not change; tests must ask for a new one.
  void pruefungSpeichern(const Anlage& a, const std::string& status) {
    vorgang::Validierung r;
    r.VorgangID = dienst.Laden((*st->DB->QueryRow("SELECT vorgang_id FROM ausgabe WHERE id = ?", a.AusgabeID))->Ganz(0))->ID;
    r.DateiID = a.DateiID;
    r.AusgabeID = a.AusgabeID;
    r.SHA256 = a.SHA256;
    r.Dateiname = a.Dateiname;
    r.Weg = "lokal";
    r.Dienst = "test";
    r.Status = status;
    r.Programmversion = "1.0.0";
    auto s = dienst.ValidierungSpeichern(r);
    ASSERT_TRUE(s) << s.error().Text();
  }

  int k = 0;
  Dienst versand;
  mailer::Account konto;
  mailer::Transmission antwort;
  std::vector<std::pair<std::vector<std::string>, std::string>> gesendet;
};

TEST_F(VersandTest, EntwurfEinerAusgegebenenRechnung) {
  auto v = ausgegeben();
  // The lambda is called at once and its result lives until the end of the whole statement, long
  // enough for the call of entwurf. Only the subject is set, so the text expected below is the
  // service's own template.
  auto e = entwurf(v.ID, *[] {
    einstellung::Versand s;
    s.Betreff = "Rechnung {Rechnungsnummer}\nvom {Rechnungsdatum}";
    return std::make_unique<einstellung::Versand>(s);
  }());
  ASSERT_TRUE(e.Moeglich) << e.Grund;
  EXPECT_EQ(e.An, std::vector<std::string>{"einkauf@kunde.example"});
  EXPECT_EQ(e.Betreff, "Rechnung R-2026-001 vom 01.03.2026") << "a line break in the subject becomes a blank";
  EXPECT_EQ(e.Text,
            "Guten Tag,\n\nanbei erhalten Sie unsere Rechnung R-2026-001 vom 01.03.2026 über 119,00 EUR.\n"
            "Bitte zahlen Sie bis zum 31.03.2026.\nIhre Bestellung/Referenz: Kostenstelle 12\n\n"
            "Die Rechnung liegt als E-Rechnung bei (ZUGFeRD-PDF und XRechnung (XML)).\n\n"
            "Mit freundlichen Grüßen\nErika Muster\nZelto Werkstatt GmbH")
      << e.Text;
  ASSERT_EQ(e.Anlagen.size(), 2u);
  EXPECT_EQ(e.Anlagen[0].Art, "zugferd");
  EXPECT_EQ(e.Anlagen[1].Art, "xml");
  // Copy number 0 is the Original; duplicates count from 1.
  EXPECT_EQ(e.Ausfertigung, 0);
  EXPECT_EQ(e.AusfertigungText, "Original");
  // One hint for each of the two files, as neither has been checked. The code carries the file id,
  // so confirming one file does not confirm the other.
  ASSERT_EQ(e.Hinweise.size(), 2u);
  EXPECT_EQ(e.Hinweise[0].Code, Format("ungeprueft:%d", e.Anlagen[0].DateiID));
  auto j = ZuJson(e);
  EXPECT_FALSE(j.contains("grund"));
  EXPECT_TRUE(j["bisher"].is_array());
  EXPECT_EQ(j["anlagen"][0]["pruefstatus"], "");
  EXPECT_FALSE(j["anlagen"][0].contains("pruefweg"));
}

// What merely prevents sending comes back as a draft with a reason and without attachments: a
// released case without output files, and an incoming invoice. An unknown case id is a real error.
TEST_F(VersandTest, EntwurfNichtMoeglich) {
  auto frei = freigegeben(fit(++k), "xml");
  auto e = entwurf(frei.ID);
  EXPECT_FALSE(e.Moeglich);
  EXPECT_EQ(e.Grund, "Erst die E-Rechnung erzeugen – versendet werden die erzeugten Dateien.");
  EXPECT_TRUE(e.Anlagen.empty());
  EXPECT_TRUE(ZuJson(e)["bisher"].is_array());

  auto ein = ausgegeben("kopie", "eingang");
  e = entwurf(ein.ID);
  EXPECT_FALSE(e.Moeglich);
  // rfind with position 0 can match at the start only, so this compares the beginning of the text.
  EXPECT_EQ(e.Grund.rfind("Eingangsrechnungen werden nicht versendet", 0), 0u);
  EXPECT_TRUE(e.Anlagen.empty());

  EXPECT_EQ(versand.Vorbereiten(999, {}).error().Text(), "Vorgang nicht gefunden");
}

TEST_F(VersandTest, PartneradresseWennDerKaeuferKeineHat) {
  auto d = daten();
  // An address of blanks counts as missing, and the draft still proposes one that is not taken
  // from this field. Since an address was found, the hint "keine_adresse" must not appear.
  d.kaeufer.email = "  ";
  auto e = entwurf(ausgegeben("zugferd", "ausgang", d).ID);
  EXPECT_EQ(e.An, std::vector<std::string>{"einkauf@kunde.example"});
  for (const auto& h : e.Hinweise) EXPECT_NE(h.Code, "keine_adresse");
}

TEST(Vorlagen, PlatzhalterUndZeilen) {
  rechnung::Daten d;
  d.nummer = "R-7";
  d.datum = " 2026-03-01 ";
  d.zahlung.faellig = "31.03.2026";
  einstellung::Firma f;
  struct Fall {
    std::string zahlbetrag, brutto, betrag;
  };
  // The payable amount wins, and a blank one falls back to the gross total, so " " with "-20"
  // gives "-20,00". "1234.5" gains the thousands dot and a second decimal, "0.005" is rounded up
  // to "0,01", and "12,50" with its comma passes unchanged.
  for (const auto& c : std::vector<Fall>{{"1234.5", "", "1.234,50"}, {" ", "-20", "-20,00"}, {"12,50", "", "12,50"},
                                         {"0.005", "", "0,01"}}) {
    d.summen.zahlbetrag = c.zahlbetrag;
    d.summen.brutto = c.brutto;
    EXPECT_EQ(Platzhalter("", d, f)["Betrag"], c.betrag) << c.zahlbetrag << "/" << c.brutto;
  }
  auto w = Platzhalter("XRechnung (XML)", d, f);
  EXPECT_EQ(w["Rechnungsdatum"], "01.03.2026");
  EXPECT_EQ(w["Faellig"], "31.03.2026") << "not yyyy-mm-dd: unchanged";
  // Ties the two functions together: a placeholder added to the values but not to the list of
  // names, or the other way round, fails here.
  EXPECT_EQ(w.size(), PlatzhalterNamen().size());

  struct Vorlage {
    std::string ein, aus;
  };
  // {Datum} is no known name and stays. {Kundennummer} is known but empty, so its whole line goes,
  // and the carriage return before it goes too. Names must match exactly, so a lower-case first
  // letter or a blank inside the braces leaves the text as it is. One empty placeholder is enough
  // to drop a line: {Format} has a value, {Waehrung} has none. An unclosed brace is plain text.
  for (const auto& c : std::vector<Vorlage>{
           {"Nr. {Rechnungsnummer} am {Datum}", "Nr. R-7 am {Datum}"},
           {"A\r\nKunde {Kundennummer}\nB", "A\nB"},
           {"A\n\nB\n\n\n", "A\n\nB"},
           {"{Rechnungsnummer}{ rechnungsnummer}{rechnungsnummer}{}", "R-7{ rechnungsnummer}{rechnungsnummer}{}"},
           {"{Format} {Waehrung}\nX", "X"},
           {"{Kunde", "{Kunde"},
       })
    EXPECT_EQ(Fuellen(c.ein, w), c.aus) << c.ein;
}

TEST(Hinweise, ReihenfolgeUndZaehlung) {
  Anlage ungueltig{.AusgabeID = 1, .DateiID = 11, .Dateiname = "a.pdf", .Pruefstatus = "ungueltig"};
  Anlage offen{.AusgabeID = 2, .DateiID = 12, .Dateiname = "b.xml"};
  Anlage gut{.AusgabeID = 3, .DateiID = 13, .Dateiname = "c.xml", .Pruefstatus = "gueltig"};
  auto codes = [](const std::vector<Hinweis>& h) {
    std::vector<std::string> c;
    for (const auto& x : h) c.push_back(x.Code);
    return c;
  };
  // The hints follow the order of the attachments, and the valid file adds none. An invalid file
  // must be confirmed, while an unchecked one is only pointed out.
  auto h = hinweise({ungueltig, offen, gut}, {}, 0);
  EXPECT_EQ(codes(h), (std::vector<std::string>{"ungueltig:11", "ungeprueft:12"}));
  EXPECT_TRUE(h[0].Bestaetigen);
  EXPECT_EQ(h[0].Stufe, "fehler");
  EXPECT_FALSE(h[1].Bestaetigen);

  auto mit = [](std::vector<std::string> status) {
    std::vector<Versand> v;
    for (auto& s : status) v.push_back(Versand{.Status = s});
    return v;
  };
  // Of the four earlier dispatches, "angenommen" and "teilweise" count as sent, while "laeuft" and
  // "nicht_gesendet" do not, which gives the 2× in the text. The copy number 1 is named in the
  // same hint, so no separate "duplikat" follows.
  h = hinweise({gut}, mit({"angenommen", "teilweise", "laeuft", "nicht_gesendet"}), 1);
  ASSERT_EQ(codes(h), std::vector<std::string>{"erneut"});
  EXPECT_EQ(h[0].Text,
            "Diese Rechnung wurde bereits 2× versendet. Sie geht als „Duplikat 1“ hinaus: das PDF trägt das "
            "Wasserzeichen „DUPLIKAT“, die E-Rechnung (XML) ist unverändert.");
  EXPECT_EQ(codes(hinweise({gut}, mit({"laeuft"}), 0)), std::vector<std::string>{});
  // No earlier dispatch counts as sent, yet copy number 2 shows that copies have been handed over,
  // so the duplicate gets a hint of its own.
  EXPECT_EQ(codes(hinweise({gut}, mit({"laeuft"}), 2)), std::vector<std::string>{"duplikat"});
  EXPECT_EQ(codes(hinweise({gut}, mit({"unklar", "angenommen"}), 0)),
            (std::vector<std::string>{"unklar_vor", "erneut"}));
}

TEST(Meldungen, JePhase) {
  struct Fall {
    std::string phase;
    bool unsicher;
    std::string ursache, anfang;
  };
  // The last two rows name phases that have sentences of their own, yet must give the Microsoft
  // 365 sentence: one is recognised by its wording whatever the case, the other by its code. The
  // uncertain row has the same phase as the row above it and differs in the flag alone.
  for (const auto& c : std::vector<Fall>{
           {"verbindung", false, "x", "Keine Verbindung zum Mailserver."},
           {"anmeldung", false, "535 5.7.8 falsch", "Anmeldung am Mailserver abgelehnt."},
           {"absender", false, "x", "Der Server lehnt die Absenderadresse ab"},
           {"daten", false, "x", "Der Server hat die Nachricht nicht angenommen;"},
           {"bestaetigung", false, "554 nein", "Der Server hat die Nachricht abgelehnt (z. B."},
           {"bestaetigung", true, "x", "Die Verbindung brach nach der vollständigen Übertragung ab."},
           {"anmeldung", false, "535 5.7.139 Basic Authentication is NOT supported", "Der Server (Microsoft 365)"},
           {"daten", false, "5.7.30 x", "Der Server (Microsoft 365)"},
       }) {
    mailer::TransmitError f{c.phase, c.unsicher, {}, Fehler(c.ursache)};
    auto m = Meldung(f);
    EXPECT_EQ(m.rfind(c.anfang, 0), 0u) << m;
    // The cause only under "Details", never in brackets behind the sentence.
    EXPECT_TRUE(m.ends_with(std::string(kDetailsMarke) + c.ursache)) << m;
    EXPECT_EQ(m.find(" (" + c.ursache + ")"), std::string::npos) << m;
  }
  // Without a phase the text is passed on as it is, with no details part.
  EXPECT_EQ(Meldung({"", false, {}, Fehler("eigener Fehler")}), "eigener Fehler");
  EXPECT_EQ(Meldung({"sonstwo", false, {}, Fehler("x")}), MitDetails("Der E-Mail-Versand ist fehlgeschlagen.", "x"));
  // No recipient taken: the server's answers are the details, not the sentence again.
  EXPECT_EQ(Meldung({"empfaenger", false, {{"a@b.de", "550 5.1.1 unbekannt"}, {"c@d.de", "550 nein"}},
                     Fehler("kein Empfänger wurde vom Server angenommen")}),
            MitDetails("Der Server hat keinen Empfänger angenommen. Bitte die Adressen prüfen.",
                       "a@b.de: 550 5.1.1 unbekannt\nc@d.de: 550 nein"));
}

// A connection that fails for a known reason names it in German; the
// library's text (OpenSSL's, the system's) stays under "Details".
TEST(Meldungen, VerbindungsursachenAufDeutsch) {
  struct Fall {
    std::string ursache, satz;
  };
  // Different causes may share a sentence: a wrong TLS version, an unreadable greeting and a
  // missing STARTTLS all mean that encryption and port do not match. A certificate that was
  // refused also begins with a failed TLS connection, so it must not fall into that group.
  for (const auto& c : std::vector<Fall>{
           {"mailer: TLS-Verbindung zu s:465 fehlgeschlagen: error:0A00010B:SSL routines::wrong version number",
            "Die Verschlüsselung passt nicht zum Port"},
           {"mailer: smtp-client konnte nicht erzeugt werden: unlesbare Serverantwort \"\\x15\\x03\"",
            "Die Verschlüsselung passt nicht zum Port"},
           {"mailer: Server s unterstützt kein STARTTLS", "Die Verschlüsselung passt nicht zum Port"},
           {"mailer: TLS-Verbindung zu s:465 fehlgeschlagen: Serverzertifikat abgelehnt: self-signed certificate",
            "Das Zertifikat des Mailservers wurde nicht anerkannt"},
           {"mailer: Verbindung zu s:25 fehlgeschlagen: Verbindung abgelehnt", "Der Server nimmt an diesem Port"},
           {"mailer: Verbindung zu s:25 fehlgeschlagen: Zeitüberschreitung", "Der Server hat nicht rechtzeitig"},
           {"mailer: Verbindung zu s:25 fehlgeschlagen: Adresse nicht auflösbar: x", "Der Servername ist unbekannt"},
       }) {
    auto m = Meldung({"verbindung", false, {}, Fehler(c.ursache)});
    EXPECT_EQ(m.rfind("Keine Verbindung zum Mailserver. " + c.satz, 0), 0u) << m;
    const auto details = m.find(kDetailsMarke);
    ASSERT_NE(details, std::string::npos) << m;
    // Even under the details the library's prefix is gone, because Meldung strips it before it
    // builds the text.
    EXPECT_EQ(m.substr(details + kDetailsMarke.size()).find("mailer: "), std::string::npos) << m;
    // The sentence itself holds no English of a library.
    for (const char* englisch : {"SSL routines", "certificate", "smtp-client", "wrong version"})
      EXPECT_EQ(m.substr(0, details).find(englisch), std::string::npos) << m;
  }
}

TEST(Auftrag, AusJson) {
  auto a = AuftragAusJson(Json::parse(
      R"({"an":["a@b.de; c@d.de"],"cc":[],"betreff":"R","text":"T","ausgabeIds":[3,4],"kopieAnMich":true,)"
      R"("bestaetigt":["erneut"],"antwortAn":"nie@gelesen.de"})"));
  ASSERT_TRUE(a) << a.error().Text();
  // Two addresses in one entry stay together here; splitting them is left to the send.
  EXPECT_EQ(a->An, std::vector<std::string>{"a@b.de; c@d.de"});
  EXPECT_EQ(a->AusgabeIDs, (std::vector<int64_t>{3, 4}));
  EXPECT_TRUE(a->KopieAnMich);
  EXPECT_EQ(a->AntwortAn, "") << "the reply address comes from the settings only";
  // A present key of the wrong type is an error and not a default, so a malformed choice of files
  // cannot pass for an empty one.
  auto f = AuftragAusJson(Json::parse(R"({"ausgabeIds":"drei"})"));
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().Text().rfind("versand: Auftrag unlesbar: ", 0), 0u);
}

TEST(Namen, ArchivUndServer) {
  // The colons of the time and of the offset become "-" and the plus becomes "_", so
  // 14:05:09+01:00 turns into 14-05-09_01-00. The "Z" of a UTC time stays.
  EXPECT_EQ(archivName(17, "2026-03-03T14:05:09+01:00"), "Versand_17_2026-03-03T14-05-09_01-00.eml");
  EXPECT_EQ(archivName(3, "2026-03-03T13:05:09Z"), "Versand_3_2026-03-03T13-05-09Z.eml");
  mailer::Account k{.Host = "mail.example", .Port = 465, .Username = "u", .Encryption = "ssl", .AuthEnabled = true};
  EXPECT_EQ(serverBeschreibung(k), "mail.example:465 (SSL/TLS), Benutzer u");
  k.Encryption = "none";
  // The user name is still set, but without a login it must not appear in the description.
  k.AuthEnabled = false;
  EXPECT_EQ(serverBeschreibung(k), "mail.example:465 (unverschlüsselt)");
  // An empty encryption setting is described as STARTTLS, not as unencrypted.
  k.Encryption = "";
  EXPECT_EQ(serverBeschreibung(k), "mail.example:465 (STARTTLS)");
}

TEST_F(VersandTest, AuftragFehlerSpeichernNichts) {
  auto v = ausgegeben();
  auto e = entwurf(v.ID);
  struct Fall {
    std::function<void(Auftrag&)> aendern;
    std::string fehler;
  };
  // Each row spoils one field of an order that is otherwise valid. An entry made of separators and
  // blanks counts as no recipient, a subject of a line break and a blank as none, and an output id
  // that the draft does not offer as no attachment.
  for (const auto& c : std::vector<Fall>{
           {[](Auftrag& a) { a.An = {"gut@kunde.example, schlecht@"}; },
            "Empfänger: „schlecht@“ ist keine gültige E-Mail-Adresse."},
           {[](Auftrag& a) { a.An = {" ;, \n"}; }, "Bitte mindestens einen Empfänger angeben."},
           {[](Auftrag& a) { a.Cc = {"x"}; }, "Kopie (Cc): „x“ ist keine gültige E-Mail-Adresse."},
           {[](Auftrag& a) { a.Betreff = "\n "; }, "Bitte einen Betreff angeben."},
           {[](Auftrag& a) { a.AusgabeIDs = {999}; }, "Bitte mindestens eine Datei als Anlage wählen."},
       }) {
    auto a = auftrag(e);
    c.aendern(a);
    auto r = versand.Senden(v.ID, a, konto, "1.0.0");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().Text(), c.fehler);
  }
  // The order was built for another case, but the state of this one is reported first.
  auto r = versand.Senden(freigegeben(fit(++k), "xml").ID, auftrag(e), konto, "1.0.0");
  EXPECT_EQ(r.error().Text(), "Erst die E-Rechnung erzeugen – versendet werden die erzeugten Dateien.");
  // Counted once after all the failures: not one of them may have left a dispatch or called the
  // transmission.
  EXPECT_EQ(anzahl("SELECT count(*) FROM versand"), 0);
  EXPECT_TRUE(gesendet.empty());
}

TEST_F(VersandTest, UngueltigeDateiBrauchtBestaetigung) {
  auto v = ausgegeben();
  auto e = entwurf(v.ID);
  pruefungSpeichern(e.Anlagen[1], "ungueltig");
  // Asked again, because the first draft was made before the check was stored and has no hint
  // about the invalid file.
  e = entwurf(v.ID);
  Auftrag a = auftrag(e);
  // With this single file chosen, the hint for the unchecked PDF no longer applies, so exactly one
  // confirmation is missing below.
  a.AusgabeIDs = {e.Anlagen[1].AusgabeID};
  a.Bestaetigt = {};
  // Taken before the refused send, to show that the refusal comes before anything is written to
  // the archive.
  int64_t dateien = anzahl("SELECT count(*) FROM archiv_datei");
  Sendeergebnis s;
  auto r = versand.Senden(v.ID, a, konto, "1.0.0", &s);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().Ist(ErrBestaetigung));
  ASSERT_TRUE(s.bestaetigen);
  std::string code = Format("ungueltig:%d", e.Anlagen[1].DateiID);
  ASSERT_EQ(s.bestaetigen->Fehlende.size(), 1u);
  EXPECT_EQ(s.bestaetigen->Fehlende[0].Code, code);
  EXPECT_EQ(r.error().Text(), "Bitte bestätigen: " + s.bestaetigen->Fehlende[0].Text);
  EXPECT_EQ(anzahl("SELECT count(*) FROM versand"), 0);
  EXPECT_EQ(anzahl("SELECT count(*) FROM uebergabe"), 0);
  EXPECT_EQ(anzahl("SELECT count(*) FROM archiv_datei"), dateien);
  EXPECT_TRUE(gesendet.empty());

  // "erneut" is confirmed as well although nothing has been sent yet; the record must keep only
  // the confirmation that a hint asked for.
  a.Bestaetigt = {code, "erneut"};
  r = versand.Senden(v.ID, a, konto, "1.0.0");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Bestaetigt, std::vector<std::string>{code}) << "only what a hint asked for";
  ASSERT_EQ(r->Anlagen.size(), 1u);
  EXPECT_EQ(r->Anlagen[0].Art, "xml");
}

TEST_F(VersandTest, AngenommenMitAllemWasDazugehoert) {
  auto v = ausgegeben();
  auto e = entwurf(v.ID);
  Auftrag a = auftrag(e);
  a.An = {"einkauf@kunde.example; chefin@kunde.example"};
  // The same mailbox as the first To address in other letter case. It must be recognised as a
  // repeat, so the envelope below holds three addresses and not four.
  a.Cc = {"EINKAUF@kunde.example"};
  a.KopieAnMich = true;
  a.AntwortAn = "antwort@zelto.example";
  auto r = versand.Senden(v.ID, a, konto, "1.0.0");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Status, "angenommen");
  EXPECT_EQ(r->ServerAntwort, "250 2.0.0 Ok");
  EXPECT_EQ(r->An, (std::vector<std::string>{"einkauf@kunde.example", "chefin@kunde.example"}));
  EXPECT_EQ(r->Bcc, std::vector<std::string>{"rechnung@zelto.example"});
  EXPECT_EQ(r->Server, "smtp.zelto.example:587 (STARTTLS), Benutzer rechnung@zelto.example");
  ASSERT_EQ(gesendet.size(), 1u);
  EXPECT_EQ(gesendet[0].first,
            (std::vector<std::string>{"einkauf@kunde.example", "chefin@kunde.example", "rechnung@zelto.example"}))
      << "the Cc repeating a To address goes out once";

  // What was stored is what went out, and what Laden reads back.
  auto geladen = versand.Laden(v.ID, r->ID);
  ASSERT_TRUE(geladen);
  // Comparing the JSON covers all 22 fields at once, so a column that is written or read in the
  // wrong place shows up here.
  EXPECT_EQ(ZuJson(*geladen), ZuJson(*r));
  auto datei = dienst.Archiv->Laden(r->NachrichtID);
  ASSERT_TRUE(datei);
  EXPECT_EQ(datei->Medientyp, "message/rfc822");
  // The dispatch service uses the same clock as dienst, so the start time inside the file name can
  // be built again here.
  EXPECT_EQ(datei->Originalname, archivName(v.ID, zeit::RFC3339(dienst.Jetzt())));
  EXPECT_EQ(*dienst.Archiv->Lesen(*datei), gesendet[0].second);
  EXPECT_EQ(gesendet[0].second.find("geheim-passwort"), std::string::npos);
  EXPECT_NE(gesendet[0].second.find("Reply-To: antwort@zelto.example\r\n"), std::string::npos);

  auto gestartet = eintraege("versand_gestartet");
  ASSERT_EQ(gestartet.size(), 1u);
  // The audit entry names the message by the hash of its archived file, which links the log to the
  // exact bytes sent.
  EXPECT_EQ(gestartet[0].Details["nachricht"], datei->SHA256);
  EXPECT_EQ(gestartet[0].Details["ausfertigung"], "Original");
  EXPECT_EQ(gestartet[0].Details["kopieAnMich"], true);
  EXPECT_EQ(gestartet[0].Details["messageId"], r->MessageID);
  EXPECT_EQ(gestartet[0].Details["anlagen"].size(), 2u);
  auto angenommen = eintraege("versand_angenommen");
  ASSERT_EQ(angenommen.size(), 1u);
  EXPECT_EQ(angenommen[0].Ergebnis, "ok");
  EXPECT_EQ(anzahl("SELECT count(*) FROM protokoll WHERE details LIKE '%geheim-passwort%'"), 0);
  // A handover of copy number 0 is recorded with the dispatch; it is what makes the next draft
  // offer duplicate 1.
  EXPECT_EQ(anzahl(Format("SELECT count(*) FROM uebergabe WHERE weg = 'email' AND ausfertigung_nr = 0 AND versand_id = %d", r->ID)), 1);

  // The next draft: the Original is handed over, the next copy is duplicate 1.
  auto danach = entwurf(v.ID);
  EXPECT_EQ(danach.Ausfertigung, 1);
  ASSERT_EQ(danach.Bisher.size(), 1u);
  EXPECT_EQ(danach.Bisher[0].Status, "angenommen");
  auto uebersicht = versand.Uebersicht();
  ASSERT_TRUE(uebersicht);
  EXPECT_EQ(uebersicht->at(v.ID), "angenommen");

  // A second send needs "erneut" and goes out as duplicate 1 with its own PDF.
  auto zweiter = versand.Senden(v.ID, auftrag(danach), konto, "1.0.0");
  ASSERT_TRUE(zweiter) << zweiter.error().Text();
  EXPECT_EQ(zweiter->Bestaetigt, std::vector<std::string>{"erneut"});
  EXPECT_EQ(zweiter->Anlagen[0].Ausfertigung, 1);
  EXPECT_NE(zweiter->Anlagen[0].DateiID, r->Anlagen[0].DateiID) << "the stamped duplicate";
  EXPECT_EQ(zweiter->Anlagen[1].DateiID, r->Anlagen[1].DateiID) << "the XML unchanged";
  // The entries come newest first, so index 0 is now the entry of the second send.
  EXPECT_EQ(eintraege("versand_gestartet")[0].Details["ausfertigung"], "Duplikat 1");
  auto liste = versand.Liste(v.ID);
  ASSERT_EQ(liste->size(), 2u);
  EXPECT_EQ((*liste)[0].ID, zweiter->ID) << "newest first";
}

// One row for each way a transmission can end. setzen fills the prepared answer, and the remaining
// fields are what the record and the newest audit entry must then show. A result with refused
// addresses but no error is "teilweise"; an error is "unklar" if flagged uncertain and otherwise
// "nicht_gesendet".
TEST_F(VersandTest, AusgaengeDerUebertragung) {
  struct Fall {
    std::string name;
    std::function<void(mailer::Transmission&)> setzen;
    std::string status, phase, fehlerAnfang, aktion, ergebnis;
  };
  std::vector<Fall> faelle = {
      {"teilweise",
       [](mailer::Transmission& t) { t.result.Rejected = {{"chefin@kunde.example", "550 unbekannt"}}; },
       "teilweise", "", "Einige Empfänger hat der Server abgelehnt.", "versand_teilweise", "fehler"},
      {"alle abgelehnt",
       [](mailer::Transmission& t) {
         t.result = {};
         t.error = mailer::TransmitError{"empfaenger", false, {{"einkauf@kunde.example", "550 nein"}},
                                         Fehler("kein Empfänger wurde vom Server angenommen")};
       },
       "nicht_gesendet", "empfaenger",
       "Der Server hat keinen Empfänger angenommen. Bitte die Adressen prüfen.",
       "versand_nicht_gesendet", "fehler"},
      {"nach dem Punkt abgebrochen",
       [](mailer::Transmission& t) {
         t.result = {};
         t.error = mailer::TransmitError{"bestaetigung", true, {}, Fehler("Verbindung vom Server geschlossen")};
       },
       "unklar", "bestaetigung", "Die Verbindung brach nach der vollständigen Übertragung ab.", "versand_unklar",
       "fehler"},
      {"fremder Fehler",
       [](mailer::Transmission& t) {
         t.result = {};
         t.error = mailer::TransmitError{"", false, {}, Fehler("Übung: simuliert abgelehnt")};
       },
       "nicht_gesendet", "", "Übung: simuliert abgelehnt", "versand_nicht_gesendet", "fehler"},
  };
  for (auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // A new case for each row, so that the earlier dispatches of one row do not add hints or raise
    // the copy number in the next.
    auto v = ausgegeben("xml");
    // Reset in full, because an error left from the previous row would otherwise decide this one
    // too.
    antwort = {};
    antwort.result.ServerReply = "250 ok";
    f.setzen(antwort);
    auto r = versand.Senden(v.ID, auftrag(entwurf(v.ID)), konto, "1.0.0");
    ASSERT_TRUE(r) << r.error().Text();
    EXPECT_EQ(r->Status, f.status);
    EXPECT_EQ(r->Phase, f.phase);
    EXPECT_EQ(r->Fehler.rfind(f.fehlerAnfang, 0), 0u) << r->Fehler;
    EXPECT_EQ(ZuJson(*versand.Laden(v.ID, r->ID)), ZuJson(*r));
    auto e = protokoll::Liste(*st->DB, "vorgang", v.ID, 0, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->front().Aktion, f.aktion);
    EXPECT_EQ(e->front().Ergebnis, f.ergebnis);
    if (f.status == "nicht_gesendet") {
      EXPECT_EQ(entwurf(v.ID).Ausfertigung, 0) << "a dispatch not sent frees its copy";
    }
  }
}

TEST_F(VersandTest, ErgebnisNichtGespeichertBleibtLaufend) {
  auto v = ausgegeben("xml");
  // The trigger is created while the mail is on its way: the running dispatch is stored by then,
  // so the one step that fails is the update with the outcome.
  versand.Uebertragen = [this](const mailer::Account&, const std::vector<std::string>&, std::string_view) {
    EXPECT_TRUE(st->DB->Skript("CREATE TRIGGER sperre BEFORE UPDATE ON versand BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    return antwort;
  };
  Sendeergebnis s;
  auto r = versand.Senden(v.ID, auftrag(entwurf(v.ID)), konto, "1.0.0", &s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Das Versandergebnis (angenommen) konnte nicht gespeichert werden: gesperrt");
  ASSERT_TRUE(s.versand);
  // The error comes with the record, which still says "laeuft" although the server took the mail.
  // Here the user learns of both.
  EXPECT_EQ(s.versand->Status, "laeuft");
  ASSERT_TRUE(st->DB->Skript("DROP TRIGGER sperre;"));
  EXPECT_EQ(versand.Laden(v.ID, s.versand->ID)->Status, "laeuft");
  // With the trigger gone, the recovery finds the row still running and closes it. It cannot know
  // that the server had accepted the mail, so the result is "unklar".
  EXPECT_EQ(*versand.Wiederanlauf(), 1);
  auto u = versand.Laden(v.ID, s.versand->ID);
  EXPECT_EQ(u->Status, "unklar");
  EXPECT_EQ(u->Fehler, TextAbgebrochen);
}

// A second instance on the same data ran its recovery while the mail was on
// its way: the dispatch is "unklar" already. The outcome is not written over
// it, no audit entry claims it, and the answer is the stored record.
TEST_F(VersandTest, ErgebnisNachFremdemWiederanlaufNichtUeberschrieben) {
  auto v = ausgegeben("xml");
  // Runs the recovery between the start and the outcome of the same send. The outcome's update
  // then finds no row in 'laeuft', and Senden must answer with the stored record instead of
  // "angenommen".
  versand.Uebertragen = [this](const mailer::Account&, const std::vector<std::string>&, std::string_view) {
    EXPECT_EQ(*versand.Wiederanlauf(), 1);
    return antwort;
  };
  Sendeergebnis s;
  auto r = versand.Senden(v.ID, auftrag(entwurf(v.ID)), konto, "1.0.0", &s);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Status, "unklar");
  EXPECT_EQ(r->Fehler, TextAbgebrochen);
  ASSERT_TRUE(s.versand);
  EXPECT_EQ(s.versand->Status, "unklar");
  EXPECT_EQ(ZuJson(*versand.Laden(v.ID, r->ID)), ZuJson(*r));
  EXPECT_TRUE(eintraege("versand_angenommen").empty());
  EXPECT_EQ(eintraege("versand_unklar").size(), 1u);
  EXPECT_EQ(*versand.Wiederanlauf(), 0) << "nothing runs any more";
}

TEST_F(VersandTest, KlaerenEinmal) {
  auto v = ausgegeben("xml");
  // The uncertain flag makes the dispatch "unklar", the one status that Klaeren accepts.
  antwort.error = mailer::TransmitError{"bestaetigung", true, {}, Fehler("Zeitüberschreitung")};
  auto r = versand.Senden(v.ID, auftrag(entwurf(v.ID)), konto, "1.0.0");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Status, "unklar");
  EXPECT_EQ(entwurf(v.ID).Ausfertigung, 1) << "an unclear dispatch counts as handed over";
  auto andere = ausgegeben("xml");
  const std::string nicht = "Dieser Versand ist nicht (mehr) ungeklärt.";
  EXPECT_EQ(versand.Klaeren(andere.ID, r->ID, true, "").error().Text(), nicht) << "another case's id";

  // 600 characters after trimming, of which 500 remain. Were the cut made before trimming, the two
  // leading blanks would count and only 498 letters would be left.
  std::string notiz = "  " + std::string(590, 'x') + "ääääääääää  ";
  auto k = versand.Klaeren(v.ID, r->ID, false, notiz);
  ASSERT_TRUE(k) << k.error().Text();
  EXPECT_EQ(k->Status, "nicht_gesendet");
  std::string erwartet = "Vom Anwender als nicht angekommen eingestuft: " + std::string(500, 'x');
  std::string jetzt = zeit::RFC3339(dienst.Jetzt());
  EXPECT_EQ(k->Klaerung, erwartet + " (" + jetzt + ")");
  EXPECT_EQ(k->Abgeschlossen, jetzt);
  auto e = eintraege("versand_geklaert");
  ASSERT_EQ(e.size(), 1u);
  // The audit entry holds the text without the time in brackets that the stored row adds.
  EXPECT_EQ(e[0].Details["klaerung"], erwartet);
  EXPECT_EQ(versand.Klaeren(v.ID, r->ID, true, "").error().Text(), nicht) << "works once";
  EXPECT_EQ(versand.Laden(v.ID, r->ID)->Status, "nicht_gesendet");
  EXPECT_EQ(versand.Laden(andere.ID, r->ID).error().Text(), "Versand nicht gefunden");

  // The rows are sealed against everyone, the sqlite3 shell included.
  ASSERT_TRUE(st->DB->Exec("PRAGMA wal_checkpoint(FULL)"));
  // Runs one statement in the sqlite3 program, outside this code. Its error output is joined to
  // the normal output because popen reads only the latter, and the refusal is searched for in it.
  // The exit status comes first in the pair.
  auto shell = [&](const std::string& sql) {
    std::string befehl = "sqlite3 '" + (ordner.pfad / "zelto.db").string() + "' \"" + sql + "\" 2>&1";
    FILE* p = popen(befehl.c_str(), "r");
    std::string aus;
    char b[512];
    size_t n;
    while ((n = fread(b, 1, sizeof b, p)) > 0) aus.append(b, n);
    return std::pair{pclose(p), aus};
  };
  // Checked this late on purpose of the order: without the program just the part below is skipped,
  // while everything above has already been tested.
  if (std::system("command -v sqlite3 >/dev/null") != 0) GTEST_SKIP() << "sqlite3 fehlt";
  // Setting the row back to 'unklar' would allow a second clarification, so the database itself
  // has to refuse it.
  auto [rc, aus] = shell(Format("UPDATE versand SET status = 'unklar' WHERE id = %d", r->ID));
  EXPECT_NE(rc, 0);
  EXPECT_NE(aus.find("Versandeinträge sind unveränderlich"), std::string::npos) << aus;
  std::tie(rc, aus) = shell(Format("DELETE FROM versand WHERE id = %d", r->ID));
  EXPECT_NE(aus.find("Versandeinträge können nicht gelöscht werden"), std::string::npos) << aus;
  EXPECT_EQ(versand.Laden(v.ID, r->ID)->Status, "nicht_gesendet");
}

// With a real SMTP server on loopback: what the server received, once
// unstuffed, is byte for byte the archived message.
class VersandServerTest : public VersandTest {
 protected:
  void SetUp() override {
    // Leaves before the base SetUp, so without the server program no store or archive is set up
    // and the test body does not run.
    if (!mailer::test::serverMoeglich()) GTEST_SKIP() << "/usr/bin/python3 mit aiosmtpd (python3-aiosmtpd) fehlt";
    VersandTest::SetUp();
    versand.Uebertragen = nullptr;  // the real dialogue
    konto.Host = "127.0.0.1";
    konto.Encryption = "none";
    konto.AuthEnabled = false;
    // Bounds the wait for a server that does not answer. The test with the killed process relies
    // on it being much longer than the time it takes until the kill.
    konto.TimeoutSeconds = 5;
  }
};

TEST_F(VersandServerTest, AngenommenUndGleicheBytes) {
  mailer::test::Server s("smtp_server.py", {}, ordner.pfad / "smtp");
  ASSERT_GT(s.port(), 0);
  konto.Port = s.port();
  auto v = ausgegeben();
  auto r = versand.Senden(v.ID, auftrag(entwurf(v.ID)), konto, "1.0.0");
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->Status, "angenommen") << r->Fehler;
  EXPECT_EQ(r->ServerAntwort, "250 2.0.0 Ok: queued as 1");
  auto datei = *dienst.Archiv->Laden(r->NachrichtID);
  auto archiviert = *dienst.Archiv->Lesen(datei);
  // The server's first message is compared with the archived file; equal bytes mean that neither
  // the composing nor the SMTP dialogue changed anything after archiving.
  EXPECT_EQ(s.nachricht(1), archiviert);
  EXPECT_NE(archiviert.find("\r\n.anbei"), std::string::npos) << "a line that needed dot-stuffing";
  EXPECT_EQ(eintraege("versand_gestartet")[0].Details["nachricht"], datei.SHA256);
  EXPECT_EQ(anzahl(Format("SELECT count(*) FROM uebergabe WHERE versand_id = %d", r->ID)), 1);
  // The recorded handover also reaches the case service, which now reports the copy as handed
  // over.
  auto stand = dienst.AusfertigungsstandLaden(v.ID);
  EXPECT_TRUE(stand->Uebergeben);
}

// A program killed while the server holds the dialogue leaves the dispatch
// running; the next opening of the store turns it unclear.
TEST_F(VersandServerTest, AbgebrochenerProzessBleibtLaufend) {
  mailer::test::Server s("stoerserver.py", {"--nach-punkt", "stille"}, ordner.pfad / "stoer");
  ASSERT_GT(s.port(), 0);
  konto.Port = s.port();
  // Case and order are made before the fork, so the child has nothing left to do but open the
  // store and send.
  auto v = ausgegeben("xml");
  auto a = auftrag(entwurf(v.ID));
  auto pfad = ordner.pfad / "zelto.db";
  // The child must not touch the parent's database objects: SQLite does not allow a connection to
  // be used across a fork.
  pid_t kind = fork();
  if (kind == 0) {
    // Its own connection and services, as a second run of the program has.
    auto db = store::Oeffnen(pfad.string());
    if (!db) _exit(2);
    auto ar = std::make_shared<archiv::Dienst>();
    ar->DB = (*db)->DB;
    ar->Ordner = ordner.pfad / "archiv";
    auto vg = std::make_shared<vorgang::Dienst>();
    vg->DB = (*db)->DB;
    vg->Archiv = ar;
    // Filled in the order of the members: the empty clock means the current time and the empty
    // transmission means the real SMTP dialogue.
    Dienst d{(*db)->DB, nullptr, ar, vg, nullptr};
    (void)d.Senden(v.ID, a, konto, "1.0.0");
    // _exit leaves without running destructors or the test framework's exit code a second time. It
    // is reached only if Senden returns, and the parent then sees a normal exit and fails the
    // test.
    _exit(0);
  }
  ASSERT_GT(kind, 0);
  // Until the server has the whole message and holds its reply back.
  for (int i = 0; i < 200 && s.befehle().find("DATA") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // DATA in the log shows only that the command arrived, so the text of the message gets another
  // 300 ms. That is far below the timeout of 5 seconds, so the child is still waiting when it is
  // killed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(kind, SIGKILL);
  int status = 0;
  waitpid(kind, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the send was still waiting for the server";
  auto liste = versand.Liste(v.ID);
  ASSERT_EQ(liste->size(), 1u);
  // The row was stored before the transmission began, so it survives the kill and is visible
  // through the parent's own connection.
  EXPECT_EQ((*liste)[0].Status, "laeuft");

  // Gives up the fixture's hold on the store and opens the file again, as the next start of the
  // program would.
  st.reset();
  auto neu = store::Oeffnen(pfad.string());
  ASSERT_TRUE(neu) << neu.error().Text();
  versand.DB = (*neu)->DB;
  // The answer 1 shows that the dispatch was still running after the opening and that this call
  // closed it.
  EXPECT_EQ(*versand.Wiederanlauf(), 1);
  auto u = versand.Laden(v.ID, (*liste)[0].ID);
  EXPECT_EQ(u->Status, "unklar");
  EXPECT_EQ(u->Fehler, TextAbgebrochen);
  auto e = protokoll::Liste(*(*neu)->DB, "vorgang", v.ID, 0, 0);
  EXPECT_EQ(e->front().Aktion, "versand_unklar");
}

}  // namespace
}  // namespace zelto::versand

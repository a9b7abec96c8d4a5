// Output of a release, copies into folders and validation records, on a
// real store and archive with small generated PDFs.
#include "internal/basis/testdaten.h"
#include "internal/einstellung/einstellung.h"
#include "internal/vorgang/ausgabe_testhilfe.h"

namespace zelto::vorgang {
namespace {

namespace fs = std::filesystem;
using namespace test;

TEST_F(AusgabeTest, BeideEinmalInEinerTransaktion) {
  Vorgang v = freigegeben(fit(), "beide");
  auto plan = dienst.AusgabePlanen(v.ID);
  ASSERT_TRUE(plan) << plan.error().Text();
  ASSERT_EQ(plan->Dateien.size(), 2u);
  EXPECT_EQ(plan->Dateien[0].Art, "zugferd");
  EXPECT_EQ(plan->Dateien[1].Profil, "XRechnung 3.0 (CII)");
  ASSERT_TRUE(plan->Vorpruefung);
  EXPECT_FALSE(plan->Seitenbilder);
  EXPECT_TRUE(plan->Ausgaben.empty());

  auto a = dienst.Ausgeben(v.ID, {}, "9.9.9");
  ASSERT_TRUE(a) << a.error().Text();
  ASSERT_EQ(a->size(), 2u);
  const Ausgabe &z = (*a)[0], &x = (*a)[1];
  EXPECT_EQ(z.Art, "zugferd");
  EXPECT_EQ(x.Art, "xml");
  EXPECT_EQ(z.Zeitpunkt, x.Zeitpunkt);
  EXPECT_TRUE(z.Dateiname.ends_with("_ZUGFeRD.pdf")) << z.Dateiname;
  EXPECT_TRUE(x.Dateiname.ends_with("_XML.xml")) << x.Dateiname;
  EXPECT_EQ(z.Profil, "EN 16931 (ZUGFeRD Comfort, CII)");
  EXPECT_EQ(z.Darstellung, "original");
  EXPECT_EQ(x.Darstellung, "");
  EXPECT_EQ(z.Programmversion, "9.9.9");
  EXPECT_EQ(z.Pruefung["fxProfil"], "EN 16931");
  EXPECT_EQ(z.Pruefung["gegenprobe"], "bestanden");
  EXPECT_EQ(z.Pruefung["freigabe"], 1);
  EXPECT_TRUE(z.Pruefung.contains("vorpruefung"));
  EXPECT_FALSE(z.Pruefung.contains("signatur"));
  EXPECT_FALSE(x.Pruefung.contains("vorpruefung"));
  EXPECT_EQ(dienst.Laden(v.ID)->Status, "ausgegeben");
  auto audit = eintraege("ausgegeben");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].Details["dateien"].size(), 2u);
  EXPECT_EQ(audit[0].Details["dateien"][1]["sha256"], x.Datei.SHA256);

  // A second call hands back the same outputs and writes nothing.
  int64_t protokoll = anzahl("SELECT count(*) FROM protokoll");
  auto wieder = dienst.Ausgeben(v.ID, {}, "9.9.9");
  ASSERT_TRUE(wieder);
  ASSERT_EQ(wieder->size(), 2u);
  EXPECT_EQ((*wieder)[0].ID, z.ID);
  EXPECT_EQ(anzahl("SELECT count(*) FROM ausgabe"), 2);
  EXPECT_EQ(anzahl("SELECT count(*) FROM protokoll"), protokoll);

  auto p2 = dienst.AusgabePlanen(v.ID);
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->Ausgaben.size(), 2u);
  EXPECT_TRUE(p2->Fruehere.empty());
  auto l = dienst.AusgabeLaden(v.ID, x.ID);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->Datei.SHA256, x.Datei.SHA256);
  EXPECT_EQ(dienst.AusgabeLaden(v.ID + 1, x.ID).error().Text(), "Ausgabe nicht gefunden");
}

TEST_F(AusgabeTest, UntauglichesOriginalBrauchtSeitenbilder) {
  Vorgang v = freigegeben(unfit(), "zugferd");
  auto plan = dienst.AusgabePlanen(v.ID);
  ASSERT_TRUE(plan);
  EXPECT_TRUE(plan->Seitenbilder);

  auto ohne = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_FALSE(ohne);
  EXPECT_EQ(ohne.error().Text(), "Für dieses Original werden Seitenbilder benötigt");
  pdfa::Seitenbild b{.JPEG = jpeg(), .Breite = 595, .Hoehe = 842, .Zeilen = {}};
  auto zwei = dienst.Ausgeben(v.ID, {b, b}, "1");
  ASSERT_FALSE(zwei);
  EXPECT_EQ(zwei.error().Text(), "Seitenbilder: 2 geliefert, das Original hat 1 Seiten");
  EXPECT_EQ(anzahl("SELECT count(*) FROM ausgabe"), 0);
  EXPECT_EQ(dienst.Laden(v.ID)->Status, "freigegeben");

  auto a = dienst.Ausgeben(v.ID, {b}, "1");
  ASSERT_TRUE(a) << a.error().Text();
  ASSERT_EQ(a->size(), 1u);
  EXPECT_EQ((*a)[0].Darstellung, "seitenbild");
  EXPECT_FALSE((*a)[0].Pruefung["vorpruefung"]["tauglich"].get<bool>());
  // The record says why the original itself was not kept.
  EXPECT_TRUE((*a)[0].Pruefung.value("seitenbildGrund", "").starts_with("Das Original ließ sich nicht als PDF/A-3 "
                                                                          "einrichten: "))
      << (*a)[0].Pruefung.dump();
  // The text layer comes from the stored page at the same position.
  auto pdf = dienst.Archiv->Lesen((*a)[0].Datei);
  ASSERT_TRUE(pdf);
  fs::path datei = ordner.pfad / "s.pdf";
  std::ofstream(datei, std::ios::binary) << *pdf;
  std::string befehl = "pdftotext -q '" + datei.string() + "' - 2>/dev/null";
  FILE* rohr = popen(befehl.c_str(), "r");
  ASSERT_NE(rohr, nullptr);
  std::string text;
  char puffer[4096];
  while (size_t k = fread(puffer, 1, sizeof puffer, rohr)) text.append(puffer, k);
  pclose(rohr);
  EXPECT_NE(text.find("R-2026-001"), std::string::npos) << text;
}

// A fit original whose set-up the own PDF/A check refuses takes the
// page-image road, as an unfit one does; one that passes stays as it is.
TEST_F(AusgabeTest, EigenePDFAPruefungFuehrtZuSeitenbildern) {
  Vorgang v = freigegeben(fit(), "zugferd");
  std::vector<std::string> gepruefte;
  dienst.PDFAPruefer = [&](std::string_view pdf) {
    gepruefte.emplace_back(pdf);
    return std::vector<std::string>{"6.2.11.4.2 (Glyphenliste einer eingebetteten Schrift unvollständig)"};
  };
  auto ohne = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_FALSE(ohne);
  EXPECT_TRUE(ohne.error().Ist(ErrSeitenbilderNoetig));
  ASSERT_EQ(gepruefte.size(), 1u);
  EXPECT_TRUE(gepruefte[0].starts_with("%PDF")) << "the set-up hybrid is checked";
  EXPECT_EQ(anzahl("SELECT count(*) FROM ausgabe"), 0);

  pdfa::Seitenbild b{.JPEG = jpeg(), .Breite = 595, .Hoehe = 842, .Zeilen = {}};
  auto a = dienst.Ausgeben(v.ID, {b}, "1");
  ASSERT_TRUE(a) << a.error().Text();
  EXPECT_EQ((*a)[0].Darstellung, "seitenbild");
  std::string hinweise = (*a)[0].Pruefung["vorpruefung"]["hinweise"].dump();
  EXPECT_NE(hinweise.find("Die eigene PDF/A-Prüfung fand das eingerichtete Original nicht PDF/A-3-konform (6.2.11.4.2"),
            std::string::npos)
      << hinweise;
  EXPECT_TRUE((*a)[0].Pruefung.value("seitenbildGrund", "").starts_with("Die eigene PDF/A-Prüfung fand"));

  Vorgang w = freigegeben(fit(1), "zugferd");
  dienst.PDFAPruefer = [](std::string_view) { return std::vector<std::string>{}; };
  auto gut = dienst.Ausgeben(w.ID, {}, "1");
  ASSERT_TRUE(gut) << gut.error().Text();
  EXPECT_EQ((*gut)[0].Darstellung, "original");
}

TEST_F(AusgabeTest, SignaturUndFehlerVorDemSpeichern) {
  Vorgang v = freigegeben(fit(), "zugferd");
  dienst.Signierer = [](std::string_view) -> Ergebnis<Signiert> {
    return Fehlschlag(Fehler("Zertifikat abgelaufen"));
  };
  auto f = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error().Text(), "Digitale Signatur: Zertifikat abgelaufen");
  EXPECT_EQ(anzahl("SELECT count(*) FROM ausgabe"), 0);
  // The stand-in appends a mark the way an incremental update does: behind
  // the last end-of-file marker, ending with one again, so that the file
  // stays the PDF/A it was.
  const std::string marke = "%signiert\nstartxref\n";
  dienst.Signierer = [&](std::string_view pdf) -> Ergebnis<Signiert> {
    size_t s = pdf.rfind("startxref\n");
    std::string zeiger(pdf.substr(s + 10, pdf.find('\n', s + 10) - s - 10));
    return Signiert{std::string(pdf) + marke + zeiger + "\n%%EOF\n", JsonSortiert{{"zertifikat", "Test"}}};
  };
  auto a = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_TRUE(a) << a.error().Text();
  EXPECT_EQ((*a)[0].Pruefung["signatur"]["zertifikat"], "Test");
  EXPECT_NE(dienst.Archiv->Lesen((*a)[0].Datei)->find(marke), std::string::npos);

  // A case not released.
  Vorgang w = freigegeben(fit(1), "xml");
  ASSERT_TRUE(dienst.FreigabeAufheben(w.ID, "Tippfehler"));
  EXPECT_EQ(dienst.Ausgeben(w.ID, {}, "1").error().Text(), "Der Vorgang ist nicht freigegeben");
  auto plan = dienst.AusgabePlanen(w.ID);
  ASSERT_TRUE(plan);
  EXPECT_FALSE(plan->Freigabe);
  EXPECT_TRUE(plan->Dateien.empty());
}

// Another window revokes the release and releases again while this one
// makes the files: they were made from the revoked release and are not
// recorded under it; the next output uses the current one.
TEST_F(AusgabeTest, WiderrufeneFreigabeWaehrendDerErzeugung) {
  Vorgang v = freigegeben(fit(), "zugferd");
  auto alt = dienst.AusgabePlanen(v.ID);
  ASSERT_TRUE(alt && alt->Freigabe);
  bool einmal = false;
  dienst.Signierer = [&](std::string_view pdf) -> Ergebnis<Signiert> {
    if (!einmal) {
      einmal = true;
      EXPECT_TRUE(dienst.FreigabeAufheben(v.ID, "im zweiten Fenster"));
      auto p = dienst.FreigabePruefen(v.ID, "zugferd", "en16931");
      EXPECT_TRUE(p);
      std::vector<std::string> warnungen;
      for (const auto& b : p->Befunde)
        if (b.stufe == "warnung") warnungen.push_back(b.code);
      auto f = dienst.Freigeben(v.ID, p->Version, "zugferd", "en16931", warnungen);
      EXPECT_TRUE(f) << f.error().Text();
    }
    return Signiert{std::string(pdf), JsonSortiert::object()};
  };
  auto a = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().Text(), "Der Vorgang ist nicht freigegeben");
  EXPECT_EQ(anzahl("SELECT count(*) FROM ausgabe"), 0);
  EXPECT_TRUE(eintraege("ausgegeben").empty());
  auto neu = dienst.AusgabePlanen(v.ID);
  ASSERT_TRUE(neu && neu->Freigabe);
  EXPECT_NE(neu->Freigabe->ID, alt->Freigabe->ID);
  auto b = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_EQ((*b)[0].FreigabeID, neu->Freigabe->ID);
}

TEST_F(AusgabeTest, EingangOriginalXMLUndKopie) {
  Vorgang v = freigegeben(fit(), "original_xml", "eingang", "xml");
  auto a = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_TRUE(a) << a.error().Text();
  ASSERT_EQ(a->size(), 1u);
  EXPECT_EQ((*a)[0].Profil, "Original des Lieferanten");
  EXPECT_EQ(*dienst.Archiv->Lesen((*a)[0].Datei), "<x>ü</x>\n");
  EXPECT_EQ((*a)[0].Pruefung,
            Json({{"quelle", "eingebettete Datei zugferd.xml des Originals, unverändert"}, {"freigabe", 1}}));
  // The original came with XML: it is checkable, ahead of the output.
  auto p = dienst.PruefbareDateien(v.ID);
  ASSERT_TRUE(p);
  ASSERT_EQ(p->size(), 2u);
  EXPECT_EQ((*p)[0].Art, "original");
  EXPECT_EQ((*p)[1].Art, "original_xml");

  Vorgang k = freigegeben(fit(1), "kopie", "eingang");
  auto b = dienst.Ausgeben(k.ID, {}, "1");
  ASSERT_TRUE(b) << b.error().Text();
  EXPECT_TRUE((*b)[0].Dateiname.ends_with("_Verarbeitungskopie_XML.xml")) << (*b)[0].Dateiname;
  EXPECT_EQ((*b)[0].Profil, "EN 16931 (ZUGFeRD Comfort, CII)");
}

TEST_F(AusgabeTest, SpeichernOhneZuErsetzen) {
  Vorgang v = freigegeben(fit(), "xml");
  auto a = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_TRUE(a);
  const Ausgabe& x = (*a)[0];
  fs::path ziel = ordner.pfad / "aus";
  fs::create_directories(ziel);
  std::vector<std::string> pfade;
  for (int i = 0; i < 3; ++i) {
    auto p = dienst.Speichern(v.ID, x.ID, (ziel / x.Dateiname).string());
    ASSERT_TRUE(p) << p.error().Text();
    pfade.push_back(fs::path(*p).filename().string());
  }
  std::string stamm = x.Dateiname.substr(0, x.Dateiname.size() - 4);
  EXPECT_EQ(pfade, (std::vector<std::string>{x.Dateiname, stamm + " (2).xml", stamm + " (3).xml"}));
  std::ifstream ein(ziel / pfade[2], std::ios::binary);
  std::stringstream s;
  s << ein.rdbuf();
  EXPECT_EQ(s.str(), *dienst.Archiv->Lesen(x.Datei));
  auto audit = eintraege("ausgabe_gespeichert");
  ASSERT_EQ(audit.size(), 3u);
  EXPECT_EQ(audit[0].Details["ausgabe"], x.ID);
  EXPECT_EQ(audit[0].Details["sha256"], x.Datei.SHA256);

  auto fehlt = dienst.Speichern(v.ID, x.ID, (ordner.pfad / "gibtsnicht" / "a.xml").string());
  ASSERT_FALSE(fehlt);
  EXPECT_TRUE(fehlt.error().Text().starts_with("Der Ordner " + (ordner.pfad / "gibtsnicht").string() +
                                               " ist nicht beschreibbar: "))
      << fehlt.error().Text();
  EXPECT_EQ(dienst.Speichern(v.ID, x.ID + 99, (ziel / "a.xml").string()).error().Text(), "Ausgabe nicht gefunden");
  for (const auto& e : fs::directory_iterator(ziel))
    EXPECT_FALSE(e.path().filename().string().starts_with(".zelto-")) << e.path();
  EXPECT_EQ(dienst.Laden(v.ID)->Status, "ausgegeben");
}

TEST_F(AusgabeTest, Pruefergebnisse) {
  Vorgang v = freigegeben(fit(), "beide");
  auto vorher = dienst.PruefbareDateien(v.ID);
  ASSERT_TRUE(vorher);
  EXPECT_TRUE(vorher->empty());  // read from text: the original is not checkable
  auto a = dienst.Ausgeben(v.ID, {}, "1");
  ASSERT_TRUE(a);
  auto p = dienst.Pruefdatei(v.ID, (*a)[1].Datei.ID);
  ASSERT_TRUE(p) << p.error().Text();
  EXPECT_EQ(p->first.Art, "xml");
  EXPECT_EQ(p->second, *dienst.Archiv->Lesen((*a)[1].Datei));
  EXPECT_EQ(dienst.Pruefdatei(v.ID, v.Original.ID).error().Text(),
            "Diese Datei gehört nicht zum Vorgang oder ist nicht prüfbar.");

  Validierung r;
  r.VorgangID = v.ID;
  r.DateiID = p->first.Datei.ID;
  r.AusgabeID = p->first.AusgabeID;
  r.SHA256 = p->first.Datei.SHA256;
  r.Dateiname = p->first.Name;
  r.Weg = "api";
  r.Dienst = "Prüfdienst";
  r.Status = "fehlgeschlagen";
  r.Erreicht = true;
  r.Fehlerart = "zeitueberschreitung";
  r.HTTPStatus = 504;
  r.Meldung = "geheim?";
  r.Antwort = "<roh/>";
  r.Programmversion = "1";
  auto s1 = dienst.ValidierungSpeichern(r);
  ASSERT_TRUE(s1) << s1.error().Text();
  EXPECT_EQ(s1->Zeitpunkt, zeit::RFC3339(dienst.jetztZeit()));
  auto audit = eintraege("validierung");
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].Ergebnis, "fehler");
  EXPECT_EQ(audit[0].Details["httpStatus"], 504);
  EXPECT_FALSE(audit[0].Details.contains("antwort"));
  EXPECT_FALSE(audit[0].Details.contains("meldung"));
  r.Status = "gueltig";
  r.Erreicht = false;
  r.Zeitpunkt = "2026-10-01T00:00:00+02:00";
  ASSERT_TRUE(dienst.ValidierungSpeichern(r));

  auto l = dienst.Validierungen(v.ID);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->size(), 2u);
  EXPECT_EQ((*l)[0].Status, "gueltig");  // newest first
  EXPECT_TRUE((*l)[0].Antwort.empty());
  EXPECT_EQ(dienst.ValidierungLaden(v.ID, s1->ID)->Antwort, "<roh/>");
  Vorgang w = freigegeben(fit(1), "xml");
  EXPECT_EQ(dienst.ValidierungLaden(w.ID, s1->ID).error().Text(), "Prüfergebnis nicht gefunden");
  auto liste = dienst.PruefbareDateien(v.ID);
  ASSERT_TRUE(liste);
  ASSERT_EQ(liste->size(), 2u);
  EXPECT_FALSE((*liste)[0].Letzte);
  ASSERT_TRUE((*liste)[1].Letzte);
  EXPECT_EQ((*liste)[1].Letzte->Status, "gueltig");

  // Counted from the very second on; reached online checks only.
  EXPECT_EQ(*dienst.APIPruefungenSeit(*zeit::RFC3339Lesen("2026-10-07T19:45:12+02:00")), 1);
  EXPECT_EQ(*dienst.APIPruefungenSeit(*zeit::RFC3339Lesen("2026-10-07T19:45:13+02:00")), 0);
  EXPECT_EQ(*dienst.APIPruefungenSeit(*zeit::RFC3339Lesen("2026-09-01T00:00:00+02:00")), 1);

  // A changed archive file is not handed out.
  fs::path pfad = dienst.Archiv->Pfad((*a)[1].Datei);
  fs::permissions(pfad, fs::perms::owner_write, fs::perm_options::add);
  store::test::Beschaedigen(pfad);
  EXPECT_EQ(dienst.Pruefdatei(v.ID, (*a)[1].Datei.ID).error().Text(),
            "Die archivierte Datei stimmt nicht mehr mit ihrer Prüfsumme überein – Archiv prüfen.");
}

// What a release adds to a CII record read from XML, because the reader does
// not take it over: the seller's contact and register entry (company
// settings) and the direct-debit data (entered by the user); and the one
// correction a user makes: a zero VAT line of a category nothing uses goes.
void ergaenzen(rechnung::Daten& d, const exml::knoten& wurzel) {
  using exml::k;
  using exml::t;
  const exml::knoten* tx = k(&wurzel, {"SupplyChainTradeTransaction"});
  const exml::knoten* verkaeufer = k(tx, {"ApplicableHeaderTradeAgreement", "SellerTradeParty"});
  const exml::knoten* abrechnung = k(tx, {"ApplicableHeaderTradeSettlement"});
  if (d.verkaeufer.ansprechpartner.empty()) {
    d.verkaeufer.ansprechpartner = t(verkaeufer, {"DefinedTradeContact", "PersonName"});
    if (d.verkaeufer.ansprechpartner.empty())
      d.verkaeufer.ansprechpartner = t(verkaeufer, {"DefinedTradeContact", "DepartmentName"});
  }
  if (d.verkaeufer.register_.empty()) d.verkaeufer.register_ = t(verkaeufer, {"SpecifiedLegalOrganization", "ID"});
  if (d.zahlung.lastschrift) {
    d.zahlung.glaeubigerId = t(abrechnung, {"CreditorReferenceID"});
    d.zahlung.mandat = t(abrechnung, {"SpecifiedTradePaymentTerms", "DirectDebitMandateID"});
    d.zahlung.abbuchungskonto =
        t(abrechnung, {"SpecifiedTradeSettlementPaymentMeans", "PayerPartyDebtorFinancialAccount", "IBANID"});
  }
  auto null = [](const std::string& x) { return dezimal::Kanonisch(x.empty() ? "0" : x)->IstNull(); };
  std::erase_if(d.steuern, [&](const rechnung::Steuerzeile& s) {
    bool benutzt = std::any_of(d.positionen.begin(), d.positionen.end(),
                               [&](const rechnung::Position& p) { return p.kategorie == s.kategorie; }) ||
                   std::any_of(d.nachlaesse.begin(), d.nachlaesse.end(), [&](const rechnung::Nachlass& n) {
                     return n.kategorie == s.kategorie && !null(n.betrag);
                   });
    return null(s.basis) && null(s.betrag) && !benutzt;
  });
}

// The invoices of the public XRechnung test suite, released as "beide" with
// the XRechnung profile and output. The files go to the folders of the
// outside checks (schema, rule stylesheets, qpdf, pdfdetach, the Java
// validator), which judge them all in one run after this test.
TEST_F(AusgabeTest, Geschaeftsfaelle) {
  ZELTO_TESTDATEN_NOETIG("xrechnung-testsuite/business-cases/standard");
  const fs::path wurzel = fs::path(ZELTO_TESTDATEN) / "xrechnung-testsuite" / "business-cases" / "standard";
  std::vector<fs::path> dateien;
  for (const auto& e : fs::directory_iterator(wurzel))
    if (e.path().filename().string().ends_with("_uncefact.xml")) dateien.push_back(e.path());
  std::sort(dateien.begin(), dateien.end());
  ASSERT_GE(dateien.size(), 20u);
  const char* xmlOrdner = std::getenv("ZELTO_XML_AUSGABE");
  const char* pdfOrdner = std::getenv("ZELTO_PDF_AUSGABE");
  int gemacht = 0;
  for (size_t i = 0; i < dateien.size(); ++i) {
    const auto& p = dateien[i];
    SCOPED_TRACE(p.filename().string());
    std::ifstream ein(p, std::ios::binary);
    std::stringstream text;
    text << ein.rdbuf();
    auto gelesen = exml::Lesen(text.str());
    ASSERT_TRUE(gelesen) << gelesen.error().Text();
    // An invoice the record cannot carry (a rounding amount) is not released.
    rechnung::Daten d = gelesen->Daten;
    ergaenzen(d, *exml::baumLesen(text.str()));
    // What the user adds before the release where the sample leaves it out.
    if (d.verkaeufer.ansprechpartner.empty()) d.verkaeufer.ansprechpartner = "Erika Muster";
    if (d.verkaeufer.telefon.empty()) d.verkaeufer.telefon = "0221 123456";
    if (d.verkaeufer.email.empty()) d.verkaeufer.email = "info@zelto.example";
    if (d.leistungsdatum.empty()) d.leistungsdatum = d.datum;
    if (!erzeugung::XMLMit(erzeugung::ProfilXRechnung, false, d)) continue;
    // The first one from an unfit original and a page image, so that the
    // outside checks judge a page-image hybrid too.
    bool seitenbild = gemacht == 0;
    Vorgang v = freigegeben(seitenbild ? unfit() : fit(100 + static_cast<int>(i)), "beide", "ausgang", "text", d,
                            "xrechnung", /*pflicht=*/false);
    if (v.Status != "freigegeben") continue;
    std::vector<pdfa::Seitenbild> bilder;
    if (seitenbild) bilder.push_back({.JPEG = jpeg(), .Breite = 595, .Hoehe = 842, .Zeilen = {}});
    auto a = dienst.Ausgeben(v.ID, bilder, "1");
    ASSERT_TRUE(a) << a.error().Text();
    ASSERT_EQ(a->size(), 2u);
    auto pdf = dienst.Archiv->Lesen((*a)[0].Datei);
    auto xml = dienst.Archiv->Lesen((*a)[1].Datei);
    ASSERT_TRUE(pdf && xml);
    EXPECT_EQ((*a)[0].Pruefung["fxProfil"], "XRECHNUNG");
    EXPECT_EQ((*a)[0].Darstellung, seitenbild ? "seitenbild" : "original");
    std::string stamm = p.stem().string();
    if (xmlOrdner && *xmlOrdner) {
      for (const char* unter : {"alle", "xrechnung"}) {
        fs::create_directories(fs::path(xmlOrdner) / unter);
        std::ofstream(fs::path(xmlOrdner) / unter / ("ausgabe-" + stamm + ".xml"), std::ios::binary) << *xml;
      }
    }
    if (pdfOrdner && *pdfOrdner) {
      // The XML output must be what the hybrid carries, byte for byte.
      fs::create_directories(fs::path(pdfOrdner) / "hybrid");
      fs::create_directories(fs::path(pdfOrdner) / "hybrid-xml");
      std::ofstream(fs::path(pdfOrdner) / "hybrid" / ("ausgabe-" + stamm + ".pdf"), std::ios::binary) << *pdf;
      std::ofstream(fs::path(pdfOrdner) / "hybrid-xml" / ("ausgabe-" + stamm + ".xml"), std::ios::binary) << *xml;
    }
    ++gemacht;
  }
  EXPECT_GE(gemacht, 20);
}


// All character data below an element, each piece on a line of its own.
std::string textUnter(const exml::knoten* n) {
  if (!n) return "";
  std::string s = std::string(n->text) + "\n";
  for (const exml::knoten* kind : n->kinder) s += textUnter(kind);
  return s;
}

// A page of text lines as the reader of the front end hands it over: every
// line a list of parts (x, text), one line every 14 points.
std::string seite(const std::vector<std::vector<std::pair<int, std::string>>>& zeilen) {
  Json liste = Json::array();
  int y = 60;
  for (const auto& zeile : zeilen) {
    Json teile = Json::array();
    for (const auto& [x, text] : zeile) teile.push_back({{"x", x}, {"b", 8 * static_cast<int>(text.size()) / 2}, {"text", text}});
    liste.push_back({{"y", y}, {"h", 10}, {"teile", std::move(teile)}});
    y += 14;
  }
  return Json({{"seiten", {{{"nr", 1}, {"breite", 595}, {"hoehe", 842}, {"quelle", "text"}, {"zeilen", liste}}}}})
      .dump();
}

// Our credit notes from the page through import, recognition, assignment,
// completion from master data, release and output in both profiles: the
// own company stands only in its own party, the type code and the sign of
// the amount due are those of the kind, and the outputs go to the outside
// checks (schema, CEN and XRechnung rules, the Java validator), which judge
// them after this test and report themselves skipped where a checker is
// missing.
TEST_F(AusgabeTest, GutschriftenVomBelegBisZurPruefung) {
  {
    einstellung::Dienst e;
    e.DB = st->DB;
    einstellung::Firma f;
    f.Name = "Zelto Werkstatt GmbH";
    f.Strasse = "Ringstraße 1";
    f.PLZ = "50667";
    f.Ort = "Köln";
    f.Land = "DE";
    f.UStIdNr = "DE123456789";
    f.IBAN = "DE02120300000000202051";
    f.BIC = "BYLADEM1001";
    f.Email = "info@zelto.example";
    f.Telefon = "0221 123456";
    f.Ansprechpartner = "Erika Muster";
    auto g = e.FirmaSpeichern(f);
    ASSERT_TRUE(g && g->Ok()) << (g ? g->Pruefung.Text() : g.error().Text());
  }
  partner::Daten pd;
  pd.Name = "Kiebitz Versand OHG";
  pd.Strasse = "Lerchenweg 4";
  pd.PLZ = "12345";
  pd.Ort = "Beispielstadt";
  pd.Land = "DE";
  pd.UStID = "DE987654321";
  pd.Email = "buero@kiebitz.example";
  pd.Telefon = "030 555123";
  pd.Ansprechpartner = "Jan Beispiel";
  pd.IstDebitor = true;
  pd.IstKreditor = true;
  auto kiebitz = register_.Anlegen(pd, "manuell");
  ASSERT_TRUE(kiebitz && kiebitz->Ok());

  using Zeilen = std::vector<std::vector<std::pair<int, std::string>>>;
  // The letter: sender line, address, title, number and date, one line, totals.
  auto beleg = [](const std::string& absender, const std::vector<std::string>& an, const std::string& titel,
                  const std::vector<std::string>& text, const std::string& vz, const std::string& betragWort) {
    Zeilen z;
    z.push_back({{50, absender}});
    for (const auto& a : an) z.push_back({{50, a}});
    z.push_back({{50, titel}});
    z.push_back({{50, "Beleg-Nr.: G-2026-0" + std::to_string(titel.size())}});
    z.push_back({{50, "Datum: 02.03.2026"}});
    z.push_back({{50, "Leistungsdatum: 27.02.2026"}});
    for (const auto& t : text) z.push_back({{50, t}});
    z.push_back({{50, "Pos."}, {90, "Bezeichnung"}, {300, "Menge"}, {380, "Einzelpreis"}, {480, "Gesamt"}});
    z.push_back({{50, "1"}, {90, "Werkbank Eiche, zurückgenommen"}, {300, "1"}, {380, vz + "100,00"},
                 {480, vz + "100,00"}});
    z.push_back({{300, "Nettobetrag"}, {480, vz + "100,00 €"}});
    z.push_back({{300, "Umsatzsteuer 19 %"}, {480, vz + "19,00 €"}});
    z.push_back({{300, betragWort}, {480, vz + "119,00 €"}});
    z.push_back({{50, "Zahlbar binnen 10 Tagen netto."}});
    z.push_back({{50, "Zelto Werkstatt GmbH · USt-IdNr. DE123456789"}});
    return z;
  };
  const std::string wir = "Zelto Werkstatt GmbH · Ringstraße 1 · 50667 Köln";
  const std::vector<std::string> anKiebitz = {"Kiebitz Versand OHG", "Lerchenweg 4", "12345 Beispielstadt"};
  struct Fall {
    std::string name;
    Zeilen zeilen;
    std::string art;      // the kind the user confirms (empty: as read)
    std::string typcode;  // the effect the user chooses (empty: as read)
    std::string code;     // BT-3 written
    bool eigenVerkaeufer;
  };
  const Fall faelle[] = {
      {"Selbstabrechnung mit Satz",
       beleg(wir, anKiebitz, "Gutschrift", {"Gutschrift im Sinne des § 14 Abs. 2 Satz 2 UStG"}, "", "Gutschriftsbetrag"),
       "", "", "389", false},
      {"Selbstabrechnung bestätigt", beleg(wir, anKiebitz, "Gutschrift", {}, "", "Gutschriftsbetrag"), "gutschrift", "",
       "389", false},
      {"Erstattung positiv", beleg(wir, anKiebitz, "Rückerstattung", {}, "", "Erstattungsbetrag"), "", "", "381", true},
      {"Erstattung negativ", beleg(wir, anKiebitz, "Gutschrift", {}, "-", "Gesamtbetrag"), "", "", "381", true},
      {"Korrektur nach unten",
       beleg(wir, anKiebitz, "Rechnungskorrektur", {"zu Rechnung RE-2026-0042 vom 01.02.2026"}, "-", "Gesamtbetrag"),
       "", "", "381", true},
      {"Korrektur nach oben",
       beleg(wir, anKiebitz, "Rechnungskorrektur", {"zu Rechnung RE-2026-0042 vom 01.02.2026"}, "", "Gesamtbetrag"),
       "", "384", "384", true},
  };
  const char* xmlOrdner = std::getenv("ZELTO_XML_AUSGABE");
  const char* pdfOrdner = std::getenv("ZELTO_PDF_AUSGABE");
  int nr = 0;
  for (const auto& f : faelle) {
    for (const std::string profil : {"en16931", "xrechnung"}) {
      SCOPED_TRACE(f.name + " / " + profil);
      // Each document the first of its sender: no template learnt from the
      // one before (all bear the own letterhead) reads it.
      ASSERT_TRUE(st->DB->Exec("DELETE FROM vorlage"));
      fs::path p = ordner.pfad / "ein" / ("Gutschrift-" + std::to_string(++nr) + ".pdf");
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << fit(500 + nr);
      auto r = dienst.Importieren(p.string());
      ASSERT_TRUE(r) << r.error().Text();
      const int64_t id = r->vorgang.ID;
      auto roh = erkennung::RohdatenLesen(seite(f.zeilen));
      ASSERT_TRUE(roh) << roh.error().Text();
      auto e = dienst.ErkennungSpeichern(id, *roh, "1", false);
      ASSERT_TRUE(e) << e.error().Text();
      // The issuer's letterhead is the own company's: the document goes out,
      // to or from the partner.
      const bool selbst = f.code == "389";
      auto z = dienst.Zuordnen(id, dienst.Laden(id)->Version, "ausgang", kiebitz->partner.ID,
                               selbst ? "kreditor" : "debitor", "");
      ASSERT_TRUE(z) << z.error().Text();
      auto stand = dienst.EntwurfLaden(id);
      ASSERT_TRUE(stand);
      // What the user confirms or chooses: the kind, the effect of a
      // correction, a buyer reference XRechnung asks for; every field read
      // is confirmed as checked.
      rechnung::Daten d = stand->Daten;
      if (!f.art.empty()) {
        d.dokumentart = f.art;
        // Issued by the buyer: saving the kind puts the letterhead's
        // issuer into the buyer's place.
        if (f.art == "gutschrift") d.typcode.clear();
      }
      if (!f.typcode.empty()) d.typcode = f.typcode;
      rechnung::Feldstatusse felder = stand->Felder;
      for (auto& [k, s] : felder) s.bestaetigt = true;
      auto gespeichert = dienst.EntwurfSpeichern(id, stand->Version, d, felder);
      ASSERT_TRUE(gespeichert) << gespeichert.error().Text();
      auto erg = dienst.Ergaenzen(id, gespeichert->Version);
      ASSERT_TRUE(erg) << erg.error().Text();
      d = erg->entwurf.Daten;
      if (d.kaeuferreferenz.empty() && d.leitwegId.empty()) {
        d.kaeuferreferenz = "Lieferantennr. 4711";
        auto w = dienst.EntwurfSpeichern(id, erg->entwurf.Version, d, std::nullopt);
        ASSERT_TRUE(w) << w.error().Text();
      }
      // Release as the user does it: what is in doubt is confirmed.
      auto pr = dienst.FreigabePruefen(id, "beide", profil);
      ASSERT_TRUE(pr) << pr.error().Text();
      std::vector<std::string> bestaetigt;
      for (const auto& b : pr->Befunde) {
        EXPECT_NE(b.stufe, "fehler") << b.code << ": " << b.text;
        if (b.stufe == "warnung") bestaetigt.push_back(b.code);
      }
      EXPECT_TRUE(pr->Offen.empty()) << ZuJson(*pr).dump();
      auto frei = dienst.Freigeben(id, pr->Version, "beide", profil, bestaetigt);
      ASSERT_TRUE(frei) << frei.error().Text() << " " << ZuJson(*pr).dump();
      auto a = dienst.Ausgeben(id, {}, "1");
      ASSERT_TRUE(a) << a.error().Text();
      ASSERT_EQ(a->size(), 2u);
      auto pdf = dienst.Archiv->Lesen((*a)[0].Datei);
      auto xml = dienst.Archiv->Lesen((*a)[1].Datei);
      ASSERT_TRUE(pdf && xml);

      // The hybrid carries the XML of its profile, the XML file is the
      // XRechnung; both are judged.
      auto eingebettet = erzeugung::XMLMit(
          profil == "xrechnung" ? erzeugung::ProfilXRechnung : erzeugung::ProfilEN16931, false, frei->Daten);
      ASSERT_TRUE(eingebettet) << eingebettet.error().Text();
      const std::string stamm = "gutschrift-" + std::to_string(nr) + "-" + profil;
      const std::pair<std::string, std::string> dokumente[] = {{"hybrid-" + stamm, eingebettet->XML},
                                                                {"xml-" + stamm, *xml}};
      for (const auto& [name, text] : dokumente) {
        SCOPED_TRACE(name);
        // What was written: the kind's code, the own company in its own
        // party only, the amount due positive.
        auto baum = exml::baumLesen(text);
        ASSERT_TRUE(baum);
        using exml::t;
        const exml::knoten* w = &*baum;
        EXPECT_EQ(t(w, {"ExchangedDocument", "TypeCode"}), f.code);
        const auto* vereinbarung = exml::k(w, {"SupplyChainTradeTransaction", "ApplicableHeaderTradeAgreement"});
        EXPECT_EQ(t(vereinbarung, {"SellerTradeParty", "Name"}),
                  f.eigenVerkaeufer ? "Zelto Werkstatt GmbH" : "Kiebitz Versand OHG");
        EXPECT_EQ(t(vereinbarung, {"BuyerTradeParty", "Name"}),
                  f.eigenVerkaeufer ? "Kiebitz Versand OHG" : "Zelto Werkstatt GmbH");
        // The own data never in the partner's party, nor the partner's in ours.
        const std::string fremd =
            textUnter(exml::k(vereinbarung, {f.eigenVerkaeufer ? "BuyerTradeParty" : "SellerTradeParty"}));
        const std::string eigen =
            textUnter(exml::k(vereinbarung, {f.eigenVerkaeufer ? "SellerTradeParty" : "BuyerTradeParty"}));
        for (const char* unser : {"DE123456789", "info@zelto.example", "Erika Muster", "0221 123456"})
          EXPECT_EQ(fremd.find(unser), std::string::npos) << unser;
        for (const char* ihr : {"DE987654321", "buero@kiebitz.example", "Jan Beispiel", "030 555123"})
          EXPECT_EQ(eigen.find(ihr), std::string::npos) << ihr;
        EXPECT_EQ(t(w, {"SupplyChainTradeTransaction", "ApplicableHeaderTradeSettlement",
                        "SpecifiedTradeSettlementHeaderMonetarySummation", "DuePayableAmount"}),
                  "119.00");
        const bool xrechnung = text.find("xrechnung_3.0") != std::string::npos;
        if (xmlOrdner && *xmlOrdner) {
          for (const char* unter : {"alle", "xrechnung"}) {
            if (std::string_view(unter) == "xrechnung" && !xrechnung) continue;
            fs::create_directories(fs::path(xmlOrdner) / unter);
            std::ofstream(fs::path(xmlOrdner) / unter / ("ausgabe-" + name + ".xml"), std::ios::binary) << text;
          }
        }
      }
      if (pdfOrdner && *pdfOrdner) {
        fs::create_directories(fs::path(pdfOrdner) / "hybrid");
        fs::create_directories(fs::path(pdfOrdner) / "hybrid-xml");
        std::ofstream(fs::path(pdfOrdner) / "hybrid" / ("ausgabe-" + stamm + ".pdf"), std::ios::binary) << *pdf;
        std::ofstream(fs::path(pdfOrdner) / "hybrid-xml" / ("ausgabe-" + stamm + ".xml"), std::ios::binary)
            << eingebettet->XML;
      }
    }
  }
}

}  // namespace
}  // namespace zelto::vorgang

/*
 * Runs the archive service against a real database and a real folder in a temporary directory, and
 * judges it by what it leaves on disk and in the tables. Intakes go through fixture helpers that
 * wrap one service call in one transaction, so an error rolls the row and its log entry back. The
 * outcome is then read from the folder listing, from row counts and from error texts. Interrupted
 * runs are imitated by writing files straight into the archive folder or by failing a transaction
 * after its intake succeeded.
 */
#include "internal/archiv/archiv.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "internal/basis/format.h"
#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

namespace zelto::archiv {
namespace {

namespace fs = std::filesystem;

// For the intake only the leading marker counts, so this need not be a complete PDF. Tests append
// text to it to get other content, and with it another checksum and archive path.
const std::string PDF = "%PDF-1.7\n1 0 obj <<>> endobj\n%%EOF\n";

// Truncates in place: an existing file keeps its inode and mode. Archived files are 0444, so a
// test that damages one adds the owner's write permission first. The stream closes on return, so
// the bytes can be read by the next call.
void schreiben(const fs::path& p, std::string_view inhalt) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}

// A missing file reads as an empty string, so a comparison with non-empty content also proves that
// the file exists.
std::string lesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// A file of the given size that starts with a PDF header (sparse, so fast).
void pdfMitGroesse(const fs::path& p, int64_t groesse) {
  // The header goes first because resize_file needs an existing file; the bytes it adds read as
  // zeros.
  schreiben(p, "%PDF-1.4\n");
  fs::resize_file(p, static_cast<uintmax_t>(groesse));
}

// Sets a file's modification time.
void aendern(const fs::path& p, zeit::Zeitpunkt t) {
  // Whole seconds are enough here. The same value is set as access and as modification time.
  auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
  struct timespec zeiten[2] = {{s, 0}, {s, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), zeiten, 0), 0);
}

class ArchivTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store::Oeffnen((ordner.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    st = *s;
    dienst.DB = st->DB;
    dienst.Ordner = ordner.pfad / "archiv";
    // A fixed clock: an intake's row and its log entry carry the same time and can be compared for
    // equality, and a test can date a file relative to it.
    dienst.Jetzt = [] { return *zeit::RFC3339Lesen("2026-10-07T19:45:12+02:00"); };
  }

  // Passes no identity of the file, as for a path the user picked, so a link at the path is
  // followed. Each call is its own transaction: the row is committed before the next call starts.
  Ergebnis<Aufnahme> aufnehmen(const fs::path& p) {
    return store::InTransaktion(*st->DB, [&](store::Transaktion& tx) { return dienst.Aufnehmen(tx, p); });
  }
  Ergebnis<Aufnahme> aufnehmenDaten(std::string_view name, std::string_view daten) {
    return store::InTransaktion(*st->DB,
                                [&](store::Transaktion& tx) { return dienst.AufnehmenDaten(tx, name, daten); });
  }
  // Meant for count(*) queries, which give exactly one row; reads its first column.
  int64_t zaehlen(const char* sql) { return (*st->DB->QueryRow(sql))->Ganz(0); }
  // Every file below the archive folder, relative, with "/".
  std::vector<std::string> dateienImArchiv() {
    std::vector<std::string> aus;
    // SetUp does not create the archive folder, and iterating over a missing folder would throw.
    // Before the first intake the list is therefore empty.
    if (!fs::exists(dienst.Ordner)) return aus;
    // Temporary intake files are listed too, so a test that expects an empty list or an exact
    // count also proves that none was left behind.
    for (const auto& e : fs::recursive_directory_iterator(dienst.Ordner))
      if (!e.is_directory()) aus.push_back(fs::relative(e.path(), dienst.Ordner).generic_string());
    // Directory iteration has no defined order; sorting lets tests compare whole lists.
    std::sort(aus.begin(), aus.end());
    return aus;
  }

  // Declared first and so destroyed last: the store and the service give up their shared database
  // handle before the folder object goes.
  store::test::TempOrdner ordner;
  std::shared_ptr<store::Store> st;
  Dienst dienst;
};

TEST_F(ArchivTest, GleichesPdfZweimalGibtEineDateiEineZeileUndNeuDannNichtNeu) {
  schreiben(ordner.pfad / "ein" / "Rechnung 1.pdf", PDF);
  schreiben(ordner.pfad / "ein" / "Kopie.pdf", PDF);

  auto erst = aufnehmen(ordner.pfad / "ein" / "Rechnung 1.pdf");
  ASSERT_TRUE(erst) << erst.error().Text();
  EXPECT_TRUE(erst->neu);
  // A reference into `erst`, which stays unchanged to the end of the test, so later results are
  // compared with the first row.
  const Datei& d = erst->datei;
  EXPECT_EQ(d.SHA256.size(), 64u);
  EXPECT_EQ(d.Ablage, d.SHA256.substr(0, 2) + "/" + d.SHA256 + ".pdf");
  EXPECT_EQ(d.Originalname, "Rechnung 1.pdf");
  EXPECT_EQ(d.Medientyp, "application/pdf");
  EXPECT_EQ(d.Groesse, static_cast<int64_t>(PDF.size()));
  EXPECT_EQ(d.Aufgenommen, zeit::RFC3339(dienst.Jetzt()));

  auto zweit = aufnehmen(ordner.pfad / "ein" / "Kopie.pdf");
  ASSERT_TRUE(zweit) << zweit.error().Text();
  EXPECT_FALSE(zweit->neu);
  EXPECT_EQ(zweit->datei.ID, d.ID);
  EXPECT_EQ(zweit->datei.Originalname, "Rechnung 1.pdf");  // the second name is not recorded

  EXPECT_EQ(dateienImArchiv(), std::vector<std::string>{d.Ablage});
  struct stat s;
  ASSERT_EQ(::stat(dienst.Pfad(d).c_str(), &s), 0);
  // The mask drops the file type bits but keeps setuid, setgid and sticky, so the test demands
  // exactly read-only for everyone and nothing more.
  EXPECT_EQ(s.st_mode & 07777, 0444u);
  EXPECT_EQ(lesen(dienst.Pfad(d)), PDF);
  EXPECT_EQ(zaehlen("SELECT count(*) FROM archiv_datei"), 1);

  // One audit entry, written with the row.
  auto eintraege = protokoll::Liste(*st->DB, "archiv", 0, 0, 0);
  ASSERT_TRUE(eintraege);
  ASSERT_EQ(eintraege->size(), 1u);
  const auto& e = eintraege->front();
  EXPECT_EQ(e.Aktion, "archiv_aufgenommen");
  EXPECT_EQ(e.ObjektID, d.ID);
  EXPECT_EQ(e.Zeit, d.Aufgenommen);
  EXPECT_EQ(e.Details, (JsonSortiert{{"originalname", "Rechnung 1.pdf"}, {"sha256", d.SHA256}, {"groesse", d.Groesse}}));

  // The same content from memory under another name is no new file either.
  auto daten = aufnehmenDaten("anders.pdf", PDF);
  ASSERT_TRUE(daten);
  EXPECT_FALSE(daten->neu);

  auto geladen = dienst.Laden(d.ID);
  ASSERT_TRUE(geladen);
  // Comparing the JSON texts checks all seven fields of the row at once.
  EXPECT_EQ(ZuJson(*geladen).dump(), ZuJson(d).dump());
  // Only one row exists, so the next ID is certain to have none.
  EXPECT_EQ(dienst.Laden(d.ID + 1).error().Text(), "Archivdatei nicht gefunden.");
}

// The log tells an imported original from a file the program made and from
// a sent e-mail.
TEST_F(ArchivTest, ProtokollNenntDieArtDerAufnahme) {
  schreiben(ordner.pfad / "original.pdf", PDF);
  // The three contents differ on purpose: content already archived gets no new row and would add
  // no entry to the log.
  ASSERT_TRUE(aufnehmen(ordner.pfad / "original.pdf"));
  ASSERT_TRUE(aufnehmenDaten("rechnung.xml", "<Invoice/>"));
  ASSERT_TRUE(aufnehmenDaten("versand.eml", "From: a@b.de\r\n\r\nText"));
  auto eintraege = protokoll::Liste(*st->DB, "archiv", 0, 0, 0);
  ASSERT_TRUE(eintraege);
  // A multiset ignores the order of the list but keeps duplicates, so an action logged twice would
  // fail the comparison.
  std::multiset<std::string> aktionen;
  for (const auto& e : *eintraege) aktionen.insert(e.Aktion);
  EXPECT_EQ(aktionen, (std::multiset<std::string>{"archiv_aufgenommen", "datei_archiviert", "nachricht_archiviert"}));
}

TEST_F(ArchivTest, NameInFremderKodierungWirdLesbarAufgenommen) {
  // "Müller.pdf" written by a system that used Latin-1.
  schreiben(ordner.pfad / "ein" / "M\xfcller.pdf", PDF);
  // The path is opened with its raw bytes; only the recorded name is repaired.
  auto a = aufnehmen(ordner.pfad / "ein" / "M\xfcller.pdf");
  ASSERT_TRUE(a) << a.error().Text();
  // The byte fc is not valid UTF-8 at this place, so it alone becomes the replacement character
  // while the letters around it stay.
  EXPECT_EQ(a->datei.Originalname, "M\uFFFDller.pdf");
}

TEST_F(ArchivTest, GroessengrenzeGenauAufDasByte) {
  // 104857600 bytes must pass and 104857601 must not. The sources are almost all zeros.
  pdfMitGroesse(ordner.pfad / "genau.pdf", HoechstGroesse);
  pdfMitGroesse(ordner.pfad / "zuviel.pdf", HoechstGroesse + 1);

  auto zuviel = aufnehmen(ordner.pfad / "zuviel.pdf");
  ASSERT_FALSE(zuviel);
  EXPECT_EQ(zuviel.error().Text(), "Die Datei ist größer als 100 MB.");

  std::string grosseDaten(static_cast<size_t>(HoechstGroesse + 1), 'x');
  // With the marker in place the content counts as a PDF, so size is the only reason left to
  // refuse it.
  grosseDaten.replace(0, 5, "%PDF-");
  EXPECT_EQ(aufnehmenDaten("gross.pdf", grosseDaten).error().Text(), "Die Datei ist größer als 100 MB.");
  EXPECT_TRUE(dateienImArchiv().empty());

  auto genau = aufnehmen(ordner.pfad / "genau.pdf");
  ASSERT_TRUE(genau) << genau.error().Text();
  EXPECT_EQ(genau->datei.Groesse, HoechstGroesse);
  // One byte less brings the content to exactly the limit. It is filled with "x" rather than
  // zeros, so it differs from genau.pdf and becomes a second archive file.
  grosseDaten.pop_back();
  auto genauDaten = aufnehmenDaten("genau-anders.pdf", grosseDaten);
  ASSERT_TRUE(genauDaten) << genauDaten.error().Text();
  EXPECT_TRUE(genauDaten->neu);
  EXPECT_EQ(dateienImArchiv().size(), 2u);
}

TEST_F(ArchivTest, AbgelehnteDateienHinterlassenNichts) {
  const fs::path ein = ordner.pfad / "ein";
  schreiben(ein / "leer.pdf", "");
  schreiben(ein / "text.pdf", "Hallo, ich bin keine PDF-Datei.");
  // Behind 1019 spaces the five marker bytes take offsets 1019 to 1023 and just end within the
  // first 1024 bytes. Behind 1020 spaces the last one falls at offset 1024, outside the window.
  schreiben(ein / "marke1019.pdf", std::string(1019, ' ') + "%PDF-1.4");
  schreiben(ein / "marke1020.pdf", std::string(1020, ' ') + "%PDF-1.4");
  fs::create_directories(ein / "ordner.pdf");

  struct Fall {
    fs::path pfad;
    std::string soll;
  };
  // marke1019.pdf is missing from this table because it must be accepted; it is taken in after the
  // counts below have shown that the refusals left nothing.
  const Fall faelle[] = {
      {ein / "leer.pdf", "Die Datei ist leer."},
      {ein / "text.pdf", "Die Datei ist keine PDF-Datei."},
      {ein / "marke1020.pdf", "Die Datei ist keine PDF-Datei."},
      {ein / "fehlt.pdf", "Datei kann nicht gelesen werden: Datei oder Ordner nicht gefunden"},
      {ein / "ordner.pdf", "Datei kann nicht gelesen werden: Das ist ein Ordner"},
  };
  for (const auto& f : faelle) {
    auto r = aufnehmen(f.pfad);
    ASSERT_FALSE(r) << f.pfad;
    EXPECT_EQ(r.error().Text(), f.soll) << f.pfad;
  }
  EXPECT_TRUE(dateienImArchiv().empty());
  EXPECT_EQ(zaehlen("SELECT count(*) FROM archiv_datei"), 0);
  // A refused file leaves no trace in the log either, since its entry belongs to the same
  // transaction as the row.
  EXPECT_EQ(zaehlen("SELECT count(*) FROM protokoll"), 0);

  auto ok = aufnehmen(ein / "marke1019.pdf");
  ASSERT_TRUE(ok) << ok.error().Text();
}

// The folders the intake makes have their modes whatever the umask: the
// archive folder is the owner's only, the two-digit subfolders 0755.
TEST_F(ArchivTest, OrdnerModusUnabhaengigVonUmask) {
  schreiben(ordner.pfad / "a.pdf", PDF);
  // Under this mask a folder created with 0755 would end up as 0700, so the mode expected below
  // shows that the intake sets it explicitly. The mask holds for the whole process and is put back
  // before the first assertion can leave the test.
  mode_t maske = ::umask(077);
  auto r = aufnehmen(ordner.pfad / "a.pdf");
  ::umask(maske);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(fs::status(dienst.Ordner).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(dienst.Pfad(r->datei).parent_path()).permissions(), static_cast<fs::perms>(0755));
}

// With what a folder scan saw, the intake opens the path once without
// following a link and reads only the very file that was seen; a pipe is no
// file to archive for any caller.
TEST_F(ArchivTest, AufnahmeNurDerGesehenenDatei) {
  const fs::path ein = ordner.pfad / "ein";
  schreiben(ein / "a.pdf", PDF);
  schreiben(ordner.pfad / "draussen.pdf", PDF + "draussen");
  fs::create_symlink(ordner.pfad / "draussen.pdf", ein / "verweis.pdf");
  // No one ever writes to this pipe, so an intake that waited for a writer when opening it would
  // hang the test.
  ASSERT_EQ(::mkfifo((ein / "rohr.pdf").c_str(), 0600), 0);
  auto kennung = [](const fs::path& p) {
    // lstat describes the path itself and not a link's target, as the intake expects of a caller's
    // identity.
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return Kennung{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  };
  auto mit = [&](const fs::path& p, Kennung k) {
    return store::InTransaktion(*st->DB, [&](store::Transaktion& tx) { return dienst.Aufnehmen(tx, p, k); });
  };

  // The second case gives the link together with the identity of its own target: it is refused
  // although following it would lead to the file seen. The third is a regular file with another
  // file's inode, and the pipe fails even with its correct identity. One error covers them all,
  // the missing path included.
  for (const auto& [pfad, k] : std::vector<std::pair<fs::path, Kennung>>{
           {ein / "verweis.pdf", kennung(ein / "a.pdf")},
           {ein / "verweis.pdf", kennung(ordner.pfad / "draussen.pdf")},
           {ein / "a.pdf", kennung(ordner.pfad / "draussen.pdf")},
           {ein / "weg.pdf", kennung(ein / "a.pdf")},
           {ein / "rohr.pdf", kennung(ein / "rohr.pdf")},
       }) {
    auto r = mit(pfad, k);
    ASSERT_FALSE(r) << pfad;
    EXPECT_TRUE(r.error().Ist(ErrAusgetauscht)) << pfad << ": " << r.error().Text();
  }
  EXPECT_EQ(zaehlen("SELECT count(*) FROM archiv_datei"), 0);
  EXPECT_TRUE(dateienImArchiv().empty());

  // Without an identity nothing can have been swapped, so the pipe is refused as a read error with
  // its own text.
  auto r = aufnehmen(ein / "rohr.pdf");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Text(), "Datei kann nicht gelesen werden: keine gewöhnliche Datei");

  auto ok = mit(ein / "a.pdf", kennung(ein / "a.pdf"));
  ASSERT_TRUE(ok) << ok.error().Text();
  EXPECT_EQ(lesen(dienst.Pfad(ok->datei)), PDF);
  // A path the user picked may be a link: it is followed.
  auto gewaehlt = aufnehmen(ein / "verweis.pdf");
  ASSERT_TRUE(gewaehlt) << gewaehlt.error().Text();
  EXPECT_EQ(lesen(dienst.Pfad(gewaehlt->datei)), PDF + "draussen");
}

// A program rewrites the file in place while it is being copied: whatever
// the change (longer, same size, the old modification time put back), the
// copy is discarded and nothing is registered; once the file rests, it is
// taken whole.
TEST_F(ArchivTest, WaehrendDesKopierensGeaenderteDateiWirdVerworfen) {
  const fs::path p = ordner.pfad / "ein" / "a.pdf";
  // Several pieces, so that the change falls between two of them.
  const std::string alt = PDF + std::string(3 << 20, 'a');
  struct Fall {
    const char* name;
    std::function<void()> aendern;
  };
  auto inPlace = [&](const std::string& neu, bool zeitZurueck) {
    struct stat vorher {};
    ASSERT_EQ(::stat(p.c_str(), &vorher), 0);
    // Without O_TRUNC and without a rename the inode stays the same, so the file's identity cannot
    // give the change away; only size, times or content can.
    int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, neu.data(), neu.size(), 0), static_cast<ssize_t>(neu.size()));
    ::close(fd);
    // utimensat can restore the modification time, but the system still moves the inode's change
    // time forward.
    if (zeitZurueck) {
      struct timespec zeiten[2] = {vorher.st_atim, vorher.st_mtim};
      ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), zeiten, 0), 0);
    }
  };
  // The new contents keep the PDF header, so the format is never the reason for refusal. The first
  // grows the file from 3 to 4 MiB behind the header; the other two keep its length, so the size
  // tells nothing.
  const Fall faelle[] = {
      {"länger", [&] { inPlace(PDF + std::string(4 << 20, 'b'), false); }},
      {"gleich groß", [&] { inPlace(PDF + std::string(3 << 20, 'b'), false); }},
      {"alte Zeit zurück", [&] { inPlace(PDF + std::string(3 << 20, 'c'), true); }},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // The file still holds the previous case's content, so each case starts again from the same
    // source.
    schreiben(p, alt);
    bool einmal = false;
    dienst.KopierHaken = [&](int64_t kopiert) {
      // Acts once, at the first call with at least 1 MiB copied. `einmal` is checked after the
      // intake, because without a change during the copy the case would prove nothing.
      if (einmal || kopiert < (1 << 20)) return;
      einmal = true;
      f.aendern();
    };
    auto r = aufnehmen(p);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().Ist(ErrVeraendert)) << r.error().Text();
    EXPECT_TRUE(einmal);
    EXPECT_EQ(zaehlen("SELECT count(*) FROM archiv_datei"), 0);
    EXPECT_TRUE(dateienImArchiv().empty());
  }
  // The hook refers to variables of the loop body that are gone by now, so it must be cleared
  // before the next intake.
  dienst.KopierHaken = nullptr;
  auto ok = aufnehmen(p);
  ASSERT_TRUE(ok) << ok.error().Text();
  // The source now holds the last case's content, so the copy is compared with the file itself and
  // not with `alt`.
  EXPECT_EQ(lesen(dienst.Pfad(ok->datei)), lesen(p));
}

// Files an intake placed before it was killed (no row): set aside once, each
// with its audit entry, and out of the archive check; a later intake of
// exactly that content takes it up, one of other content leaves it alone.
TEST_F(ArchivTest, VerwaisteDateienWerdenEinmalBeiseitegelegt) {
  // Computes the path independently of the service, so the test also pins down how names are
  // formed: 32 digest bytes give 64 hex digits, and the first two name the subfolder.
  auto ablage = [](const std::string& daten) {
    // The storage path the intake would give this content.
    unsigned char md[32];
    unsigned int n = 0;
    EVP_Digest(daten.data(), daten.size(), md, &n, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned i = 0; i < n; ++i) hex += Format("%02x", static_cast<int>(md[i]));
    return hex.substr(0, 2) + "/" + hex + ".xml";
  };
  const std::string eins = "<a>eins</a>", zwei = "<a>zwei</a>";
  // Written past the service, so the files have no row, just as if the process had died before its
  // commit.
  for (const auto& d : {eins, zwei}) schreiben(dienst.Ordner / ablage(d), d);
  auto legen = [&] {
    return store::InTransaktion(*st->DB, [&](store::Transaktion& tx) { return dienst.Beiseitelegen(tx); });
  };
  auto r = legen();
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(r->size(), 2u);
  // Only files are listed; emptied subfolders may remain without failing this.
  EXPECT_TRUE(dateienImArchiv().empty());
  EXPECT_EQ(lesen(dienst.BeiseiteOrdner() / ablage(eins)), eins);
  EXPECT_EQ(zaehlen("SELECT count(*) FROM protokoll WHERE aktion = 'archiv_beiseitegelegt'"), 2);
  auto pruef = dienst.Pruefen();
  ASSERT_TRUE(pruef);
  EXPECT_TRUE(pruef->Abweichungen.empty());
  // Named once: a second start finds nothing.
  r = legen();
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->empty());
  EXPECT_EQ(zaehlen("SELECT count(*) FROM protokoll WHERE aktion = 'archiv_beiseitegelegt'"), 2);

  // The match goes by content: the name given here has nothing to do with the set-aside file. The
  // copy of `eins` goes, and its log entry records the takeover.
  auto neu = aufnehmenDaten("r.xml", eins);
  ASSERT_TRUE(neu) << neu.error().Text();
  EXPECT_FALSE(fs::exists(dienst.BeiseiteOrdner() / ablage(eins)));
  EXPECT_TRUE(fs::exists(dienst.BeiseiteOrdner() / ablage(zwei)));
  // Content from memory is a file the program made: its own action.
  EXPECT_EQ(zaehlen("SELECT count(*) FROM protokoll WHERE aktion = 'datei_archiviert' AND "
                    "json_extract(details, '$.beiseiteUebernommen') = 1"),
            1);
}

TEST_F(ArchivTest, ArtDerDatenNachNameUndAnfang) {
  struct Fall {
    std::string name, daten, medientyp, endung;
  };
  // The name decides first: ".EML" makes a message in any case of letters, even when the content
  // starts like a PDF. Otherwise the content decides, so "a.bin" becomes a PDF. Before the "<" of
  // an XML document a byte order mark and white space are skipped.
  const Fall faelle[] = {
      {"gesendet.EML", "%PDF-sieht aus wie PDF", "message/rfc822", ".eml"},
      {"a.bin", "%PDF-1.7 x", "application/pdf", ".pdf"},
      {"r.xml", "\xEF\xBB\xBF\r\n\n  \t<?xml version=\"1.0\"?><a/>", "application/xml", ".xml"},
  };
  for (const auto& f : faelle) {
    auto r = aufnehmenDaten(f.name, f.daten);
    ASSERT_TRUE(r) << f.name << ": " << r.error().Text();
    EXPECT_EQ(r->datei.Medientyp, f.medientyp);
    EXPECT_EQ(r->datei.Originalname, f.name);
    EXPECT_EQ(r->datei.Ablage.substr(r->datei.Ablage.size() - 4), f.endung);
    EXPECT_EQ(lesen(dienst.Pfad(r->datei)), f.daten);
  }
  // Four bytes are one short of the marker "%PDF-", and the name's extension does not help.
  EXPECT_EQ(aufnehmenDaten("kurz.pdf", "%PDF").error().Text(), "unbekanntes Dateiformat für kurz.pdf");
  // Content from memory must carry the marker at its very first byte, while a file from a path may
  // have it further in.
  EXPECT_EQ(aufnehmenDaten("x.pdf", " %PDF-1.7").error().Text(), "unbekanntes Dateiformat für x.pdf");
  // A message needs no marker, so emptiness has to be refused on its own.
  EXPECT_EQ(aufnehmenDaten("leer.eml", "").error().Text(), "Die Datei ist leer.");
  EXPECT_EQ(dateienImArchiv().size(), 3u);
}

TEST_F(ArchivTest, ResteAbgebrochenerAufnahmenWerdenGeprueftUebernommen) {
  // An intake whose transaction rolls back leaves its file without a row.
  auto abgebrochen = store::InTransaktion(*st->DB, [&](store::Transaktion& tx) -> Ergebnis<Aufnahme> {
    auto a = dienst.AufnehmenDaten(tx, "r.pdf", PDF);
    if (!a) return a;
    // The error comes after the intake succeeded: the row and log entry are rolled back, but the
    // file system takes no part in the transaction and keeps the file.
    return Fehlschlag(Fehler("Abbruch danach"));
  });
  ASSERT_FALSE(abgebrochen);
  ASSERT_EQ(dateienImArchiv().size(), 1u);
  EXPECT_EQ(zaehlen("SELECT count(*) FROM archiv_datei"), 0);
  EXPECT_EQ(zaehlen("SELECT count(*) FROM protokoll"), 0);
  auto aufr = dienst.Aufraeumen();
  ASSERT_TRUE(aufr);
  EXPECT_EQ(aufr->Verwaist, 1);

  // The same content again adopts the leftover.
  auto wieder = aufnehmenDaten("r.pdf", PDF);
  ASSERT_TRUE(wieder) << wieder.error().Text();
  // `neu` tells whether a row was added, not whether the file had to be written, so an adopted
  // leftover counts as new.
  EXPECT_TRUE(wieder->neu);
  EXPECT_EQ(dateienImArchiv(), std::vector<std::string>{wieder->datei.Ablage});

  // A leftover with other content at the target is never replaced.
  const std::string anderes = "%PDF-1.7 anderer Inhalt";
  // The same forced rollback places the file and reveals its path through the folder listing.
  auto probe = store::InTransaktion(*st->DB, [&](store::Transaktion& tx) -> Ergebnis<Aufnahme> {
    auto a = dienst.AufnehmenDaten(tx, "probe.pdf", anderes);
    if (!a) return a;
    return Fehlschlag(Fehler("nur um die Ablage zu erfahren"));
  });
  ASSERT_FALSE(probe);
  auto liste = dateienImArchiv();
  // Two files are listed now, one of them registered; the other is the probe, whichever way the
  // checksums sort.
  std::string ablage = liste[0] == wieder->datei.Ablage ? liste[1] : liste[0];
  fs::path ziel = dienst.Ordner / ablage;
  fs::permissions(ziel, fs::perms::owner_write, fs::perm_options::add);
  // The path still names the checksum of `anderes`, but the content no longer matches it. The
  // intake must notice this before it adopts the file.
  schreiben(ziel, "%PDF-beschädigt");
  auto kaputt = aufnehmenDaten("probe.pdf", anderes);
  ASSERT_FALSE(kaputt);
  EXPECT_EQ(kaputt.error().Text(), "Archivdatei " + ablage + " ist beschädigt");
  // The damaged file stays exactly as found, so that it can still be examined.
  EXPECT_EQ(lesen(ziel), "%PDF-beschädigt");
  EXPECT_EQ(dateienImArchiv().size(), 2u);  // no temporary file left
}

TEST_F(ArchivTest, PruefungMeldetFehlendeVeraenderteUndVerwaisteDateien) {
  auto leer = dienst.Pruefen();
  ASSERT_TRUE(leer) << leer.error().Text();
  // The archive folder does not exist yet; the check takes that as an empty archive and not as an
  // error.
  EXPECT_EQ(ZuJson(*leer).dump(), R"({"geprueft":0,"abweichungen":[]})");

  auto a = aufnehmenDaten("a.pdf", "%PDF-a");
  auto b = aufnehmenDaten("b.pdf", "%PDF-b");
  auto c = aufnehmenDaten("c.xml", "<c/>");
  ASSERT_TRUE(a && b && c);
  auto ok = dienst.Pruefen();
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->Geprueft, 3);
  EXPECT_TRUE(ok->Abweichungen.empty());

  fs::remove(dienst.Pfad(a->datei));
  fs::permissions(dienst.Pfad(b->datei), fs::perms::owner_write, fs::perm_options::add);
  // As long as the archived "%PDF-b", so the size matches and only the checksum shows the change.
  schreiben(dienst.Pfad(b->datei), "%PDF-B");
  schreiben(dienst.Ordner / "ab" / "fremd.txt", "x");

  auto bericht = dienst.Pruefen();
  ASSERT_TRUE(bericht) << bericht.error().Text();
  // Counts registered files, the missing one included; the unregistered file is not among them.
  EXPECT_EQ(bericht->Geprueft, 3);
  // The comparison includes the order: registered files first, then the unregistered one, which
  // has no "id".
  Json soll = {{"geprueft", 3},
               {"abweichungen",
                {{{"art", "fehlt"}, {"ablage", a->datei.Ablage}, {"id", a->datei.ID}},
                 {{"art", "veraendert"}, {"ablage", b->datei.Ablage}, {"id", b->datei.ID}},
                 {{"art", "verwaist"}, {"ablage", "ab/fremd.txt"}}}}};
  EXPECT_EQ(ZuJson(*bericht), soll);

  // A changed file is never handed out as if it were the original.
  auto inhalt = dienst.Lesen(b->datei);
  ASSERT_FALSE(inhalt);
  EXPECT_EQ(inhalt.error().Text(), "Archivdatei " + b->datei.Ablage + " ist beschädigt");
  // One damaged file does not keep the others from being read.
  EXPECT_EQ(*dienst.Lesen(c->datei), "<c/>");
}

// What a killed intake left is removed at the next start however young it
// is; an intake still writing keeps its file, and the check does not call it
// unregistered.
TEST_F(ArchivTest, AufraeumenEntferntVerlasseneTempDateien) {
  ASSERT_TRUE(aufnehmenDaten("a.pdf", "%PDF-a"));
  fs::create_directories(dienst.Ordner);
  schreiben(dienst.Ordner / ".aufnahme-alt.tmp", "x");
  schreiben(dienst.Ordner / ".aufnahme-jung.tmp", "x");
  schreiben(dienst.Ordner / ".aufnahme-laeuft.tmp", "x");
  schreiben(dienst.Ordner / "0f" / "verwaist.pdf", "x");
  // Eleven minutes before the fixed clock, while the "jung" file keeps its real time of writing.
  // Both must go, because only the lock counts and not the age.
  aendern(dienst.Ordner / ".aufnahme-alt.tmp", dienst.Jetzt() - std::chrono::minutes(11));
  int laeuft = ::open((dienst.Ordner / ".aufnahme-laeuft.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(laeuft, 0);
  // The lock belongs to this open descriptor and conflicts with one taken through any other
  // opening of the file, even within the same process. It lasts until the descriptor is closed.
  ASSERT_EQ(::flock(laeuft, LOCK_EX), 0);

  auto pruef = dienst.Pruefen();
  ASSERT_TRUE(pruef);
  // Three and not four: the locked file is left out. The abandoned temporary files count as
  // unregistered, and "." sorts before "0" in the order expected below.
  ASSERT_EQ(pruef->Abweichungen.size(), 3u);
  EXPECT_EQ(pruef->Abweichungen[0].Ablage, ".aufnahme-alt.tmp");
  EXPECT_EQ(pruef->Abweichungen[1].Ablage, ".aufnahme-jung.tmp");
  EXPECT_EQ(pruef->Abweichungen[2].Ablage, "0f/verwaist.pdf");

  auto bericht = dienst.Aufraeumen();
  ASSERT_TRUE(bericht) << bericht.error().Text();
  // The two abandoned files are removed, so they no longer count as unregistered; only
  // 0f/verwaist.pdf is counted, and it stays.
  EXPECT_EQ(ZuJson(*bericht).dump(), R"({"tempEntfernt":2,"verwaist":1})");
  EXPECT_FALSE(fs::exists(dienst.Ordner / ".aufnahme-alt.tmp"));
  EXPECT_FALSE(fs::exists(dienst.Ordner / ".aufnahme-jung.tmp"));
  EXPECT_TRUE(fs::exists(dienst.Ordner / ".aufnahme-laeuft.tmp"));
  EXPECT_TRUE(fs::exists(dienst.Ordner / "0f" / "verwaist.pdf"));
  ::close(laeuft);
  // Closing the descriptor gave up the lock, as the death of a process would, so the third
  // temporary file now goes too.
  EXPECT_EQ(dienst.Aufraeumen()->TempEntfernt, 1);
}

}  // namespace
}  // namespace zelto::archiv

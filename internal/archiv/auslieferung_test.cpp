/*
 * Exercises Oeffnen against a real file that the tests replace, alter or remove between calls,
 * judging it by its result and by the count from Pruefungen(). The fixture gives each test its own
 * folder, one intact ten-byte file and a new Auslieferung, so counts start at 0.
 */
#include "internal/archiv/auslieferung.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "internal/store/testhilfe.h"

namespace zelto::archiv {
namespace {

namespace fs = std::filesystem;

void schreiben(const fs::path& p, std::string_view inhalt) {
  fs::create_directories(p.parent_path());
  // Removing first makes a new file instead of overwriting the old one in place.
  fs::remove(p);
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
}

// Closes the descriptor it is given, so an opened file can be read through this only once.
std::string lesen(const OffeneDatei& o) {
  std::string aus(static_cast<std::size_t>(o.groesse), '\0');
  EXPECT_EQ(::pread(o.fd, aus.data(), aus.size(), 0), static_cast<ssize_t>(aus.size()));
  ::close(o.fd);
  return aus;
}

const std::string INHALT = "%PDF-1.7 A";
const std::string ANDERER = "%PDF-1.7 B";  // same size, other content

class AuslieferungTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dienst.Ordner = ordner.pfad / "archiv";
    d.Ablage = "31/datei.pdf";
    d.Groesse = static_cast<int64_t>(INHALT.size());
    // Has to be the SHA-256 of INHALT: whoever changes that text must change this too, or the
    // intact file is refused.
    d.SHA256 = "31cf39edffabb543771f298ff29e1f90552dc9a22cfd4509128d001a7c6ee8c7";
    schreiben(dienst.Pfad(d), INHALT);
  }

  store::test::TempOrdner ordner;
  Dienst dienst;
  Datei d;
  Auslieferung aus;
};

TEST_F(AuslieferungTest, EinmalGeprueftBisZurNaechstenAenderung) {
  for (int i = 0; i < 5; ++i) {
    auto o = aus.Oeffnen(dienst, d);
    ASSERT_TRUE(o) << o.error().Text();
    EXPECT_EQ(lesen(*o), INHALT);
  }
  EXPECT_EQ(aus.Pruefungen(), 1u) << "an unchanged file is hashed once";

  // The same content written anew is a change of the file: checked again, and good.
  schreiben(dienst.Pfad(d), INHALT);
  ASSERT_TRUE(aus.Oeffnen(dienst, d));
  EXPECT_EQ(aus.Pruefungen(), 2u);

  // Changed content of the same size, in place or as a new file: refused.
  {
    std::fstream f(dienst.Pfad(d), std::ios::in | std::ios::out | std::ios::binary);
    // Offset 9 is the last of the ten bytes. The size check still passes, so the refusal has to
    // come from the checksum.
    f.seekp(9);
    f.put('B');
  }
  auto o = aus.Oeffnen(dienst, d);
  ASSERT_FALSE(o);
  EXPECT_EQ(o.error().Text(), "Archivdatei 31/datei.pdf ist beschädigt");
  schreiben(dienst.Pfad(d), ANDERER);
  EXPECT_FALSE(aus.Oeffnen(dienst, d));
  // Eleven bytes against a registered size of 10: refused after the fstat, before any hashing.
  schreiben(dienst.Pfad(d), INHALT + "x");
  EXPECT_FALSE(aus.Oeffnen(dienst, d)) << "another size";
}

TEST_F(AuslieferungTest, NurRegulaereDateienOhneVerweis) {
  fs::path pfad = dienst.Pfad(d);
  fs::path draussen = ordner.pfad / "draussen.pdf";
  // The link's target has the right content and size, so the refusal below can only be due to the
  // link itself: open fails with O_NOFOLLOW, hence "kann nicht gelesen werden" and not
  // "beschädigt".
  schreiben(draussen, INHALT);
  fs::remove(pfad);
  fs::create_symlink(draussen, pfad);
  auto o = aus.Oeffnen(dienst, d);
  ASSERT_FALSE(o);
  EXPECT_NE(o.error().Text().find("kann nicht gelesen werden"), std::string::npos) << o.error().Text();
  fs::remove(pfad);
  EXPECT_FALSE(aus.Oeffnen(dienst, d)) << "missing";
  ASSERT_EQ(::mkfifo(pfad.c_str(), 0600), 0);
  // The non-blocking open succeeds without a writer; the check for a regular file then refuses it.
  EXPECT_FALSE(aus.Oeffnen(dienst, d)) << "a FIFO neither hangs nor passes";
}

TEST_F(AuslieferungTest, GleichzeitigeAnfragenPruefenEinmal) {
  std::vector<std::thread> faeden;
  std::atomic<int> gut{0};
  for (int i = 0; i < 8; ++i)
    faeden.emplace_back([&] {
      // Whichever thread locks the entry first does the hashing; the other seven find its state
      // verified and go straight to their own descriptor.
      auto o = aus.Oeffnen(dienst, d);
      if (o && lesen(*o) == INHALT) gut.fetch_add(1);
    });
  for (auto& f : faeden) f.join();
  EXPECT_EQ(gut.load(), 8);
  EXPECT_EQ(aus.Pruefungen(), 1u);
}

}  // namespace
}  // namespace zelto::archiv

#include "internal/versand/versand.h"

#include <gtest/gtest.h>

#include "internal/protokoll/protokoll.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"

namespace zelto::versand {
namespace {

TEST(Versand, WiederanlaufKlaertNurLaufende) {
  store::test::TempOrdner t;
  auto st = *store::Oeffnen((t.pfad / "zelto.db").string());
  auto db = st->DB;
  ASSERT_TRUE(db->Exec("INSERT INTO archiv_datei VALUES (1, printf('%064d', 1), 1, 'm.eml', 'message/rfc822', "
                       "'aa/m.eml', 't')"));
  ASSERT_TRUE(db->Exec("INSERT INTO vorgang (id, original_id, angelegt, geaendert) VALUES (4, 1, 't', 't')"));
  for (const char* status : {"laeuft", "angenommen", "laeuft"})
    ASSERT_TRUE(db->Exec("INSERT INTO versand (vorgang_id, gestartet, status, absender, an, betreff, text, anlagen, "
                         "nachricht_id, message_id, server, programmversion) VALUES (4, 't', ?, 'a@b.de', '[]', "
                         "'B', 'T', '[]', 1, 'm', 's', 'p')",
                         status));
  Dienst d{db, [] { return *zeit::RFC3339Lesen("2026-10-07T19:45:12+02:00"); }};
  auto n = d.Wiederanlauf();
  ASSERT_TRUE(n) << n.error().Text();
  EXPECT_EQ(*n, 2);
  auto zeilen = *db->Query("SELECT status, fehler, abgeschlossen FROM versand ORDER BY id");
  EXPECT_EQ(zeilen[0].Text(0), "unklar");
  EXPECT_EQ(zeilen[0].Text(1), TextAbgebrochen);
  EXPECT_EQ(zeilen[1].Text(0), "angenommen");
  EXPECT_EQ(zeilen[1].Text(1), "");
  EXPECT_EQ(zeilen[2].Text(0), "unklar");
  auto eintraege = *protokoll::Liste(*db, "vorgang", 0, 4, 0);
  ASSERT_EQ(eintraege.size(), 2u);
  EXPECT_EQ(eintraege[0].Aktion, "versand_unklar");
  EXPECT_EQ(eintraege[0].Ergebnis, "fehler");
  EXPECT_EQ(eintraege[0].Details["fehler"], TextAbgebrochen);
  EXPECT_EQ(*d.Wiederanlauf(), 0) << "a second start finds nothing running";
}

}  // namespace
}  // namespace zelto::versand

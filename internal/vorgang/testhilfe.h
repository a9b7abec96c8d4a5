#pragma once
// For tests of the case service: a fresh database and archive in a folder of
// the test's own, and the service wired onto them with a fixed clock.
#include <gtest/gtest.h>

#include <memory>

#include "internal/archiv/archiv.h"
#include "internal/basis/zeit.h"
#include "internal/store/store.h"
#include "internal/store/testhilfe.h"
#include "internal/vorgang/vorgang.h"

namespace zelto::vorgang::test {

class DienstTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = store::Oeffnen((ordner.pfad / "zelto.db").string());
    ASSERT_TRUE(s) << s.error().Text();
    st = *s;
    auto a = std::make_shared<archiv::Dienst>();
    a->DB = st->DB;
    a->Ordner = ordner.pfad / "archiv";
    dienst.DB = st->DB;
    dienst.Archiv = a;
    dienst.Jetzt = [] { return *zeit::RFC3339Lesen("2026-10-07T19:45:12+02:00"); };
  }

  store::test::TempOrdner ordner;
  std::shared_ptr<store::Store> st;
  Dienst dienst;
};

}  // namespace zelto::vorgang::test

/*
 * Runs the secret operations first against an in-memory store and then against the session's real
 * keyring. Each test installs its store process-wide through a scope guard, so calls to the free
 * functions reach that store until the test's scope ends. The in-memory tests also keep their own
 * pointer to the store, which lets them inspect its map or switch it off behind the operations.
 * The keyring test cross-checks what was stored through an external command-line tool, and skips
 * itself when no keyring is reachable.
 */
#include "internal/geheim/geheim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <random>

#include "internal/basis/format.h"
#include "internal/geheim/speichertresor.h"

namespace zelto::geheim {
namespace {

// Puts a store in place for one test and restores the previous one.
class MitTresor {
 public:
  explicit MitTresor(std::shared_ptr<Tresor> t) : alt_(TresorSetzen(std::move(t))) {}
  // Runs on early exits too: a failed ASSERT or a GTEST_SKIP returns from the test body, and the
  // next test must not inherit this store.
  ~MitTresor() { TresorSetzen(alt_); }

 private:
  std::shared_ptr<Tresor> alt_;
};

TEST(Geheim, RegelnUeberDemSpeicher) {
  auto speicher = std::make_shared<Speichertresor>();
  MitTresor mit(speicher);

  EXPECT_EQ(Ziel("smtp-passwort"), "Zelto/smtp-passwort");
  ASSERT_TRUE(Speichern("x", "a"));
  // The map is keyed by the full target, so this proves the prefix was added before the store was
  // called.
  EXPECT_EQ(speicher->werte.at("Zelto/x"), "a");
  EXPECT_EQ(*Lesen("x"), "a");
  ASSERT_TRUE(Speichern("x", "b"));  // replaces
  EXPECT_EQ(*Lesen("x"), "b");

  auto leer = Speichern("x", "");
  ASSERT_FALSE(leer);
  EXPECT_TRUE(leer.error().Ist(ErrLeererWert));
  EXPECT_EQ(leer.error().Text(), "geheim: leerer Wert");
  EXPECT_EQ(*Lesen("x"), "b");  // an empty value changes nothing

  auto fehlt = Lesen("nie-gespeichert");
  ASSERT_FALSE(fehlt);
  EXPECT_TRUE(fehlt.error().Ist(ErrNichtGespeichert));
  EXPECT_EQ(fehlt.error().Text(), "geheim: nicht gespeichert");

  // An item whose secret is empty counts as not stored.
  speicher->werte["Zelto/leer"] = "";
  // The item went straight into the map because Speichern refuses empty values. The store returns
  // it as a present "", so the operation above the store must turn it into ErrNichtGespeichert.
  EXPECT_TRUE(Lesen("leer").error().Ist(ErrNichtGespeichert));

  EXPECT_TRUE(Loeschen("x"));
  EXPECT_TRUE(Loeschen("x"));
  EXPECT_TRUE(Lesen("x").error().Ist(ErrNichtGespeichert));
}

TEST(Geheim, UngueltigerNameUndUnerreichbarerSpeicher) {
  auto speicher = std::make_shared<Speichertresor>();
  MitTresor mit(speicher);
  // The explicit length 3 keeps the NUL and the b; built from the bare literal, the string would
  // end after "a".
  std::string mitNull("a\0b", 3);
  EXPECT_EQ(Speichern(mitNull, "v").error().Text(), "geheim: ungültiger Name \"Zelto/a\\x00b\"");
  EXPECT_FALSE(Lesen("a\xff"));
  // The rejected name left no entry behind, not even a truncated one.
  EXPECT_TRUE(speicher->werte.empty());

  speicher->aus = true;
  EXPECT_TRUE(Speichern("x", "v").error().Ist(ErrNichtErreichbar));
  EXPECT_TRUE(Lesen("x").error().Ist(ErrNichtErreichbar));
  EXPECT_TRUE(Loeschen("x").error().Ist(ErrNichtErreichbar));
}

// Returns the command's standard output; the exit status is dropped, and a failed popen also
// yields an empty string.
std::string ausfuehren(const std::string& befehl) {
  std::string aus;
  FILE* p = popen(befehl.c_str(), "r");
  if (!p) return aus;
  std::array<char, 4096> puffer;
  size_t n;
  while ((n = fread(puffer.data(), 1, puffer.size(), p)) > 0) aus.append(puffer.data(), n);
  pclose(p);
  return aus;
}

// Talks to the session's real Secret Service (the test script starts an
// unlocked gnome-keyring under dbus-run-session).
TEST(GeheimSecretService, UmlauteHinUndZurueckUndSecretToolFindetDasZiel) {
  MitTresor mit(SecretService());
  std::random_device zufall;
  // Process id plus random number keep runs apart in a shared keyring. The result holds only
  // letters, digits and hyphens, so it fits inside the single quotes of the shell commands below.
  std::string name = Format("test-%d-%x", static_cast<int64_t>(getpid()), zufall());

  // This probe separates three cases: unreachable skips, not stored goes on, and a found value or
  // another error fails.
  auto vorher = Lesen(name);
  if (!vorher && vorher.error().Ist(ErrNichtErreichbar))
    GTEST_SKIP() << "kein Secret Service erreichbar: " << vorher.error().Text();
  ASSERT_FALSE(vorher);
  EXPECT_TRUE(vorher.error().Ist(ErrNichtGespeichert)) << vorher.error().Text();

  const std::string wert = "Grüße – Passwort mit Ümläuten ß € \"' $(x)";
  ASSERT_TRUE(Speichern(name, wert));
  auto gelesen = Lesen(name);
  ASSERT_TRUE(gelesen) << gelesen.error().Text();
  EXPECT_EQ(*gelesen, wert);

  // secret-tool writes the attributes to standard error.
  std::string gefunden = ausfuehren("secret-tool search ziel 'Zelto/" + name + "' 2>&1");
  EXPECT_NE(gefunden.find("label = Zelto/" + name), std::string::npos) << gefunden;
  EXPECT_NE(gefunden.find("attribute.benutzer = Zelto"), std::string::npos) << gefunden;
  EXPECT_NE(gefunden.find("secret = " + wert), std::string::npos) << gefunden;

  ASSERT_TRUE(Speichern(name, "zweiter Wert"));  // replaces, no second item
  EXPECT_EQ(*Lesen(name), "zweiter Wert");

  EXPECT_TRUE(Loeschen(name));
  EXPECT_TRUE(Loeschen(name));
  auto danach = Lesen(name);
  ASSERT_FALSE(danach);
  EXPECT_TRUE(danach.error().Ist(ErrNichtGespeichert));
  // Empty output means no item is left; the same search printed the item earlier, so the tool is
  // known to work here.
  EXPECT_EQ(ausfuehren("secret-tool search ziel 'Zelto/" + name + "' 2>&1"), "");
}

}  // namespace
}  // namespace zelto::geheim

// One program per data area: the lock between two processes, and two starts
// of the real program in bridge mode on the same data area.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "app/instanz.h"
#include "app/testhilfe.h"

namespace zelto::app {
namespace {

using namespace test;

class Instanz : public AppFixture {};

TEST_F(Instanz, ZweiterProzessBekommtDieSperreNicht) {
  int hin[2], zurueck[2];
  ASSERT_EQ(pipe(hin), 0);
  ASSERT_EQ(pipe(zurueck), 0);
  pid_t kind = fork();
  ASSERT_GE(kind, 0);
  if (kind == 0) {
    auto s = InstanzSperren(wurzel.string());
    char c = s ? '1' : '0';
    (void)!write(zurueck[1], &c, 1);
    (void)!read(hin[0], &c, 1);  // holds the lock until told
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(zurueck[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  auto zweite = InstanzSperren(wurzel.string());
  ASSERT_FALSE(zweite);
  EXPECT_TRUE(zweite.error().Ist(ErrLaeuftBereits));
  EXPECT_EQ(zweite.error().Text(), "Zelto läuft bereits mit diesem Datenbereich (" + wurzel.string() +
                                       "). Bitte das laufende Zelto verwenden oder es zuerst beenden.");
  (void)!write(hin[1], &c, 1);
  int status = 0;
  waitpid(kind, &status, 0);
  // Gone with the process that held it, however it ended.
  auto danach = InstanzSperren(wurzel.string());
  EXPECT_TRUE(danach) << danach.error().Text();
  for (int fd : {hin[0], hin[1], zurueck[0], zurueck[1]}) close(fd);
}

// Runs the program with the test's data root; stdout and stderr in one pipe.
struct Programm {
  pid_t pid = -1;
  FILE* aus = nullptr;
  explicit Programm(const std::vector<std::string>& args) {
    int rohr[2];
    if (pipe(rohr) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(rohr[1], 1);
      dup2(rohr[1], 2);
      close(rohr[0]);
      std::vector<std::string> alle = {ZELTO_PROGRAMM};
      alle.insert(alle.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& s : alle) argv.push_back(s.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(rohr[1]);
    aus = fdopen(rohr[0], "r");
  }
  std::string zeile() {
    char b[1024] = {};
    return aus && fgets(b, sizeof b, aus) ? std::string(b) : std::string();
  }
  // The bridge's address line; the lines before it (notes on standard
  // error) are kept for the message of a failed test.
  std::string adresse(std::string& davor) {
    for (int i = 0; i < 20; ++i) {
      std::string z = zeile();
      if (z.empty() || z.find("http://127.0.0.1:") != std::string::npos) return z;
      davor += z;
    }
    return {};
  }
  std::string rest() {
    std::string s;
    char b[1024];
    size_t n;
    while (aus && (n = fread(b, 1, sizeof b, aus)) > 0) s.append(b, n);
    return s;
  }
  int ende() {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~Programm() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (aus) fclose(aus);
  }
};

TEST_F(Instanz, ZweiterStartAufDemselbenDatenbereichEndet) {
  Programm erstes({"--bruecke"});
  std::string davor;
  std::string z = erstes.adresse(davor);
  ASSERT_NE(z.find("http://127.0.0.1:"), std::string::npos) << davor;

  Programm zweites({"--bruecke"});
  std::string text = zweites.rest();
  EXPECT_EQ(zweites.ende(), 1) << text;
  EXPECT_NE(text.find("Zelto läuft bereits mit diesem Datenbereich (" + wurzel.string() + ")"), std::string::npos)
      << text;

  // Another data area is no obstacle.
  setenv("LOCALAPPDATA", (t.pfad / "anderer").c_str(), 1);
  Programm drittes({"--bruecke"});
  davor.clear();
  z = drittes.adresse(davor);
  EXPECT_NE(z.find("http://127.0.0.1:"), std::string::npos) << davor;
}

}  // namespace
}  // namespace zelto::app

#pragma once
// For the mail tests: the test CA and server certificates made with the
// openssl command in a folder of the test's own, and the two loopback SMTP
// servers (Debian's aiosmtpd, and a scripted one that misbehaves) started
// with Debian's python3. The CA is trusted by this test process only
// (SSL_CERT_FILE), never by the machine.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::mailer::test {

namespace fs = std::filesystem;

inline std::string dateiLesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline bool serverMoeglich() {
  return fs::exists("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null") == 0 &&
         std::system("openssl version >/dev/null 2>&1") == 0;
}

// Test CA, "localhost" (DNS:localhost, IP:127.0.0.1) and "anderer" (a
// certificate for another name), all in `ordner`.
inline bool zertifikateAnlegen(const fs::path& o) {
  std::ofstream(o / "localhost.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
  std::ofstream(o / "anderer.ext") << "subjectAltName=DNS:anderer.example\n";
  std::string d = o.string();
  std::string befehl =
      "cd '" + d + "' && "
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
      "-days 2 -subj /CN=Zelto-Test-CA -addext basicConstraints=critical,CA:TRUE "
      "-addext keyUsage=critical,keyCertSign,cRLSign && "
      "for n in localhost anderer; do "
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout $n.key -out $n.csr "
      "-subj /CN=$n && "
      "openssl x509 -req -in $n.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out $n.pem -days 2 "
      "-extfile $n.ext || exit 1; done >/dev/null 2>&1";
  return std::system(befehl.c_str()) == 0;
}

// One server process; ended (SIGTERM) when the object goes.
class Server {
 public:
  Server(const std::string& skript, std::vector<std::string> argumente, const fs::path& ordner) : ordner_(ordner) {
    fs::create_directories(ordner);
    int rohr[2];
    if (pipe(rohr) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(rohr[1], 1);
      close(rohr[0]);
      std::vector<std::string> alle = {"/usr/bin/python3",
                                       std::string(ZELTO_QUELLE) + "/libs/erechnung/mailer/testdaten/" + skript,
                                       "--ordner", ordner.string()};
      alle.insert(alle.end(), argumente.begin(), argumente.end());
      std::vector<char*> argv;
      for (auto& s : alle) argv.push_back(s.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(rohr[1]);
    FILE* f = fdopen(rohr[0], "r");
    char zeile[128] = {};
    if (fgets(zeile, sizeof zeile, f)) std::sscanf(zeile, "PORT %d", &port_);
    fclose(f);
  }
  ~Server() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  const fs::path& ordner() const { return ordner_; }
  // What the server noted: commands of the scripted one, logins of aiosmtpd.
  std::string befehle() const { return dateiLesen(ordner_ / "befehle.txt"); }
  std::string anmeldungen() const { return dateiLesen(ordner_ / "anmeldungen.txt"); }
  std::string nachricht(int k) const { return dateiLesen(ordner_ / ("nachricht-" + std::to_string(k) + ".eml")); }
  std::string umschlag(int k) const { return dateiLesen(ordner_ / ("nachricht-" + std::to_string(k) + ".json")); }

 private:
  fs::path ordner_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace zelto::mailer::test

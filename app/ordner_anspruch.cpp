#include "app/ordner_anspruch.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "internal/basis/format.h"
#include "internal/basis/json.h"

namespace zelto::app::anspruch {

namespace {

std::string hex(const unsigned char* md, unsigned int n) {
  static const char ziffern[] = "0123456789abcdef";
  std::string aus;
  for (unsigned int i = 0; i < n; ++i) {
    aus.push_back(ziffern[md[i] >> 4]);
    aus.push_back(ziffern[md[i] & 0xF]);
  }
  return aus;
}

std::string sha256Hex(std::string_view daten) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(daten.data(), daten.size(), md, &n, EVP_sha256(), nullptr);
  return hex(md, n);
}

// This machine: its id where there is one, else its host name.
std::string maschine() {
  for (const char* datei : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream f(datei);
    std::string id;
    if (std::getline(f, id) && !id.empty()) return id;
  }
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) == 0) return name;
  return "";
}

Json zuJson(const Eintrag& e) {
  Json j{{"bereich", e.bereich.kennung}, {"name", e.bereich.name},  {"datenordner", e.bereich.ordner},
         {"sha256", e.sha256},           {"datei", e.datei},         {"geraet", e.geraet},
         {"knoten", e.knoten}};
  if (e.vorgangId != 0) j["vorgangId"] = e.vorgangId;
  return j;
}

std::optional<Eintrag> ausJson(const std::string& text) {
  try {
    Json j = Json::parse(text);
    Eintrag e;
    e.bereich.kennung = j.at("bereich").get<std::string>();
    e.bereich.name = j.value("name", "");
    e.bereich.ordner = j.value("datenordner", "");
    e.sha256 = j.value("sha256", "");
    e.datei = j.value("datei", "");
    e.geraet = j.value("geraet", uint64_t{0});
    e.knoten = j.value("knoten", uint64_t{0});
    e.vorgangId = j.value("vorgangId", int64_t{0});
    return e;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

Ergebnis<> allesSchreiben(int fd, std::string_view s) {
  while (!s.empty()) {
    ssize_t w = ::write(fd, s.data(), s.size());
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return Fehlschlag(SystemFehler(errno));
    s.remove_prefix(static_cast<size_t>(w));
  }
  return {};
}

// A new record in `ordner` under a temporary name, written and flushed; its
// descriptor (with `sperren`, locked) and name.
Ergebnis<std::pair<int, std::string>> entwurf(const std::string& ordner, const Eintrag& e, bool sperren) {
  std::string muster = ordner + "/.neu-XXXXXX.tmp";
  int fd = ::mkostemps(muster.data(), 4, O_CLOEXEC);
  if (fd < 0) return Fehlschlag(SystemFehler(errno));
  if (sperren) (void)::flock(fd, LOCK_EX | LOCK_NB);
  auto w = allesSchreiben(fd, zuJson(e).dump() + "\n");
  if (w && ::fchmod(fd, 0644) != 0) w = Fehlschlag(SystemFehler(errno));
  if (w && ::fsync(fd) != 0) w = Fehlschlag(SystemFehler(errno));
  if (!w) {
    ::close(fd);
    ::unlink(muster.c_str());
    return Fehlschlag(w.error());
  }
  return std::pair{fd, muster};
}

void ordnerSichern(const std::string& ordner) {
  int fd = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool gleicheDatei(int fd, const std::string& pfad) {
  struct stat a {}, b {};
  return ::fstat(fd, &a) == 0 && ::lstat(pfad.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<std::string> Pruefsumme(int fd, int64_t bis, std::string_view vorweg) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  EVP_DigestUpdate(ctx.get(), vorweg.data(), vorweg.size());
  std::vector<char> puffer(1 << 20);
  int64_t pos = 0;
  while (pos < bis) {
    ssize_t r = ::pread(fd, puffer.data(), static_cast<size_t>(std::min<int64_t>(bis - pos, 1 << 20)), pos);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return std::nullopt;
    if (r == 0) break;
    EVP_DigestUpdate(ctx.get(), puffer.data(), static_cast<size_t>(r));
    pos += r;
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx.get(), md, &n);
  return hex(md, n);
}

Bereich BereichVon(const std::string& datenOrdner, const std::string& anzeigename) {
  char echt[PATH_MAX];
  std::string ordner = ::realpath(datenOrdner.c_str(), echt) ? std::string(echt) : datenOrdner;
  return {sha256Hex(maschine() + "\n" + ordner).substr(0, 32), anzeigename, ordner};
}

Anspruch::~Anspruch() {
  if (fd_ >= 0) ::close(fd_);
}

Anspruch::Anspruch(Anspruch&& o) noexcept
    : lage(o.lage), eintrag(std::move(o.eintrag)), wir_(std::move(o.wir_)), pfad_(std::move(o.pfad_)), fd_(o.fd_) {
  o.fd_ = -1;
}

Anspruch& Anspruch::operator=(Anspruch&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    lage = o.lage;
    eintrag = std::move(o.eintrag);
    wir_ = std::move(o.wir_);
    pfad_ = std::move(o.pfad_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

Ergebnis<> Anspruch::Abschliessen(int64_t vorgangId) {
  if (fd_ < 0) return {};
  wir_.vorgangId = vorgangId;
  const std::string ordner = pfad_.substr(0, pfad_.rfind('/'));
  auto neu = entwurf(ordner, wir_, false);
  if (!neu) return Fehlschlag(neu.error());
  ::close(neu->first);
  // The finished record replaces the running one; the lock on the old one is
  // given up only afterwards, so that nobody finds it free and unfinished.
  if (::rename(neu->second.c_str(), pfad_.c_str()) != 0) {
    int e = errno;
    ::unlink(neu->second.c_str());
    return Fehlschlag(SystemFehler(e));
  }
  ordnerSichern(ordner);
  ::close(fd_);
  fd_ = -1;
  return {};
}

void Anspruch::Aufgeben() {
  if (fd_ < 0) return;
  if (lage == Lage::Neu && gleicheDatei(fd_, pfad_)) ::unlink(pfad_.c_str());
  ::close(fd_);
  fd_ = -1;
}

Ergebnis<Anspruch> Beanspruchen(const std::string& ordner, const Eintrag& wir) {
  const std::string buch = ordner + "/" + Ordnername;
  if (::mkdir(buch.c_str(), 0755) != 0 && errno != EEXIST) return Fehlschlag(SystemFehler(errno));
  struct stat st {};
  if (::lstat(buch.c_str(), &st) != 0) return Fehlschlag(SystemFehler(errno));
  if (!S_ISDIR(st.st_mode)) return Fehlschlag(Fehlerf("%s ist kein Ordner", buch));
  const std::string pfad = buch + "/" + wir.sha256 + ".json";
  Anspruch a;
  a.eintrag = wir;
  a.wir_ = wir;
  for (int versuch = 0; versuch < 3; ++versuch) {
    int fd = ::open(pfad.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) return Fehlschlag(SystemFehler(errno));
    if (fd < 0) {
      auto neu = entwurf(buch, wir, true);
      if (!neu) return Fehlschlag(neu.error());
      if (::renameat2(AT_FDCWD, neu->second.c_str(), AT_FDCWD, pfad.c_str(), RENAME_NOREPLACE) != 0) {
        int e = errno;
        ::close(neu->first);
        ::unlink(neu->second.c_str());
        if (e == EEXIST) continue;  // another import claimed it just now
        return Fehlschlag(SystemFehler(e));
      }
      ordnerSichern(buch);
      a.lage = Lage::Neu;
      a.pfad_ = pfad;
      a.fd_ = neu->first;
      return a;
    }
    std::string text;
    {
      char puffer[4096];
      ssize_t n;
      while ((n = ::read(fd, puffer, sizeof puffer)) > 0 && text.size() < 65536) text.append(puffer, static_cast<size_t>(n));
    }
    auto gefunden = ausJson(text);
    if (!gefunden) {
      ::close(fd);
      return Fehlschlag(Fehlerf("Vermerk %s ist unlesbar", pfad));
    }
    const bool eigen = gefunden->bereich.kennung == wir.bereich.kennung;
    if (::flock(fd, (eigen ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
      ::close(fd);
      a.lage = Lage::Laeuft;
      a.eintrag = *gefunden;
      return a;
    }
    // Replaced while it was read (its import just finished): read it again.
    if (!gleicheDatei(fd, pfad)) {
      ::close(fd);
      continue;
    }
    if (eigen) {
      a.lage = Lage::Eigen;
      a.eintrag = *gefunden;
      a.pfad_ = pfad;
      a.fd_ = fd;
      return a;
    }
    ::close(fd);
    a.lage = gefunden->vorgangId != 0 ? Lage::FremdFertig : Lage::FremdOffen;
    a.eintrag = *gefunden;
    return a;
  }
  a.lage = Lage::Laeuft;
  return a;
}

}  // namespace zelto::app::anspruch

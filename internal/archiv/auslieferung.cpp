/*
 * Returns the descriptor of an archived file only after the content behind that same descriptor
 * has matched the registered SHA-256. Oeffnen checks type and size by fstat, finds the entry for
 * the path under m_, then decides under the entry's own mutex whether the remembered state still
 * holds or pruefsumme must read the file. m_ is released before that, so a long hash holds up only
 * requests for the same path. Until success the descriptor sits in an Fd, which closes it on each
 * early return.
 */
#include "internal/archiv/auslieferung.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "internal/basis/format.h"

namespace zelto::archiv {

namespace {

// The status-change time is compared as well because a program can set the modification time back
// after a write, but not this one.
bool gleicherStand(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// SHA-256 of the whole file in lower-case hex, read with pread.
Ergebnis<std::string> pruefsumme(int fd) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
    return Fehlschlag("archiv: SHA-256 nicht verfügbar");
  constexpr size_t groesse = 1 << 20;
  auto puffer = std::make_unique_for_overwrite<char[]>(groesse);  // not zeroed: only what was read is used
  // The offset is kept here because pread leaves the descriptor's own position alone: the caller
  // later receives it still at 0.
  off_t pos = 0;
  for (;;) {
    ssize_t n = ::pread(fd, puffer.get(), groesse, pos);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fehlschlag(SystemFehler(errno));
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), puffer.get(), static_cast<size_t>(n));
    pos += n;
  }
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  EVP_DigestFinal_ex(ctx.get(), md, &laenge);
  static constexpr char hex[] = "0123456789abcdef";
  std::string aus;
  for (unsigned int i = 0; i < laenge; ++i) {
    // High half first, so the byte 0x3f becomes "3f"; the result is compared as text with the
    // registered checksum.
    aus.push_back(hex[md[i] >> 4]);
    aus.push_back(hex[md[i] & 15]);
  }
  return aus;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Leaves -1 behind, so the destructor closes nothing and the caller is the sole owner.
  int Abgeben() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

Ergebnis<OffeneDatei> Auslieferung::Oeffnen(const Dienst& dienst, const Datei& d) {
  const std::string pfad = dienst.Pfad(d).string();
  auto unlesbar = [&](int nummer) {
    return Fehlschlag(Fehlerf("Archivdatei %s kann nicht gelesen werden: %w", d.Ablage, SystemFehler(nummer)));
  };
  auto beschaedigt = [&] { return Fehlschlag(Fehlerf("Archivdatei %s ist beschädigt", d.Ablage)); };

  // Non-blocking, so that a FIFO put in the file's place cannot hang the request.
  Fd fd(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) return unlesbar(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return unlesbar(errno);
  if (!S_ISREG(st.st_mode) || st.st_size != d.Groesse) return beschaedigt();

  std::shared_ptr<Eintrag> e;
  {
    std::lock_guard<std::mutex> l(m_);
    auto it = eintraege_.find(pfad);
    if (it == eintraege_.end()) {
      if (eintraege_.size() >= EintraegeMax)
        std::erase_if(eintraege_, [](const auto& p) { return p.second.use_count() == 1; });
      it = eintraege_.emplace(pfad, std::make_shared<Eintrag>()).first;
    }
    // The copy keeps the entry and its mutex alive when another request erases it from the map.
    e = it->second;
  }
  std::lock_guard<std::mutex> l(e->m);
  if (!(e->geprueft && e->sha256 == d.SHA256 && gleicherStand(e->stand, st))) {
    // Cleared first, so that a failure below leaves the entry unverified and the next request
    // hashes again.
    e->geprueft = false;
    pruefungen_.fetch_add(1);
    auto summe = pruefsumme(fd.get());
    if (!summe) return Fehlschlag(Fehlerf("Archivdatei %s kann nicht gelesen werden: %w", d.Ablage, summe.error()));
    // A file written to while it was read has no one checksum: refused.
    struct stat danach;
    if (::fstat(fd.get(), &danach) != 0) return unlesbar(errno);
    if (*summe != d.SHA256 || !gleicherStand(st, danach)) return beschaedigt();
    e->geprueft = true;
    e->stand = st;
    e->sha256 = d.SHA256;
  }
  return OffeneDatei{fd.Abgeben(), static_cast<int64_t>(st.st_size)};
}

}  // namespace zelto::archiv

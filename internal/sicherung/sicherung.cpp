/*
 * Writes a database file and an archive folder into one encrypted stream and reads such a stream
 * back, with or without unpacking it. Erstellen sends the files through a libarchive tar writer,
 * whose callback feeds Schreiber; that cuts the tar into chunks, seals them with AES-256-GCM under
 * an Argon2id key and passes them to the Senke. Lesen goes the opposite way, from a Quelle through
 * Leser. Header, chunk number and a last-chunk mark are bound into every seal, so both sides must
 * build them alike. The manifest is written last, and Lesen compares it with sizes and digests of
 * its own.
 */
#include "internal/sicherung/sicherung.h"

#include <archive.h>
#include <archive_entry.h>
#include <argon2.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "internal/basis/format.h"
#include "internal/basis/ordner.h"
#include "internal/basis/schreiben.h"
#include "internal/basis/zeit.h"

namespace zelto::sicherung {
namespace fs = std::filesystem;

namespace {

// The array has 17 places because the literal ends in a zero byte. Only the first 16 bytes go into
// the header and are compared, so the text has to stay exactly 16 bytes long.
constexpr char Magie[17] = "ZELTO-SICHERUNG\n";
// The header is read before anything is authenticated, so its key-derivation
// costs are taken only within what this program writes (3 passes, 64 MiB,
// 4 lanes) and a small margin above; the low end stays open for the cheap
// files of tests and tools.
constexpr uint32_t ZeitkostenMax = 4;
// Argon2 counts memory in KiB: the range is 8 MiB to 128 MiB, and the 64 MiB named above are
// 65536.
constexpr uint32_t SpeicherMin = 8192, SpeicherMax = 131072;
constexpr uint8_t ParallelMax = 8;
// 64 MiB of unpacked manifest text, which Lesen holds in memory as a whole.
constexpr size_t ManifestMax = 64u << 20;

// Big-endian, filled from the last byte backwards: 65536 becomes 00 01 00 00. leseBE32 is the
// inverse, and header costs and chunk lengths rely on the two agreeing.
void schreibeBE32(uint8_t* p, uint32_t v) {
  for (int i = 3; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}
uint32_t leseBE32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
void schreibeBE64(uint8_t* p, uint64_t v) {
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

// Two digits per byte, high half first: 0xAF gives "af". Lesen compares digests as strings, so
// upper-case digits here would make existing backups fail their check.
std::string hex(const uint8_t* p, size_t n) {
  static const char z[] = "0123456789abcdef";
  std::string s(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    s[2 * i] = z[p[i] >> 4];
    s[2 * i + 1] = z[p[i] & 15];
  }
  return s;
}

Ergebnis<> zufallsBytes(uint8_t* p, size_t n) {
  if (RAND_bytes(p, static_cast<int>(n)) != 1) return Fehlschlag("sicherung: Zufallsquelle nicht verfügbar");
  return {};
}

struct EvpLoescher {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MdLoescher {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// The AES-256-GCM key of a password; wiped when it goes.
struct Schluessel {
  uint8_t k[32]{};
  // OPENSSL_cleanse, because the optimiser may drop a plain memset on memory that is about to go
  // away.
  ~Schluessel() { OPENSSL_cleanse(k, sizeof k); }
};

// The costs are arguments because the two sides take them from different places: the writer from
// its constants, the reader from the file's header. That way a file still opens after the writer's
// constants change, as long as its costs lie within the reader's limits.
Ergebnis<> aeadAus(Schluessel& s, const std::string& passwort, const uint8_t* salz, uint32_t zeit, uint32_t speicher,
                   uint8_t parallel) {
  int r = argon2id_hash_raw(zeit, speicher, parallel, passwort.data(), passwort.size(), salz, 16, s.k, sizeof s.k);
  if (r != ARGON2_OK) return Fehlschlag(Format("sicherung: Schlüsselableitung: %s", argon2_error_message(r)));
  return {};
}

// The nonce and the additional data of chunk `nr`.
void nonceUndAad(const uint8_t* kopf, const uint8_t* basis, uint64_t nr, bool letzter, uint8_t* nonce,
                 uint8_t* aad) {
  // The number is XORed into the last 8 of the 12 bytes, so the first 4 stay as in the base, and
  // chunk 1 differs from chunk 0 only in the lowest bit of byte 11. GCM loses its protection when
  // a nonce repeats under one key, so no two chunks may share a number.
  std::memcpy(nonce, basis, 12);
  uint8_t z[8];
  schreibeBE64(z, nr);
  for (int i = 0; i < 8; ++i) nonce[4 + i] ^= z[i];
  // Header, number and last mark are authenticated but not encrypted. A changed header byte, a
  // chunk in another place or a wrong mark therefore makes the tag check fail.
  std::memcpy(aad, kopf, KopfLaenge);
  std::memcpy(aad + KopfLaenge, z, 8);
  aad[KopfLaenge + 8] = letzter ? 1 : 0;
}

// `aus` needs room for n + TagLaenge bytes: the ciphertext is as long as the plaintext, and the
// tag follows directly behind it.
bool versiegeln(const Schluessel& s, const uint8_t* nonce, const uint8_t* aad, const uint8_t* klar, size_t n,
                uint8_t* aus) {
  std::unique_ptr<EVP_CIPHER_CTX, EvpLoescher> c(EVP_CIPHER_CTX_new());
  int l = 0;
  if (!c || EVP_EncryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, s.k, nonce) != 1) return false;
  // The null output pointer tells OpenSSL that these bytes are additional data; they have to go in
  // before the payload.
  if (EVP_EncryptUpdate(c.get(), nullptr, &l, aad, KopfLaenge + 9) != 1) return false;
  // An empty last chunk arrives with n = 0 and possibly a null pointer. The payload step is then
  // left out and the result is the tag alone.
  if (n > 0 && EVP_EncryptUpdate(c.get(), aus, &l, klar, static_cast<int>(n)) != 1) return false;
  if (EVP_EncryptFinal_ex(c.get(), aus + n, &l) != 1) return false;
  return EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, TagLaenge, aus + n) == 1;
}

// Decrypts into `aus` before the tag is checked by the final call. After false the contents of
// `aus` must not be used; chunk() clears its buffer for that reason.
bool oeffnen(const Schluessel& s, const uint8_t* nonce, const uint8_t* aad, const uint8_t* vers, size_t n,
             uint8_t* aus) {
  if (n < TagLaenge) return false;
  size_t klar = n - TagLaenge;
  std::unique_ptr<EVP_CIPHER_CTX, EvpLoescher> c(EVP_CIPHER_CTX_new());
  int l = 0;
  if (!c || EVP_DecryptInit_ex(c.get(), EVP_aes_256_gcm(), nullptr, s.k, nonce) != 1) return false;
  if (EVP_DecryptUpdate(c.get(), nullptr, &l, aad, KopfLaenge + 9) != 1) return false;
  if (klar > 0 && EVP_DecryptUpdate(c.get(), aus, &l, vers, static_cast<int>(klar)) != 1) return false;
  if (EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, TagLaenge, const_cast<uint8_t*>(vers + klar)) != 1)
    return false;
  return EVP_DecryptFinal_ex(c.get(), aus + klar, &l) == 1;
}

// ------------------------------------------------------------ writer

class Schreiber {
 public:
  Schreiber(Senke& w) : w_(w) { puf_.reserve(BlockGroesse); }

  // Has to succeed before the first Write, which needs the key, the header and the nonce base. The
  // header holds the mark at byte 0, the version at 16, time cost at 17, memory at 21, lanes at
  // 25, salt at 26 and nonce base at 42, ending before byte 54. Leser::start reads the same
  // offsets.
  Ergebnis<> start(const std::string& passwort) {
    uint8_t salz[16], basis[12];
    if (auto z = zufallsBytes(salz, 16); !z) return z;
    if (auto z = zufallsBytes(basis, 12); !z) return z;
    std::memcpy(kopf_, Magie, 16);
    kopf_[16] = 1;
    schreibeBE32(kopf_ + 17, ZeitkostenSchreiber);
    schreibeBE32(kopf_ + 21, SpeicherSchreiber);
    kopf_[25] = ParallelSchreiber;
    std::memcpy(kopf_ + 26, salz, 16);
    std::memcpy(kopf_ + 42, basis, 12);
    std::memcpy(basis_, basis, 12);
    // The key is derived before anything is written, so a failure up to here leaves the sink
    // without a single byte.
    if (auto a = aeadAus(s_, passwort, salz, ZeitkostenSchreiber, SpeicherSchreiber, ParallelSchreiber); !a) return a;
    return w_.Schreiben(kopf_, KopfLaenge);
  }

  // A full buffer is sealed at once, so after a successful return there is always room left in it.
  // One call may fill several chunks, and a small one may fill none.
  Ergebnis<> Write(const uint8_t* p, size_t n) {
    while (n > 0) {
      size_t teil = std::min(n, BlockGroesse - puf_.size());
      puf_.insert(puf_.end(), p, p + teil);
      p += teil;
      n -= teil;
      if (puf_.size() == BlockGroesse)
        if (auto b = block(false); !b) return b;
    }
    return {};
  }

  // Seals the rest as the last chunk, even when the buffer is empty, because the reader recognises
  // the end by that mark. Nothing may be written afterwards: Leser refuses bytes behind the last
  // chunk.
  Ergebnis<> Close() { return block(true); }

 private:
  Ergebnis<> block(bool letzter) {
    uint8_t nonce[12], aad[KopfLaenge + 9];
    nonceUndAad(kopf_, basis_, nr_, letzter, nonce, aad);
    // Length, ciphertext and tag share one buffer and go to the sink in one call. The length
    // doesn't count its own 4 bytes: 100 bytes of tar give 100 + TagLaenge.
    vers_.resize(4 + puf_.size() + TagLaenge);
    if (!versiegeln(s_, nonce, aad, puf_.data(), puf_.size(), vers_.data() + 4))
      return Fehlschlag("sicherung: Verschlüsselung fehlgeschlagen");
    schreibeBE32(vers_.data(), static_cast<uint32_t>(puf_.size() + TagLaenge));
    if (auto w = w_.Schreiben(vers_.data(), vers_.size()); !w) return w;
    ++nr_;
    puf_.clear();
    return {};
  }

  Senke& w_;
  Schluessel s_;
  uint8_t kopf_[KopfLaenge]{};
  uint8_t basis_[12]{};
  std::vector<uint8_t> puf_, vers_;
  uint64_t nr_ = 0;
};

// ------------------------------------------------------------ reader

class Leser {
 public:
  explicit Leser(Quelle& r) : r_(r) {}

  // The version is checked before the costs, so a newer file is reported as newer even if its
  // further fields are laid out differently. A wrong password goes unnoticed here: it merely
  // yields another key, and the first chunk then fails to open.
  Ergebnis<> start(const std::string& passwort) {
    size_t n = 0;
    auto g = genau(kopf_, KopfLaenge, n);
    if (!g) return g;
    if (n < KopfLaenge || std::memcmp(kopf_, Magie, 16) != 0) return Fehlschlag(ErrKeineSicherung);
    if (kopf_[16] > 1) return Fehlschlag(ErrNeuereVersion);
    uint32_t zeit = leseBE32(kopf_ + 17), speicher = leseBE32(kopf_ + 21);
    uint8_t parallel = kopf_[25];
    if (zeit < 1 || zeit > ZeitkostenMax || speicher < SpeicherMin || speicher > SpeicherMax || parallel == 0 ||
        parallel > ParallelMax)
      return Fehlschlag(ErrKeineSicherung);
    std::memcpy(basis_, kopf_ + 42, 12);
    return aeadAus(s_, passwort, kopf_ + 26, zeit, speicher, parallel);
  }

  // The next decrypted bytes: a view into the buffer, empty at the end.
  Ergebnis<std::pair<const uint8_t*, size_t>> naechste() {
    if (pos_ < klar_.size()) {
      auto r = std::make_pair(klar_.data() + pos_, klar_.size() - pos_);
      pos_ = klar_.size();
      return r;
    }
    // An empty last chunk sets fertig_ without yielding bytes and so leads to the empty answer
    // below. A returned view points into klar_, which the next chunk overwrites, so it holds only
    // until the next call.
    while (!fertig_) {
      if (auto c = chunk(); !c) return Fehlschlag(c.error());
      if (!klar_.empty()) {
        pos_ = klar_.size();
        return std::make_pair(static_cast<const uint8_t*>(klar_.data()), klar_.size());
      }
    }
    return std::make_pair(static_cast<const uint8_t*>(nullptr), size_t{0});
  }

 private:
  // Reads up to n bytes until the source ends; n returns what came.
  Ergebnis<> genau(uint8_t* p, size_t soll, size_t& n) {
    // A source may deliver less than asked for, hence the loop. An early end is no error here; the
    // callers compare n with the length they need.
    n = 0;
    while (n < soll) {
      auto r = r_.Lesen(p + n, soll - n);
      if (!r) return Fehlschlag(r.error());
      if (*r == 0) break;
      n += *r;
    }
    return {};
  }

  Ergebnis<> chunk() {
    uint8_t l[4];
    size_t n = 0;
    // A read error of the source gets the same answer as a stream that ends too early.
    if (auto g = genau(l, 4, n); !g || n < 4) return Fehlschlag(ErrUnvollstaendig);
    uint32_t laenge = leseBE32(l);
    // Checked before the buffers are sized: a length below TagLaenge would wrap round in the
    // subtraction below, and without the upper limit four bytes not yet authenticated would decide
    // how much memory is taken.
    if (laenge < TagLaenge || laenge > VersiegeltMax) return Fehlschlag(ErrUnvollstaendig);
    vers_.resize(laenge);
    if (auto g = genau(vers_.data(), laenge, n); !g || n < laenge) return Fehlschlag(ErrUnvollstaendig);
    klar_.resize(laenge - TagLaenge);
    pos_ = 0;
    uint8_t nonce[12], aad[KopfLaenge + 9];
    bool letzter = false;
    // Whether a chunk is the last is not stored in the stream, so it is found by trial: first as
    // an inner chunk, then with the mark set. Only the last byte of the additional data differs
    // between the two tries.
    nonceUndAad(kopf_, basis_, nr_, false, nonce, aad);
    if (!oeffnen(s_, nonce, aad, vers_.data(), laenge, klar_.data())) {
      nonceUndAad(kopf_, basis_, nr_, true, nonce, aad);
      if (!oeffnen(s_, nonce, aad, vers_.data(), laenge, klar_.data())) {
        klar_.clear();
        // For chunk 0 a wrong key and damaged data look the same, and both are reported as a wrong
        // password. Once chunk 0 has opened the key is known to be right, so a later failure means
        // damage.
        return Fehlschlag(nr_ == 0 ? ErrPasswortFalsch : ErrUnvollstaendig);
      }
      letzter = true;
    }
    if (letzter) {
      fertig_ = true;
      // Asks for one byte more than the stream should have. Bytes behind the last chunk are
      // covered by no seal, so their presence fails the whole read.
      uint8_t b;
      auto r = r_.Lesen(&b, 1);
      if (!r || *r > 0) {
        klar_.clear();
        return Fehlschlag(ErrUnvollstaendig);
      }
    }
    ++nr_;
    return {};
  }

  Quelle& r_;
  Schluessel s_;
  uint8_t kopf_[KopfLaenge]{};
  uint8_t basis_[12]{};
  std::vector<uint8_t> vers_, klar_;
  size_t pos_ = 0;
  uint64_t nr_ = 0;
  bool fertig_ = false;
};

// ------------------------------------------------------------ tar over the chunks

struct ArchivLoescher {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct LeseLoescher {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct EintragLoescher {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// libarchive passes errors on as a number and a text. Keeping the Fehler here lets tarFehler
// return the original one.
struct TarSchreiber {
  Schreiber* s = nullptr;
  std::optional<Fehler> fehler;  // the first error of the chunk writer
};

la_ssize_t tarSchreiben(archive* a, void* kontext, const void* daten, size_t n) {
  auto* t = static_cast<TarSchreiber*>(kontext);
  if (auto w = t->s->Write(static_cast<const uint8_t*>(daten), n); !w) {
    if (!t->fehler) t->fehler = w.error();
    archive_set_error(a, EIO, "%s", w.error().Text().c_str());
    return -1;
  }
  return static_cast<la_ssize_t>(n);
}

Fehler tarFehler(archive* a, const TarSchreiber& t) {
  if (t.fehler) return *t.fehler;
  const char* s = archive_error_string(a);
  return Fehler(Format("sicherung: tar: %s", s ? s : "unbekannter Fehler"));
}

// Adds one file with its size, time and digest; the manifest gets its entry.
Ergebnis<> dateiHinzufuegen(archive* a, TarSchreiber& t, const std::string& pfad, const std::string& name,
                            Manifest& m) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  struct Schliesser {
    int fd;
    ~Schliesser() { ::close(fd); }
  } schliesser{fd};
  struct stat st{};
  // The size comes from the open descriptor and not from the path, so it belongs to the file being
  // read even if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0) return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
  std::unique_ptr<archive_entry, EintragLoescher> e(archive_entry_new());
  archive_entry_set_pathname(e.get(), name.c_str());
  archive_entry_set_filetype(e.get(), AE_IFREG);
  archive_entry_set_perm(e.get(), 0644);
  archive_entry_set_size(e.get(), st.st_size);
  archive_entry_set_mtime(e.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (archive_write_header(a, e.get()) != ARCHIVE_OK) return Fehlschlag(tarFehler(a, t));
  std::unique_ptr<EVP_MD_CTX, MdLoescher> md(EVP_MD_CTX_new());
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return Fehlschlag("sicherung: SHA-256 fehlt");
  std::vector<uint8_t> puf(256 * 1024);
  int64_t kopiert = 0;
  // A file that shrank after the header was written is padded by the tar
  // writer and caught by the digest on reading; one that grew is cut at the
  // size announced.
  while (kopiert < st.st_size) {
    // Never asks for more than the announced size leaves: 300000 bytes are read as 262144 and then
    // 37856, given full reads.
    ssize_t n = ::read(fd, puf.data(), std::min<size_t>(puf.size(), static_cast<size_t>(st.st_size - kopiert)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fehlschlag(Fehlerf("%s: %w", pfad, SystemFehler(errno)));
    }
    if (n == 0) break;
    if (archive_write_data(a, puf.data(), static_cast<size_t>(n)) < 0) return Fehlschlag(tarFehler(a, t));
    EVP_DigestUpdate(md.get(), puf.data(), static_cast<size_t>(n));
    kopiert += n;
  }
  if (archive_write_finish_entry(a) != ARCHIVE_OK) return Fehlschlag(tarFehler(a, t));
  uint8_t d[32];
  unsigned dl = 0;
  EVP_DigestFinal_ex(md.get(), d, &dl);
  // Records the bytes really read, not the size announced. A file announced with 1000 bytes that
  // ended at 600 is listed with 600 but unpacks to 1000, so the size comparison in Lesen fails as
  // well.
  m.dateien.push_back({name, kopiert, hex(d, 32)});
  return {};
}

bool fehltNur(const std::error_code& ec) {
  return ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
}

// Every file below the archive folder except intake files, relative with "/".
Ergebnis<std::vector<std::string>> archivDateien(const std::string& ordner) {
  std::vector<std::string> liste;
  std::error_code ec;
  fs::recursive_directory_iterator it(ordner, ec), ende;
  // A folder that doesn't exist gives an empty list, so a backup without archive files still
  // succeeds.
  if (ec) {
    if (fehltNur(ec)) return liste;
    return Fehlschlag(Fehlerf("Archiv lesen: %w", SystemFehler(ec)));
  }
  for (; it != ende; it.increment(ec)) {
    if (ec) break;
    std::error_code ec2;
    auto st = it->symlink_status(ec2);
    if (ec2) {
      if (fehltNur(ec2)) continue;
      return Fehlschlag(Fehlerf("Archiv lesen: %w", SystemFehler(ec2)));
    }
    if (fs::is_directory(st)) continue;
    std::string name = it->path().filename().string();
    if (name.starts_with(".aufnahme-")) continue;
    // `ordner`/2024/a.pdf is listed as 2024/a.pdf; Erstellen puts "archiv/" in front of it for the
    // name in the tar.
    liste.push_back(it->path().lexically_relative(ordner).generic_string());
  }
  // After an error increment leaves the end iterator, so the loop can stop before its own check of
  // ec is reached. The error has to be looked at here.
  if (ec && !fehltNur(ec)) return Fehlschlag(Fehlerf("Archiv lesen: %w", SystemFehler(ec)));
  // The file system returns entries in no fixed order; sorting makes the order in the tar depend
  // on the names alone.
  std::sort(liste.begin(), liste.end());
  return liste;
}

// The manifest as JSON, two blanks per level.
std::string manifestText(const Manifest& m) { return ZuJson(m).dump(2); }

// Fields that are absent keep the defaults of Manifest, and unknown ones are ignored. A value of
// the wrong type throws and gets the same answer as text that is not JSON. Whether the format
// number is acceptable is decided in Lesen.
Ergebnis<Manifest> manifestLesen(const std::string& text) {
  auto j = JsonLesen(text);
  if (!j || !j->is_object()) return Fehlschlag(ErrUnvollstaendig);
  Manifest m;
  try {
    const Json& o = *j;
    if (o.contains("format")) m.format = o.at("format").get<int64_t>();
    if (o.contains("erstellt")) m.erstellt = o.at("erstellt").get<std::string>();
    if (o.contains("programmversion")) m.programmversion = o.at("programmversion").get<std::string>();
    if (o.contains("schemaversion")) m.schemaversion = o.at("schemaversion").get<int64_t>();
    if (o.contains("mandant")) m.mandant = o.at("mandant").get<std::string>();
    if (o.contains("dateien") && !o.at("dateien").is_null()) {
      for (const auto& d : o.at("dateien")) {
        Dateiinfo i;
        if (d.contains("pfad")) i.pfad = d.at("pfad").get<std::string>();
        if (d.contains("groesse")) i.groesse = d.at("groesse").get<int64_t>();
        if (d.contains("sha256")) i.sha256 = d.at("sha256").get<std::string>();
        m.dateien.push_back(std::move(i));
      }
    }
  } catch (const std::exception&) {
    return Fehlschlag(ErrUnvollstaendig);
  }
  return m;
}

struct TarLeser {
  Leser* l = nullptr;
  std::optional<Fehler> fehler;
};

// Hands libarchive the view from naechste without copying; libarchive is done with it by the time
// it asks again. A length of 0 tells it that the input has ended.
la_ssize_t tarLesen(archive* a, void* kontext, const void** puffer) {
  auto* t = static_cast<TarLeser*>(kontext);
  auto n = t->l->naechste();
  if (!n) {
    if (!t->fehler) t->fehler = n.error();
    archive_set_error(a, EIO, "%s", n.error().Text().c_str());
    return -1;
  }
  *puffer = n->first;
  return static_cast<la_ssize_t>(n->second);
}

// An error while reading the tar: the reader's own two answers pass, every
// other becomes the incomplete answer.
Fehler leseFehler(const TarLeser& t) {
  if (t.fehler && (t.fehler->Ist(ErrPasswortFalsch) || t.fehler->Ist(ErrUnvollstaendig))) return *t.fehler;
  return ErrUnvollstaendig;
}

// "/" separated, "." and ".." resolved, doubled separators folded; a leading
// "/" stays.
std::string saeubern(const std::string& name) {
  bool absolut = name.starts_with("/");
  std::vector<std::string> teile;
  size_t i = 0;
  while (i <= name.size()) {
    size_t j = name.find('/', i);
    if (j == std::string::npos) j = name.size();
    std::string t = name.substr(i, j - i);
    if (t.empty() || t == ".") {
    } else if (t == "..") {
      if (!teile.empty() && teile.back() != "..") teile.pop_back();
      else if (!absolut) teile.push_back("..");
    } else {
      teile.push_back(t);
    }
    i = j + 1;
  }
  std::string s;
  if (absolut) s.push_back('/');
  for (size_t k = 0; k < teile.size(); ++k) {
    if (k) s += '/';
    s += teile[k];
  }
  if (s.empty()) return std::string(1, '.');
  return s;
}

}  // namespace

Json ZuJson(const Manifest& m) {
  Json j;
  j["format"] = m.format;
  j["erstellt"] = m.erstellt;
  j["programmversion"] = m.programmversion;
  j["schemaversion"] = m.schemaversion;
  if (!m.mandant.empty()) j["mandant"] = m.mandant;
  Json d = Json::array();
  for (const auto& i : m.dateien) d.push_back(Json{{"pfad", i.pfad}, {"groesse", i.groesse}, {"sha256", i.sha256}});
  j["dateien"] = d;
  return j;
}

Ergebnis<> FdSenke::Schreiben(const uint8_t* daten, size_t n) { return AllesSchreiben(fd_, daten, n); }

// A result of 0 means the end of the data. A call interrupted by a signal is repeated, so that it
// doesn't pass for a read error.
Ergebnis<size_t> FdQuelle::Lesen(uint8_t* ziel, size_t n) {
  for (;;) {
    ssize_t r = ::read(fd_, ziel, n);
    if (r >= 0) return static_cast<size_t>(r);
    if (errno != EINTR) return Fehlschlag(SystemFehler(errno));
  }
}

uint32_t zufall(uint32_t n) {
  if (n <= 1) return 0;
  // Values at or above the largest multiple of n are drawn again, so that
  // every remainder is equally likely.
  uint32_t grenze = static_cast<uint32_t>((uint64_t{1} << 32) - ((uint64_t{1} << 32) % n));
  for (;;) {
    uint8_t b[4];
    if (RAND_bytes(b, 4) != 1) std::abort();  // no secure randomness: no password at all
    uint32_t v = leseBE32(b);
    if (grenze == 0 || v < grenze) return v % n;
  }
}

// One character from each class comes first, so that the result meets the class rule of
// PasswortPruefen; the rest is drawn from all classes together. The alphabets leave out I, O, l, 0
// and 1, which are easily confused in print.
std::string PasswortErzeugen() {
  static const std::string klassen[] = {"ABCDEFGHJKLMNPQRSTUVWXYZ", "abcdefghijkmnopqrstuvwxyz", "23456789",
                                        "!#$%&*+-=?@_"};
  std::string alle = klassen[0] + klassen[1] + klassen[2] + klassen[3];
  std::string p;
  for (const auto& k : klassen) p += k[zufall(static_cast<uint32_t>(k.size()))];
  while (p.size() < PasswortLaenge) p += alle[zufall(static_cast<uint32_t>(alle.size()))];
  // Shuffles from the back, swapping place i with one from 0 to i. Without this the first
  // character would always be a capital and the third a digit.
  for (size_t i = PasswortLaenge - 1; i >= 1; --i) std::swap(p[i], p[zufall(static_cast<uint32_t>(i + 1))]);
  return p;
}

// Counts code points, not bytes: "ä" has two bytes but adds one to the length. Everything outside
// ASCII letters and digits counts as a special character, so "ä" meets that rule and not the one
// for small letters.
Ergebnis<> PasswortPruefen(const std::string& passwort) {
  size_t zeichen = 0;
  bool gross = false, klein = false, ziffer = false, anderes = false;
  for (size_t i = 0; i < passwort.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(passwort[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte: part of the code point before
    ++zeichen;
    if (c >= 'A' && c <= 'Z') gross = true;
    else if (c >= 'a' && c <= 'z') klein = true;
    else if (c >= '0' && c <= '9') ziffer = true;
    else anderes = true;
  }
  if (zeichen < PasswortLaenge) return Fehlschlag(Format("Das Passwort muss mindestens %d Zeichen lang sein.", 12));
  if (!(gross && klein && ziffer && anderes))
    return Fehlschlag("Das Passwort braucht Groß- und Kleinbuchstaben, Ziffern und Sonderzeichen.");
  return {};
}

// The database goes in first, then the archive files, then the manifest, whose digests are known
// only once everything else has been copied. After a failure the sink may already hold part of a
// stream, which the caller has to discard.
Ergebnis<Manifest> Erstellen(Senke& senke, const std::string& passwort, const std::string& datenbank,
                             const std::string& archivOrdner, const std::string& programmversion,
                             int64_t schemaversion, const std::string& mandant) {
  if (auto p = PasswortPruefen(passwort); !p) return Fehlschlag(p.error());
  Manifest m;
  m.format = 1;
  m.erstellt = zeit::RFC3339(zeit::Jetzt());
  m.programmversion = programmversion;
  m.schemaversion = schemaversion;
  m.mandant = mandant;

  Schreiber s(senke);
  if (auto a = s.start(passwort); !a) return Fehlschlag(a.error());
  TarSchreiber t{&s, std::nullopt};
  // Declared after s and t, so it is destroyed before them. Freeing an archive that is still open
  // closes it, which can call tarSchreiben once more and needs both alive.
  std::unique_ptr<archive, ArchivLoescher> a(archive_write_new());
  if (!a) return Fehlschlag("sicherung: tar nicht verfügbar");
  archive_write_set_format_pax(a.get());
  // The archive ends with its two zero blocks, not padded to a record.
  archive_write_set_bytes_per_block(a.get(), 10240);
  archive_write_set_bytes_in_last_block(a.get(), 1);
  if (archive_write_open2(a.get(), &t, nullptr, tarSchreiben, nullptr, nullptr) != ARCHIVE_OK)
    return Fehlschlag(tarFehler(a.get(), t));

  if (auto d = dateiHinzufuegen(a.get(), t, datenbank, "zelto.db", m); !d)
    return Fehlschlag(Fehlerf("Datenbank sichern: %w", d.error()));
  if (!archivOrdner.empty()) {
    auto liste = archivDateien(archivOrdner);
    if (!liste) return Fehlschlag(liste.error());
    for (const auto& rel : *liste) {
      if (auto d = dateiHinzufuegen(a.get(), t, (fs::path(archivOrdner) / rel).string(), "archiv/" + rel, m); !d)
        return Fehlschlag(Fehlerf("Archivdatei %s sichern: %w", rel, d.error()));
    }
  }
  std::string text = manifestText(m);
  {
    // The manifest is written directly and not through dateiHinzufuegen, as it cannot contain its
    // own digest. Closing the archive below also finishes this entry.
    std::unique_ptr<archive_entry, EintragLoescher> e(archive_entry_new());
    archive_entry_set_pathname(e.get(), "manifest.json");
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), static_cast<la_int64_t>(text.size()));
    timespec jetzt{};
    clock_gettime(CLOCK_REALTIME, &jetzt);
    archive_entry_set_mtime(e.get(), jetzt.tv_sec, jetzt.tv_nsec);
    if (archive_write_header(a.get(), e.get()) != ARCHIVE_OK) return Fehlschlag(tarFehler(a.get(), t));
    if (archive_write_data(a.get(), text.data(), text.size()) < 0) return Fehlschlag(tarFehler(a.get(), t));
  }
  if (archive_write_close(a.get()) != ARCHIVE_OK) return Fehlschlag(tarFehler(a.get(), t));
  // Comes after the tar is closed, since closing still writes the end blocks through Write. On an
  // earlier failure no last chunk is written, so a partial stream never carries the end mark.
  if (auto c = s.Close(); !c) return Fehlschlag(c.error());
  return m;
}

// With an empty zielOrdner everything is decrypted and compared but nothing is written to disk.
// Files are unpacked before the manifest is compared, so after a failure those already written
// remain in zielOrdner and must not be taken for a good backup.
Ergebnis<Manifest> Lesen(Quelle& quelle, const std::string& passwort, const std::string& zielOrdner,
                         Manifest* manifestAus) {
  Manifest m;
  // Every failure leaves through here, so manifestAus also receives the manifest when the error
  // comes after it was read, for instance a digest that differs. Before that it gets an empty one.
  auto fertig = [&](Fehler f) -> Ergebnis<Manifest> {
    if (manifestAus) *manifestAus = m;
    return Fehlschlag(std::move(f));
  };
  Leser l(quelle);
  if (auto s = l.start(passwort); !s) return fertig(s.error());
  TarLeser t{&l, std::nullopt};
  std::unique_ptr<archive, LeseLoescher> a(archive_read_new());
  if (!a) return fertig(Fehler("sicherung: tar nicht verfügbar"));
  archive_read_support_format_tar(a.get());
  if (archive_read_open(a.get(), &t, nullptr, tarLesen, nullptr) != ARCHIVE_OK) return fertig(leseFehler(t));

  bool manifestGesehen = false;
  std::map<std::string, Dateiinfo> ausgepackt;
  std::vector<uint8_t> puf(256 * 1024);
  for (;;) {
    archive_entry* e = nullptr;
    int r = archive_read_next_header(a.get(), &e);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return fertig(leseFehler(t));
    // Links (also hard links, which tar marks as regular files) and every
    // other kind are skipped.
    if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) != nullptr) continue;
    const char* roh = archive_entry_pathname(e);
    std::string name = saeubern(roh ? roh : "");
    if (name == "manifest.json") {
      std::string text;
      for (;;) {
        la_ssize_t n = archive_read_data(a.get(), puf.data(), puf.size());
        if (n < 0) return fertig(leseFehler(t));
        if (n == 0) break;
        size_t rest = ManifestMax - text.size();
        text.append(reinterpret_cast<const char*>(puf.data()), std::min(rest, static_cast<size_t>(n)));
        if (static_cast<size_t>(n) > rest) break;  // cut at the limit: fails to decode
      }
      auto mm = manifestLesen(text);
      if (!mm) return fertig(mm.error());
      m = *mm;
      manifestGesehen = true;
      continue;
    }
    // Works on the cleaned name. Absolute paths and paths that climb upwards have neither of the
    // two beginnings, so nothing is created outside zielOrdner by way of its name.
    bool erlaubt = name == "zelto.db" || (name.starts_with("archiv/") && name.find("..") == std::string::npos);
    if (!erlaubt) return fertig(ErrUnvollstaendig);
    // A name twice in one archive: the file is damaged or made up, and says so
    // in words rather than with the file system's complaint about the copy.
    if (ausgepackt.contains(name))
      return fertig(Fehlerf("%w Die Datei „%s“ ist darin mehrfach enthalten.", ErrUnvollstaendig, name));
    const bool auspacken = !zielOrdner.empty();
    fs::path ziel = auspacken ? fs::path(zielOrdner) / name : fs::path();
    int fd = -1;
    if (auspacken) {
      if (auto o = OrdnerAnlegen(ziel.parent_path(), 0700); !o) return fertig(o.error());
      // O_EXCL makes a file that already exists an error instead of overwriting it, so the target
      // must not hold these files yet. O_NOFOLLOW refuses a symbolic link as the last part of the
      // path.
      fd = ::open(ziel.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
      if (fd < 0) return fertig(Fehlerf("%s: %w", ziel.string(), SystemFehler(errno)));
    }
    std::unique_ptr<EVP_MD_CTX, MdLoescher> md(EVP_MD_CTX_new());
    EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
    int64_t kopiert = 0;
    std::optional<Fehler> kopierFehler;
    for (;;) {
      la_ssize_t n = archive_read_data(a.get(), puf.data(), puf.size());
      if (n < 0) {
        kopierFehler = leseFehler(t);
        break;
      }
      if (n == 0) break;
      if (auspacken) {
        FdSenke fs_(fd);
        if (auto w = fs_.Schreiben(puf.data(), static_cast<size_t>(n)); !w) {
          kopierFehler = Fehlerf("%s: %w", ziel.string(), w.error());
          break;
        }
      }
      EVP_DigestUpdate(md.get(), puf.data(), static_cast<size_t>(n));
      kopiert += n;
    }
    // The copy loop leaves by break and not by return so that the descriptor is closed on its
    // error path too. A failed close counts as an error because some file systems report lost
    // writes only then.
    const int zuFehler = !auspacken || ::close(fd) == 0 ? 0 : errno;
    if (kopierFehler) return fertig(*kopierFehler);
    if (zuFehler) return fertig(Fehlerf("%s: %w", ziel.string(), SystemFehler(zuFehler)));
    uint8_t d[32];
    unsigned dl = 0;
    EVP_DigestFinal_ex(md.get(), d, &dl);
    ausgepackt[name] = Dateiinfo{name, kopiert, hex(d, 32)};
  }

  if (!manifestGesehen || m.format == 0) return fertig(ErrUnvollstaendig);
  if (m.format > 1) return fertig(ErrNeuereVersion);
  // The loop below starts from the manifest's entries and would not notice an additional file in
  // the tar; the count does. The manifest itself is in neither number.
  if (m.dateien.size() != ausgepackt.size()) return fertig(ErrUnvollstaendig);
  for (const auto& d : m.dateien) {
    auto it = ausgepackt.find(d.pfad);
    if (it == ausgepackt.end() || it->second.groesse != d.groesse || it->second.sha256 != d.sha256)
      return fertig(Fehlerf("%w (%s)", ErrUnvollstaendig, d.pfad));
  }
  // A manifest can agree with its files and still list no database; such a stream is not accepted
  // as a backup.
  if (!ausgepackt.contains("zelto.db")) return fertig(ErrUnvollstaendig);
  if (manifestAus) *manifestAus = m;
  return m;
}

// Tells only whether the stream begins with the mark, not whether it is complete or the password
// fits. It uses up 16 bytes of the source, so Lesen needs a source set back to the start.
bool Kopf(Quelle& quelle) {
  uint8_t b[16];
  size_t n = 0;
  while (n < 16) {
    auto r = quelle.Lesen(b + n, 16 - n);
    if (!r || *r == 0) return false;
    n += *r;
  }
  return std::memcmp(b, Magie, 16) == 0;
}

}  // namespace zelto::sicherung

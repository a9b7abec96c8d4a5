// The ZIP entry writer of the export: the container records by hand, the
// compression and the CRC from zlib.
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>

#include "internal/basis/format.h"
#include "internal/export/intern.h"

namespace zelto::datenexport {

namespace {

// Lets a unique_ptr own the digest context, so each early return in eintrag releases it.
struct MdLoescher {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

std::string hex(const unsigned char* p, unsigned n) {
  static const char ziffern[] = "0123456789abcdef";
  std::string aus;
  aus.reserve(n * 2);
  for (unsigned i = 0; i < n; ++i) {
    aus.push_back(ziffern[p[i] >> 4]);
    aus.push_back(ziffern[p[i] & 0xF]);
  }
  return aus;
}

// Little-endian fields of the ZIP records.
void u16(std::string& s, uint64_t v) {
  for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void u32(std::string& s, uint64_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void u64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

constexpr size_t Puffer = 256 * 1024;
constexpr uint16_t Kennzeichen = 0x0800 | 0x0008;  // names in UTF-8; sizes in a data descriptor
constexpr uint16_t Stored = 0, Deflate = 8;
// A 32-bit field holding this value means that the real one stands in a Zip64 record. The value
// itself is therefore already too large to write plainly, which is why the tests use >= and not >.
constexpr uint64_t Max32 = 0xFFFFFFFFu;
constexpr uint16_t UnixVersion = (3 << 8) | 45;  // made on Unix, by the Zip64 level of the format

}  // namespace

// Hands out the view piece by piece and shortens it from the front. Once it is empty the result is
// 0, which eintrag takes as the end of the data. The bytes aren't owned here and must outlive the
// source.
Ergebnis<size_t> Speicherquelle::Lesen(uint8_t* ziel, size_t n) {
  size_t k = std::min(n, d_.size());
  std::copy_n(d_.data(), k, ziel);
  d_.remove_prefix(k);
  return k;
}

Schreiber::Schreiber(sicherung::Senke& ziel, std::time_t zeit) : ziel_(ziel) {
  std::tm lokal{};
  localtime_r(&zeit, &lokal);
  // DOS time knows neither years before 1980 nor odd seconds.
  int jahr = std::max(lokal.tm_year + 1900, 1980);
  // Hours, minutes and half seconds share 16 bits: 13:45:31 becomes 13<<11 | 45<<5 | 15 = 28079.
  // The one stamp serves all entries.
  dosZeit_ = static_cast<uint16_t>((lokal.tm_hour << 11) | (lokal.tm_min << 5) | (lokal.tm_sec / 2));
  dosDatum_ = static_cast<uint16_t>(((jahr - 1980) << 9) | ((lokal.tm_mon + 1) << 5) | lokal.tm_mday);
}

// All output has to pass through here, because versatz_ supplies the offsets in the central
// directory. It advances only after a successful write.
Ergebnis<> Schreiber::raus(const uint8_t* daten, size_t n) {
  if (auto r = ziel_.Schreiben(daten, n); !r) return r;
  versatz_ += n;
  return {};
}

Ergebnis<> Schreiber::raus(const std::string& bytes) {
  return raus(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

Ergebnis<> Schreiber::Oeffnen() {
  offen_ = true;
  return {};
}

// Streams one entry as local header, data and descriptor, without seeking back. The entry joins
// zentral_ only after its descriptor is out, so a failed one is never listed in the directory,
// although bytes already sent stay in the output.
Ergebnis<Datei> Schreiber::eintrag(const std::string& name, sicherung::Quelle& quelle, bool komprimieren,
                                   std::optional<int64_t> groesse) {
  if (!offen_ || geschlossen_) return Fehlschlag("export: ZIP ist nicht geöffnet");
  if (name.size() > 0xFFFF) return Fehlschlag(Fehlerf("export: Name zu lang: %s", name));
  // versatz_ is taken before the header is written, since the directory must point at the start of
  // the local header.
  Zentral z{name, komprimieren ? Deflate : Stored, 0, 0, 0, versatz_};
  std::string kopf;
  u32(kopf, 0x04034b50);
  u16(kopf, 20);
  u16(kopf, Kennzeichen);
  u16(kopf, z.methode);
  u16(kopf, dosZeit_);
  u16(kopf, dosDatum_);
  u32(kopf, 0);  // CRC and sizes follow in the data descriptor
  u32(kopf, 0);
  u32(kopf, 0);
  u16(kopf, name.size());
  u16(kopf, 0);
  kopf += name;
  if (auto r = raus(kopf); !r) return Fehlschlag(r.error());

  std::unique_ptr<EVP_MD_CTX, MdLoescher> md(EVP_MD_CTX_new());
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return Fehlschlag("export: SHA-256 fehlt");
  z_stream zs{};
  // Negative window bits give a raw deflate stream. ZIP expects no zlib header or trailer and
  // carries its own CRC.
  if (komprimieren && deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return Fehlschlag("export: zlib lässt sich nicht starten");
  // Ends the deflate state on every way out. For stored entries deflateInit2 never ran, so "an"
  // keeps deflateEnd from being called.
  struct Ende {
    z_stream* zs;
    bool an;
    ~Ende() {
      if (an) deflateEnd(zs);
    }
  } ende{&zs, komprimieren};
  std::vector<uint8_t> ein(Puffer), aus(komprimieren ? Puffer + Puffer / 8 : 0);
  uLong crc = crc32(0L, Z_NULL, 0);
  // Drains deflate until it leaves room in the output buffer; a full buffer may mean that more is
  // pending. If the output happened to fit exactly, the extra round yields Z_BUF_ERROR and 0
  // bytes, which is harmless, so only Z_STREAM_ERROR counts as failure.
  auto pressen = [&](int flush) -> Ergebnis<> {
    do {
      zs.next_out = aus.data();
      zs.avail_out = static_cast<uInt>(aus.size());
      int r = deflate(&zs, flush);
      if (r == Z_STREAM_ERROR) return Fehlschlag("export: zlib-Fehler beim Komprimieren");
      size_t n = aus.size() - zs.avail_out;
      if (auto w = raus(aus.data(), n); !w) return w;
      z.komprimiert += n;
    } while (zs.avail_out == 0);
    return {};
  };
  for (;;) {
    auto n = quelle.Lesen(ein.data(), ein.size());
    if (!n) return Fehlschlag(n.error());
    if (*n == 0) break;
    // Checked before the block is hashed or written: with 1000 bytes announced and 900 taken, a
    // read of 200 is refused. Without an announced size any length is accepted here.
    if (groesse && z.groesse + *n > static_cast<uint64_t>(*groesse))
      return Fehlschlag(Fehlerf("export: %s ist während des Exports gewachsen", name));
    // Digest and CRC both cover the uncompressed bytes, whichever method is used.
    EVP_DigestUpdate(md.get(), ein.data(), *n);
    crc = crc32(crc, ein.data(), static_cast<uInt>(*n));
    z.groesse += *n;
    if (komprimieren) {
      zs.next_in = ein.data();
      zs.avail_in = static_cast<uInt>(*n);
      if (auto p = pressen(Z_NO_FLUSH); !p) return Fehlschlag(p.error());
    } else {
      if (auto w = raus(ein.data(), *n); !w) return Fehlschlag(w.error());
      z.komprimiert += *n;
    }
  }
  // Needed for empty input as well: the loop then never called deflate, and the closing block
  // comes from here.
  if (komprimieren)
    if (auto p = pressen(Z_FINISH); !p) return Fehlschlag(p.error());
  if (groesse && z.groesse != static_cast<uint64_t>(*groesse))
    return Fehlschlag(Fehlerf("export: %s ist während des Exports geschrumpft", name));
  // Archived files are at most 100 MiB and tables far below 4 GiB; an entry
  // that large would need Zip64 sizes in its descriptor, which this writer
  // leaves out.
  if (z.groesse >= Max32 || z.komprimiert >= Max32)
    return Fehlschlag(Fehlerf("export: %s ist für einen Eintrag zu groß", name));
  z.crc = static_cast<uint32_t>(crc);
  std::string beschreibung;
  u32(beschreibung, 0x08074b50);
  u32(beschreibung, z.crc);
  u32(beschreibung, z.komprimiert);
  u32(beschreibung, z.groesse);
  if (auto r = raus(beschreibung); !r) return Fehlschlag(r.error());

  unsigned char d[EVP_MAX_MD_SIZE];
  unsigned dl = 0;
  EVP_DigestFinal_ex(md.get(), d, &dl);
  Datei datei{name, static_cast<int64_t>(z.groesse), hex(d, dl)};
  zentral_.push_back(std::move(z));
  return datei;
}

// Adds the entry to dateien_ on success; ungelistet calls eintrag directly and so leaves that list
// alone.
Ergebnis<Datei> Schreiber::datei(const std::string& name, sicherung::Quelle& quelle, bool komprimieren,
                                 std::optional<int64_t> groesse) {
  auto d = eintrag(name, quelle, komprimieren, groesse);
  if (d) dateien_.push_back(*d);
  return d;
}

Ergebnis<> Schreiber::bytes(const std::string& name, std::string_view inhalt) {
  Speicherquelle q(inhalt);
  auto d = datei(name, q, true, static_cast<int64_t>(inhalt.size()));
  if (!d) return Fehlschlag(d.error());
  return {};
}

Ergebnis<> Schreiber::ungelistet(const std::string& name, std::string_view inhalt) {
  Speicherquelle q(inhalt);
  auto d = eintrag(name, q, true, static_cast<int64_t>(inhalt.size()));
  if (!d) return Fehlschlag(d.error());
  return {};
}

// Writes the central directory and the end records. The flag is set before the first write, so no
// entry can follow and a further call returns without writing.
Ergebnis<> Schreiber::Schliessen() {
  if (!offen_ || geschlossen_) return {};
  geschlossen_ = true;
  uint64_t anfang = versatz_;
  for (const auto& z : zentral_) {
    // Only the offset can need Zip64 here, because eintrag refuses entries whose sizes reach
    // Max32. The extra field then takes 12 bytes: 2 for the tag, 2 for the length and 8 for the
    // offset.
    bool gross = z.versatz >= Max32;
    std::string k;
    u32(k, 0x02014b50);
    u16(k, UnixVersion);
    u16(k, gross ? 45 : 20);
    u16(k, Kennzeichen);
    u16(k, z.methode);
    u16(k, dosZeit_);
    u16(k, dosDatum_);
    u32(k, z.crc);
    u32(k, z.komprimiert);
    u32(k, z.groesse);
    u16(k, z.name.size());
    u16(k, gross ? 12 : 0);
    u16(k, 0);  // comment
    u16(k, 0);  // disk
    u16(k, 0);  // internal attributes
    // The upper half holds the Unix mode, a regular file with rw-r--r--, giving 0x81A40000.
    // Readers interpret it that way because UnixVersion names Unix as the host.
    u32(k, static_cast<uint64_t>(0100644) << 16);
    u32(k, gross ? Max32 : z.versatz);
    k += z.name;
    if (gross) {
      u16(k, 0x0001);
      u16(k, 8);
      u64(k, z.versatz);
    }
    if (auto r = raus(k); !r) return r;
  }
  uint64_t groesse = versatz_ - anfang, anzahl = zentral_.size();
  std::string e;
  if (anfang >= Max32 || groesse >= Max32 || anzahl >= 0xFFFF) {
    // Nothing of e has been written yet, so versatz_ is still the position of the Zip64 end record
    // that the locator below must name.
    uint64_t zip64 = versatz_;
    u32(e, 0x06064b50);
    // Counts the record without its first 12 bytes: 2+2+4+4 and four fields of 8 make 44.
    u64(e, 44);
    u16(e, UnixVersion);
    u16(e, 45);
    u32(e, 0);
    u32(e, 0);
    u64(e, anzahl);
    u64(e, anzahl);
    u64(e, groesse);
    u64(e, anfang);
    u32(e, 0x07064b50);
    u32(e, 0);
    u64(e, zip64);
    u32(e, 1);
  }
  u32(e, 0x06054b50);
  u16(e, 0);
  u16(e, 0);
  // Capped values send the reader to the Zip64 record: 70000 entries appear as 65535 here and in
  // full above.
  u16(e, std::min<uint64_t>(anzahl, 0xFFFF));
  u16(e, std::min<uint64_t>(anzahl, 0xFFFF));
  u32(e, std::min<uint64_t>(groesse, Max32));
  u32(e, std::min<uint64_t>(anfang, Max32));
  u16(e, 0);  // no comment
  return raus(e);
}

}  // namespace zelto::datenexport

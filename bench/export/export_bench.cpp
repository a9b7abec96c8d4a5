// The data export of a data area with a 1 GB archive (PDFs stored, XML
// deflated) in MB/s, beside its parts on the same bytes: SHA-256 alone, the
// Deflate of the XML alone and the floor of copying the files into one synced
// file. The shares of hashing and compressing are their times over the
// export's. Run on two cores as the smallest machine has them:
//   taskset -c 0,1 build/bench/export/bench_export
// (ZELTO_BENCH_ORDNER: where the 1 GB test area goes; default the temp folder).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "internal/archiv/archiv.h"
#include "internal/basis/format.h"
#include "internal/export/export.h"
#include "internal/store/store.h"

namespace fs = std::filesystem;
using namespace zelto;

namespace {

// 160 PDFs of 4 MiB (incompressible, as page images are) and 384 XML files of
// 1 MiB (invoice text): 1 GiB in the archive, one case per PDF.
struct Bereich {
  fs::path wurzel;
  int64_t bytes = 0, xmlBytes = 0;
  std::shared_ptr<store::Store> st;
  std::vector<fs::path> pdfs, xmls;

  Bereich() {
    const char* o = std::getenv("ZELTO_BENCH_ORDNER");
    wurzel = fs::path(o ? o : fs::temp_directory_path().string()) / ("zelto-bench-export-" + std::to_string(getpid()));
    fs::create_directories(wurzel);
    st = *store::Oeffnen((wurzel / "zelto.db").string());
    archiv::Dienst a;
    a.DB = st->DB;
    a.Ordner = wurzel / "archiv";
    std::mt19937_64 z(42);
    auto ablegen = [&](const std::string& name, const std::string& inhalt) {
      auto d = store::InTransaktion(*st->DB, [&](store::Transaktion& tx) { return a.AufnehmenDaten(tx, name, inhalt); });
      if (!d) throw std::runtime_error(d.error().Text());
      bytes += static_cast<int64_t>(inhalt.size());
      return d->datei;
    };
    std::string pdf(4 << 20, '\0');
    for (int i = 0; i < 160; ++i) {
      for (size_t k = 0; k + 8 <= pdf.size(); k += 8) {
        uint64_t v = z();
        std::memcpy(pdf.data() + k, &v, 8);
      }
      std::memcpy(pdf.data(), "%PDF-1.7", 8);
      auto d = ablegen(Format("Rechnung %d.pdf", i), pdf);
      pdfs.push_back(a.Pfad(d));
      (void)st->DB->Exec("INSERT INTO vorgang (rechnungsnummer, original_id, angelegt, geaendert) VALUES (?, ?, 't', 't')",
                         Format("RE-%05d", i), d.ID);
    }
    for (int i = 0; i < 384; ++i) {
      std::string xml = Format("<Invoice nr=\"%d\">\n", i);
      while (xml.size() < (1u << 20))
        xml += Format("  <Line><ID>%d</ID><Name>Beratung Stunde %d</Name><Amount>%d.%02d</Amount></Line>\n",
                      static_cast<int64_t>(z() % 1000), static_cast<int64_t>(z() % 100),
                      static_cast<int64_t>(z() % 10000), static_cast<int64_t>(z() % 100));
      xml += "</Invoice>\n";
      xmlBytes += static_cast<int64_t>(xml.size());
      xmls.push_back(a.Pfad(ablegen(Format("rechnung-%d.xml", i), xml)));
    }
  }
  ~Bereich() {
    st->Schliessen();
    for (auto it = fs::recursive_directory_iterator(wurzel); it != fs::recursive_directory_iterator(); ++it)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(wurzel);
  }
};

Bereich& bereich() {
  static Bereich b;
  return b;
}

std::string lesen(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

void Export(benchmark::State& s) {
  auto& b = bereich();
  for (auto _ : s) {
    int fd = ::open((b.wurzel / "export.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    sicherung::FdSenke senke(fd);
    datenexport::Angaben a;
    a.archivOrdner = (b.wurzel / "archiv").string();
    a.mandant = "Bench";
    a.programmversion = "bench";
    auto r = datenexport::Schreiben(senke, *b.st->DB, a);
    ::fsync(fd);
    ::close(fd);
    if (!r) s.SkipWithError(r.error().Text().c_str());
  }
  s.SetBytesProcessed(s.iterations() * b.bytes);
}

// The floor: every archived file read and appended to one synced file.
void Kopieren(benchmark::State& s) {
  auto& b = bereich();
  std::vector<char> puf(256 * 1024);
  for (auto _ : s) {
    int aus = ::open((b.wurzel / "kopie.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (const auto* liste : {&b.pdfs, &b.xmls})
      for (const auto& p : *liste) {
        int ein = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t n;
        while ((n = ::read(ein, puf.data(), puf.size())) > 0) benchmark::DoNotOptimize(::write(aus, puf.data(), n));
        ::close(ein);
      }
    ::fsync(aus);
    ::close(aus);
  }
  s.SetBytesProcessed(s.iterations() * b.bytes);
}

void Hashen(benchmark::State& s) {
  auto& b = bereich();
  std::vector<std::string> inhalte;
  for (const auto* liste : {&b.pdfs, &b.xmls})
    for (const auto& p : *liste) inhalte.push_back(lesen(p));
  for (auto _ : s) {
    for (const auto& i : inhalte) {
      unsigned char d[32];
      unsigned n = 0;
      EVP_Digest(i.data(), i.size(), d, &n, EVP_sha256(), nullptr);
      benchmark::DoNotOptimize(d);
    }
  }
  s.SetBytesProcessed(s.iterations() * b.bytes);
}

void KomprimierenXml(benchmark::State& s) {
  auto& b = bereich();
  std::vector<std::string> inhalte;
  for (const auto& p : b.xmls) inhalte.push_back(lesen(p));
  std::vector<unsigned char> aus(2 << 20);
  for (auto _ : s) {
    for (const auto& i : inhalte) {
      z_stream zs{};
      deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(i.data()));
      zs.avail_in = static_cast<uInt>(i.size());
      zs.next_out = aus.data();
      zs.avail_out = static_cast<uInt>(aus.size());
      deflate(&zs, Z_FINISH);
      deflateEnd(&zs);
      benchmark::DoNotOptimize(aus.data());
    }
  }
  s.SetBytesProcessed(s.iterations() * b.xmlBytes);
}

BENCHMARK(Export)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(Kopieren)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(Hashen)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(KomprimierenXml)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

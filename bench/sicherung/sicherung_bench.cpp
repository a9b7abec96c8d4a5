// The costs of the backup container: the key derivation as the writer sets it
// and as the worst header the reader accepts, and backup, read-back and
// restore of a 1 GB data area in MB/s. Run on two cores as the smallest
// machine has them:  taskset -c 0,1 build/bench/sicherung/bench_sicherung
// (ZELTO_BENCH_ORDNER: where the 1 GB test area goes; default the temp folder).
#include <argon2.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "internal/sicherung/sicherung.h"

namespace fs = std::filesystem;
using namespace zelto;

namespace {

const std::string PW = "Bench-Pass42!";

void ableiten(benchmark::State& s, uint32_t zeit, uint32_t speicher, uint32_t lanes) {
  uint8_t salz[16] = {1}, k[32];
  for (auto _ : s) {
    int r = argon2id_hash_raw(zeit, speicher, lanes, PW.data(), PW.size(), salz, 16, k, 32);
    if (r != ARGON2_OK) s.SkipWithError(argon2_error_message(r));
    benchmark::DoNotOptimize(k);
  }
}
void Argon2idSchreiber(benchmark::State& s) { ableiten(s, 3, 65536, 4); }
void Argon2idSchlimmsterKopf(benchmark::State& s) { ableiten(s, 20, 1048576, 4); }
BENCHMARK(Argon2idSchreiber)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Argon2idSchlimmsterKopf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A data area of 1 GB: a 64 MB database and 60 archive files of 16 MB.
struct Bereich {
  fs::path wurzel;
  int64_t bytes = 0;
  Bereich() {
    const char* o = std::getenv("ZELTO_BENCH_ORDNER");
    wurzel = fs::path(o ? o : fs::temp_directory_path().string()) / ("zelto-bench-sicherung-" + std::to_string(getpid()));
    fs::create_directories(wurzel / "archiv" / "2026");
    std::mt19937_64 z(42);
    std::string block(16 << 20, '\0');
    auto fuellen = [&] {
      for (size_t i = 0; i + 8 <= block.size(); i += 8) {
        uint64_t v = z();
        std::memcpy(block.data() + i, &v, 8);
      }
    };
    auto schreib = [&](const fs::path& p, int bloecke) {
      std::ofstream f(p, std::ios::binary);
      for (int i = 0; i < bloecke; ++i) {
        fuellen();
        f.write(block.data(), static_cast<std::streamsize>(block.size()));
        bytes += static_cast<int64_t>(block.size());
      }
    };
    schreib(wurzel / "zelto.db", 4);
    for (int i = 0; i < 60; ++i) schreib(wurzel / "archiv" / "2026" / ("beleg-" + std::to_string(i) + ".pdf"), 1);
  }
  ~Bereich() { fs::remove_all(wurzel); }
};

Bereich& bereich() {
  static Bereich b;
  return b;
}

void Sichern(benchmark::State& s) {
  auto& b = bereich();
  for (auto _ : s) {
    int fd = ::open((b.wurzel / "s.zelto-sicherung").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    sicherung::FdSenke senke(fd);
    auto m = sicherung::Erstellen(senke, PW, (b.wurzel / "zelto.db").string(), (b.wurzel / "archiv").string(), "bench",
                                  1, "Bench");
    ::fsync(fd);
    ::close(fd);
    if (!m) s.SkipWithError(m.error().Text().c_str());
  }
  s.SetBytesProcessed(s.iterations() * b.bytes);
}

void lesen(benchmark::State& s, bool behalten) {
  auto& b = bereich();
  for (auto _ : s) {
    fs::path ziel = b.wurzel / "aus";
    fs::remove_all(ziel);
    fs::create_directories(ziel);
    int fd = ::open((b.wurzel / "s.zelto-sicherung").c_str(), O_RDONLY | O_CLOEXEC);
    sicherung::FdQuelle q(fd);
    auto m = sicherung::Lesen(q, PW, ziel.string());
    ::close(fd);
    if (!m) s.SkipWithError(m.error().Text().c_str());
    if (behalten) {
      // A restore keeps the unpacked files on disk.
      ::sync();
    }
    fs::remove_all(ziel);
  }
  s.SetBytesProcessed(s.iterations() * b.bytes);
}
void Pruefen(benchmark::State& s) { lesen(s, false); }
void Wiederherstellen(benchmark::State& s) { lesen(s, true); }

BENCHMARK(Sichern)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(Pruefen)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(Wiederherstellen)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

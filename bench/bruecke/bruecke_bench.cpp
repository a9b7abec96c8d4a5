// Peak resident size of `zelto --bruecke` while it receives a 200 MB call body,
// while eight clients send a 98 MB call at once, and while ten clients fetch
// a 95 MB original at once, each as a ratio to
// the size of the body or file; and the time of HEAD and byte-range requests
// once the original was verified. The program runs as a child process in a
// fresh data area; its peak is read from /proc (VmHWM, reset through
// clear_refs before each measurement).
//
//   bruecke_bench [PATH-TO-ZELTO]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

namespace {

// A child process runs the bridge, and this process plays the clients over plain loopback sockets.
// `main` starts the child, reads port and token from its first output line, then sends large
// calls, imports a PDF and fetches it in parallel. Around each load it takes the resident size,
// resets the kernel's peak counter and reads the peak afterwards. Since the figures come from the
// child's /proc entry, the clients' own buffers do not count.
pid_t kind = -1;
// Port and token are filled from the child's address line, and `kopf` and `fragen` read them, so
// no request can go out before that.
int port = 0;
std::string token;

// Finds the line that starts with the given name; atol skips the blanks and stops before the unit,
// so "VmRSS:  1234 kB" gives 1234. The result is -1 when there is no such line.
long statusWert(const char* name) {
  std::ifstream f("/proc/" + std::to_string(kind) + "/status");
  std::string zeile;
  while (std::getline(f, zeile))
    if (zeile.rfind(name, 0) == 0) return std::atol(zeile.c_str() + std::strlen(name));
  return -1;
}
long rssKb() { return statusWert("VmRSS:"); }
long spitzeKb() { return statusWert("VmHWM:"); }
// Writing 5 sets VmHWM back to the current resident size. The stream closes on return, so the
// reset is done before the next request starts.
void spitzeZuruecksetzen() {
  std::ofstream f("/proc/" + std::to_string(kind) + "/clear_refs");
  f << "5";
}

// One request on its own connection; the answer's status and body size.
struct Ergebnis {
  // Stays 0 when the connection fails or no answer arrives.
  int status = 0;
  std::size_t bytes = 0;
  std::string anfang;  // the first bytes of the body
};
// Reads until the peer closes, so the request head has to ask for "Connection: close", as `kopf`
// does.
Ergebnis fragen(const std::string& kopf, const std::string& rumpf = "") {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_port = htons(static_cast<uint16_t>(port));
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Ergebnis e;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&adr), sizeof adr) != 0) {
    ::close(fd);
    return e;
  }
  auto senden = [&](const std::string& s) {
    std::size_t weg = 0;
    while (weg < s.size()) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
      // closed early by the server into an error return instead of a SIGPIPE that would end the
      // benchmark; the answer is still read afterwards.
      ssize_t n = ::send(fd, s.data() + weg, std::min<std::size_t>(s.size() - weg, 1 << 20), MSG_NOSIGNAL);
      if (n <= 0) return;
      weg += static_cast<std::size_t>(n);
    }
  };
  senden(kopf);
  senden(rumpf);
  std::string antwort;
  std::vector<char> puffer(1 << 20);
  std::size_t kopfEnde = std::string::npos, gesamt = 0;
  while (true) {
    ssize_t n = ::recv(fd, puffer.data(), puffer.size(), 0);
    if (n <= 0) break;
    gesamt += static_cast<std::size_t>(n);
    // Keeps only the start of the answer, at most 8,191 bytes, while `gesamt` counts everything.
    // What is kept is an unbroken prefix, so a position found in it is also the offset in the
    // whole stream.
    if (antwort.size() < 4096) antwort.append(puffer.data(), static_cast<std::size_t>(std::min<ssize_t>(n, 4096)));
    if (kopfEnde == std::string::npos) kopfEnde = antwort.find("\r\n\r\n");
  }
  ::close(fd);
  // "HTTP/1.1 " is 9 characters long, so the status code starts at offset 9.
  if (antwort.size() > 12) e.status = std::atoi(antwort.c_str() + 9);
  if (kopfEnde != std::string::npos) {
    // With the head ending at 150 and 95,000,154 bytes received, the body is 95,000,000; the 4 is
    // the blank line's CRLF pair.
    e.bytes = gesamt - kopfEnde - 4;
    e.anfang = antwort.substr(kopfEnde + 4, 200);
  }
  return e;
}

// Each extra header in `weitere` must bring its own CRLF. Content-Length is written for POST only.
std::string kopf(const std::string& methode, const std::string& ziel, std::size_t laenge,
                 const std::string& weitere = "") {
  std::string k = methode + " " + ziel + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                  "\r\nX-Zelto-Token: " + token + "\r\nConnection: close\r\n" + weitere;
  if (methode == "POST") k += "Content-Length: " + std::to_string(laenge) + "\r\n";
  return k + "\r\n";
}

double mb(double bytes) { return bytes / 1e6; }

void zeile(const std::string& was, long spitze, long basis, std::size_t groesse) {
  // /proc counts in KiB and the output in units of 10^6 bytes: a peak of 300,000 kB is 307.2 MB,
  // or 1.54 times a 200 MB body.
  double s = spitze * 1024.0, b = basis * 1024.0;
  std::printf("%-44s peak %7.1f MB  = %5.2f x size   (above idle %7.1f MB = %5.2f x size)\n", was.c_str(), mb(s),
              s / static_cast<double>(groesse), mb(s - b), (s - b) / static_cast<double>(groesse));
}

}  // namespace

int main(int argc, char** argv) {
  std::string programm = argc > 1 ? argv[1] : ZELTO_PROGRAMM;
  // mkdtemp replaces the X characters in place, so it needs a writable string.
  std::string muster = (fs::temp_directory_path() / "zelto-bench-XXXXXX").string();
  fs::path ordner = ::mkdtemp(muster.data());

  // A 95 MB PDF (a header, comment lines, the end marker) and the dialog answer that imports it.
  constexpr std::size_t dateiGroesse = 95'000'000;
  fs::path pdf = ordner / "gross.pdf";
  {
    std::ofstream f(pdf, std::ios::binary);
    std::string z = "%PDF-1.4\n";
    f << z;
    std::string reihe = "% " + std::string(97, 'y') + "\n";
    // The size must come out exact because the downloads are compared with it: 9 bytes of header,
    // 949,999 rows of 100, 85 filler characters and 6 for the end marker make 95,000,000.
    std::size_t rest = dateiGroesse - z.size() - 6;
    while (rest >= reihe.size()) f << reihe, rest -= reihe.size();
    f << std::string(rest, '%') << "%%EOF\n";
  }
  std::ofstream(ordner / "dialoge.json") << "[[\"" << pdf.string() << "\"]]";

  int rohr[2];
  if (::pipe(rohr) != 0) return 1;
  kind = ::fork();
  if (kind == 0) {
    ::dup2(rohr[1], 1);
    ::close(rohr[0]);
    ::setenv("LOCALAPPDATA", (ordner / "lokal").c_str(), 1);
    ::setenv("TMPDIR", ordner.c_str(), 1);
    std::string dialoge = (ordner / "dialoge.json").string();
    ::execl(programm.c_str(), programm.c_str(), "--bruecke", "--dialoge", dialoge.c_str(), nullptr);
    // Reached only when execl fails, since on success it does not return.
    std::perror("exec");
    std::_Exit(127);
  }
  ::close(rohr[1]);
  std::string zeileText;
  char c;
  while (::read(rohr[0], &c, 1) == 1 && c != '\n') zeileText += c;
  // The last colon stands before the port and the token follows the 8 characters of the marker:
  // ":4711/#token=ab" gives port 4711 and token "ab".
  auto doppel = zeileText.rfind(':'), strich = zeileText.find("/#token=");
  if (doppel == std::string::npos || strich == std::string::npos) {
    std::cerr << "keine Adresszeile von " << programm << "\n";
    return 1;
  }
  port = std::atoi(zeileText.c_str() + doppel + 1);
  token = zeileText.substr(strich + 8);

  // One small call first, so that whatever the first request sets up already counts as idle size.
  fragen(kopf("POST", "/rufe/Status", 2), "[]");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  long leer = rssKb();
  std::printf("idle resident size: %.1f MB\n\n", mb(leer * 1024.0));

  // 1. A 200 MB call body: as fifty 4 MB page images, and as one string.
  constexpr std::size_t rumpfGroesse = 200'000'000;
  for (int teile : {50, 1}) {
    std::string rumpf;
    rumpf.reserve(rumpfGroesse);
    rumpf.push_back('[');
    // Takes off the brackets, the commas and two quotes per string. For 50 strings that is
    // 3,999,996 characters each, for one string 199,999,996.
    std::size_t inhalt = (rumpfGroesse - 2 - static_cast<std::size_t>(teile - 1)) / static_cast<std::size_t>(teile) - 2;
    for (int i = 0; i < teile; ++i) {
      if (i) rumpf += ',';
      rumpf += '"';
      rumpf.append(inhalt, 'A');
      rumpf += '"';
    }
    // The division leaves a remainder, 49 bytes with 50 strings; spaces before the bracket fill it
    // without changing the JSON.
    rumpf.append(rumpfGroesse - 1 - rumpf.size(), ' ');
    rumpf += ']';
    long basis = rssKb();
    spitzeZuruecksetzen();
    auto t0 = Uhr::now();
    auto e = fragen(kopf("POST", "/rufe/Status", rumpf.size()), rumpf);
    double s = std::chrono::duration<double>(Uhr::now() - t0).count();
    // The peak is read right after the answer; the pause then lets the process settle before its
    // remaining size is printed.
    long spitze = spitzeKb();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    zeile("200 MB body, " + std::to_string(teile) + (teile == 1 ? " string" : " strings") + " (status " +
              std::to_string(e.status) + ")",
          spitze, basis, rumpfGroesse);
    std::printf("%-44s %.2f s; resident afterwards %.1f MB\n", "", s, mb(rssKb() * 1024.0));
  }

  // Eight calls of 98 MB at once (a company name far beyond its length
  // bound): together they must stay within the bridge's shared room.
  {
    constexpr std::size_t gross = 98'000'000;
    const std::string rumpf = "[\"" + std::string(gross - 4, 'N') + "\"]";
    long basis = rssKb();
    spitzeZuruecksetzen();
    auto t0 = Uhr::now();
    std::vector<std::thread> faeden;
    // Sized before the threads start and written by each at its own index, so no lock is needed;
    // the body is shared but only read.
    std::vector<int> status(8);
    for (int i = 0; i < 8; ++i)
      faeden.emplace_back([&, i] { status[i] = fragen(kopf("POST", "/rufe/MandantAnlegen", rumpf.size()), rumpf).status; });
    for (auto& f : faeden) f.join();
    double s = std::chrono::duration<double>(Uhr::now() - t0).count();
    std::string liste;
    for (int st : status) liste.append(" ").append(std::to_string(st));
    zeile("8 x 98 MB calls at once (status" + liste + ")", spitzeKb(), basis, 8 * gross);
    std::printf("%-44s %.2f s\n\n", "", s);
  }

  // 2. Ten clients fetch a 95 MB original at once.
  auto imp = fragen(kopf("POST", "/rufe/PDFImportieren", 2), "[]");
  // `anfang` holds just the first 200 bytes of the body, so the id must appear there. The fresh
  // data area makes it 1, which the /original/1 requests below rely on.
  if (imp.status != 200 || imp.anfang.find("\"vorgangId\":1") == std::string::npos) {
    std::cerr << "Import gescheitert: " << imp.status << " " << imp.anfang << "\n";
    ::kill(kind, SIGTERM);
    return 1;
  }
  std::printf("\n");
  long basis = rssKb();
  spitzeZuruecksetzen();
  auto t0 = Uhr::now();
  // The first fetch also verifies the file, so it is timed alone; the peak was reset before it and
  // therefore covers this fetch as well as the ten.
  auto erst = fragen(kopf("GET", "/original/1", 0));
  double erstDauer = std::chrono::duration<double>(Uhr::now() - t0).count();
  std::vector<std::thread> faeden;
  std::vector<Ergebnis> ergebnisse(10);
  t0 = Uhr::now();
  for (int i = 0; i < 10; ++i) faeden.emplace_back([&, i] { ergebnisse[i] = fragen(kopf("GET", "/original/1", 0)); });
  for (auto& f : faeden) f.join();
  double zehnDauer = std::chrono::duration<double>(Uhr::now() - t0).count();
  long spitze = spitzeKb();
  bool vollstaendig = erst.bytes == dateiGroesse;
  for (const auto& e : ergebnisse) vollstaendig = vollstaendig && e.status == 200 && e.bytes == dateiGroesse;
  // The ratio is to one file, not ten, so a full copy in memory per client would show as about 10
  // times the size.
  zeile(std::string("10 parallel GET of a 95 MB original") + (vollstaendig ? "" : " (INCOMPLETE)"), spitze, basis,
        dateiGroesse);
  std::printf("%-44s first GET (verifies) %.3f s; ten at once %.3f s\n", "", erstDauer, zehnDauer);
  // The range 0-0 asks for a single byte, so its time shows the cost of a request without the
  // transfer.
  for (auto [name, weitere] : {std::pair<std::string, std::string>{"HEAD", ""}, {"GET", "Range: bytes=0-0\r\n"}}) {
    fragen(kopf(name, "/original/1", 0, weitere));  // the connection's first use warms up nothing else
    t0 = Uhr::now();
    auto e = fragen(kopf(name, "/original/1", 0, weitere));
    std::printf("%-44s %s %s: status %d in %.4f s\n", "", name.c_str(), weitere.empty() ? "" : "bytes=0-0", e.status,
                std::chrono::duration<double>(Uhr::now() - t0).count());
  }

  ::kill(kind, SIGTERM);
  ::waitpid(kind, nullptr, 0);
  // Deleted only after waitpid has returned, when the child no longer uses its data area.
  fs::remove_all(ordner);
  return 0;
}

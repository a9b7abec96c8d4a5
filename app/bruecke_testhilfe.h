#pragma once
// For tests that call the application the way the page does: over a running
// loopback bridge, with JSON in and out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"
#include "internal/basis/format.h"
#include "plattform/bruecke.h"

namespace zelto::app::test {

// The bridge of `app` serving on its own thread; stopped when it goes out of
// scope. A start failure fails the test.
class LaufendeBruecke {
 public:
  explicit LaufendeBruecke(App& app) : bruecke_(app, app.Ereignisse(), app.AssetQuelle(), frontend_) {
    auto zeile = bruecke_.Starten();
    EXPECT_TRUE(zeile) << (zeile ? "" : zeile.error().Text());
    if (zeile) server_ = std::thread([this] { bruecke_.Warten(); });
  }
  ~LaufendeBruecke() {
    bruecke_.Stoppen();
    if (server_.joinable()) server_.join();
  }
  LaufendeBruecke(const LaufendeBruecke&) = delete;
  LaufendeBruecke& operator=(const LaufendeBruecke&) = delete;
  const plattform::Bruecke& operator*() const { return bruecke_; }

 private:
  eingebettet::Dateien frontend_ = {{"index.html", "<!doctype html>"}};
  plattform::Bruecke bruecke_;
  std::thread server_;
};

// One raw connection to the bridge, for the event stream.
class Verbindung {
 public:
  explicit Verbindung(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adr{};
    adr.sin_family = AF_INET;
    adr.sin_port = htons(port);
    adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    verbunden_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&adr), sizeof adr) == 0;
  }
  ~Verbindung() { ::close(fd_); }
  bool Verbunden() const { return verbunden_; }
  void Senden(std::string_view s) {
    while (!s.empty()) {
      ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      s.remove_prefix(static_cast<size_t>(n));
    }
  }
  // Reads until `marke` has come (or the connection ends, or the time is up).
  bool LesenBis(std::string_view marke, std::chrono::milliseconds frist) {
    auto ende = std::chrono::steady_clock::now() + frist;
    while (puffer.find(marke) == std::string::npos) {
      auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now());
      if (rest.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(rest.count())) <= 0) return false;
      char b[65536];
      ssize_t n = ::recv(fd_, b, sizeof b, 0);
      if (n <= 0) return puffer.find(marke) != std::string::npos;
      puffer.append(b, static_cast<size_t>(n));
    }
    return true;
  }
  std::string puffer;

 private:
  int fd_ = -1;
  bool verbunden_ = false;
};

struct Antwort {
  int status = 0;
  Json rumpf;
};

// One POST /rufe/NAME on a fresh connection, read to its end.
inline Antwort post(const plattform::Bruecke& b, const std::string& name, const Json& args) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_port = htons(b.Port());
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Antwort a;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&adr), sizeof adr) != 0) {
    ::close(fd);
    return a;
  }
  std::string rumpf = args.dump();
  std::string anfrage = Format(
      "POST /rufe/%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nX-Zelto-Token: %s\r\nContent-Type: application/json\r\n"
      "Content-Length: %d\r\nConnection: close\r\n\r\n%s",
      name, b.Port(), b.Token(), rumpf.size(), rumpf);
  for (std::string_view s = anfrage; !s.empty();) {
    ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    s.remove_prefix(static_cast<size_t>(n));
  }
  std::string puffer;
  char block[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 5000) > 0) {
    ssize_t n = ::recv(fd, block, sizeof block, 0);
    if (n <= 0) break;
    puffer.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  if (puffer.size() > 12) a.status = std::atoi(puffer.substr(9, 3).c_str());
  auto ende = puffer.find("\r\n\r\n");
  if (ende != std::string::npos) a.rumpf = Json::parse(puffer.substr(ende + 4), nullptr, false);
  return a;
}

}  // namespace zelto::app::test

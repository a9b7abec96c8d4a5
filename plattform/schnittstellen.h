#pragma once
// What the transports (the window and the loopback bridge) need of the program,
// and what the program needs of them. The bound object, events, asset paths
// and dialogs are interfaces here so that either transport, and tests, can
// stand behind them.
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/basis/fehler.h"
#include "internal/basis/json.h"

namespace zelto::plattform {

// The bound application object as a method table: name -> JSON argument list
// -> JSON result, or an error whose text the page shows unchanged.
class Gebunden {
 public:
  virtual ~Gebunden() = default;
  // nullopt: there is no method of that name.
  virtual std::optional<Ergebnis<Json>> Rufe(std::string_view name, const Json& argumente) = 0;
};

// Events to the page ("zelto:importiert", ...). Transports subscribe; the
// program sends. Thread-safe.
class Ereignisse {
 public:
  using Empfaenger = std::function<void(const std::string& name, const Json& daten)>;
  int Abonnieren(Empfaenger e) {
    std::lock_guard<std::mutex> l(m_);
    empfaenger_[++naechste_] = std::move(e);
    return naechste_;
  }
  void Abbestellen(int id) {
    std::lock_guard<std::mutex> l(m_);
    empfaenger_.erase(id);
  }
  void Senden(const std::string& name, const Json& daten) {
    std::vector<Empfaenger> kopie;
    {
      std::lock_guard<std::mutex> l(m_);
      for (auto& [id, e] : empfaenger_) kopie.push_back(e);
    }
    for (auto& e : kopie) e(name, daten);
  }

 private:
  std::mutex m_;
  int naechste_ = 0;
  std::map<int, Empfaenger> empfaenger_;
};

// A file that an asset answer hands out straight from the disk, so that no
// transport holds a whole archived file in memory: an open descriptor of its
// own (closed with the last reference) and the size of the content, which is
// read with pread from offset 0 and never through the descriptor's position.
struct AssetDatei {
  int fd = -1;
  std::uint64_t groesse = 0;
  AssetDatei(int f, std::uint64_t g) : fd(f), groesse(g) {}
  ~AssetDatei() {
    if (fd >= 0) ::close(fd);
  }
  AssetDatei(const AssetDatei&) = delete;
  AssetDatei& operator=(const AssetDatei&) = delete;
};

// The answer to a GET or HEAD of an asset path ("/original/...", "/ausgabe/...").
struct AssetAntwort {
  int status = 404;
  std::string medientyp = "text/plain; charset=utf-8";
  std::string inhalt;  // for HEAD the transport sends the headers only
  std::map<std::string, std::string> kopf;  // further headers, e.g. Content-Disposition
  // When set, the content is this file and `inhalt` stays empty.
  std::shared_ptr<const AssetDatei> datei;
};
// methode: "GET" or "HEAD"; pfad: the path with its query, as requested.
using AssetQuelle = std::function<AssetAntwort(std::string_view methode, std::string_view pfad)>;

struct DateiFilter {
  std::string name;                  // "PDF-Dateien (*.pdf)"
  std::vector<std::string> muster;   // {"*.pdf"}
};

// File, folder and save dialogs. An empty result means the user cancelled.
class Dialoge {
 public:
  virtual ~Dialoge() = default;
  virtual Ergebnis<std::string> DateiOeffnen(const std::string& titel, const std::vector<DateiFilter>& filter) = 0;
  // The open-file dialog starting in the folder `start` ("": wherever the
  // desktop chooses). Dialogs that know no start folder ignore it.
  virtual Ergebnis<std::string> DateiOeffnenIn(const std::string& titel, const std::string& start,
                                               const std::vector<DateiFilter>& filter) {
    (void)start;
    return DateiOeffnen(titel, filter);
  }
  virtual Ergebnis<std::vector<std::string>> DateienOeffnen(const std::string& titel,
                                                             const std::vector<DateiFilter>& filter) = 0;
  virtual Ergebnis<std::string> OrdnerWaehlen(const std::string& titel, const std::string& start) = 0;
  virtual Ergebnis<std::string> SpeichernUnter(const std::string& titel, const std::string& start,
                                               const std::string& vorschlag,
                                               const std::vector<DateiFilter>& filter) = 0;
};

}  // namespace zelto::plattform

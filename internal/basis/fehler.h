#pragma once
// The one error type of Zelto. Errors are values: every operation that can fail
// returns Ergebnis<T>. The text is what the user sees, unchanged; technical
// errors carry their component as prefix ("store: "). A wrapped cause stays
// reachable, so callers can test "is this, or does this wrap, error X".
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace zelto {

class Fehler {
 public:
  Fehler() = default;
  explicit Fehler(std::string text) : text_(std::move(text)) {}
  Fehler(std::string text, Fehler ursache)
      : text_(std::move(text)), ursache_(std::make_shared<const Fehler>(std::move(ursache))) {}

  // A sentinel: an error with an identity that survives wrapping. Define one as
  //   inline const Fehler ErrX = Fehler::Kennung("komponente: ...");
  static Fehler Kennung(std::string text);

  const std::string& Text() const { return text_; }
  const Fehler* Ursache() const { return ursache_.get(); }

  // True when this error or one it wraps is the sentinel `ziel`.
  bool Ist(const Fehler& ziel) const;

  // A technical detail that is not part of the text (e.g. an SQLite result code).
  int Code() const { return code_; }
  Fehler& MitCode(int code) {
    code_ = code;
    return *this;
  }

 private:
  std::string text_;
  std::shared_ptr<const Fehler> ursache_;
  std::shared_ptr<const int> kennung_;
  int code_ = 0;
};

// A system error (errno) in German where the cause is common, else the
// system's own text; errno stays as its code.
Fehler SystemFehler(int errnoWert);

template <class T = void>
using Ergebnis = std::expected<T, Fehler>;

inline std::unexpected<Fehler> Fehlschlag(Fehler f) { return std::unexpected<Fehler>(std::move(f)); }
inline std::unexpected<Fehler> Fehlschlag(std::string text) {
  return std::unexpected<Fehler>(Fehler(std::move(text)));
}

}  // namespace zelto

#pragma once
// The one error type of Zelto. Errors are values: every operation that can fail
// returns Ergebnis<T>. The text is what the user sees, unchanged; technical
// errors carry their component as prefix ("store: "). A wrapped cause stays
// reachable, so callers can test "is this, or does this wrap, error X".
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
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

  // The system's error number (errno) of this error or of the nearest cause
  // that carries one (SystemFehler), 0 for none. Causes are told by it, never
  // by the system's text, which follows the locale.
  int Systemnummer() const;

 private:
  std::string text_;
  std::shared_ptr<const Fehler> ursache_;
  std::shared_ptr<const int> kennung_;
  int code_ = 0;
  int systemnummer_ = 0;
  friend Fehler SystemFehler(int errnoWert);
};

// A system error (errno) in German where the cause is common, else the
// system's untranslated description; errno stays as its code and its number.
Fehler SystemFehler(int errnoWert);
// The same for an error code of the standard library (file system calls):
// system and generic codes by their number, others by their message.
Fehler SystemFehler(const std::error_code& ec);

template <class T = void>
using Ergebnis = std::expected<T, Fehler>;

inline std::unexpected<Fehler> Fehlschlag(Fehler f) { return std::unexpected<Fehler>(std::move(f)); }
inline std::unexpected<Fehler> Fehlschlag(std::string text) {
  return std::unexpected<Fehler>(Fehler(std::move(text)));
}

}  // namespace zelto

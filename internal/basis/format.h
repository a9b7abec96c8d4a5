#pragma once
// Messages with printf-style verbs, shared by every component:
//   %s %v %d  the value plainly (flags and width as in printf: %04d, %-8s)
//   %q        a text in double quotes with backslash escapes
//   %w        the cause's text; Fehlerf() keeps the cause reachable
//   %%        a percent sign
// Never build messages ad hoc.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/basis/fehler.h"

namespace zelto {

class FormatArg {
 public:
  enum class Art { Text, Ganz, Vorzeichenlos, Gleit, Wahr, Fehl };

  FormatArg(const char* s) : art_(Art::Text), text_(s ? s : "") {}
  FormatArg(std::string_view s) : art_(Art::Text), text_(s) {}
  FormatArg(const std::string& s) : art_(Art::Text), text_(s) {}
  FormatArg(bool b) : art_(Art::Wahr), ganz_(b) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>)
  FormatArg(T v) : art_(Art::Ganz), ganz_(v) {}
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
  FormatArg(T v) : art_(Art::Vorzeichenlos), uganz_(v) {}
  FormatArg(double d) : art_(Art::Gleit), gleit_(d) {}
  FormatArg(const Fehler& f) : art_(Art::Fehl), text_(f.Text()), fehler_(&f) {}

  Art art() const { return art_; }
  std::string_view text() const { return text_; }
  int64_t ganz() const { return ganz_; }
  uint64_t uganz() const { return uganz_; }
  double gleit() const { return gleit_; }
  const Fehler* fehler() const { return fehler_; }

 private:
  Art art_;
  std::string_view text_;
  int64_t ganz_ = 0;
  uint64_t uganz_ = 0;
  double gleit_ = 0;
  const Fehler* fehler_ = nullptr;
};

namespace detail {
std::string formatieren(std::string_view muster, const std::vector<FormatArg>& args,
                        const Fehler** verpackt);
}

// The message as text.
template <class... A>
std::string Format(std::string_view muster, const A&... args) {
  return detail::formatieren(muster, {FormatArg(args)...}, nullptr);
}

// The message as an error; a Fehler printed with %w becomes its cause.
template <class... A>
Fehler Fehlerf(std::string_view muster, const A&... args) {
  const Fehler* verpackt = nullptr;
  std::string text = detail::formatieren(muster, {FormatArg(args)...}, &verpackt);
  if (verpackt) return Fehler(std::move(text), *verpackt);
  return Fehler(std::move(text));
}

// Quotes a text as %q does.
std::string Quote(std::string_view s);

}  // namespace zelto

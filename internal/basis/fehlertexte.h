#pragma once
// What the user reads when something outside the program fails. One table
// maps the known causes (a database or disk that cannot be written, a folder
// that is gone, a checker's own English message) to a German sentence that
// says what to do; the original text stays behind the sentence, after
// kDetailsMarke, where the page folds it away under "Details". Texts of
// unknown causes pass unchanged.
#include <optional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"

namespace zelto {

inline constexpr std::string_view kDetailsMarke = "\n\nDetails: ";

// `satz`, and `details` after the mark when there are any.
std::string MitDetails(std::string_view satz, std::string_view details);

// The sentence for the first known cause found in `text`, with `text` as its
// details; nullopt when no cause is known or the text has its sentence
// already. `datenordner` names the folder in the sentences on the program's
// own data (empty: "des Datenordners").
std::optional<std::string> Verstaendlich(std::string_view text, std::string_view datenordner = "");

// The sentence for a known cause of the mail client (TLS mode and port, the
// server's certificate, a refused or silent server, an unknown name, a
// refused login), without details; nullopt when none is known.
std::optional<std::string> MailUrsache(std::string_view text);

// The sentence for a cause of the file system told by the system's error
// number (errno), without details; nullopt when the number has none.
std::optional<std::string> UrsacheZurNummer(int nummer);

// The error with its text so replaced; what it wraps is kept. A system error
// number in the chain (Fehler::Systemnummer) decides before any text.
Fehler Verstaendlich(const Fehler& f, std::string_view datenordner = "");

}  // namespace zelto

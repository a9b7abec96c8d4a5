#pragma once
// The language of what the toolkit draws itself (the file dialogs' buttons,
// places and columns): German, as the rest of the program, whatever locale
// the shell gives. GTK takes its texts from its own translations through
// gettext, which follows LANGUAGE unless the messages' locale is "C" or
// "POSIX"; those become "C.UTF-8" (built into the C library), which keeps
// English-neutral formatting and lets LANGUAGE choose German.
#include <map>
#include <string>

namespace zelto::plattform {

// The environment changes that make the toolkit speak German, for the given
// values of LC_ALL, LC_MESSAGES and LANG (empty: unset): the variable and its
// new value; an empty value means unset it.
std::map<std::string, std::string> DeutscheOberflaecheUmgebung(const std::string& lcAll, const std::string& lcMessages,
                                                               const std::string& lang);

// Applies them to this process. Call at the start of main, before any thread
// runs and before the toolkit initialises.
void DeutscheOberflaeche();

}  // namespace zelto::plattform

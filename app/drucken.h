#pragma once
// The steps of printing HTML to PDF, apart from the bound method, so that
// tests can run each on its own.
#include <chrono>
#include <string>
#include <string_view>

#include "internal/basis/eingebettet.h"
#include "internal/basis/fehler.h"

namespace zelto::app::druck {

// A fragment wrapped into a printable A4 document with the style sheets of
// the print folder; class and title are escaped, the body is not.
std::string druckHTML(std::string_view body, std::string_view klasse, std::string_view titel);

// Prepares a new print folder (mode 0700) in the temp folder: "app.css" and
// "schriften.css" from the front-end files (missing: an error), the fonts
// "schriften/*.woff2", and "bericht.html" (a whole document as it is, a
// fragment wrapped by druckHTML). `ordner` names the folder as soon as it
// exists, also on failure, so that the caller can remove it.
Ergebnis<std::string> druckOrdner(const eingebettet::Dateien* frontend, std::string_view html,
                                  std::string_view klasse, std::string_view titel, std::string& ordner);

// Runs the headless browser on the folder's "bericht.html" (two modes, all
// attempts together within `grenze`) and returns the PDF.
Ergebnis<std::string> htmlAlsPDF(const std::string& ordner, std::chrono::steady_clock::duration grenze);

// Debian's chromium from PATH, or empty.
std::string chromiumFinden();

// Trimmed and cut to n characters with " …" appended when longer.
std::string kuerzen(std::string_view s, size_t n);

}  // namespace zelto::app::druck

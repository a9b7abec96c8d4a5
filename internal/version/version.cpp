/*
 * Turns the build's ZELTO_ macros into string constants and computes the end of support from a
 * release date. Version also carries the development mark, which Entwicklung reads back by
 * comparison. The publisher's data and the security page address sit in function-local statics,
 * built on the first call and returned by reference, and ZuJson maps the publisher to JSON keys.
 */
#include "internal/version/version.h"

#include <chrono>
#include <cstdio>

namespace zelto::version {

const std::string Version = ZELTO_ENTWICKLUNG ? "entwicklung" : ZELTO_VERSION;

bool Entwicklung() { return Version == "entwicklung"; }
const std::string Build = ZELTO_BUILD;
const std::string Freigabe = ZELTO_FREIGABE;
const std::string MustangSHA256 = ZELTO_MUSTANG_SHA256;

std::string SupportBis(std::string_view freigabe) {
  int j, m, t;
  char rest;
  std::string text(freigabe);
  // The length test alone is not enough: "2026-1-14x" has ten characters, but %c catches the x,
  // sscanf reports four conversions and the result is empty.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &j, &m, &t, &rest) != 3) return "";
  using namespace std::chrono;
  year_month_day d{year{j}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(t)}};
  if (!d.ok()) return "";
  // Like a calendar that rolls over: 29 February plus five years is 1 March.
  year_month_day ziel{d.year() + years{5}, d.month(), day{1}};
  // Counting on from day 1 lets a missing day roll over: for 2028-02-29, 2033-02-01 plus 28 days
  // gives 2033-03-01.
  auto tage = sys_days{ziel} + days{static_cast<int>(static_cast<unsigned>(d.day())) - 1};
  year_month_day e{tage};
  char puffer[16];
  std::snprintf(puffer, sizeof puffer, "%04d-%02u-%02u", static_cast<int>(e.year()), static_cast<unsigned>(e.month()),
                static_cast<unsigned>(e.day()));
  return puffer;
}

const Hersteller& Herausgeber() {
  static const Hersteller h{"Zelto Software",
                            "Zelto Software (Beispielherausgeber)",
                            "Musterstraße 1",
                            "12345 Musterstadt",
                            "https://zelto.example",
                            "kontakt@zelto.example",
                            "+49 30 1234567",
                            "DE000000000",
                            "https://zelto.example/produkt"};
  return h;
}

Json ZuJson(const Hersteller& h) {
  return Json{{"name", h.name},       {"inhaber", h.inhaber}, {"strasse", h.strasse},
              {"ort", h.ort},         {"webseite", h.webseite}, {"email", h.email},
              {"telefon", h.telefon}, {"ustIdNr", h.ustIdNr}, {"produktseite", h.produktseite}};
}

const std::string& Sicherheitsseite() {
  static const std::string s = "https://zelto.example/sicherheit";
  return s;
}

}  // namespace zelto::version

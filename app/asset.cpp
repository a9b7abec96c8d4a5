// The asset paths through which the page loads archived files: "/original/"
// followed by a case id and "/ausgabe/" followed by a case id and an output
// id. GET and HEAD only, never cached; an output is found only under its own
// case; a file that changed in the archive is never handed out.
#include <charconv>

#include "app/app.h"

namespace zelto::app {

namespace {

using plattform::AssetAntwort;

void sicher(AssetAntwort& a) { a.kopf["X-Content-Type-Options"] = "nosniff"; }

AssetAntwort text(int status, std::string inhalt) {
  AssetAntwort a;
  a.status = status;
  a.medientyp = "text/plain; charset=utf-8";
  a.inhalt = std::move(inhalt);
  sicher(a);
  return a;
}

AssetAntwort nichtGefunden() { return text(404, "404 page not found\n"); }

AssetAntwort datei(std::string medientyp, const archiv::OffeneDatei& offen) {
  AssetAntwort a;
  a.status = 200;
  a.medientyp = std::move(medientyp);
  a.datei = std::make_shared<plattform::AssetDatei>(offen.fd, static_cast<std::uint64_t>(offen.groesse));
  a.kopf["Cache-Control"] = "no-store";
  sicher(a);
  return a;
}

int hexWert(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path without its query, percent-decoded; nullopt when malformed.
std::optional<std::string> pfadTeil(std::string_view pfad) {
  pfad = pfad.substr(0, pfad.find_first_of("?#"));
  std::string aus;
  for (size_t i = 0; i < pfad.size(); ++i) {
    if (pfad[i] != '%') {
      aus += pfad[i];
      continue;
    }
    if (i + 2 >= pfad.size()) return std::nullopt;
    int h = hexWert(pfad[i + 1]), l = hexWert(pfad[i + 2]);
    if (h < 0 || l < 0) return std::nullopt;
    aus += static_cast<char>(h * 16 + l);
    i += 2;
  }
  return aus;
}

// A decimal 64-bit integer and nothing else.
std::optional<int64_t> zahl(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int64_t wert = 0;
  auto [ende, ec] = std::from_chars(s.data(), s.data() + s.size(), wert);
  if (ec != std::errc() || ende != s.data() + s.size()) return std::nullopt;
  return wert;
}

}  // namespace

plattform::AssetAntwort App::Asset(std::string_view methode, std::string_view roh) const {
  Stand s = stand();
  if (!s->db || !s->vorgang || !s->archiv || (methode != "GET" && methode != "HEAD")) return nichtGefunden();
  auto pfad = pfadTeil(roh);
  if (!pfad) return nichtGefunden();
  std::string_view p = *pfad;
  if (p.starts_with("/ausgabe/")) return ausgabeAntwort(*s, p.substr(9));
  if (!p.starts_with("/original/")) return nichtGefunden();
  auto id = zahl(p.substr(10));
  if (!id) return nichtGefunden();
  auto v = s->vorgang->Laden(*id);
  if (!v) return nichtGefunden();
  auto offen = auslieferung_.Oeffnen(*s->archiv, v->Original);
  if (!offen) return text(500, "Original nicht lesbar\n");
  return datei("application/pdf", *offen);
}

plattform::AssetAntwort App::ausgabeAntwort(const Verdrahtung& w, std::string_view rest) const {
  auto strich = rest.find('/');
  if (strich == std::string_view::npos) return nichtGefunden();
  auto vorgangId = zahl(rest.substr(0, strich));
  auto ausgabeId = zahl(rest.substr(strich + 1));
  if (!vorgangId || !ausgabeId) return nichtGefunden();
  auto a = w.vorgang->AusgabeLaden(*vorgangId, *ausgabeId);
  if (!a) return nichtGefunden();
  auto offen = auslieferung_.Oeffnen(*w.archiv, a->Datei);
  if (!offen) return text(500, "Datei nicht lesbar\n");
  return datei(a->Datei.Medientyp, *offen);
}

}  // namespace zelto::app

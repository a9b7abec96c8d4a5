#include <ctime>

#include "internal/basis/format.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "internal/pruefbericht/pruefbericht.h"

namespace zelto::pruefbericht {

namespace {

std::string infoText(QPDFObjectHandle o) { return pdfwerk::TextLesen(o).value_or(""); }

std::string kurz(const std::string& s, size_t n) {
  // Cut at a code point, never inside one.
  size_t punkte = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
      if (punkte == n) return s.substr(0, i) + " …";
      ++punkte;
    }
  }
  return s;
}

void felderLesen(QPDF& dok, std::string_view datei, const std::vector<QPDFObjectHandle>& felder, Eigenschaften& e,
                 int tiefe) {
  if (tiefe > 6) return;
  for (auto f : felder) {
    if (!f.isDictionary()) continue;
    if (auto kids = f.getKey("/Kids"); kids.isArray()) felderLesen(dok, datei, kids.getArrayAsVector(), e, tiefe + 1);
    auto ft = f.getKey("/FT");
    if (!ft.isName()) continue;
    if (ft.getName() != "/Sig") {
      ++e.Formularfelder;
      continue;
    }
    auto v = f.getKey("/V");
    if (!v.isDictionary()) continue;
    Signatur s;
    s.Name = infoText(v.getKey("/Name"));
    s.Zeitpunkt = pdfDatum(infoText(v.getKey("/M")));
    s.Grund = infoText(v.getKey("/Reason"));
    s.Ort = infoText(v.getKey("/Location"));
    s.Verfahren = pdfwerk::Name(v, "/SubFilter");
    std::vector<int64_t> br;
    if (auto a = v.getKey("/ByteRange"); a.isArray())
      for (auto& z : a.getArrayAsVector())
        if (z.isInteger()) br.push_back(z.getIntValue());
    if (br.size() == 4) {
      s.GanzeDatei = br[0] == 0 && br[2] + br[3] == static_cast<int64_t>(datei.size());
      auto c = v.getKey("/Contents");
      // qpdf hands hex and literal strings over decoded alike.
      std::string contents = c.isString() ? c.getStringValue() : "";
      auto p = signatur::Pruefen(datei, br, contents);
      if (!p.details.Unterzeichner.empty()) {
        s.Unterzeichner = p.details.Unterzeichner;
        s.Zertifikat = p.details;
      }
      if (p.fehler) {
        s.Gueltig = false;
        s.Fehler = p.fehler->Text();
      } else {
        s.Gueltig = p.gueltig;
      }
    }
    e.Signaturen.push_back(std::move(s));
  }
}

}  // namespace

std::string pdfDatum(std::string_view roh) {
  std::string t(roh);
  auto a = t.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return t;
  auto b = t.find_last_not_of(" \t\r\n");
  std::string_view s = std::string_view(t).substr(a, b - a + 1);
  size_t i = 0;
  if (i < s.size() && s[i] == 'D') ++i;
  if (i < s.size() && s[i] == ':') ++i;
  auto ziffern = [&](size_t n) -> std::optional<int> {
    if (i + n > s.size()) return std::nullopt;
    int w = 0;
    for (size_t k = 0; k < n; ++k) {
      char c = s[i + k];
      if (c < '0' || c > '9') return std::nullopt;
      w = w * 10 + (c - '0');
    }
    i += n;
    return w;
  };
  auto jahr = ziffern(4);
  if (!jahr) return t;
  int teile[5] = {1, 1, 0, 0, 0};
  for (int& w : teile) {
    auto z = ziffern(2);
    if (!z) break;
    w = *z;
  }
  std::tm tm{};
  tm.tm_year = *jahr - 1900;
  tm.tm_mon = teile[0] - 1;
  tm.tm_mday = teile[1];
  tm.tm_hour = teile[2];
  tm.tm_min = teile[3];
  tm.tm_sec = teile[4];
  timegm(&tm);  // carries components out of range over (month 13 → January)
  std::string aus = Format("%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour,
                           tm.tm_min, tm.tm_sec);
  if (i < s.size()) {
    char zone = s[i++];
    if (zone == 'Z' || zone == 'z') {
      aus += " UTC";
    } else if (zone == '+' || zone == '-') {
      auto h = ziffern(2);
      if (i < s.size() && s[i] == '\'') ++i;
      auto m = ziffern(2);
      aus += Format(" (UTC%s%02d:%02d)", std::string(1, zone), h.value_or(0), m.value_or(0));
    }
  }
  return aus;
}

Eigenschaften eigenschaftenLesen(std::string_view pdf) {
  Eigenschaften e;
  auto dok = pdfwerk::Lesen(pdf);
  if (!dok) {
    e.Hinweise.push_back("Die Dateistruktur ist nicht vollständig lesbar: " + kurz(dok.error().Text(), 160));
    return e;
  }
  try {
    auto katalog = (*dok)->getRoot();
    auto form = katalog.getKey("/AcroForm");
    if (form.isDictionary())
      if (auto felder = form.getKey("/Fields"); felder.isArray())
        felderLesen(**dok, pdf, felder.getArrayAsVector(), e, 0);
  } catch (const std::exception& ex) {
    e.Hinweise.push_back(
        Format("Die Dateistruktur ist fehlerhaft und nur teilweise auswertbar (%v).", ex.what()));
  }
  return e;
}

Ampel ampelAus(const Eigenschaften& e) {
  Ampel a;
  a.PDF = true;
  a.Signaturen = e.Signaturen;
  if (e.Signaturen.empty()) {
    a.Status = "keine";
    a.Text = "Keine digitale Signatur.";
    return a;
  }
  a.Status = "gueltig";
  a.Text = "Digitale Signatur in Ordnung: Die Datei wurde seit dem Signieren nicht verändert.";
  for (const auto& s : e.Signaturen) {
    if (s.Gueltig && !*s.Gueltig) {
      a.Status = "ungueltig";
      a.Text = "Signatur ungültig: Die Datei wurde nach dem Signieren verändert oder die Signatur ist beschädigt.";
    } else if (!s.GanzeDatei && a.Status != "ungueltig") {
      a.Status = "ungueltig";
      a.Text = "Die Signatur deckt nicht die ganze Datei ab: Nach dem Signieren wurde etwas angefügt oder geändert.";
    }
  }
  return a;
}

Ampel SignaturAmpel(std::string_view bytes) {
  if (bytes.size() < 4 || !bytes.starts_with("%PDF")) {
    Ampel a;
    a.Status = "keine";
    a.Text = "Keine PDF-Datei – nicht signierbar.";
    return a;
  }
  return ampelAus(eigenschaftenLesen(bytes));
}

}  // namespace zelto::pruefbericht

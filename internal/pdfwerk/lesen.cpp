#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "internal/basis/format.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfwerk {

namespace {

// Collects decoded bytes (or only counts them, without a target) and stops
// the decoding by an exception once the cap is passed, so that a stream which
// inflates to gigabytes costs no more than the cap. qpdf catches the exception
// inside pipeStreamData and reports failure.
class Begrenzt : public Pipeline {
 public:
  Begrenzt(std::string* ziel, size_t grenze) : Pipeline("begrenzt", nullptr), ziel_(ziel), grenze_(grenze) {}
  void write(unsigned char const* daten, size_t n) override {
    if (n > grenze_ - anzahl) {
      zuGross = true;
      throw std::length_error("zu viele entpackte Daten");
    }
    if (ziel_) ziel_->append(reinterpret_cast<const char*>(daten), n);
    anzahl += n;
  }
  void finish() override {}
  bool zuGross = false;
  size_t anzahl = 0;

 private:
  std::string* ziel_;
  size_t grenze_;
};

Fehler zuGrossFehler(size_t grenze) {
  return Fehler(Format("Datenstrom entpackt größer als %d MiB", grenze >> 20), ErrZuGross);
}

// Decodes into `ziel` (or only counts, when null) within `grenze`; the
// number of bytes decoded, also on failure, is left in `anzahl`.
Ergebnis<> entpackenIn(QPDFObjectHandle strom, size_t grenze, std::string* ziel, size_t& anzahl) {
  Begrenzt p(ziel, grenze);
  struct Zaehler {
    Begrenzt& p;
    size_t& anzahl;
    ~Zaehler() { anzahl = p.anzahl; }
  } zaehler{p, anzahl};
  try {
    if (!strom.isStream()) return Fehlschlag("kein Datenstrom");
    bool versucht = false;
    bool gut = strom.pipeStreamData(&p, &versucht, 0, qpdf_dl_generalized, true, false);
    if (p.zuGross) return Fehlschlag(zuGrossFehler(grenze));
    // Without any filter nothing is attempted, and the raw data is the content.
    auto filter = strom.getDict().getKey("/Filter");
    bool ohneFilter = filter.isNull() || (filter.isArray() && filter.getArrayNItems() == 0);
    if (!gut || (!versucht && !ohneFilter)) return Fehlschlag("Datenstrom lässt sich nicht entpacken");
    return {};
  } catch (const std::exception& e) {
    if (p.zuGross) return Fehlschlag(zuGrossFehler(grenze));
    return Fehlschlag(Fehler(e.what()));
  }
}

int versionZahl(std::string_view text) {
  // "1.7" → 17; anything unreadable counts as 0.
  int major = 0, minor = 0;
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') major = major * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') minor = text[i] - '0';
  }
  return major * 10 + minor;
}

}  // namespace

Ergebnis<std::unique_ptr<QPDF>> Lesen(std::string_view pdf) {
  try {
    auto q = std::make_unique<QPDF>();
    q->setSuppressWarnings(true);
    q->setAttemptRecovery(true);
    q->processInputSource(std::make_shared<BufferInputSource>("eingabe.pdf", std::string(pdf)));
    return q;
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
}

Ergebnis<std::string> Schreiben(QPDF& dokument, const Schreiboptionen& optionen) {
  try {
    QPDFWriter w(dokument);
    w.setOutputMemory();
    // PDF/A wants an end of line before every "endstream"; qpdf leaves it
    // out where the data itself ends in one.
    w.setNewlineBeforeEndstream(true);
    if (optionen.ohneObjektstroeme) w.setObjectStreamMode(qpdf_o_disable);
    w.write();
    auto puffer = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(puffer->getBuffer()), puffer->getSize());
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
}

std::string Produzent() { return "qpdf " + QPDF::QPDFVersion(); }

int EffektiveVersion(QPDF& dokument) {
  int kopf = versionZahl(dokument.getPDFVersion());
  try {
    auto v = dokument.getRoot().getKey("/Version");
    if (v.isName()) {
      int katalog = versionZahl(v.getName().substr(1));
      if (katalog > kopf) return katalog;
    }
  } catch (const std::exception&) {
  }
  return kopf;
}

std::string VersionText(int version) { return Format("%d.%d", version / 10, version % 10); }

Ergebnis<std::string> Entpacken(QPDFObjectHandle strom, size_t grenze) {
  std::string aus;
  size_t anzahl = 0;
  if (auto r = entpackenIn(strom, grenze, &aus, anzahl); !r) return Fehlschlag(r.error());
  return aus;
}

const Entpacker::Stand& Entpacker::entpacken(QPDFObjectHandle strom, std::string* aus) {
  const bool behalten = aus == &behalten_;
  std::pair<int, int> schluessel{0, 0};
  try {
    if (strom.isStream()) schluessel = {strom.getObjectID(), strom.getGeneration()};
  } catch (const std::exception&) {
  }
  // A stream without an object number (none in a parsed file) is not kept apart.
  Stand* s = nullptr;
  if (schluessel.first > 0) {
    auto [it, neu] = staende_.try_emplace(schluessel);
    s = &it->second;
    if (!neu) {
      if (s->fehler || !aus) return *s;
      if (s->inhalt) {
        if (!behalten) *aus = *s->inhalt;
        return *s;
      }
      // Decoded before only to be counted or handed over: once more for this reader.
    }
    *s = {};
  } else {
    keinStrom_.emplace();
    s = &*keinStrom_;
  }
  const size_t rest = budget_ - std::min(budget_, verbraucht_);
  const size_t grenze = std::min(jeStrom_, rest);
  std::string inhalt;
  size_t anzahl = 0;
  auto r = entpackenIn(strom, grenze, aus ? &inhalt : nullptr, anzahl);
  verbraucht_ += anzahl;
  if (!r) {
    // Beyond the document's budget rather than the stream's own cap: say so.
    if (r.error().Ist(ErrZuGross) && grenze < jeStrom_)
      s->fehler = Fehler(Format("Datenstrom entpackt größer als die restlichen %d MiB für die ganze Datei (%d MiB)",
                                rest >> 20, budget_ >> 20),
                         ErrZuGross);
    else
      s->fehler = r.error();
    return *s;
  }
  s->groesse = anzahl;
  if (behalten) s->inhalt = std::make_shared<const std::string>(std::move(inhalt));
  else if (aus) *aus = std::move(inhalt);
  return *s;
}

Ergebnis<std::shared_ptr<const std::string>> Entpacker::Inhalt(QPDFObjectHandle strom) {
  const Stand& s = entpacken(strom, &behalten_);
  if (s.fehler) return Fehlschlag(*s.fehler);
  return s.inhalt;
}

Ergebnis<std::string> Entpacker::Entnehmen(QPDFObjectHandle strom) {
  std::string aus;
  const Stand& s = entpacken(strom, &aus);
  if (s.fehler) return Fehlschlag(*s.fehler);
  return aus;
}

Ergebnis<size_t> Entpacker::Groesse(QPDFObjectHandle strom) {
  const Stand& s = entpacken(strom, nullptr);
  if (s.fehler) return Fehlschlag(*s.fehler);
  return s.groesse;
}

std::string Flate(std::string_view daten) {
  uLongf n = compressBound(daten.size());
  std::string aus(n, '\0');
  compress2(reinterpret_cast<Bytef*>(aus.data()), &n, reinterpret_cast<const Bytef*>(daten.data()), daten.size(),
            Z_DEFAULT_COMPRESSION);
  aus.resize(n);
  return aus;
}

std::string Name(QPDFObjectHandle dict, const std::string& schluessel) {
  try {
    if (dict.isStream()) dict = dict.getDict();
    if (!dict.isDictionary()) return "";
    auto v = dict.getKey(schluessel);
    if (!v.isName()) return "";
    return v.getName().substr(1);
  } catch (const std::exception&) {
    return "";
  }
}

long long Ganzzahl(QPDFObjectHandle dict, const std::string& schluessel, long long sonst) {
  try {
    if (dict.isStream()) dict = dict.getDict();
    if (!dict.isDictionary()) return sonst;
    auto v = dict.getKey(schluessel);
    if (!v.isInteger()) return sonst;
    return v.getIntValue();
  } catch (const std::exception&) {
    return sonst;
  }
}

QPDFObjectHandle Dict(QPDFObjectHandle dict, const std::string& schluessel) {
  try {
    if (dict.isStream()) dict = dict.getDict();
    if (!dict.isDictionary()) return QPDFObjectHandle::newNull();
    auto v = dict.getKey(schluessel);
    if (v.isStream()) return v.getDict();
    if (v.isDictionary()) return v;
  } catch (const std::exception&) {
  }
  return QPDFObjectHandle::newNull();
}

}  // namespace zelto::pdfwerk

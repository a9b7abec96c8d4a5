#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>
#include <zlib.h>

#include <cstdio>
#include <exception>

#include "internal/basis/format.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::pdfwerk {

namespace {

// Collects decoded bytes and stops the decoding by an exception once the cap
// is passed, so that a stream which inflates to gigabytes costs no more than
// the cap. qpdf catches the exception inside pipeStreamData and reports failure.
class Begrenzt : public Pipeline {
 public:
  Begrenzt(std::string& ziel, size_t grenze) : Pipeline("begrenzt", nullptr), ziel_(ziel), grenze_(grenze) {}
  void write(unsigned char const* daten, size_t n) override {
    if (n > grenze_ - ziel_.size()) {
      zuGross = true;
      throw std::length_error("zu viele entpackte Daten");
    }
    ziel_.append(reinterpret_cast<const char*>(daten), n);
  }
  void finish() override {}
  bool zuGross = false;

 private:
  std::string& ziel_;
  size_t grenze_;
};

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
  Begrenzt ziel(aus, grenze);
  auto zuGross = [&] { return Fehlschlag(Format("Datenstrom entpackt größer als %d MiB", grenze >> 20)); };
  try {
    if (!strom.isStream()) return Fehlschlag("kein Datenstrom");
    bool versucht = false;
    bool gut = strom.pipeStreamData(&ziel, &versucht, 0, qpdf_dl_generalized, true, false);
    if (ziel.zuGross) return zuGross();
    // Without any filter nothing is attempted, and the raw data is the content.
    auto filter = strom.getDict().getKey("/Filter");
    bool ohneFilter = filter.isNull() || (filter.isArray() && filter.getArrayNItems() == 0);
    if (!gut || (!versucht && !ohneFilter)) return Fehlschlag("Datenstrom lässt sich nicht entpacken");
    return aus;
  } catch (const std::exception& e) {
    if (ziel.zuGross) return zuGross();
    return Fehlschlag(Fehler(e.what()));
  }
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

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <set>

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
  // "1.7" → 17; anything unreadable, a major number beyond two digits
  // included, counts as 0.
  int major = 0, minor = 0;
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    major = major * 10 + (text[i++] - '0');
    if (major > 99) return 0;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') minor = text[i] - '0';
  }
  return major * 10 + minor;
}

// A byte that continues a name or keyword ("/XRefStm" is not "/XRef").
bool regulaer(char c) {
  return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0' || c == '(' || c == ')' ||
           c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' || c == '%');
}

// The library's own tokenizer, on the raw bytes; failures as nullopt.
std::optional<QPDFTokenizer::Token> token(const std::shared_ptr<InputSource>& ein) {
  try {
    QPDFTokenizer t;
    return t.readToken(ein, "", true, 256);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Reads "N G obj" at `stelle`; the input then stands after "obj".
bool objektKopf(const std::shared_ptr<InputSource>& ein, qpdf_offset_t stelle) {
  ein->seek(stelle, SEEK_SET);
  auto n = token(ein), g = token(ein), obj = token(ein);
  return n && n->isInteger() && g && g->isInteger() && obj && obj->isWord("obj");
}

// The stream whose dictionary begins at the input's position, as the bytes
// hold it, read with the library's own parser into `scratch` (references in
// its dictionary resolve to nothing there): its filters and its raw data,
// /Length bytes long when that is a number or `laenge` finds it, else up to
// "endstream" as the library's recovery takes it. Null when there is no
// stream. Measuring this copy never makes the library decode anything of
// the real document.
QPDFObjectHandle rohStrom(const std::shared_ptr<InputSource>& ein, std::string_view pdf, QPDF& scratch,
                          const std::function<std::optional<long long>(QPDFObjGen)>& laenge) {
  QPDFTokenizer tokenizer;
  bool leer = false;
  auto dict = QPDFObjectHandle::parse(ein, "", tokenizer, leer, nullptr, &scratch);
  if (!dict.isDictionary()) return QPDFObjectHandle::newNull();
  auto schluesselwort = token(ein);
  if (!schluesselwort || !schluesselwort->isWord("stream")) return QPDFObjectHandle::newNull();
  size_t daten = static_cast<size_t>(ein->tell());
  if (daten < pdf.size() && pdf[daten] == '\r') ++daten;
  if (daten < pdf.size() && pdf[daten] == '\n') ++daten;
  std::optional<long long> n;
  auto l = dict.getKey("/Length");
  if (l.isIndirect() && laenge) n = laenge(l.getObjGen());
  else if (l.isInteger()) n = l.getIntValue();
  size_t ende = pdf.size();
  if (n && *n >= 0 && static_cast<unsigned long long>(*n) <= pdf.size() - std::min(daten, pdf.size()))
    ende = daten + static_cast<size_t>(*n);
  else if (size_t e = pdf.find("endstream", daten); e != std::string_view::npos)
    ende = e;
  daten = std::min(daten, ende);
  auto strom = QPDFObjectHandle::newStream(&scratch, std::string(pdf.substr(daten, ende - daten)));
  strom.getDict().replaceKey("/Type", dict.getKey("/Type"));
  strom.getDict().replaceKey("/Filter", dict.getKey("/Filter"));
  strom.getDict().replaceKey("/DecodeParms", dict.getKey("/DecodeParms"));
  return strom;
}

std::unique_ptr<QPDF> neuerScratch() {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  q->emptyPDF();
  return q;
}

// The cross-reference streams in the raw bytes, measured before the library
// opens the file (it decodes them whole while opening): every dictionary
// naming the type /XRef after an "obj" keyword. Their entries are direct
// objects, so an indirect /Length is taken as the library takes it then,
// up to "endstream".
Ergebnis<> querverweiseMessen(const std::shared_ptr<InputSource>& ein, std::string_view pdf, Entpacker& e) {
  static constexpr std::string_view kTyp = "/XRef";
  static constexpr size_t kFenster = 64 << 10;  // a dictionary longer than this is no cross-reference stream
  std::unique_ptr<QPDF> scratch;
  std::set<size_t> gesehen;
  for (size_t pos = pdf.find(kTyp); pos != std::string_view::npos; pos = pdf.find(kTyp, pos + kTyp.size())) {
    const size_t nach = pos + kTyp.size();
    if (nach < pdf.size() && regulaer(pdf[nach])) continue;
    const size_t obj = pdf.rfind("obj", pos);
    if (obj == std::string_view::npos || pos - obj > kFenster || !gesehen.insert(obj).second) continue;
    try {
      if (!scratch) scratch = neuerScratch();
      ein->seek(static_cast<qpdf_offset_t>(obj + 3), SEEK_SET);
      auto strom = rohStrom(ein, pdf, *scratch, nullptr);
      if (!strom.isStream() || !strom.getDict().getKey("/Type").isNameAndEquals("/XRef")) continue;
      if (auto g = e.Messen(strom, kStrukturGrenze, obj); !g && g.error().Ist(ErrZuGross))
        return Fehlschlag(Fehler("Querverweisstrom: " + g.error().Text(), g.error()));
    } catch (const std::exception&) {
      // not a dictionary the library would take either
    }
  }
  return {};
}

// The object streams that the cross-reference table points into, measured
// from the raw bytes before any of their objects is resolved. A /Length that
// refers to an object inside another object stream is read only after that
// stream was measured.
Ergebnis<> objektstroemeMessen(QPDF& q, const std::shared_ptr<InputSource>& ein, std::string_view pdf,
                               Entpacker& e) {
  const auto tabelle = q.getXRefTable();
  std::set<int> nummern;
  for (const auto& [og, eintrag] : tabelle)
    if (eintrag.getType() == 2) nummern.insert(eintrag.getObjStreamNumber());
  std::unique_ptr<QPDF> scratch;
  std::set<int> fertig, offen;
  std::optional<Fehler> fehler;
  std::function<void(int)> messen;
  auto laenge = [&](QPDFObjGen og) -> std::optional<long long> {
    auto it = tabelle.find(og);
    if (it == tabelle.end()) return std::nullopt;
    if (it->second.getType() == 1) {
      if (!objektKopf(ein, it->second.getOffset())) return std::nullopt;
      auto t = token(ein);
      if (!t || !t->isInteger()) return std::nullopt;
      return QUtil::string_to_ll(t->getValue().c_str());
    }
    if (it->second.getType() != 2) return std::nullopt;
    const int behaelter = it->second.getObjStreamNumber();
    if (!fertig.contains(behaelter)) messen(behaelter);
    if (fehler || !fertig.contains(behaelter)) return std::nullopt;
    auto wert = q.getObjectByID(og.getObj(), og.getGen());
    if (!wert.isInteger()) return std::nullopt;
    return wert.getIntValue();
  };
  messen = [&](int n) {
    if (fehler || fertig.contains(n) || !offen.insert(n).second) return;
    auto it = tabelle.find(QPDFObjGen(n, 0));
    // A stream cannot sit inside an object stream; the library refuses such
    // an entry once it has decoded the container, which is measured itself.
    if (it != tabelle.end() && it->second.getType() == 1 && objektKopf(ein, it->second.getOffset())) {
      try {
        if (!scratch) scratch = neuerScratch();
        auto strom = rohStrom(ein, pdf, *scratch, laenge);
        if (!fehler && strom.isStream())
          if (auto g = e.Messen(strom, kStrukturGrenze, static_cast<size_t>(it->second.getOffset()));
              !g && g.error().Ist(ErrZuGross))
            fehler = Fehler(Format("Objektstrom %d: %s", n, g.error().Text()), g.error());
      } catch (const std::exception&) {
        // unreadable: the library fails on its objects without decoding much
      }
    }
    offen.erase(n);
    fertig.insert(n);
  };
  for (int n : nummern) messen(n);
  if (fehler) return Fehlschlag(*fehler);
  return {};
}

}  // namespace

namespace {

Ergebnis<std::unique_ptr<QPDF>> lesen(std::string_view pdf, Entpacker* entpacker, bool kopieren,
                                      bool reparieren = true) {
  Entpacker eigener;
  Entpacker& e = entpacker ? *entpacker : eigener;
  try {
    // The caller's bytes for the measuring (not copied, used only here).
    Buffer puffer(reinterpret_cast<unsigned char*>(const_cast<char*>(pdf.data())), pdf.size());
    auto roh = std::make_shared<BufferInputSource>("roh", &puffer);
    if (auto r = querverweiseMessen(roh, pdf, e); !r) return Fehlschlag(r.error());
    auto q = std::make_unique<QPDF>();
    q->setSuppressWarnings(true);
    q->setAttemptRecovery(reparieren);
    if (kopieren) {
      q->processInputSource(std::make_shared<BufferInputSource>("eingabe.pdf", std::string(pdf)));
    } else {
      // The source owns only the wrapper; the bytes stay the caller's.
      auto* geliehen = new Buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(pdf.data())), pdf.size());
      q->processInputSource(std::make_shared<BufferInputSource>("eingabe.pdf", geliehen, true));
    }
    if (auto r = objektstroemeMessen(*q, roh, pdf, e); !r) return Fehlschlag(r.error());
    return q;
  } catch (const std::exception& ex) {
    return Fehlschlag(Fehler(ex.what()));
  }
}

}  // namespace

Ergebnis<std::unique_ptr<QPDF>> Lesen(std::string_view pdf, Entpacker* entpacker) {
  return lesen(pdf, entpacker, true);
}

Ergebnis<std::unique_ptr<QPDF>> LesenGeliehen(std::string_view pdf, Entpacker* entpacker) {
  return lesen(pdf, entpacker, false);
}

Ergebnis<std::unique_ptr<QPDF>> LesenOhneReparatur(std::string_view pdf, Entpacker* entpacker) {
  return lesen(pdf, entpacker, false, false);
}

Ergebnis<std::string> Schreiben(QPDF& dokument, const Schreiboptionen& optionen) {
  try {
    // Written straight into the result, not into a buffer copied after.
    std::string aus;
    Pl_String ziel("ausgabe", nullptr, aus);
    QPDFWriter w(dokument);
    w.setOutputPipeline(&ziel);
    // PDF/A wants an end of line before every "endstream"; qpdf leaves it
    // out where the data itself ends in one.
    w.setNewlineBeforeEndstream(true);
    if (optionen.ohneObjektstroeme) w.setObjectStreamMode(qpdf_o_disable);
    w.write();
    return aus;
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

Ergebnis<size_t> Entpacker::Messen(QPDFObjectHandle strom, size_t grenze, size_t stelle) {
  auto [it, neu] = gemessen_.try_emplace(stelle);
  Stand& s = it->second;
  if (!neu) {
    if (s.fehler) return Fehlschlag(*s.fehler);
    return s.groesse;
  }
  const size_t rest = budget_ - std::min(budget_, verbraucht_);
  const size_t g = std::min({grenze, jeStrom_, rest});
  size_t anzahl = 0;
  auto r = entpackenIn(strom, g, nullptr, anzahl);
  verbraucht_ += anzahl;
  if (!r) {
    s.fehler = r.error().Ist(ErrZuGross) && g < std::min(grenze, jeStrom_)
                   ? Fehler(Format("Datenstrom entpackt größer als die restlichen %d MiB für die ganze Datei (%d MiB)",
                                   rest >> 20, budget_ >> 20),
                            ErrZuGross)
                   : r.error();
    return Fehlschlag(*s.fehler);
  }
  s.groesse = anzahl;
  return anzahl;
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

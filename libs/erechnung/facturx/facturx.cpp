/*
 * Turns a PDF into a hybrid by editing its objects through qpdf and writing the result. Both entry
 * points fill in the default profile and end in attachOnceIn, which checks the document, cleans
 * the Info texts, embeds the XML, adds an output intent if needed, replaces the XMP packet, stamps
 * the dates and writes. The refusals come before the first change. The XMP repeats the cleaned
 * Info texts, so it is built after infoLesen, and it shares one clock reading with the stamping.
 * Helpers return short errors, to which attachOnceIn adds the step and the prefix.
 */
#include "libs/erechnung/facturx/facturx.h"

#include <exception>

#include "internal/basis/eingebettet.h"
#include "internal/basis/format.h"
#include "internal/pdfwerk/pdfwerk.h"

namespace zelto::eingebettet {
// Declared in its own namespace, because the same line inside zelto::facturx would name a
// different function.
const Dateien& facturx_icc();
}

namespace zelto::facturx {

namespace {

using detail::InfoTexte;
using detail::Versuch;

// qpdf throws; every step below runs inside one of these so that its failure
// becomes the step's own message with the library's text as cause.
template <class F>
Ergebnis<> schritt(F&& f) {
  try {
    // A failure that f returns itself passes through unchanged; only a thrown std::exception is
    // converted.
    return f();
  } catch (const std::exception& e) {
    return Fehlschlag(Fehler(e.what()));
  }
}

// Errors nest from the inside out: a cause "x" wrapped by appendOutputIntent and then by
// attachOnceIn reads "facturx: output-intent: catalog: x".
Fehler aussen(std::string_view muster, const Fehler& ursache) { return Fehlerf(muster, ursache); }

bool hatAnhaenge(QPDFObjectHandle katalog) {
  // The key alone counts, so an empty /AF array is refused too; embedXMLWithAFRelationship would
  // overwrite it.
  if (katalog.hasKey("/AF")) return true;
  auto names = katalog.getKey("/Names");
  return names.isDictionary() && names.hasKey("/EmbeddedFiles");
}

// Reads the five texts the XMP repeats and puts them back cleaned: an empty
// or unreadable entry goes, "Trapped" goes (PDF/A wants it absent or false).
Ergebnis<InfoTexte> infoLesen(QPDF& q, std::string_view title) {
  InfoTexte texte;
  auto trailer = q.getTrailer();
  auto info = trailer.getKey("/Info");
  if (info.isNull()) {
    // Nothing to read or set here; attachOnceIn creates the dictionary later, when it stamps the
    // dates.
    if (title.empty()) return texte;
    info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
  }
  if (!info.isDictionary()) return texte;
  // Set before the loop, so that a given title is cleaned and copied to texte.title like one that
  // was there already.
  if (!title.empty()) info.replaceKey("/Title", pdfwerk::PDFText(title));
  struct Feld {
    const char* schluessel;
    std::string* ziel;
  } felder[] = {{"/Title", &texte.title},
                {"/Author", &texte.author},
                {"/Subject", &texte.subject},
                {"/Keywords", &texte.keywords},
                {"/Creator", &texte.creator}};
  for (auto& f : felder) {
    if (!info.hasKey(f.schluessel)) continue;
    auto wert = pdfwerk::TextLesen(info.getKey(f.schluessel));
    std::string text = wert.value_or("");
    // A leading UTF-8 byte-order mark and trailing NULs are not text. An author of two NUL bytes
    // shrinks to nothing and loses its entry, so the XMP gets no blank creator.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (text.empty()) {
      info.removeKey(f.schluessel);
    } else {
      *f.ziel = text;
      // Written back even if nothing was cut, so that Info and XMP are made from the same text.
      info.replaceKey(f.schluessel, pdfwerk::PDFText(text));
    }
  }
  info.removeKey("/Trapped");
  return texte;
}

// Builds from the inside out: the stream, the file specification, then the two references to it in
// the name tree and in /AF. It relies on hatAnhaenge having returned false, because both places
// are overwritten.
Ergebnis<> embedXMLWithAFRelationship(QPDF& q, QPDFObjectHandle katalog, std::string_view xml,
                                      const std::string& name, std::string_view beziehung, zeit::Zeitpunkt jetzt) {
  QPDFObjectHandle baum;
  if (auto r = schritt([&]() -> Ergebnis<> {
        auto names = katalog.getKey("/Names");
        // An existing /Names dictionary is kept, because it may hold other entries, such as named
        // destinations.
        if (!names.isDictionary()) {
          names = QPDFObjectHandle::newDictionary();
          katalog.replaceKey("/Names", names);
        }
        baum = QPDFObjectHandle::newDictionary();
        baum.replaceKey("/Names", QPDFObjectHandle::newArray());
        names.replaceKey("/EmbeddedFiles", baum);
        return {};
      });
      !r)
    return Fehlschlag(aussen("locate name tree: %w", r.error()));

  QPDFObjectHandle strom;
  if (auto r = schritt([&]() -> Ergebnis<> {
        strom = q.newStream();
        auto params = QPDFObjectHandle::newDictionary();
        // The length of the XML before compression, not of the packed bytes.
        params.replaceKey("/Size", QPDFObjectHandle::newInteger(static_cast<long long>(xml.size())));
        params.replaceKey("/ModDate", QPDFObjectHandle::newString(pdfwerk::PDFDatum(jetzt)));
        auto d = strom.getDict();
        d.replaceKey("/Type", QPDFObjectHandle::newName("/EmbeddedFile"));
        d.replaceKey("/Subtype", QPDFObjectHandle::newName("/text/xml"));
        d.replaceKey("/Params", params);
        // The data is packed already, so the filter has to be named here; the null stands for no
        // decode parameters.
        strom.replaceStreamData(pdfwerk::Flate(xml), QPDFObjectHandle::newName("/FlateDecode"),
                                QPDFObjectHandle::newNull());
        return {};
      });
      !r)
    return Fehlschlag(aussen("embedded stream: %w", r.error()));

  QPDFObjectHandle dateiangabe;
  if (auto r = schritt([&]() -> Ergebnis<> {
        dateiangabe = QPDFObjectHandle::newDictionary();
        dateiangabe.replaceKey("/Type", QPDFObjectHandle::newName("/Filespec"));
        // UTF-16BE with byte-order mark in both, as readers of hybrids expect.
        std::string utf16 = pdfwerk::UTF16BE(name);
        dateiangabe.replaceKey("/F", QPDFObjectHandle::newString(utf16));
        dateiangabe.replaceKey("/UF", QPDFObjectHandle::newString(utf16));
        auto ef = QPDFObjectHandle::newDictionary();
        // Both keys point to one stream, so the XML is stored once.
        ef.replaceKey("/F", strom);
        ef.replaceKey("/UF", strom);
        dateiangabe.replaceKey("/EF", ef);
        std::string desc = pdfwerk::UTF16BE("Factur-X Electronic Invoice");
        dateiangabe.replaceKey("/Desc", QPDFObjectHandle::newString(desc));
        dateiangabe.replaceKey("/CI", QPDFObjectHandle::newDictionary());
        // newName needs the leading slash, so "Data" becomes "/Data". This name hides the
        // parameter only inside the step; the name tree below uses the attachment name again.
        std::string name(1, '/');
        name += beziehung;
        dateiangabe.replaceKey("/AFRelationship", QPDFObjectHandle::newName(name));
        return {};
      });
      !r)
    return Fehlschlag(aussen("file spec dict: %w", r.error()));

  QPDFObjectHandle ref;
  if (auto r = schritt([&]() -> Ergebnis<> {
        // Made indirect so that the name tree and /AF refer to the same object instead of carrying
        // copies.
        ref = q.makeIndirectObject(dateiangabe);
        return {};
      });
      !r)
    return Fehlschlag(aussen("filespec indref: %w", r.error()));
  if (auto r = schritt([&]() -> Ergebnis<> {
        // baum is a handle to the dictionary already linked under the catalog, so the pair
        // appended here reaches the document. A name tree alternates key and value, so the name
        // must go in before the reference.
        auto namen = baum.getKey("/Names");
        namen.appendItem(QPDFObjectHandle::newString(name));
        namen.appendItem(ref);
        return {};
      });
      !r)
    return Fehlschlag(aussen("name tree add: %w", r.error()));
  if (auto r = schritt([&]() -> Ergebnis<> {
        katalog.replaceKey("/AF", QPDFObjectHandle::newArray({ref}));
        return {};
      });
      !r)
    return Fehlschlag(aussen("catalog: %w", r.error()));
  return {};
}

// A value that is missing, not an array or unreadable counts as no PDF/A intent, which makes the
// caller add one.
bool hatPDFAOutputIntent(QPDFObjectHandle katalog) {
  try {
    auto intents = katalog.getKey("/OutputIntents");
    if (!intents.isArray()) return false;
    for (auto& e : intents.aitems())
      if (pdfwerk::Name(e, "/S") == "GTS_PDFA1") return true;
  } catch (const std::exception&) {
  }
  return false;
}

Ergebnis<QPDFObjectHandle> addOutputIntent(QPDF& q) {
  QPDFObjectHandle icc;
  if (auto r = schritt([&]() -> Ergebnis<> {
        icc = q.newStream();
        // Three colour components, to match the RGB profile.
        icc.getDict().replaceKey("/N", QPDFObjectHandle::newInteger(3));
        return {};
      });
      !r)
    return Fehlschlag(aussen("icc stream dict: %w", r.error()));
  if (auto r = schritt([&]() -> Ergebnis<> {
        // The profile is the same in every hybrid: compressed once.
        static const std::string gepackt = pdfwerk::Flate(SRGBProfil());
        // Threads that arrive together wait for one initialisation of the packed bytes; if it
        // throws, the next call tries again.
        icc.replaceStreamData(gepackt, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        return {};
      });
      !r)
    return Fehlschlag(aussen("encode icc stream: %w", r.error()));
  // A new stream is an indirect object from the start; nothing more to do
  // for "icc indref".
  QPDFObjectHandle intent;
  if (auto r = schritt([&]() -> Ergebnis<> {
        auto d = QPDFObjectHandle::newDictionary();
        d.replaceKey("/Type", QPDFObjectHandle::newName("/OutputIntent"));
        d.replaceKey("/S", QPDFObjectHandle::newName("/GTS_PDFA1"));
        d.replaceKey("/OutputConditionIdentifier", QPDFObjectHandle::newString("sRGB IEC61966-2.1"));
        d.replaceKey("/Info", QPDFObjectHandle::newString("sRGB IEC61966-2.1"));
        d.replaceKey("/DestOutputProfile", icc);
        intent = q.makeIndirectObject(d);
        return {};
      });
      !r)
    return Fehlschlag(aussen("output intent indref: %w", r.error()));
  return intent;
}

// Keeps existing intents in front and adds the new one last, so a single /GTS_PDFX entry becomes a
// list of two. If the old value is no readable array, the list starts empty and replaces it.
Ergebnis<> appendOutputIntent(QPDF& q, QPDFObjectHandle katalog) {
  std::vector<QPDFObjectHandle> vorher;
  try {
    auto alt = katalog.getKey("/OutputIntents");
    if (alt.isArray()) vorher = alt.getArrayAsVector();
  } catch (const std::exception&) {
  }
  auto intent = addOutputIntent(q);
  if (!intent) return Fehlschlag(intent.error());
  if (auto r = schritt([&]() -> Ergebnis<> {
        vorher.push_back(*intent);
        katalog.replaceKey("/OutputIntents", QPDFObjectHandle::newArray(vorher));
        return {};
      });
      !r)
    return Fehlschlag(aussen("catalog: %w", r.error()));
  return {};
}

Ergebnis<> setzeMetadaten(QPDF& q, QPDFObjectHandle katalog, const std::string& paket) {
  return schritt([&]() -> Ergebnis<> {
    // Uncompressed, so that tools that look for the packet by its bytes find
    // it; qpdf's writer leaves streams of /Type /Metadata uncompressed.
    auto strom = q.newStream(paket);
    auto d = strom.getDict();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
    d.replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
    auto alt = katalog.getKey("/Metadata");
    // Swapping needs a real object behind a reference. A direct dictionary has no number of its
    // own, and a reference to an absent object resolves to null; both get a new catalog entry
    // instead.
    if (alt.isIndirect() && !alt.isNull()) {
      // Replace in place: the old number now holds the new packet, and the
      // old object is left unreferenced for the writer to drop.
      q.swapObjects(alt.getObjGen(), strom.getObjGen());
    } else {
      katalog.replaceKey("/Metadata", strom);
    }
    return {};
  });
}

}  // namespace

std::string AttachmentName(std::string_view profile) {
  return profile == "XRECHNUNG" ? "xrechnung.xml" : "factur-x.xml";
}

std::string_view AFRelationship(std::string_view profile) {
  // MINIMUM and BASIC WL carry no complete invoice: their XML is data beside
  // the visible invoice, not an alternative to it.
  if (profile == "MINIMUM" || profile == "BASIC WL" || profile == "BASIC-WL") return "Data";
  return "Alternative";
}

std::string_view SRGBProfil() {
  static const std::string_view profil = eingebettet::facturx_icc().at("sRGB.icc");
  return profil;
}

namespace detail {

Ergebnis<Versuch> attachOnce(std::string_view pdf, std::string_view xml, std::string_view profile,
                             std::string_view title, const zeit::Uhr& jetzt) {
  auto gelesen = pdfwerk::LesenGeliehen(pdf);
  if (!gelesen) return Fehlschlag(aussen("facturx: pdf lesen: %w", gelesen.error()));
  return attachOnceIn(**gelesen, xml, profile, title, jetzt);
}

// From infoLesen on, q is changed step by step with no way back. After a failure it may be half
// done, and after a success another call on it is refused, because /AF now exists.
Ergebnis<Versuch> attachOnceIn(QPDF& q, std::string_view xml, std::string_view profile, std::string_view title,
                               const zeit::Uhr& jetzt) {
  try {
    if (q.isEncrypted()) return Fehlschlag("facturx: PDF ist verschlüsselt");
    // The version is counted in tenths, so 1.7 is 17 and still passes, while 2.0 is 20.
    if (pdfwerk::EffektiveVersion(q) > 17) return Fehlschlag("facturx: PDF 2.0 kann nicht PDF/A-3 werden");
  } catch (const std::exception& e) {
    return Fehlschlag(aussen("facturx: pdf lesen: %w", Fehler(e.what())));
  }
  QPDFObjectHandle katalog;
  if (auto r = schritt([&]() -> Ergebnis<> {
        katalog = q.getRoot();
        return {};
      });
      !r)
    return Fehlschlag(aussen("facturx: catalog: %w", r.error()));
  bool anhaenge = false;
  if (auto r = schritt([&]() -> Ergebnis<> {
        anhaenge = hatAnhaenge(katalog);
        return {};
      });
      !r)
    return Fehlschlag(aussen("facturx: catalog: %w", r.error()));
  if (anhaenge) return Fehlschlag("facturx: PDF enthält bereits Dateianhänge");

  InfoTexte texte;
  if (auto r = schritt([&]() -> Ergebnis<> {
        auto t = infoLesen(q, title);
        if (!t) return Fehlschlag(t.error());
        texte = *t;
        return {};
      });
      !r)
    return Fehlschlag(aussen("facturx: info: %w", r.error()));

  // This clock reading goes only into the embedded file's /ModDate and may be earlier than t0.
  if (auto r = embedXMLWithAFRelationship(q, katalog, xml, AttachmentName(profile), AFRelationship(profile), jetzt());
      !r)
    return Fehlschlag(aussen("facturx: xml einbetten: %w", r.error()));

  if (!hatPDFAOutputIntent(katalog))
    if (auto r = appendOutputIntent(q, katalog); !r) return Fehlschlag(aussen("facturx: output-intent: %w", r.error()));

  zeit::Zeitpunkt t0 = jetzt();
  // Kept in a variable because XMP and Info have to name the same producer.
  std::string produzent = pdfwerk::Produzent();
  std::string paket = buildCompleteXMP(profile, texte, produzent, t0);
  if (auto r = setzeMetadaten(q, katalog, paket); !r) return Fehlschlag(aussen("facturx: xmp: %w", r.error()));

  // qpdf's writer stamps no dates: the attempt writes them itself, from the
  // same t0 as the XMP, so Info and XMP name the same second however long the
  // writing takes.
  if (auto r = schritt([&]() -> Ergebnis<> {
        // Info is fetched again because infoLesen may have left it absent or as something other
        // than a dictionary. Dates from the source document are overwritten.
        auto trailer = q.getTrailer();
        auto info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
          info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
          trailer.replaceKey("/Info", info);
        }
        std::string datum = pdfwerk::PDFDatum(t0);
        info.replaceKey("/CreationDate", QPDFObjectHandle::newString(datum));
        info.replaceKey("/ModDate", QPDFObjectHandle::newString(datum));
        info.replaceKey("/Producer", QPDFObjectHandle::newString(produzent));
        return {};
      });
      !r)
    return Fehlschlag(aussen("facturx: info: %w", r.error()));

  // Comes last, since a change to q after this would not be in the bytes.
  auto bytes = pdfwerk::Schreiben(q);
  if (!bytes) return Fehlschlag(aussen("facturx: pdf schreiben: %w", bytes.error()));
  return Versuch{std::move(*bytes), true};
}

}  // namespace detail

Ergebnis<std::string> AttachXMLWithMetadata(std::string_view pdf, std::string_view xml, std::string_view profile,
                                            std::string_view title) {
  // Filled in before anything depends on the profile, so fx:ConformanceLevel reads "EN 16931"
  // instead of staying blank.
  std::string p = profile.empty() ? "EN 16931" : std::string(profile);
  for (int versuch = 0; versuch < 5; ++versuch) {
    // Each pass parses the input bytes anew and so starts from an unchanged document.
    auto r = detail::attachOnce(pdf, xml, p, title, zeit::Jetzt);
    if (!r) return Fehlschlag(r.error());
    if (r->abgestimmt) return std::move(r->pdf);
  }
  return Fehlschlag("facturx: Zeitstempel konnten nicht abgestimmt werden");
}

Ergebnis<std::string> AttachXMLWithMetadataIn(QPDF& q, std::string_view xml, std::string_view profile,
                                              std::string_view title) {
  std::string p = profile.empty() ? "EN 16931" : std::string(profile);
  // Only one attempt is possible here, since it changes q and another would trip over its own
  // attachment.
  auto r = detail::attachOnceIn(q, xml, p, title, zeit::Jetzt);
  if (!r) return Fehlschlag(r.error());
  // One attempt always agrees with itself (it stamps its own dates).
  if (!r->abgestimmt) return Fehlschlag("facturx: Zeitstempel konnten nicht abgestimmt werden");
  return std::move(r->pdf);
}

}  // namespace zelto::facturx

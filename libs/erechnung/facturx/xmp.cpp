// The XMP packet of a hybrid: the standard properties that must agree with
// the document information, then the PDF/A identification and the Factur-X
// extension schema from one fixed template.
#include <string>

#include "internal/basis/utf8.h"
#include "internal/pdfwerk/pdfwerk.h"
#include "libs/erechnung/facturx/facturx.h"

namespace zelto::facturx::detail {

namespace {

// Filename and Profile are inserted as they come: the callers pass the fixed
// attachment names and conformance levels, never outside text.
constexpr std::string_view kVorlage = R"(    <rdf:Description rdf:about="" xmlns:pdfaid="http://www.aiim.org/pdfa/ns/id/">
      <pdfaid:part>3</pdfaid:part>
      <pdfaid:conformance>B</pdfaid:conformance>
    </rdf:Description>

    <rdf:Description rdf:about="" xmlns:pdfaExtension="http://www.aiim.org/pdfa/ns/extension/" xmlns:pdfaSchema="http://www.aiim.org/pdfa/ns/schema#" xmlns:pdfaProperty="http://www.aiim.org/pdfa/ns/property#">
      <pdfaExtension:schemas>
        <rdf:Bag>
          <rdf:li rdf:parseType="Resource">
            <pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>
            <pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>
            <pdfaSchema:prefix>fx</pdfaSchema:prefix>
            <pdfaSchema:property>
              <rdf:Seq>
                <rdf:li rdf:parseType="Resource">
                  <pdfaProperty:name>DocumentFileName</pdfaProperty:name>
                  <pdfaProperty:valueType>Text</pdfaProperty:valueType>
                  <pdfaProperty:category>external</pdfaProperty:category>
                  <pdfaProperty:description>The name of the embedded XML invoice file</pdfaProperty:description>
                </rdf:li>
                <rdf:li rdf:parseType="Resource">
                  <pdfaProperty:name>DocumentType</pdfaProperty:name>
                  <pdfaProperty:valueType>Text</pdfaProperty:valueType>
                  <pdfaProperty:category>external</pdfaProperty:category>
                  <pdfaProperty:description>The type of the hybrid document in uppercase letters</pdfaProperty:description>
                </rdf:li>
                <rdf:li rdf:parseType="Resource">
                  <pdfaProperty:name>Version</pdfaProperty:name>
                  <pdfaProperty:valueType>Text</pdfaProperty:valueType>
                  <pdfaProperty:category>external</pdfaProperty:category>
                  <pdfaProperty:description>The version of the standard applying to the embedded XML invoice file</pdfaProperty:description>
                </rdf:li>
                <rdf:li rdf:parseType="Resource">
                  <pdfaProperty:name>ConformanceLevel</pdfaProperty:name>
                  <pdfaProperty:valueType>Text</pdfaProperty:valueType>
                  <pdfaProperty:category>external</pdfaProperty:category>
                  <pdfaProperty:description>The conformance level of the embedded XML invoice file</pdfaProperty:description>
                </rdf:li>
              </rdf:Seq>
            </pdfaSchema:property>
          </rdf:li>
        </rdf:Bag>
      </pdfaExtension:schemas>
    </rdf:Description>

    <rdf:Description rdf:about="" xmlns:fx="urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#">
      <fx:DocumentFileName>{{.Filename}}</fx:DocumentFileName>
      <fx:DocumentType>INVOICE</fx:DocumentType>
      <fx:Version>1.0</fx:Version>
      <fx:ConformanceLevel>{{.Profile}}</fx:ConformanceLevel>
    </rdf:Description>
)";

// The search resumes behind the inserted text, so a replacement that itself contains the
// placeholder is not expanded again. The placeholder must not be empty: an empty one is found at
// every position and the loop would never end.
void ersetzen(std::string& s, std::string_view was, std::string_view durch) {
  for (size_t pos = s.find(was); pos != std::string::npos; pos = s.find(was, pos + durch.size()))
    s.replace(pos, was.size(), durch);
}

// Fills a fresh copy of the template, since the template itself is constant. Filename is replaced
// before Profile, so the second pass also reads the inserted file name. The result is a run of
// sibling rdf:Description elements, valid only inside the rdf:RDF element that buildCompleteXMP
// opens.
std::string buildFXXMPBlocks(std::string_view profile, std::string_view filename) {
  std::string s(kVorlage);
  ersetzen(s, "{{.Filename}}", filename);
  ersetzen(s, "{{.Profile}}", profile);
  return s;
}

// One property on a line of its own, indented by two spaces per level, so a depth of 3 gives six
// spaces. The value is escaped by element(); the name goes in bare and must already be a qualified
// name whose prefix the surrounding rdf:Description declares.
std::string einfach(int tiefe, std::string_view name, std::string_view wert) {
  return std::string(tiefe * 2, ' ') + "<" + std::string(name) + ">" + element(wert) + "</" + std::string(name) +
         ">\n";
}

// rdf:Alt (with x-default) or rdf:Seq holding one value.
std::string liste(int tiefe, std::string_view name, std::string_view art, std::string_view wert) {
  // Indentation of the property itself; the container and its item are set two and four spaces
  // deeper.
  std::string e(tiefe * 2, ' ');
  std::string aus = e + "<" + std::string(name) + ">\n";
  aus += e + "  <rdf:" + std::string(art) + ">\n";
  // A language alternative in XMP needs a language on its item, and x-default marks the text to
  // show when no other language fits. An ordered list carries no such attribute. As in einfach,
  // the value alone is escaped.
  aus += e + "    <rdf:li" + (art == "Alt" ? " xml:lang=\"x-default\"" : "") + ">" + element(wert) + "</rdf:li>\n";
  aus += e + "  </rdf:" + std::string(art) + ">\n";
  aus += e + "</" + std::string(name) + ">\n";
  return aus;
}

}  // namespace

// Escapes text for use as XML character data and makes sure that the result is well-formed
// whatever bytes come in. Tab, line feed and carriage return become numeric references, because a
// parser would otherwise normalise a bare CR or CR LF to a single LF and the text would no longer
// equal the one in the document information.
std::string element(std::string_view text) {
  std::string aus;
  // A starting size for text that needs no escaping; the string grows when references are longer
  // than the characters they stand for.
  aus.reserve(text.size());
  // U+FFFD, the replacement character, in its three UTF-8 bytes.
  std::string_view ersatz = "\xEF\xBF\xBD";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '&': aus += "&amp;"; break;
        case '<': aus += "&lt;"; break;
        case '>': aus += "&gt;"; break;
        case '"': aus += "&#34;"; break;
        case '\'': aus += "&#39;"; break;
        case '\t': aus += "&#x9;"; break;
        case '\n': aus += "&#xA;"; break;
        case '\r': aus += "&#xD;"; break;
        default:
          // Tab, LF and CR have been handled above and do not reach this test. 0x7F passes
          // unchanged, since XML 1.0 permits it.
          if (c < 0x20)  // control characters are not allowed in XML
            aus += ersatz;
          else
            aus += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    uint32_t cp = 0;
    // n is the byte length of the character at i, and 0 is taken to mean that no valid character
    // starts there.
    size_t n = Utf8Zeichen(text, i, cp);
    // U+FFFE and U+FFFF are no characters of XML either.
    if (n == 0 || cp == 0xFFFE || cp == 0xFFFF) {
      // One byte is skipped, not a whole sequence, so that reading picks up again at the very next
      // byte and a damaged character does not swallow the good text behind it.
      aus += ersatz;
      ++i;
    } else {
      // A valid multi-byte character is copied as it stands; the packet is UTF-8, so it needs no
      // reference.
      aus.append(text.substr(i, n));
      i += n;
    }
  }
  return aus;
}

// Assembles the packet from front to back as plain text: header, one rdf:Description per standard
// namespace, the PDF/A and Factur-X blocks, trailer. Each block declares its own prefix, so a new
// property has to go into the block of its namespace. Empty optional texts leave their property
// out instead of writing an empty one.
std::string buildCompleteXMP(std::string_view profile, const InfoTexte& info, std::string_view producer,
                             zeit::Zeitpunkt t0) {
  // Formatted once and used for all three dates, so they cannot differ from each other.
  std::string datum = pdfwerk::XMPDatum(t0);
  // The begin attribute holds the byte order mark U+FEFF in UTF-8, by which a scanner recognises
  // the encoding. The id is the fixed value that the XMP specification prescribes for every
  // packet.
  std::string x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
  x += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n";
  x += "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";

  x += "    <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n";
  x += einfach(3, "xmp:CreateDate", datum);
  x += einfach(3, "xmp:ModifyDate", datum);
  x += einfach(3, "xmp:MetadataDate", datum);
  if (!info.creator.empty()) x += einfach(3, "xmp:CreatorTool", info.creator);
  x += "    </rdf:Description>\n";

  x += "    <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n";
  // Written without a test for empty, unlike the keywords below.
  x += einfach(3, "pdf:Producer", producer);
  if (!info.keywords.empty()) x += einfach(3, "pdf:Keywords", info.keywords);
  x += "    </rdf:Description>\n";

  x += "    <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
  x += einfach(3, "dc:format", "application/pdf");
  // XMP defines title and description as language alternatives and creator as an ordered list,
  // hence the differing containers. The author text becomes a single list item, even if it names
  // several people.
  if (!info.title.empty()) x += liste(3, "dc:title", "Alt", info.title);
  if (!info.author.empty()) x += liste(3, "dc:creator", "Seq", info.author);
  if (!info.subject.empty()) x += liste(3, "dc:description", "Alt", info.subject);
  x += "    </rdf:Description>\n\n";

  // The conformance level and the attachment name both come from the same profile, so the metadata
  // cannot name a file that belongs to another level.
  x += buildFXXMPBlocks(profile, AttachmentName(profile));
  x += "  </rdf:RDF>\n";
  x += "</x:xmpmeta>\n";
  // The w marks the packet as one that may be edited in place.
  x += "<?xpacket end=\"w\"?>";
  return x;
}

}  // namespace zelto::facturx::detail

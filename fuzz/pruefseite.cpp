// The check page's look at a received PDF as a container: the diagnosis of
// XMP and attachments, and the reader of the invoice attachment.
#include "fuzz/rahmen.h"
#include "internal/pruefbericht/pruefbericht.h"

void Pruefling(std::string_view eingabe) {
  (void)zelto::pruefbericht::diagnose(eingabe, "factur-x.xml", "urn:cen.eu:en16931:2017", "3b");
  (void)zelto::pruefbericht::anhang(eingabe);
}

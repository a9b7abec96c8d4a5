// The signature check of a received file: properties, every signature's
// byte range and CMS, and the traffic light.
#include "fuzz/rahmen.h"
#include "internal/pruefbericht/pruefbericht.h"

void Pruefling(std::string_view eingabe) { (void)zelto::pruefbericht::SignaturAmpel(eingabe); }

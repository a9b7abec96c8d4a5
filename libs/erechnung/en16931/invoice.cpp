/*
 * Turns the invoice model into its keyed JSON form, one to_json overload per record type. Each
 * overload starts from an empty object and adds its keys through two helpers: immer writes a key
 * whatever the value holds, wahlweise only when there is something to write. Assigning a nested
 * record, or a vector of them, makes nlohmann look up that type's own to_json, so converting an
 * Invoice walks the whole tree down to Decimal and Identifier. Keyed is an ordered_json, so the
 * order of the calls is the order of the keys in the output.
 */
#include "libs/erechnung/en16931/invoice.h"

namespace zelto::en16931 {

namespace {

// A key that is always written.
template <class T>
void immer(Keyed& j, const char* key, const T& v) {
  // An empty value is written too: empty text or an empty Decimal gives "", and a record with
  // nothing set still gives an object holding its always-written keys. An empty mandatory term
  // therefore stays visible in the output.
  j[key] = v;
}

// Optional keys: left out when empty.
void wahlweise(Keyed& j, const char* key, const std::string& v) {
  // A record held by value, such as a plain Identifier, has no wahlweise overload, so passing one
  // does not compile; those fields go through immer.
  if (!v.empty()) j[key] = v;
}
// Emptiness is judged by the text and not by the number: "0.00" is written, only a Decimal without
// text is left out.
void wahlweise(Keyed& j, const char* key, const Decimal& v) {
  if (!v.empty()) j[key] = v;
}
template <class T>
void wahlweise(Keyed& j, const char* key, const std::optional<T>& v) {
  // Only the presence of the optional counts. An Identifier that is set but has empty text inside
  // is still written, as {"value": ""}.
  if (v) j[key] = *v;
}
template <class T>
void wahlweise(Keyed& j, const char* key, const std::vector<T>& v) {
  // The elements become a JSON array in vector order, each converted by its own to_json.
  if (!v.empty()) j[key] = v;
}

}  // namespace

// Written as a JSON string, never as a number, so "1190.00" keeps its trailing zeros and no
// rounding through floating point can occur.
void to_json(Keyed& j, const Decimal& v) { j = v.Text(); }

// An identifier is an object even when it has no scheme: the value "A1" alone becomes {"value":
// "A1"}, not the bare text.
void to_json(Keyed& j, const Identifier& v) {
  j = Keyed::object();
  immer(j, "value", v.Value);
  wahlweise(j, "scheme_id", v.SchemeID);
  wahlweise(j, "scheme_version_id", v.SchemeVersionID);
}

void to_json(Keyed& j, const BinaryObject& v) {
  j = Keyed::object();
  immer(j, "base64", v.Base64);
  immer(j, "mime_code", v.MimeCode);
  immer(j, "filename", v.Filename);
}

void to_json(Keyed& j, const Meta& v) {
  j = Keyed::object();
  immer(j, "standard", v.Standard);
  // Plain EN 16931 has an empty version, which appears here as "version": "" and not as a missing
  // key.
  immer(j, "version", v.Version);
  immer(j, "profile", v.Profile);
  immer(j, "target_syntax", v.TargetSyntax);
}

void to_json(Keyed& j, const Bg1& v) {
  j = Keyed::object();
  wahlweise(j, "BT-21", v.BT21);
  immer(j, "BT-22", v.BT22);
}

void to_json(Keyed& j, const Bg2& v) {
  j = Keyed::object();
  immer(j, "BT-23", v.BT23);
  immer(j, "BT-24", v.BT24);
}

void to_json(Keyed& j, const Bg3& v) {
  j = Keyed::object();
  immer(j, "BT-25", v.BT25);
  wahlweise(j, "BT-26", v.BT26);
}

void to_json(Keyed& j, const Bg4& v) {
  j = Keyed::object();
  immer(j, "BT-27", v.BT27);
  wahlweise(j, "BT-28", v.BT28);
  // BT-29 is repeatable and becomes an array of identifier objects, while BT-30 to BT-32 are
  // single objects.
  wahlweise(j, "BT-29", v.BT29);
  wahlweise(j, "BT-30", v.BT30);
  wahlweise(j, "BT-31", v.BT31);
  wahlweise(j, "BT-32", v.BT32);
  wahlweise(j, "BT-33", v.BT33);
  immer(j, "BT-34", v.BT34);
  immer(j, "BG-5", v.BG5);
  immer(j, "BG-6", v.BG6);
}

void to_json(Keyed& j, const Bg5& v) {
  j = Keyed::object();
  wahlweise(j, "BT-35", v.BT35);
  wahlweise(j, "BT-36", v.BT36);
  // The third address line follows the second despite its higher number, so the keys read in
  // address order; the other three address groups do the same with BT-163, BT-164 and BT-165.
  wahlweise(j, "BT-162", v.BT162);
  immer(j, "BT-37", v.BT37);
  immer(j, "BT-38", v.BT38);
  wahlweise(j, "BT-39", v.BT39);
  immer(j, "BT-40", v.BT40);
}

void to_json(Keyed& j, const Bg6& v) {
  j = Keyed::object();
  immer(j, "BT-41", v.BT41);
  immer(j, "BT-42", v.BT42);
  immer(j, "BT-43", v.BT43);
}

void to_json(Keyed& j, const Bg7& v) {
  j = Keyed::object();
  immer(j, "BT-44", v.BT44);
  wahlweise(j, "BT-45", v.BT45);
  wahlweise(j, "BT-46", v.BT46);
  wahlweise(j, "BT-47", v.BT47);
  wahlweise(j, "BT-48", v.BT48);
  immer(j, "BT-49", v.BT49);
  immer(j, "BG-8", v.BG8);
  // The buyer contact may be absent as a whole, unlike the seller contact BG-6, which is always
  // written.
  wahlweise(j, "BG-9", v.BG9);
}

void to_json(Keyed& j, const Bg8& v) {
  j = Keyed::object();
  wahlweise(j, "BT-50", v.BT50);
  wahlweise(j, "BT-51", v.BT51);
  wahlweise(j, "BT-163", v.BT163);
  immer(j, "BT-52", v.BT52);
  immer(j, "BT-53", v.BT53);
  wahlweise(j, "BT-54", v.BT54);
  immer(j, "BT-55", v.BT55);
}

void to_json(Keyed& j, const Bg9& v) {
  // With every key here optional, this start value decides the result for a contact that is
  // present but blank: {} instead of null.
  j = Keyed::object();
  wahlweise(j, "BT-56", v.BT56);
  wahlweise(j, "BT-57", v.BT57);
  wahlweise(j, "BT-58", v.BT58);
}

void to_json(Keyed& j, const Bg10& v) {
  j = Keyed::object();
  immer(j, "BT-59", v.BT59);
  wahlweise(j, "BT-60", v.BT60);
  wahlweise(j, "BT-61", v.BT61);
}

void to_json(Keyed& j, const Bg11& v) {
  j = Keyed::object();
  immer(j, "BT-62", v.BT62);
  immer(j, "BT-63", v.BT63);
  immer(j, "BG-12", v.BG12);
}

void to_json(Keyed& j, const Bg12& v) {
  j = Keyed::object();
  wahlweise(j, "BT-64", v.BT64);
  wahlweise(j, "BT-65", v.BT65);
  wahlweise(j, "BT-164", v.BT164);
  wahlweise(j, "BT-66", v.BT66);
  wahlweise(j, "BT-67", v.BT67);
  wahlweise(j, "BT-68", v.BT68);
  immer(j, "BT-69", v.BT69);
}

void to_json(Keyed& j, const Bg13& v) {
  j = Keyed::object();
  wahlweise(j, "BT-70", v.BT70);
  wahlweise(j, "BT-71", v.BT71);
  wahlweise(j, "BT-72", v.BT72);
  wahlweise(j, "BG-14", v.BG14);
  wahlweise(j, "BG-15", v.BG15);
}

void to_json(Keyed& j, const Bg14& v) {
  j = Keyed::object();
  wahlweise(j, "BT-73", v.BT73);
  wahlweise(j, "BT-74", v.BT74);
}

void to_json(Keyed& j, const Bg15& v) {
  j = Keyed::object();
  wahlweise(j, "BT-75", v.BT75);
  wahlweise(j, "BT-76", v.BT76);
  wahlweise(j, "BT-165", v.BT165);
  immer(j, "BT-77", v.BT77);
  immer(j, "BT-78", v.BT78);
  wahlweise(j, "BT-79", v.BT79);
  immer(j, "BT-80", v.BT80);
}

void to_json(Keyed& j, const Bg16& v) {
  j = Keyed::object();
  immer(j, "BT-81", v.BT81);
  wahlweise(j, "BT-82", v.BT82);
  wahlweise(j, "BT-83", v.BT83);
  // Several credit transfers can be given, so BG-17 is an array even for a single account; BG-18
  // and BG-19 are plain objects.
  wahlweise(j, "BG-17", v.BG17);
  wahlweise(j, "BG-18", v.BG18);
  wahlweise(j, "BG-19", v.BG19);
}

void to_json(Keyed& j, const Bg17& v) {
  j = Keyed::object();
  immer(j, "BT-84", v.BT84);
  wahlweise(j, "BT-85", v.BT85);
  wahlweise(j, "BT-86", v.BT86);
}

void to_json(Keyed& j, const Bg18& v) {
  j = Keyed::object();
  immer(j, "BT-87", v.BT87);
  wahlweise(j, "BT-88", v.BT88);
}

void to_json(Keyed& j, const Bg19& v) {
  j = Keyed::object();
  immer(j, "BT-89", v.BT89);
  immer(j, "BT-90", v.BT90);
  immer(j, "BT-91", v.BT91);
}

void to_json(Keyed& j, const Bg20& v) {
  j = Keyed::object();
  immer(j, "BT-92", v.BT92);
  wahlweise(j, "BT-93", v.BT93);
  wahlweise(j, "BT-94", v.BT94);
  immer(j, "BT-95", v.BT95);
  // A zero rate given as "0" is kept; the key is missing only when no rate was set. In the VAT
  // breakdown the rate BT-119 is always written, as "" if unset.
  wahlweise(j, "BT-96", v.BT96);
  wahlweise(j, "BT-97", v.BT97);
  wahlweise(j, "BT-98", v.BT98);
}

void to_json(Keyed& j, const Bg21& v) {
  j = Keyed::object();
  immer(j, "BT-99", v.BT99);
  wahlweise(j, "BT-100", v.BT100);
  wahlweise(j, "BT-101", v.BT101);
  immer(j, "BT-102", v.BT102);
  wahlweise(j, "BT-103", v.BT103);
  wahlweise(j, "BT-104", v.BT104);
  wahlweise(j, "BT-105", v.BT105);
}

// Four totals are always present: BT-106, BT-109, BT-112 and BT-115. The others appear once they
// hold text, so a paid amount of "0.00" is shown and an unset one is not.
void to_json(Keyed& j, const Bg22& v) {
  j = Keyed::object();
  immer(j, "BT-106", v.BT106);
  wahlweise(j, "BT-107", v.BT107);
  wahlweise(j, "BT-108", v.BT108);
  immer(j, "BT-109", v.BT109);
  wahlweise(j, "BT-110", v.BT110);
  wahlweise(j, "BT-111", v.BT111);
  immer(j, "BT-112", v.BT112);
  wahlweise(j, "BT-113", v.BT113);
  wahlweise(j, "BT-114", v.BT114);
  immer(j, "BT-115", v.BT115);
}

void to_json(Keyed& j, const Bg23& v) {
  j = Keyed::object();
  immer(j, "BT-116", v.BT116);
  immer(j, "BT-117", v.BT117);
  immer(j, "BT-118", v.BT118);
  immer(j, "BT-119", v.BT119);
  wahlweise(j, "BT-120", v.BT120);
  wahlweise(j, "BT-121", v.BT121);
}

void to_json(Keyed& j, const Bg24& v) {
  j = Keyed::object();
  immer(j, "BT-122", v.BT122);
  wahlweise(j, "BT-123", v.BT123);
  wahlweise(j, "BT-124", v.BT124);
  wahlweise(j, "BT-125", v.BT125);
}

void to_json(Keyed& j, const Bg25& v) {
  j = Keyed::object();
  immer(j, "BT-126", v.BT126);
  wahlweise(j, "BT-127", v.BT127);
  wahlweise(j, "BT-128", v.BT128);
  immer(j, "BT-129", v.BT129);
  immer(j, "BT-130", v.BT130);
  immer(j, "BT-131", v.BT131);
  wahlweise(j, "BT-132", v.BT132);
  wahlweise(j, "BT-133", v.BT133);
  // The period is a single object, whereas the allowances BG-27 and charges BG-28 are arrays that
  // vanish when the line has none.
  wahlweise(j, "BG-26", v.BG26);
  wahlweise(j, "BG-27", v.BG27);
  wahlweise(j, "BG-28", v.BG28);
  immer(j, "BG-29", v.BG29);
  immer(j, "BG-30", v.BG30);
  immer(j, "BG-31", v.BG31);
}

void to_json(Keyed& j, const Bg26& v) {
  j = Keyed::object();
  wahlweise(j, "BT-134", v.BT134);
  wahlweise(j, "BT-135", v.BT135);
}

void to_json(Keyed& j, const Bg27& v) {
  j = Keyed::object();
  immer(j, "BT-136", v.BT136);
  wahlweise(j, "BT-137", v.BT137);
  wahlweise(j, "BT-138", v.BT138);
  wahlweise(j, "BT-139", v.BT139);
  wahlweise(j, "BT-140", v.BT140);
}

void to_json(Keyed& j, const Bg28& v) {
  j = Keyed::object();
  immer(j, "BT-141", v.BT141);
  wahlweise(j, "BT-142", v.BT142);
  wahlweise(j, "BT-143", v.BT143);
  wahlweise(j, "BT-144", v.BT144);
  wahlweise(j, "BT-145", v.BT145);
}

void to_json(Keyed& j, const Bg29& v) {
  j = Keyed::object();
  immer(j, "BT-146", v.BT146);
  wahlweise(j, "BT-147", v.BT147);
  wahlweise(j, "BT-148", v.BT148);
  wahlweise(j, "BT-149", v.BT149);
  wahlweise(j, "BT-150", v.BT150);
}

void to_json(Keyed& j, const Bg30& v) {
  j = Keyed::object();
  immer(j, "BT-151", v.BT151);
  wahlweise(j, "BT-152", v.BT152);
}

void to_json(Keyed& j, const Bg31& v) {
  j = Keyed::object();
  immer(j, "BT-153", v.BT153);
  wahlweise(j, "BT-154", v.BT154);
  wahlweise(j, "BT-155", v.BT155);
  wahlweise(j, "BT-156", v.BT156);
  wahlweise(j, "BT-157", v.BT157);
  // Classifications are repeatable and give an array; the three item identifiers before them are
  // single objects.
  wahlweise(j, "BT-158", v.BT158);
  wahlweise(j, "BT-159", v.BT159);
  wahlweise(j, "BG-32", v.BG32);
}

void to_json(Keyed& j, const Bg32& v) {
  j = Keyed::object();
  immer(j, "BT-160", v.BT160);
  immer(j, "BT-161", v.BT161);
}

void to_json(Keyed& j, const Invoice& v) {
  j = Keyed::object();
  // The only key that is not a BT or BG number; being written first, it leads the output.
  immer(j, "_meta", v.Meta);
  immer(j, "BT-1", v.BT1);
  immer(j, "BT-2", v.BT2);
  immer(j, "BT-3", v.BT3);
  immer(j, "BT-5", v.BT5);
  wahlweise(j, "BT-6", v.BT6);
  wahlweise(j, "BT-7", v.BT7);
  wahlweise(j, "BT-8", v.BT8);
  wahlweise(j, "BT-9", v.BT9);
  immer(j, "BT-10", v.BT10);
  wahlweise(j, "BT-11", v.BT11);
  wahlweise(j, "BT-12", v.BT12);
  wahlweise(j, "BT-13", v.BT13);
  wahlweise(j, "BT-14", v.BT14);
  wahlweise(j, "BT-15", v.BT15);
  wahlweise(j, "BT-16", v.BT16);
  wahlweise(j, "BT-17", v.BT17);
  wahlweise(j, "BT-18", v.BT18);
  wahlweise(j, "BT-19", v.BT19);
  wahlweise(j, "BT-20", v.BT20);
  wahlweise(j, "BG-1", v.BG1);
  immer(j, "BG-2", v.BG2);
  wahlweise(j, "BG-3", v.BG3);
  immer(j, "BG-4", v.BG4);
  immer(j, "BG-7", v.BG7);
  wahlweise(j, "BG-10", v.BG10);
  wahlweise(j, "BG-11", v.BG11);
  wahlweise(j, "BG-13", v.BG13);
  immer(j, "BG-16", v.BG16);
  wahlweise(j, "BG-20", v.BG20);
  wahlweise(j, "BG-21", v.BG21);
  immer(j, "BG-22", v.BG22);
  // Unlike the other repeatable groups, BG-23 keeps its key when empty and shows []. Both branches
  // are Keyed so that the conditional has one type. The parentheses matter: with braces, nlohmann
  // may take the vector as a single list element and nest the array.
  j["BG-23"] = v.BG23.empty() ? Keyed::array() : Keyed(v.BG23);
  wahlweise(j, "BG-24", v.BG24);
  // Handled like BG-23: an invoice without lines shows "BG-25": [] rather than dropping the key.
  j["BG-25"] = v.BG25.empty() ? Keyed::array() : Keyed(v.BG25);
}

}  // namespace zelto::en16931

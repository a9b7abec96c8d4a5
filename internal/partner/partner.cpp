/*
 * Business partners are held here as database rows with a list of references beside them, and they
 * are created, changed, searched and merged. Anlegen and Aendern share one path: normalisieren
 * brings the input into its stored form, pruefen collects messages per field, and one transaction
 * then assigns numbers, writes row and references and adds a log entry before the result is read
 * back. Input that breaks a rule comes back as a result with messages, while technical failures
 * come back as errors. Changes and merges need the version the caller last read, and a stale one
 * is refused.
 */
#include "internal/partner/partner.h"

#include <re2/re2.h>
#include <utf8proc.h>

#include <algorithm>
#include <set>

#include "internal/basis/format.h"
#include "internal/basis/utf8.h"
#include "internal/protokoll/protokoll.h"
#include "internal/rechnung/kennungen.h"
#include "internal/rechnung/text.h"

namespace zelto::partner {

namespace {

namespace rtext = rechnung::text;

// The patterns, compiled once.
struct Muster {
  // Accepts capitals only, so it relies on normalisieren having run first: " de " has become "DE"
  // by then.
  RE2 land{"^[A-Z]{2}$"};
  // Two letters and 2 to 12 further characters, so 4 to 14 in total; "+" and "*" may occur after
  // the country code. German numbers must also pass ustIdDE.
  RE2 ustId{"^[A-Z]{2}[A-Z0-9+*]{2,12}$"};
  RE2 ustIdDE{"^DE[0-9]{9}$"};
  // The middle group is optional: 04011000-1234512345-06 passes, and so does 99-12. Only the shape
  // is tested; the two closing digits are not recomputed.
  RE2 leitweg{"^[0-9]{2,12}(-[A-Za-z0-9]{1,30})?-[0-9]{2}$"};
};
// The static local is built on the first call, exactly once even with several threads, and
// matching against a const RE2 may run concurrently.
const Muster& muster() {
  static const Muster m;
  return m;
}

// The closed list that pruefen tests against. The comparison is exact, and normalisieren leaves
// the kind as it came, so upper case or a stray blank makes it unknown.
const std::set<std::string, std::less<>>& referenzArten() {
  static const std::set<std::string, std::less<>> arten{"unsere_kundennr", "unsere_lieferantennr", "sonstige"};
  return arten;
}

// One code point at s[i]: its value (-1 for an invalid byte) and its length.
std::pair<utf8proc_int32_t, size_t> zeichen(std::string_view s, size_t i) {
  utf8proc_int32_t c = -1;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  // utf8proc_iterate returns a negative code for malformed input. Reporting length 1 instead lets
  // the loops of the callers step over the byte; with 0 they would never end.
  if (n <= 0) return {-1, 1};
  return {c, static_cast<size_t>(n)};
}

// Asks about whole code points rather than bytes, so the continuation bytes of a letter such as
// "ü" are never tested on their own. Invalid bytes do not count as white space.
bool haeltLeerraum(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto [c, n] = zeichen(s, i);
    if (c >= 0 && IstLeerraum(c)) return true;
    i += n;
  }
  return false;
}

// The words of a search text: split at white space.
std::vector<std::string> woerter(std::string_view s) {
  std::vector<std::string> aus;
  std::string wort;
  for (size_t i = 0; i < s.size();) {
    auto [c, n] = zeichen(s, i);
    if (c >= 0 && IstLeerraum(c)) {
      // Runs of white space and leading blanks yield no empty words. The clear after the move is
      // needed because a moved-from string has an unspecified content.
      if (!wort.empty()) aus.push_back(std::move(wort));
      wort.clear();
    } else {
      // Copies the original bytes, so an invalid byte remains part of its word.
      wort.append(s.substr(i, n));
    }
    i += n;
  }
  // The last word has no white space after it to trigger the push in the loop.
  if (!wort.empty()) aus.push_back(std::move(wort));
  return aus;
}

// A name: trimmed, and inside every run of blanks, tabs, line breaks or form
// feeds becomes one blank (so that the same name typed twice compares equal).
std::string nameNormal(std::string_view s) {
  std::string_view t = rtext::Trimmen(s);
  std::string aus;
  aus.reserve(t.size());
  bool lauf = false;
  for (char c : t) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      lauf = true;
      continue;
    }
    // The blank is written only once the next character arrives, so "A \t\n B" becomes "A B". A
    // leading run would produce a blank in front, which is why the text is trimmed first.
    if (lauf) aus += ' ';
    lauf = false;
    aus += c;
  }
  return aus;
}

// Makes a string of its own, so that normalisieren can assign the result to the very field it was
// cut from.
std::string getrimmt(std::string_view s) { return std::string(rtext::Trimmen(s)); }

const JsonFelder felder("partner");

// The columns every read of a partner selects, in this order.
constexpr std::string_view PartnerSpalten =
    "id, name, ist_debitor, ist_kreditor, debitor_nr, kreditor_nr, strasse, plz, ort, land, ansprechpartner, "
    "email, telefon, ust_id, w_idnr, steuernummer, leitweg_id, notiz, herkunft, bestaetigt, angelegt, geaendert, "
    "version, zusammengefuehrt_in";

// Reads by position, so the indices must follow PartnerSpalten: a column inserted in the middle
// shifts the ones behind it. References are not part of the row and stay empty until the caller
// loads them. A NULL in the last column gives 0, which the rest of the code takes as "not merged".
Partner scan(const store::Zeile& z) {
  Partner p;
  p.ID = z.Ganz(0);
  p.Name = z.Text(1);
  p.IstDebitor = z.Ganz(2) != 0;
  p.IstKreditor = z.Ganz(3) != 0;
  p.DebitorNr = z.Ganz(4);  // NULL reads as 0
  p.KreditorNr = z.Ganz(5);
  p.Strasse = z.Text(6);
  p.PLZ = z.Text(7);
  p.Ort = z.Text(8);
  p.Land = z.Text(9);
  p.Ansprechpartner = z.Text(10);
  p.Email = z.Text(11);
  p.Telefon = z.Text(12);
  p.UStID = z.Text(13);
  p.WIdNr = z.Text(14);
  p.Steuernummer = z.Text(15);
  p.LeitwegID = z.Text(16);
  p.Notiz = z.Text(17);
  p.Herkunft = z.Text(18);
  p.Bestaetigt = z.Ganz(19) != 0;
  p.Angelegt = z.Text(20);
  p.Geaendert = z.Text(21);
  p.Version = z.Ganz(22);
  p.ZusammengefuehrtIn = z.Ganz(23);
  return p;
}

// The counterpart of scan: 0 means "no number" in memory and NULL in the table. SQLite lets many
// NULLs stand in a unique column, whereas a stored 0 would collide with the second partner lacking
// a number.
store::Wert nummer(int64_t n) { return n == 0 ? store::Wert{} : store::Wert{n}; }

// Writes through the caller's tx, so that the entry belongs to the same transaction as the change
// it describes. Callers give up before Commit when it fails, so no change is committed without its
// entry.
Ergebnis<> audit(store::Abfrager& tx, const std::string& zeit, std::string aktion, int64_t id,
                 JsonSortiert details) {
  protokoll::Eintrag e;
  e.Zeit = zeit;
  e.Aktion = std::move(aktion);
  e.Objekt = "partner";
  e.ObjektID = id;
  e.Ergebnis = "ok";
  e.Details = std::move(details);
  // The parameter zeit does not hide the namespace here, because a name before "::" is looked up
  // among namespaces and types only.
  auto r = protokoll::Schreiben(tx, zeit::Jetzt(), std::move(e));
  if (!r) return Fehlschlag(r.error());
  return {};
}

// The text a search word must occur in (street, telephone, tax number,
// Leitweg-ID, W-IdNr. and note are not searched).
std::string suchtext(const Partner& p) {
  // A missing number gives empty text, so that a search for "0" does not hit partners without one.
  auto nr = [](int64_t n) { return n == 0 ? std::string() : std::to_string(n); };
  std::string s = p.Name + " " + nr(p.DebitorNr) + " " + nr(p.KreditorNr) + " " + p.PLZ + " " + p.Ort + " " +
                  p.UStID + " " + p.Ansprechpartner + " " + p.Email + " " + refsText(p.Referenzen);
  // Suchen lowers the search words with the same function. The blanks between the fields keep a
  // word, which holds no blank itself, from matching across the end of one field and the start of
  // the next.
  return Klein(s);
}

}  // namespace

// ------------------------------------------------------------ records

std::string Pruefungsfehler::Text() const {
  // Joins the messages into one line for callers that can only hand on a plain error, as the merge
  // and RolleErgaenzen do. No messages give an empty text.
  std::string s;
  for (const auto& [schluessel, meldung] : Felder) {
    if (!s.empty()) s += ' ';
    s += meldung;
  }
  return s;
}

Json ZuJson(const Referenz& r) { return Json{{"art", r.Art}, {"wert", r.Wert}}; }

namespace {
// Shared by input data and stored partners so that both carry the same keys.
void datenJson(Json& j, const Daten& d, bool mitReferenzen) {
  j["name"] = d.Name;
  j["istDebitor"] = d.IstDebitor;
  j["istKreditor"] = d.IstKreditor;
  j["debitorNr"] = d.DebitorNr;
  j["kreditorNr"] = d.KreditorNr;
  j["strasse"] = d.Strasse;
  j["plz"] = d.PLZ;
  j["ort"] = d.Ort;
  j["land"] = d.Land;
  j["ansprechpartner"] = d.Ansprechpartner;
  j["email"] = d.Email;
  j["telefon"] = d.Telefon;
  j["ustId"] = d.UStID;
  j["wIdNr"] = d.WIdNr;
  j["steuernummer"] = d.Steuernummer;
  j["leitwegId"] = d.LeitwegID;
  j["notiz"] = d.Notiz;
  // null says the references were not loaded, an empty list says there are none. A reader that
  // treats both alike could take a partner from an unfiltered list for one without references.
  if (!mitReferenzen) {
    j["referenzen"] = nullptr;
    return;
  }
  Json refs = Json::array();
  for (const auto& r : d.Referenzen) refs.push_back(ZuJson(r));
  j["referenzen"] = std::move(refs);
}
}  // namespace

Json ZuJson(const Daten& d) {
  Json j = Json::object();
  datenJson(j, d, true);
  return j;
}

Json ZuJson(const Partner& p) {
  Json j = Json::object();
  j["id"] = p.ID;
  datenJson(j, p, p.ReferenzenGeladen);
  j["herkunft"] = p.Herkunft;
  j["bestaetigt"] = p.Bestaetigt;
  j["angelegt"] = p.Angelegt;
  j["geaendert"] = p.Geaendert;
  j["version"] = p.Version;
  // The key is left out for a partner that was not merged, rather than written as 0.
  if (p.ZusammengefuehrtIn != 0) j["zusammengefuehrtIn"] = p.ZusammengefuehrtIn;
  return j;
}

Json ZuJson(const Zusammenfuehrung& z) {
  return Json{{"ziel", ZuJson(z.Ziel)}, {"quelle", ZuJson(z.Quelle)}, {"vorgaenge", z.Vorgaenge}};
}

Json ZuJson(const Speicherergebnis& s) {
  // Keys appear only when there is something to say: a stored partner, messages per field or a
  // general message.
  Json j = Json::object();
  if (s.partner) j["partner"] = ZuJson(*s.partner);
  if (!s.Felder.empty()) {
    Json f = Json::object();
    for (const auto& [k, m] : s.Felder) f[k] = m;
    j["felder"] = std::move(f);
  }
  if (!s.Meldung.empty()) j["meldung"] = s.Meldung;
  return j;
}

Ergebnis<Daten> DatenAusJson(const Json& j) {
  if (!j.is_object()) return Fehlschlag(Fehler("partner: die Partnerdaten müssen ein Objekt sein"));
  Daten d;
  const auto& f = felder;
  // The calls in the braces run from left to right and all of them finish before the loop starts.
  // If several fields have the wrong type, the first in this order is the one reported.
  for (auto r : {f.Text(j, "name", d.Name), f.Wahr(j, "istDebitor", d.IstDebitor), f.Wahr(j, "istKreditor", d.IstKreditor),
                 f.Ganz(j, "debitorNr", d.DebitorNr), f.Ganz(j, "kreditorNr", d.KreditorNr),
                 f.Text(j, "strasse", d.Strasse), f.Text(j, "plz", d.PLZ), f.Text(j, "ort", d.Ort),
                 f.Text(j, "land", d.Land), f.Text(j, "ansprechpartner", d.Ansprechpartner),
                 f.Text(j, "email", d.Email), f.Text(j, "telefon", d.Telefon), f.Text(j, "ustId", d.UStID),
                 f.Text(j, "wIdNr", d.WIdNr), f.Text(j, "steuernummer", d.Steuernummer),
                 f.Text(j, "leitwegId", d.LeitwegID), f.Text(j, "notiz", d.Notiz)}) {
    if (!r) return Fehlschlag(r.error());
  }
  // If Feld finds nothing, the list stays empty. For Aendern that is a real value: it replaces the
  // stored references with none.
  if (const Json* refs = JsonFelder::Feld(j, "referenzen")) {
    if (!refs->is_array()) return Fehlschlag(felder.TypFehler("referenzen", "eine Liste"));
    for (const auto& e : *refs) {
      if (!e.is_object()) return Fehlschlag(felder.TypFehler("referenzen", "eine Liste von Objekten"));
      Referenz r;
      if (auto a = felder.Text(e, "art", r.Art); !a) return Fehlschlag(a.error());
      if (auto w = felder.Text(e, "wert", r.Wert); !w) return Fehlschlag(w.error());
      d.Referenzen.push_back(std::move(r));
    }
  }
  return d;
}

// ------------------------------------------------------------ rules

std::string Klein(std::string_view s) { return rtext::Klein(s); }

// Must run before pruefen, whose patterns expect capitals and no blanks, and before unterschiede,
// so that a mere extra blank does not count as a change.
Daten normalisieren(Daten d) {
  d.Name = nameNormal(d.Name);
  for (std::string* t : {&d.Strasse, &d.PLZ, &d.Ort, &d.Ansprechpartner, &d.Email, &d.Telefon, &d.Steuernummer,
                         &d.Notiz})
    *t = getrimmt(*t);
  d.Land = rtext::Gross(rtext::Trimmen(d.Land));
  // An empty country becomes DE before the check, so pruefen rejects only countries that were
  // typed wrongly, not ones left out.
  if (d.Land.empty()) d.Land = "DE";
  d.UStID = rtext::Gross(rtext::OhneLeerraum(d.UStID));
  d.WIdNr = rechnung::WIdNrNormal(d.WIdNr);
  d.LeitwegID = rtext::OhneLeerraum(d.LeitwegID);
  // Rebuilds the list in its old order. Values are trimmed before they are compared, so of two
  // references that differ only in outer blanks the first stays; ones with an empty value vanish.
  std::vector<Referenz> refs;
  for (auto& r : d.Referenzen) {
    r.Wert = getrimmt(r.Wert);
    if (r.Wert.empty()) continue;
    if (std::find(refs.begin(), refs.end(), r) != refs.end()) continue;
    refs.push_back(std::move(r));
  }
  d.Referenzen = std::move(refs);
  return d;
}

// Works on the data alone and never asks the database, so a number already taken passes here and
// is caught later through eindeutigkeit. The checks do not stop at the first fault; there is at
// most one message per key. A number of 0 is no fault, because nummernVergeben fills it in later.
Pruefungsfehler pruefen(const Daten& d) {
  const Muster& m = muster();
  Pruefungsfehler p;
  if (d.Name.empty()) p.Felder["name"] = "Bitte einen Namen angeben.";
  if (!d.IstDebitor && !d.IstKreditor) p.Felder["rolle"] = "Bitte mindestens eine Rolle wählen: Debitor oder Kreditor.";
  if (d.DebitorNr != 0 && (d.DebitorNr < DebitorVon || d.DebitorNr > DebitorBis))
    p.Felder["debitorNr"] = Format("Debitorennummern liegen zwischen %d und %d.", DebitorVon, DebitorBis);
  if (d.KreditorNr != 0 && (d.KreditorNr < KreditorVon || d.KreditorNr > KreditorBis))
    p.Felder["kreditorNr"] = Format("Kreditorennummern liegen zwischen %d und %d.", KreditorVon, KreditorBis);
  // The form is all that is tested, so "XX" passes as well.
  if (!RE2::FullMatch(d.Land, m.land)) p.Felder["land"] = "Land bitte als zweistelligen Ländercode angeben, z. B. DE.";
  if (!d.Email.empty() && (d.Email.find('@') == std::string::npos || haeltLeerraum(d.Email)))
    p.Felder["email"] = "Die E-Mail-Adresse ist nicht gültig.";
  // Two stages: "ATU12345678" needs only the general form, while "DE12345" passes that and then
  // fails because nine digits must follow DE.
  if (!d.UStID.empty()) {
    if (!RE2::FullMatch(d.UStID, m.ustId))
      p.Felder["ustId"] = "Die USt-IdNr. beginnt mit dem Ländercode, z. B. DE123456789.";
    else if (d.UStID.starts_with("DE") && !RE2::FullMatch(d.UStID, m.ustIdDE))
      p.Felder["ustId"] = "Eine deutsche USt-IdNr. hat nach „DE“ genau 9 Ziffern.";
  }
  if (!d.WIdNr.empty() && !rechnung::WIdNrGueltig(d.WIdNr))
    p.Felder["wIdNr"] =
        "Die W-IdNr. hat die Form DE + 9 Ziffern + Bindestrich + 5-stelliges Unterscheidungsmerkmal, z. B. "
        "DE123456789-00001.";
  if (!d.LeitwegID.empty() && !RE2::FullMatch(d.LeitwegID, m.leitweg))
    p.Felder["leitwegId"] =
        "Die Leitweg-ID hat die Form Grobadressierung-Feinadressierung-Prüfziffer, z. B. 04011000-1234512345-06.";
  // One unknown kind is enough, since the field has room for a single message.
  for (const auto& r : d.Referenzen) {
    if (!referenzArten().contains(r.Art)) {
      p.Felder["referenzen"] = "Unbekannte Art einer Referenz.";
      break;
    }
  }
  return p;
}

// Turns a database error into a message for the form. For a text like "UNIQUE constraint failed:
// partner.debitor_nr" the field is named; for other errors the result stays empty, and callers
// must then pass on the original error.
Pruefungsfehler eindeutigkeit(const Fehler& f) {
  Pruefungsfehler p;
  // SQLite names the column of a failed unique constraint with its table.
  if (f.Text().find("partner.debitor_nr") != std::string::npos)
    p.Felder["debitorNr"] = "Diese Debitorennummer ist bereits vergeben.";
  else if (f.Text().find("partner.kreditor_nr") != std::string::npos)
    p.Felder["kreditorNr"] = "Diese Kreditorennummer ist bereits vergeben.";
  return p;
}

// Serves both the search text and the comparison in unterschiede. The order goes into the text, so
// the same values in another order count as a change.
std::string refsText(const std::vector<Referenz>& refs) {
  std::string s;
  for (const auto& r : refs) s += r.Wert + " ";
  return s;
}

// Holds only fields that differ, each with its old and new value: moving from Ulm to Bonn gives an
// "ort" with "vorher" Ulm and "nachher" Bonn. Aendern takes an empty object as "nothing to save",
// so a new field of Daten must be added here too, or a change to it alone would not be stored.
JsonSortiert unterschiede(const Daten& alt, const Daten& neu) {
  JsonSortiert m = JsonSortiert::object();
  auto vergleiche = [&](const char* k, const auto& a, const auto& b) {
    if (a != b) m[k] = JsonSortiert{{"vorher", a}, {"nachher", b}};
  };
  vergleiche("name", alt.Name, neu.Name);
  vergleiche("istDebitor", alt.IstDebitor, neu.IstDebitor);
  vergleiche("istKreditor", alt.IstKreditor, neu.IstKreditor);
  vergleiche("debitorNr", alt.DebitorNr, neu.DebitorNr);
  vergleiche("kreditorNr", alt.KreditorNr, neu.KreditorNr);
  vergleiche("strasse", alt.Strasse, neu.Strasse);
  vergleiche("plz", alt.PLZ, neu.PLZ);
  vergleiche("ort", alt.Ort, neu.Ort);
  vergleiche("land", alt.Land, neu.Land);
  vergleiche("ansprechpartner", alt.Ansprechpartner, neu.Ansprechpartner);
  vergleiche("email", alt.Email, neu.Email);
  vergleiche("telefon", alt.Telefon, neu.Telefon);
  vergleiche("ustId", alt.UStID, neu.UStID);
  vergleiche("steuernummer", alt.Steuernummer, neu.Steuernummer);
  vergleiche("wIdNr", alt.WIdNr, neu.WIdNr);
  vergleiche("leitwegId", alt.LeitwegID, neu.LeitwegID);
  vergleiche("notiz", alt.Notiz, neu.Notiz);
  // Kinds of references are not compared: only their values count.
  vergleiche("referenzen", refsText(alt.Referenzen), refsText(neu.Referenzen));
  return m;
}

// ------------------------------------------------------------ service

std::string Dienst::zeit() const { return zeit::RFC3339(Jetzt ? Jetzt() : zeit::Jetzt()); }

// Takes the connection or a running transaction, so that writers read within the transaction they
// write in. Merged partners are returned as well; callers that must not touch them check
// ZusammengefuehrtIn themselves.
Ergebnis<Partner> Dienst::laden(store::Abfrager& a, int64_t id) const {
  auto z = a.QueryRow(Format("SELECT %s FROM partner WHERE id = ?", PartnerSpalten), id);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag(ErrNichtGefunden);
  Partner p = scan(**z);
  auto refs = referenzenLaden(a, id);
  if (!refs) return Fehlschlag(refs.error());
  p.Referenzen = std::move(*refs);
  return p;
}

Ergebnis<Partner> Dienst::Laden(int64_t id) const {
  if (!DB) return Fehlschlag(Fehler("partner: Dienst nicht eingerichtet"));
  return laden(*DB, id);
}

// The order by id gives the references back as they were inserted. Without it unterschiede could
// see a change where there is none, as refsText depends on the order.
Ergebnis<std::vector<Referenz>> Dienst::referenzenLaden(store::Abfrager& a, int64_t id) const {
  auto zeilen = a.Query("SELECT art, wert FROM partner_referenz WHERE partner_id = ? ORDER BY id", id);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Referenz> refs;
  refs.reserve(zeilen->size());
  for (const auto& z : *zeilen) refs.push_back({z.Text(0), z.Text(1)});
  return refs;
}

// Only adds rows. A caller that replaces references deletes the old ones first, and a failure
// halfway is covered by leaving the caller's transaction uncommitted.
Ergebnis<> Dienst::referenzenSchreiben(store::Abfrager& tx, int64_t id, const std::vector<Referenz>& refs,
                                       std::string_view herkunft, const std::string& zeit) const {
  for (const auto& r : refs) {
    auto e = tx.Exec("INSERT INTO partner_referenz (partner_id, art, wert, herkunft, angelegt) VALUES (?, ?, ?, ?, ?)",
                     id, r.Art, r.Wert, herkunft, zeit);
    if (!e) return Fehlschlag(e.error());
  }
  return {};
}

// Returns the lowest unheld number from the counter up to and including bis, and moves the counter
// behind it. It must share the transaction with the row that receives the number, so that an
// abandoned save does not use one up.
Ergebnis<int64_t> Dienst::naechsteFreie(store::Abfrager& tx, std::string_view art, std::string_view spalte) const {
  // The column is one of two fixed names, never text from outside.
  if (spalte != "debitor_nr" && spalte != "kreditor_nr")
    return Fehlschlag(Fehlerf("partner: unbekannte Nummernspalte %q", spalte));
  auto kreis = tx.QueryRow("SELECT naechste, bis FROM nummernkreis WHERE art = ?", art);
  if (!kreis) return Fehlschlag(kreis.error());
  if (!*kreis) return Fehlschlag(Fehlerf("partner: Nummernkreis %q nicht gefunden", art));
  int64_t naechste = (*kreis)->Ganz(0), bis = (*kreis)->Ganz(1);
  // The numbers held at or after the counter (merged partners included), in
  // one read instead of one question per number.
  auto belegt = tx.Query(Format("SELECT %s FROM partner WHERE %s BETWEEN ? AND ? ORDER BY %s", spalte, spalte, spalte),
                         naechste, bis);
  if (!belegt) return Fehlschlag(belegt.error());
  // Walks the sorted held numbers and the candidates side by side. With the counter at 5 and 5, 6
  // and 8 held, 5 and 6 are skipped, 7 is returned and the counter becomes 8; the next call skips
  // 8 and returns 9.
  size_t i = 0;
  for (int64_t n = naechste; n <= bis; ++n) {
    while (i < belegt->size() && (*belegt)[i].Ganz(0) < n) ++i;
    if (i < belegt->size() && (*belegt)[i].Ganz(0) == n) continue;
    auto u = tx.Exec("UPDATE nummernkreis SET naechste = ? WHERE art = ?", n + 1, art);
    if (!u) return Fehlschlag(u.error());
    return n;
  }
  // Reached when every number up to bis is held, or when the counter already lies beyond bis. The
  // counter is left as it was.
  return Fehlschlag(Fehlerf("%w (%s)", ErrNummernkreisAusgeschoepft, art));
}

// Draws a number only for a role that is set and has none. A typed number is kept and does not
// move the counter; naechsteFreie steps over it when it gets there.
Ergebnis<> Dienst::nummernVergeben(store::Abfrager& tx, Daten& d) const {
  if (d.IstDebitor && d.DebitorNr == 0) {
    auto n = naechsteFreie(tx, "debitor", "debitor_nr");
    if (!n) return Fehlschlag(n.error());
    d.DebitorNr = *n;
  }
  if (d.IstKreditor && d.KreditorNr == 0) {
    auto n = naechsteFreie(tx, "kreditor", "kreditor_nr");
    if (!n) return Fehlschlag(n.error());
    d.KreditorNr = *n;
  }
  return {};
}

Ergebnis<Gespeichert> Dienst::Anlegen(Daten d, std::string_view herkunftText) const {
  d = normalisieren(std::move(d));
  Gespeichert g;
  g.Pruefung = pruefen(d);
  // Rule violations are a normal result for the form, so they are returned with their messages and
  // before a transaction is opened.
  if (!g.Ok()) return g;
  if (!DB) return Fehlschlag(Fehler("partner: Dienst nicht eingerichtet"));
  // Any text other than "import" is stored as "manuell", so the column takes only these two values
  // from here.
  std::string herkunft = herkunftText == "import" ? "import" : "manuell";
  std::string jetzt = zeit();

  // From number to log entry everything shares this transaction, and no early return below reaches
  // Commit.
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  if (auto n = nummernVergeben(**tx, d); !n) return Fehlschlag(n.error());
  // Version starts at 1. Only manually entered partners begin as confirmed; an imported one is
  // confirmed by the first change that Aendern saves.
  auto neu = (*tx)->Exec(
      "INSERT INTO partner (name, ist_debitor, ist_kreditor, debitor_nr, kreditor_nr, strasse, plz, ort, land, "
      "ansprechpartner, email, telefon, ust_id, w_idnr, steuernummer, leitweg_id, notiz, herkunft, bestaetigt, "
      "angelegt, geaendert, version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
      d.Name, d.IstDebitor, d.IstKreditor, nummer(d.DebitorNr), nummer(d.KreditorNr), d.Strasse, d.PLZ, d.Ort, d.Land,
      d.Ansprechpartner, d.Email, d.Telefon, d.UStID, d.WIdNr, d.Steuernummer, d.LeitwegID, d.Notiz, herkunft,
      herkunft == "manuell", jetzt, jetzt);
  // A typed number that another partner holds is the user's to correct, so it becomes a field
  // message. Anything else stays a technical error.
  if (!neu) {
    g.Pruefung = eindeutigkeit(neu.error());
    if (!g.Ok()) return g;
    return Fehlschlag(neu.error());
  }
  int64_t id = neu->letzteId;
  if (auto r = referenzenSchreiben(**tx, id, d.Referenzen, herkunft, jetzt); !r) return Fehlschlag(r.error());
  if (auto a = audit(**tx, jetzt, "partner_angelegt", id,
                     {{"name", d.Name}, {"debitorNr", d.DebitorNr}, {"kreditorNr", d.KreditorNr},
                      {"herkunft", herkunft}});
      !a)
    return Fehlschlag(a.error());
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  // Read back after the commit, so the caller gets the id, times and version as stored. An error
  // from here on no longer undoes the creation.
  auto p = Laden(id);
  if (!p) return Fehlschlag(p.error());
  g.partner = std::move(*p);
  return g;
}

Ergebnis<Gespeichert> Dienst::Aendern(int64_t id, int64_t version, Daten d) const {
  d = normalisieren(std::move(d));
  Gespeichert g;
  g.Pruefung = pruefen(d);
  if (!g.Ok()) return g;
  if (!DB) return Fehlschlag(Fehler("partner: Dienst nicht eingerichtet"));

  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  // Read inside the transaction, since the checks, the kept numbers and the comparison below all
  // build on this state.
  auto alt = laden(**tx, id);
  if (!alt) return Fehlschlag(alt.error());
  // Keeps a stale form from overwriting newer data: if it was opened at version 3 and someone has
  // saved since, the row is at 4 and the call ends here.
  if (alt->Version != version) return Fehlschlag(ErrVersion);
  if (alt->ZusammengefuehrtIn != 0) return Fehlschlag(ErrZusammengefuehrt);
  // A stored number stays with its partner: a typed one counts only where
  // the partner has none yet.
  if (alt->DebitorNr != 0) d.DebitorNr = alt->DebitorNr;
  // Has to come before nummernVergeben, which would otherwise draw a new number whenever the input
  // leaves the field at 0. The number also stays when its role is taken away, ready for a later
  // return.
  if (alt->KreditorNr != 0) d.KreditorNr = alt->KreditorNr;
  if (auto n = nummernVergeben(**tx, d); !n) return Fehlschlag(n.error());

  // Compared only after normalising and numbering, so a number just drawn counts as a change and
  // is saved. The early exit below therefore never discards one.
  JsonSortiert aenderungen = unterschiede(static_cast<const Daten&>(*alt), d);
  if (aenderungen.empty()) {
    (*tx)->Rollback();
    g.partner = std::move(*alt);
    return g;
  }
  std::string jetzt = zeit();
  // The version in the condition repeats the check from above within the write itself, and the
  // increment makes copies read earlier stale.
  auto u = (*tx)->Exec(
      "UPDATE partner SET name = ?, ist_debitor = ?, ist_kreditor = ?, debitor_nr = ?, kreditor_nr = ?, strasse = ?, "
      "plz = ?, ort = ?, land = ?, ansprechpartner = ?, email = ?, telefon = ?, ust_id = ?, w_idnr = ?, "
      "steuernummer = ?, leitweg_id = ?, notiz = ?, bestaetigt = 1, geaendert = ?, version = version + 1 "
      "WHERE id = ? AND version = ?",
      d.Name, d.IstDebitor, d.IstKreditor, nummer(d.DebitorNr), nummer(d.KreditorNr), d.Strasse, d.PLZ, d.Ort, d.Land,
      d.Ansprechpartner, d.Email, d.Telefon, d.UStID, d.WIdNr, d.Steuernummer, d.LeitwegID, d.Notiz, jetzt, id,
      version);
  if (!u) {
    g.Pruefung = eindeutigkeit(u.error());
    if (!g.Ok()) return g;
    return Fehlschlag(u.error());
  }
  // No row matched, so id and version no longer belong together; this is reported like any stale
  // version.
  if (u->geaendert != 1) return Fehlschlag(ErrVersion);
  // References are replaced as a whole, not matched one by one, so even unchanged ones get new
  // rows, the current time and "manuell" as their origin.
  if (auto del = (*tx)->Exec("DELETE FROM partner_referenz WHERE partner_id = ?", id); !del)
    return Fehlschlag(del.error());
  if (auto r = referenzenSchreiben(**tx, id, d.Referenzen, "manuell", jetzt); !r) return Fehlschlag(r.error());
  if (auto a = audit(**tx, jetzt, "partner_geaendert", id, {{"aenderungen", std::move(aenderungen)}}); !a)
    return Fehlschlag(a.error());
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());
  auto p = Laden(id);
  if (!p) return Fehlschlag(p.error());
  g.partner = std::move(*p);
  return g;
}

// Every word must occur somewhere in the partner's search text, in any order and also inside a
// longer word: "ulm mei" finds Meier in Ulm. Without words all unmerged partners of the role are
// returned.
Ergebnis<std::vector<Partner>> Dienst::Suchen(std::string_view suche, std::string_view rolle) const {
  if (!DB) return Fehlschlag(Fehler("partner: Dienst nicht eingerichtet"));
  // The whole table is read (and its result closed) before any reference is.
  auto zeilen = DB->Query(Format("SELECT %s FROM partner ORDER BY id", PartnerSpalten));
  if (!zeilen) return Fehlschlag(zeilen.error());
  auto worte = woerter(Klein(suche));
  std::vector<std::pair<std::string, Partner>> treffer;
  for (const auto& z : *zeilen) {
    Partner p = scan(z);
    if (p.ZusammengefuehrtIn != 0) continue;
    // Only these two values filter; any other text, the empty one included, lets both roles
    // through.
    if (rolle == "debitor" && !p.IstDebitor) continue;
    if (rolle == "kreditor" && !p.IstKreditor) continue;
    if (worte.empty()) {
      // Without words the references are not needed, which saves a query per partner. The flag
      // makes ZuJson write null instead of an empty list.
      p.ReferenzenGeladen = false;
    } else {
      // Costs one query per partner, so merged ones and those of the wrong role are dropped before
      // it.
      auto refs = referenzenLaden(*DB, p.ID);
      if (!refs) return Fehlschlag(refs.error());
      p.Referenzen = std::move(*refs);
      std::string s = suchtext(p);
      if (!std::all_of(worte.begin(), worte.end(),
                       [&](const std::string& w) { return s.find(w) != std::string::npos; }))
        continue;
    }
    // The lowered name is computed once per hit and kept beside the partner, rather than anew in
    // each comparison of the sort.
    std::string schluessel = Klein(p.Name);
    treffer.emplace_back(std::move(schluessel), std::move(p));
  }
  // Compares the lowered names byte by byte. Being stable, the sort leaves equal names in order of
  // id, as the query delivered them.
  std::stable_sort(treffer.begin(), treffer.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Partner> liste;
  liste.reserve(treffer.size());
  for (auto& [k, p] : treffer) liste.push_back(std::move(p));
  return liste;
}

// Unlike Suchen without words, this loads the references of each partner, leaves the merged ones
// out in the query and keeps the order by id.
Ergebnis<std::vector<Partner>> Dienst::Aktive() const {
  if (!DB) return Fehlschlag(Fehler("partner: Dienst nicht eingerichtet"));
  auto zeilen = DB->Query(Format("SELECT %s FROM partner WHERE zusammengefuehrt_in IS NULL ORDER BY id", PartnerSpalten));
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Partner> liste;
  liste.reserve(zeilen->size());
  for (const auto& z : *zeilen) {
    Partner p = scan(z);
    auto refs = referenzenLaden(*DB, p.ID);
    if (!refs) return Fehlschlag(refs.error());
    p.Referenzen = std::move(*refs);
    liste.push_back(std::move(p));
  }
  return liste;
}

// ------------------------------------------------------------ merge and roles

Ergebnis<Zusammenfuehrung> Dienst::Zusammenfuehren(int64_t zielId, int64_t zielVersion, int64_t quelleId,
                                                   int64_t quelleVersion) const {
  // Merging a partner into itself would mark it as merged into its own row and hide it from Suchen
  // and Aktive.
  if (zielId == quelleId) return Fehlschlag(ErrSelbst);
  if (!DB) return Fehlschlag(Fehler("partner: Dienst nicht eingerichtet"));
  auto tx = DB->Begin();
  if (!tx) return Fehlschlag(tx.error());
  auto ziel = laden(**tx, zielId);
  if (!ziel) return Fehlschlag(ziel.error());
  auto quelle = laden(**tx, quelleId);
  if (!quelle) return Fehlschlag(quelle.error());
  // Both sides are checked, because the merge writes to both rows and the caller decided on what
  // it saw of both.
  if (ziel->Version != zielVersion || quelle->Version != quelleVersion) return Fehlschlag(ErrVersion);
  // Neither side may have been merged before. A target can still become a source later, so the
  // links can form a chain: 1 points to 2, and 2 later to 3.
  if (ziel->ZusammengefuehrtIn != 0 || quelle->ZusammengefuehrtIn != 0) return Fehlschlag(ErrZusammengefuehrt);

  // Only what the target lacks comes from the source; name, country and note
  // are the target's own.
  Daten d = *ziel;
  Json ergaenzt = Json::array();
  // The target's own value wins: with a telephone number on both sides the source's is not taken
  // over. The key of each filled field is noted for the log.
  auto fuellen = [&](const char* schluessel, std::string& an, const std::string& von) {
    if (an.empty() && !von.empty()) {
      an = von;
      ergaenzt.push_back(schluessel);
    }
  };
  fuellen("strasse", d.Strasse, quelle->Strasse);
  fuellen("plz", d.PLZ, quelle->PLZ);
  fuellen("ort", d.Ort, quelle->Ort);
  fuellen("ansprechpartner", d.Ansprechpartner, quelle->Ansprechpartner);
  fuellen("email", d.Email, quelle->Email);
  fuellen("telefon", d.Telefon, quelle->Telefon);
  fuellen("ustId", d.UStID, quelle->UStID);
  fuellen("steuernummer", d.Steuernummer, quelle->Steuernummer);
  fuellen("wIdNr", d.WIdNr, quelle->WIdNr);
  fuellen("leitwegId", d.LeitwegID, quelle->LeitwegID);
  // A role the target gains: its own resting number of that role (kept in
  // DebitorNr/KreditorNr) comes back, else nummernVergeben takes the next.
  if (quelle->IstDebitor) d.IstDebitor = true;
  if (quelle->IstKreditor) d.IstKreditor = true;
  d.Referenzen.insert(d.Referenzen.end(), quelle->Referenzen.begin(), quelle->Referenzen.end());
  // The source row keeps its numbers, and the unique columns would refuse them a second time on
  // the target. They live on there as text references, which also lets Suchen find the target by
  // an old number.
  if (quelle->DebitorNr != 0)
    d.Referenzen.push_back({"sonstige", Format("frühere Debitorennummer %d (zusammengeführt)", quelle->DebitorNr)});
  if (quelle->KreditorNr != 0)
    d.Referenzen.push_back({"sonstige", Format("frühere Kreditorennummer %d (zusammengeführt)", quelle->KreditorNr)});
  // Drops references that both sides had. The target's stand first in the list, so theirs are the
  // ones that remain.
  d = normalisieren(std::move(d));
  if (auto n = nummernVergeben(**tx, d); !n) return Fehlschlag(n.error());

  std::string jetzt = zeit();
  // Name, country, note and the confirmed mark are not in the list, so the target keeps them
  // unchanged.
  auto u = (*tx)->Exec(
      "UPDATE partner SET ist_debitor = ?, ist_kreditor = ?, debitor_nr = ?, kreditor_nr = ?, strasse = ?, plz = ?, "
      "ort = ?, ansprechpartner = ?, email = ?, telefon = ?, ust_id = ?, steuernummer = ?, leitweg_id = ?, "
      "w_idnr = ?, geaendert = ?, version = version + 1 WHERE id = ? AND version = ?",
      d.IstDebitor, d.IstKreditor, nummer(d.DebitorNr), nummer(d.KreditorNr), d.Strasse, d.PLZ, d.Ort,
      d.Ansprechpartner, d.Email, d.Telefon, d.UStID, d.Steuernummer, d.LeitwegID, d.WIdNr, jetzt, zielId,
      zielVersion);
  if (!u) {
    auto feld = eindeutigkeit(u.error());
    // The merge result has no place for messages per field, so a number conflict is passed on as
    // an error with the same wording.
    if (!feld.Leer()) return Fehlschlag(Fehler(feld.Text()));
    return Fehlschlag(u.error());
  }
  if (u->geaendert != 1) return Fehlschlag(ErrVersion);
  // Clears the target's rows only, to be written anew from the combined list. The source keeps its
  // own references.
  if (auto del = (*tx)->Exec("DELETE FROM partner_referenz WHERE partner_id = ?", zielId); !del)
    return Fehlschlag(del.error());
  if (auto r = referenzenSchreiben(**tx, zielId, d.Referenzen, "manuell", jetzt); !r) return Fehlschlag(r.error());
  // The source is not deleted but points to the target, so its numbers stay taken for
  // naechsteFreie. Its version is checked and raised just like the target's.
  auto q = (*tx)->Exec(
      "UPDATE partner SET zusammengefuehrt_in = ?, geaendert = ?, version = version + 1 WHERE id = ? AND version = ?",
      zielId, jetzt, quelleId, quelleVersion);
  if (!q) return Fehlschlag(q.error());
  if (q->geaendert != 1) return Fehlschlag(ErrVersion);
  // Moves the source's entries in vorgang over to the target and raises their versions. The number
  // of rows changed is what the result and the log report.
  auto v = (*tx)->Exec("UPDATE vorgang SET partner_id = ?, geaendert = ?, version = version + 1 WHERE partner_id = ?",
                       zielId, jetzt, quelleId);
  if (!v) return Fehlschlag(v.error());
  int64_t vorgaenge = v->geaendert;

  // The source's numbers are those before the merge, the target's those after it, including one
  // that was just drawn.
  JsonSortiert details{{"ziel", ziel->Name},
                       {"zielId", zielId},
                       {"quelle", quelle->Name},
                       {"quelleId", quelleId},
                       {"quelleDebitorNr", quelle->DebitorNr},
                       {"quelleKreditorNr", quelle->KreditorNr},
                       {"zielDebitorNr", d.DebitorNr},
                       {"zielKreditorNr", d.KreditorNr},
                       {"ergaenzt", ergaenzt},
                       {"vorgaenge", vorgaenge}};
  // The same details are logged under both ids, so the merge can be found from either partner.
  for (int64_t id : {zielId, quelleId}) {
    if (auto a = audit(**tx, jetzt, "partner_zusammengefuehrt", id, details); !a) return Fehlschlag(a.error());
  }
  if (auto c = (*tx)->Commit(); !c) return Fehlschlag(c.error());

  Zusammenfuehrung z;
  z.Vorgaenge = vorgaenge;
  auto neuZiel = Laden(zielId);
  if (!neuZiel) return Fehlschlag(neuZiel.error());
  z.Ziel = std::move(*neuZiel);
  auto neuQuelle = Laden(quelleId);
  if (!neuQuelle) return Fehlschlag(neuQuelle.error());
  z.Quelle = std::move(*neuQuelle);
  return z;
}

// Loads outside a transaction, which is sound because Aendern reads again and compares the version
// the caller gave.
Ergebnis<Partner> Dienst::RolleErgaenzen(int64_t id, int64_t version, std::string_view rolle) const {
  auto p = Laden(id);
  if (!p) return Fehlschlag(p.error());
  Daten d = *p;
  if (rolle == "debitor") {
    // A role already present is no error: the partner is returned unchanged, and the given version
    // is not compared.
    if (d.IstDebitor) return *p;
    d.IstDebitor = true;
  } else if (rolle == "kreditor") {
    if (d.IstKreditor) return *p;
    d.IstKreditor = true;
  } else {
    return Fehlschlag(Fehlerf("unbekannte Rolle %q", rolle));
  }
  // Takes the ordinary way of a change, so the new role gets its number, or its earlier one back,
  // along with a new version and a log entry.
  auto g = Aendern(id, version, std::move(d));
  if (!g) return Fehlschlag(g.error());
  // The stored data is checked again; data that no longer passes is named.
  if (!g->Ok()) return Fehlschlag(Fehler(g->Pruefung.Text()));
  // Aendern sets the partner whenever the check is passed, even if nothing changed, so there is a
  // value to move out here.
  return std::move(g->partner);
}

}  // namespace zelto::partner

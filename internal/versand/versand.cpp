/*
 * Converts dispatches between rows of the table versand, C++ records and JSON, words transmission
 * failures in German and moves a stored dispatch to its next status. A row in 'laeuft' is closed
 * by ausgangSpeichern, either with the outcome its caller hands in or with 'unklar' from
 * Wiederanlauf; Klaeren then settles an 'unklar' row as 'angenommen' or 'nicht_gesendet'. Both
 * updates name the expected status in their WHERE clause and write the audit entry in the same
 * transaction. Liste and Laden read through zeileLesen, which depends on the column order of
 * Spalten.
 */
#include "internal/versand/versand.h"

#include "internal/basis/fehlertexte.h"
#include "internal/basis/format.h"
#include "internal/basis/json.h"
#include "internal/protokoll/protokoll.h"
#include "internal/versand/intern.h"
#include "internal/vorgang/text.h"

namespace zelto::versand {

namespace {

// zeileLesen reads these 22 columns by position, from 0 for id to 21 for programmversion, so a
// column added or moved here must be added or moved there too. The text ends without a blank:
// callers append a clause that begins with one.
constexpr const char* Spalten =
    "SELECT id, vorgang_id, gestartet, abgeschlossen, status, absender, an, cc, bcc, betreff, text, anlagen, "
    "nachricht_id, message_id, server, server_antwort, abgelehnt, phase, fehler, bestaetigt, klaerung, "
    "programmversion FROM versand";

// Starts from an explicit array, so an empty vector becomes [] and not null. The element type
// picks the ZuJson overload.
template <class T>
Json liste(const std::vector<T>& v) {
  Json j = Json::array();
  for (const auto& x : v) j.push_back(ZuJson(x));
  return j;
}

// A stored JSON column that does not decode leaves its field empty: a list
// that cannot be shown must not hide the dispatch itself.
std::vector<std::string> texteLesen(const std::string& s) {
  std::vector<std::string> aus;
  auto j = JsonLesen(s);
  if (!j || !j->is_array()) return aus;
  for (const auto& e : *j)
    if (e.is_string()) aus.push_back(e.get<std::string>());
  return aus;
}

// The keys must match those ZuJson(const Anlage&) writes. A missing key takes its default, but a
// key of the wrong type, or an entry that is no object, makes value() throw.
std::vector<Anlage> anlagenLesen(const std::string& s) {
  std::vector<Anlage> aus;
  auto j = JsonLesen(s);
  if (!j || !j->is_array()) return aus;
  try {
    for (const auto& e : *j) {
      Anlage a;
      a.AusgabeID = e.value("ausgabeId", int64_t{0});
      a.DateiID = e.value("dateiId", int64_t{0});
      a.Dateiname = e.value("dateiname", "");
      a.Art = e.value("art", "");
      a.SHA256 = e.value("sha256", "");
      a.Groesse = e.value("groesse", int64_t{0});
      a.Pruefstatus = e.value("pruefstatus", "");
      a.Pruefweg = e.value("pruefweg", "");
      a.Ausfertigung = e.value("ausfertigung", int64_t{0});
      aus.push_back(std::move(a));
    }
  } catch (const std::exception&) {
    // One bad entry empties the whole list, including the entries already read: with
    // {"dateiId":"7"} in second place the first attachment is dropped as well.
    return {};
  }
  return aus;
}

// Refused address to server reply. Entries whose value is not a string are skipped one by one,
// unlike in anlagenLesen, where one bad entry drops the rest.
std::map<std::string, std::string> abgelehntLesen(const std::string& s) {
  std::map<std::string, std::string> aus;
  auto j = JsonLesen(s);
  if (!j || !j->is_object()) return aus;
  for (const auto& [k, w] : j->items())
    if (w.is_string()) aus[k] = w.get<std::string>();
  return aus;
}

Versand zeileLesen(const store::Zeile& z) {
  Versand v;
  v.ID = z.Ganz(0);
  v.VorgangID = z.Ganz(1);
  v.Gestartet = z.Text(2);
  v.Abgeschlossen = z.Text(3);
  v.Status = z.Text(4);
  v.Absender = z.Text(5);
  v.An = texteLesen(z.Text(6));
  v.Cc = texteLesen(z.Text(7));
  v.Bcc = texteLesen(z.Text(8));
  v.Betreff = z.Text(9);
  v.Text = z.Text(10);
  v.Anlagen = anlagenLesen(z.Text(11));
  v.NachrichtID = z.Ganz(12);
  v.MessageID = z.Text(13);
  v.Server = z.Text(14);
  v.ServerAntwort = z.Text(15);
  v.Abgelehnt = abgelehntLesen(z.Text(16));
  v.Phase = z.Text(17);
  v.Fehler = z.Text(18);
  v.Bestaetigt = texteLesen(z.Text(19));
  v.Klaerung = z.Text(20);
  v.Programmversion = z.Text(21);
  return v;
}

}  // namespace

Json ZuJson(const Anlage& a) {
  Json j = {{"ausgabeId", a.AusgabeID}, {"dateiId", a.DateiID},   {"dateiname", a.Dateiname},
            {"art", a.Art},             {"sha256", a.SHA256},     {"groesse", a.Groesse},
            {"pruefstatus", a.Pruefstatus}};
  // Left out when empty; anlagenLesen then falls back to "", so the field survives writing and
  // reading back.
  if (!a.Pruefweg.empty()) j["pruefweg"] = a.Pruefweg;
  j["ausfertigung"] = a.Ausfertigung;
  return j;
}

Json ZuJson(const Hinweis& h) {
  return {{"code", h.Code}, {"stufe", h.Stufe}, {"text", h.Text}, {"bestaetigen", h.Bestaetigen}};
}

Json ZuJson(const Versand& v) {
  // Created as an object first, so a dispatch without refusals shows {} and not null.
  Json abgelehnt = Json::object();
  for (const auto& [k, w] : v.Abgelehnt) abgelehnt[k] = w;
  return {{"id", v.ID},
          {"vorgangId", v.VorgangID},
          {"gestartet", v.Gestartet},
          {"abgeschlossen", v.Abgeschlossen},
          {"status", v.Status},
          {"absender", v.Absender},
          {"an", texte(v.An)},
          {"cc", texte(v.Cc)},
          {"bcc", texte(v.Bcc)},
          {"betreff", v.Betreff},
          {"text", v.Text},
          {"anlagen", liste(v.Anlagen)},
          {"nachrichtId", v.NachrichtID},
          {"messageId", v.MessageID},
          {"server", v.Server},
          {"serverAntwort", v.ServerAntwort},
          {"abgelehnt", abgelehnt},
          {"phase", v.Phase},
          {"fehler", v.Fehler},
          {"bestaetigt", texte(v.Bestaetigt)},
          {"klaerung", v.Klaerung},
          {"programmversion", v.Programmversion}};
}

Json ZuJson(const Entwurf& e) {
  Json j = {{"moeglich", e.Moeglich}};
  if (!e.Grund.empty()) j["grund"] = e.Grund;
  j["an"] = texte(e.An);
  j["betreff"] = e.Betreff;
  j["text"] = e.Text;
  j["anlagen"] = liste(e.Anlagen);
  j["hinweise"] = liste(e.Hinweise);
  j["bisher"] = liste(e.Bisher);
  j["ausfertigung"] = e.Ausfertigung;
  j["ausfertigungText"] = e.AusfertigungText;
  return j;
}

// A missing key leaves its default, so {} gives an empty order and no error; whether the order can
// be sent is not decided here. A present key of the wrong type throws inside value() and comes
// back as "Auftrag unlesbar", for example "ausgabeIds":"drei".
Ergebnis<Auftrag> AuftragAusJson(const Json& j) {
  try {
    Auftrag a;
    if (!j.is_object()) return Fehlschlag("versand: Auftrag ist kein Objekt");
    a.An = j.value("an", std::vector<std::string>{});
    a.Cc = j.value("cc", std::vector<std::string>{});
    a.Betreff = j.value("betreff", "");
    a.Text = j.value("text", "");
    a.AusgabeIDs = j.value("ausgabeIds", std::vector<int64_t>{});
    a.KopieAnMich = j.value("kopieAnMich", false);
    a.Bestaetigt = j.value("bestaetigt", std::vector<std::string>{});
    return a;
  } catch (const std::exception& e) {
    return Fehlschlag(Format("versand: Auftrag unlesbar: %s", e.what()));
  }
}

Fehler Bestaetigungsfehler::AlsFehler() const {
  std::string t = "Bitte bestätigen:";
  for (const auto& h : Fehlende) t += " " + h.Text;
  // Carries ErrBestaetigung as its identity, so callers recognise the case with Ist() and need not
  // compare the text.
  return Fehler(std::move(t), ErrBestaetigung);
}

// The checks run from the special to the general: an error without a phase, an uncertain end, the
// refused password login, then the sentence of the phase. Moving the phase table up would hide the
// earlier ones, since a login refusal reported in the phase "daten" would then read as a refused
// message.
std::string Meldung(const mailer::TransmitError& f) {
  if (f.Phase.empty()) return Verstaendlich(f.Err.Text()).value_or(f.Err.Text());
  // The cause without the mail library's technical prefix: a reader needs
  // what failed, not which part of the program said so. It stays under
  // "Details"; the sentence says what to do.
  std::string c = f.Err.Text();
  // 8 is the length of "mailer: " with its blank. The search starts again after each removal, so
  // nested prefixes go too, and the loop ends because every pass shortens the text.
  for (size_t i; (i = c.find("mailer: ")) != std::string::npos;) c.erase(i, 8);
  // With no recipient taken, the server's answers say why.
  if (f.Phase == "empfaenger" && !f.Rejected.empty()) {
    c.clear();
    for (const auto& [adresse, antwort] : f.Rejected) c += (c.empty() ? "" : "\n") + adresse + ": " + antwort;
  }
  if (f.Uncertain)
    return MitDetails(
        "Die Verbindung brach nach der vollständigen Übertragung ab. Ob der Server die E-Mail angenommen hat, ist "
        "unklar – bitte im Postfach („Gesendet“/Kopie an mich) oder beim Empfänger nachsehen und dann klären.",
        c);
  if (c.find("5.7.30") != std::string::npos ||
      vorgang::text::Klein(c).find("basic authentication is not supported") != std::string::npos)
    return MitDetails(
        "Der Server (Microsoft 365) akzeptiert keine Anmeldung mit Passwort mehr. Bitte einen anderen SMTP-Zugang "
        "verwenden.",
        c);
  static const std::map<std::string, const char*> saetze = {
      {"verbindung",
       "Keine Verbindung zum Mailserver. Server, Port und Verschlüsselung prüfen (üblich: 587/STARTTLS oder "
       "465/SSL); ggf. Firewall."},
      {"anmeldung",
       "Anmeldung am Mailserver abgelehnt. Benutzername und Passwort prüfen; bei Gmail ist ein App-Passwort nötig."},
      {"absender", "Der Server lehnt die Absenderadresse ab – sie muss zum Konto passen."},
      {"empfaenger", "Der Server hat keinen Empfänger angenommen. Bitte die Adressen prüfen."},
      {"daten", "Der Server hat die Nachricht nicht angenommen; sie wurde nicht versendet."},
      {"bestaetigung",
       "Der Server hat die Nachricht abgelehnt (z. B. Größe, Spamverdacht); sie wurde nicht versendet."},
  };
  auto s = saetze.find(f.Phase);
  // A phase without a sentence of its own still gives a usable message: a known cause is worded by
  // Verstaendlich, anything else gets the general sentence with the cause under the details.
  if (s == saetze.end()) return Verstaendlich(c).value_or(MitDetails("Der E-Mail-Versand ist fehlgeschlagen.", c));
  // A connection that failed for a known reason says that reason.
  if (f.Phase == "verbindung") {
    if (auto u = MailUrsache(c)) return MitDetails("Keine Verbindung zum Mailserver. " + *u, c);
    if (auto v = Verstaendlich(c)) return *v;
  }
  return MitDetails(s->second, c);
}

// Newest first by id, not by the stored start time. An empty list is a success, not an error.
Ergebnis<std::vector<Versand>> Dienst::Liste(int64_t vorgangId) const {
  auto zeilen = DB->Query(std::string(Spalten) + " WHERE vorgang_id = ? ORDER BY id DESC", vorgangId);
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::vector<Versand> aus;
  for (const auto& z : *zeilen) aus.push_back(zeileLesen(z));
  return aus;
}

// The case id is part of the condition, so an id that belongs to another case is reported as not
// found. A failed query and a missing row are separate errors.
Ergebnis<Versand> Dienst::Laden(int64_t vorgangId, int64_t versandId) const {
  auto z = DB->QueryRow(std::string(Spalten) + " WHERE id = ? AND vorgang_id = ?", versandId, vorgangId);
  if (!z) return Fehlschlag(z.error());
  if (!*z) return Fehlschlag("Versand nicht gefunden");
  return zeileLesen(**z);
}

// The subquery picks the highest id of each case. If case 7 has dispatch 4 'angenommen' and
// dispatch 9 'nicht_gesendet', the map holds 7 -> 'nicht_gesendet'. A case without dispatches has
// no entry.
Ergebnis<std::map<int64_t, std::string>> Dienst::Uebersicht() const {
  auto zeilen = DB->Query(
      "SELECT v.vorgang_id, v.status FROM versand v "
      "WHERE v.id = (SELECT MAX(id) FROM versand WHERE vorgang_id = v.vorgang_id)");
  if (!zeilen) return Fehlschlag(zeilen.error());
  std::map<int64_t, std::string> aus;
  for (const auto& z : *zeilen) aus[z.Ganz(0)] = z.Text(1);
  return aus;
}

Ergebnis<Versand> Dienst::Klaeren(int64_t vorgangId, int64_t versandId, bool angekommen,
                                  std::string_view notiz) const {
  // Trimmed before the cut, so leading blanks do not use up the limit of 500.
  std::string n = vorgang::text::ErsteZeichen(vorgang::text::Getrimmt(notiz), 500);
  std::string text = angekommen ? "Vom Anwender als angekommen bestätigt" : "Vom Anwender als nicht angekommen eingestuft";
  if (!n.empty()) text += ": " + n;
  std::string status = angekommen ? "angenommen" : "nicht_gesendet";
  std::string zeit = zeit::RFC3339(jetzt());
  // One message for an unknown id, another case's id and a dispatch in another status: the update
  // matches no row in each of them.
  const Fehler nichtUnklar("Dieser Versand ist nicht (mehr) ungeklärt.");
  auto r = store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    auto u = tx.Exec(
        "UPDATE versand SET status = ?, klaerung = ?, abgeschlossen = ? "
        "WHERE id = ? AND vorgang_id = ? AND status = 'unklar'",
        status, text + " (" + zeit + ")", zeit, versandId, vorgangId);
    if (!u) return Fehlschlag(u.error());
    // The status is tested by the update itself and not by a read before it, so of two
    // clarifications of the same dispatch the second changes no row and fails here, before the
    // audit entry is written.
    if (u->geaendert != 1) return Fehlschlag(nichtUnklar);
    auto e = vorgangEintrag("versand_geklaert", vorgangId, zeit, "ok");
    e.Details["versand"] = versandId;
    e.Details["status"] = status;
    e.Details["klaerung"] = text;
    if (auto p = protokoll::Schreiben(tx, jetzt(), e); !p) return Fehlschlag(p.error());
    return {};
  });
  if (!r) return Fehlschlag(r.error());
  // Read back after the transaction, so the caller gets the row as stored.
  return Laden(vorgangId, versandId);
}

Ergebnis<bool> Dienst::ausgangSpeichern(int64_t versandId, int64_t vorgangId, const Ausgang& a,
                                        const std::string& ende) const {
  JsonSortiert abgelehnt = JsonSortiert::object();
  for (const auto& [adresse, antwort] : a.Abgelehnt) abgelehnt[adresse] = antwort;
  // Encoded before the transaction: if this fails, the row is untouched and the dispatch stays
  // 'laeuft'.
  auto abgelehntText = JsonText(abgelehnt);
  if (!abgelehntText) return Fehlschlag(abgelehntText.error());
  // Another run of the recovery (a second instance, a restart) may have
  // closed the dispatch meanwhile: then nothing is written, no audit entry
  // either, and the stored outcome stands.
  const Fehler nichtMehrLaufend = Fehler::Kennung("versand: nicht mehr laufend");
  bool gespeichert = false;
  auto r = store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    auto u = tx.Exec(
        "UPDATE versand SET status = ?, abgeschlossen = ?, server_antwort = ?, abgelehnt = ?, phase = ?, fehler = ? "
        "WHERE id = ? AND status = 'laeuft'",
        a.Status, ende, a.ServerAntwort, *abgelehntText, a.Phase, a.Fehler, versandId);
    if (!u) return Fehlschlag(u.error());
    if (u->geaendert != 1) return Fehlschlag(nichtMehrLaufend);
    // The action name is built from the status, for example "versand_teilweise". Everything except
    // "angenommen" is logged as "fehler", a partial delivery included.
    auto e = vorgangEintrag("versand_" + a.Status, vorgangId, ende, a.Status == "angenommen" ? "ok" : "fehler");
    e.Details["versand"] = versandId;
    e.Details["status"] = a.Status;
    if (!a.ServerAntwort.empty()) e.Details["serverAntwort"] = a.ServerAntwort;
    if (!a.Fehler.empty()) {
      e.Details["fehler"] = a.Fehler;
      e.Details["phase"] = a.Phase;
    }
    if (!a.Abgelehnt.empty()) e.Details["abgelehnt"] = abgelehnt;
    if (auto p = protokoll::Schreiben(tx, jetzt(), e); !p) return Fehlschlag(p.error());
    gespeichert = true;
    return {};
  });
  if (!r && r.error().Ist(nichtMehrLaufend)) return false;
  // The dispatch stays 'laeuft' after such a failure, so a later Wiederanlauf can still close it
  // as 'unklar'.
  if (!r)
    return Fehlschlag(Fehlerf("Das Versandergebnis (%s) konnte nicht gespeichert werden: %w", a.Status, r.error()));
  return gespeichert;
}

// Each dispatch is closed in a transaction of its own. An error stops the loop, but those already
// closed stay closed and the next call finds the rest.
Ergebnis<int64_t> Dienst::Wiederanlauf() const {
  auto zeilen = DB->Query("SELECT id, vorgang_id FROM versand WHERE status = 'laeuft' ORDER BY id");
  if (!zeilen) return Fehlschlag(zeilen.error());
  int64_t anzahl = 0;
  for (const auto& z : *zeilen) {
    Ausgang a;
    a.Status = "unklar";
    a.Fehler = TextAbgebrochen;
    auto r = ausgangSpeichern(z.Ganz(0), z.Ganz(1), a, zeit::RFC3339(jetzt()));
    if (!r) return Fehlschlag(r.error());
    // A dispatch that something else closed since the query answers false and is not counted.
    if (*r) ++anzahl;
  }
  return anzahl;
}

}  // namespace zelto::versand

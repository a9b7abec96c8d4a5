// Sending one case's files. Everything that documents the attempt (the
// archived message, the running dispatch, the handover of the copy, the audit
// entry) commits in one transaction before a single byte goes to the mail
// server, so a send can never be lost; the outcome follows in a second
// transaction that only a still running dispatch accepts.
#include <algorithm>

#include "internal/basis/format.h"
#include "internal/einstellung/einstellung.h"
#include "internal/protokoll/protokoll.h"
#include "internal/versand/intern.h"
#include "internal/versand/versand.h"
#include "internal/vorgang/ausfertigung.h"
#include "internal/vorgang/text.h"

namespace zelto::versand {

namespace {

// Used when the copy number has moved on since the draft, and when a chosen output is not among
// the files of the copy.
const char* const TextGeaendert = "Die Ausfertigung hat sich inzwischen geändert – bitte die Ansicht aktualisieren";

// The addresses of the order's entries, split at blanks, commas, semicolons
// and line feeds, each checked.
Ergebnis<std::vector<std::string>> adressen(const std::vector<std::string>& eintraege, const char* feld) {
  // The first invalid address rejects the whole list, with `feld` naming the input field in the
  // message. Duplicates are kept.
  std::vector<std::string> aus;
  for (const auto& e : eintraege) {
    std::string stueck;
    auto ende = [&]() -> Ergebnis<> {
      // Separators in a row, as in "a, b", end an empty piece, which is skipped and is no error.
      if (stueck.empty()) return {};
      if (!einstellung::EmailGueltig(stueck))
        return Fehlschlag(Format("%s: „%s“ ist keine gültige E-Mail-Adresse.", feld, stueck));
      aus.push_back(stueck);
      stueck.clear();
      return {};
    };
    for (char c : e) {
      if (c == ' ' || c == ',' || c == ';' || c == '\n') {
        if (auto r = ende(); !r) return Fehlschlag(r.error());
      } else {
        stueck += c;
      }
    }
    // The last piece of an entry has no separator behind it and would be lost without this call.
    if (auto r = ende(); !r) return Fehlschlag(r.error());
  }
  return aus;
}


}  // namespace

// "host:port (SSL/TLS)", with ", Benutzer name" when a login is used.
std::string serverBeschreibung(const mailer::Account& k) {
  // Any value other than "ssl" and "none" is described as STARTTLS.
  std::string art = k.Encryption == "ssl" ? "SSL/TLS" : k.Encryption == "none" ? "unverschlüsselt" : "STARTTLS";
  std::string s = Format("%s:%d (%s)", k.Host, k.Port, art);
  if (k.AuthEnabled && !k.Username.empty()) s += ", Benutzer " + k.Username;
  return s;
}

// "Versand_17_2026-03-03T14-05-09_01-00.eml": no colon or plus in a file name.
std::string archivName(int64_t vorgangId, std::string start) {
  // `start` is a copy, so the dispatch keeps its time stamp with colons and plus sign.
  for (auto& c : start) {
    if (c == ':') c = '-';
    if (c == '+') c = '_';
  }
  return Format("Versand_%d_%s.eml", vorgangId, start);
}

// A failed transmission is not an error here: the returned dispatch carries it in its status, so
// callers must look at Status as well. `ergebnis` may be null; it receives the missing
// confirmations, or the dispatch once it has been recorded.
Ergebnis<Versand> Dienst::Senden(int64_t vorgangId, const Auftrag& auftrag, const mailer::Account& konto,
                                 const std::string& programmversion, Sendeergebnis* ergebnis) const {
  // 1. The draft, without templates.
  auto e = entwurf(vorgangId, nullptr);
  if (!e) return Fehlschlag(e.error());
  if (!e->Moeglich) return Fehlschlag(e->Grund);
  // 2.–4. Addresses and subject.
  auto an = adressen(auftrag.An, "Empfänger");
  // An empty list passes adressen, so the recipients need their own test for emptiness; an empty
  // Cc is allowed.
  if (!an) return Fehlschlag(an.error());
  if (an->empty()) return Fehlschlag("Bitte mindestens einen Empfänger angeben.");
  auto cc = adressen(auftrag.Cc, "Kopie (Cc)");
  if (!cc) return Fehlschlag(cc.error());
  std::string betreff = auftrag.Betreff;
  // Runs before the trimming, so a subject made only of line feeds ends up empty and is refused.
  std::replace(betreff.begin(), betreff.end(), '\n', ' ');
  betreff = vorgang::text::Getrimmt(betreff);
  if (betreff.empty()) return Fehlschlag("Bitte einen Betreff angeben.");
  // 5. The chosen attachments, in the draft's order.
  std::vector<Anlage> anlagen;
  // Looping over the draft and not over the order's ids means that an unknown id attaches nothing
  // and a repeated one attaches its file once.
  for (const auto& a : e->Anlagen)
    if (std::find(auftrag.AusgabeIDs.begin(), auftrag.AusgabeIDs.end(), a.AusgabeID) != auftrag.AusgabeIDs.end())
      anlagen.push_back(a);
  if (anlagen.empty()) return Fehlschlag("Bitte mindestens eine Datei als Anlage wählen.");
  // 6. Hints for exactly these attachments.
  std::vector<std::string> bestaetigt;
  // All missing confirmations are collected before refusing, so the user can answer them in one
  // go.
  Bestaetigungsfehler fehlend;
  // Computed anew because the draft's hints cover every file: an invalid PDF that was not chosen
  // needs no confirmation. This must run before the file ids are replaced below, since the codes
  // contain them, as in "ungueltig:17".
  for (const auto& h : hinweise(anlagen, e->Bisher, e->Ausfertigung)) {
    if (!h.Bestaetigen) continue;
    if (std::find(auftrag.Bestaetigt.begin(), auftrag.Bestaetigt.end(), h.Code) != auftrag.Bestaetigt.end())
      bestaetigt.push_back(h.Code);
    else
      fehlend.Fehlende.push_back(h);
  }
  if (!fehlend.Fehlende.empty()) {
    if (ergebnis) ergebnis->bestaetigen = fehlend;
    return Fehlschlag(fehlend.AlsFehler());
  }
  // 7.–8. The copy to hand over; a duplicate issued here stays issued.
  auto kopie = Vorgang->AusfertigungBereitstellen(vorgangId, programmversion);
  if (!kopie) return Fehlschlag(kopie.error());
  // Another handover may have happened since the draft was read. The hints would then have
  // described a different copy than the one going out, so the send stops here.
  if (kopie->Nr != e->Ausfertigung) return Fehlschlag(TextGeaendert);
  for (auto& a : anlagen) {
    // Matched by output id, because the file id may differ between the original and a duplicate.
    auto d = std::find_if(kopie->Dateien.begin(), kopie->Dateien.end(),
                          [&](const vorgang::Ausfertigungsdatei& x) { return x.AusgabeID == a.AusgabeID; });
    if (d == kopie->Dateien.end()) return Fehlschlag(TextGeaendert);
    // From here on the attachment describes the issued copy, so message, dispatch record and audit
    // entry all name the bytes that are sent.
    a.DateiID = d->Datei.ID;
    a.Dateiname = d->Dateiname;
    a.SHA256 = d->Datei.SHA256;
    a.Groesse = d->Datei.Groesse;
    a.Ausfertigung = kopie->Nr;
  }
  // 9.–11. The message.
  mailer::Message m;
  m.To = *an;
  m.Cc = *cc;
  m.Subject = betreff;
  m.Text = auftrag.Text;
  m.ReplyTo = auftrag.AntwortAn;
  if (auftrag.KopieAnMich) m.Bcc = {konto.FromAddress};
  for (const auto& a : anlagen) {
    // Must use the file id just replaced; the draft's id could fetch the original in place of the
    // duplicate.
    auto gelesen = Vorgang->AusfertigungsdateiLesen(vorgangId, a.DateiID);
    if (!gelesen) return Fehlschlag(Fehlerf("Anlage %s nicht lesbar: %w", a.Dateiname, gelesen.error()));
    std::string klein = vorgang::text::Klein(a.Dateiname);
    // The name is compared in lower case, so ".XML" counts too; everything else is sent as PDF.
    bool xml = klein.size() >= 4 && klein.ends_with(".xml");
    m.Attachments.push_back({a.Dateiname, xml ? "application/xml" : "application/pdf", std::move(gelesen->second)});
  }
  // Built before the transaction, so a message that cannot be built leaves no dispatch behind. The
  // same Raw bytes are later archived and transmitted.
  auto gebaut = mailer::Build(konto, m);
  if (!gebaut) return Fehlschlag(gebaut.error());
  // 12.–13. The record.
  Versand v;
  v.VorgangID = vorgangId;
  // One time stamp serves the dispatch, the archive name, the handover and the audit entry, which
  // ties them together.
  v.Gestartet = zeit::RFC3339(jetzt());
  v.Status = "laeuft";
  v.Absender = konto.FromAddress;
  v.An = m.To;
  v.Cc = m.Cc;
  v.Bcc = m.Bcc;
  v.Betreff = betreff;
  v.Text = auftrag.Text;
  v.Anlagen = anlagen;
  v.MessageID = gebaut->MessageID;
  v.Server = serverBeschreibung(konto);
  v.Bestaetigt = bestaetigt;
  v.Programmversion = programmversion;

  // 14. The first transaction: nothing is sent unless all of it is stored.
  auto erste = store::InTransaktion(*DB, [&](store::Transaktion& tx) -> Ergebnis<> {
    // The order follows the ids: the dispatch row needs the id of the archived message, and the
    // handover and the audit entry need the id of the row.
    auto archiviert = Archiv->AufnehmenDaten(tx, archivName(vorgangId, v.Gestartet), gebaut->Raw);
    if (!archiviert) return Fehlschlag(Fehlerf("Nachricht konnte nicht archiviert werden: %w", archiviert.error()));
    v.NachrichtID = archiviert->datei.ID;
    Json anlagenJson = Json::array();
    for (const auto& a : anlagen) anlagenJson.push_back(ZuJson(a));
    auto jAn = JsonText(texte(v.An));
    auto jCc = JsonText(texte(v.Cc));
    auto jBcc = JsonText(texte(v.Bcc));
    auto jAnlagen = JsonText(anlagenJson);
    auto jBestaetigt = JsonText(texte(v.Bestaetigt));
    for (const auto* j : {&jAn, &jCc, &jBcc, &jAnlagen, &jBestaetigt})
      if (!*j) return Fehlschlag(j->error());
    // Values are bound by position: 15 columns but 14 arguments, because the status is a literal
    // in the statement. A new column needs its place in all three lists.
    auto ein = tx.Exec(
        "INSERT INTO versand (vorgang_id, gestartet, status, absender, an, cc, bcc, betreff, text, anlagen, "
        "nachricht_id, message_id, server, bestaetigt, programmversion) "
        "VALUES (?, ?, 'laeuft', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        vorgangId, v.Gestartet, v.Absender, *jAn, *jCc, *jBcc, v.Betreff, v.Text, *jAnlagen, v.NachrichtID,
        v.MessageID, v.Server, *jBestaetigt, programmversion);
    if (!ein) return Fehlschlag(ein.error());
    // The later steps and ausgangSpeichern find the dispatch by this id.
    v.ID = ein->letzteId;
    vorgang::UebergabeNeu u;
    u.VorgangID = vorgangId;
    u.AusfertigungNr = kopie->Nr;
    u.Weg = "email";
    u.VersandID = v.ID;
    u.Zeit = v.Gestartet;
    u.Programmversion = programmversion;
    // Part of the same transaction, so no handover is recorded without its dispatch, nor a
    // dispatch without its handover.
    if (auto r = Vorgang->UebergabeEintragen(tx, u); !r) return Fehlschlag(r.error());
    auto eintrag = vorgangEintrag("versand_gestartet", vorgangId, v.Gestartet, "ok");
    JsonSortiert namen = JsonSortiert::array();
    for (const auto& a : anlagen) namen.push_back(a.Dateiname);
    // The entry leaves out the body and gives the blind copy only as yes or no; the hash of the
    // archived message links it to the full text.
    eintrag.Details = {{"versand", v.ID},
                       {"an", v.An},
                       {"cc", v.Cc},
                       {"kopieAnMich", !v.Bcc.empty()},
                       {"betreff", v.Betreff},
                       {"anlagen", namen},
                       {"ausfertigung", vorgang::Bezeichnung(kopie->Nr)},
                       {"nachricht", archiviert->datei.SHA256},
                       {"messageId", v.MessageID},
                       {"server", v.Server},
                       {"bestaetigt", v.Bestaetigt}};
    if (auto p = protokoll::Schreiben(tx, jetzt(), eintrag); !p) return Fehlschlag(p.error());
    return {};
  });
  // The last exit before the transmission: if any step above failed, nothing goes to the server.
  if (!erste) return Fehlschlag(erste.error());

  // 15.–16. The transmission, with exactly the archived bytes.
  auto t = (Uebertragen ? Uebertragen : mailer::Transmit)(konto, mailer::Recipients(m), gebaut->Raw);
  // Every way the transmission can end is turned into an Ausgang, and none returns early;
  // otherwise the dispatch would stay "laeuft".
  Ausgang a;
  if (!t.error) {
    a.ServerAntwort = t.result.ServerReply;
    if (t.result.Rejected.empty()) {
      a.Status = "angenommen";
    } else {
      a.Status = "teilweise";
      // One rejected recipient among three gives "teilweise", which later drafts count as already
      // sent.
      a.Abgelehnt = t.result.Rejected;
      a.Fehler = "Einige Empfänger hat der Server abgelehnt.";
    }
  } else if (!t.error->Phase.empty()) {
    a.Phase = t.error->Phase;
    a.Abgelehnt = t.error->Rejected;
    // The difference matters for the next attempt: "unklar" makes hinweise demand a confirmation
    // because the mail may have arrived, "nicht_gesendet" raises no such hint.
    a.Status = t.error->Uncertain ? "unklar" : "nicht_gesendet";
    a.Fehler = Meldung(*t.error);
  } else {
    // An error without a phase has only its text to record and counts as not sent.
    a.Status = "nicht_gesendet";
    a.Fehler = t.error->Err.Text();
  }
  // 17.–18. The outcome.
  std::string ende = zeit::RFC3339(jetzt());
  // The result has three cases: an error, false when the dispatch was no longer running, and true
  // when the outcome was stored.
  auto zweite = ausgangSpeichern(v.ID, vorgangId, a, ende);
  if (!zweite) {
    // The mail may be out although its outcome could not be stored. The caller gets the dispatch
    // still marked "laeuft", with its id, along with the error.
    if (ergebnis) ergebnis->versand = v;
    return Fehlschlag(zweite.error());
  }
  if (!*zweite) {
    // Closed meanwhile by a recovery: its record is the one that stands.
    auto gespeichert = Laden(vorgangId, v.ID);
    if (!gespeichert) {
      if (ergebnis) ergebnis->versand = v;
      return Fehlschlag(gespeichert.error());
    }
    if (ergebnis) ergebnis->versand = *gespeichert;
    // Returns the stored record and discards the outcome in `a`, so the caller sees the same state
    // as the database.
    return *gespeichert;
  }
  // Copied only after the outcome has been stored, so the error exits above never hand out a
  // status that the database lacks.
  v.Status = a.Status;
  v.Abgeschlossen = ende;
  v.ServerAntwort = a.ServerAntwort;
  v.Abgelehnt = a.Abgelehnt;
  v.Phase = a.Phase;
  v.Fehler = a.Fehler;
  if (ergebnis) ergebnis->versand = v;
  return v;
}

}  // namespace zelto::versand

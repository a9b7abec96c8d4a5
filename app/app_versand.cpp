// The bound methods of e-mail dispatch: the mail settings card, the send
// dialog and the dispatch history of a case. They join the stored settings
// with the SMTP password of the keyring into an account and hand the work to
// the dispatch service or the mail package; the password itself is never
// written anywhere but the keyring.
#include <ctime>
#include <filesystem>

#include "app/app.h"
#include "app/argumente.h"
#include "app/dateien.h"
#include "internal/basis/format.h"
#include "internal/geheim/geheim.h"
#include "internal/version/version.h"

namespace zelto::app {

namespace fs = std::filesystem;

namespace {

// These three are returned unchanged, so their text is what the caller receives; the first two
// come from versandKonto and therefore reach a connection test, a test message and a real send
// alike.
const Fehler ErrNichtEingerichtet =
    Fehler::Kennung("Der E-Mail-Versand ist noch nicht eingerichtet (Einstellungen → E-Mail-Versand).");
const Fehler ErrKeinPasswort = Fehler::Kennung(
    "Kein SMTP-Passwort hinterlegt (Einstellungen → E-Mail-Versand). Nach einem Rechnerwechsel muss es neu "
    "eingegeben werden.");
const Fehler ErrSendetBereits = Fehler::Kennung("Es wird bereits gesendet. Bitte warten.");

// Takes the place of the success sentence in VersandVerbindungTesten while practising, so that the
// answer doesn't claim a server was reached.
constexpr const char* kSimuliert = "Übung: Die Verbindung wurde nur simuliert – es wurde kein Server angesprochen.";

// Display text only: the account gets the raw setting, not this label. Whatever is neither "ssl"
// nor "none", an empty value included, reads as STARTTLS, so a further mode needs its own branch
// here.
std::string verschluesselungText(const std::string& v) {
  if (v == "ssl") return "SSL/TLS";
  if (v == "none") return "unverschlüsselt";
  return "STARTTLS";
}

// Server "mx", port 465 and "ssl" give "mx:465 (SSL/TLS)".
std::string serverText(const einstellung::Versand& v) {
  return Format("%s:%d (%s)", v.Server, v.Port, verschluesselungText(v.Verschluesselung));
}

// Local time as in "02.02.2026 14:05:09". localtime_r fills the caller's own struct instead of a
// shared one, so concurrent calls don't disturb each other. With a four-digit year the text takes
// 19 characters and the terminator, well within the 32 bytes; a longer format must still fit,
// because strftime leaves the buffer undefined otherwise.
std::string ortszeit() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char puffer[32];
  std::strftime(puffer, sizeof puffer, "%d.%m.%Y %H:%M:%S", &tm);
  return puffer;
}

// Strips the end first, so a text of nothing but blanks is already empty when the front is
// scanned; i then stays 0 and substr(0) gives an empty string. Blanks between other characters are
// kept.
std::string getrimmt(std::string s) {
  auto leer = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && leer(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && leer(s[i])) ++i;
  return s.substr(i);
}

}  // namespace

// The name of the keyring entry, shared by reading, storing and deleting; if it changes, passwords
// already stored are no longer found. Practising is decided before the tenant: tenant 3 uses
// "smtp-passwort-mandant-3", but "smtp-passwort-uebung" while practising, so practice can't
// overwrite the real password. Ids up to 1 share the plain name.
std::string App::versandGeheim(const Verdrahtung& w) {
  if (w.uebungAktiv) return "smtp-passwort-uebung";
  if (w.mandant.id <= 1) return "smtp-passwort";
  return Format("%s-mandant-%d", "smtp-passwort", w.mandant.id);
}

// Builds the account for one test or send, reading settings and password afresh on each call, so a
// change takes effect with the next one. Incomplete settings fail before the keyring is touched.
// The result holds the password in plain form and shouldn't be logged or put into an answer.
Ergebnis<App::Konto> App::versandKonto(const Verdrahtung& w) const {
  auto v = w.einstellung->VersandLaden();
  if (!v) return Fehlschlag(v.error());
  if (!v->Eingerichtet()) return Fehlschlag(ErrNichtEingerichtet);
  Konto k;
  k.einstellung = *v;
  k.account.Host = v->Server;
  k.account.Port = static_cast<int>(v->Port);
  k.account.Username = v->Benutzer;
  k.account.Encryption = v->Verschluesselung;
  k.account.AuthEnabled = v->Anmeldung;
  k.account.SkipCertificateVerify = v->ZertifikatIgnorieren;
  k.account.TimeoutSeconds = static_cast<int>(v->Zeitlimit);
  k.account.FromAddress = v->Absender;
  k.account.FromName = v->AbsenderName;
  // A test or send ends when the program does (the window is closed, SIGTERM).
  k.account.Stop = halt_.get_token();
  // Without a login the keyring is not asked at all: a missing password, or
  // a keyring that is not running, is then no obstacle.
  if (v->Anmeldung) {
    auto p = geheim::Lesen(versandGeheim(w));
    if (!p) {
      // A missing entry becomes the sentence that tells the user where to enter the password.
      // Other keyring failures pass through unchanged, so that they aren't mistaken for a missing
      // password.
      if (p.error().Ist(geheim::ErrNichtGespeichert)) return Fehlschlag(ErrKeinPasswort);
      return Fehlschlag(p.error());
    }
    k.account.Password = std::move(*p);
  }
  return k;
}

Ergebnis<Json> App::VersandEinstellungLaden() const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto v = w.einstellung->VersandLaden();
  einstellung::Versand konto = v ? *v : einstellung::Versand{};
  std::string name = versandGeheim(w);
  // The answer carries whether a password can be read, not the password. Any failed read gives
  // false, so false can also mean that the keyring didn't answer.
  Json j = {{"konto", einstellung::ZuJson(konto)},
            {"passwortHinterlegt", static_cast<bool>(geheim::Lesen(name))},
            {"eingerichtet", konto.Eingerichtet()},
            {"platzhalter", versand::PlatzhalterNamen()},
            {"speicherort", "Schlüsselbund des Systems („" + geheim::Ziel(name) + "“)"}};
  // The key is present only while practising; a reader has to take its absence as false.
  if (w.uebungAktiv) j["simuliert"] = true;
  if (!v) return Fehlschlag(v.error());
  return j;
}

// There are three outcomes: an error, an object with "felder" and "meldung" for refused settings,
// or an empty object for success. The settings are saved before the password, and nothing here
// takes them back if the keyring then fails.
Ergebnis<Json> App::VersandEinstellungSpeichern(const Json& konto, const std::string& passwort) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  einstellung::Versand v;
  if (auto a = einstellung::AusJson(konto, v); !a) return Fehlschlag(a.error());
  auto g = w.einstellung->VersandSpeichern(v);
  if (!g) return Fehlschlag(g.error());
  Json ergebnis = Json::object();
  if (!g->Ok()) {
    // Refused settings leave the password alone too: it belongs to them.
    ergebnis["felder"] = g->Pruefung.Felder;
    ergebnis["meldung"] = "Bitte die markierten Angaben prüfen.";
    return ergebnis;
  }
  // Empty means "leave the stored password as it is", so the settings can be saved without typing
  // it again. Removing it is the job of VersandPasswortEntfernen.
  if (passwort.empty()) return ergebnis;
  if (auto r = geheim::Speichern(versandGeheim(w), passwort); !r)
    return Fehlschlag(Fehlerf("Das Passwort konnte nicht im Schlüsselbund des Systems gespeichert werden: %w",
                              r.error()));
  // Logged after the keyring has accepted the password, with server and user but without the
  // password itself.
  systemProtokoll("smtp_passwort_gespeichert", "ok", JsonSortiert{{"server", v.Server}, {"benutzer", v.Benutzer}});
  return ergebnis;
}

// Goes through stand() rather than bereit(), so no readiness error is returned ahead of the
// deletion. A failed deletion is returned and leaves no log entry.
Ergebnis<> App::VersandPasswortEntfernen() {
  Stand s = stand();
  if (auto r = geheim::Loeschen(versandGeheim(*s)); !r) return r;
  systemProtokoll("smtp_passwort_entfernt", "ok", JsonSortiert::object());
  return {};
}

Ergebnis<std::string> App::VersandVerbindungTesten() {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto k = versandKonto(w);
  if (!k) return Fehlschlag(k.error());
  // A reference into k, which has to live as long as v is used.
  const auto& v = k->einstellung;
  // Tested after versandKonto, so missing settings or a missing password fail while practising
  // too; what is left out is the contact with the server.
  if (w.uebungAktiv) {
    systemProtokoll("smtp_verbindungstest", "ok",
                    JsonSortiert{{"server", v.Server}, {"port", v.Port}, {"simuliert", true}});
    return std::string(kSimuliert);
  }
  // The sense is the reverse of Ergebnis: a value here means the check failed.
  auto fehler = mailer::Check(k->account);
  if (fehler) {
    // Worded once, so that the log entry and the answer to the user carry the same text.
    std::string text = versand::Meldung(*fehler);
    systemProtokoll("smtp_verbindungstest", "fehler",
                    JsonSortiert{{"server", v.Server}, {"port", v.Port}, {"fehler", text}});
    return Fehlschlag(text);
  }
  systemProtokoll("smtp_verbindungstest", "ok", JsonSortiert{{"server", v.Server}, {"port", v.Port}});
  // Without login nothing was logged in to, and the sentence must not claim it.
  if (!v.Anmeldung) return Format("Verbindung zu %s ohne Anmeldung erfolgreich.", serverText(v));
  return Format("Verbindung zu %s und Anmeldung erfolgreich.", serverText(v));
}

Ergebnis<std::string> App::VersandTestnachricht(const std::string& adresse) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto k = versandKonto(w);
  if (!k) return Fehlschlag(k.error());
  const auto& v = k->einstellung;
  std::string an = getrimmt(adresse);
  // A missing or blank address sends the test to the sender's own address. The validity check
  // follows this step and so covers the fallback as well.
  if (an.empty()) an = v.Absender;
  if (!einstellung::EmailGueltig(an)) return Fehlschlag(Format("„%s“ ist keine gültige E-Mail-Adresse.", an));
  mailer::Message m;
  m.To = {an};
  m.Subject = "Zelto – Testnachricht";
  m.ReplyTo = v.AntwortAn;
  m.Text = "Diese Testnachricht wurde von Zelto gesendet.\n\n"
           "Wenn sie angekommen ist, ist der E-Mail-Versand richtig eingerichtet.\n\n"
           "Server: " + serverText(v) + "\nZeitpunkt: " + ortszeit();
  auto b = mailer::Build(k->account, m);
  if (!b) return Fehlschlag(b.error());
  auto empfaenger = mailer::Recipients(m);
  // Both branches get the same recipients and the same built message, and both results pass
  // through the code below, so practising exercises everything but the transmission.
  mailer::Transmission t = w.uebungAktiv ? simulierterVersand(k->account, empfaenger, b->Raw)
                                         : mailer::Transmit(k->account, empfaenger, b->Raw);
  if (t.error) {
    std::string text = versand::Meldung(*t.error);
    systemProtokoll("smtp_testnachricht", "fehler", JsonSortiert{{"an", an}, {"fehler", text}});
    return Fehlschlag(text);
  }
  systemProtokoll("smtp_testnachricht", "ok", JsonSortiert{{"an", an}, {"serverAntwort", t.result.ServerReply}});
  // Acceptance by the server doesn't prove delivery, hence the request to look in the mailbox.
  return Format("Testnachricht an %s vom Server angenommen (%s). Bitte im Postfach nachsehen.", an,
                t.result.ServerReply);
}

// Settings that aren't complete are no error here, unlike in VersandSenden: the dialog can still
// be filled and learns of it through "eingerichtet". The keyring isn't asked.
Ergebnis<Json> App::VersandVorbereiten(int64_t vorgangId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto v = w.einstellung->VersandLaden();
  if (!v) return Fehlschlag(v.error());
  auto e = w.versand->Vorbereiten(vorgangId, *v);
  if (!e) return Fehlschlag(e.error());
  Json j = versand::ZuJson(*e);
  j["eingerichtet"] = v->Eingerichtet();
  j["kopieAnMich"] = v->KopieAnMich;
  j["absender"] = v->Absender;
  return j;
}

Ergebnis<Json> App::VersandSenden(int64_t vorgangId, const Json& auftragJson) {
  // Held for the whole send, whatever the outcome: no second send, tenant
  // switch, practice switch or update start meanwhile.
  auto sperre = datenSperreVersuchen();
  // The lock is tried, not waited for, so a second call is answered at once instead of queueing
  // another send. It is released when sperre goes out of scope, on the error returns too.
  if (!sperre.owns_lock()) return Fehlschlag(ErrSendetBereits);
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto auftrag = versand::AuftragAusJson(auftragJson);
  if (!auftrag) return Fehlschlag(auftrag.error());
  auto k = versandKonto(w);
  if (!k) return Fehlschlag(k.error());
  // The reply address comes from the settings and replaces whatever the request carried.
  auftrag->AntwortAn = k->einstellung.AntwortAn;
  // While practising the wiring gave the service the simulated transmission:
  // the whole send runs (archive, record, handover, audit), no server is
  // contacted.
  versand::Sendeergebnis se;
  auto r = w.versand->Senden(vorgangId, *auftrag, k->account, std::string(version::Version), &se);
  if (!r) {
    // A needed confirmation is an answer, not a failure: the caller gets the list under
    // "bestaetigen" in place of "versand". Both conditions are needed, because the list is read
    // through se.bestaetigen; without it the error is returned as such.
    if (r.error().Ist(versand::ErrBestaetigung) && se.bestaetigen) {
      Json liste = Json::array();
      for (const auto& h : se.bestaetigen->Fehlende) liste.push_back(versand::ZuJson(h));
      return Json{{"bestaetigen", liste}};
    }
    return Fehlschlag(r.error());
  }
  return Json{{"versand", versand::ZuJson(*r)}};
}

Ergebnis<Json> App::VersandListe(int64_t vorgangId) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto l = (*s)->versand->Liste(vorgangId);
  if (!l) return Fehlschlag(l.error());
  // Starts as an array, so a case without dispatches answers [] and not null.
  Json j = Json::array();
  for (const auto& v : *l) j.push_back(versand::ZuJson(v));
  return j;
}

Ergebnis<Json> App::VersandKlaeren(int64_t vorgangId, int64_t versandId, bool angekommen,
                                   const std::string& notiz) const {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  auto v = (*s)->versand->Klaeren(vorgangId, versandId, angekommen, notiz);
  if (!v) return Fehlschlag(v.error());
  return versand::ZuJson(*v);
}

// Follows the dispatch record to its NachrichtID, loads that document from the archive and reads
// its content; a failure in any of these steps returns before a file is written.
Ergebnis<> App::VersandNachrichtOeffnen(int64_t vorgangId, int64_t versandId) {
  auto s = bereit();
  if (!s) return Fehlschlag(s.error());
  const Verdrahtung& w = **s;
  auto v = w.versand->Laden(vorgangId, versandId);
  if (!v) return Fehlschlag(v.error());
  auto d = w.archiv->Laden(v->NachrichtID);
  if (!d) return Fehlschlag(d.error());
  auto inhalt = w.archiv->Lesen(*d);
  if (!inhalt) return Fehlschlag(inhalt.error());
  // Wraps the errors of preparing the copy only; those of the record and the archive keep their
  // own text.
  auto bereitstellen = [](const Fehler& f) { return Fehlerf("Nachricht konnte nicht bereitgestellt werden: %w", f); };
  auto ordner = ansichtOrdner(w);
  if (!ordner) return Fehlschlag(bereitstellen(ordner.error()));
  // Only a copy leaves the program: the archived file is never handed over.
  std::string ziel = (fs::path(*ordner) / Format("Versand_%d_%d.eml", vorgangId, versandId)).string();
  // The name is made of the two ids, as in "Versand_12_3.eml", so opening the same message again
  // replaces the earlier copy instead of adding another. Mode 0600 keeps the mail readable for its
  // owner alone.
  if (auto r = dateien::Ersetzen(ziel, *inhalt, 0600); !r) return Fehlschlag(bereitstellen(r.error()));
  // With no opener set, the call succeeds and the copy stays in the folder.
  if (!dateiOeffnen_) return {};
  return dateiOeffnen_(ziel);
}

// Enters each method under the name it is called by. The lambdas unpack the positional arguments,
// counted from 0: Arg for required ones, ArgOder for those with a default. They capture this, so
// the table must not be used beyond the life of the App.
void App::registrierenVersand() {
  methoden_["VersandEinstellungLaden"] = [this](const Json&) { return VersandEinstellungLaden(); };
  methoden_["VersandEinstellungSpeichern"] = [this](const Json& a) -> Ergebnis<Json> {
    auto konto = Arg<Json>(a, 0, "VersandEinstellungSpeichern");
    // Left out, the password becomes "", which keeps the stored one.
    auto passwort = ArgOder<std::string>(a, 1, "VersandEinstellungSpeichern", "");
    if (!konto) return Fehlschlag(konto.error());
    if (!passwort) return Fehlschlag(passwort.error());
    return VersandEinstellungSpeichern(*konto, *passwort);
  };
  methoden_["VersandPasswortEntfernen"] = [this](const Json&) {
    return OhneErgebnis(VersandPasswortEntfernen());
  };
  methoden_["VersandVerbindungTesten"] = [this](const Json&) { return AlsText(VersandVerbindungTesten()); };
  methoden_["VersandTestnachricht"] = [this](const Json& a) -> Ergebnis<Json> {
    auto an = ArgOder<std::string>(a, 0, "VersandTestnachricht", "");
    if (!an) return Fehlschlag(an.error());
    return AlsText(VersandTestnachricht(*an));
  };
  methoden_["VersandVorbereiten"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VersandVorbereiten");
    if (!id) return Fehlschlag(id.error());
    return VersandVorbereiten(*id);
  };
  methoden_["VersandSenden"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VersandSenden");
    // Both arguments are read before either is checked; if both are faulty, the error of the id is
    // the one reported.
    auto auftrag = Arg<Json>(a, 1, "VersandSenden");
    if (!id) return Fehlschlag(id.error());
    if (!auftrag) return Fehlschlag(auftrag.error());
    return VersandSenden(*id, *auftrag);
  };
  methoden_["VersandListe"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VersandListe");
    if (!id) return Fehlschlag(id.error());
    return VersandListe(*id);
  };
  methoden_["VersandKlaeren"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VersandKlaeren");
    auto vid = Arg<int64_t>(a, 1, "VersandKlaeren");
    // Required, unlike the note: a call without it fails instead of being recorded as "not
    // arrived".
    auto angekommen = Arg<bool>(a, 2, "VersandKlaeren");
    auto notiz = ArgOder<std::string>(a, 3, "VersandKlaeren", "");
    if (!id) return Fehlschlag(id.error());
    if (!vid) return Fehlschlag(vid.error());
    if (!angekommen) return Fehlschlag(angekommen.error());
    if (!notiz) return Fehlschlag(notiz.error());
    return VersandKlaeren(*id, *vid, *angekommen, *notiz);
  };
  methoden_["VersandNachrichtOeffnen"] = [this](const Json& a) -> Ergebnis<Json> {
    auto id = Arg<int64_t>(a, 0, "VersandNachrichtOeffnen");
    auto vid = Arg<int64_t>(a, 1, "VersandNachrichtOeffnen");
    if (!id) return Fehlschlag(id.error());
    if (!vid) return Fehlschlag(vid.error());
    return OhneErgebnis(VersandNachrichtOeffnen(*id, *vid));
  };
}

}  // namespace zelto::app

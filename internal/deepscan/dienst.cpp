// The relay client: submits a stage as a job, polls it, restores and reads
// the answer, and decides whether a second, larger model must look again.
#include <thread>

#include "internal/basis/base64.h"
#include "internal/basis/format.h"
#include "internal/deepscan/deepscan.h"

namespace zelto::deepscan {

namespace {

using Uhr = std::chrono::steady_clock;

// 4 MiB (4 * 1024 * 1024); rufen hands it to online::Anfrage with each request.
constexpr size_t AntwortMax = 4194304;

struct Serverantwort {
  std::string text, stopReason, modell;
  int64_t eingabe = 0, ausgabe = 0;
};

// inhalt stays empty unless the reply carries an "antwort" object, so abholen can tell a finished
// job with an answer from one without.
struct antwort {
  bool ok = false;
  std::string fehler, auftrag, status;
  std::optional<Serverantwort> inhalt;
  Stand stand;
};

// Encodes byte by byte: a blank becomes '+', the two UTF-8 bytes of "ü" become "%C3%BC". The loop
// variable is unsigned because std::isalnum must not get a negative value and c >> 4 has to stay
// within 0 to 15 to index hex.
std::string abfrageWert(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string aus;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') aus += static_cast<char>(c);
    else if (c == ' ') aus += '+';
    else aus += '%', aus += hex[c >> 4], aus += hex[c & 15];
  }
  return aus;
}

// Reads a reply; a member of the wrong type makes it undecodable.
std::optional<antwort> dekodieren(std::string_view rumpf) {
  auto j = JsonLesen(rumpf, "");
  if (!j || !j->is_object()) return std::nullopt;
  try {
    antwort a;
    // A missing or null member leaves the default in place; one of the wrong type makes get throw,
    // which ends in the catch below.
    auto text = [&](const Json& o, const char* k, std::string& ziel) {
      if (o.contains(k) && !o[k].is_null()) ziel = o[k].get<std::string>();
    };
    auto zahl = [&](const Json& o, const char* k, int64_t& ziel) {
      if (o.contains(k) && !o[k].is_null()) ziel = o[k].get<int64_t>();
    };
    if (j->contains("ok") && !(*j)["ok"].is_null()) a.ok = (*j)["ok"].get<bool>();
    text(*j, "fehler", a.fehler);
    text(*j, "auftrag", a.auftrag);
    text(*j, "status", a.status);
    if (j->contains("antwort") && !(*j)["antwort"].is_null()) {
      const auto& s = (*j)["antwort"];
      if (!s.is_object()) return std::nullopt;
      Serverantwort sa;
      text(s, "text", sa.text);
      text(s, "stop_reason", sa.stopReason);
      zahl(s, "eingabe", sa.eingabe);
      zahl(s, "ausgabe", sa.ausgabe);
      text(s, "modell", sa.modell);
      a.inhalt = sa;
    }
    zahl(*j, "rest", a.stand.rest);
    zahl(*j, "frei", a.stand.frei);
    zahl(*j, "genutzt", a.stand.genutzt);
    text(*j, "monat", a.stand.monat);
    text(*j, "neu_ab", a.stand.neuAb);
    return a;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// a is set whenever the body could be decoded, even if ergebnis is a failure. That is how
// StandAbrufen still gets the counters out of a refused call.
struct Ruf {
  Ergebnis<> ergebnis;
  std::optional<antwort> a;
};

// Makes one request and sorts its outcome: transport first, then decoding, then HTTP status.
// Success needs both status 200 and ok; a 200 without ok ends in the last line as a failure.
Ruf rufen(const Dienst& d, online::Frist frist, bool post, std::string_view abfrage, std::string_view rumpf) {
  std::string basis = d.basis;
  while (!basis.empty() && basis.back() == '/') basis.pop_back();
  std::string adresse = basis + "/api/deepscan.php" + std::string(abfrage);
  // The timeout is set on a local copy, so the shared client keeps its own. A client given in
  // d.klient is used as it is, without these 60 seconds.
  online::Klient eigener = online::GemeinsamerKlient();
  eigener.zeitlimit = std::chrono::milliseconds(60000);
  const online::Klient& k = d.klient ? *d.klient : eigener;
  online::Kopfzeilen kopf{{"Content-Type", "application/json"}, {"User-Agent", "Zelto/" + d.version}};
  auto r = online::Anfrage(k, frist, adresse, kopf, post, rumpf, AntwortMax);
  if (!r) return {Fehlschlag(Fehlerf("Deep-Scan-Dienst nicht erreichbar: %w", r.error())), std::nullopt};
  auto a = dekodieren(r->rumpf);
  if (!a) return {Fehlschlag(Format("Deep-Scan-Dienst: unerwartete Antwort (HTTP %d)", r->status)), std::nullopt};
  // Tested before the other statuses, so a reply that names "kontingent" counts as used-up quota
  // whatever its HTTP status.
  if (r->status == 402 || a->fehler == "kontingent") return {Fehlschlag(ErrKontingent), a};
  if (r->status == 503) return {Fehlschlag(NichtVerfuegbar(a->fehler)), a};
  if (r->status == 429) return {Fehlschlag(a->fehler), a};
  if (r->status == 200 && a->ok) return {{}, a};
  // abholen searches the error text for "HTTP 404"; changing this wording, or that of the
  // undecodable reply above, changes when polling gives up.
  return {Fehlschlag(Format("Deep-Scan-Dienst: HTTP %d %s", r->status, a->fehler)), a};
}

bool abgelaufen(online::Frist frist) { return frist != online::OhneFrist() && Uhr::now() >= frist; }

// Waits, reports a tick, then asks, until the job is "fertig" or "fehler" or a limit is hit. Any
// other status counts as still running.
Ergebnis<Serverantwort> abholen(const Dienst& d, online::Frist frist, const std::string& auftrag,
                                const std::function<void(int)>& tick) {
  // Zero or negative settings mean the defaults: a poll every 3 seconds, for about 10 minutes.
  auto intervall = d.intervall.count() > 0 ? d.intervall : std::chrono::milliseconds(3000);
  auto hoechstens = d.hoechstens.count() > 0 ? d.hoechstens : std::chrono::milliseconds(600000);
  auto ende = Uhr::now() + hoechstens;
  int fehlversuche = 0;
  for (int zyklus = 0;; ++zyklus) {
    auto wach = Uhr::now() + intervall;
    // If the deadline comes before the next poll, no further request is made. With 2 seconds left
    // and an interval of 3, it sleeps those 2 seconds and fails.
    if (frist != online::OhneFrist() && frist < wach) {
      std::this_thread::sleep_until(frist);
      return Fehlschlag("Deep Scan: Zeitlimit des Laufs überschritten");
    }
    std::this_thread::sleep_until(wach);
    tick(zyklus);
    auto r = rufen(d, frist, false, "?installation=" + abfrageWert(d.installation) + "&auftrag=" + abfrageWert(auftrag), "");
    if (!r.ergebnis) {
      // Single failed polls are tolerated: the fifth in a row ends the wait, and a good reply sets
      // the count back to 0. A 404 ends it at once, as does a deadline that has passed.
      ++fehlversuche;
      if (fehlversuche >= 5 || abgelaufen(frist) || r.ergebnis.error().Text().find("HTTP 404") != std::string::npos)
        return Fehlschlag(r.ergebnis.error());
      continue;
    }
    if (r.a->status == "fehler") return Fehlschlag(r.a->fehler);
    if (r.a->status == "fertig") {
      if (!r.a->inhalt) return Fehlschlag("Deep Scan: leere Antwort");
      return *r.a->inhalt;
    }
    // Checked after the status, so an answer that arrives late is still taken.
    if (Uhr::now() > ende) return Fehlschlag("Deep Scan: Zeitüberschreitung – bitte später erneut versuchen");
    fehlversuche = 0;
  }
}

std::string trim(std::string_view s) {
  auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(" \t\r\n\f\v") - a + 1));
}

// Empty text is tested first, so a refusal without text is reported through its stop reason in
// brackets. A cut-off answer is rejected before any attempt to parse it.
Ergebnis<Auswertung> auswertenAntwort(const Text& t, const Serverantwort& s) {
  if (trim(s.text).empty()) return Fehlschlag(Format("Deep Scan lieferte keinen Text (%s)", s.stopReason));
  if (s.stopReason == "max_tokens") return Fehlschlag("Antwort abgeschnitten – Beleg zu umfangreich für einen Durchgang");
  if (s.stopReason == "refusal") return Fehlschlag("Die Anfrage wurde von der KI abgelehnt");
  // Placeholders are put back before parsing, because Zurueck inserts values already escaped for
  // JSON text.
  return Auswerten(t.Zurueck(s.text), t.lokal, true);
}

std::string klein(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The identifier, not the message, marks this kind of error, so IstNichtVerfuegbar recognises it
// whatever text the relay sent.
Fehler NichtVerfuegbar(std::string meldung) { return Fehler(std::move(meldung), ErrNichtVerfuegbarKennung); }
bool IstNichtVerfuegbar(const Fehler& f) { return f.Ist(ErrNichtVerfuegbarKennung); }

// Every model other than ModellKlein gets the second name.
std::string Drahtname(std::string_view modell) { return modell == ModellKlein ? "haiku" : "sonnet"; }

Json ZuJson(const Stufe& s) {
  Json j;
  j["modell"] = s.modell;
  j["ergebnis"] = s.ergebnis;
  j["sekunden"] = s.sekunden;
  j["eingabe"] = s.eingabe;
  j["ausgabe"] = s.ausgabe;
  return j;
}

Json ZuJson(const Meldung& m) {
  Json j;
  j["stufe"] = m.stufe;
  j["stufen"] = m.stufen;
  j["modell"] = m.modell;
  j["text"] = m.text;
  j["rest"] = m.rest;
  j["seiten"] = m.seiten;
  j["sekunde"] = m.sekunde;
  return j;
}

// Two pages and 11999 bytes still start with the small model; a third page or the 12000th byte
// goes straight to the large one. The first argument has no influence. The list is never empty,
// which Durchfuehren relies on.
std::vector<std::string> StufenFuer(std::string_view, int seiten, size_t textBytes) {
  if (seiten > 2 || textBytes > 11999) return {std::string(ModellGross)};
  return {std::string(ModellKlein), std::string(ModellGross)};
}

// The first reason found wins and ends up in the stage record and the progress text. With an error
// given, the evaluation is not looked at.
std::pair<bool, std::string> Brauchbar(const Fehler* fehler, const Auswertung& a) {
  if (fehler) return {false, fehler->Text()};
  if (a.daten.positionen.empty()) return {false, "keine Positionen"};
  if (a.daten.summen.brutto.empty()) return {false, "Bruttobetrag fehlt"};
  if (a.fehler > 0) return {false, Format("%d Prüffehler", a.fehler)};
  // Matches parts of words, ignoring case: a doubt about "Nettobetrag" contains "netto" and makes
  // the result unusable, while one about "Lieferdatum" does not.
  for (const auto& u : a.unsicher) {
    auto k = klein(u);
    for (const char* w : {"position", "summe", "brutto", "netto"})
      if (k.find(w) != std::string::npos) return {false, "KI unsicher bei " + u};
  }
  return {true, ""};
}

// Fills *stand even when the call fails: with the counters of the reply if it could be decoded,
// otherwise with defaults.
Ergebnis<Stand> Dienst::StandAbrufen(online::Frist frist, Stand* stand) const {
  auto r = rufen(*this, frist, false, "?installation=" + abfrageWert(installation), "");
  Stand s = r.a ? r.a->stand : Stand{};
  if (stand) *stand = s;
  if (!r.ergebnis) return Fehlschlag(r.ergebnis.error());
  return s;
}

// Runs the stages in order until one is usable. An unusable evaluation is kept as a fallback, so
// success here does not mean that Brauchbar agreed; the stage records tell.
Ergebnis<Scanergebnis> Dienst::Durchfuehren(online::Frist frist, const Text& t,
                                            const std::function<void(const Meldung&)>& fortschrittArg,
                                            Scanergebnis* teil) const {
  auto fortschritt = fortschrittArg ? fortschrittArg : [](const Meldung&) {};
  auto stufen = StufenFuer("auto", t.seiten, t.text.size());
  std::string bild = t.bild.empty() ? "" : Base64(t.bild);
  const auto start = Uhr::now();
  auto seit = [&] { return std::chrono::duration_cast<std::chrono::seconds>(Uhr::now() - start).count(); };
  Scanergebnis e;
  bool hatAuswertung = false;
  std::optional<Fehler> letzter;
  std::string folge;
  const int n = static_cast<int>(stufen.size());
  // Hands the stages and totals so far to teil even on failure. *letzter may be read because each
  // path that gets here without an evaluation has set it.
  auto fertig = [&](bool mitDauer) -> Ergebnis<Scanergebnis> {
    if (mitDauer) e.sekunden = std::chrono::duration<double>(Uhr::now() - start).count();
    if (teil) *teil = e;
    if (hatAuswertung) return e;
    return Fehlschlag(*letzter);
  };
  for (int i = 1; i <= n; ++i) {
    const auto& m = stufen[static_cast<size_t>(i - 1)];
    Json rumpf;
    rumpf["installation"] = installation;
    rumpf["version"] = version;
    rumpf["modell"] = Drahtname(m);
    rumpf["text"] = t.text;
    rumpf["bild"] = bild;
    rumpf["folge"] = folge;
    auto text = JsonText(rumpf);
    if (!text) return Fehlschlag(text.error());
    auto r = rufen(*this, frist, true, "", *text);
    if (!r.ergebnis) {
      // A second stage that cannot be submitted does not cost the caller the evaluation of the
      // first.
      if (hatAuswertung) break;
      letzter = r.ergebnis.error();
      return fertig(false);
    }
    e.rest = r.a->stand.rest;
    // Keeps the job id of the first stage; the request of the second carries it in "folge", while
    // the first sends it empty.
    if (folge.empty()) folge = r.a->auftrag;
    Meldung meldung{i, n, Drahtname(m), "Auswertung läuft", r.a->stand.rest, t.seiten, 0};
    fortschritt(meldung);
    const auto stufenStart = Uhr::now();
    Stufe stufe{m, "", 0, 0, 0};
    // Each poll sends the same message again with a new second. That second counts from the start
    // of the whole run, stufe.sekunden from the start of this stage.
    auto antwort = abholen(*this, frist, r.a->auftrag, [&](int) {
      meldung.sekunde = seit();
      fortschritt(meldung);
    });
    std::optional<Fehler> fehler;
    Auswertung auswertung;
    if (!antwort) {
      fehler = antwort.error();
    } else {
      // Added before the text is judged, so a cut-off or unreadable answer still counts in the
      // totals.
      stufe.eingabe = antwort->eingabe, stufe.ausgabe = antwort->ausgabe;
      e.eingabe += antwort->eingabe, e.ausgabe += antwort->ausgabe;
      auto a = auswertenAntwort(t, *antwort);
      if (!a) fehler = a.error();
      else auswertung = std::move(*a);
    }
    auto [brauchbar, grund] = Brauchbar(fehler ? &*fehler : nullptr, auswertung);
    stufe.ergebnis = brauchbar ? "ok" : "unbrauchbar: " + grund;
    stufe.sekunden = std::chrono::duration<double>(Uhr::now() - stufenStart).count();
    e.stufen.push_back(stufe);
    // A later evaluation replaces an earlier one, usable or not; a later error does not. If stage
    // 1 lacks the gross amount and stage 2 fails, the caller gets stage 1.
    if (!fehler) {
      e.auswertung = std::move(auswertung);
      e.modell = m;
      hatAuswertung = true;
    } else {
      letzter = *fehler;
    }
    if (brauchbar || abgelaufen(frist)) break;
    if (i < n)
      fortschritt(Meldung{i, n, Drahtname(m), "Ergebnis unsicher (" + grund + ") – genauere Auswertung", e.rest,
                          t.seiten, seit()});
  }
  return fertig(true);
}

}  // namespace zelto::deepscan

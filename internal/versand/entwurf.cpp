// The draft of a send: whether the case can be sent, the proposed recipient,
// subject and body from the user's templates, the files to attach with their
// newest check, and the hints the user must see (or confirm) first. Reads
// only.
#include <cctype>

#include "internal/basis/format.h"
#include "internal/dezimal/zahl.h"
#include "internal/versand/versand.h"
#include "internal/vorgang/ausfertigung.h"
#include "internal/vorgang/freigabe.h"
#include "internal/vorgang/text.h"

namespace zelto::versand {

namespace {

// "yyyy-mm-dd" (trimmed) as "DD.MM.YYYY"; any other text unchanged.
std::string deutschesDatum(const std::string& text) {
  // Only the shape is tested on the trimmed text: " 2026-03-05 " gives "05.03.2026". When the
  // shape does not match, the caller gets its untrimmed input back.
  auto t = vorgang::text::Getrimmt(text);
  // Has no bounds check of its own; the length test at the front of the condition below must run
  // first, or t[i] could read past the end.
  auto ziffern = [&](size_t a, size_t n) {
    for (size_t i = a; i < a + n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
  };
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !ziffern(0, 4) || !ziffern(5, 2) || !ziffern(8, 2)) return text;
  return t.substr(8, 2) + "." + t.substr(5, 2) + "." + t.substr(0, 4);
}

// The payable amount wins, and the gross total stands in when it is blank. A text that does not
// parse as a number is passed on as it is, so the mail still shows what the invoice holds.
std::string betrag(const rechnung::Summen& s) {
  std::string text = vorgang::text::Getrimmt(s.zahlbetrag).empty() ? s.brutto : s.zahlbetrag;
  auto z = dezimal::Kanonisch(text);
  return z ? z->Deutsch(2) : text;
}

// Length of a placeholder name character at s[i]: an ASCII letter or one of
// Ä Ö Ü ä ö ü; 0 for anything else.
size_t namenszeichen(std::string_view s, size_t i) {
  // The cast matters because char may be signed, and a negative value passed to isalpha is
  // undefined.
  auto c = static_cast<unsigned char>(s[i]);
  if (std::isalpha(c) && c < 0x80) return 1;
  // In UTF-8 the six umlauts are 0xC3 plus one of the bytes listed below. The length test keeps a
  // 0xC3 at the very end from reading past the view; "ß" (C3 9F) is not a name character.
  if (c == 0xC3 && i + 1 < s.size()) {
    switch (static_cast<unsigned char>(s[i + 1])) {
      case 0x84: case 0x96: case 0x9C: case 0xA4: case 0xB6: case 0xBC:
        return 2;
    }
  }
  return 0;
}

}  // namespace

// The names must match the keys that Platzhalter fills, and each may use only characters that
// namenszeichen accepts, or Fuellen would never recognise it.
const std::vector<std::string>& PlatzhalterNamen() {
  static const std::vector<std::string> namen = {"Rechnungsnummer", "Rechnungsdatum", "Betrag",      "Waehrung",
                                                 "Faellig",         "Kunde",          "Kundennummer", "Bestellnummer",
                                                 "LeitwegID",       "Firma",          "Ansprechpartner", "Format"};
  return namen;
}

// Every name gets an entry even when its value is empty, because Fuellen treats the two cases
// differently: an empty value drops the line, a missing key leaves the braces in the text.
std::map<std::string, std::string> Platzhalter(const std::string& format, const rechnung::Daten& d,
                                               const einstellung::Firma& firma) {
  return {
      {"Rechnungsnummer", d.nummer},
      {"Rechnungsdatum", deutschesDatum(d.datum)},
      {"Betrag", betrag(d.summen)},
      {"Waehrung", d.waehrung},
      {"Faellig", deutschesDatum(d.zahlung.faellig)},
      {"Kunde", d.kaeufer.name},
      {"Kundennummer", d.kundennummer},
      {"Bestellnummer", d.bestellnummer.empty() ? d.kaeuferreferenz : d.bestellnummer},
      {"LeitwegID", d.leitwegId},
      {"Firma", firma.Name.empty() ? d.verkaeufer.name : firma.Name},
      {"Ansprechpartner", firma.Ansprechpartner.empty() ? d.verkaeufer.ansprechpartner : firma.Ansprechpartner},
      {"Format", format},
  };
}

// Works line by line: a line with a known placeholder whose value is blank disappears entirely.
// "Hallo", "Bestellung {Bestellnummer}", "Gruß" without an order number becomes "Hallo", "Gruß".
std::string Fuellen(std::string_view vorlage, const std::map<std::string, std::string>& werte) {
  std::string t;
  for (size_t i = 0; i < vorlage.size(); ++i) {
    // Drops a carriage return only directly before a line feed, so the loop below has to split at
    // line feeds alone.
    if (vorlage[i] == '\r' && i + 1 < vorlage.size() && vorlage[i + 1] == '\n') continue;
    t += vorlage[i];
  }
  std::string aus;
  size_t start = 0;
  bool ersteZeile = true;
  // With "<=" an empty template or one ending in a line feed still gets its last, empty line. That
  // last line sets start to size + 1, which ends the loop.
  while (start <= t.size()) {
    auto ende = t.find('\n', start);
    if (ende == std::string::npos) ende = t.size();
    std::string_view zeile(t.data() + start, ende - start);
    std::string neu;
    bool weg = false;
    // The header has no increment because a placeholder moves i past its closing brace while plain
    // text moves it by one byte.
    for (size_t i = 0; i < zeile.size();) {
      if (zeile[i] == '{') {
        size_t j = i + 1;
        while (j < zeile.size()) {
          size_t n = namenszeichen(zeile, j);
          if (n == 0) break;
          j += n;
        }
        // "{}" and a name without its closing brace are no placeholders; their brace is copied as
        // plain text.
        if (j > i + 1 && j < zeile.size() && zeile[j] == '}') {
          std::string name(zeile.substr(i + 1, j - i - 1));
          auto w = werte.find(name);
          if (w != werte.end()) {
            // One blank value condemns the whole line, even if other placeholders on it have
            // values.
            if (vorgang::text::Getrimmt(w->second).empty()) weg = true;
            // The value goes to the output and is not scanned again, so braces inside a customer
            // name stay plain text.
            neu += w->second;
          } else {
            // An unknown name keeps its braces, which leaves a typing mistake in the template
            // visible to the user.
            neu += zeile.substr(i, j + 1 - i);
          }
          i = j + 1;
          continue;
        }
      }
      // Advancing by a single byte lets "{{Kunde}" yield one literal brace followed by the name.
      neu += zeile[i++];
    }
    if (!weg) {
      // The line feed goes before each kept line but the first, so a dropped first line leaves no
      // gap. A flag is needed since the first kept line may itself be empty.
      aus += (ersteZeile ? "" : "\n") + neu;
      ersteZeile = false;
    }
    start = ende + 1;
  }
  while (!aus.empty() && aus.back() == '\n') aus.pop_back();
  return aus;
}

// Called for all attachments of the draft and again by Dienst::Senden for the chosen ones. Both
// calls must produce the same codes, because the user's confirmations are matched by code.
std::vector<Hinweis> hinweise(const std::vector<Anlage>& anlagen, const std::vector<Versand>& bisher, int64_t kopie) {
  std::vector<Hinweis> aus;
  for (const auto& a : anlagen) {
    if (a.Pruefstatus == "ungueltig")
      aus.push_back({Format("ungueltig:%d", a.DateiID), "fehler",
                     Format("%s ist laut letzter Prüfung UNGÜLTIG. Der Empfänger kann die E-Rechnung womöglich "
                            "nicht verarbeiten oder weist sie zurück.",
                            a.Dateiname),
                     true});
    else if (a.Pruefstatus.empty() || a.Pruefstatus == "fehlgeschlagen")
      aus.push_back({Format("ungeprueft:%d", a.DateiID), "info",
                     Format("%s wurde nicht (erfolgreich) geprüft. Empfehlung: vorher „Prüfen …“.", a.Dateiname),
                     false});
  }
  // Partly accepted sends count as sent; "nicht_gesendet" and "laeuft" do not.
  int64_t gesendet = 0;
  bool unklar = false;
  for (const auto& v : bisher) {
    if (v.Status == "unklar") unklar = true;
    if (v.Status == "angenommen" || v.Status == "teilweise") ++gesendet;
  }
  if (unklar)
    aus.push_back({"unklar_vor", "warnung",
                   "Ein früherer Versand ist ungeklärt – die E-Mail ist womöglich schon angekommen. Erneut senden "
                   "kann zu einer doppelten Zustellung führen.",
                   true});
  std::string duplikat =
      kopie > 0 ? Format(" Sie geht als „Duplikat %d“ hinaus: das PDF trägt das Wasserzeichen „DUPLIKAT“, die "
                         "E-Rechnung (XML) ist unverändert.",
                         kopie)
                : "";
  // At most one of these two hints appears. A repeated send needs confirmation; a duplicate after
  // some other handover is only announced.
  if (gesendet > 0)
    aus.push_back({"erneut", "warnung", Format("Diese Rechnung wurde bereits %d× versendet.", gesendet) + duplikat,
                   true});
  else if (kopie > 0)
    aus.push_back({"duplikat", "info", "Das Original wurde bereits übergeben." + duplikat, false});
  return aus;
}

Ergebnis<Entwurf> Dienst::Vorbereiten(int64_t vorgangId, const einstellung::Versand& konto) const {
  return entwurf(vorgangId, &konto);
}

// Without templates (`konto` null) for the send, which takes subject and
// body from the order.
Ergebnis<Entwurf> Dienst::entwurf(int64_t vorgangId, const einstellung::Versand* konto) const {
  // A case that cannot be sent is returned as a draft with a reason in Grund, while an error means
  // that reading failed. Senden turns the reason into an error.
  Entwurf e;
  auto v = Vorgang->Laden(vorgangId);
  if (!v) return Fehlschlag(v.error());
  auto bisher = Liste(vorgangId);
  if (!bisher) return Fehlschlag(bisher.error());
  // Filled before the first refusal, so a draft that cannot be sent still lists the earlier
  // dispatches.
  e.Bisher = std::move(*bisher);
  if (v->Status != "ausgegeben") {
    e.Grund = "Erst die E-Rechnung erzeugen – versendet werden die erzeugten Dateien.";
    return e;
  }
  auto f = vorgang::freigabeLaden(*DB, vorgangId);
  if (!f) return Fehlschlag(f.error());
  // Two levels: f says whether the reading worked, *f whether a release exists.
  if (!*f) {
    e.Grund = "Keine Freigabe gefunden.";
    return e;
  }
  const auto& freigabe = **f;
  if (freigabe.Richtung != "ausgang") {
    e.Grund =
        "Eingangsrechnungen werden nicht versendet: Die erzeugte Datei ist eine interne Verarbeitungskopie, keine "
        "Rechnung des Lieferanten.";
    return e;
  }
  auto dateien = Vorgang->PruefbareDateien(vorgangId);
  if (!dateien) return Fehlschlag(dateien.error());
  for (const auto& p : *dateien) {
    if (p.AusgabeID == 0) continue;  // the original is never attached
    Anlage a;
    a.AusgabeID = p.AusgabeID;
    a.DateiID = p.Datei.ID;
    a.Dateiname = p.Name;
    a.Art = p.Art;
    a.SHA256 = p.Datei.SHA256;
    a.Groesse = p.Datei.Groesse;
    // Without a check the status stays empty, which hinweise reports as unchecked.
    if (p.Letzte) {
      a.Pruefstatus = p.Letzte->Status;
      a.Pruefweg = p.Letzte->Weg;
    }
    e.Anlagen.push_back(std::move(a));
  }
  auto stand = Vorgang->AusfertigungsstandLaden(vorgangId);
  if (!stand) return Fehlschlag(stand.error());
  // Senden compares this number with the copy it is really given; 0 stands for the original.
  e.Ausfertigung = stand->Naechste;
  e.AusfertigungText = stand->NaechsteText;
  if (e.Anlagen.empty()) {
    e.Grund = "Keine erzeugten Dateien vorhanden.";
    return e;
  }
  e.Moeglich = true;
  std::string an = vorgang::text::Getrimmt(freigabe.Daten.kaeufer.email);
  // The released invoice's own buyer address comes first, then the partner data kept with the
  // release.
  if (an.empty()) an = vorgang::text::Getrimmt(freigabe.PartnerStand.Partner.Email);
  if (!an.empty()) e.An.push_back(an);
  if (konto) {
    // Joined in attachment order: an "xml" and a "zugferd" file give "XRechnung (XML) und
    // ZUGFeRD-PDF".
    std::string format;
    for (const auto& a : e.Anlagen) {
      if (!format.empty()) format += " und ";
      format += a.Art == "xml" ? "XRechnung (XML)" : a.Art == "zugferd" ? "ZUGFeRD-PDF" : a.Dateiname;
    }
    auto werte = Platzhalter(format, freigabe.Daten, freigabe.PartnerStand.Firma);
    e.Betreff = Fuellen(konto->Betreff, werte);
    // A subject is a single line, so a template with several lines is joined with blanks.
    for (auto& c : e.Betreff)
      if (c == '\n') c = ' ';
    e.Text = Fuellen(konto->Text, werte);
  }
  e.Hinweise = hinweise(e.Anlagen, e.Bisher, e.Ausfertigung);
  // Added here and not in hinweise, so it belongs to the draft alone; Senden checks the recipients
  // itself.
  if (e.An.empty())
    e.Hinweise.push_back({"keine_adresse", "info",
                          "Für den Kunden ist keine E-Mail-Adresse hinterlegt – bitte eintragen (und am besten auch "
                          "beim Partner speichern).",
                          false});
  return e;
}

}  // namespace zelto::versand

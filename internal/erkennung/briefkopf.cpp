// The seller where the readers of the layout leave doubt: the legal name
// against a brand or logo (footer, imprint, sender line), the principal an
// invoice is issued for, the letterhead as a last resort; and the rules that
// put a reading right afterwards (a name wrapped before its legal form, a
// letterhead read as the buyer).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/basis/format.h"
#include "internal/erkennung/adressen.h"
#include "internal/erkennung/leser.h"

namespace zelto::erkennung {

namespace anschrift {

// A seller named by its trade alone, as a return address over the window
// prints it ("Schornsteinfegerbetrieb · Lindenweg 4 · …"): the letterhead
// sets that trade on a line of its own (or first on its line) and the firm's
// or person's name right above or below it, flush left or right with it;
// that line is the name, the trade its addition.
void berufStattName(leser& l) {
  if (!berufszeile(l.daten.verkaeufer.name) || l.zeilen.empty()) return;
  const Muster& m = muster();
  auto namenszeile = [&](const zeile& z) {
    if (z.teile.size() != 1) return false;
    const std::string t = einfach(z.text);
    std::string rest;
    return !(t.empty() || zeichenZahl(t) > 60 || hatZiffer(t) || !hatBuchstabe(t) ||
             t.find(':') != std::string::npos || t.find(" · ") != std::string::npos || berufszeile(t) || passt(m.titel, t) ||
             blockLabel(t, rest) || passt(m.email, t));
  };
  for (size_t i = 0; i < l.zeilen.size(); ++i) {
    const zeile& z = l.zeilen[i];
    if (!obenAufErsterSeite(l.zeilen, z, 0.2)) break;
    if (z.teile.size() != 1) continue;
    const std::string_view text = trimmen(z.teile.front().Text);
    const std::string_view erstes = trimmen(text.substr(0, text.find(" · ")));
    if (!berufszeile(erstes)) continue;
    const Teil& b = z.teile.front();
    // Below a line of trade, street and town stands the window, not the name.
    const bool mitAnschrift = erstes.size() < text.size();
    for (size_t k : {i - 1, i + 1}) {
      if (k >= l.zeilen.size() || (mitAnschrift && k > i)) continue;
      const zeile& u = l.zeilen[k];
      if (u.seite != z.seite || std::abs(u.y - z.y) > 1.6 * std::max(u.h, z.h) || !namenszeile(u) ||
          einfach(u.text) == l.daten.kaeufer.name) {
        continue;
      }
      const Teil& t = u.teile.front();
      if (std::abs(t.X - b.X) > 3 && std::abs(t.X + t.B - b.X - b.B) > 3) continue;
      rechnung::Beteiligter& v = l.daten.verkaeufer;
      if (v.zusatz.empty()) v.zusatz = v.name;
      v.name = einfach(u.text);
      l.setzen("verkaeufer.name", ausBriefkopf(RegelBerufStattName), &u);
      return;
    }
  }
}

// A lone address block read as the buyer's where nothing named a seller: when
// the seller's tax number or VAT id follows right below its postcode line
// (the head of a till receipt), it is the letterhead and the page names no
// buyer.
void briefkopfStattKaeufer(leser& l) {
  const Muster& m = muster();
  rechnung::Beteiligter& k = l.daten.kaeufer;
  if (!l.daten.verkaeufer.name.empty() || k.name.empty() || k.plz.empty()) return;
  for (size_t i = 0; i < l.zeilen.size(); ++i) {
    const std::string text = einfach(l.zeilen[i].text);
    if (text.find(k.plz) == std::string::npos || text.find(k.ort) == std::string::npos) continue;
    for (size_t j = i + 1; j < l.zeilen.size() && j <= i + 2; ++j) {
      const zeile& u = l.zeilen[j];
      // Right below: the footer's VAT id further down the page names the letterhead's firm.
      if (u.seite != l.zeilen[i].seite || u.y - l.zeilen[j - 1].y > 3 * std::max(u.h, l.zeilen[j - 1].h)) return;
      const std::string t = einfach(u.text);
      if (!suchen(m.steuernummer, t) && !suchen(m.ustIdNr, t)) continue;
      l.daten.verkaeufer = k;
      k = rechnung::Beteiligter{};
      for (const char* feld : {".name", ".anschrift"}) {
        auto it = l.felder.find(std::string("kaeufer") + feld);
        if (it == l.felder.end()) continue;
        l.felder[std::string("verkaeufer") + feld] = it->second;
        l.felder.erase(it);
      }
      return;
    }
    return;
  }
}

void rollenTauschen(leser& l) {
  std::swap(l.daten.verkaeufer, l.daten.kaeufer);
  auto tauschen = [](auto& karte, const std::string& feld) {
    auto a = karte.extract("verkaeufer" + feld);
    auto b = karte.extract("kaeufer" + feld);
    if (a) {
      a.key() = "kaeufer" + feld;
      karte.insert(std::move(a));
    }
    if (b) {
      b.key() = "verkaeufer" + feld;
      karte.insert(std::move(b));
    }
  };
  for (const char* feld : {".name", ".anschrift"}) {
    tauschen(l.felder, feld);
    tauschen(l.nachweise, feld);
  }
}

// A name read as a legal form alone ("KG") is the rest of a name that OCR
// parted on its line: the piece that begins with the legal form, before the
// street of a return address ("Beispiel GmbH & Co." | "KG- Hauptstraße 112 :
// 24103 Kiel"), and the piece right before it, without digits, are the name
// ("unsicher").
void namensanfangZurRechtsform(leser& l, std::string_view rolle) {
  rechnung::Beteiligter& p = rolle == "verkaeufer" ? l.daten.verkaeufer : l.daten.kaeufer;
  if (p.name.empty() || !nurRechtsform(p.name)) return;
  const std::string gesucht = klein(einfach(p.name));
  for (const zeile& z : l.zeilen) {
    if (!obenAufErsterSeite(l.zeilen, z, 0.45)) break;
    for (size_t n = 1; n < z.teile.size(); ++n) {
      const Teil& teil = z.teile[n];
      const std::string text = klein(einfach(teil.Text));
      if (!text.starts_with(gesucht) || text.size() <= gesucht.size() ||
          std::string_view(" -:·»").find(text[gesucht.size()]) == std::string_view::npos) {
        continue;
      }
      const Teil& vorher = z.teile[n - 1];
      const std::string anfang = einfach(vorher.Text);
      if (teil.X - vorher.X - vorher.B <= 3 * std::max(z.h, 8.0) && !anfang.empty() && !hatZiffer(anfang) &&
          zeichenZahl(anfang) <= 60 && anfang.find(':') == std::string::npos && !nurRechtsform(anfang)) {
        p.name = anfang + " " + einfach(p.name);
        l.setzen(std::string(rolle) + ".name",
                 {.regel = RegelNamensanfang,
                  .reparatur = Reparatur::Zusammengesetzt,
                  .erlaeuterung = "Der Name steht in zwei Teilen der Zeile – bitte prüfen."},
                 &z);
        return;
      }
    }
  }
}

// A name ending in "& Co." whose legal form's last word OCR parted from it:
// the next piece of its line ("… GmbH & Co." | "KG wohnen · Küchen") begins
// with "KG" (or "OHG", "KGaA"). That word completes the name ("unsicher").
void rechtsformFortsetzen(leser& l, std::string_view rolle) {
  rechnung::Beteiligter& p = rolle == "verkaeufer" ? l.daten.verkaeufer : l.daten.kaeufer;
  const std::string k = klein(einfach(p.name));
  if (!(k.ends_with(" & co.") || k.ends_with(" & co"))) return;
  for (const zeile& z : l.zeilen) {
    if (!obenAufErsterSeite(l.zeilen, z, 0.45)) break;
    for (size_t t = 0; t + 1 < z.teile.size(); ++t) {
      if (klein(einfach(z.teile[t].Text)) != k) continue;
      const auto w = woerter(z.teile[t + 1].Text);
      if (w.empty() || !begriff(Begriff::Personengesellschaft).passt(klein(w.front()))) continue;
      p.name = einfach(p.name) + " " + std::string(w.front());
      l.setzen(std::string(rolle) + ".name",
               {.regel = RegelRechtsformFortsetzen,
                .reparatur = Reparatur::Zusammengesetzt,
                .erlaeuterung = "Der Name steht über mehrere Teile der Zeile – bitte prüfen."},
               &z);
      return;
    }
  }
}

}  // namespace anschrift

using namespace anschrift;

namespace {

// The fields of a part strung together with separators between blanks
// ("Muster GmbH · Geschäftsführer …", "… GmbH | Amtsgericht …"); on a scan
// also with the dash or colon OCR reads for the middle dot.
std::vector<std::string_view> felderDesTeils(std::string_view text, bool ocr) {
  static constexpr std::string_view Trenner[] = {" · ", " | ", " • ", " - ", " – ", " : "};
  std::vector<std::string_view> felder;
  for (;;) {
    size_t stelle = std::string_view::npos;
    size_t laenge = 0;
    for (size_t k = 0; k < std::size(Trenner) && (ocr || k < 3); ++k) {
      if (const size_t s = text.find(Trenner[k]); s < stelle) {
        stelle = s;
        laenge = Trenner[k].size();
      }
    }
    if (stelle == std::string_view::npos) {
      if (!text.empty()) felder.push_back(text);
      return felder;
    }
    felder.push_back(text.substr(0, stelle));
    text.remove_prefix(stelle + laenge);
  }
}

// The cells of a line: its parts, where parts of a text layer a word's gap
// apart are joined. A centred or justified line comes in parts word by word
// ("Muster" | "GmbH &" | "Co. KG"), while the cells of a footer stand columns
// apart. OCR's parts are its own reading of the gaps and stay as they are,
// unless it read the line word by word (fixed-pitch print: every part one
// word), where parts a word's gap apart are joined as well. A legal form
// closes a name: a part in capitals after it is the next cell, however
// narrow the gap (a footer's columns in small type, "… PartG mbB" |
// "Partnerschaftsregister …"), while "& Co. KG" or "(haftungsbeschränkt)"
// continue it.
std::vector<std::string> zellenDerZeile(const zeile& z) {
  std::vector<std::string> zellen;
  const bool wortweise = z.teile.size() > 1 && std::all_of(z.teile.begin(), z.teile.end(), [](const Teil& t) {
    return trimmen(t.Text).find(' ') == std::string_view::npos;
  });
  // Only a part that holds a name with its legal form itself: a line set
  // word by word ("Rohstoff" | "AG" | "Salzgitter") goes on.
  const Teil* vorher = nullptr;
  auto nachRechtsform = [&](const Teil& t) {
    const std::string_view text = trimmen(t.Text);
    const auto c = text.empty() ? 0 : static_cast<unsigned char>(text.front());
    const auto c2 = text.size() < 2 ? 0 : static_cast<unsigned char>(text[1]);
    return vorher && woerter(trimmen(vorher->Text)).size() >= 2 && passt(muster().rechtsform, trimmen(vorher->Text)) &&
           ((c >= 'A' && c <= 'Z') || (c == 0xC3 && c2 >= 0x80 && c2 < 0x9F));
  };
  double ende = std::numeric_limits<double>::infinity();
  for (const Teil& t : z.teile) {
    const double luecke = t.X - ende;
    const bool neueZelle = nachRechtsform(t);
    vorher = &t;
    if (zellen.empty() || (z.ocr && !wortweise) || t.B <= 0 || luecke < -1 || luecke > 0.9 * z.h || neueZelle) {
      zellen.emplace_back(trimmen(t.Text));
    } else {
      zellen.back() += ' ';
      zellen.back() += trimmen(t.Text);
    }
    ende = t.B > 0 ? t.X + t.B : std::numeric_limits<double>::infinity();
  }
  return zellen;
}

}  // namespace

// A seller named by a brand ("Lichtwerk Fotografie") whose page names the
// company with its legal form elsewhere, mostly in the footer ("Lichtwerk
// Medien GmbH · Amtsgericht Köln"): the legal name is the seller's name, where
// exactly one such name shares a word with the brand and is not the buyer's.
// A brand that shares no word with it ("bürofuchs", an online shop's logo)
// gives way only to the imprint: the one legal name that begins a cell of the
// first page's footer, where that footer also prints a VAT id, a tax number
// or an IBAN.
namespace {

// A name in lower case without blanks, for comparing two prints of it.
std::string vergleichsform(std::string_view name) {
  std::string aus;
  for (char c : klein(einfach(name))) {
    if (c != ' ') aus += c;
  }
  return aus;
}

// A brand printed as its web address, read without the dot ("beispielde"
// for "beispiel.de"): the name's word and a country's or the common ending.
bool domainMarke(std::string_view marke, std::string_view wort) {
  static constexpr std::string_view Endungen[] = {"de", "at", "ch", "eu", "com", "net", "org", "fr", "nl", "it"};
  if (zeichenZahl(wort) < 4 || !marke.starts_with(wort)) return false;
  const std::string_view rest = marke.substr(wort.size());
  return std::find(std::begin(Endungen), std::end(Endungen), rest) != std::end(Endungen);
}

}  // namespace

// A brand, an institution or a short form ("Lebensfreude", "Stadtmuseum
// Wehrheim", "MLO") is named in full by its legal person's name where that
// holds its letters ("Pflegedienst Lebensfreude Sabine Korff"), shares a word
// of four or more letters with it ("Stadt Wehrheim", also as a web address:
// "beispielde") or spells out an abbreviation in capitals, every word of the
// name but its legal form giving letters to it in order ("Maschinenleasing
// Ostbayern GmbH").
bool anschrift::nenntRechtsperson(std::string_view voll, std::string_view kurz) {
  const std::string v = vergleichsform(voll), k = vergleichsform(kurz);
  if (k.empty() || v == k) return false;
  if (zeichenZahl(k) >= 4 && v.find(k) != std::string::npos) return true;
  const std::string vollKlein = klein(einfach(voll)), kurzKlein = klein(einfach(kurz));
  for (std::string_view w : woerter(std::string_view(kurzKlein))) {
    while (!w.empty() && std::string_view(".,:;!?*").find(w.back()) != std::string_view::npos) w.remove_suffix(1);
    if (zeichenZahl(w) < 4) continue;
    for (std::string_view x : woerter(std::string_view(vollKlein))) {
      if (x == w || domainMarke(w, x)) return true;
    }
  }
  const std::string_view abk = trimmen(kurz);
  if (abk.size() < 2 || abk.size() > 5 || !std::all_of(abk.begin(), abk.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return false;
  }
  size_t genommen = 0;
  for (std::string_view w : woerter(std::string_view(vollKlein))) {
    if (rechtsformWort(w)) continue;
    const size_t vorher = genommen;
    if (genommen == 0 && w.front() != k.front()) return false;
    for (char c : w) genommen += genommen < k.size() && c == k[genommen] ? 1 : 0;
    if (genommen == vorher) return false;
  }
  return genommen == k.size();
}

// The imprint's name, the first field of the first page's footer that can be
// a name, where that footer also prints a VAT id, a tax number or an IBAN:
// proposed as the seller where it names the legal person behind another
// reader's seller (the owner of a brand, the public body behind an
// institution, the company behind its short form), for the choice to weigh.
void anschrift::impressumVorschlagen(leser& l) {
  const Muster& m = muster();
  const int ersteSeite = l.zeilen.empty() ? 0 : l.zeilen.front().seite;
  const zeile* fundzeile = nullptr;
  rechnung::Beteiligter p;
  bool belegt = false;
  for (const zeile& z : l.zeilen) {
    if (z.seite != ersteSeite || !(z.hoehe > 0 && z.y > 0.8 * z.hoehe)) continue;
    belegt = belegt || suchen(m.ustIdNr, z.text) || suchen(m.steuernummer, z.text) || suchen(m.iban, z.text);
    const std::string zelle = zellenDerZeile(z).front();
    const auto felder = felderDesTeils(zelle, z.ocr);
    const std::string name = felder.empty() ? std::string() : einfach(felder.front());
    // A sentence ("… ist ein Angebot der") names nobody: a name ends with a capital word or its legal form.
    const auto w = woerter(std::string_view(name));
    std::string rest;
    if (fundzeile || w.empty() || zeichenZahl(name) > 60 || name.find_first_of("0123456789:") != std::string::npos ||
        !hatBuchstabe(name) || (kleinerBuchstabeAm(w.back(), 0) && !rechtsformWort(w.back())) || blockLabel(name, rest) ||
        klein(name) == klein(einfach(l.daten.kaeufer.name))) {
      continue;
    }
    fundzeile = &z;
    p.name = name;
  }
  if (!fundzeile || !belegt ||
      std::none_of(l.parteiKandidaten.begin(), l.parteiKandidaten.end(), [&](const parteiKandidat& k) {
        return k.rolle == "verkaeufer" && nenntRechtsperson(p.name, k.partei.name);
      })) {
    return;
  }
  l.parteiSetzen("verkaeufer", fundzeile,
                 {.regel = RegelRechtsname, .ort = Ort::Fusszeile, .erlaeuterung = "Der Name steht in der Fußzeile der Seite."},
                 p);
}

void leser::rechtsnameDesVerkaeufers() {
  const Muster& m = muster();
  // The seller read as the window's name (a return address OCR garbled past
  // reading) is no seller: the imprint names it, as below where no name was read.
  const bool wieKaeufer = !daten.verkaeufer.name.empty() &&
                          klein(einfach(daten.verkaeufer.name)) == klein(einfach(daten.kaeufer.name));
  const std::string marke = wieKaeufer ? std::string() : daten.verkaeufer.name;
  // No name read at the top at all (a brand the letterhead's rules do not take
  // for a name, "officeshop24", over the firm's street and town): the name is
  // the imprint's, where it opens a line of the footer, left of the VAT id or
  // the bank beside it (whose own legal form names no seller).
  const bool ohneName = marke.empty();
  if (passt(m.rechtsform, marke)) return;
  std::vector<std::string> markenwoerter;
  for (std::string_view w : woerter(marke)) {
    // A logo's punctuation ("weber.", "nord!") is no part of the word.
    while (!w.empty() && std::string_view(".,:;!?*").find(w.back()) != std::string_view::npos) w.remove_suffix(1);
    if (zeichenZahl(w) >= 4) markenwoerter.push_back(klein(w));
  }
  // A name cut short on a scan ("SB" of "SB- und Portalwäsche … e.K.") has
  // no word to compare: the imprint's name that begins with it completes it.
  const bool gekuerzt = markenwoerter.empty() && !ohneName && zeilen.front().ocr;
  if (markenwoerter.empty() && !ohneName && !gekuerzt) return;
  const std::string kaeufer = klein(einfach(daten.kaeufer.name));
  std::optional<std::string> gefunden;
  const zeile* fundzeile = nullptr;
  // The imprint's legal names (first cells of the footer) and whether the footer proves it the seller's.
  std::vector<std::pair<std::string, const zeile*>> impressum;
  bool fussBelegt = false;
  const int ersteSeite = zeilen.empty() ? 0 : zeilen.front().seite;
  for (const zeile& z : zeilen) {
    const bool fuss = z.seite == ersteSeite && z.hoehe > 0 && z.y > 0.8 * z.hoehe;
    if (fuss && (suchen(m.ustIdNr, z.text) || suchen(m.steuernummer, z.text) || suchen(m.iban, z.text))) fussBelegt = true;
    const std::vector<std::string> zellen = zellenDerZeile(z);
    for (size_t zelle = 0; zelle < zellen.size(); ++zelle) {
      bool erstesFeld = true;
      for (std::string_view roh : felderDesTeils(zellen[zelle], z.ocr)) {
        // A field that ends its line with the separator to the next line's ("… mbH ·").
        std::string feld = einfach(roh);
        while (feld.ends_with(" ·") || feld.ends_with(" |") || feld.ends_with(" •")) {
          feld = einfach(std::string_view(feld).substr(0, feld.rfind(' ')));
        }
        const bool erstes = std::exchange(erstesFeld, false);
        // The imprint's name before its address on one line, parted by commas
        // ("Name AG, Street 5, 12345 Town"): the first piece is the name.
        if (const size_t komma = feld.find(", ");
            komma != std::string::npos && hatZiffer(feld.substr(komma)) && !hatZiffer(feld.substr(0, komma))) {
          feld.resize(komma);
        }
        if (feld.empty() || zeichenZahl(feld) > 60 || feld.find_first_of("0123456789:") != std::string::npos ||
            !passt(m.rechtsform, feld) || klein(feld) == kaeufer) {
          continue;
        }
        const std::string k = klein(feld);
        if (fuss && erstes && (!ohneName || zelle == 0) &&
            std::none_of(impressum.begin(), impressum.end(), [&](const auto& x) { return klein(x.first) == k; })) {
          impressum.emplace_back(feld, &z);
        }
        if (!std::any_of(markenwoerter.begin(), markenwoerter.end(), [&](const std::string& w) {
              for (std::string_view x : woerter(k)) {
                if (x == w || domainMarke(w, x)) return true;
              }
              return false;
            })) {
          continue;
        }
        if (gefunden && klein(*gefunden) != k) {
          // The same name wrapped before its legal form's addition ("Beispiel
          // UG" over "(haftungsbeschränkt)") is the whole one; two other legal
          // names leave no choice.
          const std::string bisher = klein(*gefunden);
          if (bisher.starts_with(k)) continue;
          if (!k.starts_with(bisher)) return;
        }
        gefunden = feld;
        fundzeile = &z;
      }
    }
  }
  if (gekuerzt) {
    // The imprint's name begins with the whole reading, not with part of a word ("SB-", "SB …", not "SBK …").
    const std::string voll = impressum.size() == 1 ? klein(impressum.front().first) : std::string();
    const std::string kurz = klein(marke);
    if (!fussBelegt || !voll.starts_with(kurz) || voll.size() == kurz.size() ||
        std::isalnum(static_cast<unsigned char>(voll[kurz.size()])) != 0) {
      return;
    }
  }
  if (!gefunden && fussBelegt && impressum.size() == 1) {
    gefunden = impressum.front().first;
    fundzeile = impressum.front().second;
  }
  if (!gefunden || *gefunden == marke) return;
  if (wieKaeufer) {
    daten.verkaeufer = rechnung::Beteiligter{};
    felder.erase("verkaeufer.anschrift");
  }
  daten.verkaeufer.name = *gefunden;
  // A speck behind the legal form on a scan ("Beispiel GmbH.") is no part of it.
  if (fundzeile->ocr) {
    if (std::string ohne = ohneStoerzeichenNachRechtsform(*gefunden); ohne != *gefunden) {
      daten.verkaeufer.name = ohne;
      setzen("verkaeufer.name",
             {.regel = RegelRechtsname, .ort = Ort::Fusszeile, .reparatur = Reparatur::Zeichen, .gedruckt = *gefunden},
             fundzeile);
      return;
    }
  }
  setzen("verkaeufer.name",
         {.regel = RegelRechtsname,
          .ort = Ort::Fusszeile,
          .erlaeuterung = ohneName ? std::string("Der Name steht in der Fußzeile der Seite.")
                                   : Format("Der Name mit Rechtsform steht im Dokument; im Briefkopf steht „%s“.", marke)},
         fundzeile);
}

// An invoice issued in the name and for the account of another (a property
// manager for the owner, a dealer selling on commission): the principal named
// in that sentence is the seller, with the VAT id, tax number and address the
// sentence gives; the letterhead's firm only acts for it. The sentence may
// wrap, so the lines are read joined. The sentence is one clue to the name
// ("wahrscheinlich"); a name without a legal form or a VAT id is left alone.
void leser::vertretenerVerkaeufer() {
  const Muster& m = muster();
  const RE2& satz = m.parteienVertreten;
  std::string text;
  std::vector<std::pair<size_t, const zeile*>> anfaenge;
  for (const zeile& z : zeilen) {
    if (!text.empty()) text += ' ';
    anfaenge.emplace_back(text.size(), &z);
    for (const Teil& t : z.teile) {
      if (&t != &z.teile.front()) text += ' ';
      text += trimmen(t.Text);
    }
  }
  const auto t = suchen(satz, text);
  if (!t) return;
  // The name ends with its (last) legal form where the address follows
  // without a comma ("… GbR Lindenweg 4", "… GmbH & Co. KG Am Markt 3").
  std::string name = einfach(t->gruppe(1));
  const std::vector<std::string_view> namensWoerter = woerter(std::string_view(name));
  for (size_t k = namensWoerter.size(); k-- > 1 && !passt(muster().rechtsform, name);) {
    if (std::string kurz = verbinden(namensWoerter, 0, k); passt(muster().rechtsform, kurz)) {
      name = std::move(kurz);
      break;
    }
  }
  if (name.empty() || klein(name) == klein(einfach(daten.kaeufer.name))) return;
  const zeile* z = nullptr;
  for (const auto& [ab, zz] : anfaenge) {
    if (ab <= t->anfang) z = zz;
  }
  // The rest of the sentence: up to a colon or its full stop, not an
  // abbreviation's ("USt-IdNr.", "Str.", "Nr.", "Dr.").
  std::string_view rest = std::string_view(text).substr(t->ende, 240);
  const RE2& abkuerzung = muster().parteienAbkuerzung;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == ':' || (rest[i] == '.' && !suchen(abkuerzung, rest.substr(0, i + 1)))) {
      rest = rest.substr(0, i);
      break;
    }
  }
  std::string ust;
  if (auto u = suchen(m.ustIdNr, rest)) ust = ohneTrenner(u->text());
  std::string steuernummer;
  if (auto s = suchen(m.steuernummer, rest)) steuernummer = std::string(s->text());
  // An address in the sentence: "…, Lindenweg 4, 01067 Dresden, …", its
  // street perhaps right after the name's legal form.
  rechnung::Beteiligter anschrift;
  std::string vorher = einfach(std::string_view(einfach(t->gruppe(1))).substr(name.size()));
  size_t pos = 0;
  while (pos <= rest.size()) {
    const size_t komma = std::min({rest.find(',', pos), rest.find('(', pos), rest.size()});
    const std::string feld = einfach(rest.substr(pos, komma - pos));
    if (auto po = suchen(m.plzOrt, feld); po && !vorher.empty()) {
      anschrift.strasse = vorher;
      anschrift.plz = std::string(po->gruppe(2));
      anschrift.ort = std::string(einfach(po->gruppe(3)));
      break;
    }
    vorher = feld;
    pos = komma + 1;
  }
  // A name, not a clause ("des Fahrschülers verauslagt"): its words begin
  // with capitals but for particles, and a legal form or a VAT id names it
  // as a business.
  const RE2& partikel = muster().parteienPartikel;
  for (std::string_view w : woerter(name)) {
    if (kleinerBuchstabeAm(w, 0) && !passt(partikel, w)) return;
  }
  if (ust.empty() && !passt(m.rechtsform, name)) return;
  const std::string briefkopf = daten.verkaeufer.name;
  rechnung::Beteiligter& v = daten.verkaeufer;
  v.name = name;
  v.zusatz.clear();
  setzen("verkaeufer.name",
         {.regel = RegelVertreten,
          .formel = true,
          .erlaeuterung =
              briefkopf.empty() || briefkopf == name
                  ? std::string()
                  : Format("Im Namen und für Rechnung dieses Verkäufers ausgestellt; im Briefkopf steht „%s“.", briefkopf)},
         z);
  // What the letterhead gave belongs to the firm acting for the seller.
  auto uebernehmen = [&](std::string rechnung::Beteiligter::*feld, const std::string& wert, const char* pfad) {
    v.*feld = wert;
    if (wert.empty()) {
      felder.erase(pfad);
    } else {
      setzen(pfad, {.regel = RegelVertreten, .formel = true}, z);
    }
  };
  v.strasse = anschrift.strasse;
  v.plz = anschrift.plz;
  uebernehmen(&rechnung::Beteiligter::ort, anschrift.ort, "verkaeufer.anschrift");
  // The identifiers the sentence states are the seller's, and none where it
  // states none: the letterhead's are the agent's.
  for (const auto& [art, wert] : {std::pair<const char*, std::string*>("ustIdNr", &ust), {"steuernummer", &steuernummer}}) {
    angabeVorschlagen({.art = art,
                       .wert = *wert,
                       .z = z,
                       .nachweis = {.regel = RegelVertreten, .formel = true},
                       .zuordnung = Zuordnung::Satz,
                       .rolle = "verkaeufer"});
  }
  v.register_.clear();
  v.rechtsinfo.clear();
  v.kennung.clear();
}

namespace {

// A letterhead's name set in capitals over two lines ("NORD TANKSTELLE" over
// "WESTHAUSEN"): the second line, in capitals too and without digits, continues
// the name; an addition under a name is set otherwise ("Inhaber …", a trade).
void namenInVersalien(rechnung::Beteiligter& b) {
  if (b.zusatz.empty() || hatZiffer(b.name) || hatZiffer(b.zusatz) || !hatBuchstabe(b.zusatz) ||
      b.name != gross(b.name) || b.zusatz != gross(b.zusatz) || b.zusatz.find(':') != std::string::npos ||
      zeichenZahl(b.name) + zeichenZahl(b.zusatz) > 60) {
    return;
  }
  b.name += " " + b.zusatz;
  b.zusatz.clear();
}

}  // namespace

// Last resort for the seller: an address block right of the page's middle at
// the top of the first page (name, addition, street, postcode and town) that
// is not the buyer's, as freelancers set their letterhead beside the window.
void leser::briefkopfBlock(int kopfgrenze) {
  const Muster& m = muster();
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  // A line's middle and its parts as one text.
  auto mitte = [](const zeile& z) { return (z.teile.front().X + z.teile.back().X + z.teile.back().B) / 2; };
  auto ganz = [](const zeile& z) {
    std::string t;
    for (const Teil& teil : z.teile) {
      if (!t.empty()) t += ' ';
      t += trimmen(teil.Text);
    }
    return einfach(t);
  };
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (!obenAufErsterSeite(zeilen, z, 0.45)) return;
    // A till's receipt sets its head centred on the page: name, street,
    // postcode and town, each line around the same middle.
    if (mittig(z, zeilen) && passt(m.plzOrt, ganz(z))) {
      std::deque<std::string> block{ganz(z)};
      const zeile* letzte = &z;
      for (size_t k = i; k-- > 0 && block.size() < 6;) {
        const zeile& u = zeilen[k];
        if (u.seite != z.seite || u.teile.empty() || letzte->y - u.y > 3.2 * std::max(u.h, letzte->h) || !mittig(u, zeilen) ||
            std::abs(mitte(u) - mitte(z)) > 4) {
          break;
        }
        std::string rest;
        const std::string text = ganz(u);
        if (blockLabel(text, rest) || text.find(':') != std::string::npos) break;
        block.push_front(text);
        letzte = &u;
      }
      const rechnung::Beteiligter b = adresseLesen(std::vector<std::string>(block.begin(), block.end()));
      if (!b.name.empty() && !b.strasse.empty() && b.name != daten.kaeufer.name) {
        parteiSetzen("verkaeufer", &z, ausBriefkopf(RegelBriefkopfBlock), b);
        return;
      }
    }
    for (const Teil& plzTeil : z.teile) {
      if (z.breite <= 0 || plzTeil.X <= 0.45 * z.breite || !passt(m.plzOrt, trimmen(plzTeil.Text))) continue;
      std::deque<std::string> block{std::string(trimmen(plzTeil.Text))};
      const zeile* letzte = &z;
      bool abbruch = false;
      for (size_t k = i; k-- > 0 && block.size() < 6 && !abbruch;) {
        const zeile& u = zeilen[k];
        if (u.seite != z.seite || letzte->y - u.y > 3.2 * std::max(u.h, letzte->h)) break;
        for (const Teil& t : u.teile) {
          // Left-aligned with the postcode line, or set flush right with it.
          const bool rechtsbuendig = std::abs(t.X + t.B - plzTeil.X - plzTeil.B) <= 3;
          if (std::abs(t.X - plzTeil.X) > Fluchtweite && !rechtsbuendig) continue;
          std::string rest;
          const std::string text = einfach(t.Text);
          if (blockLabel(text, rest) || text.find(':') != std::string::npos) {
            abbruch = true;
            break;
          }
          block.push_front(text);
          letzte = &u;
          break;
        }
      }
      if (abbruch) continue;
      const rechnung::Beteiligter b = adresseLesen(std::vector<std::string>(block.begin(), block.end()));
      // The buyer's own address, not a second business in the same town.
      if (b.name.empty() || b.strasse.empty() ||
          (b.plz == daten.kaeufer.plz && b.ort == daten.kaeufer.ort &&
           (daten.kaeufer.strasse.empty() || b.strasse == daten.kaeufer.strasse))) {
        continue;
      }
      rechnung::Beteiligter name = b;
      namenInVersalien(name);
      parteiSetzen("verkaeufer", &z, ausBriefkopf(RegelBriefkopfBlock), name);
      return;
    }
  }
}

// Last resort for the seller: the letterhead's name, the line set in the
// largest type at the top of the first page (a freelancer's own name, a
// company without an address line under it).
void leser::briefkopfName(int kopfgrenze) {
  const size_t ende = kopfEnde(kopfgrenze, zeilen.size());
  if (ende == 0) return;
  const int ersteSeite = zeilen.front().seite;
  std::vector<double> hoehen;
  for (const zeile& z : zeilen) {
    if (z.seite == ersteSeite && z.h > 0) hoehen.push_back(z.h);
  }
  if (hoehen.empty()) return;
  std::nth_element(hoehen.begin(), hoehen.begin() + static_cast<long>(hoehen.size() / 2), hoehen.end());
  const double ueblich = hoehen[hoehen.size() / 2];
  const Muster& m = muster();
  auto namenstext = [&](std::string_view t) {
    const std::string text = einfach(t);
    std::string rest;
    return !(text.size() > 60 || hatZiffer(text) || !hatBuchstabe(text) || text.find(':') != std::string::npos ||
             passt(m.titel, text) || blockLabel(text, rest) || passt(m.email, text));
  };
  const zeile* bester = nullptr;
  size_t besterIdx = 0;
  std::string name;
  for (size_t i = 0; i < ende; ++i) {
    const zeile& z = zeilen[i];
    if (!obenAufErsterSeite(zeilen, z, 0.2) || (z.ocr && z.guete < 20)) continue;
    // OCR measures heights from the boxes of the read letters: a letterhead
    // stands out less from the body text than in a text layer, and the
    // lines of one size differ by more, so a later line must be larger by
    // more than that to take the place of an earlier one.
    if (z.h < (z.ocr ? 1.3 : 1.4) * ueblich || (bester && z.h <= (z.ocr ? 1.1 : 1.0) * bester->h)) continue;
    // The whole line, or its first cell beside the sender's small address
    // lines (a column apart in a text layer, whatever they say).
    std::string text;
    const std::vector<std::string> zellen = zellenDerZeile(z);
    if (!z.ocr && zellen.size() > 1) {
      if (!namenstext(zellen.front())) continue;
      text = einfach(zellen.front());
    } else if (namenstext(z.text)) {
      text = einfach(z.text);
    } else if (z.teile.size() > 1 && namenstext(z.teile.front().Text)) {
      text = einfach(z.teile.front().Text);
    } else {
      continue;
    }
    // A logo set letter by letter ("S C H R E I N E R E I") is one word.
    if (auto dicht = gesperrtGelesen(text)) text = std::move(*dicht);
    bester = &z;
    besterIdx = i;
    name = std::move(text);
  }
  if (!bester) return;
  // On a scan the name's first line may measure just under the letterhead's
  // bound while its second passes: a line of the same type right above, at
  // the same left edge, begins the name.
  if (bester->ocr) {
    for (size_t k = besterIdx; k-- > 0 && k + 3 >= besterIdx;) {
      const zeile& o = zeilen[k];
      if (o.seite != bester->seite || o.teile.empty()) break;
      if (std::abs(o.h - bester->h) > 0.25 * bester->h ||
          o.teile.front().X > bester->teile.front().X + bester->teile.front().B) {
        continue;
      }
      if (bester->y - o.y > 1.6 * bester->h || std::abs(o.teile.front().X - bester->teile.front().X) > 2.5 ||
          !namenstext(o.teile.front().Text)) {
        break;
      }
      name = einfach(o.teile.front().Text) + " " + name;
      break;
    }
  }
  // A name in large type wrapped onto the next line of the same type, at the same left edge.
  const zeile* letzte = bester;
  for (size_t k = besterIdx + 1; k < ende && k <= besterIdx + 3; ++k) {
    const zeile& u = zeilen[k];
    if (u.seite != bester->seite || u.teile.empty()) break;
    // OCR's heights vary more from line to line, and a small line of the
    // column beside the name may carry the large line's height.
    if (std::abs(u.h - bester->h) > (u.ocr ? 0.25 : 0.1) * bester->h) continue;
    if (u.ocr && u.teile.front().X > bester->teile.front().X + bester->teile.front().B) continue;
    if (u.y - letzte->y > 1.6 * bester->h || std::abs(u.teile.front().X - bester->teile.front().X) > 2.5 ||
        !namenstext(u.teile.front().Text)) {
      break;
    }
    name += ' ';
    name += einfach(u.teile.front().Text);
    letzte = &u;
  }
  rechnung::Beteiligter p;
  p.name = bester->ocr ? ohneStoerzeichenNachRechtsform(name) : name;
  parteiSetzen("verkaeufer", bester, ausBriefkopf(RegelBriefkopfName), p);
}

}  // namespace zelto::erkennung

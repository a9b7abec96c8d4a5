// The VAT breakdown (BG-23) and the category of lines, allowances and charges.
#include <algorithm>
#include <map>

#include <re2/re2.h>

#include "internal/erzeugung/abbilder.h"
#include "internal/erzeugung/text.h"

namespace zelto::erzeugung {

namespace {

// The category of the standard rate (UNTDID 5305 "S"), taken where a rate
// above zero comes without a category.
const std::string KategorieNormalsatz = "S";

const RE2& befreiungscodeMuster() {
  static const RE2 muster("^VATEX-[A-Z0-9-]+$");
  return muster;
}

// The exemption reason code that EN 16931 accepts when the record names none.
const std::map<std::string, std::string, std::less<>>& standardBefreiung() {
  static const std::map<std::string, std::string, std::less<>> tabelle{
      {"AE", "VATEX-EU-AE"},
      {"K", "VATEX-EU-IC"},
      {"G", "VATEX-EU-G"},
      {"O", "VATEX-EU-O"},
  };
  return tabelle;
}

// A rate of the record: blank counts as 0, unreadable as zero.
dezimal::Zahl satzOderNull(std::string_view text, bool& lesbar) {
  std::string_view t = trimmen(text);
  if (t.empty()) t = "0";
  auto z = dezimal::Kanonisch(t);
  lesbar = z.has_value();
  return z ? *z : dezimal::Zahl();
}

// Categories whose breakdown carries no exemption reason (BR-S-10, BR-Z-10,
// BR-B-10, BR-AF-10, BR-AG-10): standard and zero rate, split payment and
// the Canary and Ceuta/Melilla taxes.
bool ohneBefreiungsgrund(std::string_view kategorie) {
  for (std::string_view k : {"S", "Z", "B", "L", "M"})
    if (k == kategorie) return true;
  return false;
}

}  // namespace

std::string kategorieDerZeile(std::string_view kategorie, std::string_view satz) {
  std::string k = gross(trimmen(kategorie));
  if (!k.empty()) return k;
  bool lesbar;
  return satzOderNull(satz, lesbar).Vorzeichen() > 0 ? "S" : "";
}

std::vector<bool> UnbenutzteSteuerzeilen(const rechnung::Daten& d) {
  std::vector<bool> unbenutzt(d.steuern.size(), false);
  // Without lines there is nothing to compare (the plausibility check asks
  // for lines).
  if (d.positionen.empty()) return unbenutzt;
  std::vector<std::string> benutzt;
  auto nutzen = [&](std::string_view kategorie, std::string_view satz) {
    std::string k = kategorieDerZeile(kategorie, satz);
    benutzt.push_back(std::move(k));
  };
  for (const auto& p : d.positionen) nutzen(p.kategorie, p.steuersatz);
  for (const auto& n : d.nachlaesse) {
    auto betrag = dezimal::Kanonisch(trimmen(n.betrag));
    if (betrag && betrag->IstNull()) continue;  // dropped by the mapping
    nutzen(n.kategorie, n.steuersatz);
  }
  // A line or an allowance of unknown category may stand for any zero rate.
  if (std::find(benutzt.begin(), benutzt.end(), "") != benutzt.end()) return unbenutzt;
  for (size_t i = 0; i < d.steuern.size(); ++i) {
    std::string k = kategorieDerZeile(d.steuern[i].kategorie, d.steuern[i].satz);
    unbenutzt[i] = !k.empty() && std::find(benutzt.begin(), benutzt.end(), k) == benutzt.end();
  }
  return unbenutzt;
}

bool OhneBetraege(const rechnung::Steuerzeile& s) {
  for (std::string_view t : {trimmen(s.basis), trimmen(s.betrag)}) {
    if (t.empty()) continue;
    auto z = dezimal::Kanonisch(t);
    if (!z || !z->IstNull()) return false;
  }
  return true;
}

Kategoriefunktion abbilder::steuern(en16931::Invoice& inv, const rechnung::Daten& d) {
  std::vector<std::string> nullsatz;  // category of every zero-rate line, duplicates kept

  // A breakdown line without amounts whose category no line, allowance or
  // charge uses is left out: it would stand there without its base (zero
  // allowances are left out as well).
  const std::vector<bool> unbenutzt = UnbenutzteSteuerzeilen(d);

  int j = 0;
  for (const auto& st : d.steuern) {
    ++j;
    if (unbenutzt[static_cast<size_t>(j - 1)] && OhneBetraege(st)) {
      hinweis("Steuerzeile %d (Kategorie %s) ohne Beträge: keine Position, kein Nachlass und kein Zuschlag dieser "
              "Kategorie – nicht übertragen.",
              j, kategorieDerZeile(st.kategorie, st.satz));
      continue;
    }
    std::string kategorie = gross(trimmen(st.kategorie));
    bool lesbar;
    dezimal::Zahl satz = satzOderNull(st.satz, lesbar);

    if (kategorie.empty()) {
      if (satz.Vorzeichen() > 0) {
        kategorie = KategorieNormalsatz;
      } else {
        fehler("Steuerzeile %d: Steuerkategorie fehlt (0 %% kann steuerfrei, Reverse-Charge, innergemeinschaftlich "
               "usw. sein).",
               j);
        continue;
      }
    }
    if (satz.IstNull()) nullsatz.push_back(kategorie);

    auto basis = zahl(st.basis, Format("Steuerzeile %d: Bemessungsgrundlage", j));
    if (!basis) {
      fehler("Steuerzeile %d: Bemessungsgrundlage fehlt.", j);
      basis = dezimal::Zahl();
    }
    auto steuer = zahl(st.betrag, Format("Steuerzeile %d: Steuerbetrag", j));
    if (!steuer) {
      if (!satz.IstNull()) fehler("Steuerzeile %d: Steuerbetrag fehlt.", j);
      steuer = dezimal::Zahl();
    }

    en16931::Bg23 g;
    g.BT116 = en16931::Decimal(betrag(*basis, "Bemessungsgrundlage"));
    g.BT117 = en16931::Decimal(betrag(*steuer, "Steuerbetrag"));
    g.BT118 = kategorie;
    if (kategorie != "O") {
      g.BT119 = en16931::Decimal(satz.Text(2));
    } else if (inv.Meta.Profile == ProfilXRechnung.Text()) {
      // XRechnung demands a rate in every breakdown line (BR-DE-14); a
      // supply outside the scope of VAT carries 0 there.
      g.BT119 = en16931::Decimal("0.00");
    }

    std::string_view grund = trimmen(st.befreiungsgrund);
    if (!grund.empty() && ohneBefreiungsgrund(kategorie)) {
      hinweis("Steuerzeile %d: Ein Befreiungsgrund ist bei Kategorie %s nicht zulässig und wird nicht übertragen.",
              j, kategorie);
    } else if (!grund.empty()) {
      // Text and code are stored together ("text VATEX-…"): a code at the
      // end is the code, whatever stands before it the text.
      std::string_view text = grund, code = grund;
      if (size_t luecke = grund.find_last_of(" \t\n"); luecke != std::string_view::npos) {
        text = trimmen(grund.substr(0, luecke));
        code = grund.substr(luecke + 1);
      } else {
        text = {};
      }
      if (std::string c = gross(code); RE2::FullMatch(c, befreiungscodeMuster())) {
        g.BT121 = std::move(c);
        g.BT120 = std::string(text);
      } else {
        g.BT120 = std::string(grund);
      }
    }
    if (!ohneBefreiungsgrund(kategorie) && g.BT120.empty() && g.BT121.empty()) {
      auto it = standardBefreiung().find(kategorie);
      if (it != standardBefreiung().end()) {
        g.BT121 = it->second;
      } else {
        fehler("Steuerzeile %d: Befreiungsgrund fehlt (z. B. „Kein Ausweis von Umsatzsteuer, da Kleinunternehmer "
               "gemäß § 19 UStG“).",
               j);
      }
    }
    inv.BG23.push_back(std::move(g));
  }
  if (inv.BG23.empty() && d.steuern.empty()) fehler("Die Steueraufschlüsselung fehlt.");

  return [this, nullsatz = std::move(nullsatz), steuern = d.steuern](
             std::string_view kategorieText, std::string_view satzText, std::string_view label) -> Kategorie {
    std::string kategorie = gross(trimmen(kategorieText));
    std::string_view satzGetrimmt = trimmen(satzText);
    dezimal::Zahl satz;
    if (auto z = dezimal::Kanonisch(satzGetrimmt.empty() ? std::string_view("0") : satzGetrimmt)) {
      satz = *z;
    } else {
      fehler("%s: Steuersatz ist keine Zahl.", label);
    }

    if (kategorie.empty()) {
      if (satz.Vorzeichen() > 0) {
        kategorie = KategorieNormalsatz;
      } else if (nullsatz.size() == 1) {
        kategorie = nullsatz.front();
      } else if (satzGetrimmt.empty() && steuern.size() == 1) {
        bool lesbar;
        kategorie = gross(trimmen(steuern.front().kategorie));
        satz = satzOderNull(steuern.front().satz, lesbar);
        if (kategorie.empty() && satz.Vorzeichen() > 0) kategorie = KategorieNormalsatz;
      } else {
        fehler("%s: Steuerkategorie lässt sich nicht eindeutig bestimmen.", label);
      }
    }
    if (kategorie == "O") return Kategorie{kategorie, ""};
    return Kategorie{kategorie, satz.Text(2)};
  };
}

}  // namespace zelto::erzeugung

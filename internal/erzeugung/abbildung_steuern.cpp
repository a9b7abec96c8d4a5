// The VAT breakdown (BG-23) and the category of lines, allowances and charges.
#include <map>

#include <re2/re2.h>

#include "internal/erzeugung/abbilder.h"
#include "internal/erzeugung/text.h"

namespace zelto::erzeugung {

namespace {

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

}  // namespace

Kategoriefunktion abbilder::steuern(en16931::Invoice& inv, const rechnung::Daten& d) {
  std::vector<std::string> nullsatz;  // category of every zero-rate line, duplicates kept

  int j = 0;
  for (const auto& st : d.steuern) {
    ++j;
    std::string kategorie = gross(trimmen(st.kategorie));
    bool lesbar;
    dezimal::Zahl satz = satzOderNull(st.satz, lesbar);

    if (kategorie.empty()) {
      if (satz.Vorzeichen() > 0) {
        kategorie = "S";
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
    if (!grund.empty()) {
      std::string code = gross(grund);
      if (RE2::FullMatch(code, befreiungscodeMuster())) {
        g.BT121 = std::move(code);
      } else {
        g.BT120 = std::string(grund);
      }
    }
    if (kategorie != "S" && kategorie != "Z" && g.BT120.empty() && g.BT121.empty()) {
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
        kategorie = "S";
      } else if (nullsatz.size() == 1) {
        kategorie = nullsatz.front();
      } else if (satzGetrimmt.empty() && steuern.size() == 1) {
        bool lesbar;
        kategorie = gross(trimmen(steuern.front().kategorie));
        satz = satzOderNull(steuern.front().satz, lesbar);
        if (kategorie.empty() && satz.Vorzeichen() > 0) kategorie = "S";
      } else {
        fehler("%s: Steuerkategorie lässt sich nicht eindeutig bestimmen.", label);
      }
    }
    if (kategorie == "O") return Kategorie{kategorie, ""};
    return Kategorie{kategorie, satz.Text(2)};
  };
}

}  // namespace zelto::erzeugung

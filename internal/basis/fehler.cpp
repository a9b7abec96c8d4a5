/*
 * Builds errors and searches their chains of causes. Ist and Systemnummer both start at the error
 * itself and follow ursache_ inwards, one looking for a sentinel's identity, the other for a
 * system number. SystemFehler makes the links that carry such a number, so code further out can
 * wrap the error and still ask what the system reported.
 */
#include "internal/basis/fehler.h"

#include <cerrno>
#include <cstring>

namespace zelto {

// The allocation gives the identity: its address counts, the 0 in it is not read. Copies share the
// pointer and so stay the same sentinel, while a second call with equal text makes a different
// one.
Fehler Fehler::Kennung(std::string text) {
  Fehler f(std::move(text));
  f.kennung_ = std::make_shared<const int>(0);
  return f;
}

bool Fehler::Ist(const Fehler& ziel) const {
  // Ordinary errors hold a null kennung_; without this check any two of them would compare equal.
  if (!ziel.kennung_) return false;
  for (const Fehler* f = this; f; f = f->ursache_.get()) {
    if (f->kennung_ == ziel.kennung_) return true;
  }
  return false;
}

int Fehler::Systemnummer() const {
  // The outermost nonzero number wins over those of deeper causes.
  for (const Fehler* f = this; f; f = f->ursache_.get())
    if (f->systemnummer_ != 0) return f->systemnummer_;
  return 0;
}

Fehler SystemFehler(int e) {
  const char* text;
  switch (e) {
    case ENOENT: text = "Datei oder Ordner nicht gefunden"; break;
    case EACCES: text = "Zugriff verweigert"; break;
    case EPERM: text = "Vorgang nicht erlaubt"; break;
    case EEXIST: text = "Die Datei gibt es schon"; break;
    case EFBIG: text = "Die Datei ist zu groß für den Datenträger"; break;
    case ETXTBSY: text = "Die Datei ist in Benutzung"; break;
    case ENOTEMPTY: text = "Der Ordner ist nicht leer"; break;
    case EMFILE:
    case ENFILE: text = "Zu viele offene Dateien"; break;
    case ESTALE:
    case ENODEV:
    case ENXIO: text = "Das Laufwerk ist nicht mehr verbunden"; break;
    case EISDIR: text = "Das ist ein Ordner"; break;
    case ENOTDIR: text = "Ein Teil des Pfades ist kein Ordner"; break;
    case ENOSPC: text = "Kein Speicherplatz mehr auf dem Datenträger"; break;
    case EDQUOT: text = "Speicherkontingent erschöpft"; break;
    case EROFS: text = "Der Datenträger ist schreibgeschützt"; break;
    case EIO: text = "Ein-/Ausgabefehler des Datenträgers"; break;
    case ENAMETOOLONG: text = "Der Pfad ist zu lang"; break;
    case EXDEV: text = "Der Zielordner liegt auf einem anderen Datenträger"; break;
    case EBUSY: text = "Die Datei ist in Benutzung"; break;
    case ELOOP: text = "Symbolischer Verweis wird nicht verfolgt"; break;
    case ECONNREFUSED: text = "Verbindung abgelehnt"; break;
    case ETIMEDOUT: text = "Zeitüberschreitung"; break;
    case ENETUNREACH: text = "Netz nicht erreichbar"; break;
    case EHOSTUNREACH: text = "Rechner nicht erreichbar"; break;
    case ECONNRESET: text = "Verbindung von der Gegenseite getrennt"; break;
    case EPIPE: text = "Verbindung unterbrochen"; break;
    case EINVAL: text = "Das System lehnt diesen Schritt als ungültig ab"; break;
    case ENOSYS:
    case EOPNOTSUPP: text = "Das Dateisystem unterstützt diesen Schritt nicht"; break;
    default: {
      // Untranslated: the same in every locale.
      const char* d = ::strerrordesc_np(e);
      // For a number the C library does not know the description is null: 9999 reads "Systemfehler
      // (Fehlernummer 9999)".
      std::string t = d ? std::string(d) : std::string("Systemfehler");
      t += " (Fehlernummer " + std::to_string(e) + ")";
      Fehler f(std::move(t));
      f.MitCode(e);
      f.systemnummer_ = e;
      return f;
    }
  }
  Fehler f(text);
  f.MitCode(e);
  f.systemnummer_ = e;
  return f;
}

Fehler SystemFehler(const std::error_code& ec) {
  if (ec.category() == std::system_category() || ec.category() == std::generic_category())
    return SystemFehler(ec.value());
  // systemnummer_ stays 0 here, so that a foreign category's value 2 does not pass for ENOENT.
  return Fehler(ec.message()).MitCode(ec.value());
}

}  // namespace zelto

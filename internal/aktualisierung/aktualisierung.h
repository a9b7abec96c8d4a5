#pragma once
// The self-update: the verified download of the setup into the update folder,
// the helper copy of this program that runs the setup once the program has
// ended, the helper mode itself and the clean-up of the folder.
//
// The setup is run only when its size and SHA-256 digest are exactly what the
// signed offer announced; a file that is longer, shorter or different is
// deleted. A download in progress lies under the setup's name + ".teil" and
// every failure removes it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "internal/basis/fehler.h"
#include "internal/online/klient.h"

namespace zelto::aktualisierung {

// The update folder: "update" in the per-user temp folder.
std::string Ordner();
// "Zelto-Setup-" and the version with every character but "-", ".", digits
// and ASCII letters replaced by "_".
std::string SetupName(std::string_view version);
inline constexpr std::string_view HelferName = "zelto-update";

using Fortschritt = std::function<void(int64_t geladen, int64_t gesamt)>;

// Downloads the setup (or reuses a complete one) and returns its path. The
// setup is made executable for its owner once it has been verified.
Ergebnis<std::string> Laden(online::Frist frist, const online::Klient& klient, const std::string& adresse,
                            const std::string& sha256, int64_t groesse, const Fortschritt& fortschritt,
                            const std::string& version);

// Copies `quelle` (the running program unless given) into the update folder
// as the helper copy and starts it detached with "--aktualisieren", the
// setup and `programm` (the running program unless given).
Ergebnis<> HelferStarten(const std::string& setup, std::string programm = "", std::string quelle = "");

// The helper mode: waits 1.5 s, runs the setup elevated and silently, and
// starts the program again whatever came of it.
Ergebnis<> Helfer(const std::string& setup, const std::string& programm);

// Removes entries of the update folder older than 10 minutes.
void Aufraeumen();

// The path of the running program.
Ergebnis<std::string> EigenerPfad();

}  // namespace zelto::aktualisierung

#!/usr/bin/env bash
# Installs what is missing, builds Zelto and starts it: one progress line per
# phase, the details in build/protokolle/. Ctrl-C ends the program (as does
# closing its window).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/schritte.sh
bash scripts/einrichten.sh build
node_vorn build
schritt "Konfigurieren" build/protokolle/konfigurieren.log \
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_ENTWICKLUNG=OFF
schritt --stand stand_bauen "Bauen (beim ersten Mal etwa 6 min auf 8 Kernen)" build/protokolle/bauen.log \
  cmake --build build
echo "Zelto startet; beenden mit Strg+C (Ctrl-C) hier oder durch Schließen des Fensters."
exec ./build/app/zelto "$@"

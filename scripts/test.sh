#!/usr/bin/env bash
# Installs what is missing, builds Zelto and runs every test: one progress
# line per phase, the details in build/protokolle/. CTEST_PARALLEL_LEVEL and
# CMAKE_BUILD_PARALLEL_LEVEL limit the parallel jobs where the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/schritte.sh
bash scripts/einrichten.sh build
node_vorn build
schritt "Konfigurieren" build/protokolle/konfigurieren.log \
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_ENTWICKLUNG=ON
schritt --stand stand_bauen "Bauen (beim ersten Mal etwa 6 min auf 8 Kernen)" build/protokolle/bauen.log \
  cmake --build build
# The program as a packager builds it, with every warning an error: at -O3
# GCC inlines the standard library deeper and warns of things it does not see
# at -O2. The program and every library it links, compiled and linked only
# (the test programs are not built a second time: that would double the
# build); no test runs on it.
release_bauen() {
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTO_ENTWICKLUNG=OFF -DCMAKE_CXX_FLAGS=-Werror
  cmake --build build-release --target zelto
}
schritt --stand stand_bauen "Release-Variante ohne Warnungen bauen (beim ersten Mal etwa 3 min auf 8 Kernen)" build/protokolle/release-bauen.log release_bauen
# The application object's concurrency under ThreadSanitizer: calls racing
# with database exchanges.
tsan_bauen() {
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_SANITIZER=thread
  cmake --build build-tsan --target app_test app_import_test app_lokalpruefer_test
}
tsan_pruefen() {
  TSAN_OPTIONS=halt_on_error=1 ./build-tsan/app/app_test --gtest_filter='*Nebenlaeufig*:*Beenden*'
  TSAN_OPTIONS=halt_on_error=1 ./build-tsan/app/app_import_test --gtest_filter='OrdnerTest.*'
  # Background checks against a database exchange and the end of the program.
  TSAN_OPTIONS=halt_on_error=1 ./build-tsan/app/app_lokalpruefer_test --gtest_filter='*Exchanged*:*Altered*'
}
schritt --stand stand_bauen "ThreadSanitizer-Variante bauen (beim ersten Mal etwa 2 min auf 8 Kernen)" build/protokolle/tsan-bauen.log tsan_bauen
schritt "Nebenläufigkeit unter ThreadSanitizer prüfen" build/protokolle/tsan.log tsan_pruefen
# Secrets need a Secret Service: a private D-Bus session with an unlocked
# keyring in a fresh HOME, so that no real keyring is touched. What the
# session's daemon and the services it starts print (the fd limit it may not
# raise, every activation of a service such as the browsers' accessibility
# bus) goes to a log of its own; the tests' own output keeps the script's
# standard error (handed in as descriptor 3). A session that fails before
# the tests start shows that log.
export ZELTO_TEST_HOME="$(mktemp -d)"
export ZELTO_SITZUNG_MARKE="$(mktemp)"
trap 'rm -rf "$ZELTO_TEST_HOME" "$ZELTO_SITZUNG_MARKE"' EXIT
dbus_log=build/protokolle/dbus.log
mkdir -p build/protokolle
status=0
HOME="$ZELTO_TEST_HOME" dbus-run-session -- bash -c '
  exec 2>&3 3>&-
  set -euo pipefail
  echo gestartet >"$ZELTO_SITZUNG_MARKE"
  echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  source scripts/schritte.sh
  ctest_laufen build
' 3>&2 2>"$dbus_log" || status=$?
if ((status != 0)) && [[ ! -s $ZELTO_SITZUNG_MARKE ]]; then
  echo "Die D-Bus-Sitzung für die Tests konnte nicht starten:" >&2
  tail -n 40 "$dbus_log" >&2
  echo "(ganzes Protokoll: $dbus_log)" >&2
fi
exit "$status"

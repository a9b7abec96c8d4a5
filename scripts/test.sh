#!/usr/bin/env bash
# Installs what is missing, builds Zelto and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/einrichten.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
# The application object's concurrency under ThreadSanitizer: calls racing
# with database exchanges.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTO_SANITIZER=thread >/dev/null
cmake --build build-tsan --target app_test app_import_test
TSAN_OPTIONS=halt_on_error=1 ./build-tsan/app/app_test --gtest_filter='*Nebenlaeufig*:*Beenden*'
TSAN_OPTIONS=halt_on_error=1 ./build-tsan/app/app_import_test --gtest_filter='OrdnerTest.*'
# Secrets need a Secret Service: a private D-Bus session with an unlocked
# keyring in a fresh HOME, so that no real keyring is touched.
export ZELTO_TEST_HOME="$(mktemp -d)"
trap 'rm -rf "$ZELTO_TEST_HOME"' EXIT
HOME="$ZELTO_TEST_HOME" dbus-run-session -- bash -c '
  echo -n test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  ctest --test-dir build --output-on-failure -j"$(nproc)"
'

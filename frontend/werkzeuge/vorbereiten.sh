#!/bin/sh
# Installs the pinned npm packages from package-lock.json (only when missing or
# older than the lock file) and copies the vendor files into dist/vendor/.
# No install scripts run, and no optional native packages are fetched: the
# front end needs only the packages' own files.
set -eu
cd "$(dirname "$0")/.."
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --ignore-scripts --omit=optional --no-audit --no-fund
fi
node werkzeuge/vendor.mjs

#!/bin/sh
# Installs the pinned npm packages from package-lock.json (only when missing or
# older than the lock file) and copies the vendor files into dist/vendor/.
# No install scripts run, and no optional native packages are fetched: the
# front end needs only the packages' own files.
#
# Two builds of one checkout (a release and a development build, say) share
# node_modules/ and dist/vendor/: they take turns here, holding a lock on the
# front end's folder.
set -eu
cd "$(dirname "$0")/.."
if [ -z "${ZELTO_VORBEREITEN_GESPERRT:-}" ]; then
  ZELTO_VORBEREITEN_GESPERRT=1 exec flock . sh werkzeuge/vorbereiten.sh "$@"
fi
# Node trusts its own list of authorities; the system's is added, so that the
# authority of a TLS proxy installed there is trusted by npm too.
if [ -z "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r /etc/ssl/certs/ca-certificates.crt ]; then
  export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
fi
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  if ! npm ci --ignore-scripts --omit=optional --no-audit --no-fund; then
    cat ../scripts/download-hinweis.txt >&2
    exit 1
  fi
fi
node werkzeuge/vendor.mjs "$@"

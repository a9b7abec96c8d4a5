#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zelto needs.
# Idempotent: packages already present are left alone. Run as root (or with sudo).
set -euo pipefail

pakete=(
  # build
  g++ cmake ninja-build pkg-config git
  # libraries
  libsqlite3-dev libre2-dev libgmp-dev libutf8proc-dev nlohmann-json3-dev
  libexpat1-dev libqpdf-dev libfreetype-dev libssl-dev libargon2-dev
  libarchive-dev zlib1g-dev libpng-dev libjpeg-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libsecret-1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3 libxml2-utils python3-argon2 python3-cryptography
  libsaxonhe-java default-jre-headless
  dbus dbus-x11 gnome-keyring libsecret-tools xvfb xauth x11-utils
  # printing HTML to PDF, front-end tests, OCR model
  chromium nodejs npm tesseract-ocr-deu poppler-utils
  # the sRGB profile of PDF/A output intents (compiled in); qpdf --check
  icc-profiles-free qpdf
)

fehlend=()
for p in "${pakete[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    fehlend+=("$p")
  fi
done

# nodejs and npm may come from elsewhere on a developer machine; a working node is enough.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  gefiltert=()
  for p in "${fehlend[@]}"; do
    [[ "$p" == nodejs || "$p" == npm ]] || gefiltert+=("$p")
  done
  fehlend=("${gefiltert[@]}")
fi

if ((${#fehlend[@]})); then
  echo "Installiere: ${fehlend[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y --no-install-recommends "${fehlend[@]}"
fi

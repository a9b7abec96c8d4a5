#!/bin/sh
# Measures text recognition on every sample hybrid below KORPUS: builds the
# page models with the front end's reading modules into a temporary folder,
# then lets PROGRAMM (erkennung_messen) compare recognition from the text
# alone with the embedded XML. Fails when the total share lies below PROZENT.
#
#   sh messen.sh PROGRAMM KORPUS PROZENT [--einzeln]
set -eu
if [ $# -lt 3 ]; then
  echo "Aufruf: sh messen.sh PROGRAMM KORPUS PROZENT [--einzeln]" >&2
  exit 2
fi
programm=$1
korpus=$2
prozent=$3
shift 3
hier=$(cd "$(dirname "$0")" && pwd)
modelle=$(mktemp -d)
trap 'rm -rf "$modelle"' EXIT
node "$hier/seitenmodelle.mjs" --korpus "$korpus" --ausgabe "$modelle"
"$programm" "$modelle" --mindestens "$prozent" "$@"

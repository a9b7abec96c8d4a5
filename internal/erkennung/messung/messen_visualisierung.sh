#!/bin/sh
# Measures text recognition on the visualisation set: the CII instances of
# the test data that pass schema and rules, printed through the public
# visualisation stylesheets (visualisierung.mjs), their page models built
# with the front end's reading modules, the XML as the truth. Reported apart
# from the other sets; fails when the total share lies below PROZENT.
#
#   sh messen_visualisierung.sh PROGRAMM TESTDATEN PROZENT [--einzeln ...]
set -eu
if [ $# -lt 3 ]; then
  echo "Aufruf: sh messen_visualisierung.sh PROGRAMM TESTDATEN PROZENT [--einzeln]" >&2
  exit 2
fi
programm=$1
testdaten=$2
prozent=$3
shift 3
hier=$(cd "$(dirname "$0")" && pwd)
satz=$(mktemp -d)
trap 'rm -rf "$satz"' EXIT
node "$hier/visualisierung.mjs" --testdaten "$testdaten" --ausgabe "$satz"
node "$hier/seitenmodelle.mjs" --korpus "$satz/pdf" --ausgabe "$satz/modelle"
"$programm" "$satz/modelle" --soll "$satz/soll" --mindestens "$prozent" "$@"

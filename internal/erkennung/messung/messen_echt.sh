#!/bin/sh
# Measures text recognition on the real invoices of the test data (a folder
# with pdf/, wahrheit/ and positionen.json): builds the page models with the
# front end's reading modules, turns the truth into records (echte.mjs), then
# lets PROGRAMM (erkennung_messen) compare them as printed: a description
# counts when the recognised one begins with the printed text, a unit price
# when it rounds to the printed one. Fails when the total share lies below
# PROZENT. Further arguments go to PROGRAMM.
#
#   sh messen_echt.sh PROGRAMM ORDNER PROZENT [--einzeln]
set -eu
if [ $# -lt 3 ]; then
  echo "Aufruf: sh messen_echt.sh PROGRAMM ORDNER PROZENT [--einzeln]" >&2
  exit 2
fi
programm=$1
ordner=$2
prozent=$3
shift 3
hier=$(cd "$(dirname "$0")" && pwd)
satz=$(mktemp -d)
trap 'rm -rf "$satz"' EXIT
node "$hier/seitenmodelle.mjs" --korpus "$ordner/pdf" --ausgabe "$satz/modelle"
node "$hier/echte.mjs" --wahrheit "$ordner" --ausgabe "$satz/soll"
"$programm" "$satz/modelle" --soll "$satz/soll" --wie-gedruckt --mindestens "$prozent" "$@"

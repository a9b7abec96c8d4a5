#!/bin/sh
# Measures text recognition on the producer set: writes the invoices of
# erzeuger/erzeugen.mjs (text layers written as other PDF producers than a
# browser write them) with their truth into a temporary folder, builds the
# page models with the front end's reading modules, then lets PROGRAMM
# (erkennung_messen) compare recognition with the truth. Fails when the total
# share lies below PROZENT. Further arguments go to PROGRAMM.
#
#   sh messen_erzeuger.sh PROGRAMM PROZENT [--einzeln]
set -eu
hier=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 2 ]; then
  echo "Aufruf: sh messen_erzeuger.sh PROGRAMM PROZENT [--einzeln]" >&2
  exit 2
fi
programm=$1
prozent=$2
shift 2
satz=$(mktemp -d)
trap 'rm -rf "$satz"' EXIT
node "$hier/erzeuger/erzeugen.mjs" --ausgabe "$satz"
node "$hier/seitenmodelle.mjs" --korpus "$satz/pdf" --ausgabe "$satz/modelle"
"$programm" "$satz/modelle" --soll "$satz/soll" --mindestens "$prozent" "$@"

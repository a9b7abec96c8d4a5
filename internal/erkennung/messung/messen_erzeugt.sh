#!/bin/sh
# Measures text recognition on the generated set: writes the invoices of
# erzeugen.mjs as PDFs with their truth into a temporary folder, builds the
# page models with the front end's reading modules, then lets PROGRAMM
# (erkennung_messen) compare recognition with the truth. Fails when the total
# share lies below PROZENT.
#
#   sh messen_erzeugt.sh PROGRAMM PROZENT [--einzeln]
set -eu
if [ $# -lt 2 ]; then
  echo "Aufruf: sh messen_erzeugt.sh PROGRAMM PROZENT [--einzeln]" >&2
  exit 2
fi
programm=$1
prozent=$2
shift 2
hier=$(cd "$(dirname "$0")" && pwd)
satz=$(mktemp -d)
trap 'rm -rf "$satz"' EXIT
node "$hier/erzeugen.mjs" --ausgabe "$satz"
node "$hier/seitenmodelle.mjs" --korpus "$satz/pdf" --ausgabe "$satz/modelle"
"$programm" "$satz/modelle" --soll "$satz/soll" --mindestens "$prozent" "$@"

#!/bin/sh
# Measures text recognition on the generated set: writes the invoices of
# erzeugen.mjs as PDFs with their truth into a temporary folder, builds the
# page models with the front end's reading modules, then lets PROGRAMM
# (erkennung_messen) compare recognition with the truth. Fails when the total
# share lies below PROZENT. Further arguments go to PROGRAMM; --erzeuger takes
# the invoices of another generator of the same kind (the blind sets'), --scan
# has the generator print them as scans.
#
#   sh messen_erzeugt.sh [--erzeuger SKRIPT] [--scan] PROGRAMM PROZENT [--einzeln]
set -eu
hier=$(cd "$(dirname "$0")" && pwd)
erzeuger=$hier/erzeugen.mjs
if [ "${1-}" = --erzeuger ] && [ $# -ge 2 ]; then
  erzeuger=$2
  shift 2
fi
scan=
if [ "${1-}" = --scan ]; then
  scan=--scan
  shift
fi
if [ $# -lt 2 ]; then
  echo "Aufruf: sh messen_erzeugt.sh [--erzeuger SKRIPT] [--scan] PROGRAMM PROZENT [--einzeln]" >&2
  exit 2
fi
programm=$1
prozent=$2
shift 2
satz=$(mktemp -d)
trap 'rm -rf "$satz"' EXIT
node "$erzeuger" --ausgabe "$satz" $scan
node "$hier/seitenmodelle.mjs" --korpus "$satz/pdf" --ausgabe "$satz/modelle"
"$programm" "$satz/modelle" --soll "$satz/soll" --mindestens "$prozent" "$@"

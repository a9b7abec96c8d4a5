#!/bin/sh
# Measures text recognition on the third blind set (blind3/erzeugen.mjs: six more
# kinds of business written apart from the recognition rules), as
# messen_erzeugt.sh does for the generated set: fails when the total share of
# the key fields lies below PROZENT; further arguments go to PROGRAMM. With
# --scan the set is printed as scans and read by OCR (slow: not part of the
# test command).
#
#   sh messen_blind3.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
hier=$(cd "$(dirname "$0")" && pwd)
scan=
if [ "${1-}" = --scan ]; then
  scan=--scan
  shift
fi
if [ $# -lt 2 ]; then
  echo "Aufruf: sh messen_blind3.sh [--scan] PROGRAMM PROZENT [--einzeln]" >&2
  exit 2
fi
programm=$1
prozent=$2
shift 2
satz=$(mktemp -d)
trap 'rm -rf "$satz"' EXIT
node "$hier/blind3/erzeugen.mjs" --ausgabe "$satz" $scan
node "$hier/seitenmodelle.mjs" --korpus "$satz/pdf" --ausgabe "$satz/modelle"
"$programm" "$satz/modelle" --soll "$satz/soll" --mindestens "$prozent" "$@"

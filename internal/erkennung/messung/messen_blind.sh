#!/bin/sh
# Measures text recognition on the blind set (blind/erzeugen.mjs: layouts of
# kinds the generated set does not print, kept apart from whoever writes the
# recognition rules): writes its invoices as PDFs with their truth into a
# temporary folder, builds the page models with the front end's reading
# modules, then lets PROGRAMM (erkennung_messen) compare recognition with the
# truth. Further arguments go to PROGRAMM (--details-mindestens, --einzeln, …).
# Fails when the total share of key fields lies below PROZENT.
#
#   sh messen_blind.sh PROGRAMM PROZENT [--einzeln]
set -eu
if [ $# -lt 2 ]; then
  echo "Aufruf: sh messen_blind.sh PROGRAMM PROZENT [--einzeln]" >&2
  exit 2
fi
programm=$1
prozent=$2
shift 2
hier=$(cd "$(dirname "$0")" && pwd)
satz=$(mktemp -d)
trap 'rm -rf "$satz"' EXIT
node "$hier/blind/erzeugen.mjs" --ausgabe "$satz"
node "$hier/seitenmodelle.mjs" --korpus "$satz/pdf" --ausgabe "$satz/modelle"
"$programm" "$satz/modelle" --soll "$satz/soll" --mindestens "$prozent" "$@"

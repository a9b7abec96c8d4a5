#!/bin/sh
# Measures text recognition on a blind set kept apart from whoever writes the
# recognition rules (SATZ: blind2, blind3 or blind4, the folder of its
# erzeugen.mjs), as messen_erzeugt.sh does for the generated set: fails when
# the total share of the key fields lies below PROZENT; further arguments go
# to PROGRAMM. With --scan the set is printed as scans and read by OCR (slow:
# not part of the test command).
#
#   sh messen_blindsatz.sh SATZ [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
hier=$(cd "$(dirname "$0")" && pwd)
aufruf="Aufruf: sh messen_blindsatz.sh SATZ [--scan] PROGRAMM PROZENT [--einzeln]"
if [ $# -lt 1 ] || [ ! -f "$hier/$1/erzeugen.mjs" ]; then
  echo "$aufruf" >&2
  exit 2
fi
erzeuger=$hier/$1/erzeugen.mjs
shift
exec sh "$hier/messen_erzeugt.sh" --erzeuger "$erzeuger" "$@"

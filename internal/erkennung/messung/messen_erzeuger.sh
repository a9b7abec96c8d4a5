#!/bin/sh
# Measures text recognition on the producer set (erzeuger/erzeugen.mjs: text
# layers written as other PDF producers than a browser write them), as
# messen_erzeugt.sh does for the generated set.
#
#   sh messen_erzeuger.sh PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
hier=$(cd "$(dirname "$0")" && pwd)
exec sh "$hier/messen_erzeugt.sh" --erzeuger "$hier/erzeuger/erzeugen.mjs" "$@"

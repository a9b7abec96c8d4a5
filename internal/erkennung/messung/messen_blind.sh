#!/bin/sh
# Measures text recognition on the blind set (blind/erzeugen.mjs: layouts of
# kinds the generated set does not print, kept apart from whoever writes the
# recognition rules), as messen_erzeugt.sh does for the generated set.
#
#   sh messen_blind.sh PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
hier=$(cd "$(dirname "$0")" && pwd)
exec sh "$hier/messen_erzeugt.sh" --erzeuger "$hier/blind/erzeugen.mjs" "$@"

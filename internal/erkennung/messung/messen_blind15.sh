#!/bin/sh
# Measures text recognition on the fifteenth blind set (blind15/erzeugen.mjs:
# six further kinds of documents written apart from the recognition rules);
# see messen_blindsatz.sh.
#
#   sh messen_blind15.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
exec sh "$(cd "$(dirname "$0")" && pwd)/messen_blindsatz.sh" blind15 "$@"

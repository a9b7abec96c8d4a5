#!/bin/sh
# Measures text recognition on the sixteenth blind set (blind16/erzeugen.mjs:
# six further kinds of documents written apart from the recognition rules);
# see messen_blindsatz.sh.
#
#   sh messen_blind16.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
exec sh "$(cd "$(dirname "$0")" && pwd)/messen_blindsatz.sh" blind16 "$@"

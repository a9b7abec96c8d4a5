#!/bin/sh
# Measures text recognition on the thirteenth blind set (blind13/erzeugen.mjs:
# six further kinds of documents written apart from the recognition rules);
# see messen_blindsatz.sh.
#
#   sh messen_blind13.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
exec sh "$(cd "$(dirname "$0")" && pwd)/messen_blindsatz.sh" blind13 "$@"

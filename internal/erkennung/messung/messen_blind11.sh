#!/bin/sh
# Measures text recognition on the eleventh blind set (blind11/erzeugen.mjs: six
# further kinds of business written apart from the recognition rules); see
# messen_blindsatz.sh.
#
#   sh messen_blind11.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
exec sh "$(cd "$(dirname "$0")" && pwd)/messen_blindsatz.sh" blind11 "$@"

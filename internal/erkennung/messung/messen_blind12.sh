#!/bin/sh
# Measures text recognition on the twelfth blind set (blind12/erzeugen.mjs: six
# further kinds of business written apart from the recognition rules); see
# messen_blindsatz.sh.
#
#   sh messen_blind12.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
exec sh "$(cd "$(dirname "$0")" && pwd)/messen_blindsatz.sh" blind12 "$@"

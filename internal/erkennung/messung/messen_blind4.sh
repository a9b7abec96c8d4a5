#!/bin/sh
# Measures text recognition on the fourth blind set (blind4/erzeugen.mjs: six
# more kinds of business written apart from the recognition rules); see
# messen_blindsatz.sh.
#
#   sh messen_blind4.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
exec sh "$(cd "$(dirname "$0")" && pwd)/messen_blindsatz.sh" blind4 "$@"

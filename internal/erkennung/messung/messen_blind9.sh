#!/bin/sh
# Measures text recognition on the ninth blind set (blind9/erzeugen.mjs: six
# further kinds of business written apart from the recognition rules); see
# messen_blindsatz.sh.
#
#   sh messen_blind9.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
exec sh "$(cd "$(dirname "$0")" && pwd)/messen_blindsatz.sh" blind9 "$@"

#!/bin/sh
# Measures text recognition on the second blind set (blind2/erzeugen.mjs: six
# kinds of business written apart from the recognition rules); see
# messen_blindsatz.sh.
#
#   sh messen_blind2.sh [--scan] PROGRAMM PROZENT [--einzeln | --details-mindestens P …]
set -eu
exec sh "$(cd "$(dirname "$0")" && pwd)/messen_blindsatz.sh" blind2 "$@"

#!/bin/sh
# Runs a test that needs folders of the public test data, or reports it
# skipped when one of them is absent (exit 77, the tests' SKIP_RETURN_CODE),
# with one line naming the folder and where its data come from.
#
#   sh testdaten.sh ORDNER QUELLE [ORDNER QUELLE ...] -- BEFEHL [ARGUMENTE ...]
set -eu
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  if [ $# -lt 2 ]; then
    echo "Aufruf: sh testdaten.sh ORDNER QUELLE [...] -- BEFEHL [...]" >&2
    exit 2
  fi
  if [ ! -d "$1" ]; then
    # The same line as the C++ tests give (internal/basis/testdaten.h).
    abhilfe="öffentliche Testdaten als Ordner ../shared/testdata neben den Klon legen oder ZELTO_TESTDATEN setzen"
    if [ -n "$2" ] && [ "$2" != "-" ]; then abhilfe="$abhilfe; Quelle: $2"; fi
    echo "Übersprungen: Testdaten fehlen: $1 ($abhilfe)"
    exit 77
  fi
  shift 2
done
[ $# -gt 0 ] && shift
if [ $# -eq 0 ]; then
  echo "Aufruf: sh testdaten.sh ORDNER QUELLE [...] -- BEFEHL [...]" >&2
  exit 2
fi
exec "$@"

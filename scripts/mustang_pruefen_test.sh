#!/usr/bin/env bash
# The validator's verdict as mustang_pruefen.sh reads it, in one Java run: an
# e-invoice that our writer made must be valid; the same document with a
# wrong total must be invalid, naming the broken sum rule; and a sample
# hybrid of the public corpus (PDF/A-3 with its XML) must be valid. Without
# the corpus the XML part still runs, then the test reports itself skipped.
#
#   bash mustang_pruefen_test.sh XML_ORDNER KORPUS QUELLE
#     XML_ORDNER  the folder the writer's tests fill (its "alle/")
#     KORPUS      zugferd-corpus of the public test data
#     QUELLE      where the corpus comes from (named when it is absent)
set -euo pipefail
# Java (file names, its messages) and the text tools read the German texts as
# UTF-8 only in a UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8

hier=$(cd "$(dirname "$0")" && pwd)
xml_ordner=$1
korpus=$2
quelle=$3

eigene=$xml_ordner/alle/erzeugung-rechnung.xml
if [[ ! -f $eigene ]]; then
  echo "FEHLER: $eigene fehlt (die Schreibtests legen sie ab)" >&2
  exit 1
fi
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
# The sum of the line amounts (BT-109) no longer matches the lines.
kaputt=$arbeit/erzeugung-rechnung-falsche-summe.xml
sed 's|<ram:TaxBasisTotalAmount>[^<]*</ram:TaxBasisTotalAmount>|<ram:TaxBasisTotalAmount>999999.00</ram:TaxBasisTotalAmount>|' \
  "$eigene" >"$kaputt"
if cmp -s "$eigene" "$kaputt"; then
  echo "FEHLER: keine TaxBasisTotalAmount in $eigene" >&2
  exit 1
fi

hybrid=$korpus/ZUGFeRDv2/correct/Mustangproject/MustangGnuaccountingBeispielRE-20201121_508.pdf
dateien=("$eigene" "$kaputt")
[[ -f $hybrid ]] && dateien+=("$hybrid")

status=0
bash "$hier/mustang_pruefen.sh" "${dateien[@]}" >"$arbeit/urteile" || status=$?
cat "$arbeit/urteile"
((status == 0)) || exit "$status"

fehler=0
erwarte() { # DATEI URTEIL [REGEL]
  local zeile urteil ids
  zeile=$(awk -F'\t' -v d="$1" '$3 == d' "$arbeit/urteile")
  urteil=$(cut -f1 <<<"$zeile")
  ids=$(cut -f2 <<<"$zeile")
  if [[ $urteil != "$2" ]]; then
    echo "FEHLER: $1: Urteil \"$urteil\", erwartet \"$2\"" >&2
    fehler=1
  elif [[ -n ${3:-} && ,$ids, != *,$3,* ]]; then
    echo "FEHLER: $1: Regel $3 fehlt unter \"$ids\"" >&2
    fehler=1
  fi
}
erwarte "$eigene" valid
erwarte "$kaputt" invalid BR-CO-13
[[ -f $hybrid ]] && erwarte "$hybrid" valid
((fehler == 0)) || exit 1

if [[ ! -f $hybrid ]]; then
  echo "Übersprungen: Testdaten fehlen: $korpus (öffentliche Testdaten als Ordner ../shared/testdata neben den Klon legen oder ZELTO_TESTDATEN setzen; Quelle: $quelle)"
  exit 77
fi

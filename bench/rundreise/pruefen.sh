#!/usr/bin/env bash
# Judges the round trip of bench_rundreise by the CEN rules (EN 16931
# validation artefacts, Saxon-HE): every input in its syntax, every written
# document as CII; then the written documents with fatal rules whose input
# itself had none.
#   pruefen.sh AUSGABE [TESTDATEN]
set -euo pipefail
export LC_ALL=C.UTF-8
aus=$1
daten=${2:-$(dirname "$0")/../../../shared/testdata}
saxon=/usr/share/java/Saxon-HE.jar
regeln() {  # ORDNER XSLT → SVRL folder next to it
  local ordner=$1 xsl=$2
  rm -rf "$ordner.svrl"; mkdir -p "$ordner.svrl"
  compgen -G "$ordner/*.xml" >/dev/null || return 0
  java -cp "$saxon" net.sf.saxon.Transform -s:"$ordner" -xsl:"$xsl" -o:"$ordner.svrl" >/dev/null 2>&1 || true
}
if [[ ${NUR_AUSWERTEN:-} != 1 ]]; then
regeln "$aus/ein-cii" "$daten/en16931/cii/xslt/EN16931-CII-validation.xslt"
regeln "$aus/ein-ubl" "$daten/en16931/ubl/xslt/EN16931-UBL-validation.xslt"
regeln "$aus/aus" "$daten/en16931/cii/xslt/EN16931-CII-validation.xslt"
fi
fatal() {  # SVRL file → ids of the fatal asserts, one a line
  [[ -s $1 ]] || { echo "KEIN-ERGEBNIS"; return; }
  # An element's attributes may stand on several lines.
  tr '\n' ' ' <"$1" | grep -o '<svrl:failed-assert [^>]*>' | grep 'flag="fatal"' |
    grep -o ' id="[^"]*"' | sed 's/ id="\(.*\)"/\1/' || true
}
gut=0 schlecht=0 gesperrt=0
declare -A regel
for datei in "$aus"/aus/*.xml; do
  name=$(basename "$datei")
  ein="$aus/ein-cii.svrl/$name"; [[ -f $ein ]] || ein="$aus/ein-ubl.svrl/$name"
  if [[ -n $(fatal "$ein") ]]; then continue; fi   # the input itself fails
  if grep -q "^$name	.*	gesperrt:" "$aus/liste.tsv"; then gesperrt=$((gesperrt + 1)); continue; fi
  ids=$(fatal "$aus/aus.svrl/$name")
  if [[ -z $ids ]]; then gut=$((gut + 1)); else
    schlecht=$((schlecht + 1)); echo "== $name: $(echo $ids)"
    for i in $ids; do regel[$i]=$(( ${regel[$i]:-0} + 1 )); done
  fi
done
echo "Eingaben ohne fatale Regel, geschrieben: $((gut + schlecht + gesperrt)); von der Freigabeprüfung gesperrt: $gesperrt;"\
  "Ausgabe ohne fatale Regel: $gut; mit: $schlecht"
for i in "${!regel[@]}"; do echo "  $i: ${regel[$i]}"; done | sort

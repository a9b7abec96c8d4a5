#!/usr/bin/env bash
# fundstellen_svrl.sh SAXON_JAR STYLESHEET AUSGABE TESTPROGRAMM ORDNER...
# Runs the compiled Schematron once over each folder (Saxon-HE batch mode),
# then lets the test program resolve every failed assertion's location in
# the file it came from.
set -euo pipefail
# Java (file names, its messages) and the text tools read the German texts as
# UTF-8 only in a UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8
jar=$1 xsl=$2 ausgabe=$3 programm=$4
shift 4
command -v java >/dev/null || { echo "java fehlt (Paket default-jre-headless)" >&2; exit 2; }
[[ -f $jar ]] || { echo "$jar fehlt (Paket libsaxonhe-java)" >&2; exit 2; }
rm -rf "$ausgabe"
paare=()
for ordner in "$@"; do
  ziel="$ausgabe/$(basename "$(dirname "$ordner")")-$(basename "$ordner")"
  mkdir -p "$ziel"
  java -cp "$jar" net.sf.saxon.Transform -s:"$ordner" -xsl:"$xsl" -o:"$ziel"
  paare+=("$ordner=$ziel")
done
ZELTO_SVRL="$(IFS='|'; echo "${paare[*]}")" exec "$programm"

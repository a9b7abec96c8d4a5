#!/bin/sh
# Independent checks of the committed practice documents.
#
#   sh pruefen.sh erkennung PROGRAMM BELEGORDNER
#       page models of U1 to U6 and U8 built with the front end's reading
#       modules (the scan through text recognition), then PROGRAMM
#       (uebungsbelege_lesen) checks what recognition reads
#   sh pruefen.sh scan PDF
#       the scan holds no text, only page pictures (poppler)
#   sh pruefen.sh regeln SAXON_JAR STYLESHEET PDF
#       the XML that pdfdetach takes out of the hybrid fails the EN 16931
#       rules (Saxon-HE) with BR-CO-15 as the only fatal rule
#   sh pruefen.sh mustang PDF
#       the outside validator (scripts/mustang_pruefen.sh) finds the hybrid a
#       sound PDF/A-3 whose only fault is BR-CO-15; 77 (skipped) without it
set -eu
# Java (file names, its messages) and the text tools read the German texts as
# UTF-8 only in a UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8
hier=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

case ${1:-} in
erkennung)
  programm=$2
  belege=$3
  node "$hier/../../internal/erkennung/messung/seitenmodelle.mjs" --korpus "$belege" --ausgabe "$tmp/modelle"
  "$programm" "$tmp/modelle"
  ;;
scan)
  pdf=$2
  text=$(pdftotext "$pdf" - | tr -d ' \t\n\r\f')
  if [ -n "$text" ]; then
    echo "Der Scan enthält Text: $text" >&2
    exit 1
  fi
  seiten=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
  # pdfimages -list: two header lines, then one line per picture with its page first.
  bilder=$(pdfimages -list "$pdf" | awk 'NR > 2 && $3 == "image" { print $1 }' | sort -u | wc -l)
  pdfimages -list "$pdf"
  if [ "$seiten" -lt 1 ] || [ "$bilder" -ne "$seiten" ]; then
    echo "Seiten mit Bild: $bilder von $seiten" >&2
    exit 1
  fi
  echo "Scan: $seiten Seiten, jede ein Bild, kein Text."
  ;;
regeln)
  jar=$2
  xsl=$3
  pdf=$4
  [ -f "$jar" ] || { echo "Saxon-HE fehlt: $jar (Paket libsaxonhe-java)" >&2; exit 1; }
  pdfdetach -saveall -o "$tmp" "$pdf"
  xml="$tmp/factur-x.xml"
  [ -f "$xml" ] || { echo "pdfdetach fand keine factur-x.xml in $pdf" >&2; ls "$tmp" >&2; exit 1; }
  java -cp "$jar" net.sf.saxon.Transform -s:"$xml" -xsl:"$xsl" -o:"$tmp/bericht.svrl"
  # The ids of the failed asserts of level fatal, each once.
  fatal=$(tr '\n' ' ' < "$tmp/bericht.svrl" | grep -o '<svrl:failed-assert[^>]*>' |
    grep 'flag="fatal"' | sed -n 's/.* id="\([^"]*\)".*/\1/p' | sort -u | tr '\n' ' ')
  echo "Fatale Regeln: $fatal"
  if [ "$fatal" != "BR-CO-15 " ]; then
    echo "Erwartet war allein BR-CO-15." >&2
    exit 1
  fi
  ;;
mustang)
  pdf=$2
  set +e
  urteil=$(bash "$hier/../../scripts/mustang_pruefen.sh" "$pdf")
  code=$?
  set -e
  # The verdict, or why there is none (a missing validator skips the test).
  echo "$urteil"
  [ $code -eq 0 ] || exit $code
  if [ "$(printf '%s' "$urteil" | cut -f1,2)" != "$(printf 'invalid\tBR-CO-15')" ]; then
    echo "Erwartet war allein BR-CO-15." >&2
    exit 1
  fi
  ;;
*)
  echo "Aufruf: sh pruefen.sh erkennung PROGRAMM BELEGORDNER | scan PDF | regeln SAXON_JAR STYLESHEET PDF | mustang PDF" >&2
  exit 2
  ;;
esac

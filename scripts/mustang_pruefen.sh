#!/usr/bin/env bash
# Checks e-invoices (CII/UBL XML and PDF hybrids) with the Java e-invoice
# validator command line Mustang-CLI: one Java run for all files given, one
# verdict line per file, in the order given, tab-separated:
#
#   valid     -                   FILE
#   invalid   BR-CO-10,BR-DE-18   FILE
#
# The verdict is the tool's own; the ids are those of the rules the tool
# reports at the level "error" or "fatal" (warnings and notices make no file
# invalid and are not listed). An error that names no rule is listed by the
# tool's error type as "Typ-N" (e.g. Typ-18: XML schema, Typ-23: not PDF/A-3).
#
# Usage:
#   bash scripts/mustang_pruefen.sh [--gueltig] [--protokoll DATEI] FILE|FOLDER...
#     FOLDER             every .xml and .pdf file below it
#     --gueltig          fail (exit 1) unless every file is valid
#     --protokoll DATEI  keep the tool's log there
# Environment: ZELTO_MUSTANG_JAR, the jar (the build passes it to every test;
# scripts/einrichten.sh fetches it into build/werkzeuge/), and java from PATH.
# Exit status: 0 every file has its verdict (with --gueltig: and is valid),
# 1 with --gueltig: some file is invalid, 2 wrong call, the tool failed or a
# file got no verdict, 77 no validator (jar or java missing) — the skip code
# of the tests, so that a CTest test using this script reports itself skipped.
#
# In CMake, e.g.:
#   add_test(NAME meine_pruefung COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/mustang_pruefen.sh --gueltig a.xml b.pdf)
#   set_tests_properties(meine_pruefung PROPERTIES SKIP_RETURN_CODE 77)
#   zelto_test_umgebung(meine_pruefung)
set -euo pipefail
# Java (file names, its messages) and the text tools read the German texts as
# UTF-8 only in a UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8

gueltig=0
protokoll=""
while (($#)); do
  case $1 in
    --gueltig) gueltig=1; shift ;;
    --protokoll) protokoll=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "mustang_pruefen: unbekannte Option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if (($# == 0)); then
  echo "Aufruf: mustang_pruefen.sh [--gueltig] [--protokoll DATEI] DATEI..." >&2
  exit 2
fi

jar=${ZELTO_MUSTANG_JAR:-}
if [[ -z $jar || ! -f $jar ]]; then
  echo "Übersprungen: Mustang-CLI fehlt (ZELTO_MUSTANG_JAR=${jar:-leer}; scripts/einrichten.sh holt es von Maven Central)"
  exit 77
fi
if ! command -v java >/dev/null 2>&1; then
  echo "Übersprungen: java fehlt (Debian-Paket default-jre-headless)"
  exit 77
fi

arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
mkdir "$arbeit/dateien"

# A folder stands for every .xml and .pdf file below it.
dateien=()
for a in "$@"; do
  if [[ -d $a ]]; then
    mapfile -t gefunden < <(find "$a" -type f \( -iname '*.xml' -o -iname '*.pdf' \) | LC_ALL=C sort)
    if ((${#gefunden[@]} == 0)); then
      echo "mustang_pruefen: keine XML- oder PDF-Dateien in $a" >&2
      exit 2
    fi
    dateien+=("${gefunden[@]}")
  else
    dateien+=("$a")
  fi
done

# The tool walks a folder and takes files ending in .pdf or .xml; the copies
# are numbered so that every verdict finds its file again.
for i in "${!dateien[@]}"; do
  f=${dateien[$i]}
  if [[ ! -f $f ]]; then
    echo "mustang_pruefen: $f fehlt" >&2
    exit 2
  fi
  endung=${f##*.}
  endung=${endung,,}
  if [[ $endung != pdf && $endung != xml ]]; then
    echo "mustang_pruefen: $f ist weder .pdf noch .xml" >&2
    exit 2
  fi
  cp "$f" "$arbeit/dateien/$(printf '%05d' "$i").$endung"
done

# Only the validator's results and the walker's verdicts are logged, each
# record starting with its level and logger, so that the records can be told
# apart even when a message runs over several lines.
status=0
java -Djava.awt.headless=true \
  -Dorg.slf4j.simpleLogger.defaultLogLevel=off \
  -Dorg.slf4j.simpleLogger.log.org.mustangproject.validator.ZUGFeRDValidator=error \
  -Dorg.slf4j.simpleLogger.log.org.mustangproject.commandline.ValidatorFileWalker=info \
  -Dorg.slf4j.simpleLogger.showThreadName=false \
  -Dorg.slf4j.simpleLogger.showDateTime=false \
  -jar "$jar" --action validateExpectValid -d "$arbeit/dateien" --disable-file-logging \
  >"$arbeit/log" 2>&1 || status=$?
[[ -n $protokoll ]] && cp "$arbeit/log" "$protokoll"
# validateExpectValid ends with 255 when a file is invalid; anything else but
# 0 means the tool itself failed.
if ((status != 0 && status != 255)); then
  echo "mustang_pruefen: Mustang-CLI endete mit $status" >&2
  tail -n 20 "$arbeit/log" >&2
  exit 2
fi

# One line per verdict: number, valid/invalid, the rule ids of its errors.
awk '
  function abschliessen() {
    if (art == "fehler") {
      if (match(text, /\[ID [^]]+\]/)) id = substr(text, RSTART + 4, RLENGTH - 5)
      else if (match(text, /^(Fatal )?Error [0-9]+/)) { id = substr(text, RSTART, RLENGTH); sub(/.* /, "Typ-", id) }
      else id = ""
      if (id != "" && !((id) in gesehen)) { gesehen[id] = 1; ids = ids (ids == "" ? "" : ",") id }
    }
    art = ""; text = ""
  }
  /^(ERROR|WARN|INFO|DEBUG|TRACE) org\.mustangproject\./ {
    abschliessen()
    art = ($1 == "ERROR" && $2 == "org.mustangproject.validator.ZUGFeRDValidator") ? "fehler" : "anderes"
    text = $0; sub(/^[A-Z]+ [^ ]+ - /, "", text)
    next
  }
  /Testing file [0-9]+: +(valid|invalid) \(/ {
    abschliessen()
    urteil = ($0 ~ /: +valid \(/) ? "valid" : "invalid"
    pfad = $0; sub(/^.*\(/, "", pfad); sub(/\) *$/, "", pfad)
    n = pfad; sub(/^.*\//, "", n); sub(/\..*$/, "", n)
    print n "\t" urteil "\t" (ids == "" ? "-" : ids)
    ids = ""; delete gesehen
    next
  }
  { if (art != "") text = text "\n" $0 }
' "$arbeit/log" >"$arbeit/urteile"

ergebnis=0
for i in "${!dateien[@]}"; do
  zeile=$(awk -F'\t' -v n="$(printf '%05d' "$i")" '$1 == n { print $2 "\t" $3 }' "$arbeit/urteile")
  if [[ -z $zeile ]]; then
    printf 'kein Urteil\t-\t%s\n' "${dateien[$i]}"
    ergebnis=2
    continue
  fi
  printf '%s\t%s\n' "$zeile" "${dateien[$i]}"
  if [[ $zeile == invalid* ]] && ((gueltig && ergebnis == 0)); then
    ergebnis=1
  fi
done
if ((ergebnis == 2)); then
  echo "mustang_pruefen: nicht jede Datei bekam ein Urteil" >&2
  tail -n 20 "$arbeit/log" >&2
fi
exit "$ergebnis"

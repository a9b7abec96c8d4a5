#!/usr/bin/env bash
# Checks generated e-invoices with tools that no one here wrote.
#   fremdpruefung.sh xsd SCHEMA ORDNER
#       xmllint against the CII schema, every file of ORDNER.
#   fremdpruefung.sh regeln SAXON_JAR STYLESHEET ORDNER SVRL_ORDNER
#       one Saxon-HE run of the compiled Schematron over the whole folder,
#       then every failed assertion with flag "fatal" or "error" (or none)
#       fails the check; warnings are listed.
set -euo pipefail
# Java (file names, its messages) and the text tools read the German texts as
# UTF-8 only in a UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8

fehlt() { echo "fremdpruefung: $1 fehlt ($2)" >&2; exit 2; }
dateien() {
  shopt -s nullglob
  liste=("$1"/*.xml)
  (( ${#liste[@]} > 0 )) || { echo "fremdpruefung: keine XML-Dateien in $1" >&2; exit 1; }
}

case "${1:-}" in
  xsd)
    schema=$2 ordner=$3
    command -v xmllint >/dev/null || fehlt xmllint "Paket libxml2-utils"
    dateien "$ordner"
    status=0
    ausgabe=$(xmllint --noout --schema "$schema" "${liste[@]}" 2>&1) || status=$?
    grep -v ' validates$' <<<"$ausgabe" || true
    if (( status != 0 )); then
      echo "fremdpruefung: Schemaprüfung fehlgeschlagen" >&2
      exit 1
    fi
    echo "${#liste[@]} Dateien entsprechen dem Schema."
    ;;
  regeln)
    jar=$2 xsl=$3 ordner=$4 svrl=$5
    command -v java >/dev/null || fehlt java "Paket default-jre-headless"
    [[ -f $jar ]] || fehlt "$jar" "Paket libsaxonhe-java"
    command -v xmllint >/dev/null || fehlt xmllint "Paket libxml2-utils"
    dateien "$ordner"
    rm -rf "$svrl"
    mkdir -p "$svrl"
    java -cp "$jar" net.sf.saxon.Transform -s:"$ordner" -xsl:"$xsl" -o:"$svrl"
    schwer="//*[local-name()='failed-assert' or local-name()='successful-report'][not(@flag) or @flag='fatal' or @flag='error']"
    leicht="//*[local-name()='failed-assert' or local-name()='successful-report'][@flag and @flag!='fatal' and @flag!='error']"
    fehler=0 geprueft=0
    warnungen=()
    for datei in "${liste[@]}"; do
      ergebnis="$svrl/$(basename "$datei")"
      [[ -s $ergebnis ]] || { echo "fremdpruefung: kein Prüfergebnis für $(basename "$datei")" >&2; exit 1; }
      geprueft=$((geprueft + 1))
      n=$(xmllint --xpath "count($schwer)" "$ergebnis")
      if (( n > 0 )); then
        fehler=$((fehler + n))
        echo "== $(basename "$datei"): $n Verstöße"
        for ((i = 1; i <= n; i++)); do
          echo "  $(xmllint --xpath "string(($schwer)[$i]/@id)" "$ergebnis"):" \
            "$(xmllint --xpath "normalize-space(($schwer)[$i])" "$ergebnis")"
          echo "    bei $(xmllint --xpath "string(($schwer)[$i]/@location)" "$ergebnis" |
            sed "s/\[namespace-uri()='[^']*'\]//g; s/Q{[^}]*}//g")"
        done
      fi
      while read -r id; do
        [[ -n $id ]] && warnungen+=("$id $(basename "$datei")")
      done < <(xmllint --xpath "$leicht/@id" "$ergebnis" 2>/dev/null | tr ' ' '\n' | sed -n 's/^id="\(.*\)"$/\1/p')
    done
    if (( ${#warnungen[@]} > 0 )); then
      echo "Warnungen und Hinweise (Regel, Anzahl):"
      printf '%s\n' "${warnungen[@]}" | awk '{print $1}' | sort | uniq -c | sort -rn
      printf '  %s\n' "${warnungen[@]}"
    fi
    echo "$geprueft Dateien geprüft, $fehler Verstöße mit Stufe fatal/error."
    (( fehler == 0 ))
    ;;
  *)
    echo "Aufruf: fremdpruefung.sh xsd SCHEMA ORDNER | regeln SAXON_JAR STYLESHEET ORDNER SVRL_ORDNER" >&2
    exit 2
    ;;
esac

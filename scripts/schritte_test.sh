#!/usr/bin/env bash
# The phase lines of the set-up, start and test scripts (schritte.sh) and the
# front end's preparation in the build:
# - a failed download, in a phase that always downloads or in the build when
#   the front end's npm step fails, ends with the line on the usual causes;
#   that line is the last one, once;
# - node and npm get the system's authorities in both places;
# - the summary after the tests names the reason of every skipped test;
# - the test phase shows its progress, failed tests with their output and
#   ctest's summary, and no line of a passed or skipped test.
set -uo pipefail
export LC_ALL=C.UTF-8
hier=$(cd "$(dirname "$0")" && pwd)
quelle=$(cd "$hier/.." && pwd)
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
fehler=0
falsch() { echo "FEHLER: $1"; fehler=$((fehler + 1)); }
hinweis=$(<"$hier/download-hinweis.txt")
buendel=/etc/ssl/certs/ca-certificates.crt

# --- schritt: the line on the usual causes ----------------------------------
# FALL: name, options of schritt, what the phase prints, whether the line is due.
laufen() {
  local name=$1 optionen=$2 ausgabe=$3 erwartet=$4
  (
    source "$hier/schritte.sh"
    # shellcheck disable=SC2086
    schritt $optionen "Phase $name" "$arbeit/$name.log" bash -c "printf '%s' \"\$1\"; exit 3" _ "$ausgabe"
  ) >"$arbeit/$name.out" 2>"$arbeit/$name.err"
  local rc=$? anzahl letzte
  [[ $rc == 3 ]] || falsch "$name: Status $rc statt 3"
  anzahl=$(grep -cxF "$hinweis" "$arbeit/$name.err")
  letzte=$(grep -v '^(ganzes Protokoll' "$arbeit/$name.err" | tail -n 1)
  if ((erwartet)); then
    [[ $anzahl == 1 && $letzte == "$hinweis" ]] || falsch "$name: Hinweis ${anzahl}-mal, zuletzt: $letzte"
  else
    [[ $anzahl == 0 ]] || falsch "$name: Hinweis ohne Download"
  fi
  grep -q "FEHLGESCHLAGEN" "$arbeit/$name.out" || falsch "$name: keine Zeile FEHLGESCHLAGEN"
}
laufen download "--download" $'npm error code SELF_SIGNED_CERT_IN_CHAIN\n' 1
laufen bauen "" $'[3/9] Front end\nnpm error code SELF_SIGNED_CERT_IN_CHAIN\n'"$hinweis"$'\n[4/9] Building CXX object a.o\nninja: build stopped: subcommand failed.\n' 1
laufen kompilieren "" $'a.cpp:1:1: error: expected\nninja: build stopped: subcommand failed.\n' 0
grep -q "SELF_SIGNED_CERT_IN_CHAIN" "$arbeit/bauen.err" || falsch "bauen: der Fehler des Werkzeugs fehlt"

# --- the system's authorities for node and npm --------------------------------
if [[ -r $buendel ]]; then
  gesetzt=$(env -u NODE_EXTRA_CA_CERTS bash -c 'source "$1/schritte.sh"; echo "$NODE_EXTRA_CA_CERTS"' _ "$hier")
  [[ $gesetzt == "$buendel" ]] || falsch "schritte.sh: NODE_EXTRA_CA_CERTS ist '$gesetzt'"
  eigenes=$(NODE_EXTRA_CA_CERTS=/anders.pem bash -c 'source "$1/schritte.sh"; echo "$NODE_EXTRA_CA_CERTS"' _ "$hier")
  [[ $eigenes == /anders.pem ]] || falsch "schritte.sh überschreibt ein gesetztes NODE_EXTRA_CA_CERTS"
fi

# The build's preparation of the front end, with an npm that records its
# environment and fails as a blocked download does.
mkdir -p "$arbeit/kopie/frontend/werkzeuge" "$arbeit/kopie/scripts" "$arbeit/bin"
cp "$quelle/frontend/werkzeuge/vorbereiten.sh" "$arbeit/kopie/frontend/werkzeuge/"
cp "$quelle/frontend/package-lock.json" "$arbeit/kopie/frontend/"
cp "$hier/download-hinweis.txt" "$arbeit/kopie/scripts/"
cat >"$arbeit/bin/npm" <<EOF
#!/bin/sh
echo "\${NODE_EXTRA_CA_CERTS:-}" >"$arbeit/npm-ca"
echo "npm error code SELF_SIGNED_CERT_IN_CHAIN" >&2
exit 1
EOF
chmod 755 "$arbeit/bin/npm"
env -u NODE_EXTRA_CA_CERTS PATH="$arbeit/bin:$PATH" sh "$arbeit/kopie/frontend/werkzeuge/vorbereiten.sh" \
  >"$arbeit/vorbereiten.out" 2>&1
rc=$?
[[ $rc != 0 ]] || falsch "vorbereiten.sh: ein fehlgeschlagenes npm ci gilt als Erfolg"
[[ $(tail -n 1 "$arbeit/vorbereiten.out") == "$hinweis" ]] ||
  falsch "vorbereiten.sh: kein Hinweis auf die Ursachen: $(cat "$arbeit/vorbereiten.out")"
if [[ -r $buendel ]]; then
  [[ $(cat "$arbeit/npm-ca" 2>/dev/null) == "$buendel" ]] ||
    falsch "vorbereiten.sh: npm ohne die Zertifizierungsstellen des Systems"
fi

# --- why tests were skipped ---------------------------------------------------
# ctest's console lines and its LastTest.log for: a GoogleTest skipped with a
# message, a test of the public data skipped by its exit status, a skip
# without a message, a passed test whose output mentions skipping.
cat >"$arbeit/ctest.log" <<'EOF'
1/5 Test #1: Signatur.Fremdpruefung .............***Skipped   0.01 sec
2/5 Test #2: xml_konformitaet ...................***Skipped   0.02 sec
3/5 Test #3: Fenster.Ohne .......................***Skipped   0.00 sec
4/5 Test #4: Bruecke.Liste ......................   Passed    0.10 sec
5/5 Test #5: Mustang.Jar ........................***Skipped   0.00 sec
6/6 Test #6: Konformitaet.Gtest .................***Skipped   0.00 sec
EOF
block() {
  printf '%s\n' "$1/5 Testing: $2" "$1/5 Test: $2" 'Command: "x"' 'Directory: /x' "\"$2\" start time: Dec 15 10:00 UTC" \
    'Output:' '----------------------------------------------------------'
  printf '%s' "$3"
  printf '%s\n' '<end of output>' 'Test time =   0.01 sec' '----------------------------------------------------------' \
    'Test Passed.' ''
}
{
  block 1 Signatur.Fremdpruefung $'[ RUN      ] Signatur.Fremdpruefung\n/q/signatur_test.cpp:305: Skipped\nqpdf fehlt (scripts/einrichten.sh)\n\n[  SKIPPED ] Signatur.Fremdpruefung (0 ms)\n'
  block 2 xml_konformitaet $'Übersprungen: Testdaten fehlen: /s/testdata/en16931 (github.com/x, Tag 1)\n'
  block 3 Fenster.Ohne $'[ RUN      ] Fenster.Ohne\n/q/f.cpp:9: Skipped\n\n[  SKIPPED ] Fenster.Ohne (0 ms)\n'
  block 4 Bruecke.Liste $'[ RUN      ] Bruecke.Liste\nTeil übersprungen: nein\n[       OK ] Bruecke.Liste (1 ms)\n'
  block 5 Mustang.Jar $'[ RUN      ] Mustang.Jar\n/q/m.cpp:3: Skipped\nMustang-CLI fehlt (scripts/einrichten.sh)\n\n[  SKIPPED ] Mustang.Jar (0 ms)\n'
  # The same missing data as test 2, given bare by a GoogleTest: one reason.
  block 6 Konformitaet.Gtest $'[ RUN      ] Konformitaet.Gtest\n/q/k.cpp:7: Skipped\nTestdaten fehlen: /s/testdata/en16931 (github.com/x, Tag 1)\n\n[  SKIPPED ] Konformitaet.Gtest (0 ms)\n'
} >"$arbeit/LastTest.log"
gruende=$(source "$hier/schritte.sh"; uebersprungen_weil "$arbeit/ctest.log" "$arbeit/LastTest.log" | sort -u)
erwartet=$(printf '%s\n' "Fenster.Ohne: ohne Grund" "Mustang-CLI fehlt (scripts/einrichten.sh)" \
  "Testdaten fehlen: /s/testdata/en16931 (github.com/x, Tag 1)" "qpdf fehlt (scripts/einrichten.sh)" | sort -u)
[[ $gruende == "$erwartet" ]] || falsch $'Gründe:\n'"$gruende"$'\nerwartet:\n'"$erwartet"

# --- the test phase's lines ---------------------------------------------------
zeilen=$(source "$hier/schritte.sh"; ctest_zeilen <<'EOF'
Test project /x/build
      Start  1: A.Eins
 1/10 Test  #1: A.Eins ...........................   Passed    0.01 sec
 2/10 Test  #2: A.Zwei ...........................***Skipped   0.01 sec
 3/10 Test  #3: A.Drei ...........................   Passed    0.01 sec
 4/10 Test  #4: A.Vier ...........................***Failed    0.02 sec
a.cpp:3: Failure
Expected equality
      Start  7: A.Sieben
 5/10 Test  #5: A.Fuenf ..........................   Passed    0.01 sec
 6/10 Test  #6: A.Sechs ..........................***Not Run (Disabled)   0.00 sec
Failed test dependencies: A.Vier
 7/10 Test  #7: A.Sieben .........................***Not Run   0.00 sec
 8/10 Test  #8: A.Acht ...........................   Passed    0.01 sec
 9/10 Test  #9: A.Neun ...........................   Passed    0.01 sec
10/10 Test #10: A.Zehn ...........................   Passed    0.01 sec

90% tests passed, 1 tests failed out of 10
EOF
)
erwartet=$(cat <<'EOF'
  … 2 von 10 Tests fertig
 4/10 Test  #4: A.Vier ...........................***Failed    0.02 sec
  … 4 von 10 Tests fertig
a.cpp:3: Failure
Expected equality
  … 6 von 10 Tests fertig
Failed test dependencies: A.Vier
 7/10 Test  #7: A.Sieben .........................***Not Run   0.00 sec
  … 8 von 10 Tests fertig
  … 10 von 10 Tests fertig
90% tests passed, 1 tests failed out of 10
EOF
)
[[ $zeilen == "$erwartet" ]] || falsch $'Testphase:\n'"$zeilen"$'\nerwartet:\n'"$erwartet"

if ((fehler)); then
  exit 1
fi
echo "alles gut"

# Shared by the set-up, start and test scripts (sourced, not run): one
# progress line per long phase, its output kept in a log file and shown
# only when the phase fails.

# German texts, file names and messages are UTF-8. Where no UTF-8 locale is
# set (a fresh system, a container or a remote shell often has none), what
# the scripts run gets C.UTF-8, which every Debian system has; javac, java
# and the X tools would misread the German texts otherwise.
if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then
  export LC_ALL=C.UTF-8
fi

# The usual causes of a failed download, shown under the tool's own error (the
# front end's preparation in the build prints the same line).
SCHRITT_DOWNLOAD_HINWEIS=$(<"$(dirname "${BASH_SOURCE[0]}")/download-hinweis.txt")

# Node trusts its own list of authorities; the system's is added for every
# node and npm started from here, so that the authority of a TLS proxy
# installed as the system's is trusted by them too. (Java reads the system's
# authorities from /etc/ssl/certs/java/cacerts, which update-ca-certificates
# keeps.)
if [[ -z ${NODE_EXTRA_CA_CERTS:-} && -r /etc/ssl/certs/ca-certificates.crt ]]; then
  export NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt
fi

# schritt [--stand FUNKTION] [--download] TEXT LOG BEFEHL [ARGUMENTE ...]
#   --stand FUNKTION  FUNKTION LOG prints "DONE TOTAL UNIT" for the phase so
#                     far; a line is shown at every tenth, as the tests do.
#   --download        the phase downloads: a failure ends with a line on the
#                     usual causes. A phase that downloads only at times (the
#                     build fetches the front end's packages) prints that line
#                     itself; it is then moved to the end as well.
schritt() {
  local stand="" download=0
  while (($#)); do
    case $1 in
      --stand) stand=$2; shift 2 ;;
      --download) download=1; shift ;;
      *) break ;;
    esac
  done
  local text=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  local beginn=$SECONDS status=0 pid einzug=""
  printf '%s … ' "$text"
  # In the background so that `set -e` holds inside a shell function given as
  # BEFEHL (it would not after `||`); Ctrl-C ends it along with the script.
  "$@" >"$log" 2>&1 &
  pid=$!
  trap 'kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; echo; exit 130' INT TERM
  if [[ -n $stand ]]; then
    local naechste=1 fertig gesamt einheit letzte=""
    while kill -0 "$pid" 2>/dev/null; do
      sleep 1
      fertig="" gesamt="" einheit=""
      read -r fertig gesamt einheit < <("$stand" "$log" 2>/dev/null || true) || true
      [[ $fertig =~ ^[0-9]+$ && $gesamt =~ ^[0-9]+$ ]] && ((gesamt > 0 && fertig < gesamt)) || continue
      if [[ $einheit != "$letzte" ]]; then
        letzte=$einheit
        naechste=1
      fi
      if ((fertig * 10 >= naechste * gesamt)); then
        [[ -n $einzug ]] || echo
        einzug="  "
        echo "  … $fertig von $gesamt $einheit"
        naechste=$((fertig * 10 / gesamt + 1))
      fi
    done
  fi
  wait "$pid" || status=$?
  trap - INT TERM
  if ((status == 0)); then
    echo "${einzug}fertig ($((SECONDS - beginn)) s)"
    return 0
  fi
  echo "${einzug}FEHLGESCHLAGEN"
  if grep -qxF "$SCHRITT_DOWNLOAD_HINWEIS" "$log"; then
    download=1
  fi
  grep -vxF "$SCHRITT_DOWNLOAD_HINWEIS" "$log" | tail -n 40 >&2
  if ((download)); then
    echo "$SCHRITT_DOWNLOAD_HINWEIS" >&2
  fi
  echo "(ganzes Protokoll: $log)" >&2
  exit "$status"
}

# stand_bauen LOG: the build steps done and all of them, from ninja's last
# "[N/M]" line.
stand_bauen() {
  local z
  z=$(grep -a -o '^\[[0-9]*/[0-9]*\]' "$1" | tail -n 1)
  [[ -n $z ]] || return 0
  z=${z#\[}
  z=${z%]}
  echo "${z%/*} ${z#*/} Bauschritten fertig"
}

# stand_debian LOG: the packages fetched, then those set up, of all that apt
# installs (apt's English messages: the set-up runs it in C.UTF-8).
stand_debian() {
  awk '
    /newly installed/ { gesamt = $1 + $3; zaehlen = 1; next }
    zaehlen && /^Get:/ { geholt++ }
    zaehlen && /^Setting up / { eingerichtet++ }
    END {
      if (!gesamt) exit
      if (eingerichtet) print eingerichtet + 0, gesamt, "Paketen eingerichtet"
      else print geholt + 0, gesamt, "Paketen geholt"
    }' "$1"
}

# The node that the set-up put into the build (only where the system's is
# older than 20.19) goes first on PATH for building and testing.
node_vorn() {
  local bau=$1
  if [[ -x $bau/werkzeuge/node/bin/node ]]; then
    PATH="$(cd "$bau/werkzeuge/node/bin" && pwd):$PATH"
    export PATH
  fi
}

# uebersprungen_weil CTEST_AUSGABE LASTTEST_LOG: the reason of every test that
# ctest reported skipped, one line each: the message of a skipped GoogleTest
# (the line under "…: Skipped"), else the test's last line of output, without
# a leading "Übersprungen: " so that the same reason reads the same.
uebersprungen_weil() {
  awk '
    FNR == NR {
      if ($0 ~ /Test +#[0-9]+: .*\*\*\*Skipped/) {
        name = $0
        sub(/.*Test +#[0-9]+: /, "", name)
        sub(/ +\.*\**Skipped.*$/, "", name)
        uebersprungen[name] = 1
      }
      next
    }
    /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
    /^Output:$/ { ausgabe = 1; grund = ""; letzte = ""; naechste = 0; getline; next }
    ausgabe && /^<end of output>$/ {
      ausgabe = 0
      if (name in uebersprungen) {
        g = grund != "" ? grund : (letzte != "" ? letzte : name ": ohne Grund")
        # A script says "Übersprungen: " before the reason a test gives bare.
        sub(/^Übersprungen: /, "", g)
        print g
      }
      next
    }
    ausgabe {
      if (naechste && $0 !~ /^[[:space:]]*$/) {
        if (grund == "" && $0 !~ /^\[/) grund = $0
        naechste = 0
      }
      if ($0 ~ /: Skipped$/) naechste = 1
      else if ($0 !~ /^[[:space:]]*$/ && $0 !~ /^\[/) letzte = $0
    }
  ' "$1" "$2"
}

# ctest_zeilen: from ctest's console output on standard input, a line at
# every tenth of the tests, each test that failed or did not run (with its
# output and what ctest said of it before, such as a failed dependency) and
# ctest's summary; passed and skipped tests print nothing (why tests were
# skipped is said after the summary), nor does the start of a test.
ctest_zeilen() {
  awk '
    /^ +Start +[0-9]+: / { next }
    /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+:/ {
      split($1, t, "/"); fertig = t[1] + 0; gesamt = t[2] + 0
      zeigen = 0
      if ($0 ~ /\*\*\*|Not Run/ && $0 !~ /Skipped|Disabled/) {
        printf "%s", vor
        print; fflush()
        zeigen = 1
      }
      vor = ""
      if (naechste == 0) naechste = int(gesamt / 10) + 1
      if (fertig >= naechste) {
        print "  … " fertig " von " gesamt " Tests fertig"; fflush()
        naechste += int(gesamt / 10) + 1
      }
      next
    }
    /tests passed/ { ende = 1 }
    ende || zeigen { print; fflush(); next }
    !/^Test project |^$/ { vor = vor $0 "\n" }
  '
}

# ctest_laufen BAU: every test of BAU, shown by ctest_zeilen, then why tests
# were skipped; the whole output goes to BAU/protokolle/ctest.log.
ctest_laufen() {
  local bau=$1 status=0
  local log=$bau/protokolle/ctest.log
  mkdir -p "$bau/protokolle"
  echo "Tests laufen (mit den öffentlichen Testdaten etwa 5 min auf 8 Kernen, ohne sie etwa 1 min) …"
  ctest --test-dir "$bau" --output-on-failure --no-label-summary -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}" 2>&1 | tee "$log" | ctest_zeilen || status=$?
  local gruende
  gruende=$(uebersprungen_weil "$log" "$bau/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true)
  if [[ -n $gruende ]]; then
    echo "Übersprungen, weil:"
    sed 's/^/  /' <<<"$gruende"
  fi
  return "$status"
}

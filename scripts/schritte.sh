# Shared by the set-up, start and test scripts (sourced, not run): one
# progress line per long phase, its output kept in a log file and shown
# only when the phase fails.

# schritt TEXT LOG BEFEHL [ARGUMENTE ...]
schritt() {
  local text=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  local beginn=$SECONDS status=0 pid
  printf '%s … ' "$text"
  # In the background so that `set -e` holds inside a shell function given as
  # BEFEHL (it would not after `||`); Ctrl-C ends it along with the script.
  "$@" >"$log" 2>&1 &
  pid=$!
  trap 'kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; echo; exit 130' INT TERM
  wait "$pid" || status=$?
  trap - INT TERM
  if ((status == 0)); then
    echo "fertig ($((SECONDS - beginn)) s)"
    return 0
  fi
  echo "FEHLGESCHLAGEN"
  tail -n 40 "$log" >&2
  echo "(ganzes Protokoll: $log)" >&2
  exit "$status"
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

# ctest_laufen BAU: every test of BAU. Shows a line at every tenth of the
# tests, each test that failed (with its output) or was skipped, ctest's
# summary and why tests were skipped; the whole output goes to
# BAU/protokolle/ctest.log.
ctest_laufen() {
  local bau=$1 status=0
  local log=$bau/protokolle/ctest.log
  mkdir -p "$bau/protokolle"
  echo "Tests laufen (mit den öffentlichen Testdaten etwa 7 min auf 8 Kernen, ohne sie etwa 1 min) …"
  ctest --test-dir "$bau" --output-on-failure -j"${CTEST_PARALLEL_LEVEL:-$(nproc)}" 2>&1 | tee "$log" | awk '
    /^ *[0-9]+\/[0-9]+ +Test +#[0-9]+:/ {
      split($1, t, "/"); fertig = t[1] + 0; gesamt = t[2] + 0
      zeigen = 0
      if ($0 ~ /\*\*\*|Not Run|Skipped/) {
        print; fflush()
        if ($0 !~ /Skipped|Disabled/) zeigen = 1
      }
      if (naechste == 0) naechste = int(gesamt / 10) + 1
      if (fertig >= naechste) {
        print "  … " fertig " von " gesamt " Tests fertig"; fflush()
        naechste += int(gesamt / 10) + 1
      }
      next
    }
    /tests passed/ { ende = 1 }
    ende || zeigen { print; fflush() }
  ' || status=$?
  local gruende
  gruende=$(grep -h -o -E "(Testdaten fehlen: |Mustang-CLI fehlt |java fehlt ).*" \
    "$bau/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true)
  if [[ -n $gruende ]]; then
    echo "Übersprungen, weil:"
    sed 's/^/  /' <<<"$gruende"
  fi
  return "$status"
}

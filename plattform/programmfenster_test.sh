#!/usr/bin/env bash
# The real program's window on the virtual display of the caller (xvfb-run
# with a private D-Bus session): it starts with a fresh data folder, the page
# sets the window title, the window has its size limits, maximised state and
# dark theme, a second start ends at once with status 0, and
# SIGTERM ends the program in order (status 0, database closed).
set -euo pipefail
# xwininfo prints the UTF-8 window title, and grep matches it, only in a
# UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8
zelto="$1"
daten="$(mktemp -d)"
trap 'if [[ -n "${pid:-}" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$daten"' EXIT
export LOCALAPPDATA="$daten"

"$zelto" >"$daten/erster.log" 2>&1 &
pid=$!

titel=""
for _ in $(seq 1 150); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Neue Rechnung – Zelto"'; then
    titel=ja
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if [[ -z "$titel" ]]; then
  echo "Kein Fenster mit dem Titel „Neue Rechnung – Zelto“." >&2
  cat "$daten/erster.log" >&2
  exit 1
fi

# Window options: minimum size, maximised, dark theme.
fenster="$(xwininfo -root -tree | grep '"Neue Rechnung – Zelto"' | awk '{print $1}')"
merkmale="$(xprop -id "$fenster" WM_NORMAL_HINTS _NET_WM_STATE _GTK_THEME_VARIANT)"
for erwartet in "minimum size: 1024 by 640" "_NET_WM_STATE_MAXIMIZED_HORZ" '_GTK_THEME_VARIANT(UTF8_STRING) = "dark"'; do
  if ! grep -qF "$erwartet" <<<"$merkmale"; then
    echo "Fenstermerkmal fehlt: $erwartet" >&2
    echo "$merkmale" >&2
    exit 1
  fi
done

if ! timeout 20 "$zelto" >"$daten/zweiter.log" 2>&1; then
  echo "Der zweite Start endete nicht mit Status 0." >&2
  cat "$daten/zweiter.log" >&2
  exit 1
fi
if [[ $(xwininfo -root -tree | grep -c '"Neue Rechnung – Zelto"') -ne 1 ]]; then
  echo "Der zweite Start hat ein weiteres Fenster geöffnet." >&2
  exit 1
fi
kill -0 "$pid"
test -f "$daten/Zelto/zelto.db"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
if [[ $status -ne 0 ]]; then
  echo "Nach SIGTERM endete das Programm mit Status $status." >&2
  cat "$daten/erster.log" >&2
  exit 1
fi
test ! -e "$daten/Zelto/zelto.db-wal" || { echo "Die Datenbank wurde nicht geschlossen." >&2; exit 1; }
echo "Programmfenster: Titel, Merkmale, zweiter Start und geordnetes Ende geprüft."

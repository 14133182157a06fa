#!/usr/bin/env bash
# Runs a command inside a private desktop session made for the tests: an Xvfb display, a session D-Bus and
# a tray host (trayer). Everything started here is stopped when the command ends, whatever its outcome.
set -uo pipefail

pids=()
tmp=$(mktemp -d /tmp/ilvane-session.XXXXXX)
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Display: let Xvfb pick a free number and report it.
exec 3>"$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.05; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY

# Session bus, private to this run.
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | {
  read -r addr; read -r pid; echo "export DBUS_SESSION_BUS_ADDRESS='$addr'; dbus_pid=$pid"; })"
pids+=("$dbus_pid")

# Tray host, so that the tray icon has somewhere to go.
trayer --edge bottom --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
  --transparent false --tint 0xcccccc >"$tmp/trayer.log" 2>&1 &
pids+=($!)

"$@"

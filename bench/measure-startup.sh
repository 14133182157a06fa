#!/usr/bin/env bash
# Start-up to the tray icon: the time from the start of the real program (just before its exec) to its
# tray icon docking into the tray host, as the X server reports it. Profiles of 100 and 32767 alerts
# without start alerts; several runs of each, every one in a fresh sandbox. Also the resident memory a
# second after the icon docked.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sandbox.sh"
build=${1:?build folder}
RUNS=${STARTUP_RUNS:-5}

run_once() { # <alerts> → "<ms to the icon> <resident MB>"
  local alerts=$1
  sandbox_create "$build"
  sandbox_use_profile
  "$BENCHPROFILE" quiet "$(sandbox_profile)" "$alerts" 2
  local events="$SANDBOX/events" launched docked rss
  sandbox_start_watched "$events"
  docked=$(sandbox_wait_dock "$events" 30) || { echo "no tray icon" >&2; sandbox_remove; return 1; }
  launched=$(awk '$2 == "launched" { print $1; exit }' "$events")
  sleep 1
  rss=$(awk '/^VmRSS/ { print $2 }' /proc/"$PROGRAM_PID"/status)
  sandbox_stop_program
  sandbox_remove
  awk -v a="$launched" -v d="$docked" -v r="$rss" 'BEGIN { printf "%.1f %.1f\n", (d - a) / 1000, r / 1024 }'
}

echo "start-up to the tray icon, $RUNS runs each (load $(machine_load))"
for alerts in 100 32767; do
  results=()
  for _ in $(seq "$RUNS"); do results+=("$(run_once "$alerts")"); done
  target=$([ "$alerts" -le 100 ] && echo 300 || echo 150)
  printf '%s\n' "${results[@]}" | sort -n | awk -v n="$alerts" -v target="$target" '
    { ms[NR] = $1; rss[NR] = $2; all = all sprintf(" %.0f", $1) }
    END {
      median = NR % 2 ? ms[(NR + 1) / 2] : (ms[NR / 2] + ms[NR / 2 + 1]) / 2
      printf "  %5d alerts: median %6.0f ms, worst %6.0f ms   target <= %d ms   (runs:%s; resident %.1f MB)\n",
             n, median, ms[NR], target, all, rss[NR]
    }'
done

#!/usr/bin/env bash
# Idle in the tray: the real program with a profile of 1000 alerts, then one of 32767 (the most a profile
# holds), its main window hidden behind the tray icon, each watched over 60 s in which no alert and no
# clock window is due. Prints its resident memory, its
# share of one core and its thread wake-ups per second, read from /proc:
#   wake-ups: the voluntary and involuntary context switches of every thread, summed
#   CPU:      the run time of every thread (schedstat), summed
# The window of measure starts once the start-up is over and Qt's own after-start housekeeping is done
# (its painting helper threads end and its pixmap cache is flushed 30 s after their last use).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sandbox.sh"
build=${1:?build folder}
SIZES=${IDLE_ALERTS:-1000 32767}
SETTLE=${IDLE_SETTLE:-35}
WINDOW=${IDLE_SECONDS:-60}

# The resident memory each size may take.
memory_target() { [ "$1" -le 1000 ] && echo 33 || echo 45; }

measure_once() {
  ALERTS=$1
  sandbox_create "$build"

  # The clock window comes up at every full and half hour: wait until the whole run stays clear of one.
  needed=$((SETTLE + WINDOW + 20))
  if [ "$(seconds_to_clock_second)" -le "$needed" ]; then
    wait_s=$(($(seconds_to_clock_second) + 3))
    echo "waiting ${wait_s} s for the clock window's second to pass"
    sleep "$wait_s"
  fi

  sandbox_use_profile
  # No alert is due from a minute ago to a few minutes past the end of the run.
  "$BENCHPROFILE" quiet "$(sandbox_profile)" "$ALERTS" $(((needed + 119) / 60))
  events="$SANDBOX/events"
  sandbox_start_watched "$events"
  sandbox_wait_dock "$events" 30 >/dev/null || { echo "no tray icon"; exit 1; }

  sleep "$SETTLE"
  thread_counters "$PROGRAM_PID" >"$SANDBOX/before"
  read -r switches0 runtime0 < <(process_counters "$PROGRAM_PID")
  start_ns=$(date +%s%N)
  sleep "$WINDOW"
  read -r switches1 runtime1 < <(process_counters "$PROGRAM_PID")
  end_ns=$(date +%s%N)
  thread_counters "$PROGRAM_PID" >"$SANDBOX/after"
  rss_kb=$(awk '/^VmRSS/ { print $2 }' /proc/"$PROGRAM_PID"/status)
  threads=$(ls /proc/"$PROGRAM_PID"/task | wc -l)
  kill -0 "$PROGRAM_PID" 2>/dev/null || { echo "the program ended during the measure"; exit 1; }

  awk -v s0="$switches0" -v s1="$switches1" -v r0="$runtime0" -v r1="$runtime1" \
      -v t0="$start_ns" -v t1="$end_ns" -v rss="$rss_kb" -v n="$ALERTS" -v threads="$threads" -v load="$(machine_load)" \
      -v target="$(memory_target "$ALERTS")" '
    BEGIN {
      secs = (t1 - t0) / 1e9
      printf "idle in the tray, %d alerts, %.1f s, %d threads (load %s)\n", n, secs, threads, load
      printf "  resident memory     %8.1f MB        target <= %d MB\n", rss / 1024, target
      printf "  CPU share           %8.4f %% of a core   target <= 0.01 %%\n", (r1 - r0) / 1e9 / secs * 100
      printf "  wake-ups per second %8.3f           target <= 0.1   (%d in %.0f s)\n", (s1 - s0) / secs, s1 - s0, secs
    }'
  echo "  by thread (wake-ups, CPU ms):"
  join "$SANDBOX/before" "$SANDBOX/after" |
    awk '{ printf "    %-18s %4d  %8.3f\n", $2, $6 - $3, ($7 - $4) / 1e6 }'
  sandbox_stop_program
  sandbox_remove
}

trap sandbox_remove EXIT
for size in $SIZES; do measure_once "$size"; done

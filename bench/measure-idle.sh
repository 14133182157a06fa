#!/usr/bin/env bash
# Idle in the tray: the real program with a profile of 1000 alerts, then one of 32767 (the most a profile
# holds), its main window hidden behind the tray icon, each watched over 60 s in which no alert and no
# clock window is due; then 1000 alerts kept in step with a calendar on a local radicale (bench/caldav.sh;
# the profile linked with --calendrier-distant and synced once before), watched over five minutes, the
# time between two polls of the calendar, so that one poll falls in the window. Prints its resident
# memory, its share of one core and its thread wake-ups, read from /proc:
#   wake-ups: the voluntary and involuntary context switches of every thread, summed; and the seconds of
#             the window in which they came (each thread read once a second; a thread that begins and ends
#             between two readings is not seen, and is counted apart)
#   CPU:      the run time of every thread (schedstat), summed
# The window of measure starts once the start-up is over and Qt's own after-start housekeeping is done
# (its painting helper threads end and its pixmap cache is flushed 30 s after their last use).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sandbox.sh"
source "$here/caldav.sh"
build=${1:?build folder}
SIZES=${IDLE_ALERTS:-1000 32767}
SETTLE=${IDLE_SETTLE:-35}
WINDOW=${IDLE_SECONDS:-60}
SYNCED_ALERTS=${IDLE_SYNCED_ALERTS:-1000}
SYNCED_WINDOW=${IDLE_SYNCED_SECONDS:-300} # the poll's period

# The resident memory each size may take.
memory_target() { [ "$1" -le 1000 ] && echo 33 || echo 45; }

# Reads the threads of the program once a second until $1 seconds passed: "<second> <tid> <name>
# <switches>" lines.
sample_threads() {
  local seconds=$1 start now line
  start=$(date +%s%N)
  while :; do
    now=$(date +%s%N)
    [ $(((now - start) / 1000000000)) -ge "$seconds" ] && break
    thread_counters "$PROGRAM_PID" | while read -r line; do
      echo "$(((now - start) / 1000000000)) $line"
    done
    sleep 1
  done
}

# From the readings of sample_threads: the seconds in which threads woke, with how often, and the threads
# that began or ended within the window.
wake_timeline() {
  awk '
    first == "" { first = $1 }
    {
      if ($1 == first) { before[$2] = $4 }
      else if (!($2 in before) && !($2 in born)) { born[$2] = $3; woke[$1] += $4 }
      else { woke[$1] += $4 - (($2 in last) ? last[$2] : before[$2]) }
      last[$2] = $4; seen[$1, $2] = 1; final = $1; name[$2] = $3
    }
    END {
      for (t = first; t <= final; t++) if (woke[t] > 0) line = line sprintf(" +%d s (%d)", t, woke[t])
      print "  wake-ups came at    " (line == "" ? " none" : line)
      for (tid in name) if (!((final, tid) in seen)) gone = gone " " name[tid]
      for (tid in born) came = came " " born[tid]
      if (came != "" || gone != "") print "  threads begun:" (came == "" ? " none" : came) "; ended:" (gone == "" ? " none" : gone)
    }' "$1"
}

measure_once() {
  ALERTS=$1
  local calendar=${2:-} window=$WINDOW presync=0
  [ -n "$calendar" ] && window=$SYNCED_WINDOW && presync=120
  sandbox_create "$build"

  # The clock window comes up at every full and half hour: wait until the whole run stays clear of one.
  needed=$((SETTLE + window + presync + 20))
  if [ "$(seconds_to_clock_second)" -le "$needed" ]; then
    wait_s=$(($(seconds_to_clock_second) + 3))
    echo "waiting ${wait_s} s for the clock window's second to pass"
    sleep "$wait_s"
  fi

  sandbox_use_profile
  # No alert is due from a minute ago to a few minutes past the end of the run.
  "$BENCHPROFILE" quiet "$(sandbox_profile)" "$ALERTS" $(((needed + 119) / 60))
  if [ -n "$calendar" ]; then
    # Kept in step with a calendar of its own, synced once: the program's syncs find nothing to do.
    sandbox_start_keyring
    echo bench | "$PROGRAM" --calendrier-distant "$(radicale_make_calendar "bench/$calendar")" \
      --utilisateur bench >/dev/null
    "$PROGRAM" --synchroniser >/dev/null
  fi
  events="$SANDBOX/events"
  sandbox_start_watched "$events"
  sandbox_wait_dock "$events" 30 >/dev/null || { echo "no tray icon"; exit 1; }

  sleep "$SETTLE"
  thread_counters "$PROGRAM_PID" >"$SANDBOX/before"
  read -r switches0 runtime0 < <(process_counters "$PROGRAM_PID")
  [ -n "$calendar" ] && log_from=$(radicale_log_lines)
  start_ns=$(date +%s%N)
  sample_threads "$window" >"$SANDBOX/samples"
  read -r switches1 runtime1 < <(process_counters "$PROGRAM_PID")
  end_ns=$(date +%s%N)
  thread_counters "$PROGRAM_PID" >"$SANDBOX/after"
  rss_kb=$(awk '/^VmRSS/ { print $2 }' /proc/"$PROGRAM_PID"/status)
  threads=$(ls /proc/"$PROGRAM_PID"/task | wc -l)
  kill -0 "$PROGRAM_PID" 2>/dev/null || { echo "the program ended during the measure"; exit 1; }

  awk -v s0="$switches0" -v s1="$switches1" -v r0="$runtime0" -v r1="$runtime1" \
      -v t0="$start_ns" -v t1="$end_ns" -v rss="$rss_kb" -v n="$ALERTS" -v threads="$threads" -v load="$(machine_load)" \
      -v target="$(memory_target "$ALERTS")" -v synced="${calendar:+, kept in step with a calendar}" '
    BEGIN {
      secs = (t1 - t0) / 1e9
      printf "idle in the tray, %d alerts%s, %.1f s, %d threads (load %s)\n", n, synced, secs, threads, load
      printf "  resident memory     %8.1f MB        target <= %d MB\n", rss / 1024, target
      if (synced == "") {
        printf "  CPU share           %8.4f %% of a core   target <= 0.01 %%\n", (r1 - r0) / 1e9 / secs * 100
        printf "  wake-ups per second %8.3f           target <= 0.1   (%d in %.0f s)\n", (s1 - s0) / secs, s1 - s0, secs
      } else {
        printf "  CPU share           %8.4f %% of a core\n", (r1 - r0) / 1e9 / secs * 100
        printf "  wake-ups per second %8.3f           target: none but the poll of the calendar   (%d in %.0f s)\n", (s1 - s0) / secs, s1 - s0, secs
      }
    }'
  wake_timeline "$SANDBOX/samples"
  if [ -n "$calendar" ]; then
    read -r requests challenges _ < <(radicale_seen_since "$log_from")
    echo "  requests to the calendar in the window: $requests ($challenges of them a 401 challenge)"
  fi
  echo "  by thread (wake-ups, CPU ms):"
  join "$SANDBOX/before" "$SANDBOX/after" |
    awk '{ printf "    %-18s %4d  %8.3f\n", $2, $6 - $3, ($7 - $4) / 1e6 }'
  sandbox_stop_program
  sandbox_remove
}

caldav=$(mktemp -d /tmp/ilvane-idle-caldav.XXXXXX)
trap 'sandbox_remove; radicale_stop; rm -rf "$caldav"' EXIT
for size in $SIZES; do measure_once "$size"; done
if [ "$SYNCED_ALERTS" -gt 0 ]; then
  radicale_start "$caldav"
  measure_once "$SYNCED_ALERTS" idle
  radicale_stop
fi

#!/usr/bin/env bash
# Idle in the tray: first the floor, a bare Qt tray program (bench/tools/baretray.cpp: one icon, one menu),
# then the real program with a profile of 1000 alerts, then one of 32767 (the most a profile holds), its
# main window hidden behind the tray icon, each watched over 60 s in which no alert and no clock window is
# due; then 1000 alerts kept in step with a calendar on a local radicale (bench/caldav.sh; the profile
# linked with --calendrier-distant and synced once before), watched over five minutes, the time between two
# polls of the calendar, so that one poll falls in the window. All under the same conditions, one after the
# other. Prints for each its resident memory, beside the floor's, its share of one core and its thread
# wake-ups, read from /proc:
#   memory:   VmRSS at the end of the window, and of it the anonymous pages (the program's own), the file
#             pages (mostly the shared libraries' code and data) and shared memory; the shared libraries
#             mapped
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

# What each size may take beyond the floor, in MB.
above_floor_target() { [ "$1" -le 1000 ] && echo 6 || echo 14; }
FLOOR_KB=
ALONE_KB= # 1000 alerts without a calendar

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

# "25.2 MB" of kB.
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f MB", kb / 1024 }'; }
# "met" when $1 kB is at most $2 kB.
verdict() { [ "$1" -le "$2" ] && echo met || echo "not met"; }

# Measures the floor ("floor"), or the program with $1 alerts, kept in step with the calendar $2 if given.
measure_once() {
  local what=$1 calendar=${2:-} window=$WINDOW presync=0 program load_start
  load_start=$(machine_load)
  [ -n "$calendar" ] && window=$SYNCED_WINDOW && presync=120
  sandbox_create "$build"
  program=$PROGRAM

  if [ "$what" = floor ]; then
    program=$BARETRAY
  else
    ALERTS=$what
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
  fi
  events="$SANDBOX/events"
  sandbox_start_watched "$events" "$program"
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
  read -r rss_kb anon_kb file_kb shmem_kb libraries < <(process_memory "$PROGRAM_PID")
  resident_by_file "$PROGRAM_PID" >"$SANDBOX/resident"
  [ "$what" = floor ] && cp "$SANDBOX/resident" "$work/floor-resident"
  threads=$(ls /proc/"$PROGRAM_PID"/task | wc -l)
  kill -0 "$PROGRAM_PID" 2>/dev/null || { echo "the program ended during the measure"; exit 1; }

  local title memory
  if [ "$what" = floor ]; then
    title="the floor: a bare Qt tray program (one icon, one menu)"
    FLOOR_KB=$rss_kb FLOOR_LIBRARIES=$libraries
    memory="$(mb "$rss_kb")"
  else
    title="$ALERTS alerts${calendar:+, kept in step with a calendar}"
    memory="$(mb "$rss_kb") (floor $(mb "$FLOOR_KB") + $(mb $((rss_kb - FLOOR_KB))))"
    if [ -n "$calendar" ] && [ -z "$ALONE_KB" ]; then
      memory="$memory   target <= the same without a calendar + 1 MB (not measured in this run)"
    elif [ -n "$calendar" ]; then
      memory="$memory   target <= the same without a calendar + 1 MB ($(mb $((ALONE_KB + 1024)))): $(verdict "$rss_kb" $((ALONE_KB + 1024)))"
    else
      local above
      above=$(above_floor_target "$ALERTS")
      memory="$memory   target <= floor + $above MB ($(mb $((FLOOR_KB + above * 1024)))): $(verdict "$rss_kb" $((FLOOR_KB + above * 1024)))"
      [ "$ALERTS" -eq 1000 ] && ALONE_KB=$rss_kb
    fi
  fi
  awk -v s0="$switches0" -v s1="$switches1" -v r0="$runtime0" -v r1="$runtime1" \
      -v t0="$start_ns" -v t1="$end_ns" -v title="$title" -v threads="$threads" \
      -v load0="$load_start" -v load1="$(machine_load)" -v memory="$memory" -v floor="$([ "$what" = floor ] && echo floor)" \
      -v anon="$anon_kb" -v file="$file_kb" -v shmem="$shmem_kb" -v libraries="$libraries" \
      -v floor_libraries="${FLOOR_LIBRARIES:-0}" -v synced="${calendar:+yes}" '
    BEGIN {
      secs = (t1 - t0) / 1e9
      printf "idle in the tray, %s, %.1f s, %d threads (load %s at the start, %s at the end)\n", title, secs, threads, load0, load1
      printf "  resident memory     %s\n", memory
      printf "    of it anonymous %.1f MB, file pages %.1f MB, shared memory %.1f MB; %d shared libraries mapped%s\n",
             anon / 1024, file / 1024, shmem / 1024, libraries, floor == "floor" ? "" : sprintf(" (the floor %d)", floor_libraries)
      if (synced == "") {
        printf "  CPU share           %8.4f %% of a core   target <= 0.01 %%\n", (r1 - r0) / 1e9 / secs * 100
        printf "  wake-ups per second %8.3f           target <= 0.1   (%d in %.0f s)\n", (s1 - s0) / secs, s1 - s0, secs
      } else {
        printf "  CPU share           %8.4f %% of a core\n", (r1 - r0) / 1e9 / secs * 100
        printf "  wake-ups per second %8.3f           target: none but the poll of the calendar   (%d in %.0f s)\n", (s1 - s0) / secs, s1 - s0, secs
      }
    }'
  [ "$what" = floor ] || echo "    beyond the floor, the most: $(resident_differences "$work/floor-resident" "$SANDBOX/resident" 8)"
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

work=$(mktemp -d /tmp/ilvane-idle.XXXXXX)
trap 'sandbox_remove; radicale_stop; rm -rf "$work"' EXIT
measure_once floor
for size in $SIZES; do measure_once "$size"; done
if [ "$SYNCED_ALERTS" -gt 0 ]; then
  # Its target is read beside the same profile without a calendar, measured above.
  [ "$SYNCED_ALERTS" -eq 1000 ] || ALONE_KB=
  radicale_start "$work/radicale"
  measure_once "$SYNCED_ALERTS" idle
  radicale_stop
fi

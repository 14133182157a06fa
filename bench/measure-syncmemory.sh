#!/usr/bin/env bash
# The memory of a sync: what the sync process (ilvane-calendar) reaches at its peak, and what the program
# in the tray holds before and after one, for two heavy syncs:
#   1. a calendar of 40 000 entries on a local radicale (bench/caldav.sh; the entries put into its storage
#      and read once by it before any client comes): the first sync of an empty profile with it (the
#      profile takes what it holds, the rest stays on the server);
#   2. an answer of 800 MB: a proxy in front of radicale (tests/support/hostile_caldav.py, "endless")
#      answers the sync's question on the changes with a body of 800 MB, which the sync must cut short.
# Each first as the sync process alone (`ilvane-calendar sync` on a profile of its own, timed by
# bench/tools/rusage.py: its peak is the kernel's VmHWM of it, wall and CPU time), then through the running
# program: started under the X watch, settled, its resident memory read, the sync made to run in it (the
# profile linked to the calendar while it runs, which syncs it at once; or asked with `ilvane
# --synchroniser`), waited for with `ilvane --synchroniser` (its helper's peak read from /proc every 20 ms
# meanwhile), settled again, its resident memory read again. A first sync fills the profile, which the
# program then holds as it would without a sync: so its memory after is also read beside a program started
# afresh on the profile as the sync left it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sandbox.sh"
source "$here/caldav.sh"
build=${1:?build folder}
ENTRIES=${SYNCMEMORY_ENTRIES:-40000}
ANSWER_MB=${SYNCMEMORY_ANSWER_MB:-800}
SETTLE=${SYNCMEMORY_SETTLE:-35}
ALERTS=${SYNCMEMORY_ALERTS:-1000} # the profile that meets the answer of 800 MB
SYNCBENCH=$(realpath "$build/bench/ilvane-syncbench")
RUSAGE="$here/tools/rusage.py"
HOSTILE=$(realpath "$here/../tests/support/hostile_caldav.py")

work=$(mktemp -d /tmp/ilvane-syncmemory.XXXXXX)
PROXY_PID=
cleanup() {
  [ -n "$PROXY_PID" ] && kill "$PROXY_PID" 2>/dev/null
  radicale_stop
  sandbox_remove
  rm -rf "$work"
}
trap cleanup EXIT

mb() { awk -v kb="$1" 'BEGIN { printf "%.1f MB", kb / 1024 }'; }
verdict() { [ "$1" -le "$2" ] && echo met || echo "not met"; }

# What the sync answered, in a few words: its counts, or the reason it was refused.
answer_text() {
  python3 -c '
import json, sys
try:
    answer = json.loads(sys.stdin.readline())
except ValueError:
    sys.exit(print("no answer"))
if "result" in answer:
    r = answer["result"]
    print("%d received, %d sent, %d left on the server%s" % (r["received"], r["sent"], len(r["leftOut"]),
          ", " + r["error"] if r.get("error") else ""))
else:
    print("refused: " + answer.get("refusal", {}).get("reason", str(answer)))
' <"$1"
}

# The sync process alone on a profile (by default the sandbox's); prints its figures and its answer.
helper_alone() { # <label> <target kB> [profile]
  local label=$1 target=$2 profile=${3:-$(sandbox_profile)} status wall cpu peak
  "$RUSAGE" "$work/figures" -- "$HELPER" sync "$profile" >"$work/helper-answer" 2>"$work/helper-err" || true
  read -r status wall cpu peak <"$work/figures"
  printf '  %s, the sync process alone: peak %s   target <= %s: %s\n' "$label" "$(mb "$peak")" "$(mb "$target")" \
    "$(verdict "$peak" "$target")"
  printf '    %.1f s, of it %.1f s of its own CPU time; exit %d; %s\n' "$(awk -v v="$wall" 'BEGIN { print v / 1000 }')" \
    "$(awk -v v="$cpu" 'BEGIN { print v / 1000 }')" "$status" "$(answer_text "$work/helper-answer")"
}

# The highest VmHWM of the children of process $1, read every 20 ms until the file $2 exists; written to $3.
watch_children_peak() {
  local parent=$1 stop=$2 out=$3 peak=0 child hwm
  while [ ! -e "$stop" ]; do
    for child in $(cat /proc/"$parent"/task/*/children 2>/dev/null); do
      hwm=$(awk '/^VmHWM:/ { print $2 }' /proc/"$child"/status 2>/dev/null) || continue
      [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    done
    sleep 0.02
  done
  echo "$peak" >"$out"
}

# The running program on the sandbox's profile: `prepare` run (a command, may be absent), then a sync asked
# of it, whose answer comes once every sync under way has ended. Prints its resident memory before and
# after, and its helper's peak.
through_program() { # <label> <helper's target kB> <prepare...>
  local label=$1 target=$2 load_start
  shift 2
  load_start=$(machine_load)
  sandbox_start_watched "$SANDBOX/events"
  sandbox_wait_dock "$SANDBOX/events" 30 >/dev/null || { echo "no tray icon"; exit 1; }
  sleep "$SETTLE"
  local rss0 anon0 file0 rss1 anon1 file1 t0 t1 peak status=0
  read -r rss0 anon0 file0 _ < <(process_memory "$PROGRAM_PID")
  rm -f "$work/stop-watch"
  watch_children_peak "$PROGRAM_PID" "$work/stop-watch" "$work/peak" &
  local watcher=$!
  t0=$(date +%s%N)
  [ $# -gt 0 ] && "$@"
  "$PROGRAM" --synchroniser >"$work/program-answer" 2>&1 || status=$?
  t1=$(date +%s%N)
  touch "$work/stop-watch"
  wait "$watcher"
  peak=$(cat "$work/peak")
  sleep "$SETTLE"
  kill -0 "$PROGRAM_PID" 2>/dev/null || { echo "the program ended during the measure"; exit 1; }
  read -r rss1 anon1 file1 _ < <(process_memory "$PROGRAM_PID")
  printf '  %s, through the running program (load %s at the start, %s at the end):\n' "$label" "$load_start" "$(machine_load)"
  printf '    the program: before %s, after %s (%+.1f MB)   target <= before + 1 MB: %s\n' "$(mb "$rss0")" "$(mb "$rss1")" \
    "$(awk -v a="$rss0" -v b="$rss1" 'BEGIN { print (b - a) / 1024 }')" "$(verdict "$rss1" $((rss0 + 1024)))"
  printf '      of it anonymous %s then %s, file pages %s then %s\n' "$(mb "$anon0")" "$(mb "$anon1")" "$(mb "$file0")" "$(mb "$file1")"
  printf '    its helper: peak %s (read every 20 ms)   target <= %s: %s\n' "$(mb "$peak")" "$(mb "$target")" "$(verdict "$peak" "$target")"
  printf '    --synchroniser (its answer comes once every sync under way ended): %.1f s, exit %d: %s\n' "$(awk -v a="$t0" -v b="$t1" 'BEGIN { print (b - a) / 1e9 }')" \
    "$status" "$(head -c 160 "$work/program-answer" | head -n 1)"
  sandbox_stop_program
  AFTER_KB=$rss1
}

# The program started afresh on the profile as it is, settled: its resident memory beside $AFTER_KB.
fresh_program() {
  local rss
  sandbox_start_watched "$SANDBOX/events"
  sandbox_wait_dock "$SANDBOX/events" 30 >/dev/null || { echo "no tray icon"; exit 1; }
  sleep "$SETTLE"
  read -r rss _ < <(process_memory "$PROGRAM_PID")
  sandbox_stop_program
  printf '    the same profile in a program started afresh: %s; the program after the sync: %s (%+.1f MB)   target <= +1 MB: %s\n' \
    "$(mb "$rss")" "$(mb "$AFTER_KB")" "$(awk -v a="$rss" -v b="$AFTER_KB" 'BEGIN { print (b - a) / 1024 }')" \
    "$(verdict "$AFTER_KB" $((rss + 1024)))"
}

echo "the memory of a sync (load $(machine_load))"
radicale_start "$work/radicale"

# --- 1. A calendar of 40 000 entries.
"$SYNCBENCH" vdir "$work/entries" "$ENTRIES"
sandbox_create "$build"
sandbox_use_profile
sandbox_start_keyring
"$BENCHPROFILE" quiet "$(sandbox_profile)" 0 1
alone="$SANDBOX/ilvane/alone.dvk" # the sync process's own
"$BENCHPROFILE" quiet "$alone" 0 1
calendar=$(radicale_make_calendar bench/large)
seconds=$(radicale_fill_calendar bench/large "$work/entries")
echo "1. a calendar of $ENTRIES entries on radicale $(dpkg-query -W -f='${Version}' radicale) (it took ${seconds} s to read them"\
  "before any client came), the first sync of an empty profile with it"
echo bench | "$HELPER" link "$alone" "$calendar" --user bench >/dev/null
helper_alone "the first sync, $ENTRIES entries new" $((120 * 1024)) "$alone"
echo "    the profile then: $(($(stat -c %s "$alone") / 1024)) kB; its sync state: $(($(stat -c %s "$alone.sync") / 1024)) kB"

# The running program's profile linked while it runs: it hears of it and syncs at once.
link_while_running() {
  echo bench | "$PROGRAM" --calendrier-distant "$calendar" --utilisateur bench >/dev/null
}
through_program "the first sync" $((120 * 1024)) link_while_running
fresh_program
sandbox_remove

# --- 2. An answer of 800 MB, through the proxy.
sandbox_create "$build"
sandbox_use_profile
sandbox_start_keyring
"$BENCHPROFILE" quiet "$(sandbox_profile)" "$ALERTS" 30
echo pass >"$work/mode"
coproc PROXY { exec python3 "$HOSTILE" proxy "$RADICALE_URL" "$work/mode" "$work/proxy.log"; }
read -r proxy_port <&"${PROXY[0]}"
calendar=$(radicale_make_calendar bench/answer)
echo bench | "$PROGRAM" --calendrier-distant "http://127.0.0.1:$proxy_port/${calendar#"$RADICALE_URL"}" \
  --utilisateur bench >/dev/null
echo "endless $ANSWER_MB" >"$work/mode"
echo "2. an answer of $ANSWER_MB MB to the sync's question on the changes, $ALERTS alerts in the profile"
helper_alone "a sync" $((64 * 1024))
through_program "a sync" $((64 * 1024))

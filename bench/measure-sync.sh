#!/usr/bin/env bash
# The sync with a calendar server: Debian's radicale started here on 127.0.0.1 (bench/caldav.sh), 1000
# message alerts at a date and time, and beside Ilvane another client, Debian's vdirsyncer, uploading the
# same 1000 events from a vdir (one .ics file each, the very entries Ilvane sends) to calendars of its own on
# the same server:
#   1. the first sync into an empty calendar, on radicale, then on Debian's xandikos the same way;
#   2. a sync with nothing changed, and what it wrote (the files of the profile's folder and of the
#      settings compared, size and time, before and after) and read (the sync state, whole);
#   3. a sync after one alert (one event) changed.
# Each is measured as whole processes (`ilvane --synchroniser`, its password in a keyring of the sandbox's,
# which starts the sync process `ilvane-calendar`; that process alone, timed by bench/tools/rusage.py; and
# `vdirsyncer sync`), and Ilvane in process too (bench/tools/syncbench.cpp: ProfileSync alone, what it asks
# of its transport counted). Every client gives the user name "bench" and a password, as to a real server.
# Printed for each: the wall time (median, and the worst of several runs), the HTTP requests that the
# server took (from its log, radicale's 401 challenges included), radicale's own time over them (the sum of
# the times it logs; xandikos logs none), and the rest: the client's own time and the wire's. The targets
# are printed beside.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sandbox.sh"
source "$here/caldav.sh"
build=${1:?build folder}
COUNT=${SYNC_ALERTS:-1000}
RUNS=${SYNC_RUNS:-10}  # syncs of each kind in process
WHOLE=${SYNC_WHOLE_RUNS:-5} # syncs of each kind as whole processes
SYNCBENCH=$(realpath "$build/bench/ilvane-syncbench")
RUSAGE="$here/tools/rusage.py"

work=$(mktemp -d /tmp/ilvane-sync.XXXXXX)
cleanup() {
  radicale_stop
  xandikos_stop
  sandbox_remove
  rm -rf "$work"
}
trap cleanup EXIT

radicale_start "$work/radicale"

# The server the whole processes sync with: radicale, then xandikos.
SERVER=radicale
server_log_lines() { "${SERVER}_log_lines"; }
server_seen_since() { # "<requests> <401 challenges> <server's ms>"; xandikos tells only its requests
  if [ "$SERVER" = radicale ]; then radicale_seen_since "$1"; else echo "$(xandikos_seen_since "$1") 0 0"; fi
}

# Runs a command; prints "<wall ms> <requests> <401 challenges> <server's ms>".
timed() {
  local from t0 t1
  from=$(server_log_lines)
  t0=$(date +%s%N)
  "$@" >"$work/out" 2>&1 || { echo "failed: $*" >&2; cat "$work/out" >&2; return 1; }
  t1=$(date +%s%N)
  echo "$(((t1 - t0) / 1000)) $(server_seen_since "$from")" | awk '{ printf "%.1f %d %d %.1f\n", $1 / 1000, $2, $3, $4 }'
}

# The sync process alone, fresh: as `timed`, its wall time measured around it alone; its CPU time (user
# and system) and peak resident memory appended to the file $1.
timed_helper() {
  local cpu_file=$1 from status wall cpu peak
  from=$(server_log_lines)
  "$RUSAGE" "$work/figures" -- "$HELPER" sync "$(sandbox_profile)" >"$work/out" 2>&1 || true
  read -r status wall cpu peak <"$work/figures"
  grep -q '^{"result"' "$work/out" || { echo "failed: the sync process: $(cat "$work/out")" >&2; return 1; }
  echo "$cpu $peak" >>"$cpu_file"
  echo "$wall $(server_seen_since "$from")" | awk '{ printf "%.1f %d %d %.1f\n", $1, $2, $3, $4 }'
}

# The files of the profile's folder and of the settings: "<path> <bytes> <modified>", one a line.
files_snapshot() {
  find "$SANDBOX/ilvane" "$XDG_CONFIG_HOME" -type f -printf '%p %s %T@\n' | sort
}

# Several runs of one kind, one "timed" line each on standard input: "<median ms> <worst ms> <requests>
# <challenges> <radicale's median ms>", requests as "n" or "low-high".
summary() {
  sort -n | awk '
    function middle(values, n) { return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2 }
    {
      ms[NR] = $1; r = $2; c += $3
      low = (NR == 1 || r < low) ? r : low; high = r > high ? r : high
      for (i = NR; i > 1 && server[i - 1] > $4; i--) server[i] = server[i - 1]
      server[i] = $4
    }
    END {
      printf "%.1f %.1f %s %g %.1f\n", middle(ms, NR), ms[NR], low == high ? low : low "-" high, c / NR,
        middle(server, NR)
    }'
}

# --- Ilvane in process, every kind of sync.
"$SYNCBENCH" run "$(radicale_make_calendar bench/ilvane)" bench bench "$RADICALE_LOG" "$COUNT" "$RUNS" \
  >"$work/inprocess"
declare -A in
while IFS='=' read -r name value; do in[$name]=${value//\'/}; done <"$work/inprocess"

# --- Whole processes: the command line in a sandbox, and vdirsyncer with a vdir of the same events, each
# kind of sync of one right after the other's. The first sync twice for each, in the order Ilvane,
# vdirsyncer, vdirsyncer, Ilvane, each into a calendar of its own: what radicale takes for an upload grows
# as its calendars fill, and the machine's load comes and goes.
sandbox_create "$build"
sandbox_use_profile
sandbox_start_keyring
"$BENCHPROFILE" dated "$(sandbox_profile)" "$COUNT"
"$SYNCBENCH" vdir "$work/vdir" "$COUNT"

# The profile kept in step with a new empty calendar: the next sync sends every alert.
ilvane_link() {
  echo bench | "$PROGRAM" --calendrier-distant "$(radicale_make_calendar "bench/$1")" --utilisateur bench >/dev/null
}
# vdirsyncer's pair of the vdir with a new empty calendar, discovered: the next sync uploads every event.
vdirsyncer_pair() {
  local url credentials
  if [ "$SERVER" = radicale ]; then
    url=$(radicale_make_calendar "bench/vdirsyncer-$1")
    credentials=$'username = "bench"\npassword = "bench"'
  else
    url=$(xandikos_make_calendar "vdirsyncer-$1")
    credentials=
  fi
  cat >"$work/vdirsyncer-$1.conf" <<EOF
[general]
status_path = "$work/vdirsyncer-status-$1/"

[pair bench]
a = "vdir"
b = "radicale"
collections = null
conflict_resolution = "a wins"

[storage vdir]
type = "filesystem"
path = "$work/vdir/"
fileext = ".ics"

[storage radicale]
type = "caldav"
url = "$url"
$credentials
EOF
  vdirsyncer=(vdirsyncer --config "$work/vdirsyncer-$1.conf")
  "${vdirsyncer[@]}" discover < <(yes) >"$work/discover" 2>&1 || { cat "$work/discover" >&2; return 1; }
}

ilvane_link cli-1
timed "$PROGRAM" --synchroniser >>"$work/ilvane-first"
vdirsyncer_pair 1
timed "${vdirsyncer[@]}" sync >>"$work/vdir-first"
vdirsyncer_pair 2
timed "${vdirsyncer[@]}" sync >>"$work/vdir-first"
ilvane_link cli-2
timed "$PROGRAM" --synchroniser >>"$work/ilvane-first"
# The sync right after the first one may still learn what the first one's writes did on the server: it is
# run apart, what it wrote noted, before the syncs with nothing changed.
files_snapshot >"$work/files-first"
"$PROGRAM" --synchroniser >/dev/null
files_snapshot >"$work/files-before"
# What a fresh sync process costs before it syncs: its start alone (no command: it starts Qt and ends),
# and its start with a question to the Secret Service (whether there is one).
for _ in $(seq "$WHOLE"); do
  "$RUSAGE" "$work/figures" -- "$HELPER" >/dev/null 2>&1 || true
  cat "$work/figures" >>"$work/helper-start"
  "$RUSAGE" "$work/figures" -- "$HELPER" secret-store >/dev/null 2>&1 || true
  cat "$work/figures" >>"$work/helper-secret"
done
for _ in $(seq "$WHOLE"); do
  timed "$PROGRAM" --synchroniser >>"$work/ilvane-same"
  timed_helper "$work/helper-same.cpu" >>"$work/helper-same"
  timed "${vdirsyncer[@]}" sync >>"$work/vdir-same"
done
files_snapshot >"$work/files-after"
state_bytes=$(stat -c %s "$(sandbox_profile).sync")
state_head_bytes=$(head -n 1 "$(sandbox_profile).sync" | wc -c)
profile_bytes=$(stat -c %s "$(sandbox_profile)")
entries_bytes=$(cat "$work"/vdir/*.ics | wc -c)
for i in $(seq "$WHOLE"); do
  "$BENCHPROFILE" change "$(sandbox_profile)" $((i * 37 % COUNT))
  timed "$PROGRAM" --synchroniser >>"$work/ilvane-one"
  sed -i 's/^\(SUMMARY:.*\)\r$/\1 (changé)\r/' "$work/vdir/vdir-$((i * 37 % COUNT))@ilvane.ics"
  timed "${vdirsyncer[@]}" sync >>"$work/vdir-one"
done
for kind in first same one; do
  summary <"$work/ilvane-$kind" >"$work/ilvane-$kind.summary"
  summary <"$work/vdir-$kind" >"$work/vdir-$kind.summary"
done
summary <"$work/helper-same" >"$work/helper-same.summary"
radicale_stop

# --- The first sync on xandikos, the same way.
SERVER=xandikos
xandikos_start "$work/xandikos"
xandikos_link() {
  echo bench | "$PROGRAM" --calendrier-distant "$(xandikos_make_calendar "$1")" --utilisateur bench >/dev/null
}
xandikos_link cli-1
timed "$PROGRAM" --synchroniser >>"$work/xandikos-ilvane-first"
vdirsyncer_pair 3
timed "${vdirsyncer[@]}" sync >>"$work/xandikos-vdir-first"
vdirsyncer_pair 4
timed "${vdirsyncer[@]}" sync >>"$work/xandikos-vdir-first"
xandikos_link cli-2
timed "$PROGRAM" --synchroniser >>"$work/xandikos-ilvane-first"
summary <"$work/xandikos-ilvane-first" >"$work/xandikos-ilvane-first.summary"
summary <"$work/xandikos-vdir-first" >"$work/xandikos-vdir-first.summary"
xandikos_stop
sandbox_remove

# --- The figures: wall time (median, and the worst of several runs), HTTP requests that reached radicale,
# radicale's time over them, and the rest, the client's own time and the wire's.
at() { awk -v ms="$1" -v unit="$2" 'BEGIN { printf unit == "s" ? "%.1f s" : "%.1f ms", unit == "s" ? ms / 1000 : ms }'; }
row() { # <label> <unit> <median ms> <worst ms> <requests> <challenges per sync> <radicale ms> [what was asked]
  local worst=""
  [ "$4" != "$3" ] && worst="($(at "$4" "$2" | sed 's/ .*//'))"
  printf '  %-22s %10s %-8s %6s %-11s %10s  %10s  %s\n' "$1" "$(at "$3" "$2")" "$worst" "$5" \
    "$(awk -v c="$6" 'BEGIN { if (c > 0) printf "(%g a 401)", c }')" "$(at "$7" "$2")" \
    "$(at "$(awk -v a="$3" -v b="$7" 'BEGIN { print a - b }')" "$2")" "${8:+asked: $8}"
}
whole_row() { # <label> <unit> <summary file>
  local median worst requests challenges server
  read -r median worst requests challenges server <"$3"
  row "$1" "$2" "$median" "$worst" "$requests" "$challenges" "$server"
}
in_row() { # <unit> <kind> [label]
  local k=$2
  row "${3:-ilvane, in process}" "$1" "${in[${k}_ms_median]}" "${in[${k}_ms_worst]}" "${in[${k}_server]}" \
    "${in[${k}_challenges]}" "${in[${k}_server_ms_median]}" "${in[${k}_methods]} (${in[${k}_requests]})"
}
verdict() { if awk "BEGIN { exit !($1) }"; then echo met; else echo "not met"; fi; }

echo "radicale $(dpkg-query -W -f='${Version}' radicale) on 127.0.0.1, vdirsyncer $(dpkg-query -W -f='${Version}' vdirsyncer), $COUNT message alerts (load $(machine_load))"
printf '  %-22s %10s %-8s %6s %-11s %10s  %10s\n' "" "wall time" "(worst)" "HTTP" "requests" "radicale" "the rest"
echo "1. the first sync into an empty calendar (whole processes: mean of 2; in process: 1)"
whole_row "ilvane --synchroniser" s "$work/ilvane-first.summary"
whole_row "vdirsyncer sync" s "$work/vdir-first.summary"
in_row s first
read -r ilvane_first _ <"$work/ilvane-first.summary"
read -r vdir_first _ <"$work/vdir-first.summary"
echo "  target: ilvane no slower than vdirsyncer (whole processes): $(verdict "$ilvane_first <= $vdir_first")"
echo "  the same on xandikos $(dpkg-query -W -f='${Version}' xandikos) (it logs its requests, not its own time):"
xandikos_row() { # <label> <summary file>
  local median worst requests
  read -r median worst requests _ <"$2"
  printf '  %-22s %10s %-8s %6s\n' "$1" "$(at "$median" s)" "$([ "$worst" != "$median" ] && echo "($(at "$worst" s | sed 's/ .*//'))")" "$requests"
}
xandikos_row "ilvane --synchroniser" "$work/xandikos-ilvane-first.summary"
xandikos_row "vdirsyncer sync" "$work/xandikos-vdir-first.summary"
read -r ilvane_first _ <"$work/xandikos-ilvane-first.summary"
read -r vdir_first _ <"$work/xandikos-vdir-first.summary"
echo "  target: ilvane no slower than vdirsyncer on xandikos too: $(verdict "$ilvane_first <= $vdir_first")"

echo "2. a sync with nothing changed (median of $WHOLE whole processes, of ${in[same_runs]} in process)"
whole_row "ilvane --synchroniser" ms "$work/ilvane-same.summary"
whole_row "ilvane-calendar sync" ms "$work/helper-same.summary"
whole_row "vdirsyncer sync" ms "$work/vdir-same.summary"
in_row ms same
in_row ms kept "  transport kept"
echo "  (in process, each sync makes its transport anew as the program does; \"transport kept\": one transport"
echo "  for all, its connection open and its credentials taken)"
echo "  ilvane's own work in it: the state's first line ($(awk -v b="$state_head_bytes" 'BEGIN { printf "%.1f", b / 1024 }') kB) read ${in[state_head_ms]} ms, the profile's bytes and version ${in[profile_version_ms]} ms"
echo "  (a sync that has something to do reads its whole sync state, ${in[state_kb]} kB, in ${in[state_load_ms]} ms, writes it in ${in[state_save_ms]} ms, and decodes the profile in ${in[profile_read_ms]} ms)"
echo "  (\"ilvane --synchroniser\": the command, which starts the sync process; \"ilvane-calendar sync\": the sync"
echo "  process alone, a fresh process each time)"
read -r helper_median _ helper_requests _ helper_server <"$work/helper-same.summary"
helper_own=$(awk -v a="$helper_median" -v b="$helper_server" 'BEGIN { printf "%.1f", a - b }')
helper_cpu=$(sort -n "$work/helper-same.cpu" | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "  the sync process's own CPU time (user and system, median): $helper_cpu ms"
median_of() { # <file> <column>: the median of that column
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "  of a fresh sync process, before it syncs (median): its start alone $(median_of "$work/helper-start" 2) ms"\
  "($(median_of "$work/helper-start" 3) ms CPU); its start and a question to the Secret Service"\
  "$(median_of "$work/helper-secret" 2) ms ($(median_of "$work/helper-secret" 3) ms CPU)"
echo "  target, from a fresh process: one request: $(verdict "\"$helper_requests\" == \"1\"") ($helper_requests reached radicale);"\
  "<= 20 ms of its own time (its wall time less radicale's): $(verdict "$helper_own <= 20") ($helper_own ms)"
echo "  in process, a fresh transport each time: one request: $(verdict "\"${in[same_server]}\" == \"1\"") (${in[same_requests]} asked, ${in[same_server]} reached radicale);"\
  "<= 20 ms of its own time: $(verdict "${in[same_rest_ms_median]} <= 20") (${in[same_rest_ms_median]} ms)"
echo "  what it reads: the sync state's first line, $(awk -v b="$state_head_bytes" 'BEGIN { printf "%.1f kB", b / 1024 }') of its $(awk -v b="$state_bytes" 'BEGIN { printf "%.1f kB", b / 1024 }') (the entries' texts are"\
  "$(awk -v b="$entries_bytes" 'BEGIN { printf "%.0f kB", b / 1024 }'); the profile, $(awk -v b="$profile_bytes" 'BEGIN { printf "%.0f kB", b / 1024 }'))"
if ! cmp -s "$work/files-first" "$work/files-before"; then
  echo "  (the sync right after the first one wrote:"
  diff "$work/files-first" "$work/files-before" | sed -n 's/^[<>]/   &/p' || true
  echo "  )"
fi
if cmp -s "$work/files-before" "$work/files-after"; then
  echo "  what it writes, over the $((WHOLE * 2)) syncs with nothing changed: nothing (every file of the profile's folder and the settings as it was): met"
else
  echo "  what it writes, over the $((WHOLE * 2)) syncs with nothing changed: not nothing:"
  diff "$work/files-before" "$work/files-after" | sed -n 's/^[<>]/   &/p' || true
fi

echo "3. a sync after one alert changed among $COUNT (median of $WHOLE whole processes, of ${in[one_runs]} in process)"
whole_row "ilvane --synchroniser" ms "$work/ilvane-one.summary"
whole_row "vdirsyncer sync" ms "$work/vdir-one.summary"
in_row ms one
echo "  target: at most 3 requests: $(verdict "${in[one_server]##*-} <= 3") (${in[one_requests]} asked, ${in[one_server]} reached radicale)"

# Sourced by the whole-process measurements: the real program in a sandbox of its own, on the display of
# the test session (scripts/test-session.sh). A temporary home, configuration folders and program folder,
# and a system bus address that leads nowhere, so that nothing reaches the user's files or the machine.
#
# After `sandbox_create <build>`: $SANDBOX, $PROGRAM, $HELPER (the calendar helper it starts), $BARETRAY
# (the bare tray program, the floor of the memory figures), $BENCHPROFILE, $XWATCH, and the environment
# exported.
# `sandbox_remove` ends what the sandbox started and deletes it.

sandbox_create() {
  local build=$1
  PROGRAM=$(realpath "$build/app/ilvane")
  HELPER=$(realpath "$build/app/ilvane-calendar")
  BARETRAY=$(realpath "$build/bench/ilvane-baretray")
  BENCHPROFILE=$(realpath "$build/bench/ilvane-benchprofile")
  XWATCH=$(realpath "$build/bench/ilvane-xwatch")
  SANDBOX=$(mktemp -d /tmp/ilvane-bench.XXXXXX)
  mkdir -p "$SANDBOX/home/.config" "$SANDBOX/home/.local/share" "$SANDBOX/etc-xdg" "$SANDBOX/ilvane"
  export HOME="$SANDBOX/home"
  export XDG_CONFIG_HOME="$SANDBOX/home/.config"
  export XDG_CONFIG_DIRS="$SANDBOX/etc-xdg"
  export XDG_DATA_HOME="$SANDBOX/home/.local/share"
  export ILVANE_HOME="$SANDBOX/ilvane/"
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SANDBOX/no-system-bus"
  export LANG=C.UTF-8 LC_ALL=C.UTF-8
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  SANDBOX_PIDS=()
}

sandbox_remove() {
  local pid
  # The program first, waiting for its end: it writes its settings as it ends, and a folder that is
  # being written into cannot be deleted.
  sandbox_stop_program
  for pid in "${SANDBOX_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SANDBOX_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  SANDBOX_PIDS=()
  [ -n "${SANDBOX:-}" ] && rm -rf "$SANDBOX"
  SANDBOX=
}

# The active profile of the sandbox: bench.dvk in the program's folder.
sandbox_profile() { echo "$SANDBOX/ilvane/bench.dvk"; }

sandbox_use_profile() {
  "$BENCHPROFILE" setting 'HKEY_CURRENT_USER\SOFTWARE\Dorvak\Ilvane\Profil' bench.dvk
}

# Starts the program (or the program $2) under the X watch; its events go to $1. Sets PROGRAM_PID once it
# started.
sandbox_start_watched() {
  local events=$1 program=${2:-$PROGRAM}
  : >"$events" # read below before the watch may have opened it
  "$XWATCH" -- "$program" >"$events" 2>"$SANDBOX/xwatch.err" &
  SANDBOX_PIDS+=($!)
  PROGRAM_PID=
  local _
  for _ in $(seq 200); do
    PROGRAM_PID=$(awk '$2 == "launched" { print $3; exit }' "$events")
    [ -n "$PROGRAM_PID" ] && break
    sleep 0.05
  done
  [ -n "$PROGRAM_PID" ] || { echo "the program did not start" >&2; return 1; }
  SANDBOX_PIDS+=("$PROGRAM_PID")
}

# Waits until the program's tray icon docked (at most $2 seconds); prints the event's microseconds.
sandbox_wait_dock() {
  local events=$1 seconds=${2:-20} at _
  for _ in $(seq $((seconds * 20))); do
    at=$(awk -v pid="$PROGRAM_PID" '$2 == "dock" && $4 == pid { print $1; exit }' "$events")
    [ -n "$at" ] && { echo "$at"; return 0; }
    sleep 0.05
  done
  return 1
}

# Ends the program and waits for it.
sandbox_stop_program() {
  [ -n "${PROGRAM_PID:-}" ] || return 0
  kill "$PROGRAM_PID" 2>/dev/null || true
  local _
  for _ in $(seq 100); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.05; done
  kill -9 "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=
}

# Sums over every thread of a process: "<context switches> <run time in ns>". Voluntary and involuntary
# switches both count: each is a wake-up of a thread.
process_counters() {
  local pid=$1 task switches=0 runtime=0 s r
  for task in /proc/"$pid"/task/*; do
    s=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }' \
      "$task/status" 2>/dev/null) || continue
    r=$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null) || continue
    switches=$((switches + s))
    runtime=$((runtime + r))
  done
  echo "$switches $runtime"
}

# One line per thread: "<tid> <name> <context switches> <run time in ns>".
thread_counters() {
  local pid=$1 task
  for task in /proc/"$pid"/task/*; do
    printf '%s %s %s %s\n' "$(basename "$task")" "$(tr ' ' '_' <"$task/comm")" \
      "$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }' "$task/status")" \
      "$(cut -d' ' -f1 "$task/schedstat")"
  done 2>/dev/null
}

# Seconds until the next second at which the clock window can come up (every full and half hour).
seconds_to_clock_second() {
  local now
  now=$(date +%s)
  local into=$(((now - $(date -d "$(date +%Y-%m-%d\ %H:00:00)" +%s)) % 1800))
  echo $((1800 - into))
}

# What a process holds in memory: "<resident kB> <anonymous kB> <file pages kB> <shared memory kB>
# <shared libraries mapped>". The file pages are mostly the shared libraries' code and data read in.
process_memory() {
  local pid=$1
  printf '%s %s\n' "$(awk '/^(VmRSS|RssAnon|RssFile|RssShmem):/ { v[$1] = $2 }
      END { print v["VmRSS:"] + 0, v["RssAnon:"] + 0, v["RssFile:"] + 0, v["RssShmem:"] + 0 }' /proc/"$pid"/status)" \
    "$(awk '$6 ~ /\.so(\.[0-9]+)*$/ { print $6 }' /proc/"$pid"/maps | sort -u | wc -l)"
}

# The resident pages of a process by what they belong to: "<kB> <name>" lines, the name a file's (without
# its folder), or "[heap]", "[stack]", "[anonymous]" for the rest.
resident_by_file() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { n = split($6, part, "/"); name = $6 == "" ? "[anonymous]" : part[n] }
       /^Rss:/ { rss[name] += $2 }
       END { for (name in rss) if (rss[name] > 0) print rss[name], name }' /proc/"$1"/smaps | sort -k2
}

# The largest differences between two readings of resident_by_file ($1, then $2), at most $3 of them:
# "name +1.4 MB, ...".
resident_differences() {
  join -1 2 -2 2 -a 1 -a 2 -e 0 -o 0,1.1,2.1 "$1" "$2" |
    awk '{ d = $3 - $2; if (d >= 100 || d <= -100) printf "%d %s\n", d, $1 }' | sort -rn | head -n "$3" |
    awk '{ printf "%s%s %+.1f MB", (NR > 1 ? ", " : ""), $2, $1 / 1024 }'
}

# The machine's load, for the record of a run.
machine_load() { cut -d' ' -f1-3 /proc/loadavg; }

# A Secret Service for the sandbox, where the program keeps a calendar's password: GNOME Keyring on the
# session bus with a login keyring of its own under the sandbox's home, made and unlocked at its start.
# Ended by sandbox_remove.
sandbox_start_keyring() {
  local runtime="$SANDBOX/keyring-runtime" _ owner
  mkdir -m 700 "$runtime"
  printf 'trousseau de mesure' |
    XDG_RUNTIME_DIR="$runtime" gnome-keyring-daemon --foreground --components=secrets --unlock \
      >"$SANDBOX/keyring.log" 2>&1 &
  SANDBOX_PIDS+=($!)
  # Ready once the login keyring is the default collection. The name is asked first: a call to a name
  # that nobody holds would have the bus start the machine's own keyring.
  for _ in $(seq 200); do
    owner=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | awk '/boolean/ { print $2 }')
    if [ "$owner" = true ] &&
      dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
        org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null | grep -q '/collection/login"'; then
      return 0
    fi
    sleep 0.05
  done
  echo "no Secret Service in the sandbox:" >&2
  cat "$SANDBOX/keyring.log" >&2
  return 1
}

#!/usr/bin/env bash
# Due latency: from the start of an alert's due second to its popup window mapped on the X server, over
# ten alerts a minute apart (about eleven minutes). The first five are in the profile when the program
# starts; the last five are each added by another program half a minute before their minute, while the
# program runs, and must fire on time all the same. Each popup is closed with its "Ok" button a second
# after it opened.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sandbox.sh"
build=${1:?build folder}
ALERTS=${LATENCY_ALERTS:-10}
WRITTEN_BEFORE=$(((ALERTS + 1) / 2))
POPUP_TITLE='{Dorvak} - I L V A'

sandbox_create "$build"
trap sandbox_remove EXIT

# The alerts are dated today: keep the run on one side of midnight.
day_second=$(($(date +%s) - $(date -d "$(date +%Y-%m-%d)" +%s)))
if [ $((86400 - day_second)) -lt $((ALERTS * 60 + 120)) ]; then
  echo "waiting for midnight to pass"
  sleep $((86400 - day_second + 5))
fi

# The due seconds: whole minutes, the first at least 20 s ahead.
now=$(date +%s)
first=$(((now + 20 + 59) / 60 * 60))
due=()
for k in $(seq 0 $((ALERTS - 1))); do due+=($((first + k * 60))); done
hhmm() { date -d "@$1" +%H:%M; }

sandbox_use_profile
before=()
for k in $(seq 0 $((WRITTEN_BEFORE - 1))); do before+=("$(hhmm "${due[$k]}")"); done
"$BENCHPROFILE" due "$(sandbox_profile)" "${before[@]}"

events="$SANDBOX/events"
sandbox_start_watched "$events"
sandbox_wait_dock "$events" 30 >/dev/null || { echo "no tray icon"; exit 1; }

# The k-th map of a popup window of the program: "<us> <window>".
popup_map() {
  awk -v pid="$PROGRAM_PID" -v k="$1" -v title="$POPUP_TITLE" '
    $2 == "map" && $4 == pid && index($0, title) { if (++n == k) { print $1, $3; exit } }' "$events"
}

latencies=()
late=0
for k in $(seq 1 "$ALERTS"); do
  i=$((k - 1))
  if [ "$k" -gt "$WRITTEN_BEFORE" ]; then
    # Another program adds the alert half a minute before its minute.
    wait_s=$((due[i] - 30 - $(date +%s)))
    [ "$wait_s" -gt 0 ] && sleep "$wait_s"
    "$BENCHPROFILE" add "$(sandbox_profile)" "$(hhmm "${due[$i]}")"
  fi
  found=
  deadline=$((due[i] + 10))
  while [ "$(date +%s)" -le "$deadline" ]; do
    found=$(popup_map "$k")
    [ -n "$found" ] && break
    sleep 0.1
  done
  if [ -z "$found" ]; then
    echo "  alert $k ($(hhmm "${due[$i]}")): no popup within 10 s"
    latencies+=("missing")
    [ "$k" -gt "$WRITTEN_BEFORE" ] && late=$((late + 1))
    continue
  fi
  read -r at window <<<"$found"
  latency=$(awk -v at="$at" -v due="${due[$i]}" 'BEGIN { printf "%.1f", (at - due * 1e6) / 1000 }')
  latencies+=("$latency")
  if [ "$k" -gt "$WRITTEN_BEFORE" ] && awk -v l="$latency" 'BEGIN { exit !(l >= 1000) }'; then late=$((late + 1)); fi
  how=$([ "$k" -gt "$WRITTEN_BEFORE" ] && echo "added while running" || echo "in the profile at start")
  printf '  alert %2d at %s:00 (%s): popup after %7.1f ms\n' "$k" "$(hhmm "${due[$i]}")" "$how" "$latency"
  sleep 1
  xdotool mousemove --window "$window" 430 174 click 1 >/dev/null 2>&1 || true
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name "^\\{Dorvak\\} - I L V A" 2>/dev/null)" ] && break
    sleep 0.1
  done
done

missing=$(printf '%s\n' "${latencies[@]}" | grep -c missing || true)
printf '%s\n' "${latencies[@]}" | grep -v missing | sort -n | awk -v load="$(machine_load)" -v missing="$missing" '
  { v[++n] = $1 }
  END {
    median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    printf "due latency over %d alerts (load %s)\n", n + missing, load
    printf "  median %7.1f ms   target <= 15 ms\n", median
    printf "  worst  %7.1f ms   target <= 40 ms\n", v[n]
    if (missing) printf "  %d alerts opened no popup\n", missing
  }'
if [ "$late" -eq 0 ]; then
  echo "  the $((ALERTS - WRITTEN_BEFORE)) alerts added by another program while it ran: all fired within their second"
else
  echo "  the $((ALERTS - WRITTEN_BEFORE)) alerts added by another program while it ran: $late late or missing"
fi

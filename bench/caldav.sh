# Sourced by the measures of the calendar sync: Debian's radicale on 127.0.0.1 on a free port, its
# configuration, storage and log in a folder of the measure's, logging a line for each request it takes
# (level info). One user, "bench" with the password "bench", whose calendars are under /bench/: radicale
# answers a request without credentials with a 401 challenge, as servers do.
#
# After `radicale_start <folder>`: $RADICALE_URL (ending in "/"), $RADICALE_LOG. `radicale_stop` ends it.

radicale_start() {
  local folder=$1 _
  mkdir -p "$folder"
  RADICALE_LOG="$folder/log"
  echo "bench:bench" >"$folder/users"
  for _ in 1 2 3; do
    RADICALE_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    cat >"$folder/config" <<EOF
[server]
hosts = 127.0.0.1:$RADICALE_PORT
[auth]
type = htpasswd
htpasswd_filename = $folder/users
htpasswd_encryption = plain
delay = 0
[rights]
type = owner_only
[storage]
filesystem_folder = $folder/store
[logging]
level = info
EOF
    radicale --config "$folder/config" 2>"$RADICALE_LOG" &
    RADICALE_PID=$!
    for _ in $(seq 100); do
      kill -0 "$RADICALE_PID" 2>/dev/null || break
      if (exec 3<>"/dev/tcp/127.0.0.1/$RADICALE_PORT") 2>/dev/null; then
        RADICALE_URL="http://127.0.0.1:$RADICALE_PORT/"
        return 0
      fi
      sleep 0.1
    done
    radicale_stop # the port was taken meanwhile: another one
  done
  echo "radicale did not start:" >&2
  cat "$RADICALE_LOG" >&2
  return 1
}

radicale_stop() {
  [ -n "${RADICALE_PID:-}" ] || return 0
  kill "$RADICALE_PID" 2>/dev/null || true
  wait "$RADICALE_PID" 2>/dev/null || true
  RADICALE_PID=
}

# An empty calendar at this path ("bench/name"), made by its owner; prints its address.
radicale_make_calendar() {
  python3 - "$RADICALE_URL" "$1" <<'EOF'
import base64, http.client, sys, urllib.parse
base, path = sys.argv[1], sys.argv[2].strip("/")
owner, name = path.split("/")
server = urllib.parse.urlsplit(base)
connection = http.client.HTTPConnection(server.hostname, server.port, timeout=30)
connection.request(
    "MKCALENDAR", "/" + path + "/",
    ('<?xml version="1.0"?><C:mkcalendar xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><set><prop>'
     "<displayname>" + name + "</displayname></prop></set></C:mkcalendar>").encode(),
    {"Content-Type": "application/xml; charset=utf-8",
     "Authorization": "Basic " + base64.b64encode((owner + ":bench").encode()).decode()})
status = connection.getresponse().status
if status != 201:
    sys.exit("MKCALENDAR /%s/: %d" % (path, status))
print(base + path + "/")
EOF
}

# The lines of radicale's log so far: what comes after is counted by radicale_seen_since.
radicale_log_lines() { wc -l <"$RADICALE_LOG"; }

# What radicale took after line $1 of its log: "<requests> <401 challenges> <its own time in ms>".
radicale_seen_since() {
  tail -n +"$(($1 + 1))" "$RADICALE_LOG" | awk '
    / request for .* received from / { requests++ }
    / response status for / {
      for (i = 1; i < NF; i++) if ($(i + 1) == "seconds:") ms += $i * 1000
      if ($0 ~ /: 401 Unauthorized$/) challenges++
    }
    END { printf "%d %d %.1f\n", requests, challenges, ms }'
}

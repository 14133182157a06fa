# Sourced by the measures of the calendar sync: Debian's radicale on 127.0.0.1 on a free port, its
# configuration, storage and log in a folder of the measure's, logging a line for each request it takes
# (level info). One user, "bench" with the password "bench", whose calendars are under /bench/: radicale
# answers a request without credentials with a 401 challenge, as servers do. And Debian's xandikos the same
# way: it asks for no credentials and serves one principal, its calendars under /user/calendars/; it logs a
# line for each request (aiohttp's access log), but not its own time.
#
# After `radicale_start <folder>`: $RADICALE_URL (ending in "/"), $RADICALE_LOG. `radicale_stop` ends it.
# After `xandikos_start <folder>`: $XANDIKOS_URL, $XANDIKOS_LOG. `xandikos_stop` ends it.

# A free port on 127.0.0.1.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits until something listens on port $2 of 127.0.0.1, while the process $1 runs.
listening() {
  local pid=$1 port=$2 _
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 1
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

radicale_start() {
  local folder=$1 _
  mkdir -p "$folder"
  RADICALE_FOLDER=$folder
  RADICALE_LOG="$folder/log"
  echo "bench:bench" >"$folder/users"
  for _ in 1 2 3; do
    RADICALE_PORT=$(free_port)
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
    if listening "$RADICALE_PID" "$RADICALE_PORT"; then
      RADICALE_URL="http://127.0.0.1:$RADICALE_PORT/"
      return 0
    fi
    radicale_stop # the port was taken meanwhile: another one
  done
  echo "radicale did not start:" >&2
  cat "$RADICALE_LOG" >&2
  return 1
}

# Ends a server started in the background, if one was, and waits for it.
stop_server() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

radicale_stop() {
  stop_server "${RADICALE_PID:-}"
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

# Puts the entries of a vdir (one .ics file each) straight into radicale's storage, in the calendar at this
# path ("bench/name"), as if they had been uploaded; then has radicale list the calendar once and answer a
# first sync-collection report, so that it reads them and makes its caches before a client comes (with
# 40 000 entries, its first answer to that report takes longer than a client waits in silence). Prints the
# seconds that took.
radicale_fill_calendar() {
  local path=$1 vdir=$2 t0 t1
  find "$vdir" -name '*.ics' -exec cp -t "$RADICALE_FOLDER/store/collection-root/$path/" {} +
  t0=$(date +%s%N)
  radicale_list "$path" >/dev/null
  radicale_list "$path" sync >/dev/null
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000000))
}

# The number of entries in the calendar at this path ("bench/name"), as radicale lists them; with "sync",
# as its sync-collection report from the start gives them.
radicale_list() {
  python3 - "$RADICALE_URL" "$1" "${2:-}" <<'EOF'
import base64, http.client, sys, urllib.parse
base, path, how = sys.argv[1], sys.argv[2].strip("/"), sys.argv[3]
server = urllib.parse.urlsplit(base)
connection = http.client.HTTPConnection(server.hostname, server.port, timeout=3600)
method, body, depth = "PROPFIND", b'<?xml version="1.0"?><propfind xmlns="DAV:"><prop><getetag/></prop></propfind>', "1"
if how == "sync":
    method, depth = "REPORT", "0"
    body = (b'<?xml version="1.0"?><sync-collection xmlns="DAV:"><sync-token/><sync-level>1</sync-level>'
            b'<prop><getetag/></prop></sync-collection>')
connection.request(
    method, "/" + path + "/", body,
    {"Depth": depth, "Content-Type": "application/xml; charset=utf-8",
     "Authorization": "Basic " + base64.b64encode((path.split("/")[0] + ":bench").encode()).decode()})
answer = connection.getresponse()
body = answer.read()
if answer.status != 207:
    sys.exit("%s /%s/: %d" % (method, path, answer.status))
print(body.count(b"getetag>") // 2)
EOF
}

xandikos_start() {
  local folder=$1 _
  mkdir -p "$folder"
  XANDIKOS_LOG="$folder/log"
  for _ in 1 2 3; do
    XANDIKOS_PORT=$(free_port)
    xandikos -d "$folder/store" -l 127.0.0.1 -p "$XANDIKOS_PORT" --autocreate >"$XANDIKOS_LOG" 2>&1 &
    XANDIKOS_PID=$!
    if listening "$XANDIKOS_PID" "$XANDIKOS_PORT"; then
      XANDIKOS_URL="http://127.0.0.1:$XANDIKOS_PORT/"
      return 0
    fi
    xandikos_stop
  done
  echo "xandikos did not start:" >&2
  cat "$XANDIKOS_LOG" >&2
  return 1
}

xandikos_stop() {
  stop_server "${XANDIKOS_PID:-}"
  XANDIKOS_PID=
}

# An empty calendar of this name on xandikos; prints its address.
xandikos_make_calendar() {
  local url="${XANDIKOS_URL}user/calendars/$1/" status
  status=$(python3 - "$url" "$1" <<'EOF'
import http.client, sys, urllib.parse
url, name = sys.argv[1], sys.argv[2]
server = urllib.parse.urlsplit(url)
connection = http.client.HTTPConnection(server.hostname, server.port, timeout=30)
connection.request(
    "MKCALENDAR", server.path,
    ('<?xml version="1.0"?><C:mkcalendar xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><set><prop>'
     "<displayname>" + name + "</displayname></prop></set></C:mkcalendar>").encode(),
    {"Content-Type": "application/xml; charset=utf-8"})
print(connection.getresponse().status)
EOF
  )
  [ "$status" = 201 ] || { echo "MKCALENDAR $url: $status" >&2; return 1; }
  echo "$url"
}

# The lines of xandikos's log so far; the requests it took after line $1.
xandikos_log_lines() { wc -l <"$XANDIKOS_LOG"; }
xandikos_seen_since() { tail -n +"$(($1 + 1))" "$XANDIKOS_LOG" | grep -c '^INFO:aiohttp.access:' || true; }

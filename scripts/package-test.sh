#!/usr/bin/env bash
# Tests the Debian package for real, inside the test session (scripts/test-session.sh): installs it with
# apt-get, checks the installed files with the desktop's checkers, starts the installed program with a
# home of its own and waits for its tray icon, then removes the package with --purge and checks that none
# of its files is left. Installing a package needs root, as CI has: without it the test is skipped.
set -euo pipefail
# usage: package-test.sh <folder holding ilvane_*.deb>
folder=${1:?folder of the package}

say() { echo "package test: $*"; }
fail() { echo "package test FAILED: $*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then
  say "skipped: installing the package needs root (CI runs as root on a throw-away machine)"
  exit 0
fi
if dpkg-query -W -f='${Status}' ilvane 2>/dev/null | grep -q 'install ok installed'; then
  say "skipped: Ilvane is installed on this machine already, and the test would remove it"
  exit 0
fi
shopt -s nullglob
debs=("$folder"/ilvane_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one ilvane_*.deb in $folder, found ${#debs[@]}"
deb=$(realpath "${debs[0]}")
[ -n "${DISPLAY:-}" ] || fail "no display: run it inside scripts/test-session.sh"

work=$(mktemp -d /tmp/ilvane-package.XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
  if dpkg-query -W -f='${Status}' ilvane 2>/dev/null | grep -q installed; then
    apt-get remove --purge -y -qq ilvane >/dev/null 2>&1
  fi
  rm -rf "$work"
  return 0
}
trap cleanup EXIT

# The package's folders that the machine does not have yet: the removal must take them away too.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' | grep -v '^$' | grep -v '^/$' \
  >"$work/contents"
while read -r path; do [ -e "$path" ] || echo "$path"; done <"$work/contents" >"$work/new"

say "installing $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install"; }
dpkg -L ilvane >"$work/files"

for file in /usr/bin/ilvane /usr/libexec/ilvane/ilvane-calendar /usr/share/applications/com.dorvak.Ilvane.desktop \
  /usr/share/metainfo/com.dorvak.Ilvane.metainfo.xml /usr/share/icons/hicolor/scalable/apps/com.dorvak.Ilvane.svg \
  /usr/share/icons/hicolor/48x48/apps/com.dorvak.Ilvane.png /usr/share/man/man1/ilvane.1.gz \
  /usr/share/doc/ilvane/copyright /usr/share/doc/ilvane/changelog.gz; do
  [ -f "$file" ] || fail "$file is not installed"
done
ls /usr/share/ilvane/skins/*.drs >/dev/null 2>&1 || fail "no sample skin in /usr/share/ilvane/skins"
desktop-file-validate /usr/share/applications/com.dorvak.Ilvane.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/com.dorvak.Ilvane.metainfo.xml >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
/usr/bin/ilvane --version | grep -q '^Ilvane, version ' || fail "ilvane --version"

# The installed program finds its calendar helper: an export of an empty profile goes through it.
env -i PATH=/usr/bin:/bin HOME="$work/export-home" LANG=C.UTF-8 /usr/bin/ilvane --exporter "$work/export.ics" \
  >"$work/export.log" 2>&1 || { cat "$work/export.log" >&2; fail "ilvane --exporter (through the calendar helper)"; }
grep -q '^BEGIN:VCALENDAR' "$work/export.ics" || fail "the export through the calendar helper wrote no calendar"

# The installed program, as a new user starts it: a home of its own, no system bus.
home="$work/home"
mkdir -p "$home"
env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-}" \
  XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-}" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-system-bus" LANG=C.UTF-8 \
  /usr/bin/ilvane >"$work/program.log" 2>&1 &
pid=$!

# Its tray icon: a small visible window of the program at the bottom of the screen, where the tray is.
screen_height=$(xdotool getdisplaygeometry | cut -d' ' -f2)
tray_icon() {
  local id geometry
  for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry --shell "$id") || continue
    eval "$geometry"
    if [ "$WIDTH" -le 64 ] && [ $((Y + HEIGHT)) -le "$screen_height" ] && [ "$Y" -ge $((screen_height - 64)) ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
icon=
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; fail "the installed program ended"; }
  icon=$(tray_icon) && break
  sleep 0.1
done
[ -n "$icon" ] || { cat "$work/program.log" >&2; fail "no tray icon within 30 s"; }
say "the installed program's tray icon shows (window $icon)"
# The desktop matches the program's windows to its entry by the class of their WM_CLASS.
wm_class=$(grep '^StartupWMClass=' /usr/share/applications/com.dorvak.Ilvane.desktop | cut -d= -f2)
xprop -id "$icon" WM_CLASS | grep -q ", \"$wm_class\"\$" ||
  fail "the program's WM_CLASS ($(xprop -id "$icon" WM_CLASS)) is not StartupWMClass=$wm_class"
ls "$home/.local/share/ilvane/skin/"*.drs >/dev/null 2>&1 || fail "the new user got no sample skin"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

say "removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq ilvane >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get remove --purge"; }
left=()
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    [ -d "$path" ] && [ ! -L "$path" ] && ! grep -qxF "$path" "$work/new" && continue # a shared folder
    left+=("$path")
  fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left after removal: ${left[*]}"
say "installed, started, removed: nothing left"

#!/usr/bin/env bash
# Starts Ilvane on the user's desktop. Without any display there is nothing to show it on: say so.
set -euo pipefail
# usage: run.sh <binary>
binary=${1:?binary}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Ilvane needs a graphical display and none was found (DISPLAY is not set); on a machine without one, try: xvfb-run make run" >&2
  exit 1
fi
# Under Wayland the program itself picks XWayland when there is one.
exec "$binary"

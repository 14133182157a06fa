#!/usr/bin/env bash
# Starts Ilvane on the user's desktop. Without any display there is nothing to show it on: say so.
set -euo pipefail
# usage: run.sh <binary> | run.sh --check-display
binary=${1:?binary}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Ilvane needs a graphical display and none was found (DISPLAY is not set); on a machine without one, try: xvfb-run make run" >&2
  exit 1
fi
[ "$binary" = --check-display ] && exit 0
# The clock popup places itself at the screen's corner, which only X11 allows: under Wayland use XWayland.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=xcb
fi
exec "$binary"

#!/usr/bin/env bash
# Runs every test of the given builds with a fixed locale and time zone. Widget tests choose the offscreen
# platform themselves (see tests/CMakeLists.txt); end-to-end tests use the display of the session.
set -euo pipefail
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=Europe/Paris
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
[ $# -gt 0 ] || { echo "usage: $0 <build folder>..." >&2; exit 2; }
for build in "$@"; do
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
done

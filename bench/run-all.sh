#!/usr/bin/env bash
# Runs every benchmark of a build, then the whole-process measurements, and prints their figures, each
# between the machine's load at its start and at its end (the 1, 5 and 15 minute averages).
set -euo pipefail
build=${1:?build folder}
load() { cut -d' ' -f1-3 /proc/loadavg; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM_BENCH:-offscreen}
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b") (load $(load))"
  "$b" --benchmark_counters_tabular=true
  echo "   (load at the end $(load))"
done
unset QT_QPA_PLATFORM
for m in bench/measure-*.sh; do
  [ -f "$m" ] || continue
  echo "== $(basename "$m") (load $(load))"
  # A measure that fails is told, and the others still run.
  status=0
  "$m" "$build" || status=$?
  [ "$status" -eq 0 ] || echo "   ($(basename "$m") failed, exit $status)"
  echo "   (load at the end $(load))"
done

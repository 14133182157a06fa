#!/usr/bin/env bash
# Runs every benchmark of a build, then the whole-process measurements, and prints their figures.
set -euo pipefail
build=${1:?build folder}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM_BENCH:-offscreen}
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
unset QT_QPA_PLATFORM
for m in bench/measure-*.sh; do
  [ -f "$m" ] || continue
  echo "== $(basename "$m")"
  "$m" "$build"
done

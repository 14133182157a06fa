#!/usr/bin/env bash
# Runs a fuzz target for a bounded time, seeded with its committed corpus. New inputs go to a scratch
# corpus, so the committed one only changes when a developer adds a finding to it. A crash, a hang or a
# sanitizer report fails the run and leaves the input in the scratch folder.
set -euo pipefail
target=${1:?fuzz target}; corpus=${2:?committed corpus}; seconds=${3:-10}
work=${FUZZ_WORK:-$(mktemp -d /tmp/ilvane-fuzz.XXXXXX)}
mkdir -p "$work/corpus" "$work/findings"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=40000 \
  -artifact_prefix="$work/findings/" -print_final_stats=1 "$work/corpus" "$corpus" 2>&1 | tail -n 25

#!/usr/bin/env bash
# Runs every benchmark program of the build.
set -euo pipefail
build="${1:-build}"
export QT_QPA_PLATFORM=offscreen
status=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status

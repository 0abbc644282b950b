#!/usr/bin/env bash
# Runs every benchmark program in full.
set -euo pipefail
build=${1:-build}
for b in $(find "$build/bench" -maxdepth 1 -type f -name '*_bench' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  "$b"
done

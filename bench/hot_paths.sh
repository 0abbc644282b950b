#!/usr/bin/env bash
# The hot paths against their references, every ratio of one run in one
# table: REST pages into records, live-session frames in either key order,
# cold text layout, and the live session's CPU per frame.
# usage: bash bench/hot_paths.sh [build-dir]   (a release-like build)
set -euo pipefail
build=${1:-build}
out=$build/bench/hot_paths
mkdir -p "$out"
run() {
  local name=$1; shift
  "$build/bench/$name" --benchmark_color=false "$@" > "$out/$name.txt" 2>&1
  sed -n '/-- ratios$/,$p' "$out/$name.txt" | tail -n +2
}
echo "ratio (below 1: ours takes less time)"
run json_bench --benchmark_filter='TextPathRecordsVs(RapidJsonDom|SimdjsonOnDemand)'
run protocol_bench --benchmark_filter='_VsRapidJsonDom'
run ui_bench --benchmark_filter='core_vs_imgui'
run net_session_bench
echo "(full tables in $out)"

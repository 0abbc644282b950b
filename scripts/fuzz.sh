#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan/UBSan and runs each for a
# bounded time from its seed corpus. Any crash, leak or sanitizer report fails.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
# A fixed seed makes a run repeatable: the same build explores the same inputs
# first, so a failure seen once can be seen again. FUZZ_SEED=0 lets libFuzzer
# pick a new seed each run, for longer exploratory sessions.
seed=${FUZZ_SEED:-1}
root=$(cd "$(dirname "$0")/.." && pwd)
# The runs below change directory, so the build folder must be absolute.
mkdir -p "$build" && build=$(cd "$build" && pwd)

# shellcheck source=scripts/asan-tree.sh
source "$root/scripts/asan-tree.sh"
configure_asan_tree "$root" "$build"
cmake --build "$build" --target fuzz_all -j "${JOBS:-$(nproc)}"

mapfile -t targets < <(find "$build/fuzz" -maxdepth 1 -type f -name '*_fuzz' -perm -u+x | sort)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "fuzz: no targets"
  exit 0
fi

pids=()
for t in "${targets[@]}"; do
  name=$(basename "$t" _fuzz)
  work=$(mktemp -d)
  [[ -d "$root/fuzz/corpus/$name" ]] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  log="$build/fuzz/$name.log"
  dict=()
  [[ -f "$root/fuzz/$name.dict" ]] && dict=(-dict="$root/fuzz/$name.dict")
  ( cd "$build/fuzz" && "$t" "$work" "${dict[@]}" -seed="$seed" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 >"$log" 2>&1 ) &
  pids+=("$!:$name:$log")
done

failed=0
for entry in "${pids[@]}"; do
  IFS=: read -r pid name log <<<"$entry"
  if wait "$pid"; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n1)
    echo "fuzz $name: clean (${runs:-?} runs in ${seconds}s)"
  else
    echo "fuzz $name: FAILED, see $log"
    tail -n 40 "$log"
    failed=1
  fi
done
exit $failed

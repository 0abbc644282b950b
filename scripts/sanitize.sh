#!/usr/bin/env bash
# Builds the test programs of the modules below the window twice, once under
# AddressSanitizer with UndefinedBehaviorSanitizer and once under
# ThreadSanitizer, and runs their tests. The window, the tour and the
# benchmarks are not built: they add most of the build time and their code
# is covered by the ordinary suite. Any sanitizer report fails the run;
# tests/sanitizers/ holds the suppressions, for third-party code only.
#
#   scripts/sanitize.sh [address|thread|all] [build-folder-prefix]
set -euo pipefail
which=${1:-all}
prefix=${2:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
supp="$root/tests/sanitizers"

# The test labels (test folders) checked by each build. A label leaves a list
# only with a reason written beside it. SANITIZE_LABELS="net call" narrows a
# run by hand.
address_labels=(json records protocol net app call desktop)
thread_labels=(json records protocol net app call desktop)
if [[ -n ${SANITIZE_LABELS:-} ]]; then
  read -r -a address_labels <<<"$SANITIZE_LABELS"
  thread_labels=("${address_labels[@]}")
fi

targets_of() {
  local label
  for label in "$@"; do printf 'test_%s ' "$label"; done
}

label_regex() {
  local IFS='|'
  printf '^(%s)$' "$*"
}

# GLib's slice allocator keeps freed blocks for reuse, which hides misuse
# from AddressSanitizer and shows up as leaks; plain malloc shows both.
export G_SLICE=always-malloc G_DEBUG=gc-friendly
export ASAN_OPTIONS="suppressions=$supp/asan.supp:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_invalid_pointer_pairs=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1"
# TSan ends a process that reported anything with exit code 66, which fails
# its test; halting at the first report would hide the others.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:print_suppressions=0"

run_one() {
  local kind=$1 flag=$2
  shift 2
  local labels=("$@")
  local build="$prefix-$kind"
  [[ $build == /* ]] || build="$root/$build"
  local started=$SECONDS
  # -O1 with line tables: reports keep their file and line, and the build
  # takes a good part less time and disk than the usual -O2 -g.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -D"$flag"=ON -DMORAVINE_BENCH=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
  # shellcheck disable=SC2046
  cmake --build "$build" -j "$jobs" --target $(targets_of "${labels[@]}")
  local built=$SECONDS
  ctest --test-dir "$build" -L "$(label_regex "${labels[@]}")" -j "$jobs" --output-on-failure --no-tests=error
  echo "sanitize $kind: clean (build $((built - started)) s, tests $((SECONDS - built)) s)"
}

case "$which" in
  address) run_one address MORAVINE_SANITIZE "${address_labels[@]}" ;;
  thread) run_one thread MORAVINE_THREAD_SANITIZE "${thread_labels[@]}" ;;
  all)
    run_one address MORAVINE_SANITIZE "${address_labels[@]}"
    run_one thread MORAVINE_THREAD_SANITIZE "${thread_labels[@]}"
    ;;
  *) echo "usage: $0 [address|thread|all] [build-folder-prefix]" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# Runs the tests of the modules below the window twice, once under
# AddressSanitizer with UndefinedBehaviorSanitizer and once under
# ThreadSanitizer. The window, the tour and the benchmarks are not built:
# they add most of the build time and their code is covered by the ordinary
# suite. Any sanitizer report fails the run; tests/sanitizers/ holds the
# suppressions, for third-party code only.
#
# The AddressSanitizer tests are built in the fuzz targets' tree (see
# asan-tree.sh), which has compiled nearly all the libraries they need by
# the time `make test` gets here; ThreadSanitizer needs a tree of its own.
#
#   ASAN_BUILD=build-fuzz TSAN_BUILD=build-tsan scripts/sanitize.sh [address|thread|all]
set -euo pipefail
which=${1:-all}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
supp="$root/tests/sanitizers"
asan_build=${ASAN_BUILD:-build-fuzz}
tsan_build=${TSAN_BUILD:-build-tsan}
# shellcheck source=scripts/asan-tree.sh
source "$root/scripts/asan-tree.sh"

# The test labels (test folders) checked by each build. A label leaves a list
# only with a reason written beside it. SANITIZE_LABELS="net call" narrows a
# run by hand.
address_labels=(util log json records protocol net app call desktop)
thread_labels=(util log json records protocol net app call desktop)
if [[ -n ${SANITIZE_LABELS:-} ]]; then
  read -r -a address_labels <<<"$SANITIZE_LABELS"
  thread_labels=("${address_labels[@]}")
fi
# The call against a real browser is left out of both: it measures the
# browser's own playout, which a sanitized engine several times slower
# than usual would spoil, and the browser itself is not ours to check.
excluded='^call\.browser$'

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
# GLib and GStreamer keep no frame pointers: allocation stacks are unwound
# the slow way, or a leak's stack ends at g_malloc and no suppression of a
# library's own leak can match it.
export ASAN_OPTIONS="suppressions=$supp/asan.supp:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1"
# TSan ends a process that reported anything with exit code 66, which fails
# its test; halting at the first report would hide the others. The libraries
# we call (GLib, GIO, GStreamer, libnice) are not built with TSan and hand
# their own memory between their threads under futex locks and atomics it
# cannot see: the memory functions they call are not checked, ours are.
export TSAN_OPTIONS="suppressions=$supp/tsan.supp:second_deadlock_stack=1:print_suppressions=0:ignore_noninstrumented_modules=1"

configure_tsan_tree() {
  local build=$1
  # -O1 with line tables, as for the AddressSanitizer tree.
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORAVINE_THREAD_SANITIZE=ON \
    -DMORAVINE_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" ${CMAKE_FLAGS:-} >/dev/null
}

run_one() {
  local kind=$1 build=$2
  shift 2
  local labels=("$@")
  [[ $build == /* ]] || build="$root/$build"
  local started=$SECONDS
  if [[ $kind == address ]]; then configure_asan_tree "$root" "$build"; else configure_tsan_tree "$build"; fi
  # shellcheck disable=SC2046
  cmake --build "$build" -j "$jobs" --target $(targets_of "${labels[@]}")
  local built=$SECONDS
  ctest --test-dir "$build" -L "$(label_regex "${labels[@]}")" -E "$excluded" -j "$jobs" --output-on-failure \
    --no-tests=error
  echo "sanitize $kind: clean (build $((built - started)) s, tests $((SECONDS - built)) s)"
}

case "$which" in
  address) run_one address "$asan_build" "${address_labels[@]}" ;;
  thread) run_one thread "$tsan_build" "${thread_labels[@]}" ;;
  all)
    run_one address "$asan_build" "${address_labels[@]}"
    run_one thread "$tsan_build" "${thread_labels[@]}"
    ;;
  *) echo "usage: $0 [address|thread|all]" >&2; exit 2 ;;
esac

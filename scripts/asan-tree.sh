# Sourced by fuzz.sh and sanitize.sh: the one AddressSanitizer with
# UndefinedBehaviorSanitizer build tree that both the fuzz targets and the
# sanitizer run of the tests use, so that the libraries are compiled once.
# -O1 with line tables, as fuzzing builds usually are: reports keep their
# file and line, and the build takes a good part less time than -O2 -g.
# Extra cmake arguments come from CMAKE_FLAGS.
configure_asan_tree() {
  local root=$1 build=$2
  # shellcheck disable=SC2086
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DMORAVINE_FUZZ=ON \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    ${CMAKE_FLAGS:-} >/dev/null
}

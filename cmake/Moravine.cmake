# Helpers that keep each module's CMakeLists.txt to a few lines.

set(MORAVINE_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# moravine_module(NAME <name> [DEPS <targets...>] [PKG <pkg-config modules...>])
# Builds every .cpp under src/<name>/ into the static library moravine_<name>
# (an interface library when the folder holds headers only). Test support
# (files named fake_*, and everything under a testing/ folder) goes into
# moravine_<name>_testing instead, which only tests and benchmarks link, so
# that the program never carries a fake.
function(moravine_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;PKG" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(sources)
  set(testing_sources)
  foreach(source IN LISTS all_sources)
    if(source MATCHES "(^|/)testing/" OR source MATCHES "(^|/)fake_[^/]*$")
      list(APPEND testing_sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    else()
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
  endforeach()
  set(target moravine_${M_NAME})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${target} PRIVATE ${MORAVINE_WARNINGS})
    target_link_libraries(${target} PUBLIC ${M_DEPS})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${M_DEPS})
    set(scope INTERFACE)
  endif()
  if(M_PKG)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(${target}_pkg REQUIRED IMPORTED_TARGET ${M_PKG})
    target_link_libraries(${target} ${scope} PkgConfig::${target}_pkg)
  endif()
  if(testing_sources)
    add_library(${target}_testing STATIC ${testing_sources})
    target_compile_options(${target}_testing PRIVATE ${MORAVINE_WARNINGS})
    target_link_libraries(${target}_testing PUBLIC ${target})
  endif()
endfunction()

# moravine_tests(NAME <name> [DEPS <targets...>])
# Builds every .cpp under tests/<name>/ into test_<name> and registers each
# GoogleTest case with CTest. MORAVINE_TEST_DIR points at the test folder so
# fixtures can be read from there.
function(moravine_tests)
  cmake_parse_arguments(T "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${T_NAME})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${MORAVINE_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    MORAVINE_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    MORAVINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    MORAVINE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ${T_NAME})
endfunction()

# moravine_bench(NAME <name> DEPS <targets...>)
# One Google Benchmark program per file bench/<name>_bench.cpp; CTest runs it
# once briefly so that CI proves it still builds and runs.
function(moravine_bench)
  cmake_parse_arguments(B "" "NAME" "DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  set(target ${B_NAME}_bench)
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${B_NAME}_bench.cpp)
  target_compile_options(${target} PRIVATE ${MORAVINE_WARNINGS})
  target_compile_definitions(${target} PRIVATE MORAVINE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${B_DEPS} benchmark::benchmark)
  add_test(NAME bench.${B_NAME}.smoke COMMAND ${target} --benchmark_min_time=0.001)
  set_tests_properties(bench.${B_NAME}.smoke PROPERTIES LABELS bench TIMEOUT 300)
endfunction()

# moravine_fuzz(NAME <name> DEPS <targets...>)
# A libFuzzer target fuzz/<name>_fuzz.cpp with an optional seed corpus in
# fuzz/corpus/<name>/.
# With MORAVINE_FUZZ the target is a libFuzzer program; otherwise it is
# linked with a replay main and its seed corpus runs as a test, so ordinary
# builds keep the targets compiling.
function(moravine_fuzz)
  cmake_parse_arguments(F "" "NAME" "DEPS" ${ARGN})
  set(target ${F_NAME}_fuzz)
  if(MORAVINE_FUZZ)
    add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${F_NAME}_fuzz.cpp)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${F_NAME}_fuzz.cpp ${CMAKE_CURRENT_SOURCE_DIR}/replay_main.cpp)
    set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${F_NAME})
    add_test(NAME fuzz_replay.${F_NAME} COMMAND ${target} ${corpus})
    set_tests_properties(fuzz_replay.${F_NAME} PROPERTIES LABELS fuzz)
  endif()
  target_link_libraries(${target} PRIVATE ${F_DEPS})
  set_property(GLOBAL APPEND PROPERTY MORAVINE_FUZZ_TARGETS ${target})
endfunction()

# The start of a command that runs under its own Xvfb. xvfb-run finds a free
# display number by looking before it starts the server, so tests started
# at the same moment could take the same one; each test searches from a
# number of its own.
function(moravine_xvfb out screen)
  get_property(next GLOBAL PROPERTY MORAVINE_XVFB_NEXT)
  if(NOT next)
    set(next 110)
  endif()
  math(EXPR following "${next} + 10")
  set_property(GLOBAL PROPERTY MORAVINE_XVFB_NEXT ${following})
  # -noreset: by default the server starts over whenever its last client
  # leaves, and a test that connects at that moment is turned away.
  set(${out} xvfb-run -a -n ${next} -s "-noreset -screen 0 ${screen}" PARENT_SCOPE)
endfunction()

# Shared build settings and helpers for every folder of the project.

# Every deliverable lands in one program folder.
set(ZEP_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(ZEP_INTERNE_DIR ${ZEP_BIN_DIR}/interne)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${ZEP_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${ZEP_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
# Tests and benchmarks stay out of the program folder.
set(ZEP_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests)
set(ZEP_BENCH_BIN_DIR ${CMAKE_BINARY_DIR}/bench)
set(ZEP_FUZZ_BIN_DIR ${CMAKE_BINARY_DIR}/fuzz)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(ZEP_SANITIZE OR ZEP_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZEP_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(ZEP_TESTS AND NOT ZEP_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZEP_BENCH AND NOT ZEP_FUZZ)
  find_package(benchmark REQUIRED)
endif()

# zep_add_test(<name> SOURCES ... LIBS ... [ENV ...] [LABELS ...] [LOCK resource] [TIMEOUT s])
# A GoogleTest executable whose cases are registered with CTest. LOCK keeps cases that
# share something (the test X display, an office) from running at the same time.
function(zep_add_test name)
  if(NOT ZEP_TESTS OR ZEP_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT;LOCK" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEP_TEST_BIN_DIR})
  target_compile_definitions(${name} PRIVATE
    ZEP_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZEP_BIN_DIR="${ZEP_BIN_DIR}"
    ZEP_SHARED_DIR="${CMAKE_SOURCE_DIR}/../shared")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_ENV)
    list(APPEND props ENVIRONMENT "${ARG_ENV}")
  endif()
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# zep_add_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program in build/bench.
function(zep_add_bench name)
  if(NOT ZEP_BENCH OR ZEP_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEP_BENCH_BIN_DIR})
endfunction()

# zep_add_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target, built only with ZEP_FUZZ,
# that CTest runs for a short bounded time.
set(ZEP_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(zep_add_fuzzer name)
  if(NOT ZEP_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZEP_FUZZ_BIN_DIR})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${ZEP_FUZZ_SECONDS} -rss_limit_mb=4096)
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()


# Shared build rules: warnings, sanitizers, test/bench/fuzz helpers.

if(KORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

if(KORVEL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KORVEL_FUZZ needs clang (libFuzzer)")
endif()
if(KORVEL_FUZZ)
  # Instrument everything the fuzzers link; the fuzzer main comes with the fuzz targets only.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(korvel_fuzzers)
endif()

# The gateway, its tests and peers need Qt: a missing package fails the configure step
# instead of silently dropping targets.
find_package(Qt6 REQUIRED COMPONENTS Core Network SerialPort Widgets Test)

# Warnings are errors in CI and in ./test.sh; ./run.sh builds without -Werror so a newer
# compiler's new warning does not stop a user from running the gateway.
option(KORVEL_WERROR "Treat compiler warnings in our own code as errors" ON)
function(korvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KORVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

set(KORVEL_TEST_ENV
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "QOVTRACE=0"
    "QOVBROADCAST=127.0.0.1")   # protocol library discovery stays on loopback in tests

# korvel_add_gtest(name SOURCES a.cpp ... LIBS lib ... [QT_MAIN core|widgets|catching]
#                  [INTEGRATION] [TIMEOUT s] [LABELS l ...])
# One test executable per area. QT_MAIN runs GoogleTest inside a Qt application
# (tests/support/QtTestMain.cpp); OWN_MAIN when the sources bring a main; else GoogleTest's.
# Labels: "unit" for in-process tests without sockets or child processes (ctest -L unit runs
# in seconds), "integration" (INTEGRATION) for tests that open sockets, pseudo-terminals or
# start processes. tests/support/ is on every test's include path.
function(korvel_add_gtest name)
  if(NOT KORVEL_BUILD_TESTS OR KORVEL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "OWN_MAIN;INTEGRATION" "TIMEOUT;QT_MAIN" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${T_SOURCES})
  korvel_warnings(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(T_QT_MAIN)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    if(T_QT_MAIN STREQUAL "widgets")
      target_compile_definitions(${name} PRIVATE KORVEL_TEST_WIDGETS)
      target_link_libraries(${name} PRIVATE Qt6::Widgets)
    elseif(T_QT_MAIN STREQUAL "catching")
      target_compile_definitions(${name} PRIVATE KORVEL_TEST_CATCHING)
      target_link_libraries(${name} PRIVATE korvel_shell)
    elseif(NOT T_QT_MAIN STREQUAL "core")
      message(FATAL_ERROR "korvel_add_gtest(${name}): QT_MAIN must be core, widgets or catching")
    endif()
    target_link_libraries(${name} PRIVATE Qt6::Core)
    set(T_OWN_MAIN ON)
  endif()
  if(T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  target_compile_definitions(${name} PRIVATE
      KORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KORVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(T_INTEGRATION OR "integration" IN_LIST T_LABELS)
    list(REMOVE_ITEM T_LABELS integration)
    set(labels integration ${T_LABELS})
  else()
    set(labels unit ${T_LABELS})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${KORVEL_TEST_ENV}"
                       LABELS "${labels}")
endfunction()

# korvel_add_fuzzer(name SOURCE f.cpp LIBS lib ... [CORPUS dir])
# The source defines LLVMFuzzerTestOneInput. With KORVEL_FUZZ it becomes a libFuzzer binary
# run briefly by ctest (label "fuzz"); otherwise it is linked with a replay main that feeds the
# corpus and pseudo-random inputs, so every normal and sanitizer run exercises the target too.
set(KORVEL_FUZZ_SECONDS 20 CACHE STRING "Seconds per libFuzzer smoke run")
function(korvel_add_fuzzer name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  if(KORVEL_FUZZ)
    add_executable(${name} ${F_SOURCE})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(korvel_fuzzers ${name})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
    set(seed_args)
    if(F_CORPUS)
      list(APPEND seed_args ${F_CORPUS})
    endif()
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -E env ${KORVEL_TEST_ENV}
                     sh -c "mkdir -p '${work}' && exec \"$0\" -max_total_time=${KORVEL_FUZZ_SECONDS} -rss_limit_mb=1024 -timeout=10 '${work}' $*"
                     $<TARGET_FILE:${name}> ${seed_args})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  elseif(KORVEL_BUILD_TESTS)
    add_executable(${name} ${F_SOURCE} ${CMAKE_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    add_test(NAME ${name} COMMAND ${name} ${F_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS "unit;fuzz-replay" TIMEOUT 300
                         ENVIRONMENT "${KORVEL_TEST_ENV}")
  endif()
endfunction()

# korvel_add_benchmark(name SOURCES a.cpp ... LIBS lib ...)
function(korvel_add_benchmark name)
  if(NOT KORVEL_BUILD_BENCH OR KORVEL_FUZZ OR KORVEL_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  korvel_warnings(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

# Adds every immediate subfolder of the current source dir that has a CMakeLists.txt.
function(korvel_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT entries)
  foreach(e ${entries})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${e} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${e}/CMakeLists.txt)
      add_subdirectory(${e})
    endif()
  endforeach()
endfunction()

# One place that says how a module library, a test executable, a benchmark or a fuzz target is
# declared, so that flags, sanitizers and precompiled headers stay the same everywhere.

set(VELMORA_WARNINGS -Wall -Wextra -Wpedantic -Werror)
# GCC 12 reports std::string and memcpy bounds it cannot prove at -O3 (inlined library code, no
# fault of ours); keep them visible but not fatal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND VELMORA_WARNINGS -Wno-error=array-bounds -Wno-error=stringop-overflow
       -Wno-error=restrict)
  # Likewise "may be used uninitialized" inside std::optional moves that the optimiser inlines:
  # into std::rotate at -O3, and across a unity batch's units in the sanitizer build at -O1.
  list(APPEND VELMORA_WARNINGS -Wno-error=maybe-uninitialized)
endif()

# Unity builds: a target's sources compile in batches, one compiler run per batch, so that the Qt,
# JSON and standard headers are parsed, and the templates and inline functions they bring are
# instantiated and optimised, once per batch instead of once per file. A batch is small enough that
# touching one file rebuilds within a minute. Sources of one target therefore share one translation
# unit with their neighbours: names at file scope (anonymous namespaces, statics, using-directives)
# must not clash within a target. VELMORA_UNITY=OFF builds every source alone (a check that each
# file includes what it uses).
option(VELMORA_UNITY "Compile the sources of each library and test executable in batches" ON)
function(velmora_unity target batch)
  if(VELMORA_UNITY AND batch GREATER 1)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    # GCC takes every source after a batch's first for a header and reports each class that
    # holds a file-local type (a coroutine frame, a lambda) as if a header declared it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# mold links the test executables, tools and benchmarks (hundreds of megabytes of objects in the
# sanitizer build) in a fraction of GNU ld's time.
find_program(VELMORA_MOLD mold)
if(VELMORA_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

function(velmora_target_options target)
  target_compile_options(${target} PRIVATE ${VELMORA_WARNINGS} -ffp-contract=off)
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(VELMORA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                           -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(VELMORA_FUZZ)
    # clang 14's function check fails to assemble the text switcher's coroutines ("Cannot
    # represent a difference across sections"); the other checks stay on.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize=function -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# velmora_add_library(NAME DIRS dir... [EXCLUDE dir...] [DEPS target...] [PCH header...]
#                     [UNITY batch])
# Declares the static library velmora_NAME from every source below DIRS (relative to src/),
# compiled in unity batches of UNITY sources (without it, each source alone).
function(velmora_add_library name)
  cmake_parse_arguments(ARG "" "UNITY" "DIRS;EXCLUDE;DEPS;PCH" ${ARGN})
  if(NOT DEFINED ARG_UNITY)
    set(ARG_UNITY 1)
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${dir}/")
  endforeach()
  add_library(velmora_${name} STATIC ${sources})
  target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(velmora_${name} PUBLIC ${ARG_DEPS})
  if(ARG_PCH)
    target_precompile_headers(velmora_${name} PRIVATE ${ARG_PCH})
  endif()
  velmora_target_options(velmora_${name})
  velmora_unity(velmora_${name} ${ARG_UNITY})
endfunction()

# A test executable's unity batch holds more sources than a library's (its units share the test
# headers and are not optimised, so a wider batch parses and instantiates them fewer times, and
# touching a widget rebuilds a library batch, not a test's). Such a batch can take 4 GB to
# compile; the pool keeps as many of them at once as the memory holds while the other steps use
# every core.
set(VELMORA_TEST_UNITY 16)
cmake_host_system_information(RESULT velmora_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR velmora_heavy_jobs "${velmora_memory_mib} / 4608")
if(velmora_heavy_jobs LESS 1)
  set(velmora_heavy_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS velmora_heavy=${velmora_heavy_jobs})

# Flags of a test executable's own sources.
function(velmora_test_options target)
  velmora_target_options(${target})
  # A test's own code runs a few times per run, while the libraries under test keep the
  # optimisation users run (-O3 in release, -O1 under the sanitizers). Unoptimised, the test
  # batches compile in a fifth less time than at -O1 (half as much under the sanitizers).
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# velmora_pch_stub(NAME HEADERS header... LIBS target...): a precompiled header that a family of
# programs shares (REUSE_FROM NAME), where building a header set per program costs more than
# loading headers some of them do not use. GCC takes a precompiled header only under the flags
# and macros it was built with, so it is built by a stub program with the family's flags over
# LIBS, libraries that every program of the family links (their macros are then everybody's); a
# macro of its own or a flag that differs fails the build through -Winvalid-pch. The caller adds
# the family's own options.
function(velmora_pch_stub name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  set(stub ${CMAKE_BINARY_DIR}/${name}_main.cpp)
  file(WRITE ${stub} "int main() { return 0; }\n")
  add_executable(${name} ${stub})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  velmora_target_options(${name})
endfunction()

# The test executables' shared precompiled header.
function(velmora_test_pch_target)
  if(NOT TARGET velmora_test_pch)
    velmora_pch_stub(velmora_test_pch
      LIBS Qt6::Core Qt6::Gui nlohmann_json::nlohmann_json GTest::gtest
      HEADERS <QString> <QImage> <QPainter> <nlohmann/json.hpp> <gtest/gtest.h>)
    velmora_test_options(velmora_test_pch)
  endif()
endfunction()

# velmora_add_test(NAME DIRS dir... [DEPS target...] [PCH header...] [WIDGETS] [UNITY batch]
#                  [SHARDS n])
# One test executable NAME_tests per module, from every source below DIRS (relative to tests/),
# compiled in unity batches of UNITY sources (without it, each source alone). Without PCH it
# shares the test executables' precompiled header (velmora_test_pch). With SHARDS, ctest runs it
# as n entries NAME_tests_0 ... side by side, each a share of its tests. The entries' names are
# left in NAME_test_entries.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "WIDGETS" "UNITY;SHARDS" "DIRS;DEPS;PCH" ${ARGN})
  if(NOT DEFINED ARG_UNITY)
    set(ARG_UNITY 1)
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/tests/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${name}_tests ${sources})
  set_property(GLOBAL APPEND PROPERTY VELMORA_TEST_SOURCES ${sources})
  if(ARG_WIDGETS)
    target_link_libraries(${name}_tests PRIVATE velmora_test_main_widgets)
  else()
    target_link_libraries(${name}_tests PRIVATE velmora_test_main)
  endif()
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_PCH)
    target_precompile_headers(${name}_tests PRIVATE ${ARG_PCH})
  else()
    velmora_test_pch_target()
    target_precompile_headers(${name}_tests REUSE_FROM velmora_test_pch)
  endif()
  velmora_test_options(${name}_tests)
  velmora_unity(${name}_tests ${ARG_UNITY})
  if(ARG_UNITY GREATER 8)
    set_target_properties(${name}_tests PROPERTIES JOB_POOL_COMPILE velmora_heavy)
  endif()
  set(environment
    "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  if(DEFINED ARG_SHARDS)
    set(entries)
    math(EXPR last_shard "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last_shard})
      add_test(NAME ${name}_tests_${shard} COMMAND ${name}_tests)
      set_tests_properties(${name}_tests_${shard} PROPERTIES ENVIRONMENT
        "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}" TIMEOUT 1200)
      list(APPEND entries ${name}_tests_${shard})
    endforeach()
  else()
    add_test(NAME ${name}_tests COMMAND ${name}_tests)
    set_tests_properties(${name}_tests PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 1200)
    set(entries ${name}_tests)
  endif()
  set(${name}_test_entries ${entries} PARENT_SCOPE)
endfunction()

# velmora_add_bench(NAME SOURCES file... [DEPS target...])
# A benchmark program; the programs share one precompiled header.
function(velmora_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TARGET velmora_bench_pch)
    # Not every benchmark links Qt Gui (the stand-in's does not): Qt Core's headers only.
    velmora_pch_stub(velmora_bench_pch LIBS Qt6::Core nlohmann_json::nlohmann_json
      HEADERS <QString> <QObject> <nlohmann/json.hpp> <functional> <memory> <vector> <chrono>)
  endif()
  add_executable(bench_${name} ${ARG_SOURCES})
  set_target_properties(bench_${name} PROPERTIES OUTPUT_NAME ${name})
  # Most programs declare no QObject of their own: without moc they skip a generated unit that
  # would compile to nothing (a program that gains one is scanned again when CMake reruns).
  set(needs_moc OFF)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(READ ${path} text)
    if(text MATCHES "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      set(needs_moc ON)
    endif()
  endforeach()
  set_target_properties(bench_${name} PROPERTIES AUTOMOC ${needs_moc})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS})
  target_precompile_headers(bench_${name} REUSE_FROM velmora_bench_pch)
  velmora_target_options(bench_${name})
endfunction()

# velmora_add_fuzzer(NAME SOURCES file... [DEPS target...]); built only with VELMORA_FUZZ.
function(velmora_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  velmora_target_options(fuzz_${name})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# How the build compiles and links: the quick build everyone gets, and a developer's build.
#
# Everyone: ccache keys that do not depend on the checkout folder, and lld when it is there.
# The quick build (the default; scripts/run.sh uses it, compiled by clang when installed:
# scripts/build-settings.sh; scripts/test.sh its GCC warnings, compiled by GCC): no
# debug information anywhere, the libraries and the program at their usual -O2, test and benchmark
# code at -O0, and each test program compiled as a unity build (KORVAN_UNITY_BATCH files per
# unit; 0, the default, puts a whole test directory into one). Tests and benchmarks are more
# than half of all compiling, and most of a test file's time goes to the headers it shares with
# its neighbours; their own code needs no optimisation to check the optimised libraries they
# link. A unity unit lets a file use what a neighbour included; the developer's build, which
# compiles each test file on its own, fails on such a file, and so does the quick build with
# KORVAN_ALONE=ON (korvan_alone: each test file once more on its own, syntax only; off by default,
# since it took about half of the quick build's compiling). Each library compiles as one unity unit too
# (KORVAN_LIBRARY_UNITY_BATCH): at -O2 most of a library file's time goes to the inline
# functions and templates of the headers it shares with its neighbours. In a clang build the
# libraries' units share one precompiled header and the test programs' units another (KORVAN_PCH).
# With clang installed, clang compiles the benchmarks, with precompiled headers (bench/CMakeLists.txt).
# KORVAN_DEVELOPER=ON (scripts/build.sh with KORVAN_DEV=1): debug information everywhere, test
# code at -O2, one unit per test file and per library file, so a library file that does not
# include what it uses fails there.

option(KORVAN_DEVELOPER "A developer's build: debug information, test code optimised, one unit per test file" OFF)
set(KORVAN_UNITY_BATCH 0 CACHE STRING "Test files per unity unit in the quick build (0: a whole directory)")
option(KORVAN_LLD "Link with lld when the compiler can use it" ON)

# ccache rewrites absolute paths under the source root to relative ones and leaves the
# working directory out of the key, so two checkouts (worktrees, the CI clone) share hits.
find_program(CCACHE_PROGRAM ccache)
set(korvan_launcher_env)
# GCC's collected heap takes its pages straight from mmap, a megabyte or more at a time;
# cmake/gcc-huge-pages.c, preloaded, has them faulted in as huge pages (made here, at configure
# time, for the GCC check of a clang build and for GCC's quick build). GCC's output is the same.
find_program(KORVAN_GXX NAMES g++ g++-14 g++-13 g++-12)
set(korvan_gcc_preload ${CMAKE_BINARY_DIR}/gcc-huge-pages.so)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gcc-huge-pages.c)
if(KORVAN_GXX OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -O2 -shared -fPIC ${CMAKE_CURRENT_LIST_DIR}/gcc-huge-pages.c
    -o ${korvan_gcc_preload} -ldl RESULT_VARIABLE korvan_preload_result)
  if(NOT korvan_preload_result EQUAL 0)
    set(korvan_gcc_preload "")
  endif()
else()
  set(korvan_gcc_preload "")
endif()
# The quick build with GCC (scripts/test.sh's GCC build, a quick build asked for with CC=gcc): GCC runs with that
# preload and its collector waiting until its heap passes 1 GB (a unit takes up to 1.6 GB), as
# in the GCC check: a library's unit a tenth less CPU time, the same objects.
if(NOT KORVAN_DEVELOPER AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
  if(korvan_gcc_preload)
    set(korvan_launcher_env LD_PRELOAD=${korvan_gcc_preload})
  endif()
endif()
# KORVAN_GCC_WARNINGS=ON (scripts/test.sh's GCC build, build-gcc/): a GCC build kept for its
# warnings. GCC runs all of -O2's optimisation of the program's tree form, where its warnings
# come from (inlining, value ranges, the uninitialized, bounds and freed-memory checks), and
# leaves out the code-generation passes after it that give no warning (scheduling, global
# common subexpressions, peephole...): the same warnings, less CPU time; its code runs a little
# slower (the package check only links it). Jump threading and sibling calls stay: they work on
# the tree form too, and without them GCC warned of values maybe uninitialized that are not.
option(KORVAN_GCC_WARNINGS "A GCC build kept for its warnings: the late code-generation passes off" OFF)
if(KORVAN_GCC_WARNINGS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-schedule-insns2 -fno-gcse -fno-peephole2 -fno-reorder-blocks
    -fno-rerun-cse-after-loop -fno-cse-follow-jumps -fno-caller-saves -fno-crossjumping
    -fira-region=one -fno-if-conversion -fno-if-conversion2 -fno-split-wide-types -fno-ree)
endif()
if(CCACHE_PROGRAM)
  # A shared precompiled header (KORVAN_PCH, below) is not made through ccache; a unit that uses
  # one is cached by the header's content.
  set(korvan_pch_launcher ${CMAKE_COMMAND} -E env ${korvan_launcher_env})
  set(korvan_launcher ${CMAKE_COMMAND} -E env ${korvan_launcher_env} CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${korvan_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${korvan_launcher})
elseif(korvan_launcher_env)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${korvan_launcher_env})
endif()

# lld links the large test programs several times faster than the default linker.
if(KORVAN_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KORVAN_HAS_LLD)
  if(KORVAN_HAS_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(NOT KORVAN_DEVELOPER)
  add_compile_options(-g0)   # after the build type's -g, so it wins
endif()

# korvan_test_code(): called at the top of tests/ and bench/; their code compiles at -O0 in the
# quick build (after the build type's -O2, so it wins). The libraries they link keep their flags.
macro(korvan_test_code)
  if(NOT KORVAN_DEVELOPER)
    add_compile_options(-O0)
  endif()
endmacro()

# korvan_unity(target batch): compiles a target's files as a unity build in the quick build,
# `batch` files per unit (0: all of them in one).
# Test programs (KORVAN_UNITY_BATCH): the files of one test directory therefore keep their
# file-local names apart (shared helpers in the directory's support header, distinct names
# otherwise); the quick build checks it.
# Libraries (KORVAN_LIBRARY_UNITY_BATCH; 0, the default, puts a whole library into one unit): the
# headers their files share are parsed, and the inline functions and templates they use are
# optimised, once a unit rather than once a file, and at -O2 the latter is most of it (gridviews:
# 74 CPU-seconds in three units of 8 files, 50 in one). The files of one library therefore keep
# their file-local names apart too. A unity unit can hide a missing include in one of its files;
# the developer's build compiles each library unit on its own, so it finds one.
set(KORVAN_LIBRARY_UNITY_BATCH 0 CACHE STRING "Library units per unity unit in the quick build (0: a whole library)")
function(korvan_unity TARGET BATCH)
  if(NOT KORVAN_DEVELOPER)
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${BATCH})
    # GCC takes each file included into the unity unit for a header and warns that a class
    # has a member of a type in the file's anonymous namespace (a test's fixture, a unit's
    # helper), which is what the file wants.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# Shared precompiled headers (KORVAN_PCH, on by default; clang builds other than the developer's):
# one for the libraries, one for the test programs, each made once in a target of its own (a
# host: one empty file) and used by every unit of the same flags (korvan_library, korvan_test),
# so the headers most units include (the platform's, the foundation's, the data controller's and
# the editors', the test framework's and the test helpers') are read once a build rather than once
# a unit, and the templates they instantiate themselves are instantiated there. A unit that
# includes fewer still gets them all (clang loads what it uses); its own code compiles the same.
# A header there can supply what a file forgot to include: the developer's build compiles every
# file on its own without them and fails there. The units at -O1 (KORVAN_O1_LIBRARIES) and the
# test helpers, whose flags differ, read their headers as before.
# ccache caches a unit that uses one, keyed by the header's content (CCACHE_SLOPPINESS, above), so a
# rebuild in the same build directory finds it; the header itself holds the paths of its checkout
# and is made anew in each build directory (not through ccache), so another checkout's build
# compiles those units again once. -DKORVAN_PCH=OFF keeps every hit across checkouts.
# CMake's header for clang begins with a pragma that takes every header it includes for a system
# header, where clang gives no warning: left out, so the headers warn as when a unit includes them.
set(CMAKE_PCH_PROLOGUE "")
option(KORVAN_PCH "Clang builds other than the developer's: shared precompiled headers for the libraries and the tests" ON)
set(korvan_use_pch OFF)
if(KORVAN_PCH AND NOT KORVAN_DEVELOPER AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(korvan_use_pch ON)
endif()
# korvan_pch_host(NAME HEADERS headers... LIBS targets...): the host NAME makes the precompiled header
# of HEADERS ("dir/x.h" from the top of the tree, or <x.h>), with the include directories and
# definitions of LIBS; korvan_pch_use(target NAME) has a target use it.
function(korvan_pch_host NAME)
  cmake_parse_arguments(K "" "" "HEADERS;LIBS" ${ARGN})
  set(empty ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "// the host of a shared precompiled header (cmake/BuildSpeed.cmake)\n")
  endif()
  add_library(${NAME} OBJECT ${empty})
  target_include_directories(${NAME} PRIVATE ${KORVAN_ROOT} ${KORVAN_ROOT}/platform)
  target_link_libraries(${NAME} PRIVATE ${K_LIBS})
  # CMake gives the header it generates the time of the first header it includes, so that a new
  # configure alone makes nothing anew: that first one is this list, rewritten when it changes.
  set(list_header ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.h)
  string(REPLACE ";" "\n// " text "${K_HEADERS}")
  file(CONFIGURE OUTPUT ${list_header} CONTENT "// The headers of ${NAME} (cmake/BuildSpeed.cmake):\n// ${text}\n")
  set(headers ${list_header})
  foreach(h ${K_HEADERS})
    if(h MATCHES "^<")
      list(APPEND headers ${h})
    else()
      list(APPEND headers ${KORVAN_ROOT}/${h})
    endif()
  endforeach()
  target_precompile_headers(${NAME} PRIVATE ${headers})
  # No timestamp in the header, so that ccache can key the units that use it by its content.
  target_compile_options(${NAME} PRIVATE -Xclang -fno-pch-timestamp)
  if(CCACHE_PROGRAM)
    set_target_properties(${NAME} PROPERTIES CXX_COMPILER_LAUNCHER "${korvan_pch_launcher}")
  endif()
endfunction()
function(korvan_pch_use USER HOST)
  if(korvan_use_pch AND TARGET ${HOST} AND NOT USER IN_LIST KORVAN_O1_LIBRARIES)
    target_precompile_headers(${USER} REUSE_FROM ${HOST})
  endif()
endfunction()

# korvan_alone(target SOURCES files... DEPS libraries... [PCH headers...]): in the quick build with
# KORVAN_ALONE, compiles each file of a unity-built test program once more on its own, syntax only
# (cmake/syntax-only.sh), with the program's flags, so that a file that compiles only beside its
# unity neighbours fails the build. The build tool runs a file's check again only when the file or
# a header it includes changes.
# The checks share one precompiled header: the test framework's and the PCH headers (those most
# files of the directory include). A file uses it only when its own includes reach each of those
# headers (the launcher looks); the test framework's header and the standard headers it brings
# it gets in any case, so the check cannot see a file that forgets one of them.
# In a GCC build with clang installed (KORVAN_ALONE_CLANG), clang runs the checks: its
# precompiled header keeps the template instantiations of its headers, which GCC makes again in
# every file, and that is most of a check's time. Both compilers build the tree without a warning.
option(KORVAN_ALONE "In the quick build, also check each test file on its own (korvan_alone)" OFF)
option(KORVAN_ALONE_CLANG "In a GCC build, check test files alone with clang when it is installed" ON)
find_program(KORVAN_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
option(KORVAN_BENCH_CLANG "In a GCC quick build, compile the benchmarks with clang when it is installed" ON)
function(korvan_alone TARGET)
  cmake_parse_arguments(K "" "" "SOURCES;DEPS;PCH" ${ARGN})
  if(NOT KORVAN_DEVELOPER AND KORVAN_ALONE)
    add_library(${TARGET}_alone OBJECT ${K_SOURCES})
    target_link_libraries(${TARGET}_alone PRIVATE ${K_DEPS})
    set(launcher ${KORVAN_ROOT}/cmake/syntax-only.sh)
    if(KORVAN_ALONE_CLANG AND KORVAN_CLANGXX AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      list(APPEND launcher --compiler=${KORVAN_CLANGXX})
    endif()
    set_target_properties(${TARGET}_alone PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    set(pch)
    foreach(h ${K_PCH})
      list(APPEND pch ${KORVAN_ROOT}/${h})
    endforeach()
    target_precompile_headers(${TARGET}_alone PRIVATE <gtest/gtest.h> ${pch})
  endif()
endfunction()

# korvan_gcc_check(target [EACH_FILE] SOURCES files... DEPS libraries...): in GCC's build kept for
# its warnings (KORVAN_GCC_WARNINGS: scripts/gcc-check.sh, which CI runs after scripts/test.sh),
# compiles the files of a test program or a test helper library once more, syntax only, as one
# unity unit of the directory (EACH_FILE: one file at a time, for a target that compiles so), with
# the target's definitions (cmake/syntax-only.sh), so that a warning only GCC gives (a dangling
# else after a test macro, its own shadowing and class-memory checks) fails CI as clang's fails
# the checked build. The build tool checks a directory again only when one of its files or a
# header they include changes. The target korvan_gcc_checks builds them all.
# GCC runs with cmake/gcc-huge-pages.c preloaded (made at configure time, above): its collected
# heap then faults in huge pages, not 4 KB ones (a unit took a third less CPU time); what GCC
# reports is the same.
if(KORVAN_GCC_WARNINGS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_custom_target(korvan_gcc_checks)
endif()
function(korvan_gcc_check TARGET)
  cmake_parse_arguments(K "EACH_FILE" "" "SOURCES;DEPS" ${ARGN})
  if(TARGET korvan_gcc_checks)
    set(launcher ${KORVAN_ROOT}/cmake/syntax-only.sh)
    if(korvan_gcc_preload)
      list(APPEND launcher --preload=${korvan_gcc_preload})
    endif()
    add_library(${TARGET}_gcc OBJECT ${K_SOURCES})
    target_link_libraries(${TARGET}_gcc PRIVATE ${K_DEPS})
    target_compile_definitions(${TARGET}_gcc PRIVATE $<TARGET_PROPERTY:${TARGET},COMPILE_DEFINITIONS>)
    set(unity ON)
    if(K_EACH_FILE)
      set(unity OFF)
    endif()
    set_target_properties(${TARGET}_gcc PROPERTIES UNITY_BUILD ${unity} UNITY_BUILD_BATCH_SIZE 0
      CXX_COMPILER_LAUNCHER "${launcher}")
    # GCC takes each file of a unity unit for a header (korvan_unity).
    target_compile_options(${TARGET}_gcc PRIVATE -Wno-subobject-linkage)
    add_dependencies(korvan_gcc_checks ${TARGET}_gcc)
  endif()
endfunction()

# Sourced by the scripts that build: the build directory and its configuration, from the
# settings of scripts/build.sh (KORVAN_SANITIZE, KORVAN_DEV, KORVAN_BENCH, KORVAN_WERROR,
# KORVAN_GCC_WARNINGS, BUILD_DIR). Sets `build`, `dev`, `bench` and
# `options` (the arguments of the first configure).
dev=OFF
build=build
if [ "${KORVAN_DEV:-0}" = 1 ]; then
  dev=ON
  build=build-dev
fi
bench=${KORVAN_BENCH:-$dev}
if [ "${KORVAN_SANITIZE:-0}" = 1 ]; then
  build=$build-asan
  bench=${KORVAN_BENCH:-OFF}
  # Clang: GCC took several times as long for a sanitized unit. At -O0 a sanitized unit compiles
  # in about a third of its -O1 time, and the tests spend much of theirs in the drawing layers'
  # pixel loops, which -O1 runs several times faster. Undefined behaviour traps
  # (KORVAN_UBSAN_TRAP: about half the compile of the reporting checks). KORVAN_FUZZ_COVERAGE
  # would double the compile; the fuzz targets have their own build (scripts/fuzz.sh).
  options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O0 -DCMAKE_C_FLAGS_RELEASE=-O0
    -DCMAKE_C_COMPILER="${CC:-clang}" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DKORVAN_SANITIZE=ON
    -DKORVAN_UBSAN_TRAP=ON -DKORVAN_FUZZ_COVERAGE=OFF
    "-DKORVAN_O1_LIBRARIES=platform_gdi;platform_user;platform_backend")
else
  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  # The quick build compiles with clang when it is installed and no compiler is asked for: its
  # library units at -O2 take about a quarter less CPU time than GCC's. A developer's build keeps
  # the default compiler, the benchmarks' figures are its.
  if [ "$dev" = OFF ] && [ -z "${CC:-}${CXX:-}" ] && command -v clang++ >/dev/null && command -v clang >/dev/null; then
    options+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  fi
fi
# KORVAN_WERROR=1 makes compiler warnings errors, KORVAN_WERROR=0 keeps them warnings; unset, a
# build directory keeps what it was configured with (at first: warnings). scripts/test.sh sets 1.
case ${KORVAN_WERROR:-} in
  1) options+=(-DKORVAN_WERROR=ON) ;;
  0) options+=(-DKORVAN_WERROR=OFF) ;;
esac
# KORVAN_GCC_WARNINGS=1: a GCC build kept for its warnings, which also checks the test files
# (scripts/gcc-check.sh's; cmake/BuildSpeed.cmake).
[ "${KORVAN_GCC_WARNINGS:-0}" != 1 ] || options+=(-DKORVAN_GCC_WARNINGS=ON)
build=${BUILD_DIR:-$build}


# sanitizer_environment: the run-time options of the sanitized programs. The first error ends
# the program (a trap of undefined behaviour with the stack where it was); the allocator keeps
# the pages of freed blocks rather than giving them back to the system every few seconds (each
# one given back is a fresh page when used again: the grid views' tests spent a quarter of their
# system time on it; what the sanitizer finds is the same); the leak checker runs, told about
# the system libraries' caches (scripts/lsan.supp) and about record buffers of the data
# storage, which are packed: a value's pointer (a memo's text, a display text) sits at a byte
# offset, where the leak checker looks for none unless told to. Options already in the
# environment win. With a sanitized test program as argument: where the system does not let the
# leak checker stop the program's threads (a container without ptrace), which that program
# shows, the leak checker stays off, and it says so.
sanitizer_environment() {
  export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:handle_sigill=1:allocator_release_to_os_interval_ms=-1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:use_unaligned=1}
  if [ -n "${1:-}" ] &&
     SDL_VIDEODRIVER=dummy "$1" --gtest_list_tests 2>&1 | grep -q "LeakSanitizer has encountered a fatal error"; then
    echo "the leak checker cannot run here: the sanitized programs run without it" >&2
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
  fi
}

# tools_in_huge_pages: the compilers, linkers and test tools started after it (clang, lld, GNU
# ld, Python, libclang) take their memory in huge pages where glibc's allocator serves it. A
# fresh page costs 12 to 35 us of CPU on the machines the builds run on, and a sanitized clang
# unit faults in tens of thousands (the rtl library's unit: 70,000 faults and 12.6
# CPU-seconds, with huge pages 12,000 and 9.0). GCC's heap and the sanitizers' allocator map
# their memory themselves and stay as they are; the program that scripts/run.sh starts is not
# started under it.
tools_in_huge_pages() {
  case ${GLIBC_TUNABLES:-} in
    *glibc.malloc.hugetlb=*) ;;
    "") export GLIBC_TUNABLES=glibc.malloc.hugetlb=1 ;;
    *) export GLIBC_TUNABLES=$GLIBC_TUNABLES:glibc.malloc.hugetlb=1 ;;
  esac
}

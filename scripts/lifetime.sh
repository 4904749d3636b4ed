#!/usr/bin/env bash
# What must never break: code under way never touches what a handler freed. Builds the lifetime
# tests (the object system's own, and each component's handler-frees and random call-sequence
# tests) with clang's AddressSanitizer and UndefinedBehaviorSanitizer in build-lifetime (at -O0,
# which compiles in a third of the time of -O1; no debug information, no benchmarks) and runs
# them: a use after free, a double free or a leak fails the run. Each test program of the list
# below is built as <program>_lifetime, from only the files of its directory that hold such tests
# (cmake/Korvan.cmake, korvan_test). scripts/test.sh, and so CI, runs it after the quick build's
# tests.
#   scripts/lifetime.sh             build and run
#   scripts/lifetime.sh programs    print the test programs (scripts/fuzz.sh sequence runs them)
# BUILD_DIR (default build-lifetime) and JOBS as for scripts/build.sh. LIFETIME_FULL_BUILD=dir: a
# build whose whole test programs (dir/tests/<program>) are built; each <program>_lifetime must
# then list the same lifetime tests as the whole program, or the run fails (scripts/test.sh sets
# it), so a lifetime test in a file the selection missed cannot go unrun.
set -euo pipefail
cd "$(dirname "$0")/.."
# The longest runs first, so that the last ones to start are short and the cores stay busy.
programs=(test_docking test_pivotgrid test_export test_pagecontrol test_editors test_editors_extra
  test_gridviews test_data test_db test_rtl)
if [ "${1:-}" = programs ]; then
  printf '%s\n' "${programs[@]}"
  exit 0
fi
# The tests: Lifetime.* (the rule itself), *HandlerFrees* (a handler frees what raised its event,
# its owner, the data or the form), *Sequence* (random call sequences whose handlers free and
# change things).
filter=${LIFETIME_FILTER:-'Lifetime.*:*HandlerFrees*:*Sequence*'}
scripts/deps.sh
build=${BUILD_DIR:-build-lifetime}
# No fuzzer coverage: it would double the compile, and no fuzz target is built here. The drawing
# layers at -O1 (KORVAN_O1_LIBRARIES): at -O0 most of the programs' time went to filling and
# copying pixels there.
o1="platform_gdi;platform_user;platform_backend"
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O0 \
    -DCMAKE_C_FLAGS_RELEASE=-O0 -DCMAKE_C_COMPILER="${CC:-clang}" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
    -DKORVAN_SANITIZE=ON -DKORVAN_BENCH=OFF -DKORVAN_FUZZ_COVERAGE=OFF "-DKORVAN_O1_LIBRARIES=$o1" >/dev/null
elif ! grep -qx "KORVAN_FUZZ_COVERAGE:BOOL=OFF" "$build/CMakeCache.txt" ||
     ! grep -qx "KORVAN_O1_LIBRARIES:STRING=$o1" "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -DKORVAN_FUZZ_COVERAGE=OFF "-DKORVAN_O1_LIBRARIES=$o1" >/dev/null
fi
targets=()
for p in "${programs[@]}"; do targets+=(--target "${p}_lifetime"); done
cmake --build "$build" -j "${JOBS:-$(nproc)}" "${targets[@]}"
if [ -n "${LIFETIME_FULL_BUILD:-}" ]; then
  # The names alone: a parameter's printed bytes may hold an address.
  names() { "$@" --gtest_list_tests --gtest_filter="$filter" | sed 's/  *# GetParam() = .*//'; }
  for p in "${programs[@]}"; do
    if ! diff <(names "$LIFETIME_FULL_BUILD/tests/$p") \
              <(SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 names "$build/tests/${p}_lifetime") >&2; then
      echo "lifetime: ${p}_lifetime lists other lifetime tests than $LIFETIME_FULL_BUILD/tests/$p (<: only there," \
        ">: only here); a test file the lifetime program leaves out holds one (cmake/Korvan.cmake)" >&2
      exit 1
    fi
  done
  # And no other test program holds a lifetime test: one that does belongs in the list above.
  for t in "$LIFETIME_FULL_BUILD"/tests/test_*; do
    [ -x "$t" ] && [ -f "$t" ] || continue
    p=$(basename "$t")
    [[ " ${programs[*]} " == *" $p "* ]] && continue
    if names env SDL_VIDEODRIVER=dummy "$t" | grep -q '^ '; then
      echo "lifetime: $p holds lifetime tests but is not among this script's programs" >&2
      exit 1
    fi
  done
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# Record buffers of the data storage are packed (scripts/sanitize.sh).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:use_unaligned=1}
export SDL_VIDEODRIVER=dummy
failed=()
cd "$build"
# The programs run side by side, JOBS at a time (a sanitized program at -O0 runs for minutes).
jobs_max=${JOBS:-$(nproc)}
for p in "${programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  rm -f "tests/$p.lifetime.rc"
  (log="tests/$p.lifetime.log"
   rc=0
   "tests/${p}_lifetime" --gtest_filter="$filter" --gtest_brief=1 >"$log" 2>&1 || rc=$?
   # Where the system does not let the leak checker stop the program's threads (a container
   # without ptrace), the program runs again without it, and says so.
   if [ $rc != 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log"; then
     echo "lifetime: $p: the leak checker cannot run here; run again without it" >"$log"
     rc=0
     ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" "tests/${p}_lifetime" --gtest_filter="$filter" --gtest_brief=1 >>"$log" 2>&1 || rc=$?
   fi
   echo $rc >"tests/$p.lifetime.rc") &
done
wait
for p in "${programs[@]}"; do
  log="tests/$p.lifetime.log"
  if [ "$(cat "tests/$p.lifetime.rc" 2>/dev/null)" = 0 ]; then
    if grep -q "the leak checker cannot run here" "$log"; then
      echo "lifetime: $p passed (without the leak checker, which cannot run here)"
    else
      echo "lifetime: $p passed"
    fi
  else
    cat "$log"
    echo "lifetime: $p FAILED (log: $build/$log)"
    failed+=("$p")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "lifetime: failed: ${failed[*]}"
  exit 1
fi

#!/usr/bin/env bash
# What must never break: code under way never touches what a handler freed. Builds the programs
# holding the lifetime tests (the object system's own, and each component's handler-frees and
# random call-sequence tests) in the sanitized build of scripts/test.sh (build-asan/: clang,
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs only those tests: a use after free, a
# double free or a leak fails the run. scripts/test.sh, and so CI, runs them with every other
# test of the same build; this is the shorter loop for a change about lifetime.
#   scripts/lifetime.sh             build and run
#   scripts/lifetime.sh programs    print the test programs (scripts/fuzz.sh sequence runs them)
# KORVAN_DEV, BUILD_DIR and JOBS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
# The longest runs first, so that the last ones to start are short and the cores stay busy.
programs=(test_docking test_pivotgrid test_export test_seams test_pagecontrol test_editors test_editors_extra
  test_gridviews test_vcl test_data test_db test_rtl)
if [ "${1:-}" = programs ]; then
  printf '%s\n' "${programs[@]}"
  exit 0
fi
# The tests: Lifetime.* (the rule itself), *HandlerFrees* (a handler frees what raised its event,
# its owner, the data or the form), *Sequence* (random call sequences whose handlers free and
# change things).
filter=${LIFETIME_FILTER:-'Lifetime.*:*HandlerFrees*:*Sequence*'}
scripts/deps.sh
export KORVAN_SANITIZE=1
scripts/build.sh "${programs[@]}"
source scripts/build-settings.sh
sanitizer_environment "$build/tests/test_rtl"
export SDL_VIDEODRIVER=dummy
failed=()
cd "$build"
# The programs run side by side, JOBS at a time.
jobs_max=${JOBS:-$(nproc)}
for p in "${programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  rm -f "tests/$p.lifetime.rc"
  (rc=0
   "tests/$p" --gtest_filter="$filter" --gtest_brief=1 >"tests/$p.lifetime.log" 2>&1 || rc=$?
   echo $rc >"tests/$p.lifetime.rc") &
done
wait
for p in "${programs[@]}"; do
  log="tests/$p.lifetime.log"
  if [ "$(cat "tests/$p.lifetime.rc" 2>/dev/null)" = 0 ]; then
    echo "lifetime: $p passed"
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

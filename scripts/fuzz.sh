#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (libFuzzer, in a clang sanitizer build with the fuzzer's
# coverage, build-fuzz/) and runs each for a bounded time on a copy of its seed corpus.
#   scripts/fuzz.sh                 every target, 60 seconds each
#   scripts/fuzz.sh csv 600         one target (one of the list below), 600 seconds
#   scripts/fuzz.sh all 300         every target, 300 seconds each (the sequence tests and the
#                                   random input too)
#   scripts/fuzz.sh sequence 300    the lifetime programs' sequence tests (tests named *Sequence*
#                                   in the programs `scripts/lifetime.sh programs` lists: the
#                                   data controller, the grid views, the pivot grid, docking, the
#                                   page control, the editors, the exports) with fresh seeds, 300
#                                   seconds each program
#   scripts/fuzz.sh input 300       the random real input on the program's windows (the desktop
#                                   check SdlAppRandomInput of test_app, on a virtual display of
#                                   its own) with fresh seeds, 300 seconds
#   scripts/fuzz.sh deps            installs what the targets need (clang and libFuzzer), once
# Findings (crash-*, leak-*, timeout-*, oom-*) are written to build-fuzz/fuzz/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = deps ]; then
  # libFuzzer comes with clang's runtime libraries.
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends clang
  major=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "libclang-rt-$major-dev" \
    || DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends libclang-rt-dev
  exit 0
fi
targets=(csv streams formtext pictures masks formats import writers forms docklayout filters operations)
sequence=1
input=1
if [ $# -ge 1 ] && [ "$1" != all ]; then
  targets=()
  sequence=0
  input=0
  case $1 in
    sequence) sequence=1 ;;
    input) input=1 ;;
    *) targets=("$1") ;;
  esac
fi
seconds=${2:-60}
build=${BUILD_DIR:-build-fuzz}
scripts/deps.sh
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  cmake -S . -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER="${CC:-clang}" -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
    -DKORVAN_SANITIZE=ON -DKORVAN_BENCH=OFF -DKORVAN_FUZZ=ON >/dev/null
fi
programs=()
[ ${#targets[@]} -gt 0 ] && programs+=("${targets[@]/#/fuzz_}")
mapfile -t sequence_programs < <(scripts/lifetime.sh programs)
[ $sequence = 1 ] && programs+=("${sequence_programs[@]}")
[ $input = 1 ] && programs+=(test_app)
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${programs[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# Record buffers of the data storage are packed: a value's pointer (a memo's text, a display
# text) sits at a byte offset, where the leak checker looks for none unless told to.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:use_unaligned=1}
for t in "${targets[@]}"; do
  work="$build/fuzz/$t"
  mkdir -p "$work/corpus"
  cp -n tests/fuzz/corpus/"$t"/* "$work/corpus/" 2>/dev/null || true
  cp -n tests/fuzz/crashes/"$t"/* "$work/corpus/" 2>/dev/null || true
  echo "fuzz: $t for ${seconds}s"
  (cd "$work" && "../../tests/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=1024 -malloc_limit_mb=1024 -timeout=5 \
     -max_len=65536 corpus)
done

# The sequence tests: batches of fresh seeds until the time is spent; a failure names its seed
# (KORVAN_SEQUENCE_SEED=<seed> KORVAN_SEQUENCE_COUNT=1 replays it) and stops the run.
if [ $sequence = 1 ]; then
  for program in "${sequence_programs[@]}"; do
    # A lifetime program without sequence tests (the object system's own) has nothing to run.
    listed=$("$build/tests/$program" --gtest_list_tests --gtest_filter='*Sequence*')
    grep -q '^ ' <<<"$listed" || continue
    echo "fuzz: sequence tests of $program for ${seconds}s"
    mkdir -p "$build/fuzz"
    end=$((SECONDS + seconds))
    batches=0
    while [ $SECONDS -lt $end ]; do
      seed=$(( ($(od -An -N4 -tu4 /dev/urandom) % 2000000000) + 1000 ))
      KORVAN_SEQUENCE_SEED=$seed KORVAN_SEQUENCE_COUNT=${SEQUENCE_BATCH:-50} \
        "$build/tests/$program" --gtest_filter='*Sequence*' --gtest_brief=1 >"$build/fuzz/sequence-$program.log" 2>&1 \
        || { cat "$build/fuzz/sequence-$program.log"; echo "fuzz: $program failed in the batch of seeds from $seed"; exit 1; }
      batches=$((batches + 1))
    done
    echo "fuzz: $program: $batches batches of ${SEQUENCE_BATCH:-50} seeds passed"
  done
fi

# The random input: batches of fresh seeds (KORVAN_SEQUENCE_SEED, KORVAN_SEQUENCE_COUNT, steps
# KORVAN_SEQUENCE_STEPS) on a virtual display of their own until the time is spent; a crash, a
# hang or a failed check names its seed (the check prints "random input: seed <n>" as each
# starts) and stops the run. KORVAN_SEQUENCE_SEED=<seed> KORVAN_SEQUENCE_COUNT=1 with
# tests/support/desktop/run-desktop-checks.sh replays one.
if [ $input = 1 ]; then
  echo "fuzz: random input on the program's windows for ${seconds}s"
  mkdir -p "$build/fuzz"
  end=$((SECONDS + seconds))
  batches=0
  while [ $SECONDS -lt $end ]; do
    seed=$(( ($(od -An -N4 -tu4 /dev/urandom) % 2000000000) + 1000 ))
    KORVAN_SEQUENCE_SEED=$seed KORVAN_SEQUENCE_COUNT=${INPUT_BATCH:-5} KORVAN_SEQUENCE_STEPS=${INPUT_STEPS:-300} \
      tests/support/desktop/run-desktop-checks.sh "$build/tests/test_app" --gtest_filter='SdlAppRandomInput.*' \
      >"$build/fuzz/random-input.log" 2>&1 \
      || { cat "$build/fuzz/random-input.log"; echo "fuzz: random input failed in the batch of seeds from $seed (the last seed the log names)"; exit 1; }
    batches=$((batches + 1))
  done
  echo "fuzz: random input: $batches batches of ${INPUT_BATCH:-5} seeds of ${INPUT_STEPS:-300} steps passed"
fi

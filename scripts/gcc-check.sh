#!/usr/bin/env bash
# What CI runs after scripts/test.sh (.ci/run): GCC's warnings, as errors (KORVAN_WERROR=0 keeps
# them warnings), and the package a user builds. In GCC's build (scripts/build.sh with CC=gcc
# CXX=g++ KORVAN_GCC_WARNINGS=1, in build-gcc/):
# - the library's archive, the program and its picture tool, as the quick build compiles them
#   (-O2, unity units; the code-generation passes that warn of nothing off), so that GCC's
#   warnings, its optimiser's among them (maybe uninitialized, use after free, array bounds), fail
#   the run;
# - the test files and tests/support, syntax only, one unity unit a directory (korvan_gcc_checks);
# - the package check (CTest package_example) on that archive, the one a user installs: its
#   programs build with GCC and link by GNU ld without the sanitizers.
# Installs what is missing first. BUILD_DIR (default build-gcc) and JOBS as for scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
export KORVAN_WERROR=${KORVAN_WERROR:-1} CC=gcc CXX=g++ KORVAN_GCC_WARNINGS=1 BUILD_DIR=${BUILD_DIR:-build-gcc}
unset KORVAN_SANITIZE KORVAN_DEV
scripts/build.sh korvan_package korvan korvan_pictures korvan_gcc_checks
source scripts/build-settings.sh
tools_in_huge_pages
cd "$build"
ctest --output-on-failure -R '^package_example$'

#!/usr/bin/env bash
# The sanitizer run of every test: scripts/test.sh, whose build is the sanitized one (build-asan/,
# or $BUILD_DIR; clang, AddressSanitizer and UndefinedBehaviorSanitizer, the first error stops the
# test that meets it). Extra arguments go to ctest (for example -R test_data).
exec "$(dirname "$0")/test.sh" "$@"

#!/usr/bin/env bash
# Builds and runs every test: once with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the threaded parts (update library, simulated board and MCU) again with ThreadSanitizer.
# Warnings are errors here (a user's own build only shows them). The first build's tests also
# install it into a staging directory and check the installed tree.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DKMR_SANITIZE=address,undefined -DKMR_BUILD_BENCHMARKS=OFF \
  -DKMR_WARNINGS_AS_ERRORS=ON
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DKMR_SANITIZE=thread -DKMR_BUILD_UTILITY=OFF -DKMR_BUILD_BENCHMARKS=OFF \
  -DKMR_WARNINGS_AS_ERRORS=ON
cmake --build build/tsan -j "$jobs"
ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 300

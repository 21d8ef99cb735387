#!/usr/bin/env bash
# Builds and runs every test: once with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the threaded parts (update library, simulated board and MCU) again with ThreadSanitizer;
# then runs each fuzz target for a few seconds from its corpus.
# Warnings are errors here (a user's own build only shows them). The first build's tests also
# install it into a staging directory and check the installed tree, and make its Debian packages
# and check them with lintian: that build is configured for /usr, as packages are.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The commands keep a thread waiting for stop signals, and ThreadSanitizer would sleep a whole
# second at each exit of a process with another thread (atexit_sleep_ms): the tests run hundreds.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:atexit_sleep_ms=50

# Each build but the first goes on beside the tests of the one before, at the lowest priority:
# the tests mostly wait (on their own processes, on time-outs, the Prometheus agent's test on
# its two-minute outage of the central server) and keep the processor whenever they want it.
# Such a build's output is shown once it has ended.
build_in_background() {
  local preset=$1
  shift
  nice -n 19 cmake --build --preset "$preset" -j "$jobs" "$@" > "build/$preset-build.log" 2>&1 &
  background_build=$!
}
wait_for_background_build() {
  local preset=$1 status=0
  wait "$background_build" || status=$?
  cat "build/$preset-build.log"
  return "$status"
}
# A stage that fails ends the run once the build beside it has ended, so that nothing outlives it.
trap wait EXIT

cmake --preset asan
cmake --preset tsan
cmake --preset fuzz
cmake --build --preset asan -j "$jobs"
# Three tests to a core: the tests mostly wait, and use less than half a core each.
build_in_background tsan
ctest --preset asan -j "$((jobs * 3))"
wait_for_background_build tsan

build_in_background fuzz --target kmr_fuzzers
ctest --preset tsan -j "$((jobs * 3))"
wait_for_background_build fuzz

# Each target for 5 seconds from its corpus, as many at once as there are cores; a failing
# one leaves its log beside a marker, and its input in build/fuzz/.
run_fuzzer() {
  local target=$1 found
  found=$(mktemp -d)  # what the run adds; the corpus in the tree stays as it is
  "build/fuzz/fuzz/kmr_fuzz_$target" -max_total_time=5 -max_len=2048 \
    -artifact_prefix=build/fuzz/ "$found" "fuzz/corpus/$target/" > "build/fuzz/$target.log" 2>&1 ||
    touch "build/fuzz/$target.failed"
  rm -rf "$found"
}
targets=()
for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
for target in "${targets[@]}"; do
  rm -f "build/fuzz/$target.failed"
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
  run_fuzzer "$target" &
done
wait
for target in "${targets[@]}"; do
  log="build/fuzz/$target.log"
  # A run that ended well says DONE; one that never ran leaves no log to say it.
  if [ -e "build/fuzz/$target.failed" ] || ! done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log"); then
    cat "$log" 2>/dev/null || true
    echo "fuzz target $target failed; the input is in build/fuzz/" >&2
    exit 1
  fi
  echo "fuzz $target: $done_line"
done

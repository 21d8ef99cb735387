#!/usr/bin/env bash
# kmr4150-status --prometheus of a healthy board, of one whose readings fail and without a
# board, each through `promtool check metrics`, which must find nothing to say.
#
#   check_status_metrics.sh PROMTOOL STATUS_PROGRAM
set -euo pipefail
promtool=$1 status=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The simulated board's state file sets the board up: calls made to fail, until cleared.
failing='{"settings": {}, "flash": {}, "failures": {
  "GetSupplyVoltage": {}, "GetBackupBatteryVoltage": {}, "GetIMEI": {}, "GetWiFiStatus": {}}}'
no_board='{"settings": {}, "flash": {}, "failures": {"Connect": {}}}'

failed=0
# check NAME EXPECTED_EXIT [STATE_FILE_CONTENT]
check() {
  local name=$1 expected=$2 state=${3:-}
  local env=(env -u KMR4150_SIM_STATE -u KMR4150_SIM_SOCKET)
  if [ -n "$state" ]; then
    printf '%s\n' "$state" > "$work/$name.json"
    env+=(KMR4150_SIM_STATE="$work/$name.json")
  fi
  local exit_status=0
  "${env[@]}" "$status" --prometheus > "$work/$name.prom" || exit_status=$?
  if [ "$exit_status" -ne "$expected" ]; then
    echo "$name: kmr4150-status exited with $exit_status, not $expected" >&2
    failed=1
  fi
  local said
  if ! said=$("$promtool" check metrics < "$work/$name.prom" 2>&1) || [ -n "$said" ]; then
    echo "$name: promtool check metrics says:" >&2
    echo "$said" >&2
    failed=1
  fi
  echo "$name: $(grep -c '^kmr4150_' "$work/$name.prom") series, $(grep '^kmr4150_up ' "$work/$name.prom")"
}

check healthy 0
check failing-readings 1 "$failing"
check no-board 3 "$no_board"
grep -q '^kmr4150_read_failures 4$' "$work/failing-readings.prom" ||
  { echo "failing-readings: not the four failures made" >&2; failed=1; }
grep -q '^kmr4150_up 0$' "$work/no-board.prom" || { echo "no-board: not down" >&2; failed=1; }
exit $failed

#!/bin/bash
# The installed service's two commands as systemd runs them, on the installed tree: a run that
# reads the simulated board (through LD_LIBRARY_PATH, the drop-in of docs/monitoring.md), then
# one on a vehicle without libKMR4150.so, where kmr4150-status cannot start. The first file says
# up; the run after the failure must leave kmr4150_up 0 and say why, and ExecStopPost must leave
# a good run's file alone.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
textfile=$work/kmr4150.prom
unit=$STAGE$SYSTEMD_UNIT_DIR/kmr4150-status.service
board_dir=$STAGE$SIMULATED_BOARD_DIR
export KMR4150_SIM_STATE=$work/board.json
unset KMR4150_SIM_SOCKET LD_LIBRARY_PATH

# A command line of the installed unit, with the staged programs for the installed ones.
command_of() {
  local line
  line=$(grep "^$1=" "$unit") || fail "the service has no $1="
  line=${line#"$1="}
  line=${line//"$STATUS_PROGRAM"/"$STAGE$STATUS_PROGRAM"}
  line=${line//"$DOWN_PROGRAM"/"$STAGE$DOWN_PROGRAM"}
  echo "${line//'${KMR4150_STATUS_TEXTFILE}'/"$textfile"}"
}
read -ra start <<< "$(command_of ExecStart)"
read -ra stop_post <<< "$(command_of ExecStopPost)"
[ "${start[0]}" = "$STAGE$STATUS_PROGRAM" ] || fail "ExecStart does not run kmr4150-status: ${start[*]}"
[ "${stop_post[0]}" = "$STAGE$DOWN_PROGRAM" ] || fail "ExecStopPost does not run kmr4150-status-down: ${stop_post[*]}"
grep -qx 'SuccessExitStatus=1 3' "$unit" || fail "the service takes other statuses for success"

# A good run: the file says up, and ExecStopPost leaves it.
LD_LIBRARY_PATH=$board_dir "${start[@]}" 2> "$work/start.log" ||
  fail "kmr4150-status on the simulated board: $(cat "$work/start.log")"
grep -qx 'kmr4150_up 1' "$textfile" || fail "the good run's file does not say kmr4150_up 1"
cp "$textfile" "$work/good.prom"
SERVICE_RESULT=success EXIT_CODE=exited EXIT_STATUS=0 "${stop_post[@]}" 2> "$work/stop.log" ||
  fail "ExecStopPost after a good run failed: $(cat "$work/stop.log")"
cmp -s "$textfile" "$work/good.prom" || fail "ExecStopPost changed the file of a good run"
[ ! -s "$work/stop.log" ] || fail "ExecStopPost after a good run said: $(cat "$work/stop.log")"

# The library missing: the loader's 127, then the file says down.
"${start[@]}" 2> "$work/start.log"
status=$?
[ "$status" -eq 127 ] || fail "kmr4150-status without its library exited with $status, not 127"
grep -q 'libKMR4150.so' "$work/start.log" || fail "the loader did not name the library: $(cat "$work/start.log")"
cmp -s "$textfile" "$work/good.prom" || fail "kmr4150-status without its library changed the file"
SERVICE_RESULT=exit-code EXIT_CODE=exited EXIT_STATUS=$status "${stop_post[@]}" 2> "$work/stop.log" ||
  fail "ExecStopPost after the failed run failed: $(cat "$work/stop.log")"
[ "$(grep -v '^#' "$textfile")" = 'kmr4150_up 0' ] || fail "after the failed run the file says: $(cat "$textfile")"
grep -qx '# TYPE kmr4150_up gauge' "$textfile" || fail "the file has no TYPE line: $(cat "$textfile")"
expected="kmr4150-status-down: kmr4150-status exited with status 127: the program or a library it needs (libKMR4150.so) is missing; $textfile now says kmr4150_up 0"
[ "$(cat "$work/stop.log")" = "$expected" ] || fail "the unit's log says: $(cat "$work/stop.log")"

# Killed (a board call that never returns, stopped by hand): down too.
cp "$work/good.prom" "$textfile"
SERVICE_RESULT=signal EXIT_CODE=killed EXIT_STATUS=TERM "${stop_post[@]}" 2> "$work/stop.log" ||
  fail "ExecStopPost after a killed run failed: $(cat "$work/stop.log")"
grep -qx 'kmr4150_up 0' "$textfile" || fail "after a killed run the file says: $(cat "$textfile")"
grep -qF 'killed by signal TERM' "$work/stop.log" || fail "the unit's log says: $(cat "$work/stop.log")"
echo "a good run's file kept; without libKMR4150.so: status 127, then kmr4150_up 0 and the reason"

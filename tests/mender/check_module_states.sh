#!/usr/bin/env bash
# The firmware module's answers and failures as Mender calls it, state by state, without
# Mender: its queries, an options file or payload it refuses, a rollback to an image flashed
# without the module, and rollbacks that cannot flash the image before back, each failing with
# status 1 and saying why.
#
#   check_module_states.sh MODULES SIMULATOR WORK
set -uo pipefail
modules=$1 simulator=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=vehicle.sh
source "$here/vehicle.sh"
module=$modules/kmr4150-mcu-firmware
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work"
mkdir -p "$work/state"
trap stop_sim EXIT
cd "$work" || exit 1
export KMR4150_MENDER_CONF=$work/mender-mcu.conf

# A payload tree holding the files given (copied into files/).
make_tree() {
  rm -rf tree
  mkdir -p tree/files tree/tmp
  [ $# -eq 0 ] || cp "$@" tree/files/
}
# Runs the module in state $1 on the tree; `status` and `said` (standard output and error).
call() {
  status=0
  said=$("$module" "$1" "$work/tree" 2>&1) || status=$?
}
expect() {  # STATE STATUS TEXT WHAT
  call "$1"
  [ "$status" -eq "$2" ] || fail "$4: $1 ended with status $status, not $2: $said"
  grep -qF -- "$3" <<<"$said" || fail "$4: $1 does not say '$3': $said"
}

"$here/make_image.py" one.bin "1.0.0" 4 one
"$here/make_image.py" two.bin "2.0.0" 4 two
start_sim --erase-ms 20
make_tree one.bin
expect SupportsRollback 0 "Yes" "queries"
expect NeedsArtifactReboot 0 "No" "queries"
call ProvidePayloadFileSizes
[ "$status" -eq 0 ] && [ -z "$said" ] || fail "a state of a later protocol is not passed over: $status $said"

# A write that failed midway, with no verified update before it: nothing to flash back.
start_sim --erase-ms 20 --fault drop:write-flash:2
expect ArtifactInstall 1 "write_failed" "no update before"
expect ArtifactRollback 1 "no verified update was recorded before this one" "no update before"

# The image before was flashed without the module: the updater's copy of it is flashed back.
start_sim --erase-ms 20
kmr4150-mcu-update --device "$device" --state-dir "$work/state" --quiet one.bin || fail "one.bin was not flashed"
make_tree two.bin
start_sim --erase-ms 20 --fault drop:write-flash:2
expect ArtifactInstall 1 "write_failed" "flashed without the module"
expect ArtifactRollback 0 "the MCU runs the image it ran before again" "flashed without the module"
info=$(kmr4150-mcu-update --device "$device" --state-dir "$work/state" --info one.bin)
grep -q "Runs the image: yes" <<<"$info" || fail "after the rollback the MCU does not run one.bin: $info"

# An updater that kept no copy of it (as earlier versions): nothing to flash back.
rm -f "$work"/state/mcu-firmware-image.*
start_sim --erase-ms 20 --fault drop:write-flash:2
expect ArtifactInstall 1 "a rollback of this deployment cannot flash back the image" "no copy"
expect ArtifactRollback 1 "no copy of the image the MCU ran before" "no copy"

# The copy is there, but the MCU is gone: the updater's reason.
make_tree one.bin
start_sim --erase-ms 20
expect ArtifactInstall 0 "" "installed through the module"
make_tree two.bin
start_sim --erase-ms 20 --fault hang-up:write-flash:2
expect ArtifactInstall 1 "line_hung_up" "MCU gone"
stop_sim
expect ArtifactRollback 1 "cannot open $device" "MCU gone"

# An MCU that does not report its serial: no record can say what to roll back to, and the
# updater would refuse it too.
make_tree one.bin
start_sim --erase-ms 20 --fault drop:query-mode:1:100000
expect ArtifactInstall 1 "did not report its device information" "MCU not answering"
[ ! -e tree/tmp/install-report.json ] || fail "MCU not answering: the update was tried"

# Refused before anything runs: the options file, the payload.
printf '%s\n' "--device $device" "--retries 3; reboot" >mender-mcu.conf
make_tree one.bin
expect ArtifactInstall 1 "mender-mcu.conf, line 2: --retries's value is not a whole number" "options refused"
start_sim --erase-ms 20
make_tree one.bin two.bin
expect ArtifactInstall 1 "the payload holds 2 images" "two images"
cp one.bin stray.txt
make_tree one.bin stray.txt
expect ArtifactInstall 1 "the payload holds 2 images" "a stray file"

[ "$failures" -eq 0 ] && echo "firmware module states: all checks passed"
exit $((failures > 0))

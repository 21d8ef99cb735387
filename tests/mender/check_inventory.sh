#!/usr/bin/env bash
# The inventory script's output as Mender takes it: key=value lines, every key documented in
# its manual page and every documented key there, within a second, and a valid inventory when
# the MCU and the board do not answer or the options file is refused.
#
#   check_inventory.sh MODULES INVENTORY SIMULATOR MAN_PAGE WORK
#
# MODULES and INVENTORY are the build's folders of module and inventory links; our commands
# come first in PATH.
set -euo pipefail
modules=$1 inventory=$2/mender-inventory-kmr4150 simulator=$3 man_page=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$here/vehicle.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work"
mkdir -p "$work/state" "$work/tree/files" "$work/tree/tmp"
trap stop_sim EXIT
cd "$work"
export KMR4150_MENDER_CONF=$work/mender-mcu.conf
export KMR4150_SIM_STATE=$work/board.json KMR4150_BOARD_LOCK=$work/board.lock

documented=$(sed -n 's/^\.B \(kmr4150_[a-z0-9_]*\)$/\1/p' "$man_page" | sort)
[ -n "$documented" ] || fail "the manual page documents no inventory key"

# Runs the inventory; its lines in inventory.txt, checked; `took_ms` is how long it took.
run_inventory() {
  local start status=0
  start=$(date +%s%N)
  "$inventory" >inventory.txt 2>inventory.err || status=$?
  took_ms=$((($(date +%s%N) - start) / 1000000))
  echo "--- inventory ($1): status $status, $took_ms ms"
  cat inventory.txt inventory.err
  [ "$status" -eq 0 ] || fail "$1: the inventory failed (status $status)"
  grep -qvE '^[a-z0-9_]+=[[:print:]]+$' inventory.txt && fail "$1: a line is no key=value: $(grep -vE '^[a-z0-9_]+=[[:print:]]+$' inventory.txt | head -n 1)"
  [ "$(cut -d= -f1 inventory.txt | sort)" = "$documented" ] ||
    fail "$1: the keys printed are not those documented: $(cut -d= -f1 inventory.txt | tr '\n' ' ')"
  # Within the second, with room for a loaded machine's start of the programs.
  [ "$took_ms" -lt 2000 ] || fail "$1: the inventory took $took_ms ms"
}
value() { sed -n "s/^$1=//p" inventory.txt; }

# A vehicle whose MCU the firmware module updated, as Mender runs it in ArtifactInstall.
"$here/make_image.py" tree/files/fw.bin "1.4.2" 8 inventory
start_sim --erase-ms 20
"$modules/kmr4150-mcu-firmware" ArtifactInstall "$work/tree" 2>install.err || fail "the module did not install the image: $(cat install.err)"
sha=$(sha256sum tree/files/fw.bin | cut -c1-64)
run_inventory answering
expected=(
  "kmr4150_mcu_firmware_version=1.4.2"
  "kmr4150_mcu_image_sha256=$sha"
  "kmr4150_mcu_runs_image=yes"
  "kmr4150_mcu_last_update_result=updated"
  "kmr4150_bios_version=R1.07"
  "kmr4150_mcu_version=7"
  "kmr4150_hardware_revision=1"
)
expect_answering() {
  for line in "${expected[@]}"; do
    grep -qxF "$line" inventory.txt || fail "$1: no line $line"
  done
  [[ $(value kmr4150_mcu_last_update_time) =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$ ]] ||
    fail "$1: the update's time is '$(value kmr4150_mcu_last_update_time)'"
}
expect_answering answering

# Another MCU sharing the state folder has a verified update since: this MCU's record still
# names its image.
"$here/make_image.py" other.bin "9.9.9" 8 other
"$simulator" --serial SIM-OTHER --erase-ms 20 "$work/other-flash.bin" >other-sim.out 2>>sim.err &
other_pid=$!
other_device=
for _ in $(seq 200); do
  other_device=$(head -n 1 other-sim.out 2>/dev/null || true)
  [ -n "$other_device" ] && break
  sleep 0.05
done
kmr4150-mcu-update --device "$other_device" --state-dir "$work/state" --key-dir "$work/keys" \
  --quiet other.bin || fail "other.bin was not flashed on the other MCU"
kill "$other_pid" && wait "$other_pid" 2>/dev/null
run_inventory "another MCU updated since"
expect_answering "another MCU updated since"

# The MCU never answers the mode query: the board's answer, in long before the MCU's time is
# up, still counts.
start_sim --erase-ms 20 --fault drop:query-mode:1:100000
run_inventory "MCU not answering"
[ "$(value kmr4150_mcu_firmware_version)" = unreachable ] ||
  fail "MCU not answering: kmr4150_mcu_firmware_version=$(value kmr4150_mcu_firmware_version)"
grep -qxF "kmr4150_bios_version=R1.07" inventory.txt ||
  fail "MCU not answering: the board's answer is lost: $(value kmr4150_bios_version)"

# Neither the MCU nor the board (its state is damaged) answers.
echo "{ damaged" >board.json
run_inventory "not answering"
# Without its serial, no record is known to be this MCU's; the history is read all the same.
for key in kmr4150_mcu_firmware_version kmr4150_mcu_image_sha256 kmr4150_mcu_runs_image \
  kmr4150_bios_version kmr4150_mcu_version kmr4150_hardware_revision; do
  [ "$(value $key)" = unreachable ] || fail "not answering: $key=$(value $key)"
done
[ "$(value kmr4150_mcu_last_update_result)" = updated ] ||
  fail "not answering: the history's last result is $(value kmr4150_mcu_last_update_result)"

# The options file refused: nothing runs with it, and the inventory still stands.
printf '%s\n' "--device $device" "--signature /tmp/x" >mender-mcu.conf
run_inventory "options refused"
grep -q "mender-mcu.conf, line 2: --signature is not an option" inventory.err ||
  fail "options refused: the inventory does not say why on standard error"
[ "$(value kmr4150_mcu_firmware_version)" = unreachable ] || fail "options refused: the MCU was asked"

[ "$failures" -eq 0 ] && echo "inventory: all checks passed"
exit $((failures > 0))

#!/usr/bin/env bash
# Rehearses the MCU firmware rollout on this machine. Three simulated MCUs on pseudo-terminals
# stand for three vehicles (an inventory on localhost, one device each); the second hangs up in
# the middle of its update, as an MCU that vanishes. The rollout must update the first vehicle,
# stop at the second one's batch with its report saying so, and leave the third untouched. With
# the second MCU back, a second run must skip the first vehicle (it runs the image) and update
# the other two.
#
#   rehearse_rollout.sh SIMULATOR UPDATER PLAYBOOK WORKDIR [SIMULATOR_OPTION...]
#
# SIMULATOR_OPTIONs go to every simulated MCU (the test passes --update-mode, which spares the
# 5 s pause of the switch to update mode). ROLLOUT_BATCHES (a JSON list, default [2, 1]) sets
# the batches: by default the failing vehicle shares its batch with one that succeeds, so that
# only max_fail_percentage, not a batch failed whole, can stop the rollout.
set -euo pipefail
batches=${ROLLOUT_BATCHES:-[2, 1]}
simulator=$1 updater=$2 playbook=$3 work=$4
shift 4
sim_options=("$@")

rm -rf "$work"
mkdir -p "$work/reports"
sims=()
stop_sims() { for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done; wait || true; }
trap stop_sims EXIT

fail() { echo "rehearsal: $*" >&2; exit 1; }

# Starts a simulated MCU for vehicle $1 with the extra options after it; sets `device`.
start_sim() {
  local name=$1
  shift
  "$simulator" "${sim_options[@]}" "$@" "$work/$name-flash.bin" > "$work/$name-sim.out" 2> "$work/$name-sim.err" &
  sims+=($!)
  for _ in $(seq 100); do
    device=$(head -n 1 "$work/$name-sim.out" 2>/dev/null || true)
    [ -n "$device" ] && return 0
    sleep 0.05
  done
  fail "the simulated MCU of $name names no device"
}

# Field `$2` (a Python expression on `r`) of vehicle $1's report.
report() {
  python3 -c "import json, sys; r = json.load(open(sys.argv[1])); print($2)" "$work/reports/$1.json"
}

python3 -c "import random, sys; random.seed(4150); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(0x10000 + 40 * 1024 + 300)))" > "$work/firmware.bin"

# The updater as the playbook runs it: it refuses to run without one of the three simulated
# MCUs' devices, so that a fault of the playbook can never reach the machine's real port.
guard_updater() {
  cat > "$work/updater" <<GUARD
#!/bin/sh
case " \$* " in
  *" --device $device1 "* | *" --device $device2 "* | *" --device $device3 "*) exec "$updater" "\$@" ;;
esac
echo "rehearsal: the updater was run without a simulated MCU's device: \$*" >&2
exit 99
GUARD
  chmod +x "$work/updater"
}

write_inventory() {
  guard_updater
  cat > "$work/vehicles.ini" <<INVENTORY
[kmr4150_vehicles]
vehicle1 mcu_device=$device1
vehicle2 mcu_device=$device2
vehicle3 mcu_device=$device3

[kmr4150_vehicles:vars]
ansible_connection=local
ansible_python_interpreter=$(command -v python3)
ansible_become=false
INVENTORY
}

run_playbook() {
  ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ansible-playbook -i "$work/vehicles.ini" "$playbook" \
    -e "firmware_src=$work/firmware.bin" -e "firmware_dest=$work/vehicle-copy/mcu-firmware.bin" \
    -e "update_command=$work/updater" -e "report_dir=$work/reports" -e "update_retries=2" \
    -e "{\"rollout_batches\": $batches}"
}

start_sim vehicle1; device1=$device
start_sim vehicle2 --fault hang-up:write-flash:20; device2=$device
start_sim vehicle3; device3=$device
[ -n "$device1" ] && [ -n "$device2" ] && [ -n "$device3" ] || fail "a device path is empty"
write_inventory

echo "=== first run: the second vehicle's MCU hangs up during its update"
status=0
run_playbook > "$work/first-run.log" 2>&1 || status=$?
cat "$work/first-run.log"
[ "$status" -eq 2 ] || fail "ansible-playbook ended with $status, not 2 (a host failed)"
[ "$(report vehicle1 "r['result']['name']")" = updated ] || fail "vehicle1 was not updated"
[ "$(report vehicle2 "r['result']['status'], r['result']['name'], r['mcu_state']['state']")" = \
  "10 line_hung_up partly_written" ] || fail "vehicle2's report does not say that the line hung up"
[ "$(report vehicle2 "r['blocks']['written']")" = 19 ] || fail "vehicle2's report has the wrong block count"
[ ! -e "$work/reports/vehicle3.json" ] || fail "the rollout went on to vehicle3 after a failed batch"
! grep -q vehicle3 "$work/first-run.log" || fail "the play reached vehicle3 after a failed batch"
grep -Eq "^vehicle2 +:.* failed=1 " "$work/first-run.log" || fail "the recap does not show vehicle2 failed"
echo "vehicle1: $(report vehicle1 "r['result']['message']")"
echo "vehicle2: $(report vehicle2 "r['result']['message']")"
"$updater" --device "$device3" --json --info "$work/firmware.bin" > "$work/vehicle3-info.json"
python3 - "$work/vehicle3-info.json" <<'CHECK' || fail "vehicle3's MCU was touched"
import json, sys
info = json.load(open(sys.argv[1]))
assert info["mcu"]["finish_state"] == 0 and info["mcu"]["firmware_version"] == "\\xFF" * 8, info
CHECK
echo "vehicle3: untouched, its MCU still reports the erased version text"

echo "=== second run: the second vehicle's MCU is back"
kill "${sims[1]}"
start_sim vehicle2; device2=$device
write_inventory
run_playbook > "$work/second-run.log" 2>&1 || { cat "$work/second-run.log"; fail "the second run failed"; }
cat "$work/second-run.log"
[ "$(report vehicle1 "r['command'], r['runs_image']")" = "info True" ] || fail "vehicle1 was not skipped"
[ "$(report vehicle2 "r['result']['name']")" = updated ] || fail "vehicle2 was not updated"
[ "$(report vehicle3 "r['result']['name']")" = updated ] || fail "vehicle3 was not updated"
echo "rehearsal passed"

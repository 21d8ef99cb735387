#!/usr/bin/env bash
# Rehearses the collection kmr4150.fleet on this machine. Three simulated vehicles, each with
# its own simulated board (kmr4150-settings on a KMR4150_SIM_STATE file) and its own simulated
# MCU on a pseudo-terminal, are configured only through an inventory with group and host
# variables, as an operator does it: no -e.
#
#   rehearse_fleet.sh COLLECTIONS SIMULATOR UPDATER SETTINGS WORKDIR [SIMULATOR_OPTION...]
#
# COLLECTIONS is the folder that holds ansible_collections/kmr4150/fleet (the collection as
# the package installs it). SIMULATOR_OPTIONs go to every simulated MCU (the test passes
# --update-mode and a short --erase-ms, which spare the MCU's pauses).
set -euo pipefail
collections=$1 simulator=$2 updater=$3 settings=$4 work=$5
shift 5
sim_options=("$@")
# Pipelining spares each task its module file on the vehicle: only time.
export ANSIBLE_COLLECTIONS_PATH=$collections ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PIPELINING=1
export ANSIBLE_LOCAL_TEMP=$work/ansible-tmp ANSIBLE_HOME=$work/ansible-home

fail() { echo "rehearsal: $*" >&2; exit 1; }
vehicles=(vehicle1 vehicle2 vehicle3)

rm -rf "$work"
mkdir -p "$work/inventory/group_vars" "$work/inventory/host_vars" "$work/operator"
sims=()
stop_sims() { for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done; wait || true; }
trap stop_sims EXIT

# Starts vehicle $1's simulated MCU (number $2, from 0) with the options after it; sets
# `device`.
start_sim() {
  local name=$1 number=$2
  shift 2
  "$simulator" "${sim_options[@]}" --serial "SIM-$name" "$@" "$work/$name/flash.bin" \
    > "$work/$name/sim.out" 2> "$work/$name/sim.err" &
  sims[$number]=$!
  for _ in $(seq 100); do
    device=$(head -n 1 "$work/$name/sim.out" 2>/dev/null || true)
    [ -n "$device" ] && return 0
    sleep 0.05
  done
  fail "the simulated MCU of $name names no device"
}

# The updater as the vehicles run it: it refuses to run without one of the three simulated
# MCUs' devices, so that a fault of the role can never reach this machine's real port, nor
# without the vehicle's own state folder, so that it never touches this machine's record.
write_updater_guard() {
  cat > "$work/updater" <<GUARD
#!/bin/sh
echo "\$*" >> "$work/updater.calls"
case " \$* " in
  *" --device ${devices[0]} --state-dir $work/vehicle1/state "* | \
  *" --device ${devices[1]} --state-dir $work/vehicle2/state "* | \
  *" --device ${devices[2]} --state-dir $work/vehicle3/state "*) exec "$updater" "\$@" ;;
esac
echo "rehearsal: the updater was run without a simulated MCU's device and state folder: \$*" >&2
exit 99
GUARD
  chmod +x "$work/updater"
}

write_inventory() {
  cat > "$work/inventory/vehicles.ini" <<INVENTORY
[kmr4150_vehicles]
vehicle1
vehicle2
vehicle3
INVENTORY
  cat > "$work/inventory/group_vars/kmr4150_vehicles.yml" <<GROUP
ansible_connection: local
ansible_python_interpreter: "{{ ansible_playbook_python }}"
ansible_become: false
settings_command: $settings
settings_save: true
firmware_src: $work/firmware.bin
firmware_public_key_src: $work/fleet.pub
firmware_update_command: $work/updater
firmware_update_retries: 2
firmware_report_dir: reports
GROUP
  local i
  for i in 0 1 2; do
    local name=${vehicles[$i]}
    cat > "$work/inventory/host_vars/$name.yml" <<HOST
settings_environment:
  KMR4150_SIM_STATE: $work/$name/board.json
  KMR4150_BOARD_LOCK: $work/$name/board.lock
firmware_mcu_device: ${devices[$i]}
firmware_dest: $work/$name/image/mcu-firmware.bin
firmware_key_dir: $work/$name/keys
firmware_state_dir: $work/$name/state
HOST
  done
}

# Runs playbook $1 (one of the collection's, or the operator's own) from the operator's folder with the options after it;
# its output goes to $work/$log.log and on standard output. Sets `status`.
run_playbook() {
  local playbook=$1 log=$2
  shift 2
  status=0
  (cd "$work/operator" && ansible-playbook -i "$work/inventory/vehicles.ini" "$playbook" "$@") \
    > "$work/$log.log" 2>&1 || status=$?
  echo "=== $log (ansible-playbook $playbook $*: status $status)"
  cat "$work/$log.log"
}

# The recap's field $2 (changed, failed, ...) for vehicle $1 in log $3.
recap() {
  sed -n "s/^$1 *:.* $2=\([0-9]*\).*/\1/p" "$work/$3.log"
}

# A fingerprint of everything the vehicles hold: their boards, flash files, image copies, keys
# and records. The simulated MCUs write their flash file only on erase, finish, restart and
# exit, so it stands still between runs.
vehicles_fingerprint() {
  (cd "$work" && find vehicle1 vehicle2 vehicle3 -type f ! -name 'sim.*' ! -name '*.lock' -print0 |
     sort -z | xargs -0 sha256sum)
}

# The newest run folder's summary, as "vehicle outcome mcu_state" lines.
latest_run() { find "$work/operator/reports" -mindepth 1 -maxdepth 1 -type d | sort | tail -n 1; }
summary() {
  python3 -c '
import json, sys
summary = json.load(open(sys.argv[1] + "/summary.json"))
for line in summary["vehicles"]:
    print(line["vehicle"], line["outcome"].replace(" ", "_"), line["mcu_state"])' "$(latest_run)"
}
expect_summary() {
  local expected=$1 what=$2 found
  found=$(summary)
  [ "$found" = "$expected" ] || fail "$what: the summary says
$found
not
$expected"
}
runs_so_far() { find "$work/operator/reports" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l; }

for name in "${vehicles[@]}"; do mkdir -p "$work/$name/state"; done
image() {
  python3 -c "import random, sys; random.seed(int(sys.argv[1])); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(0x10000 + 40 * 1024 + 300)))" "$1"
}
image 4150 > "$work/firmware-a.bin"
image 4151 > "$work/firmware-b.bin"
minisign -G -W -p "$work/fleet.pub" -s "$work/fleet.key" > /dev/null
for release in a b; do
  minisign -S -s "$work/fleet.key" -m "$work/firmware-$release.bin" -t "release $release" > /dev/null
done
use_image() {
  cp "$work/firmware-$1.bin" "$work/firmware.bin"
  if [ -e "$work/firmware-$1.bin.minisig" ]; then
    cp "$work/firmware-$1.bin.minisig" "$work/firmware.bin.minisig"
  else
    rm -f "$work/firmware.bin.minisig"
  fi
}

devices=()
for i in 0 1 2; do start_sim "${vehicles[$i]}" "$i"; devices+=("$device"); done
write_updater_guard
write_inventory
for name in "${vehicles[@]}"; do
  KMR4150_SIM_STATE=$work/$name/board.json KMR4150_BOARD_LOCK=$work/$name/board.lock \
    "$settings" dump -o "$work/$name-before.json" 2>/dev/null
done

echo "##### settings"
before=$(vehicles_fingerprint)
run_playbook kmr4150.fleet.apply_settings settings-check --check --diff
[ "$status" -eq 0 ] || fail "the settings check failed"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the settings check changed a vehicle"
for name in "${vehicles[@]}"; do
  [ "$(recap "$name" changed settings-check)" = 1 ] || fail "the check does not say that $name would change"
done
grep -q '^+apn: "fleet.example"' "$work/settings-check.log" || fail "the check's diff does not show the APN"

run_playbook kmr4150.fleet.apply_settings settings-apply
[ "$status" -eq 0 ] || fail "the settings run failed"
for name in "${vehicles[@]}"; do
  [ "$(recap "$name" changed settings-apply)" = 1 ] || fail "$name did not change"
  KMR4150_SIM_STATE=$work/$name/board.json KMR4150_BOARD_LOCK=$work/$name/board.lock \
    "$settings" diff "$collections/ansible_collections/kmr4150/fleet/playbooks/fleet.json" > "$work/$name-diff.txt" ||
    fail "$name's board differs from the profile: $(cat "$work/$name-diff.txt")"
done
run_playbook kmr4150.fleet.apply_settings settings-again
[ "$status" -eq 0 ] || fail "the second settings run failed"
for name in "${vehicles[@]}"; do
  [ "$(recap "$name" changed settings-again)" = 0 ] || fail "the second run changed $name"
done

echo "##### firmware"
echo "--- an unsigned image while the controller has a key: nothing copied, nothing touched"
cp "$work/firmware-a.bin" "$work/firmware.bin"
rm -f "$work/firmware.bin.minisig"
before=$(vehicles_fingerprint)
run_playbook kmr4150.fleet.rollout_firmware unsigned
[ "$status" -ne 0 ] || fail "the rollout of an unsigned image succeeded"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the rollout of an unsigned image changed a vehicle"
[ ! -e "$work/vehicle1/image" ] || fail "the unsigned image was copied"
[ ! -e "$work/updater.calls" ] || fail "the updater was run: $(cat "$work/updater.calls")"
expect_summary "vehicle1 not_reached untouched
vehicle2 not_reached untouched
vehicle3 not_reached untouched" "the unsigned image"
grep -q '^ *"Stopped: the image has no good signature' "$work/unsigned.log" || fail "the table does not say why the run stopped"

use_image a
echo "--- a signed image: every vehicle updated, then every vehicle skipped on proof"
run_playbook kmr4150.fleet.rollout_firmware release-a
[ "$status" -eq 0 ] || fail "the rollout failed"
expect_summary "vehicle1 updated updated
vehicle2 updated updated
vehicle3 updated updated" "the rollout"
for name in "${vehicles[@]}"; do
  cmp -s "$work/firmware-a.bin" "$work/$name/image/mcu-firmware.bin" || fail "$name holds another image"
  [ -s "$(latest_run)/$name-update.json" ] || fail "$name's update report was not kept"
done
run_playbook kmr4150.fleet.rollout_firmware release-a-again
[ "$status" -eq 0 ] || fail "the second rollout failed"
expect_summary "vehicle1 skipped untouched
vehicle2 skipped untouched
vehicle3 skipped untouched" "the second rollout"
for name in "${vehicles[@]}"; do
  [ "$(recap "$name" changed release-a-again)" = 0 ] || fail "the second rollout changed $name"
  [ ! -e "$(latest_run)/$name-update.json" ] || fail "$name was updated again"
done
[ "$(runs_so_far)" = 3 ] || fail "the runs did not each get a folder of their own"

echo "--- the next image: the second vehicle's MCU hangs up during its update"
# The operator's own play, with batches of their own: the failing vehicle shares its batch with
# one that succeeds, so that only max_fail_percentage, not a batch failed whole, stops the run.
cat > "$work/operator/rollout.yml" <<PLAY
- name: Roll firmware out, two vehicles first
  hosts: kmr4150_vehicles
  gather_facts: false
  serial: [2, 1]
  max_fail_percentage: 0
  roles:
    - role: kmr4150.fleet.firmware
PLAY
use_image b
kill "${sims[1]}"
wait "${sims[1]}" 2>/dev/null || true
start_sim vehicle2 1 --fault hang-up:write-flash:20; devices[1]=$device
write_updater_guard
write_inventory
run_playbook rollout.yml release-b-hang-up
[ "$status" -eq 2 ] || fail "ansible-playbook ended with $status, not 2 (a vehicle failed)"
expect_summary "vehicle1 updated updated
vehicle2 failed partly_written
vehicle3 not_reached untouched" "the failed rollout"
! grep -q "^ok: \[vehicle3\]\|^changed: \[vehicle3\]" "$work/release-b-hang-up.log" || fail "the play reached vehicle3"
cmp -s "$work/firmware-a.bin" "$work/vehicle3/image/mcu-firmware.bin" || fail "vehicle3's image was replaced"
grep -Eq '^ *"vehicle3 +not reached +untouched' "$work/release-b-hang-up.log" || fail "the table was not printed"

echo "--- check mode after the failed batch"
# The simulated MCU that hung up may have ended already; it writes its flash file as it ends.
kill "${sims[1]}" 2>/dev/null || true
wait "${sims[1]}" 2>/dev/null || true
start_sim vehicle2 1; devices[1]=$device
write_updater_guard
write_inventory
before=$(vehicles_fingerprint)
rm -f "$work/updater.calls"
run_playbook rollout.yml check-after --check
[ "$status" -eq 0 ] || fail "the check failed"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the check changed a vehicle"
! grep -v -- " --info " "$work/updater.calls" || fail "the check ran the updater for more than --info"
expect_summary "vehicle1 would_skip_(runs_the_image) untouched
vehicle2 would_update untouched
vehicle3 cannot_tell untouched" "the check after the failed batch"

echo "--- the second vehicle's MCU is back: the run finishes"
run_playbook rollout.yml release-b-finish
[ "$status" -eq 0 ] || fail "the rollout failed"
expect_summary "vehicle1 skipped untouched
vehicle2 updated updated
vehicle3 updated updated" "the finished rollout"
[ "$(recap vehicle1 changed release-b-finish)" = 0 ] || fail "vehicle1 was changed"
[ "$(runs_so_far)" = 6 ] || fail "the runs did not each get a folder of their own"
echo "rehearsal passed"

#!/usr/bin/env bash
# Rehearses the collection kmr4150.fleet on this machine, driven by the inventory of three
# simulated vehicles that ansible/README.md shows (examples/simulated-fleet of the collection,
# copied): each vehicle has its own simulated board (kmr4150-settings on a KMR4150_SIM_STATE
# file) and its own simulated MCU on a pseudo-terminal, and is set up only through that
# inventory's group and host variables, as an operator does it: no -e.
#
#   rehearse_fleet.sh COLLECTIONS SIMULATOR UPDATER SETTINGS WORKDIR [SIMULATOR_OPTION...]
#
# COLLECTIONS is the folder that holds ansible_collections/kmr4150/fleet (the collection as
# the package installs it). SIMULATOR_OPTIONs go to every simulated MCU (the test passes
# --update-mode and a short --erase-ms, which spare the MCU's pauses). The summary tables of
# the runs are gathered in WORKDIR/summaries.txt.
set -euo pipefail
collections=$1 simulator=$2 updater=$3 settings=$4 work=$5
shift 5
sim_options=("$@")
# Pipelining spares each task its module file on the vehicle: only time.
export ANSIBLE_COLLECTIONS_PATH=$collections ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PIPELINING=1
export ANSIBLE_LOCAL_TEMP=$work/ansible-tmp ANSIBLE_HOME=$work/ansible-home
collection=$collections/ansible_collections/kmr4150/fleet

fail() { echo "rehearsal: $*" >&2; exit 1; }
vehicles=(vehicle1 vehicle2 vehicle3)

rm -rf "$work"
mkdir -p "$work/operator" "$work/bin" "$work/tmp"
# The vehicles' temporary files (check mode's copy of the image) in the rehearsal's own folder,
# where no other run on this machine can leave one.
export TMPDIR=$work/tmp
# The README's inventory, as the collection ships it.
cp -r "$collection/examples/simulated-fleet" "$work/fleet"
fleet=$work/fleet
mkdir -p "$fleet/release"
sims=()
stop_sims() { for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done; wait || true; }
trap stop_sims EXIT

# Starts vehicle $1's simulated MCU (number $2, from 0) with the options after it and links
# the vehicle's `mcu` to its terminal, as the README does.
start_sim() {
  local name=$1 number=$2 device
  shift 2
  mkdir -p "$fleet/$name/state"
  "$simulator" "${sim_options[@]}" --serial "SIM-$name" "$@" "$fleet/$name/flash.bin" \
    > "$fleet/$name/sim.out" 2> "$fleet/$name/sim.err" &
  sims[$number]=$!
  for _ in $(seq 100); do
    device=$(head -n 1 "$fleet/$name/sim.out" 2>/dev/null || true)
    if [ -n "$device" ]; then
      ln -sfn "$device" "$fleet/$name/mcu"
      return 0
    fi
    sleep 0.05
  done
  fail "the simulated MCU of $name names no device"
}
stop_sim() {
  kill "${sims[$1]}" 2>/dev/null || true
  wait "${sims[$1]}" 2>/dev/null || true
}

# The commands as the vehicles run them, by name on the PATH. The updater refuses to run
# without one of the three simulated MCUs' links, so that a fault of the role can never reach
# this machine's real port, nor without the vehicle's own state folder, so that it never
# touches this machine's record.
cat > "$work/bin/kmr4150-mcu-update" <<GUARD
#!/bin/sh
echo "\$*" >> "$work/updater.calls"
case " \$* " in
  *" --device $fleet/vehicle1/mcu --state-dir $fleet/vehicle1/state "* | \
  *" --device $fleet/vehicle2/mcu --state-dir $fleet/vehicle2/state "* | \
  *" --device $fleet/vehicle3/mcu --state-dir $fleet/vehicle3/state "*) exec "$updater" "\$@" ;;
esac
echo "rehearsal: the updater was run without a simulated MCU's device and state folder: \$*" >&2
exit 99
GUARD
chmod +x "$work/bin/kmr4150-mcu-update"
ln -s "$settings" "$work/bin/kmr4150-settings"
export PATH=$work/bin:$PATH

# Runs playbook $1 (one of the collection's, or the operator's own) from the operator's folder
# with the options after it; its output goes to $work/$log.log and on standard output. Sets
# `status`.
run_playbook() {
  local playbook=$1 log=$2
  shift 2
  status=0
  (cd "$work/operator" && ansible-playbook -i "$fleet/vehicles.ini" "$playbook" "$@") \
    > "$work/$log.log" 2>&1 || status=$?
  echo "=== $log (ansible-playbook $playbook $*: status $status)"
  cat "$work/$log.log"
  # The summary table, as the debug task prints it (one quoted line each).
  if grep -q '"VEHICLE ' "$work/$log.log"; then
    { echo "=== ansible-playbook $playbook $*: status $status"
      sed -n '/"VEHICLE /,/"Reports: /p' "$work/$log.log" |
        python3 -c 'import json, sys; [print(json.loads(line.strip().rstrip(","))) for line in sys.stdin]'
      echo; } >> "$work/summaries.txt"
  fi
}

# The recap's field $2 (changed, failed, ...) for vehicle $1 in log $3.
recap() {
  sed -n "s/^$1 *:.* $2=\([0-9]*\).*/\1/p" "$work/$3.log"
}

# A fingerprint of everything the vehicles hold: their boards, flash files, image copies, keys
# and records. The simulated MCUs write their flash file only on erase, finish, restart and
# exit, so it stands still between runs.
vehicles_fingerprint() {
  (cd "$fleet" && find vehicle1 vehicle2 vehicle3 -type f ! -name 'sim.*' ! -name '*.lock' -print0 |
     sort -z | xargs -0 sha256sum)
}
flash_fingerprint() { (cd "$fleet" && sha256sum vehicle*/flash.bin); }

# The newest run folder's summary, as "vehicle outcome state" lines.
latest_run() { find "$fleet/reports" -mindepth 1 -maxdepth 1 -type d | sort | tail -n 1; }
summary() {
  python3 -c '
import json, sys
summary = json.load(open(sys.argv[1] + "/summary.json"))
for line in summary["vehicles"]:
    print(line["vehicle"], line["outcome"].replace(" ", "_"), line["state"])' "$(latest_run)"
}
expect_summary() {
  local expected=$1 what=$2 found
  found=$(summary)
  [ "$found" = "$expected" ] || fail "$what: the summary says
$found
not
$expected"
}
runs_so_far() { find "$fleet/reports" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l; }
# Fails unless the log of run $1 names every refusal that follows it.
expect_refusals() {
  local log=$work/$1.log refusal
  shift
  for refusal in "$@"; do grep -qF "$refusal" "$log" || fail "not refused: $refusal"; done
}
# The inventory's variables as the fleet was shipped (copied before the first change).
restore_variables() {
  rm -rf "$fleet/group_vars" "$fleet/host_vars"
  cp -r "$work/fleet-as-shipped/group_vars" "$work/fleet-as-shipped/host_vars" "$fleet/"
}
# Sets (or, with no value, removes) variable $2 in the inventory's file $1.
set_var() {
  local file=$fleet/$1 name=$2
  sed -i "/^$name:/d" "$file"
  [ $# -lt 3 ] || printf '%s: %s\n' "$name" "$3" >> "$file"
}
board() {
  KMR4150_SIM_STATE=$fleet/$1/board.json KMR4150_BOARD_LOCK=$fleet/$1/board.lock "$settings" "${@:2}"
}

image() {
  python3 -c "import random, sys; random.seed(int(sys.argv[1])); sys.stdout.buffer.write(bytes(random.randrange(256) for _ in range(0x10000 + 40 * 1024 + 300)))" "$1"
}
image 4150 > "$work/firmware-a.bin"
image 4151 > "$work/firmware-b.bin"
image 4152 > "$work/firmware-c.bin"
# Unattended, as the README shows it: -W makes a key without a password.
minisign -G -W -p "$fleet/release/fleet.pub" -s "$work/fleet.key" > /dev/null
for release in a b; do
  minisign -S -s "$work/fleet.key" -m "$work/firmware-$release.bin" -t "release $release" > /dev/null
done
release=$fleet/release/mcu-firmware.bin
use_image() {
  cp "$work/firmware-$1.bin" "$release"
  if [ -e "$work/firmware-$1.bin.minisig" ]; then
    cp "$work/firmware-$1.bin.minisig" "$release.minisig"
  else
    rm -f "$release.minisig"
  fi
}

for i in 0 1 2; do start_sim "${vehicles[$i]}" "$i"; done
for name in "${vehicles[@]}"; do board "$name" dump -o "$work/$name-before.json" 2>/dev/null; done

echo "##### variables refused with their names before anything is done"
use_image a
before=$(vehicles_fingerprint)
cp -r "$fleet" "$work/fleet-as-shipped"
set_var host_vars/vehicle1.yml firmware_mcu_device '[a, b]'
set_var host_vars/vehicle2.yml firmware_mcu_device 42
set_var host_vars/vehicle2.yml firmware_state_dir '{a: 1}'
set_var host_vars/vehicle3.yml firmware_update_retries 500
set_var host_vars/vehicle3.yml firmware_update_retires 2
set_var group_vars/kmr4150_vehicles.yml firmware_src '"{{ inventory_dir }}/release/missing.bin"'
run_playbook kmr4150.fleet.rollout_firmware bad-firmware-variables -e '{"firmware_rollout_batches": [1, 0, "150%"]}'
[ "$status" -ne 0 ] || fail "the rollout with bad variables succeeded"
expect_refusals bad-firmware-variables \
  "vehicle1: firmware_mcu_device must be a path, not a list" \
  "vehicle2: firmware_mcu_device must be a path, not a number" \
  "vehicle2: firmware_state_dir must be a path, not a dictionary" \
  "vehicle3: firmware_update_retries must be a whole number from 0 to 100, not 500" \
  "vehicle3: firmware_update_retires is no variable of the role kmr4150.fleet.firmware (did you mean firmware_update_retries?)" \
  "vehicle1, vehicle2, vehicle3: firmware_rollout_batches: a batch of 0 vehicles" \
  "firmware_rollout_batches: the batch '150%' is neither a number of vehicles (1 or more) nor a percentage (1% to 100%)" \
  "firmware_src: $fleet/release/missing.bin is not found; searched: $fleet/release/missing.bin"
restore_variables
set_var group_vars/kmr4150_vehicles.yml settings_profile_src
run_playbook kmr4150.fleet.apply_settings no-profile
[ "$status" -ne 0 ] || fail "the settings run without a profile succeeded"
grep -q "missing required arguments: settings_profile_src" "$work/no-profile.log" || fail "a missing settings_profile_src is not named"
set_var group_vars/kmr4150_vehicles.yml settings_profile_src fleet-profile.json
set_var group_vars/kmr4150_vehicles.yml settings_command '[kmr4150-settings]'
set_var host_vars/vehicle2.yml settings_seve false
run_playbook kmr4150.fleet.apply_settings bad-settings-variables
[ "$status" -ne 0 ] || fail "the settings run with bad variables succeeded"
expect_refusals bad-settings-variables \
  "vehicle1, vehicle2, vehicle3: settings_command must be a string, not a list" \
  "vehicle2: settings_seve is no variable of the role kmr4150.fleet.settings (did you mean settings_save?)" \
  "settings_profile_src: fleet-profile.json is not found; searched: $collection/roles/settings/files/fleet-profile.json"
restore_variables
[ "$(vehicles_fingerprint)" = "$before" ] || fail "a run with bad variables changed a vehicle"
[ ! -e "$work/updater.calls" ] || fail "a run with bad variables ran the updater: $(cat "$work/updater.calls")"
[ "$(runs_so_far)" = 0 ] || fail "a run with bad variables made a run folder"

echo "##### settings"
run_playbook kmr4150.fleet.apply_settings settings-check --check --diff
[ "$status" -eq 0 ] || fail "the settings check failed"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the settings check changed a vehicle"
for name in "${vehicles[@]}"; do
  [ "$(recap "$name" changed settings-check)" = 1 ] || fail "the check does not say that $name would change"
done
grep -q '^+apn: "fleet.example"' "$work/settings-check.log" || fail "the check's diff does not show the APN"
expect_summary "vehicle1 would_change untouched
vehicle2 would_change untouched
vehicle3 would_change untouched" "the settings check"

run_playbook kmr4150.fleet.apply_settings settings-apply
[ "$status" -eq 0 ] || fail "the settings run failed"
expect_summary "vehicle1 changed saved
vehicle2 changed saved
vehicle3 changed saved" "the settings run"
for name in "${vehicles[@]}"; do
  [ "$(recap "$name" changed settings-apply)" = 1 ] || fail "$name did not change"
  [ -s "$(latest_run)/$name-settings.json" ] || fail "$name's settings report was not kept"
  board "$name" diff "$fleet/fleet.json" > "$work/$name-diff.txt" ||
    fail "$name's board differs from the profile: $(cat "$work/$name-diff.txt")"
done
run_playbook kmr4150.fleet.apply_settings settings-again
[ "$status" -eq 0 ] || fail "the second settings run failed"
for name in "${vehicles[@]}"; do
  [ "$(recap "$name" changed settings-again)" = 0 ] || fail "the second run changed $name"
done

echo "--- vehicle2's board state is damaged: the run stops after its batch"
for name in "${vehicles[@]}"; do board "$name" apply "$work/$name-before.json" > /dev/null; done
cp "$fleet/vehicle2/board.json" "$work/vehicle2-board.json"
echo '{' > "$fleet/vehicle2/board.json"
run_playbook kmr4150.fleet.apply_settings settings-vehicle2-fails
[ "$status" -eq 2 ] || fail "ansible-playbook ended with $status, not 2 (a vehicle failed)"
expect_summary "vehicle1 changed saved
vehicle2 failed untouched
vehicle3 not_reached untouched" "the settings run with a failing vehicle"
board vehicle3 diff "$work/vehicle3-before.json" > /dev/null || fail "the settings run reached vehicle3"
grep -q "Connect failed" "$(latest_run)/summary.json" || fail "the summary does not say why vehicle2 failed"
[ -s "$(latest_run)/vehicle1-settings.json" ] || fail "vehicle1's settings report was not kept"
grep -Eq '^ *"vehicle3 +not reached +untouched' "$work/settings-vehicle2-fails.log" || fail "the table was not printed"
cp "$work/vehicle2-board.json" "$fleet/vehicle2/board.json"

echo "##### firmware"
echo "--- check mode on fresh vehicles: every one would be updated, nothing is written"
before=$(vehicles_fingerprint)
run_playbook kmr4150.fleet.rollout_firmware check-fresh --check --diff
[ "$status" -eq 0 ] || fail "the check failed"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the check changed a vehicle"
! grep -v -- " --info " "$work/updater.calls" || fail "the check ran the updater for more than --info"
expect_summary "vehicle1 would_update untouched
vehicle2 would_update untouched
vehicle3 would_update untouched" "the check on fresh vehicles"
grep -q "^+image SHA-256: $(sha256sum < "$release" | cut -d' ' -f1)" "$work/check-fresh.log" || fail "the check's diff does not show the release"
[ -z "$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name '*.kmr4150-firmware' -newer "$release" 2>/dev/null)" ] ||
  fail "the check left its temporary copy of the image"

echo "--- an unsigned image while the controller has a key: nothing copied, nothing touched"
use_image c
rm -f "$work/updater.calls"
run_playbook kmr4150.fleet.rollout_firmware unsigned
[ "$status" -ne 0 ] || fail "the rollout of an unsigned image succeeded"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the rollout of an unsigned image changed a vehicle"
[ ! -e "$fleet/vehicle1/image" ] || fail "the unsigned image was copied"
[ ! -e "$work/updater.calls" ] || fail "the updater was run: $(cat "$work/updater.calls")"
expect_summary "vehicle1 not_reached untouched
vehicle2 not_reached untouched
vehicle3 not_reached untouched" "the unsigned image"
grep -q '^ *"Stopped: the image has no good signature' "$work/unsigned.log" || fail "the table does not say why the run stopped"

echo "--- a controller without minisign: the run stops and says so"
use_image a
mkdir "$work/no-minisign"
for tool in /usr/bin/*; do
  [ "${tool##*/}" = minisign ] || ln -s "$tool" "$work/no-minisign/"
done
PATH=$work/bin:$work/no-minisign run_playbook kmr4150.fleet.rollout_firmware no-minisign
[ "$status" -ne 0 ] || fail "the rollout without minisign succeeded"
grep -q '"Stopped: minisign, which checks the signature, cannot be run on the controller: .*minisign' "$work/no-minisign.log" ||
  fail "the run does not say that minisign is missing"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the rollout without minisign changed a vehicle"

echo "--- a signed image: every vehicle updated, then every vehicle skipped on proof"
run_playbook kmr4150.fleet.rollout_firmware release-a --diff
[ "$status" -eq 0 ] || fail "the rollout failed"
expect_summary "vehicle1 updated updated
vehicle2 updated updated
vehicle3 updated updated" "the rollout"
for name in "${vehicles[@]}"; do
  cmp -s "$work/firmware-a.bin" "$fleet/$name/image/mcu-firmware.bin" || fail "$name holds another image"
  [ -s "$(latest_run)/$name-update.json" ] || fail "$name's update report was not kept"
done
grep -q "^-image SHA-256: not known (runs the image: no, the MCU is in update mode)" "$work/release-a.log" ||
  fail "the rollout's diff does not show what the MCU ran before"
python3 -c '
import json, sys
summary = json.load(open(sys.argv[1] + "/summary.json"))
assert summary["stopped"] is None and "stopped" not in summary["run"], summary
assert isinstance(summary["run"]["image"]["size"], int), summary["run"]["image"]' "$(latest_run)" ||
  fail "the summary's stopped or size is not as documented"
run_playbook kmr4150.fleet.rollout_firmware release-a-again
[ "$status" -eq 0 ] || fail "the second rollout failed"
expect_summary "vehicle1 skipped untouched
vehicle2 skipped untouched
vehicle3 skipped untouched" "the second rollout"
for name in "${vehicles[@]}"; do
  [ "$(recap "$name" changed release-a-again)" = 0 ] || fail "the second rollout changed $name"
  [ ! -e "$(latest_run)/$name-update.json" ] || fail "$name was updated again"
done

echo "--- the skip decided by reading the flash back, with vehicle1's record gone"
rm -rf "$fleet/vehicle1/state/"mcu-firmware-record*
flash_before=$(flash_fingerprint)
rm -f "$work/updater.calls"
set_var group_vars/kmr4150_vehicles.yml firmware_verify_by_readback true
run_playbook kmr4150.fleet.rollout_firmware release-a-read-back
set_var group_vars/kmr4150_vehicles.yml firmware_verify_by_readback
[ "$status" -eq 0 ] || fail "the rollout that reads the flash back failed"
expect_summary "vehicle1 skipped untouched
vehicle2 skipped untouched
vehicle3 skipped untouched" "the rollout that reads the flash back"
[ "$(grep -c -- " --verify " "$work/updater.calls")" -eq 3 ] || fail "the flash was not read back on each vehicle"
[ "$(flash_fingerprint)" = "$flash_before" ] || fail "reading the flash back changed it"

echo "--- check mode after the rollout, with vehicle3's MCU gone: skip, skip, unreachable"
before=$(vehicles_fingerprint)
mv "$fleet/vehicle3/mcu" "$work/vehicle3-mcu"
run_playbook kmr4150.fleet.rollout_firmware check-done --check
[ "$status" -eq 2 ] || fail "the check ended with $status, not 2 (vehicle3 is unreachable)"
expect_summary "vehicle1 would_skip_(runs_the_image) untouched
vehicle2 would_skip_(runs_the_image) untouched
vehicle3 unreachable untouched" "the check after the rollout"
grep -q "cannot open $fleet/vehicle3/mcu" "$(latest_run)/summary.json" || fail "the check does not say why vehicle3 is unreachable"
mv "$work/vehicle3-mcu" "$fleet/vehicle3/mcu"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the check changed a vehicle"

echo "--- an unsigned image onto vehicles that trust a key: refused by the first, none flashed"
use_image c
sed -i 's/^firmware_public_key_src:.*/firmware_public_key_src: ""/' "$fleet/group_vars/kmr4150_vehicles.yml"
flash_before=$(flash_fingerprint)
rm -f "$work/updater.calls"
run_playbook kmr4150.fleet.rollout_firmware unsigned-onto-keys
[ "$status" -eq 2 ] || fail "ansible-playbook ended with $status, not 2 (the vehicle refused the image)"
expect_summary "vehicle1 failed untouched
vehicle2 not_reached untouched
vehicle3 not_reached untouched" "the unsigned image onto vehicles with keys"
[ "$(flash_fingerprint)" = "$flash_before" ] || fail "an unsigned image was flashed"
grep -q -- "--key-dir $fleet/vehicle1/keys " "$work/updater.calls" || fail "the updater was not given the vehicle's keys"
[ ! -e "$fleet/vehicle1/image/mcu-firmware.bin.minisig" ] || fail "the earlier image's signature was left beside the unsigned one"
python3 -c '
import json, sys
assert json.load(open(sys.argv[1]))["result"]["status"] == 20' "$(latest_run)/vehicle1-update.json" ||
  fail "vehicle1 did not refuse the image as unsigned (20)"
cp "$work/fleet-as-shipped/group_vars/kmr4150_vehicles.yml" "$fleet/group_vars/"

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
stop_sim 1
start_sim vehicle2 1 --fault hang-up:write-flash:20
run_playbook rollout.yml release-b-hang-up
[ "$status" -eq 2 ] || fail "ansible-playbook ended with $status, not 2 (a vehicle failed)"
expect_summary "vehicle1 updated updated
vehicle2 failed partly_written
vehicle3 not_reached untouched" "the failed rollout"
! grep -q "^ok: \[vehicle3\]\|^changed: \[vehicle3\]" "$work/release-b-hang-up.log" || fail "the play reached vehicle3"
cmp -s "$work/firmware-a.bin" "$fleet/vehicle3/image/mcu-firmware.bin" || fail "vehicle3's image was replaced"
grep -Eq '^ *"vehicle3 +not reached +untouched' "$work/release-b-hang-up.log" || fail "the table was not printed"
python3 -c '
import json, sys
line = json.load(open(sys.argv[1] + "/summary.json"))["vehicles"][1]
description = json.load(open(sys.argv[1] + "/vehicle2-update.json"))["mcu_state"]["description"]
assert line["reason"].count(description) <= 1, line' "$(latest_run)" || fail "the failure's reason repeats the MCU's state"

echo "--- check mode after the failed batch"
# The simulated MCU that hung up may have ended already; it writes its flash file as it ends.
stop_sim 1
start_sim vehicle2 1
before=$(vehicles_fingerprint)
rm -f "$work/updater.calls"
run_playbook rollout.yml check-after --check
[ "$status" -eq 0 ] || fail "the check failed"
[ "$(vehicles_fingerprint)" = "$before" ] || fail "the check changed a vehicle"
! grep -v -- " --info " "$work/updater.calls" || fail "the check ran the updater for more than --info"
expect_summary "vehicle1 would_skip_(runs_the_image) untouched
vehicle2 would_update untouched
vehicle3 would_update untouched" "the check after the failed batch"

echo "--- the second vehicle's MCU is back: the run finishes"
run_playbook rollout.yml release-b-finish
[ "$status" -eq 0 ] || fail "the rollout failed"
expect_summary "vehicle1 skipped untouched
vehicle2 updated updated
vehicle3 updated updated" "the finished rollout"
[ "$(recap vehicle1 changed release-b-finish)" = 0 ] || fail "vehicle1 was changed"
echo "rehearsal passed"

#!/usr/bin/env bash
# Debian's Mender client installs our artifacts in standalone mode (`mender install`) through
# the update modules, against the simulated MCU (unpaced) and the simulated board:
#   firmware  an image installs, is named by show-artifact and runs; an unsigned image, one
#             signed by an unknown key and an artifact without Mender's signature are refused
#             with the MCU untouched; a write that fails midway is rolled back to the image
#             before; a standalone rollback of an installed image flashes the one before back
#   settings  a profile changes the board and saves; rolled back, the board holds its earlier
#             settings; a refused profile writes nothing
#
#   install_with_mender.sh firmware|settings MODULES SIMULATOR ARTIFACT_COMMAND WORK SHOT
#
# MODULES is the build's folder of module links, ARTIFACT_COMMAND kmr4150-mender-artifact; our
# commands come first in PATH. SHOT, when not empty, receives what a user sees of one install
# and its rollback.
set -euo pipefail
part=$1 modules=$2 simulator=$3 artifact_command=$4 work=$5 shot=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/vehicle.sh"
require_mount_namespace

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work"
mkdir -p "$work/keys" "$work/state"
trap stop_sim EXIT
cd "$work"

# Mender's own artifact signature (ECDSA P-256), checked through ArtifactVerifyKey.
openssl ecparam -genkey -name prime256v1 -noout -out artifact-key.pem 2>/dev/null
openssl ec -in artifact-key.pem -pubout -out artifact-key.pub.pem 2>/dev/null
setup_mender "{\"ArtifactVerifyKey\": \"$work/artifact-key.pub.pem\"}"

# mender with the arguments after the log's name; its output in $work/$log.log, its status in
# `status`.
mender_step() {
  local log=$1
  shift
  status=0
  run_mender "$@" >"$log.log" 2>&1 || status=$?
  echo "=== mender $* (status $status)"
  cat "$log.log"
}
show_artifact() { run_mender -l error show-artifact 2>/dev/null; }
# A command as a user types it ($1) and what it prints, run as the rest; its output also in
# step.out.
shown() {
  local typed=$1 status=0
  shift
  echo "\$ $typed"
  "$@" >step.out 2>&1 || status=$?
  cat step.out
  [ "$status" -eq 0 ] || echo "(exit status $status)"
  return "$status"
}
# Whether the log holds the text (fixed string).
log_has() { grep -qF -- "$2" "$1.log"; }

if [ "$part" = firmware ]; then
  minisign -G -W -p fleet.pub -s fleet.key >/dev/null
  minisign -G -W -p stranger.pub -s stranger.key >/dev/null
  cp fleet.pub keys/
  "$here/make_image.py" fw1.bin "1.0.0" 24 one
  "$here/make_image.py" fw2.bin "2.0.0" 24 two
  # Each release a security version above the one before, so that rolling fw2 back to fw1 is
  # a downgrade the module must ask for.
  sign() { minisign -S -s "$2" -m "$1" -t "$1 for the test kmr4150-security=$3" >/dev/null; }
  sign fw1.bin fleet.key 1
  mkdir -p unsigned stranger
  for image in fw1.bin fw2.bin; do
    cp "$image" "unsigned/$image"
    cp "$image" "stranger/$image"
    sign "stranger/$image" stranger.key 2
  done
  sign fw2.bin fleet.key 2
  for image in fw1.bin fw2.bin {unsigned,stranger}/fw{1,2}.bin; do
    "$artifact_command" firmware "$image" --sign artifact-key.pem 2>>artifacts.err
  done
  "$artifact_command" firmware fw2.bin -o no-mender-signature.mender
  start_sim --erase-ms 20
  updater_info() { kmr4150-mcu-update --device "$device" --state-dir state --key-dir keys --info "$1"; }
  # Whether the MCU runs the image, as --info proves it (read whole: grep -q would close the pipe).
  runs_image() { grep -q "Runs the image: yes" <<<"$(updater_info "$1")"; }
  # The image part of the flash (from 0x10000), against the image's.
  flash_holds() {
    cmp -s <(tail -c +65537 "$1") <(tail -c +65537 flash.bin | head -c $(($(stat -c %s "$1") - 65536)))
  }

  mender_step install1 install fw1.mender
  [ "$status" -eq 0 ] || fail "fw1.mender was not installed (status $status)"
  log_has install1 "Use 'commit' to update" || fail "mender does not offer the commit"
  mender_step commit1 commit
  [ "$status" -eq 0 ] || fail "the commit of fw1.mender failed"
  [ "$(show_artifact)" = kmr4150-mcu-firmware-1.0.0 ] || fail "show-artifact names '$(show_artifact)'"
  runs_image fw1.bin || fail "the MCU does not run fw1.bin"
  kmr4150-mcu-update --state-dir "$work/state" --history >history.txt
  grep -q "$(sha256sum fw1.bin | cut -c1-64)" history.txt || fail "the history has no line for fw1.bin"
  mender-artifact read fw1.mender >fw1.read 2>&1
  grep -q "rootfs-image.kmr4150-mcu-firmware.version: 1.0.0" fw1.read ||
    fail "fw1.mender does not give the image's version as its software version"
  grep -q "Signature: signed" fw1.read || fail "fw1.mender carries no signature of Mender's"

  # The same image again: proven to run already, so the MCU is left as it is.
  cp flash.bin flash-before.bin
  attempts=$(kmr4150-mcu-update --state-dir "$work/state" --history | grep -c "$(sha256sum fw1.bin | cut -c1-64)")
  mender_step again install fw1.mender
  [ "$status" -eq 0 ] || fail "fw1.mender again failed on an MCU that runs it"
  log_has again "the MCU runs this image already" || fail "the module does not say that the MCU runs the image"
  mender_step commit-again commit
  cmp -s flash.bin flash-before.bin || fail "fw1.mender again changed the MCU's flash"
  [ "$(kmr4150-mcu-update --state-dir "$work/state" --history | grep -c "$(sha256sum fw1.bin | cut -c1-64)")" = "$attempts" ] ||
    fail "fw1.mender again made an update attempt"

  # Refused: by the updater (a reason of its own), or by Mender itself; the MCU untouched. The
  # image the MCU runs is refused as well when its signature would be.
  refusals=(
    "unsigned/fw2.mender|not signed"
    "stranger/fw2.mender|not trusted"
    "unsigned/fw1.mender|not signed"
    "stranger/fw1.mender|not trusted"
    "no-mender-signature.mender|signature"
  )
  for refusal in "${refusals[@]}"; do
    artifact=${refusal%%|*} reason=${refusal#*|}
    mender_step refused install "$artifact"
    [ "$status" -ne 0 ] || fail "$artifact was installed"
    log_has refused "$reason" || fail "the log of $artifact does not say '$reason'"
    cmp -s flash.bin flash-before.bin || fail "$artifact changed the MCU's flash"
    [ "$(show_artifact)" = kmr4150-mcu-firmware-1.0.0 ] || fail "after $artifact, show-artifact names '$(show_artifact)'"
  done
  # The updater's own words reach Mender's log.
  mender_step refused install unsigned/fw2.mender
  log_has refused "Output (stderr) from command" || fail "the module's message is not in mender's log"

  # The fifth block's write answer lost: the write fails midway and is rolled back.
  start_sim --erase-ms 20 --fault drop:write-flash:5
  mender_step midway install fw2.mender
  [ "$status" -ne 0 ] || fail "the install that failed midway reports success"
  log_has midway "Rolling back" || fail "mender did not roll the failed install back"
  log_has midway "Writing failed: the MCU did not accept a block" || fail "the log does not say that the write failed"
  runs_image fw1.bin || fail "after the rollback the MCU does not run fw1.bin"
  flash_holds fw1.bin || fail "after the rollback the flash does not hold fw1.bin"
  [ "$(show_artifact)" = kmr4150-mcu-firmware-1.0.0 ] || fail "after the rollback show-artifact names '$(show_artifact)'"

  # Installed, then rolled back by the user before the commit: the image before is back.
  {
    shown "mender install fw2.mender" run_mender install fw2.mender || fail "fw2.mender was not installed"
    shown "kmr4150-mcu-update --device $device --state-dir state --key-dir keys --info fw2.bin" updater_info fw2.bin
    grep -q "Runs the image: yes" step.out || fail "the MCU does not run fw2.bin"
    shown "mender rollback" run_mender rollback || fail "the rollback of fw2.mender failed"
    shown "mender show-artifact" show_artifact
    shown "kmr4150-mcu-update --device $device --state-dir state --key-dir keys --info fw1.bin" updater_info fw1.bin
    grep -q "Runs the image: yes" step.out || fail "after the rollback the MCU does not run fw1.bin"
  } >shot.txt
  cat shot.txt
  flash_holds fw1.bin || fail "after the rollback the flash does not hold fw1.bin"
  [ "$(show_artifact)" = kmr4150-mcu-firmware-1.0.0 ] || fail "after the rollback show-artifact names '$(show_artifact)'"
  [ -z "$shot" ] || cp shot.txt "$shot"
fi

if [ "$part" = settings ]; then
  # The vehicle's earlier settings, saved: its state file holds its live and saved settings.
  kmr4150-settings dump -o factory.json
  python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
profile = json.load(open(f"{work}/factory.json"))
profile["settings"]["watchdog_timeout_s"] = 50
json.dump(profile, open(f"{work}/before.json", "w"))
profile["settings"]["watchdog_timeout_s"] = 42
profile["settings"]["apn"] = "fleet.example"
json.dump(profile, open(f"{work}/fleet-apn.json", "w"))
profile["settings"]["no_such_setting"] = 1
json.dump(profile, open(f"{work}/broken.json", "w"))
PY
  kmr4150-settings apply before.json --save >/dev/null
  kmr4150-settings dump -o before-dump.json
  for profile in fleet-apn broken; do
    "$artifact_command" settings "$profile.json" --sign artifact-key.pem
  done
  # The board's saved (flash) and live values of the watchdog's time-out and the APN.
  board_values() {
    python3 -c "import json; d = json.load(open('$work/board.json'))
print(*(d[part]['watchdogTimeout'] for part in ('settings', 'flash')), *(d[part]['apn'] for part in ('settings', 'flash')))"
  }
  before=$(board_values)

  mender_step refused install broken.mender
  [ "$status" -ne 0 ] || fail "the refused profile was installed"
  log_has refused "no_such_setting" || fail "the log does not name the unknown setting"
  [ "$(board_values)" = "$before" ] || fail "the refused profile changed the board: $(board_values)"

  mender_step install install fleet-apn.mender
  [ "$status" -eq 0 ] || fail "fleet-apn.mender was not installed"
  [ "$(board_values)" = "42 42 fleet.example fleet.example" ] || fail "the board holds $(board_values)"
  mender_step rollback rollback
  [ "$status" -eq 0 ] || fail "the rollback failed"
  [ "$(board_values)" = "$before" ] || fail "after the rollback the board holds $(board_values), not $before"
  kmr4150-settings dump -o after.json
  cmp -s before-dump.json after.json || fail "after the rollback the board's dump differs from the one before"
  [ "$(show_artifact)" = factory ] || fail "after the rollback show-artifact names '$(show_artifact)'"
  # Installed again and committed: Mender names it.
  mender_step install-again install fleet-apn.mender
  mender_step commit commit
  [ "$(show_artifact)" = kmr4150-settings-fleet-apn ] || fail "after the commit show-artifact names '$(show_artifact)'"
  [ "$(board_values)" = "42 42 fleet.example fleet.example" ] || fail "after the commit the board holds $(board_values)"
fi

[ "$failures" -eq 0 ] && echo "mender $part: all checks passed"
exit $((failures > 0))

#!/usr/bin/env bash
# A Mender standalone install (`mender install`, through the module kmr4150-mcu-firmware) of a
# 448 KiB image against the simulated MCU paced at 115200 baud, beside kmr4150-mcu-update alone
# on another image of the same size in the same run, both from the MCU running its application.
# Goal: Mender's install at most 2 s more. Needs root (mender runs in a private mount
# namespace, see tests/mender/vehicle.sh); about three minutes.
#
#   mender_install_benchmark.sh MODULES SIMULATOR ARTIFACT_COMMAND WORK
#
# Our commands come first in PATH (the build's wrapper sets it).
set -euo pipefail
modules=$1 simulator=$2 artifact_command=$3 work=$4
tests=$(cd "$(dirname "$0")/../../tests/mender" && pwd)
source "$tests/vehicle.sh"
require_mount_namespace
rm -rf "$work"
mkdir -p "$work/keys" "$work/state"
trap stop_sim EXIT
cd "$work"
setup_mender "{}"
minisign -G -W -p fleet.pub -s fleet.key >/dev/null
cp fleet.pub keys/
for name in start alone mender; do
  "$tests/make_image.py" "$name.bin" "$name" 448 "$name"
  minisign -S -s fleet.key -m "$name.bin" >/dev/null
done
"$artifact_command" firmware mender.bin >/dev/null

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The MCU runs an image of its own first, so that both runs start from its application.
start_sim --erase-ms 300
kmr4150-mcu-update --device "$device" --state-dir "$work/state" --key-dir "$work/keys" --quiet start.bin
start_sim --erase-ms 300 --paced

begin=$(now_ms)
kmr4150-mcu-update --device "$device" --state-dir "$work/state" --key-dir "$work/keys" --quiet alone.bin
alone_ms=$(($(now_ms) - begin))

begin=$(now_ms)
run_mender -l error install mender.mender >mender.log 2>&1 || { cat mender.log; echo "mender install failed"; exit 1; }
mender_ms=$(($(now_ms) - begin))
info=$(kmr4150-mcu-update --device "$device" --state-dir "$work/state" --info mender.bin)
grep -q "Runs the image: yes" <<<"$info" ||
  { echo "after mender install the MCU does not run the image"; exit 1; }

extra_ms=$((mender_ms - alone_ms))
printf 'updater alone:          %6d ms\n' "$alone_ms"
printf 'mender install:         %6d ms\n' "$mender_ms"
printf 'mender install extra:   %6d ms (goal: at most 2000 ms) %s\n' "$extra_ms" \
  "$([ "$extra_ms" -le 2000 ] && echo met || echo MISSED)"

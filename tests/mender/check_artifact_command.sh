#!/usr/bin/env bash
# kmr4150-mender-artifact's command line and what it writes: the default output name, the
# artifact's type, device type and software version, and the inputs it refuses.
#
#   check_artifact_command.sh ARTIFACT_COMMAND VERSION WORK
set -uo pipefail
command=$1 version=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
rm -rf "$work"
mkdir -p "$work/out"
cd "$work" || exit 1
"$here/make_image.py" fw-2.0.bin "2.0.0" 4 artifact
"$here/make_image.py" blank.bin "" 4 artifact
head -c 65536 fw-2.0.bin >short.bin
echo '{"format": "kmr4150-settings 1", "settings": {}}' >fleet-apn.json
cp fleet-apn.json 'bad name.json'

# command | status | what its output or message holds
cases=(
  "--version|0|kmr4150-mender-artifact $version"
  "--help|0|Usage: kmr4150-mender-artifact firmware IMAGE"
  "|2|say what to make"
  "firmware|2|no IMAGE given"
  "rootfs fw-2.0.bin|2|unknown command 'rootfs'"
  "firmware fw-2.0.bin --force|2|unknown option '--force'"
  "firmware fw-2.0.bin -o|2|-o needs a file"
  "firmware missing.bin|1|missing.bin is not a regular file"
  "firmware short.bin|1|holds nothing beyond its first 64 KiB"
  "firmware blank.bin|1|has no version text at 0xFFE0"
  "settings bad name.json|1|is not one Mender shows"
  "firmware fw-2.0.bin|0|fw-2.0.mender: kmr4150-mcu-firmware 2.0.0 for kmr4150"
  "firmware fw-2.0.bin -o out/fw.mender|0|out/fw.mender: kmr4150-mcu-firmware 2.0.0"
  "settings fleet-apn.json|0|fleet-apn.mender: kmr4150-settings fleet-apn for kmr4150"
)
for case in "${cases[@]}"; do
  IFS='|' read -r arguments expected_status expected_text <<<"$case"
  if [ "$arguments" = "settings bad name.json" ]; then
    output=$("$command" settings 'bad name.json' 2>&1)
  else
    # shellcheck disable=SC2086
    output=$("$command" $arguments 2>&1)
  fi
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "'$arguments' ended with status $status, not $expected_status: $output"
  grep -qF -- "$expected_text" <<<"$output" || fail "'$arguments' does not say '$expected_text': $output"
done
grep -q "fw-2.0.bin.minisig is missing" <<<"$("$command" firmware fw-2.0.bin 2>&1)" ||
  fail "an image without its .minisig gives no warning"

# Read whole before it is searched: grep -q would close the pipe on mender-artifact.
read_artifact() { mender-artifact read "$1" 2>/dev/null; }
firmware_read=$(read_artifact fw-2.0.mender)
settings_read=$(read_artifact fleet-apn.mender)
for expected in "Name: kmr4150-mcu-firmware-2.0.0" "Compatible devices: '[kmr4150]'" \
  "Type:   kmr4150-mcu-firmware" "rootfs-image.kmr4150-mcu-firmware.version: 2.0.0" "name:     fw-2.0.bin"; do
  grep -qF -- "$expected" <<<"$firmware_read" || fail "fw-2.0.mender lacks '$expected'"
done
for expected in "Name: kmr4150-settings-fleet-apn" "Type:   kmr4150-settings" \
  "rootfs-image.kmr4150-settings.version: fleet-apn"; do
  grep -qF -- "$expected" <<<"$settings_read" || fail "fleet-apn.mender lacks '$expected'"
done

[ "$failures" -eq 0 ] && echo "kmr4150-mender-artifact: all checks passed"
exit $((failures > 0))

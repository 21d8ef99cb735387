#!/bin/bash
# The service and the timer as systemd reads them: systemd-analyze verify has nothing to say,
# and the service runs kmr4150-status on the textfile, then kmr4150-status-down on it. The program just built stands in for the
# installed one, which verify wants to find executable; the manual page the units name is
# looked up where verify looks for it.
set -u
if ! command -v systemd-analyze > /dev/null; then
  echo "systemd-analyze is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

grep -qxF "ExecStart=$INSTALLED_PROGRAM --prometheus --output \${KMR4150_STATUS_TEXTFILE}" \
  "$UNIT_DIR/kmr4150-status.service" || fail "the service does not run $INSTALLED_PROGRAM on the textfile"
grep -qxF "ExecStopPost=$INSTALLED_DOWN_PROGRAM \${KMR4150_STATUS_TEXTFILE}" \
  "$UNIT_DIR/kmr4150-status.service" || fail "the service does not run $INSTALLED_DOWN_PROGRAM on the textfile"
grep -qxF "Environment=KMR4150_STATUS_TEXTFILE=$TEXTFILE" "$UNIT_DIR/kmr4150-status.service" ||
  fail "the service does not name $TEXTFILE"
grep -qxF "EnvironmentFile=-$ENVIRONMENT_FILE" "$UNIT_DIR/kmr4150-status.service" ||
  fail "the service does not read $ENVIRONMENT_FILE"
# The manual page tells the administrator where the two files are.
for file in "$TEXTFILE" "$ENVIRONMENT_FILE"; do
  grep -qF "$file" "$MAN_PAGE" || fail "the manual page does not name $file"
done
sed -e "s|^ExecStart=$INSTALLED_PROGRAM |ExecStart=$BUILT_PROGRAM |" \
    -e "s|^ExecStopPost=$INSTALLED_DOWN_PROGRAM |ExecStopPost=$BUILT_DOWN_PROGRAM |" \
    "$UNIT_DIR/kmr4150-status.service" > "$work/kmr4150-status.service"
cp "$UNIT_DIR/kmr4150-status.timer" "$work/"
mkdir -p "$work/man/man1"
cp "$MAN_PAGE" "$work/man/man1/"

output=$(cd "$work" && MANPATH="$work/man" systemd-analyze verify kmr4150-status.timer \
  kmr4150-status.service 2>&1)
status=$?
[ "$status" -eq 0 ] && [ -z "$output" ] || fail "systemd-analyze verify (status $status): $output"
echo "kmr4150-status.service and kmr4150-status.timer verified"

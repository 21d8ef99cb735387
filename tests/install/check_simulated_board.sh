#!/bin/bash
# The installed utility looks for libKMR4150.so only where the system keeps libraries; the
# launcher runs it on the simulated board from its private directory.
set -u
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
utility="$ROOT/$BINDIR/KMR4150_Utility"
board_dir="$ROOT/$SIMULATED_BOARD_LIBDIR"

runpath=$(readelf -d "$utility" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
case "$runpath" in
  *kmr4150-simulated-board* | *"$BUILD_DIR"*) fail "the utility's RUNPATH names the simulated board: $runpath" ;;
esac

# Without the launcher, and with no vendor library on this machine, the loader finds none.
if ! ldconfig -p | grep -q 'libKMR4150\.so '; then
  env -u LD_LIBRARY_PATH ldd "$utility" | grep -q 'libKMR4150\.so => not found' ||
    fail "the utility finds a libKMR4150.so without the launcher: $(ldd "$utility" | grep libKMR4150)"
fi

# Through the launcher the running utility maps the simulated board from its private directory.
QT_QPA_PLATFORM=offscreen "$ROOT/$BINDIR/kmr4150-utility-simulated" >/dev/null 2>&1 &
pid=$!
mapped=""
for _ in $(seq 1 100); do
  mapped=$(grep -o '/[^ ]*/libKMR4150\.so$' "/proc/$pid/maps" 2>/dev/null | head -n 1)
  [ -n "$mapped" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ "$mapped" = "$board_dir/libKMR4150.so" ] ||
  fail "through the launcher the utility loaded '${mapped:-no libKMR4150.so}', not $board_dir/libKMR4150.so"

# kmr4150-status as its service runs on a machine with the simulated board (README's drop-in).
LD_LIBRARY_PATH="$board_dir" "$ROOT/$BINDIR/kmr4150-status" --prometheus 2>&1 | grep -qx 'kmr4150_up 1' ||
  fail "the installed kmr4150-status does not read the simulated board through LD_LIBRARY_PATH"

[ "$failures" -eq 0 ] && echo "utility loads the simulated board only through the launcher"
exit $((failures > 0))

#!/bin/bash
# The installed utility looks for libKMR4150.so only where the system keeps libraries; the
# launcher runs it on the simulated board from its private directory.
set -u
# No session bus: each utility started here runs, whatever else runs in the session.
export DBUS_SESSION_BUS_ADDRESS=disabled:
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

# The desktop entry's launcher starts the installed utility in its place when the board's
# library is found; kmr4150-utility-simulated runs it under its own name (its window class).
# wait_for_utility PID: until PID is KMR4150_Utility, bounded.
wait_for_utility() {
  for _ in $(seq 1 100); do
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$(readlink -f "$utility")" ] && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
launcher="$LIBEXECDIR/kmr4150/kmr4150-utility-launcher"
case "$(sed -n 's/^Exec=//p' "$ROOT/$DATADIR/applications/KMR4150_Utility.desktop")" in
  */"$launcher") ;;
  *) fail "the desktop entry does not start $launcher" ;;
esac
LD_LIBRARY_PATH="$board_dir" QT_QPA_PLATFORM=offscreen "$ROOT/$launcher" -platform offscreen >/dev/null 2>&1 &
pid=$!
if wait_for_utility "$pid"; then
  [ "$(tr '\0' ' ' <"/proc/$pid/cmdline")" = "$ROOT/$BINDIR/KMR4150_Utility -platform offscreen " ] ||
    fail "the launcher started the utility as '$(tr '\0' ' ' <"/proc/$pid/cmdline")'"
else
  fail "the desktop entry's launcher $launcher did not start $utility"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
QT_QPA_PLATFORM=offscreen "$ROOT/$BINDIR/kmr4150-utility-simulated" >/dev/null 2>&1 &
pid=$!
if wait_for_utility "$pid"; then
  [ "$(tr '\0' '\n' <"/proc/$pid/cmdline" | head -n 1)" = kmr4150-utility-simulated ] ||
    fail "the simulated board's utility runs as '$(tr '\0' '\n' <"/proc/$pid/cmdline" | head -n 1)'"
  grep -qx 'StartupWMClass=kmr4150-utility-simulated' "$ROOT/$DATADIR/applications/kmr4150-utility-simulated.desktop" ||
    fail "the simulated board's desktop entry does not name its window class"
else
  fail "kmr4150-utility-simulated did not start $utility"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

# kmr4150-status as its service runs on a machine with the simulated board (the drop-in of docs/monitoring.md).
LD_LIBRARY_PATH="$board_dir" "$ROOT/$BINDIR/kmr4150-status" --prometheus 2>&1 | grep -qx 'kmr4150_up 1' ||
  fail "the installed kmr4150-status does not read the simulated board through LD_LIBRARY_PATH"

[ "$failures" -eq 0 ] && echo "utility loads the simulated board only through the launcher"
exit $((failures > 0))

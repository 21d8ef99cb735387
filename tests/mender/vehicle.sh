# shellcheck shell=bash
# A simulated vehicle for Debian's Mender client, sourced by the Mender tests and the benchmark:
# a simulated MCU on a pseudo-terminal, a simulated board in a state file, the modules' options
# file, and `run_mender`, which runs mender with a private configuration and data folder and
# puts our modules and /etc/mender in place inside a private mount namespace only (Debian's
# mender reads its modules from /usr/share/mender/modules/v3 and /etc/mender/artifact_info
# whatever it is told), never on the machine itself.
#
# Before sourcing: work (an empty folder to use), simulator, modules (the build's folder of
# module links) and PATH with our commands first.

# Skipped (77) unless this can make mount namespaces: root, as in CI.
require_mount_namespace() {
  if [ "$(id -u)" -ne 0 ] || ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: mender is run in a private mount namespace (unshare -m), which needs root: run as root, as the CI does"
    exit 77
  fi
  command -v mender >/dev/null && command -v mender-artifact >/dev/null || {
    echo "mender-client and mender-artifact are not installed (tools/install-deps.sh installs them)"
    exit 1
  }
}

sim_pid=
stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=
  fi
}

# Starts the simulated MCU on $work/flash.bin with the options given; sets `device` and writes
# the modules' options file $work/mender-mcu.conf for it.
start_sim() {
  stop_sim
  "$simulator" --serial SIM-MENDER "$@" "$work/flash.bin" >"$work/sim.out" 2>>"$work/sim.err" &
  sim_pid=$!
  device=
  for _ in $(seq 200); do
    device=$(head -n 1 "$work/sim.out" 2>/dev/null || true)
    [ -n "$device" ] && break
    sleep 0.05
  done
  [ -n "$device" ] || { echo "the simulated MCU names no device"; exit 1; }
  cat >"$work/mender-mcu.conf" <<CONF
# The vehicle's updater options, one a line.
--device $device
--state-dir $work/state
--key-dir $work/keys
--retries 0
CONF
}

# $work/mender/etc is Mender's /etc/mender, with the configuration given (JSON) and the
# artifact name of a vehicle that Mender never updated.
setup_mender() {
  local config=$1
  mkdir -p "$work/mender/etc" "$work/mender/data" "$work/mender/modules"
  echo "$config" >"$work/mender/etc/mender.conf"
  echo "artifact_name=factory" >"$work/mender/etc/artifact_info"
  echo "device_type=kmr4150" >"$work/mender/data/device_type"
  # Debian's own modules stay beside ours.
  cp -a /usr/share/mender/modules/v3/. "$work/mender/modules/"
  ln -sf "$modules"/* "$work/mender/modules/"
  export MENDER_DATA=$work/mender/data KMR4150_MENDER_CONF=$work/mender-mcu.conf
  export KMR4150_SIM_STATE=$work/board.json KMR4150_BOARD_LOCK=$work/board.lock
}

# mender with the arguments given, as a user runs it in standalone mode.
run_mender() {
  unshare -m --propagation private sh -c '
    mount --bind "$1/modules" /usr/share/mender/modules/v3 &&
    mount --bind "$1/etc" /etc/mender || exit 125
    shift
    exec mender --no-syslog --config /etc/mender/mender.conf --data "$MENDER_DATA" "$@"' \
    run_mender "$work/mender" "$@"
}

#!/bin/bash
# The shipped agent on loopback, as the drop-in starts it: kmr4150-status feeds a node exporter
# on the simulated board, the agent scrapes it and remote-writes to a central Prometheus with
# the remote-write receiver. The central server is stopped for OUTAGE_SECONDS (2 minutes) and
# started again; then its raw kmr4150_up samples of the vehicle must run through the outage
# with no gap longer than two scrapes. Here the agent scrapes every 5 s instead of 30 s (and
# the timer's minute is 5 s), which gives more samples in which a gap would show.
#
#   agent_buffers.sh PROMETHEUS NODE_EXPORTER STATUS_PROGRAM AGENT_YML DROP_IN
set -u
prometheus=$1 node_exporter=$2 status=$3 agent_yml=$4 drop_in=$5
outage=${OUTAGE_SECONDS:-120}
interval=5
vehicle=bus-test
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- "$pid" 2> /dev/null; done
  for pid in "${pids[@]}"; do wait "${pid#-}" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do echo "--- $(basename "$log"), last lines:"; tail -n 15 "$log"; done
  exit 1
}
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# wait_for WHAT SECONDS COMMAND...: runs COMMAND every second until it succeeds.
wait_for() {
  local what=$1 deadline=$((SECONDS + $2))
  shift 2
  until "$@" > /dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "waited ${deadline}s in all for $what"
    sleep 1
  done
}
node_port=$(free_port) central_port=$(free_port) agent_port=$(free_port)
central=http://127.0.0.1:$central_port

# The board's health every 5 s, in a process group of its own so that its sleep ends with it.
mkdir "$work/textfile"
KMR4150_SIM_STATE=$work/board.json setsid bash -c "while :; do
  '$status' --prometheus -o '$work/textfile/kmr4150.prom'; sleep $interval; done" \
  >> "$work/status.log" 2>&1 &
pids+=("-$!")
"$node_exporter" --web.listen-address="127.0.0.1:$node_port" --collector.disable-defaults \
  --collector.textfile --collector.textfile.directory="$work/textfile" >> "$work/node-exporter.log" 2>&1 &
pids+=("$!")
wait_for "the node exporter to serve kmr4150_up 1" 30 \
  bash -c "curl -sf http://127.0.0.1:$node_port/metrics | grep -qx 'kmr4150_up 1'"

# The shipped configuration with this test's ports, interval and central server.
sed -e "s|scrape_interval: 30s|scrape_interval: ${interval}s|" \
    -e "s|'127.0.0.1:9100'|'127.0.0.1:$node_port'|" \
    -e "s|https://prometheus.example.net/api/v1/write|$central/api/v1/write|" \
    "$agent_yml" > "$work/agent.yml"
[ "$(diff "$agent_yml" "$work/agent.yml" | grep -c '^>')" -eq 3 ] ||
  fail "agent.yml no longer has the interval, target and central server this test replaces"
# The drop-in's command line, with this test's files and port for its own.
read -ra command <<< "$(sed -n 's/^ExecStart=\(.\)/\1/p' "$drop_in")"
[ "${command[0]}" = /usr/bin/prometheus ] || fail "the drop-in does not run /usr/bin/prometheus"
agent=("$prometheus")
for arg in "${command[@]:1}"; do
  case $arg in
    --config.file=*) agent+=("--config.file=$work/agent.yml") ;;
    --storage.agent.path=*) agent+=("--storage.agent.path=$work/agent") ;;
    --web.listen-address=*) agent+=("--web.listen-address=127.0.0.1:$agent_port") ;;
    '$ARGS') ;;
    *) agent+=("$arg") ;;
  esac
done

printf 'global: {}\n' > "$work/central.yml"
start_central() {
  "$prometheus" --config.file="$work/central.yml" --storage.tsdb.path="$work/central" \
    --web.listen-address="127.0.0.1:$central_port" --web.enable-remote-write-receiver \
    >> "$work/central.log" 2>&1 &
  central_pid=$!
  pids+=("$central_pid")
  wait_for "the central server to be ready" 60 curl -sf "$central/-/ready"
}
# The vehicle's raw kmr4150_up samples of the last SECONDS, as "time value" lines.
samples() {
  curl -sf "$central/api/v1/query" --data-urlencode \
    "query=kmr4150_up{vehicle=\"$vehicle\",instance=\"$vehicle\",job=\"node\"}[$1s]" |
    python3 -c 'import json, sys
for series in json.load(sys.stdin)["data"]["result"]:
    for time, value in series["values"]:
        print(time, value)'
}
# Whether the newest sample is at least as late as the time given.
has_sample_since() {
  local newest
  newest=$(samples 600 | tail -n 1 | cut -d' ' -f1)
  [ -n "$newest" ] && python3 -c "import sys; sys.exit(not $newest >= $1)"
}

start_central
KMR4150_VEHICLE=$vehicle "${agent[@]}" >> "$work/agent.log" 2>&1 &
pids+=("$!")
wait_for "the vehicle's first kmr4150_up on the central server" 90 has_sample_since 0
sleep $((3 * interval))

stopped=$(date +%s)
kill "$central_pid"
wait "$central_pid"
curl -sf "$central/-/ready" > /dev/null && fail "the central server still answers after its stop"
echo "central server stopped for ${outage}s"
sleep "$outage"
restarted=$(date +%s)
start_central
wait_for "samples of after the restart on the central server" 90 \
  has_sample_since $((restarted + 2 * interval))

samples $(($(date +%s) - stopped + 30)) > "$work/samples"
python3 - "$work/samples" "$stopped" "$restarted" "$((2 * interval + 1))" << 'CHECK' || fail "see above"
import sys
path, stopped, restarted, longest = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
samples = [(float(t), v) for t, v in (line.split() for line in open(path))]
times = [t for t, _ in samples]
problems = []
if not times or times[0] > stopped - 10 or times[-1] < restarted + 10:
    problems.append(f"the samples do not span the outage: {times[:1]} to {times[-1:]}")
gaps = [(b - a, a) for a, b in zip(times, times[1:])]
gap, at = max(gaps, default=(0, 0))
if gap > longest:
    problems.append(f"a gap of {gap:.0f} s after {at - stopped:.0f} s from the stop")
if any(v != "1" for _, v in samples):
    problems.append("a sample that is not 1")
during = sum(stopped <= t <= restarted for t in times)
print(f"{len(times)} samples, {during} of them from the {restarted - stopped:.0f} s outage; "
      f"longest gap {gap:.1f} s")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
CHECK

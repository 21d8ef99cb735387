#!/bin/bash
# The shipped agent configuration as promtool reads it in agent mode, and the drop-in as systemd
# reads it on top of Debian's prometheus.service: neither has anything to say.
#
#   check_agent_config.sh PROMTOOL AGENT_YML DROP_IN
set -u
promtool=$1 agent=$2 drop_in=$3
unit=/lib/systemd/system/prometheus.service
fail() { echo "FAIL: $*"; exit 1; }
said=$("$promtool" check config --agent "$agent" 2>&1) || fail "promtool check config --agent: $said"
if ! command -v systemd-analyze > /dev/null || [ ! -e "$unit" ]; then
  echo "agent.yml checked; systemd-analyze or $unit missing, the drop-in goes unchecked"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/prometheus.service.d"
cp "$unit" "$work/"
cp "$drop_in" "$work/prometheus.service.d/agent.conf"
said=$(cd "$work" && systemd-analyze verify ./prometheus.service 2>&1) && [ -z "$said" ] ||
  fail "systemd-analyze verify with the drop-in: $said"
echo "agent.yml and the drop-in on $unit checked"

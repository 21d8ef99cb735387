#!/bin/bash
# The collection kmr4150.fleet where the package installs it: ansible-galaxy lists it with its
# version, and ansible-playbook finds its playbooks and roles there.
set -u
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export ANSIBLE_COLLECTIONS_PATH=$ROOT/$DATADIR/ansible/collections ANSIBLE_HOME=$WORK/ansible-home
version=$(sed -n 's/^version: *//p' "$(dirname "$0")/../../ansible/galaxy.yml")
listed=$(ansible-galaxy collection list kmr4150.fleet 2>&1)
grep -Eq "^kmr4150\.fleet +$version *$" <<<"$listed" || fail "ansible-galaxy does not list kmr4150.fleet $version: $listed"
for playbook in apply_settings rollout_firmware; do
  ansible-playbook --syntax-check -i localhost, "kmr4150.fleet.$playbook" >/dev/null 2>&1 ||
    fail "ansible-playbook cannot read kmr4150.fleet.$playbook from $ANSIBLE_COLLECTIONS_PATH"
done
[ "$failures" -eq 0 ] && echo "kmr4150.fleet $version installed"
exit $((failures > 0))

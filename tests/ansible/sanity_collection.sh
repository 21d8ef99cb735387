#!/usr/bin/env bash
# ansible-test sanity on the collection's source, copied into WORKDIR as
# ansible_collections/kmr4150/fleet, with Debian's Python. The tests that ansible-test runs
# only in a virtual environment of pinned requirements fetched with pip (ansible-doc, import,
# pep8, pylint, runtime-metadata, validate-modules, yamllint) cannot run with Debian's
# packages alone and are left out; ansible-doc and ansible-lint check the documentation and
# the YAML instead (tests AnsibleDoc.*, AnsibleLint). Fails as well when ansible-test found
# no file to test, which it reports only as a warning.
#
#   sanity_collection.sh SOURCE WORKDIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/collection_copy.sh"
work=$2
copy_collection "$1" "$work"
export ANSIBLE_HOME=$work/ansible-home
skipped=()
for test in ansible-doc import pep8 pylint runtime-metadata validate-modules yamllint; do
  skipped+=(--skip-test "$test")
done
log=$work/sanity.log
status=0
ansible-test sanity --local --python-interpreter /usr/bin/python3 --color no "${skipped[@]}" 2>&1 |
  tee "$log" || status=$?
if ((status != 0)); then
  exit "$status"
fi
if grep -F 'All targets skipped.' "$log" >/dev/null; then
  echo "sanity_collection.sh: ansible-test found no file of the collection to test" >&2
  exit 1
fi
if ! grep -F 'Running sanity test' "$log" >/dev/null; then
  echo "sanity_collection.sh: ansible-test ran no sanity test" >&2
  exit 1
fi

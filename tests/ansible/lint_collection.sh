#!/usr/bin/env bash
# ansible-lint with its production profile over the collection's source, copied into WORKDIR
# as ansible_collections/kmr4150/fleet, where ansible-lint finds the collection's own roles
# and modules, and with its caches in WORKDIR. Fails as well when ansible-lint linted no file
# or could not resolve a module, whose tasks its fqcn rule then leaves unchecked.
#
#   lint_collection.sh SOURCE WORKDIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/collection_copy.sh"
work=$2
copy_collection "$1" "$work"
# The ansible_collections folder itself rather than its parent: with ansible-core 2.14,
# ansible-lint's module lookup searches the parent of the path given here, and would not
# find the collection's own modules. ansible-core takes either form.
export ANSIBLE_COLLECTIONS_PATH=$work/ansible_collections XDG_CACHE_HOME=$work/cache \
       ANSIBLE_HOME=$work/ansible-home
log=$work/lint.log
status=0
ansible-lint --offline --nocolor --profile production 2>&1 | tee "$log" || status=$?
if ((status != 0)); then
  exit "$status"
fi
# The summary's last line, "... on N files.", which a narrow terminal may break.
files=$(tr -s '\n' ' ' <"$log" | grep -oE ' on [0-9]+ files\.' | tail -n 1 | tr -dc '0-9')
if [[ -z $files || $files -eq 0 ]]; then
  echo "lint_collection.sh: ansible-lint linted no file of the collection" >&2
  exit 1
fi
if grep -E 'Unable to (resolve FQCN|load module)' "$log" >/dev/null; then
  echo "lint_collection.sh: ansible-lint could not resolve some of the collection's modules" >&2
  exit 1
fi

#!/usr/bin/env bash
# ansible-lint with its production profile over the collection's source, copied into WORKDIR
# as ansible_collections/kmr4150/fleet, where ansible-lint finds the collection's own roles
# and modules, and with its caches in WORKDIR.
#
#   lint_collection.sh SOURCE WORKDIR
set -euo pipefail
source=$1 work=$2
rm -rf "$work"
mkdir -p "$work/ansible_collections/kmr4150"
cp -r "$source" "$work/ansible_collections/kmr4150/fleet"
rm -f "$work/ansible_collections/kmr4150/fleet/CMakeLists.txt"
cd "$work/ansible_collections/kmr4150/fleet"
export ANSIBLE_COLLECTIONS_PATH=$work XDG_CACHE_HOME=$work/cache ANSIBLE_HOME=$work/ansible-home
exec ansible-lint --offline --nocolor --profile production

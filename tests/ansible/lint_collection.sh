#!/usr/bin/env bash
# ansible-lint with its production profile over the collection's source, copied into WORKDIR
# as ansible_collections/kmr4150/fleet, where ansible-lint finds the collection's own roles
# and modules, and with its caches in WORKDIR.
#
#   lint_collection.sh SOURCE WORKDIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/collection_copy.sh"
work=$2
copy_collection "$1" "$work"
export ANSIBLE_COLLECTIONS_PATH=$work XDG_CACHE_HOME=$work/cache ANSIBLE_HOME=$work/ansible-home
exec ansible-lint --offline --nocolor --profile production

# Sourced by lint_collection.sh and sanity_collection.sh, whose tools want the collection's
# source where an installed collection would be.
#
#   copy_collection SOURCE WORKDIR
#
# Copies SOURCE into a fresh WORKDIR as ansible_collections/kmr4150/fleet, without the build's
# CMakeLists.txt, which is no part of the collection, and changes into the copy.
copy_collection() {
  local source=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work/ansible_collections/kmr4150"
  cp -r "$source" "$work/ansible_collections/kmr4150/fleet"
  rm -f "$work/ansible_collections/kmr4150/fleet/CMakeLists.txt"
  cd "$work/ansible_collections/kmr4150/fleet"
}

# Sourced by lint_collection.sh and sanity_collection.sh, whose tools want the collection's
# source where an installed collection would be.
#
#   copy_collection SOURCE WORKDIR
#
# Copies SOURCE into a fresh WORKDIR as ansible_collections/kmr4150/fleet, without the build's
# CMakeLists.txt, which is no part of the collection, and changes into the copy.
#
# ansible-lint and ansible-test take their file lists from git (ls-files) of the repository
# that holds the working folder. A build folder inside the project's work tree is git-ignored
# there, so both would see no file at all; the copy is therefore a git repository of its own,
# with every file added to its index, wherever WORKDIR lies.
copy_collection() {
  local source=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work/ansible_collections/kmr4150"
  cp -r "$source" "$work/ansible_collections/kmr4150/fleet"
  rm -f "$work/ansible_collections/kmr4150/fleet/CMakeLists.txt"
  cd "$work/ansible_collections/kmr4150/fleet" || return
  # A git of the caller's (a hook, a script under git) must not point the tools elsewhere.
  unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE GIT_OBJECT_DIRECTORY GIT_COMMON_DIR
  git init -q .
  # The project's .gitignore does not reach this repository: bytecode of a run in the source
  # folder stays out of the checks, as it stays out of the project's git, and so does
  # ansible-test's own output.
  printf '%s\n' '__pycache__/' '*.py[co]' '/tests/output/' >> .git/info/exclude
  git add -A
  if [[ -z $(git ls-files) ]]; then
    echo "copy_collection: no file of $source in the copy's git index" >&2
    return 1
  fi
}

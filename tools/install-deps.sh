#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, only those missing.
set -euo pipefail

packages=(build-essential cmake pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-wayland libgl-dev fonts-dejavu-core
          libgtest-dev qt6-svg-dev
          qt6-base-private-dev  # the close tests deliver a close request as the window system does
          nlohmann-json3-dev   # settings profiles and the simulated board's state file
          libsodium-dev        # the updater checks the images' minisign signatures with it
          libsystemd-dev       # the updater's attempts and the utility's event lines to the journal
          minisign             # makes keys and signs images (the tests and the rehearsal)
          clang libclang-rt-14-dev  # the fuzz targets
          dbus-daemon          # a private session bus for the one-utility-per-board tests
          desktop-file-utils   # checks the installed desktop entries
          appstream            # checks the installed AppStream metainfo
          dpkg-dev file        # cpack -G DEB computes the packages' dependencies with them
          lintian              # checks the packages
          ansible-core         # builds the Ansible collection and rehearses its roles
          ansible-lint         # lints the collection
          git                  # ansible-lint and ansible-test list the collection's files with it;
                               # the documentation's link checker lists the tracked Markdown files
          python3              # the documentation's link checker
          prometheus           # promtool: tests the alert rules, checks kmr4150-status' metrics;
                               # the agent and the central server of the buffering test
          prometheus-node-exporter  # serves kmr4150-status' textfile to the agent in that test
          mender-client        # the Mender tests install our artifacts with Debian's client
          mender-artifact      # kmr4150-mender-artifact writes the artifacts with it
          openssl)             # the Mender tests make the key of Mender's artifact signature

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

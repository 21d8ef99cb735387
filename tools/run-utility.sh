#!/usr/bin/env bash
# Builds everything and starts KMR4150_Utility on the simulated board.
# Another libKMR4150.so can take the simulated board's place: LD_LIBRARY_PATH=/its/dir tools/run-utility.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running headless on Qt's offscreen platform (Ctrl+C ends it)." >&2
  echo "tools/screenshots.sh renders every tab into PNG files instead." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec build/release/utility/KMR4150_Utility "$@"

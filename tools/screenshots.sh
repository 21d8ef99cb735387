#!/usr/bin/env bash
# Renders the main window with each tab selected into PNG files, headless: tools/screenshots.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKMR_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target kmr4150-utility-screenshots
QT_QPA_PLATFORM=offscreen build/release/tools/screenshots/kmr4150-utility-screenshots "${1:-screenshots}"

#!/bin/sh
# Installs the build in $BUILD_DIR into the empty staging directory $STAGE.
set -eu
rm -rf "$STAGE"
DESTDIR="$STAGE" cmake --install "$BUILD_DIR" >/dev/null

#!/bin/bash
# Builds the C example client against the staged update library, with pkg-config or with CMake
# ($1), and runs it on an image whose version text it must report.
set -eu
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"
libdir="$ROOT/$LIBDIR"

case "$1" in
  pkg-config)
    # The staging directory stands for the system root; pkg-config prefixes the file's paths.
    export PKG_CONFIG_SYSROOT_DIR="$STAGE" PKG_CONFIG_LIBDIR="$libdir/pkgconfig"
    export PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1
    flags=$(pkg-config --cflags --libs kmr4150-mcu-update)
    case "$flags" in
      *"-I$ROOT/$INCLUDEDIR"*"-L$libdir"*) ;;
      *) echo "FAIL: pkg-config does not lead into the staging directory: $flags"; exit 1 ;;
    esac
    # shellcheck disable=SC2086
    "$CC" -std=c11 -Wall -Wextra -Wpedantic -Werror $CLIENT_FLAGS "$EXAMPLE/main.c" $flags -o mcu_update_client
    client=./mcu_update_client
    ;;
  cmake)
    cmake -S "$EXAMPLE" -B build -DCMAKE_PREFIX_PATH="$ROOT" -DCMAKE_C_COMPILER="$CC" \
      -DCMAKE_C_FLAGS="-Werror $CLIENT_FLAGS" >configure.log || { cat configure.log; exit 1; }
    package_dir=$(sed -n 's/^KMR4150_MCU_Update_DIR:PATH=//p' build/CMakeCache.txt)
    [ "$package_dir" = "$libdir/cmake/KMR4150_MCU_Update" ] ||
      { echo "FAIL: CMake found the package in '$package_dir'"; exit 1; }
    cmake --build build >build.log || { cat build.log; exit 1; }
    client=build/mcu_update_client
    ;;
esac

# 70000 bytes with the version text at 0xFFE0; no serial line is opened without --update.
head -c 70000 /dev/zero >image.bin
printf 'V7.3-abc' | dd of=image.bin bs=1 seek=$((0xFFE0)) conv=notrunc status=none
output=$(LD_LIBRARY_PATH="$libdir" "$client" image.bin)
echo "$output"
[ "$output" = $'KMR4150_MCU_Update 1.0\nimage version: V7.3-abc' ] || { echo "FAIL: unexpected output"; exit 1; }

#!/bin/bash
# Every file a user, a package or a client expects in the installed tree, and nothing of the
# simulated board on the library search path.
set -u
cd "$ROOT" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected=(
  "$BINDIR/KMR4150_Utility" "$BINDIR/kmr4150-utility-simulated"
  "$BINDIR/kmr4150-mcu-update" "$BINDIR/kmr4150-mcu-sim" "$BINDIR/kmr4150-board"
  "$BINDIR/kmr4150-settings" "$BINDIR/kmr4150-status"
  "$SYSTEMD_UNIT_DIR/kmr4150-status.service" "$SYSTEMD_UNIT_DIR/kmr4150-status.timer"
  "$LIBDIR/libKMR4150_MCU_Update.so.1" "$LIBDIR/libKMR4150_MCU_Update.so"
  "$INCLUDEDIR/KMR4150_MCU_Update.h" "$INCLUDEDIR/KMR4150.h"
  "$LIBDIR/pkgconfig/kmr4150-mcu-update.pc"
  "$LIBDIR/cmake/KMR4150_MCU_Update/KMR4150_MCU_UpdateConfig.cmake"
  "$LIBDIR/cmake/KMR4150_MCU_Update/KMR4150_MCU_UpdateConfigVersion.cmake"
  "$LIBDIR/cmake/KMR4150_MCU_Update/KMR4150_MCU_UpdateTargets.cmake"
  "$SIMULATED_BOARD_LIBDIR/libKMR4150.so"
  "$DATADIR/applications/KMR4150_Utility.desktop" "$LIBEXECDIR/kmr4150/kmr4150-utility-launcher"
  "$LIBEXECDIR/kmr4150/kmr4150-status-down"
  "$DATADIR/applications/kmr4150-utility-simulated.desktop"
  "$DATADIR/icons/hicolor/scalable/apps/kmr4150-utility.svg"
  "$DATADIR/metainfo/io.github.kmr4150.KMR4150_Utility.metainfo.xml"
)
# The Ansible collection, where its package is made.
case " $PACKAGES " in
  *" kmr4150-ansible "*)
    collection=$DATADIR/ansible/collections/ansible_collections/kmr4150/fleet
    expected+=("$collection/MANIFEST.json" "$collection/FILES.json" "$collection/README.md"
               "$collection/roles/firmware/meta/argument_specs.yml"
               "$collection/roles/settings/meta/argument_specs.yml"
               "$collection/plugins/modules/mcu_firmware.py" "$collection/playbooks/rollout_firmware.yml"
               "$collection/plugins/action/role_variables.py"
               "$collection/examples/simulated-fleet/vehicles.ini") ;;
esac
# The Mender modules and inventory, each a link to the one program, where Mender looks for them.
case " $PACKAGES " in
  *" kmr4150-mender "*)
    mender_names=("$DATADIR/mender/modules/v3/kmr4150-mcu-firmware" "$DATADIR/mender/modules/v3/kmr4150-settings"
                  "$DATADIR/mender/inventory/mender-inventory-kmr4150")
    for name in "${mender_names[@]}"; do
      [ -L "$name" ] && [ "$(readlink -f "$name")" = "$ROOT/$LIBEXECDIR/kmr4150/kmr4150-mender" ] ||
        fail "$name does not link to $LIBEXECDIR/kmr4150/kmr4150-mender"
    done
    [ -x "$LIBEXECDIR/kmr4150/kmr4150-mender" ] || fail "$LIBEXECDIR/kmr4150/kmr4150-mender is not executable"
    expected+=("$BINDIR/kmr4150-mender-artifact" "$MANDIR/man1/kmr4150-mender.1.gz") ;;
esac
for package in $PACKAGES; do
  expected+=("$DATADIR/doc/$package/copyright" "$DATADIR/doc/$package/changelog.Debian.gz"
             "$DATADIR/lintian/overrides/$package")
done
for file in "${expected[@]}"; do
  [ -e "$file" ] || fail "missing $file"
done

for program in "$BINDIR"/*; do
  [ -x "$program" ] || fail "$program is not executable"
  [ -f "$MANDIR/man1/$(basename "$program").1.gz" ] || fail "no manual page for $(basename "$program")"
done

# Every package's changelog is the project's, signed by the configured maintainer.
for package in $PACKAGES; do
  changelog="$DATADIR/doc/$package/changelog.Debian.gz"
  [ -f "$changelog" ] || continue
  signature=$(gzip -dc "$changelog" | sed -n 's/^ -- \(.*\)  .*/\1/p' | head -n 1)
  [ "$signature" = "$MAINTAINER" ] || fail "$changelog is signed '$signature', not '$MAINTAINER'"
done

# The desktop entry that the metainfo says the program is launched by is installed.
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' \
  "$DATADIR/metainfo/io.github.kmr4150.KMR4150_Utility.metainfo.xml" 2>/dev/null)
[ -n "$launchable" ] && [ -f "$DATADIR/applications/$launchable" ] ||
  fail "the metainfo launches '$launchable', which is not in $DATADIR/applications"

# The versioned library: the soname file and the link name both lead to one file, whose soname
# is libKMR4150_MCU_Update.so.1.
soname=$(readelf -d "$LIBDIR/libKMR4150_MCU_Update.so" 2>/dev/null | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[ "$soname" = "libKMR4150_MCU_Update.so.1" ] || fail "soname is '$soname'"
[ -L "$LIBDIR/libKMR4150_MCU_Update.so" ] || fail "the link name is not a symbolic link"
[ "$(readlink -f "$LIBDIR/libKMR4150_MCU_Update.so")" = "$(readlink -f "$LIBDIR/libKMR4150_MCU_Update.so.1")" ] ||
  fail "the link name and the soname lead to different files"

# A libKMR4150.so anywhere the loader searches would shadow the vendor's.
for shadow in $(printf '%s\n' "$LIBDIR/libKMR4150.so" lib/libKMR4150.so | sort -u); do
  [ ! -e "$shadow" ] || fail "the simulated board is on the library path: $shadow"
done

[ "$failures" -eq 0 ] && echo "installed tree complete"
exit $((failures > 0))

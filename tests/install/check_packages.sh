#!/bin/bash
# Makes this build's Debian packages as a packager does, with cpack and a maintainer given, and
# has lintian check them: no error and no warning. Skipped (77) without lintian, or for a build
# that is not configured for /usr, which cpack refuses to package.
set -u
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (tools/install-deps.sh installs it): packages not checked"
  exit 77
fi
if [ "$PREFIX" != /usr ]; then
  echo "this build is configured for $PREFIX; packages are made from one for /usr (tools/test.sh)"
  exit 77
fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$WORK"
mkdir -p "$WORK"
if ! "$CPACK" -G DEB --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK" \
    -D "CPACK_PACKAGE_CONTACT=$MAINTAINER" >"$WORK/cpack.log" 2>&1; then
  cat "$WORK/cpack.log"
  echo "FAIL: cpack could not make the packages"
  exit 1
fi

debs=()
for package in $PACKAGES; do
  deb=$(find "$WORK" -maxdepth 1 -name "${package}_*.deb" | head -n 1)
  if [ -z "$deb" ]; then
    fail "cpack made no package $package"
    continue
  fi
  debs+=("$deb")
  maintainer=$(dpkg-deb --field "$deb" Maintainer)
  [ "$maintainer" = "$MAINTAINER" ] || fail "$package has the maintainer '$maintainer'"
  signature=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/doc/$package/changelog.Debian.gz" |
    gzip -dc | sed -n 's/^ -- \(.*\)  .*/\1/p' | head -n 1)
  [ "$signature" = "$MAINTAINER" ] || fail "the changelog of $package is signed '$signature'"
  # Once the folder of trusted firmware keys exists, only signed images are flashed: no package
  # makes it, placing the first key does.
  if dpkg-deb --contents "$deb" | grep -q 'firmware-keys'; then
    fail "$package makes the folder of trusted firmware keys"
  fi
done
[ "$(find "$WORK" -maxdepth 1 -name '*.deb' | wc -l)" -eq "${#debs[@]}" ] ||
  fail "cpack made other packages than $PACKAGES: $(cd "$WORK" && echo *.deb)"

if [ ${#debs[@]} -gt 0 ]; then
  lintian --fail-on error,warning --tag-display-limit 0 "${debs[@]}" >"$WORK/lintian.log" 2>&1
  status=$?
  cat "$WORK/lintian.log"
  [ "$status" -eq 0 ] || fail "lintian reports errors or warnings (exit status $status)"
fi

[ "$failures" -eq 0 ] && echo "${#debs[@]} packages made; lintian reports no error and no warning"
exit $((failures > 0))

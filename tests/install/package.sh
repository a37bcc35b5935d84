#!/usr/bin/env bash
# The Debian package: named roror_<version>_<arch>.deb, holding the install tree under /usr, its
# dependencies those dpkg-shlibdeps found plus the QML modules and fonts the window loads, and no
# error from lintian.
# Usage: package.sh <scripts/package> <build folder> <expected list> <version>
set -euo pipefail
package_script=$1
build=$2
expected=$3
version=$4
fail() {
  echo "package: $*" >&2
  exit 1
}

rm -f "$build"/package/roror_*.deb
deb=$("$package_script" "$build")
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "roror_${version}_${arch}.deb" ] || fail "the package is named $(basename "$deb")"

listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(sed 's|^|usr/|' "$expected" | LC_ALL=C sort)
[ "$listed" = "$wanted" ] || fail "the package holds other files than expected:
$(diff <(echo "$wanted") <(echo "$listed") || true)"
echo "package: $(basename "$deb") holds:"
echo "$listed"

depends=$(dpkg-deb -f "$deb" Depends)
echo "package: Depends: $depends"
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6quick6 libqt6qml6 libqt6svg6 libqt6dbus6 libxcb1 \
  qt6-qpa-plugins procps qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts \
  qml6-module-qtquick-shapes qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel \
  fonts-material-design-icons-iconfont fonts-noto-cjk fonts-inter fonts-noto-core fonts-quicksand fonts-jetbrains-mono; do
  echo "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$needed" || fail "Depends names no $needed"
done

lintian --tag-display-limit 0 "$deb" >"$build/package/lintian.log" 2>&1 || true
cat "$build/package/lintian.log"
! grep -q '^E: ' "$build/package/lintian.log" || fail "lintian reports errors"
echo "package: lintian reports no error"

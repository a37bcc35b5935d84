#!/usr/bin/env bash
# A staged install (DESTDIR) under each kind of prefix holds exactly the expected files, its helper
# where the program looks for it, and a desktop entry and metainfo that Debian's validators accept.
# Usage: install_tree.sh <build folder> <expected list> <helper path relative to bin>
set -euo pipefail
build=$1
expected=$2
helper_from_bin=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/roror-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "install tree: $*" >&2
  exit 1
}

for prefix in /usr /usr/local /home/someone/.local; do
  stage="$work/stage$(echo "$prefix" | tr / _)"
  DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
  root="$stage$prefix"
  listed=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  wanted=$(sed "s|^|${prefix#/}/|" "$expected" | LC_ALL=C sort)
  [ "$listed" = "$wanted" ] || fail "the install under $prefix holds other files than expected:
$(diff <(echo "$wanted") <(echo "$listed") || true)"
  [ -x "$root/bin/roror" ] || fail "$prefix/bin/roror is not executable"
  helper=$(realpath -m "$root/bin/$helper_from_bin/roror-mount-look")
  [ -x "$helper" ] || fail "the program under $prefix would look for its helper at ${helper#"$stage"}, which is not there"
  desktop-file-validate "$root/share/applications/io.github.roror.Roror.desktop" ||
    fail "desktop-file-validate refused the desktop entry"
  appstreamcli validate --no-net --explain "$root/share/metainfo/io.github.roror.Roror.metainfo.xml" ||
    fail "appstreamcli refused the metainfo"
  for size in 16 48 256; do
    file "$root/share/icons/hicolor/${size}x${size}/apps/io.github.roror.Roror.png" |
      grep -q "PNG image data, $size x $size" || fail "the ${size}px icon is not a ${size}x${size} PNG"
  done
done
echo "install tree: the staged installs hold what they should"

#!/usr/bin/env bash
# End-to-end check of Smart Clean on a Linux desktop's home in the real window: caches of apps and
# browsers (two profiles), a Flatpak app, developer tools' caches, session logs, a crash report of the
# user's own and the Trash go; model weights, a virtualenv and an IDE's history kept in ~/.cache,
# browser profiles, history in ~/.local/state, documents, and what a link out of the home leads to
# stay. Scan, then Start Cleaning and its confirmation; the home is compared before and after:
# nothing changed but what the clean was meant to take.
# Usage: linux_clean.sh <roror>
set -euo pipefail
roror=$1

fail() {
  echo "Linux clean test: $*" >&2
  [ -n "${work:-}" ] && [ -f "$work/roror.log" ] && tail -n 20 "$work/roror.log" >&2
  exit 1
}

tools="import convert compare"
. "$(dirname "$0")/session.sh"

outside="$work/outside"
export APPORT_REPORT_DIR="$work/crash"
put() { mkdir -p "$(dirname "$1")" && head -c "$2" /dev/urandom >"$1"; }

goes=(
  ".cache/thumbnails/large/0a1b.png" ".cache/fontconfig/abc-le64.cache-8"
  ".cache/google-chrome/Default/Cache/Cache_Data/f_000001" ".cache/google-chrome/Profile 1/Cache/Cache_Data/f_000002"
  ".config/google-chrome/Default/Code Cache/js/1f2e" ".config/google-chrome/Profile 1/Service Worker/CacheStorage/ab/0"
  ".cache/mozilla/firefox/x1y2.default-release/cache2/entries/AB12" ".var/app/org.gnome.Maps/cache/tiles/1.png"
  ".cache/pip/http-v2/a/0123" ".cache/yarn/v6/npm-left-pad-1.3.0/package.json" ".cache/go-build/0a/0a1b-d"
  ".npm/_cacache/index-v5/00/aa" ".xsession-errors" ".local/share/xorg/Xorg.0.log"
  ".local/share/Trash/files/old-notes.txt" ".local/share/Trash/info/old-notes.txt.trashinfo"
)
stays=(
  ".cache/huggingface/hub/models--org--model/blobs/weights" ".cache/pypoetry/virtualenvs/app-py3.11/lib/site.py"
  ".cache/JetBrains/PyCharm2024.1/LocalHistory/changes" ".config/google-chrome/Default/Bookmarks"
  ".mozilla/firefox/x1y2.default-release/places.sqlite" ".var/app/org.gnome.Maps/data/places.json"
  ".local/state/less/history" "Documents/report.odt"
)
size=1000
for file in "${goes[@]}" "${stays[@]}"; do
  size=$((size + 1500))
  put "$home/$file" "$size"
done
put "$APPORT_REPORT_DIR/_usr_bin_gedit.$(id -u).crash" 19000
put "$outside/cargo/registry/cache/index/serde-1.0.0.crate" 7500
ln -s "$outside/cargo" "$home/.cargo"

picture() {
  find "$home" "$outside" "$APPORT_REPORT_DIR" ! -type d -printf '%p\t%s\t%l\n' | sort
}
picture >"$work/before.txt"
gone() {
  local file
  for file in "${goes[@]}"; do [ ! -e "$home/$file" ] || return 1; done
  [ -z "$(ls -A "$APPORT_REPORT_DIR")" ]
}

launch_roror "$roror"
show_page 1
# Scan (left of the protection-list button, 26 wide, 16 apart) until the report is in; then Start
# Cleaning (left of Scan) and its confirmation.
click_until_changed "$(($(header_right) - 26 - 16 - 46))" 158 \
  "$(($(header_right) - 224 - 34))x40+$((224 + 34 + 20))+138" "the preview's report did not come (see the header)"
click_until_changed "$(($(header_right) - 26 - 16 - 66))" 158 "$(middle_region)" \
  "Start Cleaning asked for no confirmation"
accept_confirmation
for _ in $(seq 240); do
  gone && break
  process_ended "$app_pid" && fail "the program ended during the clean"
  sleep 0.25
done
sleep 1
picture >"$work/after.txt"

# What was there before and is still there, against what should be; what is new lies only in the
# program's own settings and caches.
before_paths() { cut -f1 "$work/before.txt"; }
grep -F -x -v -f <(for file in "${goes[@]}"; do echo "$home/$file"; done; echo "$APPORT_REPORT_DIR/_usr_bin_gedit.$(id -u).crash") \
  <(before_paths) >"$work/expected-paths.txt" || true
grep -F -f <(sed 's/$/\t/' "$work/expected-paths.txt") "$work/before.txt" >"$work/expected.txt" || true
grep -F -f <(before_paths | sed 's/$/\t/') "$work/after.txt" >"$work/kept.txt" || true
diff -u "$work/expected.txt" "$work/kept.txt" >&2 || fail "the home after the clean is not the home before less what the preview listed"
new=$(grep -F -v -f <(before_paths | sed 's/$/\t/') "$work/after.txt" | cut -f1 \
  | grep -v -e "^$home/.config/" -e "^$home/.cache/" -e "^$home/.local/share/" || true)
[ -z "$new" ] || fail "files appeared outside the program's own folders: $new"
[ -L "$home/.cargo" ] || fail "the link out of the home is gone"
echo "Linux clean: $(wc -l <"$work/before.txt") files before, $(wc -l <"$work/kept.txt") of them kept, as expected"

#!/usr/bin/env bash
# End-to-end check of the real program over a home on a share that stops answering while it runs
# (tests/fixtures/status/pausing-home-fuse.py): page switches and a click, before and after the
# share stops, each leave the window answering a window manager's ping within 200 ms, and Quit
# ends the window. The share then answers again, so that everything still waiting on it ends.
# It runs in a private mount namespace of its own, so nothing it mounts is seen outside.
# Usage: home_share_hangs.sh <roror> <roror_window_ping>
set -euo pipefail
roror=$1
ping_window=$2

fail() {
  echo "home share window test: $*" >&2
  [ -n "${work:-}" ] && [ -f "$work/roror.log" ] && tail -n 30 "$work/roror.log" >&2
  [ -n "${work:-}" ] && [ -f "$work/control" ] && echo answer >"$work/control"
  exit 1
}
skip() {
  echo "home share window test: skipped: $*"
  exit 77
}

fixtures=$(cd "$(dirname "$0")/../fixtures/status" && pwd)
. "$(dirname "$0")/private_mounts.sh"

tools="import compare umount"
. "$(dirname "$0")/session.sh"

# The home the share shows, lived in.
source_home="$work/home-source"
mkdir -p "$source_home"/{Documents,Downloads,Desktop,Pictures,Code/app/node_modules} "$source_home/.config" \
  "$source_home/.local/share" "$source_home/.cache"
echo "notes" >"$source_home/Documents/notes.txt"
echo "{}" >"$source_home/Code/app/package.json"
head -c 200000 /dev/zero >"$source_home/Downloads/setup.pkg"
. "$(dirname "$0")/home_share.sh"
launch_roror env "${roror_env[@]}" "$roror"
sleep 1

answers "after the start"
# Before the share stops: each page, and a click in Storage Analysis's page.
for page in 5 6 4 1 0; do
  show_page "$page"
  answers "after showing page $page"
done
show_page 4
click "$((width / 2))" 400 0.3
answers "after a click on a page"

# The share stops answering: the same again, on pages and places never drawn before too.
echo hang >"$work/control"
sleep 0.5
for page in 6 5 2 3 4 0; do
  click "$sidebar_x" "$(sidebar_y "$page")" 0.3
  answers "after a switch to page $page with the home not answering"
done
click "$((width / 2))" 400 0.3
answers "after a click with the home not answering"
xdotool mousemove --window "$window" "$((width - 40))" "$((height - 40))"
sleep 0.3
answers "after the pointer moved with the home not answering"

# Quit (Ctrl+Q) ends the window while the home still does not answer.
# The window may be gone before the key is let go, which xdotool reports as an error.
xdotool key --window "$window" ctrl+q 2>/dev/null || true
gone=""
for _ in $(seq 100); do
  if ! xdotool search --onlyvisible --name '^Roror$' >/dev/null 2>&1; then
    gone=yes
    break
  fi
  sleep 0.1
done
[ -n "$gone" ] || fail "Quit did not end the window while the home did not answer"
echo answer >"$work/control"
for _ in $(seq 200); do
  process_ended "$app_pid" && break
  sleep 0.1
done
process_ended "$app_pid" || fail "the program did not end once the home answered again"
echo "home share window test: passed"

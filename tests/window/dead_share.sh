#!/usr/bin/env bash
# End-to-end check of the real program over a lived-in home in which a projects folder and one cache
# location lie on shares that hang (tests/fixtures/status/hanging-folder-fuse.py: each project's
# node_modules never opens). Project Cleanup scans the projects folder, Storage Analysis the same
# folder (waiting behind it on the share) and Smart Clean previews the caches, all under way at once,
# while the window keeps answering: its pages switch and the Overview's figures keep coming. Then
# Project Cleanup and Storage Analysis each say that the folder stopped answering, past their limits.
# It runs in a private mount namespace of its own, so nothing it mounts is seen outside.
# Usage: dead_share.sh <roror> [shots folder]
set -euo pipefail
roror=$1
shots=${2:-}

fail() {
  echo "dead share window test: $*" >&2
  [ -n "${work:-}" ] && [ -f "$work/roror.log" ] && tail -n 30 "$work/roror.log" >&2
  [ -n "$shots" ] && [ -n "${work:-}" ] && mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null
  exit 1
}
skip() {
  echo "dead share window test: skipped: $*"
  exit 77
}

fixtures=$(cd "$(dirname "$0")/../fixtures/status" && pwd)
. "$(dirname "$0")/private_mounts.sh"

tools="import convert compare umount"
. "$(dirname "$0")/session.sh"

# The shares go first: a program or a removal that waits on one holds until its server ends.
share_pids=()
share_points=()
end_shares() {
  local point pid
  for point in "${share_points[@]}"; do umount -l "$point" 2>/dev/null || true; done
  for pid in "${share_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${share_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  share_points=()
  share_pids=()
}
trap 'end_shares; session_cleanup' EXIT

# Mounts a hanging share at `point`: `projects` folders p0, p1, ... each holding package.json and a
# node_modules that never opens.
mount_hanging() {
  local point=$1 projects=$2
  mkdir -p "$point"
  /usr/bin/python3 "$fixtures/hanging-folder-fuse.py" "$point" node_modules "$projects" >"$work/share-$projects.log" 2>&1 &
  share_pids+=($!)
  share_points+=("$point")
  for _ in $(seq 200); do
    grep -q " $point " /proc/self/mountinfo && return 0
    sleep 0.1
  done
  fail "the share at $point was not mounted: $(cat "$work/share-$projects.log")"
}

# A home as a user leaves it: documents, downloads, caches, a project of their own. "Code" sorts first
# among its folders, so it is the chooser's first row.
mkdir -p "$home"/{Documents,Downloads,Music,Pictures} "$home/Library/Caches/com.example.editor" \
  "$home/.cache/thumbnails" "$home/.config" "$home/.local/share"
echo "notes" >"$home/Documents/notes.txt"
head -c 200000 /dev/zero >"$home/Downloads/setup.pkg"
head -c 300000 /dev/zero >"$home/Library/Caches/com.example.editor/cache.db"
head -c 100000 /dev/zero >"$home/.cache/thumbnails/a.png"
mount_hanging "$home/Code" 3
mount_hanging "$home/.cache/com.example.remote" 1
export QT_LOGGING_RULES="roror.purge.info=true;roror.analysis.info=true"

launch_roror "$roror"
sleep 1

# Waits for `count` lines of the program's log matching `pattern`, `tries` times a quarter second.
await_log() {
  local pattern=$1 tries=$2 count=${3:-1}
  for _ in $(seq "$tries"); do
    [ "$(grep -c -- "$pattern" "$work/roror.log" || true)" -ge "$count" ] && return 0
    process_ended "$app_pid" && fail "the program ended while waiting for: $pattern"
    sleep 0.25
  done
  return 1
}

# Project Cleanup: Choose Folder (right end of the path row), the chooser's first row (Code), Choose.
show_page 5
click_until_changed "$(($(header_right) - 60))" 214 "$(middle_region)" "Choose Folder showed no folder sheet"
first_row_y=$((height / 2 - 130))
click_until_changed "$((width / 2))" "$first_row_y" "400x24+$((width / 2 - 200))+$((first_row_y - 12))" \
  "the sheet's first row was not selected"
click "$((width / 2 + 175))" "$((height / 2 + 169))"
await_log "folder chosen: $home/Code\$" 80 || fail "Choose did not give the projects folder on the share"

# Preview (the header's only button) starts a scan that stops at p0/node_modules.
click_until_changed "$(($(header_right) - 50))" 158 \
  "$(($(header_right) - 224 - 34 - 20))x100+$((224 + 34 + 20))+260" "Preview started no scan"
preview_started=$(date +%s)

# Storage Analysis of the same folder: Choose (right end of the path row) opens at the home, whose
# first row is Code; then Analyze, left of Advanced (about 105 wide). It waits behind the scan on
# the same share.
show_page 4
click_until_changed "$((width - 95))" 214 "$(middle_region)" "Choose showed no folder sheet"
click_until_changed "$((width / 2))" "$first_row_y" "400x24+$((width / 2 - 200))+$((first_row_y - 12))" \
  "the sheet's first row was not selected"
click "$((width / 2 + 175))" "$((height / 2 + 169))"
await_log "folder chosen: $home/Code\$" 80 2 || fail "Choose did not give the projects folder to Storage Analysis"
click_until_changed "$(($(header_right) - 105 - 16 - 46))" 158 \
  "$(($(header_right) - 224 - 34 - 20))x100+$((224 + 34 + 20))+260" "Analyze started no analysis"

# Smart Clean's preview: Scan, left of the protection-list button (26 wide) 16 apart.
show_page 1
click_until_changed "$(($(header_right) - 26 - 16 - 46))" 158 \
  "$(($(header_right) - 224 - 34 - 20))x100+$((224 + 34 + 20))+260" "Scan started no Smart Clean preview"

# The window answers while both run: each page shows when asked, and the Overview's figures change.
for page in 0 4 6 2 0; do
  show_page "$page"
done
import -window "$window" "$work/overview-1.png" || fail "no screenshot of the Overview"
moved=0
for _ in $(seq 40); do
  sleep 0.5
  import -window "$window" "$work/overview-2.png" || continue
  changed=$(region_change "$((width - 224 - 68))x$((height - 200))+$((224 + 34))+160" \
    "$work/overview-1.png" "$work/overview-2.png")
  if [ "$changed" -gt 200 ] 2>/dev/null; then
    moved=1
    break
  fi
done
[ "$moved" -eq 1 ] || fail "the Overview's figures did not change for 20 s while the scans hung"
echo "the window answered while two runs waited on the shares"

# Project Cleanup says, once its stall limit has passed, that the folder stopped answering.
await_log "It stopped answering" 360 || fail "Project Cleanup never said the folder stopped answering"
echo "Project Cleanup gave up the share after $(($(date +%s) - preview_started)) s"
# Storage Analysis, which waited behind it, says so too.
await_log "roror.analysis: .*stopped answering" 360 || fail "Storage Analysis never said the folder stopped answering"
echo "Storage Analysis gave up the share after $(($(date +%s) - preview_started)) s"
show_page 5
process_ended "$app_pid" && fail "the program ended"
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  sleep 1
  import -window "$window" "$shots/project-cleanup.png" || true
  show_page 4
  sleep 1
  import -window "$window" "$shots/storage-analysis.png" || true
  cp "$work"/overview-*.png "$work/roror.log" "$shots"/
fi
echo "dead share window test: passed"

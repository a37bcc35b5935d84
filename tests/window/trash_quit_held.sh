#!/usr/bin/env bash
# End-to-end check of the real program over a home on a share (tests/fixtures/status/pausing-home-fuse.py)
# that holds the rename of an installer into the Trash: Installer Cleanup moves ~/Downloads/setup.deb
# to the Trash, and while the share holds that rename the window keeps answering a window manager's
# ping within 200 ms. Quit (Ctrl+Q) then ends the program within its own budget, after which the
# share answers and the kernel completes the rename the ended program asked for. Started again on
# the same home, the program settles what the first run left: the installer is in the Trash with its
# record (Path= where it was), or back in Downloads without one, never in the Trash without its
# record, and no note of the move is left in its data folder.
# It runs in a private mount namespace of its own, so nothing it mounts is seen outside.
# Usage: trash_quit_held.sh <roror> <roror_window_ping> [screenshot folder]
set -euo pipefail
roror=$1
ping_window=$2
shots=${3:-}

fail() {
  echo "held Trash move at quit test: $*" >&2
  [ -n "${work:-}" ] && [ -f "$work/roror.log" ] && tail -n 30 "$work/roror.log" >&2
  [ -n "${app_pid:-}" ] && process_ended "$app_pid" && echo "the program ended with status $(zombie_status "$app_pid")" >&2
  [ -n "${work:-}" ] && [ -f "$work/first.log" ] && echo "first run:" >&2 && tail -n 30 "$work/first.log" >&2
  [ -n "${source_home:-}" ] && ls -laR "$source_home/Downloads" "$source_home/.local/share/Trash" \
    "$source_home/.local/share/Roror" >&2 2>/dev/null
  [ -n "${work:-}" ] && [ -f "$work/control" ] && echo answer >"$work/control"
  exit 1
}
skip() {
  echo "held Trash move at quit test: skipped: $*"
  exit 77
}

fixtures=$(cd "$(dirname "$0")/../fixtures/status" && pwd)
. "$(dirname "$0")/private_mounts.sh"

tools="import convert compare umount"
. "$(dirname "$0")/session.sh"

# A picture of the window at each step, when a folder for them is given.
[ -n "$shots" ] && mkdir -p "$shots"
shot() {
  [ -n "$shots" ] && { import -window "$window" "$shots/$1.png" 2>/dev/null || true; }
  return 0
}

# The home the share shows; only renames into the Trash's files folder are held while the control
# file does not say "answer", and the marker is made as soon as one is held.
source_home="$work/home-source"
mkdir -p "$source_home"/{Documents,Downloads} "$source_home/.config" "$source_home/.local/share" "$source_home/.cache"
echo "notes" >"$source_home/Documents/notes.txt"
head -c 200000 /dev/urandom >"$source_home/Downloads/setup.deb"
original_sum=$(cksum <"$source_home/Downloads/setup.deb")
held="$work/held"
share_holds=("rename=/.local/share/Trash/files/" "$held")
. "$(dirname "$0")/home_share.sh"
roror_env+=(QT_LOGGING_RULES="roror.trash.info=true")

# Waits for the program's whole process, every thread of it, to end, and takes its status.
reap() {
  for _ in $(seq "$(($2 * 10))"); do
    [ "$(ls "/proc/$app_pid/task" 2>/dev/null | wc -l)" -le 1 ] && process_ended "$app_pid" && break
    sleep 0.1
  done
  [ "$(ls "/proc/$app_pid/task" 2>/dev/null | wc -l)" -le 1 ] || fail "a thread of the program stayed $1"
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  runner_pid=
  [ "$status" -eq 0 ] || fail "the program ended with status $status $1"
}

launch_roror env "${roror_env[@]}" "$roror"
sleep 1
shot 01-started
answers "after the start"

# Installer Cleanup: Preview, Choose Files, Select All (left, under the filter row), Move to Trash
# (right, on that row) and the confirmation. Each step waits for what the one before shows.
show_page 6
shot 02-installer-page
click_until_changed "$(($(header_right) - 61))" 158 "$(($(header_right) - 224 - 34))x40+$((224 + 34 + 20))+138" \
  "the preview's report did not come (see the header)"
shot 03-preview
click_until_changed "$(($(header_right) - 75))" 158 "$(($(header_right) - 268))x36+268+322" \
  "choosing files showed no selection buttons"
shot 04-choose-files
click_until_changed 314 339 "40x300+280+400" "Select All ticked no rows"
shot 05-selected
click_until_changed "$(($(header_right) - 74))" 339 "$(middle_region)" "Move to Trash asked for no confirmation"
shot 06-confirmation
echo hang >"$work/control"
accept_confirmation
for _ in $(seq 300); do
  [ -e "$held" ] && break
  process_ended "$app_pid" && fail "the program ended before it moved the installer"
  sleep 0.1
done
[ -e "$held" ] || fail "no rename into the Trash came within 30 s of the confirmation"
shot 07-rename-held
[ -f "$source_home/Downloads/setup.deb" ] || fail "the installer left Downloads while its rename was held"

# While the share holds the rename, the window answers, on its page and after switching pages.
answers "with the rename into the Trash held"
for page in 0 6; do
  show_page "$page"
  answers "after showing page $page with the rename into the Trash held"
  shot "08-page-$page-while-held"
done
[ -e "$source_home/Downloads/setup.deb" ] || fail "the installer left Downloads while its rename was held"

# Quit ends the program within its own budget (a few seconds, QuitPolicy.h) while the rename is
# still held: the window, then the process (its held thread stays in the kernel until the share
# answers, which no longer concerns the program).
start=$(date +%s%N)
xdotool key --window "$window" ctrl+q 2>/dev/null || true
for _ in $(seq 300); do
  process_ended "$app_pid" && break
  sleep 0.1
done
process_ended "$app_pid" || fail "Quit did not end the program within 30 s while the rename was held"
echo "Quit ended the program after $((($(date +%s%N) - start) / 1000000)) ms with the rename held"
xdotool search --onlyvisible --name '^Roror$' >/dev/null 2>&1 && fail "the window stayed after the program ended"
# The window may have gone before the keys were let go: held down, they would repeat into the
# next window and quit it too.
xdotool keyup ctrl+q 2>/dev/null || true

# The share answers: the kernel completes the rename of the ended program.
echo answer >"$work/control"
reap "after the share answered" 30
cp "$work/roror.log" "$work/first.log"
echo "after the first run: Downloads: $(ls -A "$source_home/Downloads" | tr '\n' ' ')"\
"Trash files: $(ls -A "$source_home/.local/share/Trash/files" 2>/dev/null | tr '\n' ' ')"\
"Trash info: $(ls -A "$source_home/.local/share/Trash/info" 2>/dev/null | tr '\n' ' ')"\
"notes: $(ls -A "$source_home/.local/share/Roror/TrashMoves" 2>/dev/null | tr '\n' ' ')"

# Started again on the same home, the program settles the note the first run left as it starts.
launch_roror env "${roror_env[@]}" "$roror"
shot 09-second-start
notes="$source_home/.local/share/Roror/TrashMoves"
for _ in $(seq 300); do
  [ -z "$(ls -A "$notes" 2>/dev/null)" ] && break
  sleep 0.1
done
sleep 2
answers "after the second start"
shot 10-settled

trashed="$source_home/.local/share/Trash/files/setup.deb"
record="$source_home/.local/share/Trash/info/setup.deb.trashinfo"
in_place="$source_home/Downloads/setup.deb"
[ -z "$(ls -A "$source_home/.local/share/Trash/files" 2>/dev/null | grep -vx setup.deb)" ] \
  || fail "the Trash holds something else: $(ls -A "$source_home/.local/share/Trash/files")"
[ -z "$(ls -A "$source_home/.local/share/Trash/info" 2>/dev/null | grep -vx setup.deb.trashinfo)" ] \
  || fail "the Trash holds another record: $(ls -A "$source_home/.local/share/Trash/info")"
if [ -e "$trashed" ]; then
  [ -e "$in_place" ] && fail "the installer is both in the Trash and in Downloads"
  [ -f "$record" ] || fail "the installer is in the Trash without its record"
  grep -qx "Path=$home/Downloads/setup.deb" "$record" || fail "the installer's record names another place: $(cat "$record")"
  grep -q "^DeletionDate=" "$record" || fail "the installer's record has no date: $(cat "$record")"
  [ "$(cksum <"$trashed")" = "$original_sum" ] || fail "the installer in the Trash is not the one moved"
  echo "the installer is in the Trash with its record"
elif [ -e "$in_place" ]; then
  [ -e "$record" ] && fail "the installer is back in Downloads but a record of it stays in the Trash"
  [ "$(cksum <"$in_place")" = "$original_sum" ] || fail "the installer in Downloads is not the one it was"
  echo "the installer is back in Downloads without a record"
else
  fail "the installer is lost: in neither Downloads nor the Trash"
fi
[ -z "$(ls -A "$notes" 2>/dev/null)" ] || fail "notes of moves stay after the second start: $(ls -A "$notes")"

xdotool key --window "$window" ctrl+q 2>/dev/null || true
reap "after the second Quit" 30
echo "held Trash move at quit test: passed"

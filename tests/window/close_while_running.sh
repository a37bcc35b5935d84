#!/usr/bin/env bash
# End-to-end check that closing the window ends the program at once while work runs: a Smart Clean
# preview, a storage analysis, a clean and a Trash batch are each started in the real window over a
# home holding many files, the window is closed the way a window manager does once the window shows
# each under way (the clean and the Trash batch once their first item is gone), and the time from
# the close to the end of the process is measured (the aim is 1 s; 3 s leaves room for a loaded
# machine). Afterwards nothing is half moved: every item that left has its Trash file and its
# Trash info, and every other item is still in place.
# The platform's Quit shortcut (Ctrl+Q) ends it the same way.
# Usage: close_while_running.sh <roror> <close-window helper>
set -euo pipefail
roror=$1
closer=$2
limit_ms=3000

fail() {
  echo "close while running test: $*" >&2
  [ -n "${work:-}" ] && [ -f "$work/roror.log" ] && tail -n 20 "$work/roror.log" >&2
  exit 1
}

tools="import convert compare strace"
. "$(dirname "$0")/session.sh"
export QT_LOGGING_RULES="roror.analysis.info=true"

# Files in many folders under the user's caches (~/.cache, where Smart Clean looks on Linux) and
# under ~/Library (where Storage Analysis starts), and installer files in ~/Downloads.
caches="$home/.cache"
for app in $(seq 1 20); do
  for top in "$caches" "$home/Library/Caches"; do
    folder="$top/com.example.app$app"
    mkdir -p "$folder"/d{1..10}
    for d in $(seq 1 10); do
      (cd "$folder/d$d" && touch f{1..20})
    done
  done
done
mkdir -p "$home/Downloads" "$home/Documents"
(cd "$home/Downloads" && touch setup-{1..600}.pkg)
echo keep >"$home/Documents/notes.txt"
file_count() { find "$1" -type f | wc -l; }
cache_files=$(file_count "$caches")
echo "fixture: $cache_files cache files, $(file_count "$home/Downloads") installers"

# Closes the window and waits for the program to end; fails when that takes longer than the limit.
# A slow file system: the program runs under strace, which holds each call of the given kinds for the
# given time (in microseconds) before the kernel sees it.
slow_calls() {
  local calls=$1 delay=$2
  echo strace -f -qq --seccomp-bpf -o /dev/null -e "trace=$calls" -e "inject=$calls:delay_enter=$delay"
}

# `how` is "window" (the window manager's close) or "quit" (the platform's Quit shortcut, Ctrl+Q).
# The program's own process is watched, not the strace around it: strace holding calls back can
# stay long after the program it traced has ended. It gets a few seconds of its own to follow, and
# is ended if it has not.
close_and_time() {
  local what=$1 how=${2:-window} start end elapsed status
  process_ended "$app_pid" && fail "the program ended before the window was closed during $what"
  start=$(date +%s%N)
  if [ "$how" = quit ]; then
    xdotool key ctrl+q
    # A window gone before the keys are let go leaves them held, and their repeat would quit the
    # next program started.
    xdotool keyup ctrl+q 2>/dev/null || true
  else
    "$closer" "$window" || fail "could not ask the window to close"
  fi
  until process_ended "$app_pid"; do
    elapsed=$((($(date +%s%N) - start) / 1000000))
    [ "$elapsed" -gt 15000 ] && fail "still running 15 s after the window was closed during $what"
    sleep 0.02
  done
  end=$(date +%s%N)
  status=$(zombie_status "$app_pid")
  elapsed=$(((end - start) / 1000000))
  # strace ends with the status of the program it ran; a program already gone was taken by it.
  local wrapper_status=0 ended_by_us=0
  for _ in $(seq 100); do
    process_ended "$runner_pid" && break
    sleep 0.05
  done
  if process_ended "$runner_pid"; then
    wait "$runner_pid" || wrapper_status=$?
  else
    ended_by_us=1
    end_child "$runner_pid" 0
  fi
  if [ -z "$status" ]; then
    [ "$ended_by_us" -eq 0 ] || fail "the program's status after a close during $what is lost: it was taken by strace, which did not end"
    status=$wrapper_status
  fi
  app_pid=
  runner_pid=
  echo "closed during $what: the program ended after $elapsed ms (status $status)$([ "$ended_by_us" -eq 0 ] || echo "; strace stayed and was ended")"
  [ "$status" -eq 0 ] || fail "the program ended with status $status after a close during $what"
  [ "$elapsed" -le "$limit_ms" ] || fail "closing during $what took $elapsed ms (more than $limit_ms ms)"
}

# Clicks the header button at `x` and waits until the header shows the report's buttons.
click_until_header_changes() {
  click_until_changed "$1" 158 "$(($(header_right) - 224 - 34))x40+$((224 + 34 + 20))+138" \
    "the preview's report did not come (see the header)"
}

# Clicks the header button at `x` and waits until the busy strip has replaced the card below the
# header: the run is under way, not merely asked for.
start_run() {
  click_until_changed "$1" 158 "$(($(header_right) - 224 - 34 - 20))x100+$((224 + 34 + 20))+260" "$2"
}

# Waits until the work confirmed last has taken its first item, which the command after `what`
# checks on disk. The window shows the run at once, but the run first reads what it needs (the
# protection list, the running processes); a close before its first item rightly leaves everything
# in place, which proves nothing about a close in the middle of the run.
await_first_step() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    process_ended "$app_pid" && fail "the program ended before $what began"
    sleep 0.05
  done
  fail "$what did not begin within 30 s of its confirmation"
}

# Smart Clean's preview: Scan, left of the protection-list button (26 wide) 16 apart.
launch_roror $(slow_calls getdents64 100000) "$roror"
show_page 1
start_run "$(($(header_right) - 26 - 16 - 46))" "Scan started no preview (see the page below the header)"
close_and_time "a Smart Clean preview"

# Storage analysis of ~/Library: Analyze, left of Advanced (about 105 wide).
launch_roror $(slow_calls getdents64 100000) "$roror"
show_page 4
start_run "$(($(header_right) - 105 - 16 - 46))" "Analyze started no analysis (see the page below the header)"
close_and_time "a storage analysis"

# The same through the Quit shortcut.
launch_roror $(slow_calls getdents64 100000) "$roror"
show_page 4
start_run "$(($(header_right) - 105 - 16 - 46))" "Analyze started no analysis (see the page below the header)"
close_and_time "a storage analysis, ended with Ctrl+Q" quit

# A Trash batch: Installer Cleanup's Preview, Choose Files, Select All (left, under the filter row),
# Move to Trash (right, on that row) and the confirmation. Each step waits for what the one before
# shows: the row of selection buttons, the rows' ticked boxes, the confirmation over the window.
launch_roror $(slow_calls rename,renameat,renameat2 20000) "$roror"
show_page 6
click_until_header_changes "$(($(header_right) - 61))"
click_until_changed "$(($(header_right) - 75))" 158 "$(($(header_right) - 268))x36+268+322" \
  "choosing files showed no selection buttons"
click_until_changed 314 339 "40x300+280+400" "Select All ticked no rows"
click_until_changed "$(($(header_right) - 74))" 339 "$(middle_region)" "Move to Trash asked for no confirmation"
accept_confirmation
trash="$home/.local/share/Trash"
trash_holds_one() { [ -n "$(find "$trash/files" -mindepth 1 -maxdepth 1 -print -quit 2>/dev/null)" ]; }
await_first_step "the Trash batch" trash_holds_one
close_and_time "a Trash batch"
left=$(file_count "$home/Downloads")
moved=0
[ -d "$trash/files" ] && moved=$(find "$trash/files" -mindepth 1 -maxdepth 1 | wc -l)
echo "Trash batch: $moved moved, $left in place"
[ "$moved" -gt 0 ] || fail "the Trash batch had not begun when the window was closed"
[ "$left" -gt 0 ] || fail "the Trash batch ended before the window was closed"
[ $((moved + left)) -eq 600 ] || fail "$((600 - moved - left)) installer files are neither in place nor in the Trash"
for file in "$trash/files"/*; do
  [ -f "$trash/info/$(basename "$file").trashinfo" ] || fail "$(basename "$file") is in the Trash without its info"
done
infos=$(find "$trash/info" -name '*.trashinfo' | wc -l)
[ "$infos" -eq "$moved" ] || fail "$infos Trash infos for $moved moved files: an info without its file"

# A clean: Scan, then Start Cleaning (left of Scan) once the report is in, and the confirmation.
launch_roror $(slow_calls unlink,unlinkat,rmdir 5000) "$roror"
show_page 1
click_until_header_changes "$(($(header_right) - 26 - 16 - 46))"
click_until_changed "$(($(header_right) - 26 - 16 - 66))" 158 "$(middle_region)" \
  "Start Cleaning asked for no confirmation"
accept_confirmation
caches_lost_one() { [ "$(file_count "$caches")" -lt "$cache_files" ]; }
await_first_step "the clean" caches_lost_one
close_and_time "a clean"
remaining=$(file_count "$caches")
echo "clean: $((cache_files - remaining)) cache files removed, $remaining in place"
[ "$remaining" -lt "$cache_files" ] || fail "the clean had not begun when the window was closed"
[ "$remaining" -gt 0 ] || fail "the clean ended before the window was closed"
[ -f "$home/Documents/notes.txt" ] || fail "the clean removed a document"

echo "close while running test: passed"

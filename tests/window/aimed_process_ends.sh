#!/usr/bin/env bash
# End-to-end check that the process list catches up whole when the process under the pointer, on
# its quit button, ends: the real program under Xvfb, in a process namespace of its own where the
# only other processes are the test's. The largest process by far (memory, the list sorted by it)
# sits in the first row and ends when the test tells it, while the pointer has rested on its quit
# button for 3 s. Then, with no wheel notch, the pointer moves in steps to a sleeper's row: its
# quit button must show, no row may still show the ended process, the program must still run and
# must not have warned of a binding loop.
# Usage: aimed_process_ends.sh <roror> [screenshot folder]
set -euo pipefail
roror=$1
shots=${2:-}

fail() {
  echo "aimed process ends test: $*" >&2
  [ -n "$shots" ] && [ -n "${work:-}" ] && mkdir -p "$shots" && cp "$work"/*.png "$work"/roror.log "$shots"/ 2>/dev/null
  exit 1
}

tools="unshare import convert mkfifo timeout"
. "$(dirname "$0")/session.sh"
unshare --pid --fork --mount-proc true 2>/dev/null || {
  echo "aimed process ends test: skipped: no process namespace can be made here"
  exit 77
}

# The large process is bash under a 14-letter name, drawn far wider than any other name here; the
# sleepers are "mm". It takes the memory it is told on its pipe and holds it until a second line
# comes, then ends on its own.
bin="$work/bin"
mkdir -p "$bin"
ln -s "$(readlink -f /bin/bash)" "$bin/mmmmmmmmmmmmmm"
ln -s "$(readlink -f /bin/sleep)" "$bin/mm"
mkfifo "$work/end"
# Inside the namespace: the pids up to 120 used up (the program ends none up to 100), the large
# process, the sleepers, then the program; the first process reaps the large one when it ends.
cat >"$work/inside.sh" <<'INSIDE'
#!/bin/bash
bin=$1 end=$2 roror=$3
for _ in $(seq 120); do /bin/true; done
"$bin/mmmmmmmmmmmmmm" -c 'exec 3<>"$1"; read -r size <&3; printf -v held "%*s" "$size" ""; read -r <&3' large "$end" &
for _ in 1 2 3 4 5 6; do "$bin/mm" 1000 & done
"$roror"
INSIDE
chmod +x "$work/inside.sh"

launch_roror unshare --pid --fork --mount-proc --kill-child "$work/inside.sh" "$bin" "$work/end" "$roror"
[ "$width" -eq 1180 ] && [ "$height" -eq 780 ] || fail "window is ${width}x${height}, the check reads a 1180x780 one"
alive() { kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(tail -n 20 "$work/roror.log")"; }

# The list by memory (session.sh); a row's name on its first line, 8 below its top, 14 in.
process_list_by_memory
# A line to the large process; fails when it does not take it.
tell() { timeout 5 bash -c 'echo "$2" >"$1"' tell "$work/end" "$1"; }
# Three times the program's own memory (a sanitized build takes much more), and at least 400 MB.
own_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
size=$((own_kb * 1024 * 3))
[ "$size" -ge 400000000 ] || size=400000000
tell "$size" || fail "the large process took no line to grow"

# A picture of the window; none when the program is gone.
picture() {
  alive
  timeout 10 import -window "$window" "$work/$1.png" 2>/dev/null || { alive && fail "no picture of the window ($1)"; }
}
# The width of the dark pixels of the name in `slot` of a picture (0 for none): the large
# process's name is over 120 wide, the others' under 70.
name_width() {
  convert "$work/$1.png" -crop "250x17+280+$((430 + 55 * $2))" +repage -colorspace gray -threshold 60% \
    -bordercolor white -border 1 -trim -format '%[fx:mean==1?0:w]' info: 2>/dev/null || echo 0
}
# The dark pixels of the quit button's mark in `slot` (a filled circle in the ink colour, 15 across).
button_dark() {
  convert "$work/$1.png" -crop "20x20+$((quit_x - 10))+$(($(slot_y "$2") - 10))" +repage -colorspace gray \
    -threshold 60% -format '%[fx:round(w*h*(1-mean))]' info:
}
# Takes pictures (`what`) for up to `seconds` until `test` holds for one; false when none came.
until_shown() {
  local what=$1 seconds=$2 test=$3
  for _ in $(seq $((seconds * 4))); do
    picture "$what"
    eval "$test" && return 0
    sleep 0.25
  done
  return 1
}
# Moves the pointer in six steps, 60 ms apart, from where it is to `x` `y`, and leaves it there.
move_to() {
  local chain=(mousemove --window "$window" "$1" "$2")
  for i in 1 2 3 4 5 6; do
    chain+=(sleep 0.06 mousemove --window "$window" $((from_x + ($3 - from_x) * i / 6))
      $((from_y + ($4 - from_y) * i / 6)))
  done
  from_x=$3 from_y=$4
  timeout 10 xdotool "${chain[@]}" || alive
}

until_shown sorted 15 '[ "$(name_width sorted 0)" -ge 120 ]' ||
  fail "the large process is not in the first row (its name is $(name_width sorted 0) wide)"
from_x=$rest_x from_y=$rest_y
move_to "$from_x" "$from_y" "$quit_x" "$(slot_y 0)"
until_shown aimed 4 '[ "$(button_dark aimed 0)" -ge 60 ]' ||
  fail "the pointer came onto the large process's quit button and it did not show"
# The pointer rests on the button longer than the list's rest (2 s); the rows stay held.
sleep 3
picture rested
[ "$(button_dark rested 0)" -ge 60 ] && [ "$(name_width rested 0)" -ge 120 ] ||
  fail "the rows let go of the large process's row while the pointer rested on its quit button"
tell end || fail "the large process took no line to end"
# It is seen gone at the next refresh (every 2 s); the rows let go and catch up.
until_shown ended 10 '[ "$(name_width ended 0)" -lt 120 ]' ||
  fail "the first row still shows the large process 10 s after it ended"
# Without a wheel notch, the pointer moves to a sleeper's row (the program, pid 1 and two sleepers
# above it) and its quit button must show.
move_to "$from_x" "$from_y" 600 "$(slot_y 3)"
until_shown other 4 '[ "$(button_dark other 3)" -ge 60 ]' ||
  fail "the pointer moved over a sleeper's row after the aimed process ended and its quit button did not show ($(button_dark other 3) dark pixels)"
for slot in 0 1 2 3 4; do
  [ "$(name_width other "$slot")" -lt 120 ] || fail "row $((slot + 1)) still shows the process that ended"
done
alive
! grep -i 'binding loop' "$work/roror.log" || fail "the program warned of a binding loop"
echo "aimed process ends: the rows caught up when the process under the pointer ended, and another row showed its quit button"
exit 0

#!/usr/bin/env bash
# End-to-end check of the Overview's process list on a busy machine: the real program under Xvfb,
# with processes of the test's own coming and going (a new CPU-burning one every 0.3 s, each living
# 0.4-2.5 s). The page is scrolled to its list and the pointer rests outside it; pictures of the
# list are taken whenever it stands still (a second without change, longer than any of its motions
# and than a frame a loaded machine holds back), each a state of the list not pictured before, and
# each shows every slot of the list holding exactly one whole row: no blank slot, no row pushed
# aside, no row drawn over another. The pictures are taken within a time budget of their own, well
# inside the test's time-out, and the check fails when too few of them came.
# Usage: process_churn.sh <roror> <still-picture helper> [pictures=20] [screenshot folder]
set -euo pipefail
roror=$1
still_picture=$2
pictures=${3:-20}
shots=${4:-}
# Seconds for taking and reading the pictures, and the least number of them that must come.
budget=120
least=$((pictures / 2))

fail() {
  echo "process churn test: $*" >&2
  [ -n "$shots" ] && [ -n "${work:-}" ] && mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null
  exit 1
}

tools="convert md5sum timeout"
. "$(dirname "$0")/session.sh"

launch_roror "$roror"
[ "$width" -eq 1180 ] && [ "$height" -eq 780 ] || fail "window is ${width}x${height}, the check reads a 1180x780 one"

churner=
stop_churn() {
  [ -n "$churner" ] && kill "$churner" 2>/dev/null || true
  session_cleanup
}
trap stop_churn EXIT
. "$(dirname "$0")/../../bench/window/churn.sh"

# The page at its foot: the list's header divider 47 above its first row, rows 49 high and 6
# apart, the five slots from 422 to 697 wholly in view; the card 848 wide from x 278.
sleep 3
xdotool mousemove --window "$window" 700 300
for _ in $(seq 20); do xdotool click 5; sleep 0.05; done
xdotool mousemove --window "$window" 112 700
sleep 2
churn &
churner=$!
sleep 3

list="848x290+278+414"
# Where the text lies in a list picture, read in one pass: per slot (rows 49 high from y 8, 6
# apart) "slot N x y w h" (its text's box, x and y from the slot's corner) or "slot N none", and per
# gap below a slot "gap N x y" (its first text pixel) or "gap N none". Text is what is dark;
# everything else (glass, borders, the backdrop) is light.
text_boxes() {
  convert "$1" -write "$2" -colorspace gray -threshold 72% -compress none pbm:- | awk '
    NR == 1 { next }
    /^#/ { next }
    !width { width = $1; next }
    {
      gsub(/[ \t]/, "")
      for (i = 1; i <= length($0); i++) {
        if (substr($0, i, 1) == "1") {
          x = n % width; y = int(n / width)
          slot = int((y - 8) / 55); within = (y - 8) % 55
          if (y >= 8 && slot < 5) {
            if (within < 49) {
              if (!(slot in left) || x < left[slot]) left[slot] = x
              if (!(slot in right) || x > right[slot]) right[slot] = x
              if (!(slot in top)) top[slot] = within
              bottom[slot] = within
            } else if (!(slot in gap)) {
              gap[slot] = x " " within - 49
            }
          }
        }
        n++
      }
    }
    END {
      for (slot = 0; slot < 5; slot++) {
        if (slot in left) print "slot", slot, left[slot], top[slot], right[slot] - left[slot] + 1, bottom[slot] - top[slot] + 1
        else print "slot", slot, "none"
        print "gap", slot, (slot in gap) ? gap[slot] : "none"
      }
    }'
}

checked=0
previous=
deadline=$((SECONDS + budget))
while [ "$checked" -lt "$pictures" ] && [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/roror.log")"
  left=$((deadline - SECONDS))
  [ "$left" -gt 10 ] && left=10
  "$still_picture" "$window" "$list" 1000 $((left * 1000)) "$work/list.ppm" || continue
  sum=$(md5sum <"$work/list.ppm")
  if [ "$sum" = "$previous" ]; then
    sleep 0.2
    continue
  fi
  previous=$sum
  picture=$((checked + 1))
  text_boxes "$work/list.ppm" "$work/a.png" >"$work/boxes" || fail "could not read the list picture"
  while read -r kind slot x y w h; do
    if [ "$kind" = gap ]; then
      # Nothing in the 6 between this row and the next.
      [ "$x" = none ] || fail "text between slots $slot and $((slot + 1)) at x $x (picture $picture)"
      continue
    fi
    [ "$x" != none ] || fail "slot $slot is blank (picture $picture)"
    # The name starts 14 in from the card; the memory figure ends 54 before its right edge.
    [ "$x" -ge 12 ] && [ "$x" -le 16 ] || fail "slot $slot's row starts at x $x, not 14 (picture $picture)"
    [ $((x + w)) -le 798 ] || fail "slot $slot's row reaches x $((x + w)), past its memory column (picture $picture)"
    # Name and path lie inside the card's padding; text above or below is another row's.
    [ "$y" -ge 5 ] && [ $((y + h)) -le 45 ] || fail "slot $slot has text at y $y-$((y + h)), outside its row (picture $picture)"
  done <"$work/boxes"
  [ "$(grep -c '^slot' "$work/boxes")" -eq 5 ] || fail "the list picture was not read (picture $picture)"
  checked=$picture
done
[ "$checked" -ge "$least" ] || fail "only $checked pictures of the list standing still within $budget s (at least $least wanted)"
echo "process list: $checked pictures of the list standing still in $((SECONDS - deadline + budget)) s of processes coming and going, every slot one whole row"
[ -z "$shots" ] || { mkdir -p "$shots" && cp "$work/a.png" "$shots/process-churn-last.png"; }
exit 0

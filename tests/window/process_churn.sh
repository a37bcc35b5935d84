#!/usr/bin/env bash
# End-to-end check of the Overview's process list on a busy machine: the real program under Xvfb,
# with processes of the test's own coming and going (a new CPU-burning one every 0.3 s, each living
# 0.4-2.5 s). The page is scrolled to its list and the pointer rests outside it; every second a
# screenshot is taken once the list stands still, and each shows every slot of the list holding
# exactly one whole row: no blank slot, no row pushed aside, no row drawn over another.
# Usage: process_churn.sh <roror> [seconds=30] [screenshot folder]
set -euo pipefail
roror=$1
seconds=${2:-30}
shots=${3:-}

fail() {
  echo "process churn test: $*" >&2
  [ -n "$shots" ] && [ -n "${work:-}" ] && mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null
  exit 1
}

tools="import convert md5sum timeout"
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
# The bounding box of the text in one slot of a thresholded list picture: "x y w h", or "none".
text_box() {
  local box
  box=$(convert "$1" -crop "848x$2+0+$3" +repage -trim -format '%X %Y %w %h' info: 2>/dev/null || true)
  case "$box" in
    *" 1 1" | "") echo none ;;
    *) echo "$box" | tr -d '+' ;;
  esac
}

checked=0
for second in $(seq "$seconds"); do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/roror.log")"
  # A list that stands still: three pictures over a second, longer than any of its motions (a
  # loaded machine can hold a frame back for a moment), are the same.
  settled=
  for _ in $(seq 10); do
    import -window "$window" -crop "$list" +repage "$work/a.png" 2>/dev/null || continue
    sleep 0.5
    import -window "$window" -crop "$list" +repage "$work/b.png" 2>/dev/null || continue
    [ "$(md5sum <"$work/a.png")" = "$(md5sum <"$work/b.png")" ] || continue
    sleep 0.5
    import -window "$window" -crop "$list" +repage "$work/b.png" 2>/dev/null || continue
    if [ "$(md5sum <"$work/a.png")" = "$(md5sum <"$work/b.png")" ]; then
      settled=1
      break
    fi
  done
  [ -n "$settled" ] || continue
  # Text dark, everything else (glass, borders, the backdrop) light.
  convert "$work/a.png" -colorspace gray -threshold 72% -negate "$work/mask.png"
  for slot in 0 1 2 3 4; do
    top=$((8 + 55 * slot))
    read -r x y w h _ <<<"$(text_box "$work/mask.png" 49 "$top") 0 0 0"
    [ "$x" != none ] || fail "slot $slot is blank (second $second)"
    # The name starts 14 in from the card; the memory figure ends 54 before its right edge.
    [ "$x" -ge 12 ] && [ "$x" -le 16 ] || fail "slot $slot's row starts at x $x, not 14 (second $second)"
    [ $((x + w)) -le 798 ] || fail "slot $slot's row reaches x $((x + w)), past its memory column (second $second)"
    # Name and path lie inside the card's padding; text above or below is another row's.
    [ "$y" -ge 5 ] && [ $((y + h)) -le 45 ] || fail "slot $slot has text at y $y-$((y + h)), outside its row (second $second)"
    # Nothing in the 6 between this row and the next.
    gap=$(text_box "$work/mask.png" 6 $((top + 49)))
    [ "$gap" = none ] || fail "text between slots $slot and $((slot + 1)): $gap (second $second)"
  done
  checked=$((checked + 1))
done
[ "$checked" -ge $((seconds / 3)) ] || fail "only $checked of $seconds pictures showed the list standing still"
echo "process list: $checked pictures over ${seconds} s of processes coming and going, every slot one whole row"
[ -z "$shots" ] || { mkdir -p "$shots" && cp "$work/a.png" "$shots/process-churn-last.png"; }
exit 0

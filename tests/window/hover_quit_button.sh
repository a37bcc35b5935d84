#!/usr/bin/env bash
# End-to-end check that a process row shows its quit button when the pointer moves over it, as a
# user moves the mouse: the real program under Xvfb, in a process namespace of its own where the
# only other processes are the test's sleepers (none ends, none is clicked). The pointer rests
# beside the list, then comes to a row in steps and stays; a picture of the row's end must show
# the button, and one after the pointer left must not. Every row but the first (the program itself, which it does not end) is tried, from above and below.
# Usage: hover_quit_button.sh <roror> [screenshot folder]
set -euo pipefail
roror=$1
shots=${2:-}

fail() {
  echo "hover quit button test: $*" >&2
  [ -n "$shots" ] && [ -n "${work:-}" ] && mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null
  exit 1
}

tools="unshare import compare convert"
. "$(dirname "$0")/session.sh"

# Inside the namespace: the pids up to 120 used up (the program ends none up to 100), a few
# sleepers, and short-lived burners started every 0.3 s that re-rank the list at every refresh, as
# on a busy machine (the program may end any of them, nothing else); then the program.
cat >"$work/inside.sh" <<'INSIDE'
#!/bin/bash
for _ in $(seq 120); do /bin/true; done
for _ in 1 2 3 4 5 6; do sleep 1000 & done
burn() {
  while :; do
    timeout "$((2 + RANDOM % 2))" bash -c 'while :; do :; done' &
    sleep 0.3
  done
}
burn &
exec "$1"
INSIDE
chmod +x "$work/inside.sh"

launch_roror unshare --pid --fork --mount-proc --kill-child "$work/inside.sh" "$roror"
[ "$width" -eq 1180 ] && [ "$height" -eq 780 ] || fail "window is ${width}x${height}, the check reads a 1180x780 one"

# By memory: the program itself first (it does not end itself), the sleepers below it.
process_list_by_memory
sleep 3
button() { echo "20x20+$((quit_x - 10))+$(($(slot_y "$1") - 10))"; }

# The dark pixels of the button's mark (a filled circle in the ink colour, 15 across) in its place,
# waited for up to 4 s until there are (`shown`) or are not (`hidden`): a loaded machine draws late.
# The row's glass and its sliding rims are light; nothing else is drawn there.
button_dark() {
  local slot=$1 want=$2 dark=0
  for _ in $(seq 16); do
    import -window "$window" "$work/now.png" || continue
    dark=$(convert "$work/now.png" -crop "$(button "$slot")" +repage -colorspace gray -threshold 60% \
      -format '%[fx:round(w*h*(1-mean))]' info:)
    if [ "$want" = shown ]; then [ "$dark" -ge 60 ] && break; else [ "$dark" -le 5 ] && break; fi
    sleep 0.25
  done
  echo "$dark"
}

for slot in 1 2 3 4; do
  for from_y in 300 760; do
    # Four steps from beside the list to the row's middle, 60 ms apart, and the pointer stays.
    to_x=600
    to_y=$(slot_y "$slot")
    chain=(mousemove --window "$window" "$rest_x" "$from_y")
    for i in 1 2 3 4 5 6; do
      chain+=(sleep 0.06 mousemove --window "$window" $((rest_x + (to_x - rest_x) * i / 6))
        $((from_y + (to_y - from_y) * i / 6)))
    done
    xdotool "${chain[@]}"
    dark=$(button_dark "$slot" shown)
    cp "$work/now.png" "$work/over-$slot-$from_y.png"
    [ "$dark" -ge 60 ] ||
      fail "the pointer moved over row $((slot + 1)) (from y $from_y) and its quit button did not show ($dark dark pixels)"
    xdotool mousemove --window "$window" "$rest_x" "$rest_y"
    dark=$(button_dark "$slot" hidden)
    [ "$dark" -le 5 ] || fail "row $((slot + 1)) kept its quit button after the pointer left ($dark dark pixels)"
  done
done
kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/roror.log")"
echo "quit buttons: each of four rows showed its button under a pointer moved onto it, from above and below, and hid it after"
exit 0

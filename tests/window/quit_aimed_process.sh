#!/usr/bin/env bash
# End-to-end check that a quit click reaches only the process the user looked at, on a busy
# machine: the real program under Xvfb, in a process namespace of its own where the only other
# processes are the test's (so no click can reach anything else), with CPU-burning processes
# coming and going and re-ranking the list. Each burner is named by the length of its name
# ("mm" .. "mmmmmmmmmmmmmm"), which the list draws as a name of that width; on SIGTERM it writes
# its name and the time to a log and ends.
# A click is made as a user makes it: a look at the list (a picture), a row chosen from what the
# picture shows, the pointer moved to that row's quit button over 300-500 ms, the click 250-450 ms
# after it arrived. Between clicks the pointer rests beside the list, or on it long enough for the
# list to catch up under it. Every process that got SIGTERM must be the one looked at; some clicks
# must have ended their process.
# Usage: quit_aimed_process.sh <roror> [clicks=30] [screenshot folder]
set -euo pipefail
roror=$1
clicks=${2:-30}
shots=${3:-}
# Seconds for the clicks, well inside the test's time-out.
budget=110

fail() {
  echo "quit aimed process test: $*" >&2
  [ -n "$shots" ] && [ -n "${work:-}" ] && mkdir -p "$shots" && cp "$work"/*.png "$shots"/ 2>/dev/null
  exit 1
}

tools="convert import unshare timeout"
. "$(dirname "$0")/session.sh"

bin="$work/bin"
termed="$work/termed"
mkdir -p "$bin"
: >"$termed"
for length in $(seq 2 14); do
  ln -s "$(readlink -f /bin/sh)" "$bin/$(printf 'm%.0s' $(seq "$length"))"
done

# Runs inside the namespace as its first process: uses up the pids up to 100 (the program never
# ends those), starts the burners, then the program.
cat >"$work/inside.sh" <<'EOF'
#!/bin/bash
bin=$1 termed=$2 roror=$3
for _ in $(seq 120); do /bin/true; done
burn() {
  local k=0 length name life
  while :; do
    length=$((2 + k % 13))
    k=$((k + 1))
    name=$(printf 'm%.0s' $(seq "$length"))
    life=$((1500 + RANDOM % 2500))
    # The burner's own end is USR1, so that a SIGTERM it logs came from a click.
    timeout -s USR1 "$((life / 1000)).$((life % 1000))" "$bin/$name" -c \
      'trap "echo \"\$0 \$(date +%s%N)\" >>\"\$1\"; exit 0" TERM; trap "exit 0" USR1; while :; do :; done' \
      "$name" "$termed" &
    sleep 0.4
  done
}
burn &
"$roror"
EOF
chmod +x "$work/inside.sh"

launch_roror unshare --pid --fork --mount-proc --kill-child "$work/inside.sh" "$bin" "$termed" "$roror"
[ "$width" -eq 1180 ] && [ "$height" -eq 780 ] || fail "window is ${width}x${height}, the check reads a 1180x780 one"

# The page at its foot, as in process_churn.sh: rows 49 high and 6 apart, the five slots from y
# 422 wholly in view, the card 848 wide from x 278; a row's quit button 28 wide, 14 in from the
# card's right edge.
sleep 3
xdotool mousemove --window "$window" 700 300
for _ in $(seq 20); do xdotool click 5; sleep 0.05; done
rest_x=112
rest_y=700
xdotool mousemove --window "$window" "$rest_x" "$rest_y"
sleep 3
list="848x290+278+414"
quit_x=$((278 + 848 - 14 - 14))
slot_y() { echo $((422 + 55 * $1 + 24)); }

# The name in each slot of a list picture, as the width of its dark pixels in the name's line
# (the first line of the row, left of the pid column): "slot N left width", "slot N none".
names_in() {
  convert "$1" -colorspace gray -threshold 60% -compress none pbm:- | awk -v top="$name_top" -v bottom="$name_bottom" '
    NR == 1 { next }
    /^#/ { next }
    !width { width = $1; next }
    {
      gsub(/[ \t]/, "")
      for (i = 1; i <= length($0); i++) {
        if (substr($0, i, 1) == "1") {
          x = n % width; y = int(n / width)
          slot = int((y - 8) / 55); within = (y - 8) % 55
          if (y >= 8 && slot < 5 && within >= top && within <= bottom && x < 520) {
            if (!(slot in left) || x < left[slot]) left[slot] = x
            if (!(slot in right) || x > right[slot]) right[slot] = x
          }
        }
        n++
      }
    }
    END {
      for (slot = 0; slot < 5; slot++) {
        if (slot in left) print "slot", slot, left[slot], right[slot] - left[slot] + 1
        else print "slot", slot, "none"
      }
    }'
}
# The name length a drawn width stands for, 0 when it is no burner's: "m" is `m_width` wide and the
# drawn names run from 2 to 14 of them.
length_of() {
  awk -v w="$1" -v m="$m_width" -v extra="$m_extra" 'BEGIN {
    l = int((w - extra) / m + 0.5)
    d = (w - extra) - l * m
    if (d < 0) d = -d
    print (l >= 2 && l <= 14 && d <= 2) ? l : 0
  }'
}
# The name line of a row: from its top, rows of pixels; the drawn width of one "m" and what a
# name adds to its letters.
name_top=8
name_bottom=24
m_width=11
m_extra=0

pause() { sleep "$(awk -v a="$1" -v b="$2" -v r="$RANDOM" 'BEGIN { printf "%.3f", (a + (b - a) * r / 32767) / 1000 }')"; }
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
# Sleeps until the given time in ms; at once when it has passed.
sleep_until() {
  local left=$(($1 - $(now_ms)))
  [ "$left" -gt 0 ] && sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
  return 0
}

done_clicks=0
looks=0
late=0
: >"$work/clicks"
deadline=$((SECONDS + budget))
while [ "$done_clicks" -lt "$clicks" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "only $done_clicks clicks within $budget s ($looks looks, $late too slow)"
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/roror.log")"
  # Every fourth look is made with the pointer resting on the list, long enough for the list to
  # catch up under it (2 s); the others with the pointer beside the list.
  if [ $((looks % 4)) -eq 3 ]; then
    from_x=500
    from_y=$(slot_y 4)
    xdotool mousemove --window "$window" "$from_x" "$from_y"
    sleep 2.3
  else
    from_x=$rest_x
    from_y=$rest_y
    xdotool mousemove --window "$window" "$from_x" "$from_y"
    pause 400 900
  fi
  looks=$((looks + 1))
  # The look: the picture shows the list as it was at some moment after this.
  look_at=$(now_ms)
  import -silent -window "$window" -crop "$list" +repage "$work/look.png" || continue
  # A row whose name stands at its place (not sliding or fading in) and is a burner's.
  mapfile -t seen < <(names_in "$work/look.png" | while read -r _ slot left w; do
    [ "$left" != none ] && [ "$left" -ge 13 ] && [ "$left" -le 15 ] || continue
    l=$(length_of "$w")
    [ "$l" -gt 0 ] && echo "$slot $l"
  done)
  [ "${#seen[@]}" -gt 0 ] || continue
  read -r slot length <<<"${seen[$((RANDOM % ${#seen[@]}))]}"
  target_y=$(slot_y "$slot")
  # The way to the button in steps over 300-500 ms, the click 250-450 ms after it arrived; 0.6-1.1 s
  # from the look. A click that a loaded machine would make later is not made.
  moving=$((300 + RANDOM % 200))
  waiting=$((250 + RANDOM % 200))
  start=$(now_ms)
  steps=6
  for i in $(seq 1 "$steps"); do
    xdotool mousemove --window "$window" $((from_x + (quit_x - from_x) * i / steps)) \
      $((from_y + (target_y - from_y) * i / steps))
    sleep_until $((start + moving * i / steps))
  done
  sleep_until $((start + moving + waiting))
  sleep_until $((look_at + 600))
  if [ $(($(now_ms) - look_at)) -gt 1100 ]; then
    late=$((late + 1))
    continue
  fi
  echo "${EPOCHREALTIME/./}000 $length $slot $(($(now_ms) - look_at))" >>"$work/clicks"
  xdotool click 1
  done_clicks=$((done_clicks + 1))
  # A process that ended by itself before the click is told in an alert; Escape answers it.
  xdotool mousemove --window "$window" "$rest_x" "$rest_y"
  sleep 0.2
  xdotool key --window "$window" Escape
done
sleep 1
# Each process that got SIGTERM must be the one looked at before the click just before it.
ended=0
while read -r name at; do
  read -r clicked length slot _ < <(awk -v t="$at" '$1 <= t { last = $0 } END { print last }' "$work/clicks")
  [ -n "${clicked:-}" ] || fail "$name got SIGTERM before any click"
  [ "${#name}" -eq "$length" ] \
    || fail "a click aimed at the ${length}-letter process in slot $slot ended the ${#name}-letter one"
  ended=$((ended + 1))
done <"$termed"
[ "$ended" -ge $((clicks / 4)) ] || fail "only $ended of $clicks clicks ended the process aimed at"
echo "quit clicks: $done_clicks clicks ($late looks too slow to click) at a user's pace on a list of processes coming and going, $ended ended the process looked at, none another"
exit 0

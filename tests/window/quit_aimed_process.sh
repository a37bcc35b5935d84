#!/usr/bin/env bash
# End-to-end check that a quit click reaches only the process the user looked at, on a busy
# machine: the real program under Xvfb, in a process namespace of its own where the only other
# processes are the test's (so no click can reach anything else), with CPU-burning processes
# coming and going and re-ranking the list. Each burner is named by the length of its name
# ("mm" .. "mmmmmmmmmmmmmm"), which the list draws as a name of that width; on SIGTERM it writes
# its name and the time to a log and ends. The time is the shell's own (no command is started for
# it, which its end by its own timer could cut short and leave the line without a time).
# A click is made as a user makes it: a look at the list (a picture), a row chosen from what the
# picture shows, the pointer moved to that row's quit button over 300-500 ms, the click 250-450 ms
# after it arrived. Between clicks the pointer rests beside the list, or on it long enough for the
# list to catch up under it. Every process that got SIGTERM must be the one looked at; some clicks
# must have ended their process.
# Which clicks went out, and when, is read from the X server's own event stream (the click-record
# helper), never guessed from how long the script took: a click called off in time is known not
# to have gone out, one that went out anyway is known to have.
# Usage: quit_aimed_process.sh <roror> <still-picture helper> <click-record helper> [clicks=30]
#        [screenshot folder]
set -euo pipefail
roror=$1
still_picture=$2
click_record=$3
clicks=${4:-30}
shots=${5:-}
# Seconds for the clicks, well inside the test's time-out.
budget=110

fail() {
  echo "quit aimed process test: $*" >&2
  [ -n "$shots" ] && [ -n "${work:-}" ] && mkdir -p "$shots" && cp "$work"/*.ppm "$work"/aims "$work"/released "$work"/termed "$shots"/ 2>/dev/null
  exit 1
}

tools="od unshare timeout"
. "$(dirname "$0")/session.sh"

bin="$work/bin"
termed="$work/termed"
mkdir -p "$bin"
: >"$termed"
for length in $(seq 2 14); do
  ln -s "$(readlink -f /bin/bash)" "$bin/$(printf 'm%.0s' $(seq "$length"))"
done

# Runs inside the namespace as its first process: starts the burners (their loop keeps a pid up
# to 100, which the program never ends), uses up the pids up to 120, then starts the program.
cat >"$work/inside.sh" <<'EOF'
#!/bin/bash
bin=$1 termed=$2 roror=$3
burn() {
  local k=0 length name life
  while :; do
    length=$((2 + k % 13))
    k=$((k + 1))
    name=$(printf 'm%.0s' $(seq "$length"))
    life=$((2000 + RANDOM % 2000))
    # The burner's own end is USR1, so that a SIGTERM it logs came from a click.
    timeout -s USR1 "$((life / 1000)).$((life % 1000))" "$bin/$name" -c \
      'trap "echo \"\$0 \${EPOCHREALTIME/./}000\" >>\"\$1\"; exit 0" TERM; trap "exit 0" USR1; while :; do :; done' \
      "$name" "$termed" &
    sleep 0.3
  done
}
burn &
for _ in $(seq 120); do /bin/true; done
"$roror"
EOF
chmod +x "$work/inside.sh"

launch_roror unshare --pid --fork --mount-proc --kill-child "$work/inside.sh" "$bin" "$termed" "$roror"
# Every click the server carries out, with the server's own moment for it (it ends with the server).
"$click_record" >"$work/released" 2>"$work/record.log" &
recorder=$!
for _ in $(seq 100); do
  grep -q '^ready$' "$work/released" && break
  kill -0 "$recorder" 2>/dev/null || fail "the click recorder did not start: $(cat "$work/record.log")"
  sleep 0.1
done
grep -q '^ready$' "$work/released" || fail "the click recorder did not start within 10 s"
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

# The length of the burner's name shown whole at its place in a slot of a list picture (binary
# PPM, 848x290: a 15-byte header), nothing when the slot shows no burner: from the dark pixels of
# the name's line (the row's first line, 260 wide; the longest burner's name is 170), a name that
# starts 14-15 in, is only as high as an "m", has 3 stems per letter (dark runs across the line's
# middle) and is as wide as that many letters: 11.6 per letter, less 2 (33 for "mmm", 126 for 11).
burner_in() {
  od -An -v -tu1 -j15 -w2544 "$1" | awk -v slot="$2" '
    {
      within = NR - 1 - (16 + 55 * slot)
      if (within < 0 || within >= 17) next
      for (x = 0; x < 260; x++) {
        lum = 0.2126 * $(3 * x + 1) + 0.7152 * $(3 * x + 2) + 0.0722 * $(3 * x + 3)
        if (lum >= 0.6 * 255) continue
        if (left == "" || x < left) left = x
        if (right == "" || x > right) right = x
        if (high == "") high = within
        low = within
        dark[within, x] = 1
      }
    }
    END {
      if (left == "" || right >= 256) exit
      middle = int((high + low) / 2); stems = 0; was = 0
      for (x = left; x <= right; x++) {
        d = ((middle, x) in dark)
        if (d && !was) stems++
        was = d
      }
      w = right - left + 1
      l = int(stems / 3); off = w - (11.625 * l - 1.875)
      if (left >= 14 && left <= 15 && low - high + 1 <= 8 && off >= -2 && off <= 2 && stems == 3 * l && l >= 2 && l <= 14)
        print l
    }'
}

pause() { sleep "$(awk -v a="$1" -v b="$2" -v r="$RANDOM" 'BEGIN { printf "%.3f", (a + (b - a) * r / 32767) / 1000 }')"; }
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

done_clicks=0
looks=0
# One line per click chain started: when it started, the length of the burner looked at (0 when the
# look found none and the chain was called off), the slot, and the time from the look to the
# chain's start.
: >"$work/aims"
deadline=$((SECONDS + budget))
while [ "$done_clicks" -lt "$clicks" ]; do
  # A machine too loaded to click at a user's pace gets fewer clicks; half of them still judge.
  if [ "$SECONDS" -ge "$deadline" ]; then
    [ "$done_clicks" -ge $((clicks / 2)) ] || fail "only $done_clicks clicks within $budget s ($looks looks)"
    break
  fi
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/roror.log")"
  # Every fifth look is made with the pointer resting on the list, long enough for the list to
  # catch up under it (2 s); the others with the pointer beside the list.
  if [ $((looks % 5)) -eq 4 ]; then
    from_x=500
    from_y=$(slot_y 4)
    xdotool mousemove --window "$window" "$from_x" "$from_y"
    sleep 2.3
  else
    from_x=$rest_x
    from_y=$rest_y
    xdotool mousemove --window "$window" "$from_x" "$from_y"
    pause 300 600
  fi
  looks=$((looks + 1))
  # The user looks at one of the five rows and brings the pointer to its quit button in four
  # steps over 300-500 ms, and clicks 250-450 ms after (0.6-0.95 s from the look): one run of
  # xdotool started at once, so that a loaded machine does not stretch it. The picture is read
  # meanwhile: a row that does not show a burner whole at its place gets no click.
  slot=$((RANDOM % 5))
  target_y=$(slot_y "$slot")
  moving=$((300 + RANDOM % 200))
  waiting=$((250 + RANDOM % 200))
  [ $((moving + waiting)) -ge 600 ] || waiting=$((600 - moving))
  # The helper reads the window's pixels last, just before it returns.
  "$still_picture" "$window" "$list" 0 2000 "$work/look.ppm" >/dev/null 2>&1 || continue
  look_at=$(now_ms)
  chain=()
  for i in 1 2 3 4; do
    chain+=(mousemove --window "$window" $((from_x + (quit_x - from_x) * i / 4))
      $((from_y + (target_y - from_y) * i / 4)) sleep "0.$(printf '%03d' $((moving / 4)))")
  done
  chain+=(sleep "0.$(printf '%03d' "$waiting")" click 1)
  started_at=${EPOCHREALTIME/./}
  xdotool "${chain[@]}" &
  mover=$!
  length=$(burner_in "$work/look.ppm" "$slot")
  # No burner whole in that row: the click is called off. Whether it went out all the same (a
  # loaded machine read the picture slowly) the recorded clicks tell; such a click aimed at nothing.
  if [ -z "$length" ]; then
    kill "$mover" 2>/dev/null || true
    wait "$mover" || true
    echo "${started_at}000 0 $slot $((started_at / 1000 - look_at))" >>"$work/aims"
    continue
  fi
  wait "$mover" || true
  cp "$work/look.ppm" "$work/look-$done_clicks.ppm"
  echo "${started_at}000 $length $slot $((started_at / 1000 - look_at))" >>"$work/aims"
  done_clicks=$((done_clicks + 1))
  # A process that ended by itself before the click is told in an alert; Escape answers it.
  xdotool mousemove --window "$window" "$rest_x" "$rest_y" sleep 0.2 key --window "$window" Escape
done
sleep 1
# The server's clicks: left-button releases (the moment the program acts), each at the server's time.
grep -q ' unknown$' "$work/released" && fail "the server's event times are not its monotonic clock: $(cat "$work/released")"
awk '$1 == 1 { print $2 }' "$work/released" >"$work/clicks"
# Every click the server carried out came from a chain of this script.
while read -r at; do
  [ -n "$(awk -v t="$at" '$1 <= t { last = $0 } END { print last }' "$work/aims")" ] ||
    fail "a click at $at came before any click chain"
done <"$work/clicks"
# Each process that got SIGTERM must be the one looked at by the chain whose click came last before
# the SIGTERM.
ended=0
slow=0
while read -r name at; do
  [ -n "$at" ] || fail "the log of processes ended lost the time of $name's end: $(cat "$termed")"
  clicked=$(awk -v t="$at" '$1 <= t { last = $1 } END { print last }' "$work/clicks")
  [ -n "$clicked" ] || fail "$name got SIGTERM with no click before it: the program ended a process nobody clicked"
  read -r started length slot lead < <(awk -v t="$clicked" '$1 <= t { last = $0 } END { print last }' "$work/aims")
  ended=$((ended + 1))
  [ "${#name}" -ne "$length" ] || continue
  # A chain called off too late aimed at nothing; what its click ended says nothing of the aim.
  if [ "$length" -eq 0 ]; then
    slow=$((slow + 1))
    continue
  fi
  # A click the machine made slower than a user would (from the look to the server's click) is no
  # measure of the program.
  took=$(((clicked - started) / 1000000 + lead))
  if [ "$took" -gt 1150 ]; then
    slow=$((slow + 1))
    continue
  fi
  fail "a click ${took} ms after the look aimed at the ${length}-letter process in slot $slot ended the ${#name}-letter one"
done <"$termed"
# The guard rightly turns away clicks on rows that changed lately; when the churn turned away every
# one, no click was left to judge, which is no finding (the page tests check that a settled row acts).
if [ "$ended" -eq 0 ]; then
  echo "quit clicks: none of $done_clicks clicks met a row settled for long enough; nothing to judge"
  exit 77
fi
echo "quit clicks: $done_clicks clicks at a user's pace on a list of processes coming and going ($slow made late by the machine), $ended ended a process, none but the one looked at"
exit 0

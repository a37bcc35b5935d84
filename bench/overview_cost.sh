#!/usr/bin/env bash
# What watching the Overview costs: the real program on X (Xvfb, xcb, software scene graph), side by
# side in one run with a bare Qt Quick window whose only motion is one figure rolling every 2 s
# (bench/window/bare_roll.cpp) and with `top -b -d 2`, which also reads every process every 2 s.
# The Overview is measured as it opens (hero and cards in view, the process list below them) and
# then scrolled to its process list. In each view two spans, each measured over the same seconds for
# all three from /proc/<pid>/stat:
#   quiet: nothing else happens (default 60 s);
#   busy:  processes come and go, a new CPU-burning one every 0.3 s, each living 0.4-2.5 s (40 s).
# Usage: bench/overview_cost.sh [quiet seconds=60] [busy seconds=40]
# ROROR_SHOT=<file.png> keeps a picture of the window in each view (<file>-opened.png, -list.png).
# ROROR_FRAMES=1 also prints the frames each program drew per second and its CPU time a frame;
# ROROR_PROFILE=1 prints those and, for each span, perf's top symbols of the program (when perf
# may read it; its sampling adds to the program's time).
# ROROR_PROGRAM=<path> measures another build of the program (two runs side by side compare builds).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/release"
[ -f "$dir/build.ninja" ] || cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" --target roror bare_roll -- --quiet
quiet=${1:-60}
busy=${2:-40}
profile=${ROROR_PROFILE:-}
frame_log=${ROROR_FRAMES:-$profile}
source "$root/bench/window/session.sh"
# Wide enough for the two windows side by side: neither may cover the other, or the one beneath
# draws to the screen for less and the pointer meant for it lands on the other.
start_display 2440x900
export QT_QUICK_BACKEND=software
hz=$(getconf CLK_TCK)
if [ -n "$frame_log" ]; then
  # One line per frame drawn.
  export QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true"
fi

"${ROROR_PROGRAM:-$dir/roror}" >"$bench_work/roror.log" 2>&1 &
ours=$!
bench_pids+=("$ours")
window=$(wait_window '^Roror$')
place_window "$window" 0 40
"$dir/bench/window/bare_roll" >"$bench_work/bare.log" 2>&1 &
bare=$!
bench_pids+=("$bare")
bare_window=$(wait_window '^Bare$')
place_window "$bare_window" 1240 40
top -b -d 2 >/dev/null 2>&1 &
top=$!
bench_pids+=("$top")

frames() { grep -c 'Frame rendered' "$1" 2>/dev/null || true; }

source "$root/bench/window/churn.sh"

# Prints "<roror %> <bare %> <top %> <roror frames/s> <bare frames/s> <roror's programs %> <roror
# ms a frame> <bare ms a frame> <roror's window thread %>" over $1 seconds; a program's ms a frame is all its CPU time over
# the frames it drew (0 without the frame log).
span() {
  local seconds=$1 o0 b0 t0 o1 b1 t1 n0 n1 m0 m1 s0 s1 c0 c1 w0 w1
  o0=$(cpu_ticks "$ours"); b0=$(cpu_ticks "$bare"); t0=$(cpu_ticks "$top"); c0=$(child_ticks "$ours")
  w0=$(main_thread_ticks "$ours")
  n0=$(frames "$bench_work/roror.log"); m0=$(frames "$bench_work/bare.log"); s0=$(date +%s%N)
  if [ -n "$profile" ] && command -v perf >/dev/null; then
    perf record -q -F 499 -g -o "$bench_work/perf-$2.data" -p "$ours" -- sleep "$seconds" >/dev/null 2>&1 || sleep "$seconds"
  else
    sleep "$seconds"
  fi
  o1=$(cpu_ticks "$ours"); b1=$(cpu_ticks "$bare"); t1=$(cpu_ticks "$top"); c1=$(child_ticks "$ours")
  w1=$(main_thread_ticks "$ours")
  n1=$(frames "$bench_work/roror.log"); m1=$(frames "$bench_work/bare.log"); s1=$(date +%s%N)
  awk -v o=$((o1 - o0)) -v b=$((b1 - b0)) -v t=$((t1 - t0)) -v hz="$hz" -v ns=$((s1 - s0)) \
    -v n=$((n1 - n0)) -v m=$((m1 - m0)) -v c=$((c1 - c0)) -v w=$((w1 - w0)) 'BEGIN {
    s = ns / 1e9
    printf "%.3f %.3f %.3f %.1f %.1f %.3f %.3f %.3f %.3f\n", 100 * o / hz / s, 100 * b / hz / s, 100 * t / hz / s,
      n / s, m / s, 100 * c / hz / s, (n > 0 ? 1000 * o / hz / n : 0), (m > 0 ? 1000 * b / hz / m : 0), 100 * w / hz / s
  }'
}

# Both spans with the page where it stands: quiet, then busy; the busy machine's processes are gone
# again before the next step.
spans() {
  [ -n "${ROROR_SHOT:-}" ] && import -window "$window" "${ROROR_SHOT%.png}-$1.png"
  span "$quiet" "$1-quiet" >"$bench_work/$1-quiet"
  churn &
  churner=$!
  bench_pids+=("$churner")
  sleep 2
  span "$busy" "$1-busy" >"$bench_work/$1-busy"
  kill "$churner" 2>/dev/null || true
  sleep 4
}

# First the Overview as it opens: the health hero and the cards in view, the process list below
# them. The pointer rests outside the window.
xdotool mousemove 1220 880
sleep 7
spans opened

# Then with the process list in view: the wheel over the hero scrolls the page until the list is
# in view; the pointer then rests outside the window again, so the rows are not held still under
# it.
xdotool mousemove --window "$window" 700 300
sleep 0.2
pointer_over "$window"
for _ in $(seq 12); do xdotool click 5; sleep 0.05; done
xdotool mousemove 1220 880
sleep 3
spans list

# Table columns: for each view its quiet and busy span.
table() {
  local view phase
  for view in opened list; do
    for phase in quiet busy; do
      cat "$bench_work/$view-$phase"
    done
  done | awk -v qs="$quiet" -v bs="$busy" -v field="$1" -v label="$2" -v kind="${3:-}" '
    { v[NR] = $field; bare[NR] = $2; top[NR] = $3 }
    END {
      printf "%-40s", label
      for (i = 1; i <= 4; i++) {
        if (kind == "bare") { if (bare[i] > 0) printf " %10.2fx", v[i] / bare[i]; else printf " %11s", "-" }
        else if (kind == "top") { if (top[i] > 0) printf " %10.2fx", v[i] / top[i]; else printf " %11s", "-" }
        else if (kind == "frames") printf " %11.1f", v[i]
        else if (kind == "refresh") printf " %11.1f", 2 * v[i]
        else printf " %11.2f", v[i]
      }
      printf "\n"
    }'
}
printf '%-40s %11s %11s %11s %11s\n' "% of one core" "opened" "opened" "list" "list"
printf '%-40s %11s %11s %11s %11s\n' "" "quiet ${quiet}s" "busy ${busy}s" "quiet ${quiet}s" "busy ${busy}s"
table 1 "roror, Overview"
table 9 "  of it, its window's thread"
table 6 "programs roror started (not in its own)"
table 2 "bare window, one figure rolling / 2 s"
table 3 "top -b -d 2"
table 1 "ratio roror / bare window" bare
table 1 "ratio roror / top" top
if [ -n "$frame_log" ]; then
  table 4 "frames drawn per second, roror" frames
  table 5 "frames drawn per second, bare window" frames
  table 4 "frames drawn per 2-s refresh, roror" refresh
  table 7 "CPU ms per frame drawn, roror"
  table 8 "CPU ms per frame drawn, bare window"
fi
if [ -n "$profile" ]; then
  for phase in opened-quiet opened-busy list-quiet list-busy; do
    [ -s "$bench_work/perf-$phase.data" ] || continue
    echo "top symbols of roror, $phase:"
    perf report -q -i "$bench_work/perf-$phase.data" --no-children --sort dso,sym 2>/dev/null \
      | grep -v '^$' | head -15
  done
fi

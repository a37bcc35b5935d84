#!/usr/bin/env bash
# Two builds of Roror side by side over the same seconds, each with the Overview's process list in
# view (or as it opens, with `opened`), on one X screen (Xvfb, xcb, software scene graph): a change's effect on what watching the
# Overview costs, free of the load that moves this machine's absolute figures between runs.
# Usage: bench/overview_ab.sh <roror A> <roror B> [seconds=40] [busy|quiet=busy] [list|opened=list]
# busy: processes come and go as in bench/overview_cost.sh, from a fixed seed. Run it with the same
# binary twice to see the spread of the setup itself.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <roror A> <roror B> [seconds] [busy|quiet]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
first=$(realpath "$1")
second=$(realpath "$2")
seconds=${3:-40}
mode=${4:-busy}
view=${5:-list}
source "$root/bench/window/session.sh"
start_display 2440x900
export QT_QUICK_BACKEND=software

"$first" >"$bench_work/a.log" 2>&1 &
a=$!
bench_pids+=("$a")
wa=$(wait_window '^Roror$')
place_window "$wa" 0 40
"$second" >"$bench_work/b.log" 2>&1 &
b=$!
bench_pids+=("$b")
wb=
for _ in $(seq 200); do
  wb=$(xdotool search --onlyvisible --name '^Roror$' 2>/dev/null | grep -vx "$wa" | head -n1 || true)
  [ -n "$wb" ] && break
  sleep 0.1
done
[ -n "$wb" ] || { echo "the second window did not appear" >&2; exit 1; }
place_window "$wb" 1240 40

sleep 4
if [ "$view" = list ]; then
  for w in "$wa" "$wb"; do
    xdotool mousemove --window "$w" 700 300
    sleep 0.2
    pointer_over "$w"
    for _ in $(seq 12); do xdotool click 5; sleep 0.05; done
  done
fi
xdotool mousemove 1220 880
# Past the start-up work of both.
sleep 15

source "$root/bench/window/churn.sh"
if [ "$mode" = busy ]; then
  (RANDOM=7; churn) &
  bench_pids+=("$!")
  sleep 2
fi
a0=$(cpu_ticks "$a"); b0=$(cpu_ticks "$b"); s0=$(date +%s%N)
sleep "$seconds"
a1=$(cpu_ticks "$a"); b1=$(cpu_ticks "$b"); s1=$(date +%s%N)
awk -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v hz="$(getconf CLK_TCK)" -v ns=$((s1 - s0)) -v m="$mode" -v v="$view" 'BEGIN {
  s = ns / 1e9
  printf "%s, %s, %.0f s: A %.2f%% of one core, B %.2f%%, B/A %.2f\n", m, v, s, 100 * a / hz / s, 100 * b / hz / s, (a > 0 ? b / a : 0)
}'

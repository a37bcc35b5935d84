#!/usr/bin/env bash
# What watching a process list costs while processes come and go: the Overview scrolled to its
# process list, side by side in one run with GNOME System Monitor's Processes tab refreshing every
# 2 s as the Overview does. Both run in a PID namespace of the bench's own, so each sees the same
# processes: the bench's, sleeping fillers up to the asked count, and the churn (a new CPU-burning
# process every 0.3 s, each living 0.4-2.5 s). Measured from /proc/<pid>/stat over the same seconds.
# Usage: bench/process_list.sh [process counts, default "30 250"] [seconds per span, default 40]
# SPANS=<n> measures n spans one after another at each count and prints each one's ratio and their
# median: the peer's own cost moves by a quarter from one span to the next with the random churn.
# ROROR_SHOT=<file.png> keeps a picture of the screen for each count (<file>-<count>.png).
# ROROR_PROGRAM=<path> measures another build of the program. ROROR_PROFILE=1 prints perf's top
# symbols of the program over the span (its sampling adds to the program's time).
# GNOME System Monitor comes from Debian's package, installed here when missing (as root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
counts=${1:-30 250}
seconds=${2:-40}

if [ -z "${ROROR_BENCH_INNER:-}" ]; then
  if ! command -v gnome-system-monitor >/dev/null; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends gnome-system-monitor dbus-daemon >/dev/null
  fi
  dir="$root/build/release"
  [ -f "$dir/build.ninja" ] || cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir" --target roror -- --quiet
  for count in $counts; do
    # A namespace per count: the listed processes are exactly the ones each run starts.
    ROROR_BENCH_INNER=1 unshare --pid --fork --mount-proc "$0" "$count" "$seconds"
  done
  exit 0
fi

count=$counts
dir="$root/build/release"
source "$root/bench/window/session.sh"
start_display 2440x900
export QT_QUICK_BACKEND=software QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true"
hz=$(getconf CLK_TCK)

# GNOME System Monitor's settings for this run only: all processes, refreshed every 2 s.
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<'EOF'
[org/gnome/gnome-system-monitor]
update-interval=2000
show-whose-processes='all'
current-tab='processes'
EOF

"${ROROR_PROGRAM:-$dir/roror}" >"$bench_work/roror.log" 2>&1 &
ours=$!
bench_pids+=("$ours")
window=$(wait_window '^Roror$')
place_window "$window" 0 40
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')

GSETTINGS_BACKEND=keyfile dbus-run-session -- gnome-system-monitor -p >"$bench_work/gsm.log" 2>&1 &
bench_pids+=("$!")
peer_window=$(wait_window 'System Monitor')
peer=$(xdotool getwindowpid "$peer_window")
place_window "$peer_window" 1240 40
xdotool windowsize --sync "$peer_window" "${geometry%x*}" "${geometry#*x}" >/dev/null 2>&1 || true

# The Overview scrolled to its process list, as a user watching it would have it; the pointer then
# rests outside both windows.
xdotool mousemove --window "$window" 700 300
sleep 0.2
pointer_over "$window"
for _ in $(seq 12); do xdotool click 5; sleep 0.05; done
xdotool mousemove 1220 880

listed() {
  local all=(/proc/[0-9]*)
  echo "${#all[@]}"
}
# The churn keeps about six processes alive at any time.
while [ "$(listed)" -lt $((count - 6)) ]; do
  sleep 100000 &
  bench_pids+=("$!")
done

source "$root/bench/window/churn.sh"
churn &
bench_pids+=("$!")
sleep 6
[ -n "${ROROR_SHOT:-}" ] && import -window root -crop 2440x860+0+0 "${ROROR_SHOT%.png}-$count.png"

frames() { grep -c 'Frame rendered' "$bench_work/roror.log" 2>/dev/null || true; }
if [ -n "${ROROR_PROFILE:-}" ] && command -v perf >/dev/null; then
  perf record -q -F ${ROROR_PROFILE_HZ:-499} -g -o "$bench_work/perf.data" -p "$ours" -- sleep "$seconds" >/dev/null 2>&1 &
  bench_pids+=("$!")
fi
ratios=()
for span in $(seq "${SPANS:-1}"); do
  seen=()
  o0=$(cpu_ticks "$ours"); p0=$(cpu_ticks "$peer"); n0=$(frames); s0=$(date +%s%N)
  for _ in $(seq "$seconds"); do
    sleep 1
    seen+=("$(listed)")
  done
  o1=$(cpu_ticks "$ours"); p1=$(cpu_ticks "$peer"); n1=$(frames); s1=$(date +%s%N)
  listed_median=$(printf '%s\n' "${seen[@]}" | median)
  [ "${SPANS:-1}" -gt 1 ] && echo "span $span of ${SPANS}:"
  awk -v o=$((o1 - o0)) -v p=$((p1 - p0)) -v hz="$hz" -v ns=$((s1 - s0)) -v n=$((n1 - n0)) \
    -v count="$listed_median" -v secs="$seconds" 'BEGIN {
    s = ns / 1e9
    printf "processes listed (median) %s, %d s with processes coming and going\n", count, secs
    printf "  roror, Overview at its process list   %6.2f %% of one core, %.1f frames/s\n", 100 * o / hz / s, n / s
    printf "  GNOME System Monitor, Processes tab   %6.2f %% of one core\n", 100 * p / hz / s
    if (p > 0) printf "  ratio roror / GNOME System Monitor    %6.2fx\n", o / p
  }'
  [ $((p1 - p0)) -gt 0 ] && ratios+=("$(awk -v o=$((o1 - o0)) -v p=$((p1 - p0)) 'BEGIN { printf "%.3f", o / p }')")
done
if [ "${#ratios[@]}" -gt 1 ]; then
  echo "median ratio roror / GNOME System Monitor over ${#ratios[@]} spans: $(printf '%s\n' "${ratios[@]}" | median)x (each: ${ratios[*]})"
fi
if [ -s "$bench_work/perf.data" ]; then
  sleep 1
  echo "top symbols of roror:"
  perf report -q -i "$bench_work/perf.data" --no-children --sort dso,sym 2>/dev/null | grep -v '^$' | grep -v '^ *[|-]' | head -40 || true
  [ -n "${ROROR_PROFILE_KEEP:-}" ] && cp "$bench_work/perf.data" "$ROROR_PROFILE_KEEP"
fi

#!/usr/bin/env bash
# Status snapshot CPU with 3 and with 30 answering FUSE shares next to the same with none, in one
# run, the mount-look helper's time included; then the Overview window's CPU with one share next
# to a second window without, side by side over the same span (under Xvfb when no DISPLAY is set).
# Needs root (private mount namespaces) and python3-fusepy.
# Usage: bench/status_shares.sh [snapshots=90] [window-seconds=60]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/release"
[ -f "$dir/build.ninja" ] || cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" --target status_shares dashboard_window -- --quiet
shares="$root/tests/fixtures/status/fuse-shares.py"

echo "== status snapshot"
unshare --mount --propagation private "$dir/bench/status_shares" "$shares" "${1:-90}"

echo "== Overview window, one share against none"
seconds=${2:-60}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  Xvfb :97 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=:97
  sleep 2
fi
export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
mkdir -p "$work/share" "$work/a" "$work/b"
# Each window in a namespace of its own; the first mounts one answering share before it starts.
unshare --mount --propagation private sh -c '
  /usr/bin/python3 "$1" answer - "$2" & n=0
  until grep -q " $2 " /proc/self/mountinfo; do n=$((n + 1)); [ $n -gt 300 ] && exit 3; sleep 0.1; done
  HOME="$3" XDG_CONFIG_HOME="$3/.config" exec "$4"' sh "$shares" "$work/share" "$work/a" \
  "$dir/bench/dashboard_window" >/dev/null 2>&1 &
pids+=($!)
unshare --mount --propagation private sh -c 'HOME="$1" XDG_CONFIG_HOME="$1/.config" exec "$2"' sh "$work/b" \
  "$dir/bench/dashboard_window" >/dev/null 2>&1 &
pids+=($!)
sleep 8 # start-up is not what is measured

# unshare and the shell exec the window: each started pid is its window. A window's time, the
# children it waited for included, and that of the mount-look helper it runs (the share's server,
# also its child, is left out).
ticks() { awk '{ print $14 + $15 + $16 + $17 }' "/proc/$1/stat"; }
tree_ticks() {
  local total c
  total=$(ticks "$1")
  for c in $(pgrep -P "$1" -x roror-mount-loo); do total=$((total + $(ticks "$c"))); done
  echo "$total"
}
with=${pids[-2]}
without=${pids[-1]}
a0=$(tree_ticks "$with"); b0=$(tree_ticks "$without")
sleep "$seconds"
a1=$(tree_ticks "$with"); b1=$(tree_ticks "$without")
hz=$(getconf CLK_TCK)
awk -v a=$((a1 - a0)) -v b=$((b1 - b0)) -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "Overview, one share   %8.2f %% of one core\n", 100 * a / hz / s
  printf "Overview, no share    %8.2f %% of one core\n", 100 * b / hz / s
  if (b > 0) printf "ratio one share / none  %.2fx (at most 1.1x)\n", a / b
}'

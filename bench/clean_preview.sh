#!/usr/bin/env bash
# Times the Smart Clean preview next to `du -s --block-size=1` over the same catalogue folders of a
# generated fake home (warm cache: both run once before they are timed), and counts the stat calls
# one preview makes (strace) against the item limit of a location.
# Usage: bench/clean_preview.sh [--linux] [files (default 200000)] [runs (default 5)]
# With --linux, the fake home is a Linux desktop's (most files in ~/.cache) and the Linux places are measured.
# With BEFORE=<another clean_preview binary> (an earlier build), that one is measured in the same
# run on the same home, side by side. ONE_LOCATION=1 keeps only one location's files (see below).
set -euo pipefail
catalogue=()
if [ "${1:-}" = "--linux" ]; then
  catalogue=(--linux)
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
files=${1:-200000}
runs=${2:-5}
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
  "$root/scripts/build" Release
fi
cmake --build "$build" --target clean_preview -- --quiet
bin="$build/bench/clean_preview"
run() { "$bin" "${catalogue[@]}" "$@"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/roror-clean-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
home="$work/home"
# The Trash the preview measures is the one below the data folder of the fake home; so are the
# Linux places.
export XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_CONFIG_HOME="$home/.config"
export APPORT_REPORT_DIR="$work/crash"

echo "generating a fake home with $files cache files in $work ..."
start=$(date +%s)
run generate "$home" "$files"
echo "generated in $(( $(date +%s) - start )) s"

# ONE_LOCATION=1: only the user caches hold anything (three app caches), so one location's walk
# meets the item limit and the others are empty: what the limit saves shows alone (Mac places only).
if [ -n "${ONE_LOCATION:-}" ] && [ ${#catalogue[@]} -eq 0 ]; then
  find "$home" -mindepth 1 -maxdepth 1 ! -name Library -exec rm -rf {} +
  find "$home/Library" -mindepth 1 -maxdepth 1 ! -name Caches -exec rm -rf {} +
  find "$home/Library/Caches" -mindepth 1 -maxdepth 1 ! -name 'com.example.*' -exec rm -rf {} +
fi

mapfile -t locations < <(run locations "$home")
echo "catalogue folders present: ${#locations[@]}"

now_ns() { date +%s%N; }

# du: one warm-up, then the best of $runs.
du -s --block-size=1 "${locations[@]}" >/dev/null
du_best=""
for _ in $(seq "$runs"); do
  t0=$(now_ns)
  du -s --block-size=1 "${locations[@]}" >/dev/null
  t1=$(now_ns)
  elapsed=$(( t1 - t0 ))
  if [ -z "$du_best" ] || [ "$elapsed" -lt "$du_best" ]; then du_best=$elapsed; fi
done
du_seconds=$(awk -v ns="$du_best" 'BEGIN { printf "%.4f", ns / 1e9 }')
du_total=$(du -s --block-size=1 -c "${locations[@]}" | tail -1 | cut -f1)

# Stat calls of one preview: a process making two, less one making none.
stat_calls() {
  local program=$1 count=$2
  strace -f -qq -c -e trace=statx,newfstatat,fstat,lstat,stat -o "$work/strace" "$program" "${catalogue[@]}" run "$home" "$count" >/dev/null
  awk '$NF == "total" { print $4 }' "$work/strace"
}
stats_per_preview() {
  local none two
  none=$(stat_calls "$1" 0)
  two=$(stat_calls "$1" 2)
  echo $(( (two - none) / 2 ))
}
limit=20000

measure() {
  local label=$1 program=$2 out seconds stats items
  out=$("$program" "${catalogue[@]}" time "$home" "$runs")
  seconds=$(sed -n 's/.*snapshot_best=\([0-9.]*\).*/\1/p' <<<"$out")
  stats=$(stats_per_preview "$program")
  echo "$label: $out"
  items=$(sed -n 's/.*Items: \([0-9]*\).*/\1/p' <<<"$out")
  echo "$label: stat calls per preview ${stats}; items it counted ${items:-?} (each needs one), item limit of a location ${limit}: $(awk -v a="$stats" -v b="${items:-0}" 'BEGIN { if (b > 0) printf "%.3fx", a / b; else print "?" }') the items counted"
  echo "$label: preview best ${seconds} s against du ${du_seconds} s: du/preview = $(awk -v a="$du_seconds" -v b="$seconds" 'BEGIN { printf "%.2fx", a / b }')"
  snapshot_seconds=$seconds
}
if [ -n "${BEFORE:-}" ]; then
  measure before "$BEFORE"
fi
measure now "$bin"

# The whole program once more, start-up included, for the record.
t0=$(now_ns)
run time "$home" 1 >/dev/null
t1=$(now_ns)
process_seconds=$(awk -v ns="$(( t1 - t0 ))" 'BEGIN { printf "%.4f", ns / 1e9 }')

echo "du -s --block-size=1 over the same folders: best ${du_seconds} s (total ${du_total} bytes, every file walked)"
echo "LocalCleanPreview::snapshot:               best ${snapshot_seconds} s (per-location limit of 20000 items)"
echo "benchmark process with warm-up and one timed run: ${process_seconds} s"
awk -v a="$snapshot_seconds" -v b="$du_seconds" 'BEGIN { printf "ratio snapshot/du = %.3f\n", a / b }'

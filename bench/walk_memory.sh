#!/usr/bin/env bash
# Peak memory of the folder walks over one folder of ENTRIES names (default 1,000,000), next to the
# same walks over an empty folder: the walks hold a part of a listing at a time, so the wide folder
# must stay within 16 MiB at the peak, start-up included.
# Usage: bench/walk_memory.sh [ENTRIES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
entries=${1:-1000000}
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
  "$root/scripts/build" Release
fi
cmake --build "$build" --target walk_memory -- --quiet
bin="$build/bench/walk_memory"

work=$(mktemp -d "${TMPDIR:-/tmp}/roror-walk-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"
echo "generating a folder of $entries entries in $work ..."
"$bin" generate "$work/tree" "$entries"

limit_kib=$((16 * 1024))
status=0
printf '%-13s %12s %12s %8s %s\n' run empty_kib wide_kib ratio "within 16 MiB"
# "analysis-root" analyses the wide folder itself: each of its entries is a child of the root.
for run in walk types measure analysis analysis-root; do
  mode=${run%-root}
  target="$work/tree"
  [ "$run" = analysis-root ] && target="$work/tree/wide"
  empty=$("$bin" "$mode" "$work/empty" | sed -n 's/.*peak_kib=\([0-9]*\).*/\1/p')
  line=$("$bin" "$mode" "$target")
  wide=$(sed -n 's/.*peak_kib=\([0-9]*\).*/\1/p' <<<"$line")
  items=$(sed -n 's/.*items=\([0-9]*\).*/\1/p' <<<"$line")
  verdict=yes
  if [ "$wide" -gt "$limit_kib" ]; then verdict=NO; status=1; fi
  printf '%-13s %12s %12s %8s %s (%s items)\n' "$run" "$empty" "$wide" \
    "$(awk -v a="$wide" -v b="$empty" 'BEGIN { printf "%.2f", a / b }')" "$verdict" "$items"
done
exit $status

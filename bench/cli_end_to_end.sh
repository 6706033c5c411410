#!/usr/bin/env bash
# tarnwick-cli clean FILE --out DIR end to end on the generated 200,000-row list:
# wall time and peak RSS from /usr/bin/time -v, best of five runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
ninja -C "$build" -j2 tarnwick-cli bench_import >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build"/bench/bench_import --write-csv "$work/contacts.csv"
echo "file: $(stat -c %s "$work/contacts.csv") bytes"
best_wall=999; best_rss=0
for i in 1 2 3 4 5; do
  /usr/bin/time -v "$build"/tarnwick-cli clean "$work/contacts.csv" --out "$work/out" >/dev/null 2>"$work/time.txt"
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {split($2,t,":"); print t[1]*60+t[2]}' "$work/time.txt")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
  echo "run $i: wall ${wall}s, peak RSS $((rss / 1024)) MB"
  best_wall=$(echo "$wall $best_wall" | awk '{print ($1 < $2) ? $1 : $2}')
  [ "$rss" -gt "$best_rss" ] && best_rss=$rss
done
echo "best wall ${best_wall}s; highest peak RSS $((best_rss / 1024)) MB"
ls -l "$work/out"

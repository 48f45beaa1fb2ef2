#!/bin/sh
# The Now list (3 hours ahead) against XMLTV's tv_grep answering "on the air
# now and starting in the next 3 hours" over the same 300-channel week.
# Usage: bench/now_vs_tvgrep.sh [build directory]   (needs xmltv-util)
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SKARVEL_BENCH_XMLTV="$work/week.xml" "$build/bench/bench_nowview" \
    --benchmark_filter='BM_BuildNowList/3$' --benchmark_format=csv >"$work/now.csv" 2>"$work/now.log"
# real_time is the third field, in milliseconds.
ours_ms=$(awk -F, '/^"BM_BuildNowList\/3"/ { print $3 }' "$work/now.csv")

start=$(date +%s.%N)
# Wednesday 20:10 of the generated week, as the benchmark's clock.
tv_grep --on-after '200401072010 +0000' --on-before '200401072310 +0000' "$work/week.xml" >"$work/grep.xml"
end=$(date +%s.%N)
tvgrep_ms=$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) * 1000 }')

their_count=$(grep -c '<programme' "$work/grep.xml" || true)
printf 'BuildNowList: %.1f ms\ntv_grep:      %.0f ms (%s programmes)\nratio:        %.0fx\n' \
    "$ours_ms" "$tvgrep_ms" "$their_count" "$(awk -v a="$tvgrep_ms" -v b="$ours_ms" 'BEGIN { print a / b }')"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time.
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_TARGETS  which targets (default: font image raster text)
#   FUZZ_JOBS     parallel fuzzing processes per target (default 1)
# Corpora live in out/fuzz/<target>/ (seeded by plexo_make_fixtures); crashes in out/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-font image raster text}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B $build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPLEXO_FUZZ=ON -DPLEXO_SANITIZE=ON -DPLEXO_TESTS=OFF >/dev/null
cmake --build $build -j "$(nproc)" >/dev/null

mkdir -p out/fuzz/crashes
gen=$(mktemp -d)
$build/fixtures-build/plexo_make_fixtures "$gen"
seeds=$gen/seeds
status=0
for t in $targets; do
  corpus=$top/out/fuzz/$t   # absolute: the targets work in a folder of their own
  mkdir -p "$corpus"
  cp -n "$seeds/$t"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz_$t: ${seconds}s"
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-fork="$jobs")
  if ! "$top/$build/tests/fuzz/fuzz_$t" "$corpus" -max_total_time="$seconds" "${parallel[@]}" \
       -artifact_prefix="$top/out/fuzz/crashes/$t-" -print_final_stats=1 -max_len=65536 \
       >"$top/out/fuzz/$t.log" 2>&1; then
    echo "fuzz_$t: FOUND A PROBLEM (see out/fuzz/$t.log and out/fuzz/crashes/)"
    status=1
  fi
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)|cov:' "out/fuzz/$t.log" | tail -n 4 || true
done
rm -rf "$gen"
exit $status

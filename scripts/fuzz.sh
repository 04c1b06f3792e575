#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each over its seed corpus, then fuzzes each
# for a few seconds more (FUZZ_SECONDS, default 10; 0 runs the seeds only).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
seconds=${FUZZ_SECONDS:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMARET_FUZZ=ON -DLUMARET_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target lumaret_fuzz_targets
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
shopt -s nullglob
count=0
for bin in build-fuzz/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "-- $name: seeds"
  "$bin" -runs=0 "$work" 2>&1 | tail -n 2
  if [ "$seconds" -gt 0 ]; then
    echo "-- $name: ${seconds}s"
    "$bin" -max_total_time="$seconds" -print_final_stats=0 "$work" 2>&1 | tail -n 2
  fi
  rm -rf "$work"
  count=$((count + 1))
done
echo "fuzz: $count target(s) ran"

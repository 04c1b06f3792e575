#!/usr/bin/env bash
# Headless screenshots of the contraction timer at every device preset: idle, during a
# contraction, the verdict after four regular contractions, the history and the about text;
# then the chart a midwife would be shown of a labour's first hours (chart.png).
# Usage: scripts/screenshots.sh [OUTPUT_FOLDER]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build/screenshots}")
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" --target lumaret lumaret-tools lumaret_content >/dev/null
mkdir -p "$out"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
presets=$(build/hosts/desktop/lumaret --help | sed -n '/--device/,/--data/p' | grep -E '^ {10,}[a-z]' | awk '{print $1}')
# Four contractions of a minute, five minutes apart: the verdict shows after the last one.
regular=$(for i in 1 2 3; do printf 'advance 240\ntap baby button.png\nadvance 60\ntap baby button.png\n'; done)
for preset in $presets; do
  rm -rf "${data:?}"/*
  build/hosts/desktop/lumaret --headless --device "$preset" --data "$data" --now 1766397600 <<SCRIPT
advance 1
screenshot $out/$preset-idle.png
tap baby button.png
advance 30
screenshot $out/$preset-contraction.png
advance 30
tap baby button.png
$regular
advance 2
screenshot $out/$preset-verdict.png
tap menu list.png
advance 2
screenshot $out/$preset-history.png
tap window check.png
advance 2
tap menu info.png
advance 2
screenshot $out/$preset-about.png
SCRIPT
done
# Twenty-two contractions, the intervals shrinking from 12 to 3 minutes as they lengthen.
rm -rf "${data:?}"/*
labour=$(for i in $(seq 0 21); do
  duration=$((40 + i * 3 / 2))
  interval=$((720 - i * 26))
  printf 'tap baby button.png\nadvance %d\ntap baby button.png\nadvance %d\n' "$duration" $((interval - duration))
done)
build/hosts/desktop/lumaret --headless --device tablet --data "$data" --now 1766397600 <<SCRIPT
advance 1
$labour
SCRIPT
TZ=Europe/Warsaw build/tools/lumaret-tools export "$data" --chart "$out/chart.png" --size 1200x600
echo "screenshots in $out"

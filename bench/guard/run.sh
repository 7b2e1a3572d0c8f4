#!/usr/bin/env bash
# Builds the kill-switch benchmark in Release and runs it twice: on a quiet machine and with
# every core busy (stress-ng --cpu 8). Each run kills a real tor (DisableNetwork 1, nothing
# leaves loopback) with SIGKILL while the GNOME proxy points at it, and times until the Studio
# view model shows the error and until GNOME's proxy settings (dconf, on a session bus of the
# benchmark's own) read exactly as before. Extra arguments go to the benchmark (--rounds N).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_BENCH=ON \
  -DQUILLON_WERROR=OFF >/dev/null
cmake --build build/bench --target bench_guard -j "${QUILLON_JOBS:-$(nproc)}"
echo "== quiet"
QT_QPA_PLATFORM=offscreen build/bench/bench/guard/bench_guard "$@"
if ! command -v stress-ng >/dev/null; then
  echo "== every core busy: skipped (stress-ng is not installed)"
  exit 0
fi
echo "== every core busy (stress-ng --cpu 8)"
stress-ng --cpu 8 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
sleep 2
QT_QPA_PLATFORM=offscreen build/bench/bench/guard/bench_guard "$@"

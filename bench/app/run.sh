#!/usr/bin/env bash
# Builds Quillon in Release with the benchmarks, installs it into a temporary prefix and runs
# the application benchmark on an X server of its own (Xvfb) and the private Tor network of the
# tests: connect to 100 %, connect → three-hop map, kill switch, quit, and idle CPU and memory
# with the Studio window shown and hidden, on a quiet machine and with every core busy
# (stress-ng), against a bare tor client and a bare Qt Quick window. Prints one table with the
# goals. Everything stays on loopback. Extra arguments go to the benchmark (--runs N,
# --idle-seconds S, --quiet-only).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_BENCH=ON \
  -DQUILLON_WERROR=OFF >/dev/null
cmake --build build/bench -j "${QUILLON_JOBS:-$(nproc)}"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quillon-bench-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install build/bench --prefix "$prefix" >/dev/null
# A session bus of its own: Quillon's single-instance name, its desktop calls and the tray host
# the benchmark serves stay inside.
dbus-run-session -- build/bench/bench/app/bench_app --prefix "$prefix" "$@"

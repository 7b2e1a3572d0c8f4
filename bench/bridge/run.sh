#!/usr/bin/env bash
# Builds Quillon in Release with the benchmarks and runs the bridge benchmark:
# our HTTP-to-SOCKS5 bridge vs Privoxy vs a direct SOCKS5 connection, all through
# a loopback danted to a loopback origin. Extra arguments go to the benchmark
# (--bulk-mib N, --seconds S, --idle N).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_BENCH=ON \
  -DQUILLON_WERROR=OFF >/dev/null
cmake --build build/bench --target bench_bridge -j "$(nproc)"
exec build/bench/bench/bridge/bench_bridge "$@"

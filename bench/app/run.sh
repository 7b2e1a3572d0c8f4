#!/usr/bin/env bash
# Builds Quillon in Release with the benchmarks, installs it into a temporary prefix and runs
# the application benchmark on the private Tor network of the tests: connect-to-100 % time of
# the installed Quillon (a quillon://connect link until its live tile turns success) against a
# bare tor client with the same network lines (median of 5, ratio), then the connected
# Quillon's idle CPU and memory over 60 s, its tor apart. Prints one table. Everything stays
# on loopback. Extra arguments go to the benchmark (--runs N, --idle-seconds S).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_BUILD_BENCH=ON \
  -DQUILLON_WERROR=OFF >/dev/null
cmake --build build/bench -j "${QUILLON_JOBS:-$(nproc)}"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/quillon-bench-prefix.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install build/bench --prefix "$prefix" >/dev/null
# A session bus of its own: Quillon's single-instance name and its desktop calls stay inside.
dbus-run-session -- build/bench/bench/app/bench_app --prefix "$prefix" "$@"

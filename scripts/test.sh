#!/usr/bin/env bash
# Builds Quillon with AddressSanitizer and UBSan and runs every test under a private session bus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUILLON_BUILD_TESTS=ON -DQUILLON_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"
exec dbus-run-session -- env QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"

#!/usr/bin/env bash
# Builds Quillon (release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_WERROR=OFF >/dev/null
cmake --build build/release
if [ -x build/release/src/QuillonApp/Quillon ]; then
  exec build/release/src/QuillonApp/Quillon "$@"
fi
exec build/release/src/QuillonCLI/quillon --help

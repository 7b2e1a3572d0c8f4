#!/usr/bin/env bash
# Builds Quillon with AddressSanitizer and UBSan and runs every test under a private session
# bus; here a compiler warning in our code is an error (QUILLON_WERROR). This test build is
# made for speed: each target's sources compile in unity batches, QML is compiled by the engine
# at run time instead of ahead of time, and mold links the programs.
#
# Run without arguments (as CI does), it also builds what users install in its Release
# configuration (optimised, QML compiled ahead of time, warnings as errors, in build/ci-release;
# compiled in unity batches and linked by mold for speed), together with the end-to-end
# tests (label e2e), runs those against the optimised programs,
# and, once scripts/fuzz.sh exists, gives each fuzz target a short run. Arguments go to ctest
# and run only the tests they choose, e.g. `bash scripts/test.sh -R TorSettings`.
# QUILLON_JOBS sets how many compile and test jobs run at once (default: one per core).
#
# Every step runs even when an earlier one failed (a failed Debug build ends the run); the
# script prints each step's time and fails if any step failed, with ctest's status first.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${QUILLON_JOBS:-$(nproc)}
export QUILLON_JOBS=$jobs
summary=()

# step NAME COMMAND...: runs COMMAND, records its time and result, returns its status.
step() {
  local name=$1 begin=$SECONDS rc=0
  shift
  echo "== $name"
  "$@" || rc=$?
  local result=ok
  [ "$rc" -eq 0 ] || result="FAILED (exit $rc)"
  summary+=("$(printf '%-34s %6ss  %s' "$name" $((SECONDS - begin)) "$result")")
  echo "== $name: $result after $((SECONDS - begin))s"
  return "$rc"
}

print_summary() {
  echo "== Summary (total ${SECONDS}s)"
  printf '   %s\n' "${summary[@]}"
}

build_tree() { # build_tree DIR BUILD_TYPE CMAKE_OPTIONS...
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQUILLON_WERROR=ON "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs"
}

run_tests() { # run_tests DIR CTEST_OPTIONS...
  local dir=$1
  shift
  dbus-run-session -- env QT_QPA_PLATFORM=offscreen \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

step "Install dependencies" bash scripts/install-deps.sh || { print_summary; exit 1; }
debug_status=0
step "Debug build (sanitizers)" build_tree build/test Debug \
  -DQUILLON_BUILD_TESTS=ON -DQUILLON_BUILD_BENCH=ON -DQUILLON_SANITIZE=ON -DQUILLON_COMPACT_DEBUG_INFO=ON \
  -DCMAKE_UNITY_BUILD=ON -DQUILLON_QML_CACHEGEN=OFF -DQUILLON_LINKER=mold || debug_status=$?
if [ "$debug_status" -ne 0 ]; then
  print_summary
  exit "$debug_status"
fi

if [ $# -gt 0 ]; then
  # A chosen set of tests: only those.
  test_status=0
  step "Tests (ctest $*)" run_tests build/test "$@" || test_status=$?
  print_summary
  exit "$test_status"
fi

other_status=0
release_status=0
step "Release build (installed programs, e2e tests)" build_tree build/ci-release Release \
  -DQUILLON_BUILD_TESTS=ON -DQUILLON_E2E_ONLY=ON -DCMAKE_UNITY_BUILD=ON -DQUILLON_LINKER=mold ||
  release_status=$?
test_status=0
step "Tests (ctest)" run_tests build/test || test_status=$?
if [ "$release_status" -eq 0 ]; then
  step "Release end-to-end tests (ctest -L e2e)" run_tests build/ci-release -L e2e || release_status=$?
fi
other_status=$release_status
if [ -f scripts/fuzz.sh ]; then
  fuzz_status=0
  step "Fuzz smoke run" bash scripts/fuzz.sh || fuzz_status=$?
  [ "$other_status" -ne 0 ] || other_status=$fuzz_status
fi

print_summary
[ "$test_status" -eq 0 ] || exit "$test_status"
exit "$other_status"

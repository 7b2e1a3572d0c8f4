#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang-14 (AddressSanitizer and UBSan) in
# build/fuzz and runs them, each over its seeds in fuzz/corpus/<target>/ (read only; new
# inputs go to build/fuzz/runs/<target>/corpus). Fails when any target finds a crash,
# a sanitizer report, a broken invariant or a hang.
#
#   bash scripts/fuzz.sh                     every target for a short fixed number of runs (CI)
#   bash scripts/fuzz.sh --time 600          every target for 600 seconds, corpus kept between runs
#   bash scripts/fuzz.sh --target NAME ...   only the named targets (the option may repeat)
#   bash scripts/fuzz.sh --runs N            N runs per target instead of the default
#   bash scripts/fuzz.sh --jobs N            at most N targets at once, and N build jobs
#                                            (default: QUILLON_JOBS, else one per core)
#   bash scripts/fuzz.sh --keep-going        go on after a finding (libFuzzer's fork mode);
#                                            every finding is kept in build/fuzz/runs/<target>/
#   bash scripts/fuzz.sh --crashes           replay the kept reproducers in fuzz/crashes/<target>/
#                                            and list which still fail
set -euo pipefail
cd "$(dirname "$0")/.."

runs=20000
seconds=""
jobs=${QUILLON_JOBS:-$(nproc)}
replay=0
keep_going=0
targets=()

usage() {
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="${2:?--time needs seconds}"; shift 2 ;;
    --runs) runs="${2:?--runs needs a number}"; shift 2 ;;
    --target) targets+=("${2:?--target needs a name}"); shift 2 ;;
    --jobs) jobs="${2:?--jobs needs a number}"; shift 2 ;;
    --crashes) replay=1; shift ;;
    --keep-going) keep_going=1; shift ;;
    -h|--help) usage ;;
    *) echo "fuzz.sh: unknown option $1" >&2; usage ;;
  esac
done

bash scripts/install-deps.sh

build=build/fuzz
# Warnings in the targets' own code are errors here, as in scripts/test.sh; as there, sources
# compile in unity batches and mold links.
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DQUILLON_BUILD_FUZZ=ON -DQUILLON_WERROR=ON -DCMAKE_UNITY_BUILD=ON -DQUILLON_LINKER=mold >/dev/null

# The configured targets, one name a line.
mapfile -t known <"$build/fuzz/targets.txt"
if [ ${#targets[@]} -eq 0 ]; then
  targets=("${known[@]}")
fi
for t in "${targets[@]}"; do
  if ! printf '%s\n' "${known[@]}" | grep -qx -- "$t"; then
    echo "fuzz.sh: no target $t; the targets are: ${known[*]}" >&2
    exit 2
  fi
done
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# Replays keep their temporary files in the build tree as well.
replay_tmp="$PWD/$build/replay-tmp"
rm -rf "$replay_tmp"
mkdir -p "$replay_tmp"

if [ "$replay" = 1 ]; then
  still=0
  for t in "${targets[@]}"; do
    [ -d "fuzz/crashes/$t" ] || continue
    for input in "fuzz/crashes/$t"/*; do
      [ -f "$input" ] || continue
      if TMPDIR="$replay_tmp" "$build/fuzz/$t" "$input" >"$build/replay.log" 2>&1; then
        echo "fixed:   $input"
      else
        echo "failing: $input"
        still=$((still + 1))
      fi
    done
  done
  if [ "$still" -gt 0 ]; then
    exit 1
  fi
  exit 0
fi

# Seeds of a target: its folder in fuzz/corpus; the decoder's are the reference-encoder
# files of its tests (copied, as the folder holds other files too).
seed_dirs() {
  if [ -d "fuzz/corpus/$1" ]; then
    echo "fuzz/corpus/$1"
  fi
  if [ "$1" = fuzz_lzfse ]; then
    echo "$build/runs/fuzz_lzfse/fixtures"
  fi
}

run_target() {
  local t="$1" work="$build/runs/$1"
  local options=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "-artifact_prefix=$work/")
  if [ -n "$seconds" ]; then
    options+=("-max_total_time=$seconds")
  else
    # A fresh corpus and a fixed seed: the same runs every time.
    rm -rf "$work/corpus"
    options+=("-runs=$runs" -seed=1)
  fi
  if [ "$keep_going" = 1 ]; then
    options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  mkdir -p "$work/corpus"
  # Findings of an earlier run are not this run's.
  rm -f "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*
  # Temporary files (the targets' private folders, fork mode's own) stay in the build tree,
  # also those of runs that a finding ended.
  rm -rf "$work/tmp"
  mkdir -p "$work/tmp"
  if [ "$t" = fuzz_lzfse ]; then
    mkdir -p "$work/fixtures"
    cp tests/fixtures/lzfse/*.lzfse "$work/fixtures/"
  fi
  local dirs
  mapfile -t dirs < <(seed_dirs "$t")
  TMPDIR="$PWD/$work/tmp" "$build/fuzz/$t" "${options[@]}" "$work/corpus" "${dirs[@]}" >"$work.log" 2>&1
}

summary() {
  local t="$1" log="$build/runs/$1.log"
  local executed coverage
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ -z "$executed" ]; then # fork mode reports "#<runs>: cov: ..."
    executed=$(sed -n 's/^#\([0-9]*\):* .*cov: .*/\1/p' "$log" | tail -1)
  fi
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  echo "${executed:-?} runs, coverage ${coverage:-?}"
}

mkdir -p "$build/runs"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  rm -f "$build/runs/$t.status"
  (if run_target "$t"; then echo 0; else echo $?; fi >"$build/runs/$t.status") &
done
wait

failed=()
for t in "${targets[@]}"; do
  if [ "$(cat "$build/runs/$t.status" 2>/dev/null)" = 0 ]; then
    echo "ok      $t: $(summary "$t")"
  else
    echo "FAILED  $t: $(summary "$t"); log $build/runs/$t.log"
    failed+=("$t")
  fi
done

# What a kept input shows: the first line of the report it causes.
signature() {
  TMPDIR="$replay_tmp" "$build/fuzz/$1" -timeout=10 "$2" 2>&1 \
    | grep -m1 -E 'invariant broken|runtime error|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer: (timeout|out-of-memory))' \
    | sed -e 's/^==[0-9]*==//' -e "s|$PWD/||"
}

for t in "${failed[@]}"; do
  echo
  if [ "$keep_going" = 1 ]; then
    echo "== $t: findings (count, first input, report)"
    for input in "$build/runs/$t"/crash-* "$build/runs/$t"/leak-* "$build/runs/$t"/timeout-* "$build/runs/$t"/oom-*; do
      [ -f "$input" ] || continue
      printf '%s\t%s\n' "$(signature "$t" "$input")" "$input"
    done | sort | awk -F'\t' '{ n[$1]++; if (!($1 in first)) first[$1] = $2 } END { for (s in n) print n[s] "\t" first[s] "\t" s }'
  else
    echo "== $t (last lines of $build/runs/$t.log)"
    tail -n 40 "$build/runs/$t.log"
    ls "$build/runs/$t"/crash-* "$build/runs/$t"/leak-* "$build/runs/$t"/timeout-* "$build/runs/$t"/oom-* 2>/dev/null || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo
  echo "fuzz.sh: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: all ${#targets[@]} targets passed"

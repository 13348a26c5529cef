#!/usr/bin/env bash
# Robustness run: the libFuzzer targets of the text-record layer (fuzz/) for
# a given time or number of runs each, then randomized runs of the sanitized
# binary over generated case files.
#
# Usage: tools/fuzz_long.sh [--seconds N] [--runs N] [--cases N] [--seed S]
#   --seconds N  fuzzing time per target, both targets at once (default 600)
#   --runs N     a number of fuzzing runs per target instead of a time
#   --cases N    randomized runs of the binary (default 3000; 0 for none)
#   --seed S     seed of the fuzzers and of the generated cases (default fixed)
# Installs clang and its runtime (Debian packages) when they are missing.
# Builds in build-fuzz-clang (fuzz targets) and build-fuzz-san (the binary and
# tests with the sanitizers). Exits non-zero when anything is found; crashing
# inputs go to build-fuzz-clang/artifacts, failing case folders to the folder
# the random test prints.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=600
runs=""
cases=3000
seed=20260611
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done

missing=()
for package in clang libclang-rt-14-dev cmake g++ libgtest-dev; do
  dpkg -s "$package" > /dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}" < /dev/null
fi

jobs=$(nproc)
status=0
passed=0
failed=0

echo "==== fuzz targets (seed $seed)"
fuzz_build="$root/build-fuzz-clang"
cmake -S . -B "$fuzz_build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DMORVENDA_FUZZ=ON -DMORVENDA_BENCH=OFF > /dev/null
targets=()
for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --build "$fuzz_build" -j"$jobs" --target "${targets[@]}" > /dev/null
mkdir -p "$fuzz_build/artifacts"
if [ -n "$runs" ]; then limit="-runs=$runs"; else limit="-max_total_time=$seconds"; fi
pids=()
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  work="$fuzz_build/corpus/$name"
  mkdir -p "$work"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=("-dict=$root/fuzz/$name.dict")
  "$fuzz_build/$target" -seed="$seed" "$limit" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "${dict[@]}" -artifact_prefix="$fuzz_build/artifacts/$name-" \
    "$work" "$root/fuzz/corpus/$name" > "$fuzz_build/$name.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  name=${targets[$i]%_fuzz}
  if wait "${pids[$i]}"; then
    result="no finding"; passed=$((passed + 1))
  else
    result="FINDING"; status=1; failed=$((failed + 1))
  fi
  runs_done=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$fuzz_build/$name.log" | grep -o '[0-9]*$' || true)
  coverage=$(grep -o 'cov: [0-9]*' "$fuzz_build/$name.log" | tail -n 1 || true)
  echo "$name: $result; ${runs_done:-?} runs; $coverage; log $fuzz_build/$name.log"
  if [ "$result" = FINDING ]; then grep -m 5 -E 'FINDING|ERROR|SUMMARY|Test unit written' "$fuzz_build/$name.log" || true; fi
done

if [ "$cases" -gt 0 ]; then
  echo "==== randomized runs of the binary ($cases cases, seed $seed)"
  san_build="$root/build-fuzz-san"
  cmake -S . -B "$san_build" -DMORVENDA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DMORVENDA_BENCH=OFF > /dev/null
  cmake --build "$san_build" -j"$jobs" --target morvenda morvenda_tests > /dev/null
  MORVENDA_RANDOM_CASES="$cases" MORVENDA_RANDOM_SEED="$seed" \
    "$san_build/morvenda_tests" --gtest_filter='RandomCases.*' && passed=$((passed + 1)) ||
    { status=1; failed=$((failed + 1)); }
fi
echo "fuzz: $passed passed, $failed failed"
exit $status

#!/usr/bin/env bash
# Speed of whole runs of morvenda: builds a Release binary of its own, runs
# every bundled case (examples/MV01IN.TXT..MV03IN.TXT and the reference cases
# in tests/cases) in a scratch folder with the case characters and an
# empty line on standard input, and prints for each the median wall time of
# repeated runs and the instructions of one run (callgrind), beside the same
# figures for an empty program built with the same compiler and flags: what
# lies above the empty program is the cost of the run itself.
#
# Usage: tools/speed.sh [runs, default 21]
# Environment: MORVENDA_SPEED_BUILD  build folder (default build-speed)
#              MORVENDA_SPEED_KEEP   folder to keep the callgrind files in,
#                                    for callgrind_annotate
set -euo pipefail

runs=${1:-21}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVENDA_SPEED_BUILD:-$repo/build-speed}
cases_dir=$repo/tests/cases
keep=${MORVENDA_SPEED_KEEP:-}

case $runs in
  '' | *[!0-9]* | 0) echo "runs must be a positive whole number" >&2; exit 2 ;;
esac

# Tools: taken from the machine; a missing one is installed with apt-get.
install_package() {
  echo "speed.sh: installing $1 with apt-get" >&2
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq "$1" > /dev/null
}
need() { command -v "$1" > /dev/null 2>&1 || install_package "$2"; }
need cmake cmake
need make make
need c++ g++
need valgrind valgrind
# The project's CMake looks for GoogleTest even when only the binary is built.
if ! compgen -G "/usr/lib/*/cmake/GTest/GTestConfig.cmake" > /dev/null &&
  ! compgen -G "/usr/lib/cmake/GTest/GTestConfig.cmake" > /dev/null &&
  ! compgen -G "/usr/local/lib/cmake/GTest/GTestConfig.cmake" > /dev/null; then
  install_package libgtest-dev
fi

# The Release build of the project, hardened as the packages are.
cmake -S "$repo" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DMORVENDA_HARDEN=ON \
  -DMORVENDA_SANITIZE=OFF -DMORVENDA_BENCH=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" --target morvenda > /dev/null
binary=$build/morvenda

# The empty program, compiled and linked with the very commands of the binary.
target_dir=$build/CMakeFiles/morvenda.dir
flag() { sed -n "s/^$1 = //p" "$target_dir/flags.make"; }
compiler=$(sed -n 's/^# compile CXX with //p' "$target_dir/flags.make")
read -r -a compile_flags <<< "$(flag CXX_DEFINES) $(flag CXX_INCLUDES) $(flag CXX_FLAGS)"
read -r -a link_line < "$target_dir/link.txt"
link_flags=()
skip_next=0
# The link line without its compiler, objects, libraries and output.
for word in "${link_line[@]:1}"; do
  if [ "$skip_next" -eq 1 ]; then skip_next=0; continue; fi
  case $word in
    -o) skip_next=1 ;;
    *.o | *.a | *.so) ;;
    *) link_flags+=("$word") ;;
  esac
done
empty_dir=$build/speed-empty
mkdir -p "$empty_dir"
echo 'int main() {}' > "$empty_dir/empty.cpp"
"$compiler" "${compile_flags[@]}" -c "$empty_dir/empty.cpp" -o "$empty_dir/empty.o"
"$compiler" "${link_flags[@]}" "$empty_dir/empty.o" -o "$empty_dir/empty"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The cases: name, input file.
names=(empty)
inputs=("")
for input in "$repo"/examples/MV0[123]IN.TXT; do
  names+=("examples/$(basename "$input")")
  inputs+=("$input")
done
for dir in "$cases_dir"/case*; do
  [ -d "$dir" ] || continue
  input=$(ls "$dir"/MV*IN.TXT)
  names+=("$(basename "$dir")/$(basename "$input")")
  inputs+=("$input")
done

# A fresh scratch folder holding only the case file, and the console input.
prepare() {
  rm -rf "$work/run"
  mkdir "$work/run"
  if [ -n "$1" ]; then
    cp "$1" "$work/run/"
    chmod u+w "$work/run/$(basename "$1")"
    local name
    name=$(basename "$1")
    printf '%s\n\n' "${name:2:2}" > "$work/stdin.txt"
  else
    printf '\n\n' > "$work/stdin.txt"
  fi
}

microseconds() {
  local t=${1//[.,]/}
  echo $((10#$t))
}

# Median wall time of whole runs, in microseconds.
median_time() {
  local program=$1 input=$2 i start end times=()
  for ((i = 0; i < runs; ++i)); do
    prepare "$input"
    cd "$work/run"
    start=$EPOCHREALTIME
    "$program" < "$work/stdin.txt" > "$work/console.txt" 2> "$work/stderr.txt" || true
    end=$EPOCHREALTIME
    cd "$work"
    times+=($(($(microseconds "$end") - $(microseconds "$start"))))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p"
}

# Instructions of one run under callgrind: the whole run and the hull
# generation in it.
instructions() {
  local program=$1 input=$2 label=$3 out
  prepare "$input"
  out=$work/callgrind.out
  (cd "$work/run" && valgrind --tool=callgrind --callgrind-out-file="$out" "$program" \
    < "$work/stdin.txt" > "$work/console.txt" 2> "$work/valgrind.txt") || true
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$out" "$keep/callgrind.${label//\//_}"
  fi
  local total hull
  total=$(sed -n 's/^summary: //p' "$out")
  # The part spent in the hull generation itself.
  hull=$(callgrind_annotate --inclusive=yes "$out" 2> /dev/null |
    sed -n 's/^ *\([0-9,]*\) .*morvenda::GenerateHullForm(.*/\1/p' | head -n 1 | tr -d ,)
  echo "$total ${hull:-0}"
}

# perf stat counts only where the machine lets it.
perf_works=0
if command -v perf > /dev/null 2>&1 &&
  perf stat -x, -e instructions:u true 2>&1 | grep -q '^[0-9][0-9]*,'; then
  perf_works=1
fi
perf_instructions() {
  local program=$1 input=$2
  prepare "$input"
  (cd "$work/run" && perf stat -x, -e instructions:u "$program" \
    < "$work/stdin.txt" 2>&1 > /dev/null | sed -n 's/^\([0-9][0-9]*\),.*instructions.*/\1/p')
}

machine_cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "machine: $(nproc) processors, ${machine_cpu:-unknown CPU}; $runs runs per case"
echo "binary:  $binary"
echo
header=$(printf '%-28s %10s %13s %13s %15s %7s' case "wall ms" instructions "above empty" \
  "hull generation" target)
[ "$perf_works" -eq 1 ] && header+=$(printf ' %14s' "perf instr")
echo "$header"

empty_instr=0
for ((c = 0; c < ${#names[@]}; ++c)); do
  program=$binary
  [ "$c" -eq 0 ] && program=$empty_dir/empty
  t=$(median_time "$program" "${inputs[c]}")
  read -r n hull <<< "$(instructions "$program" "${inputs[c]}" "${names[c]}")"
  [ "$c" -eq 0 ] && empty_instr=$n
  above=$((n - empty_instr))
  verdict=""
  if [ "$c" -gt 0 ]; then
    verdict=missed
    [ "$above" -lt "$empty_instr" ] && verdict=met
  fi
  line=$(printf '%-28s %10s %13s %13s %15s %7s' "${names[c]}" \
    "$(printf '%d.%03d' $((t / 1000)) $((t % 1000)))" "$n" "$above" "$hull" "$verdict")
  [ "$perf_works" -eq 1 ] && line+=$(printf ' %14s' "$(perf_instructions "$program" "${inputs[c]}")")
  echo "$line"
done
echo
echo "target: instructions above the empty program below the empty program's own count"
echo "hull generation: instructions inside GenerateHullForm (the rest above the empty"
echo "program is loading, input, the report and the export files)"
[ "$perf_works" -eq 1 ] || echo "perf stat counts no instructions on this machine; callgrind only"
[ -n "$keep" ] && echo "callgrind files in $keep (callgrind_annotate <file>)"
exit 0

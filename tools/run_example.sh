#!/usr/bin/env bash
# Builds morvenda, runs one bundled example case in a scratch folder (typing
# the case characters and the final ENTER) and prints the report it wrote.
# Usage: tools/run_example.sh [case characters, default 01]
set -euo pipefail
digits=${1:-01}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${MORVENDA_BUILD_DIR:-$repo/build}
input=$repo/examples/MV${digits}IN.TXT
[ -f "$input" ] || { echo "no example case $input" >&2; exit 2; }

cmake -S "$repo" -B "$build" > /dev/null
cmake --build "$build" -j"$(nproc)" --target morvenda > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$input" "$work/" && chmod u+w "$work/$(basename "$input")"
status=0
(cd "$work" && printf '%s\n\n' "$digits" | "$build/morvenda") || status=$?
echo
echo "---- files written in the scratch folder:"
(cd "$work" && ls -l)
echo "---- MVOut_${digits}.TXT:"
cat "$work/MVOut_${digits}.TXT" 2> /dev/null || echo "(no report written)"
exit $status

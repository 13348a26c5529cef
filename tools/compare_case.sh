#!/usr/bin/env bash
# Runs one reference case with the built binary in a scratch folder and
# compares every file it writes with the expected ones.
# Usage: tools/compare_case.sh <case folder> [binary]
set -u
case_dir=$(cd "$1" && pwd)
binary=$(realpath "${2:-build/morvenda}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$(ls "$case_dir"/MV*IN.TXT)
cp "$input" "$work/"
name=$(basename "$input")
digits=${name:2:2}
(cd "$work" && printf '%s\n\n' "$digits" | "$binary" > console.txt 2> stderr.txt; echo "exit $?" > exit-status.txt)
status=0
for expected in "$case_dir"/expected/*; do
  file=$(basename "$expected")
  if [ ! -f "$work/$file" ]; then
    echo "MISSING $file"; status=1
  elif cmp -s "$expected" "$work/$file"; then
    echo "same    $file"
  else
    echo "DIFFERS $file"; status=1
    diff <(tr -d '\r' < "$expected") <(tr -d '\r' < "$work/$file") | head -n "${DIFF_LINES:-10}"
  fi
done
for produced in "$work"/*; do
  file=$(basename "$produced")
  case "$file" in "$name"|stderr.txt) continue ;; esac
  [ -e "$case_dir/expected/$file" ] || { echo "EXTRA   $file"; status=1; }
done
[ -s "$work/stderr.txt" ] && { echo "stderr:"; head -n 5 "$work/stderr.txt"; }
exit $status

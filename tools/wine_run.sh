#!/usr/bin/env bash
# Runs a Windows console program under Wine, without a display, with the
# Wine prefix given (created on first use; a lock keeps parallel first runs
# from creating it twice). Standard input, output and the exit status pass
# through unchanged, standard error when the program has ended; a test of
# GoogleTest run alone fails where it did not say that it passed. The cross
# build's CMAKE_CROSSCOMPILING_EMULATOR.
# Usage: tools/wine_run.sh --prefix <folder> <program.exe> [arguments...]
set -euo pipefail
if [ "${1:-}" != --prefix ] || [ $# -lt 3 ]; then
  echo "usage: $0 --prefix <folder> <program.exe> [arguments...]" >&2
  exit 2
fi
prefix=$2
shift 2

command -v wine > /dev/null || { echo "$0: wine is missing (tools/install_deps.sh windows-x64)" >&2; exit 127; }
mkdir -p "$(dirname "$prefix")"
export WINEPREFIX=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
# No messages of Wine's own, no window, and no offer to install Mono or
# Gecko into a new prefix.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wine wineboot --init > /dev/null 2>&1 < /dev/null
    fi
  ) 9> "$WINEPREFIX.lock"
fi
# One Wine server for a whole test run: it stays 10 s after its last program
# (the call starts it when none runs, and does nothing when one does).
wineserver -p10 < /dev/null > /dev/null 2>&1 || true
# Wine's own server and system processes, started by whichever program
# needs them first, keep that program's standard error open for seconds
# after it ends, and a reader of it (ctest) waits for them. So the program's
# standard error goes to a file, passed on when it ends.
errors=$(mktemp "${TMPDIR:-/tmp}/wine-run-stderr.XXXXXX")
output=$(mktemp "${TMPDIR:-/tmp}/wine-run-stdout.XXXXXX")
trap 'rm -f "$errors" "$output"' EXIT
# One test of GoogleTest (ctest runs each with its own name as the filter)
# passes only where GoogleTest says so: a process that something ends with
# status 0 before the test is over has not passed it.
test_name=
for argument in "$@"; do
  case $argument in
    --gtest_filter=*) test_name=${argument#--gtest_filter=} ;;
  esac
done
case $test_name in
  *[*?:]*) test_name= ;;
esac
status=0
if [ -n "$test_name" ]; then
  set +e
  wine "$@" 2> "$errors" | tee "$output"
  status=${PIPESTATUS[0]}
  set -e
else
  wine "$@" 2> "$errors" || status=$?
fi
cat "$errors" >&2
if [ -n "$test_name" ] && [ "$status" -eq 0 ] &&
  ! grep -qF -e "[       OK ] $test_name (" -e "[  SKIPPED ] $test_name (" "$output"; then
  echo "$0: $test_name ended with status 0 without GoogleTest's line that it passed" >&2
  status=1
fi
exit $status

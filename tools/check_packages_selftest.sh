#!/usr/bin/env bash
# The package check's own test: the checks of tools/check_packages.sh that
# look at one package, run on doctored copies of the good packages in the
# build folders (each unpacked, one thing changed, packed again), must each
# fail with the line given in its row; and on the good packages they pass.
# A check that lets its fault through fails this test. Run by
# tools/check_packages.sh after its checks; alone it takes a few seconds.
#
# Usage: tools/check_packages_selftest.sh [linux-x64] [windows-x64]   (default: both)
# with the packages of the package presets built, as for check_packages.sh.
set -euo pipefail
# shellcheck source=tools/check_packages.sh
source "$(dirname "${BASH_SOURCE[0]}")/check_packages.sh"

rows=0
failed=0

# expect <row> <pattern> <check function and its arguments>: the check,
# run on its own, fails and prints a line matching the extended regular
# expression <pattern>; an empty pattern: it passes.
expect() {
  local row=$1 pattern=$2 output outcome
  shift 2
  rows=$((rows + 1))
  output=$(
    status=0
    "$@" 2>&1
    echo "check status $status"
  ) || true
  outcome=$(tail -n 1 <<< "$output")
  if [ -z "$pattern" ]; then
    if [ "$outcome" = "check status 0" ]; then
      echo "ok: $row: passes"
      return
    fi
  elif [ "$outcome" != "check status 0" ] && grep -q -E -- "$pattern" <<< "$output"; then
    echo "ok: $row: rejected, $(grep -m 1 -E -- "$pattern" <<< "$output")"
    return
  fi
  failed=$((failed + 1))
  echo "SELF-TEST FAILED: $row: expected ${pattern:+a failure with a line matching }${pattern:-a pass}, got:"
  sed 's/^/    /' <<< "$output"
}

# A binary edit of the file $1 by the perl substitution $2, which takes
# the bytes as they are; fails where it finds nothing to change or changes
# the file's length.
edit_bytes() {
  local file=$1 script=$2 length
  length=$(stat -c %s "$file")
  perl -0777 -i -pe "$script"' or die "no such bytes\n"' "$file" &&
    [ "$(stat -c %s "$file")" = "$length" ]
}

# Renames the exported name $2 (17 characters or more) of the program $1
# (ELF .dynstr or the PE export table) to _ZTISt9exception, the type
# information of the C++ runtime, padded with NULs to the name's length.
export_runtime_symbol() {
  [ ${#2} -gt 16 ] || return 1
  NAME=$2 edit_bytes "$1" 's/\0\Q$ENV{NAME}\E\0/"\0_ZTISt9exception" . ("\0" x (length($ENV{NAME}) - 16)) . "\0"/e'
}

# A doctoring step that fails is a failed row, not the end of the test.
doctored() {
  "$@" && return 0
  failed=$((failed + 1))
  echo "SELF-TEST FAILED: the doctoring step $1 failed"
  return 1
}

selftest_linux() {
  local build doctor
  build=$(build_folder linux-x64)
  version=$(package_version "$build")
  doctor=$work/doctored-linux
  mkdir -p "$doctor"
  local deb=$build/morvenda_${version}_amd64.deb
  local ddeb=$build/morvenda-dbgsym_${version}_amd64.ddeb
  local tgz=$build/morvenda-$version-linux-x64.tar.gz
  local tgz_debug=$build/morvenda-$version-linux-x64-debug.tar.gz
  local top=morvenda-$version-linux-x64

  # The .ddeb's Installed-Size rounded down.
  expect "the .ddeb as packed" "" check_installed_size .ddeb "$ddeb"
  dpkg-deb -R "$ddeb" "$doctor/ddeb"
  local bytes
  bytes=$(find "$doctor/ddeb/usr" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum }')
  sed -i "s/^Installed-Size: .*/Installed-Size: $((bytes / 1024))/" "$doctor/ddeb/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$doctor/ddeb" "$doctor/rounded-down.ddeb" > /dev/null
  expect "a .ddeb whose Installed-Size is rounded down" \
    "^FAILED: \.ddeb: Installed-Size is \"$((bytes / 1024))\", less than its files' $bytes bytes" \
    check_installed_size .ddeb "$doctor/rounded-down.ddeb"

  # A symbol of the C++ runtime among the program's exports.
  dpkg-deb -R "$deb" "$doctor/deb"
  local program=$doctor/deb/usr/bin/morvenda name
  expect "the .deb's program as packed" "" check_elf_exports .deb "$program"
  name=$(nm -D --defined-only "$program" | awk '{ print $NF }' | grep -m 1 -E '^_ZN8morvenda.{5,}') || true
  doctored export_runtime_symbol "$program" "$name" || return 0
  dpkg-deb --root-owner-group -b "$doctor/deb" "$doctor/runtime-export.deb" > /dev/null
  rm -rf "$doctor/deb"
  dpkg-deb -x "$doctor/runtime-export.deb" "$doctor/deb"
  expect "a .deb whose program exports a symbol of the C++ runtime" \
    "^FAILED: \.deb: the program exports symbols other than the functions of morvenda:: and main: typeinfo for std::exception$" \
    check_elf_exports .deb "$program"

  # A debug companion whose source paths are absolute: the compilation
  # folder "." of every unit made "/", so that addr2line names
  # /entry/input_file.cpp, a file that $repo/ followed by it finds.
  tar xzf "$tgz" -C "$doctor"
  mkdir -p "$doctor/debug"
  tar xzf "$tgz_debug" -C "$doctor/debug"
  local debug=$doctor/debug/$top/bin/morvenda.debug
  expect "the .tar.gz's debug companion as packed" "" \
    check_trace .tar.gz "$debug" addr2line morvenda "$doctor/$top/bin/morvenda"
  objcopy --dump-section ".debug_line_str=$doctor/line-strings" "$debug" "$doctor/discard"
  doctored edit_bytes "$doctor/line-strings" 's/\0\.\0/\0\/\0/g' || return 0
  objcopy --update-section ".debug_line_str=$doctor/line-strings" "$debug"
  tar czf "$doctor/absolute-debug.tar.gz" -C "$doctor/debug" "$top"
  rm -rf "$doctor/debug"
  mkdir -p "$doctor/debug"
  tar xzf "$doctor/absolute-debug.tar.gz" -C "$doctor/debug"
  expect "a debug companion with absolute source paths" \
    "^0x[0-9a-f]+: /+[a-z]+/[a-z_]+\.(cpp|h):[0-9]+( \(discriminator [0-9]+\))? is no line of the project's sources$" \
    check_trace .tar.gz "$debug" addr2line morvenda "$doctor/$top/bin/morvenda"
}

selftest_windows() {
  local build doctor
  build=$(build_folder windows-x64)
  version=$(package_version "$build")
  doctor=$work/doctored-windows
  mkdir -p "$doctor"
  local zip=$build/morvenda-$version-windows-x64.zip
  local top=morvenda-$version-windows-x64
  local major minor
  IFS=. read -r major minor _ <<< "$version."
  local wrong=${version%?}$(((${version: -1} + 1) % 10))
  # A string in UTF-16 as a perl pattern (its dots escaped).
  utf16() { printf '%s' "$1" | sed 's/./&\\x00/g; s/\.\\/\\.\\/g'; }

  # Each row: its name, the edit of morvenda.exe, the line of its failure.
  local rows_windows=(
    "the Translation 0x409, 1252 against the string block 040904B0"
    "s/(T\\0r\\0a\\0n\\0s\\0l\\0a\\0t\\0i\\0o\\0n\\0\\0\\0\\0\\0\\x09\\x04)\\xb0\\x04/\${1}\\xe4\\x04/"
    "version resource: .*the Translation 0x409, 1252 does not name the string block \"040904B0\""

    "ProductVersion $wrong, not $version"
    "s/($(utf16 ProductVersion)\\x00\\x00)$(utf16 "$version")/\${1}$(utf16 "$wrong")/"
    "version resource: .*ProductVersion is \"$wrong\", not \"$version\""

    "the fixed part's product version $major,$((minor + 1)) against $major,$minor"
    "s/(\\xbd\\x04\\xef\\xfe.{12})\\Q\${\\pack('vv', $minor, $major)}\\E/\$1 . pack('vv', $minor + 1, $major)/se"
    "version resource: .*the fixed versions are [0-9a-f]{32}, not [0-9a-f]{32}"

    "a symbol of the C++ runtime among the exports"
    "export"
    "^FAILED: \.zip: morvenda.exe exports symbols other than the functions of morvenda:: and main: typeinfo for std::exception$"
  )
  unzip -q "$zip" -d "$doctor/good"
  expect "the .zip's morvenda.exe as packed" "" check_exe .zip "$doctor/good/$top/bin/morvenda.exe"
  local i folder program
  for ((i = 0; i < ${#rows_windows[@]}; i += 3)); do
    folder=$doctor/row-$i
    unzip -q "$zip" -d "$folder"
    program=$folder/$top/bin/morvenda.exe
    if [ "${rows_windows[i + 1]}" = export ]; then
      doctored export_runtime_symbol "$program" "$(x86_64-w64-mingw32-objdump -p "$program" |
        sed -n 's/^\s*\[ *[0-9]*\] \(_ZN8morvenda.\{5,\}\)$/\1/p' | head -n 1)" || continue
    else
      doctored edit_bytes "$program" "${rows_windows[i + 1]}" || continue
    fi
    (cd "$folder" && zip -q -X -r "$doctor/row-$i.zip" "$top")
    rm -rf "$folder"
    unzip -q "$doctor/row-$i.zip" -d "$folder"
    expect "a .zip whose morvenda.exe has ${rows_windows[i]}" "${rows_windows[i + 2]}" \
      check_exe .zip "$program"
  done
}

for target in "${targets[@]}"; do
  case $target in
    linux-x64) selftest_linux ;;
    windows-x64) selftest_windows ;;
    *)
      echo "unknown target $target (linux-x64, windows-x64)" >&2
      exit 2
      ;;
  esac
done

if [ $failed -eq 0 ]; then
  echo "check_packages_selftest.sh: all $rows rows as expected, each doctored package rejected"
else
  echo "check_packages_selftest.sh: $failed of $rows rows FAILED"
  exit 1
fi

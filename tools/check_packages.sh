#!/usr/bin/env bash
# Checks the packages of the package presets as a designer gets them,
# unpacked in a scratch folder outside the repository: what each holds, the
# .deb's control fields, the shipped program (no debug information; on Linux
# libc, libm and the loader alone loaded, on Windows KERNEL32 and msvcrt
# alone imported and the size), examples/MV01IN.TXT run from each unpacked
# package to "execution successful" with the same files from every package,
# the reference cases byte for byte with each package's program, the
# README's relative links, the manual page, lintian on the .deb and the
# hardening of each program. The copyright file of each package the
# repository's, holding the notices of the parts of the toolchain linked
# into the program as the toolchain's own copyright files state them
# (packaging/notices.sh --check). Every entry of a package dated by the last
# commit (or SOURCE_DATE_EPOCH), owned by root (the .zip names no owner),
# mode 0755 for a folder and the program, 0644 for any other file, in the
# order of the names, the archives' top folder first; and each build packed
# a second time into a scratch folder, every package the same to the byte
# as the first. Also `cmake --install --strip` of each build into a prefix
# with a blank in its name.
#
# The debug companion of each package (the .deb's morvenda-dbgsym .ddeb, the
# archives' <package>-debug.tar.gz and .zip): what it holds, its entries as
# the package's, the debug file a debugger finds for the shipped program (the
# .deb's by the program's build-id under usr/lib/debug/.build-id/, the
# archives' by the program's .gnu_debuglink beside it, with its CRC), and the
# stack trace of a fatal end of each package's program resolved with it by
# addr2line: the function the trace names and a line of the project's
# sources for every frame of the program out to main. The .exe's version
# resource: the project's version, the product's name and the copyright of
# packaging/copyright, and a Translation that names its string block. And
# the packages' date in an export of the last
# commit (`git archive`), where cmake/package_date.cmake has no git to ask:
# the time of that commit.
# The Installed-Size of the .deb and the .ddeb, and the exports of each
# shipped program: the functions of namespace morvenda and main alone. Then
# the check's own test, tools/check_packages_selftest.sh: the checks of one
# package on doctored copies of these packages, each to fail.
#
# Usage: tools/check_packages.sh [linux-x64] [windows-x64]   (default: both)
# Each target's packages come from build-package-<target>, made by
#   cmake --workflow --preset package-<target>
# The Windows program runs under Wine (tools/wine_run.sh) with the Wine
# prefix of its build folder.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux-x64 windows-x64)

work=$(mktemp -d "${TMPDIR:-/tmp}/morvenda-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
fail() {
  echo "FAILED: $*"
  status=1
}

mapfile -t examples < <(cd "$repo/examples" && ls MV*IN.TXT)
mapfile -t docs < <(cd "$repo" && ls docs/*.md)

# The files a package or an install must hold, below <bin> and <doc>; the
# Linux ones also the manual page and the copyright file below <share>, the
# .deb its changelog and manual page compressed and its lintian overrides.
expected_files() {
  local bin=$1 doc=$2 program=$3 kind=$4 share=${2%/doc/morvenda}
  {
    echo "$bin/$program"
    echo "$doc/README.md"
    for example in "${examples[@]}"; do echo "$doc/examples/$example"; done
    for file in "${docs[@]}"; do echo "$doc/$file"; done
    case $kind in
      deb)
        printf '%s\n' "$doc/changelog.gz" "$doc/copyright" "$share/man/man1/morvenda.1.gz" \
          "$share/lintian/overrides/morvenda"
        ;;
      linux) printf '%s\n' "$doc/CHANGELOG.md" "$doc/copyright" "$share/man/man1/morvenda.1" ;;
      windows) printf '%s\n' "$doc/CHANGELOG.md" "$doc/copyright.txt" ;;
    esac
  } | sort
}

# Compares a listing (files only, one a line) with the expected one.
check_listing() {
  local label=$1 listing=$2 expected=$3
  local what=${4:-the program, the README, the examples, the documents and the copyright file}
  if diff <(grep -v '/$' <<< "$listing" | sed 's|^\./||' | sort) <(echo "$expected") \
    > "$work/listing.diff"; then
    echo "ok: $label holds $what"
  else
    fail "$label does not hold what it should (< package, > expected):"
    cat "$work/listing.diff"
  fi
}

# The README, the examples, the documents and the copyright file of an
# unpacked tree are the repository's (the .deb's changelog compressed), and
# every relative link of the README finds its file there.
check_documents() {
  local label=$1 doc=$2
  for file in README.md "${examples[@]/#/examples/}" "${docs[@]}"; do
    cmp -s "$repo/${file}" "$doc/$file" || fail "$label: $file differs from the repository's"
  done
  if [ -f "$doc/copyright.txt" ]; then
    cmp -s "$repo/packaging/copyright-windows.txt" "$doc/copyright.txt" ||
      fail "$label: copyright.txt is not packaging/copyright-windows.txt"
  else
    cmp -s "$repo/packaging/copyright" "$doc/copyright" ||
      fail "$label: copyright is not packaging/copyright"
  fi
  if [ -f "$doc/changelog.gz" ]; then
    zcat "$doc/changelog.gz" | cmp -s "$repo/CHANGELOG.md" - ||
      fail "$label: changelog.gz is not CHANGELOG.md"
  else
    cmp -s "$repo/CHANGELOG.md" "$doc/CHANGELOG.md" || fail "$label: CHANGELOG.md differs"
  fi
  local link links=0
  while read -r link; do
    links=$((links + 1))
    [ -e "$doc/${link%%#*}" ] || fail "$label: the README's link $link finds no file"
  done < <(grep -o '](\([^)]*\))' "$doc/README.md" | sed 's/^](\(.*\))$/\1/' |
    grep -v -E '^([a-z]+:|#)')
  echo "ok: $label: the README's $links relative links resolve"
}

# The manual page as man shows it, without a warning of groff.
check_manual_page() {
  local label=$1 page=$2
  local text
  text=$(zcat -f "$page" | groff -man -ww -z 2>&1) || fail "$label: groff fails on the manual page"
  [ -z "$text" ] || fail "$label: groff warns of the manual page: $text"
  cmp -s <(zcat -f "$page") "$repo/man/morvenda.1" || fail "$label: the manual page differs"
  text=$(MANPATH=$(dirname "$(dirname "$page")") MANWIDTH=80 man morvenda 2> /dev/null) || true
  grep -q "^EXIT STATUS" <<< "$text" || fail "$label: man morvenda does not show the page"
  echo "ok: $label: man morvenda shows the manual page, and groff -man -ww warns of nothing"
}

# Runs examples/MV01IN.TXT of an unpacked package in a scratch folder, as a
# user does: the case copied beside it, 01 and ENTER typed, ENTER at the end.
# The first run's files are the ones every later run must write, byte for
# byte.
first_run=""
run_example() {
  local label=$1 doc=$2
  shift 2
  local folder=$work/run-$label
  mkdir -p "$folder"
  cp "$doc/examples/MV01IN.TXT" "$folder/"
  local run_status=0
  (cd "$folder" && printf '01\n\n' | "$@" > "$work/console-$label.txt" 2> "$work/stderr-$label.txt") ||
    run_status=$?
  mv "$work/console-$label.txt" "$folder/console.txt"
  if [ $run_status -ne 0 ] || ! grep -q "execution successful," "$folder/console.txt"; then
    fail "$label: MV01IN.TXT ended with status $run_status, without \"execution successful\""
    cat "$folder/console.txt" "$work/stderr-$label.txt"
    return
  fi
  grep -q "Morvenda Version $version " "$folder/console.txt" ||
    fail "$label: the banner does not show version $version"
  local written
  written=$(cd "$folder" && ls | tr '\n' ' ')
  if [ -z "$first_run" ]; then
    first_run=$folder
    echo "ok: $label ran MV01IN.TXT to \"execution successful\" and wrote $written"
  elif diff -r "$first_run" "$folder" > /dev/null; then
    echo "ok: $label ran MV01IN.TXT and wrote the same $written"
  else
    fail "$label wrote other files than $(basename "$first_run"):"
    diff -rq "$first_run" "$folder" || true
  fi
}

# Every reference case with a package's program, every file byte for byte.
check_reference_cases() {
  local label=$1 program=$2
  local failed=0
  for case_dir in "$repo"/tests/cases/case*/; do
    "$repo/tools/compare_case.sh" "$case_dir" "$program" > "$work/compare.log" 2>&1 || {
      fail "$label: reference case $(basename "$case_dir"):"
      grep -v "^same " "$work/compare.log"
      failed=1
    }
  done
  [ $failed -ne 0 ] || echo "ok: $label wrote every reference case's files byte for byte"
}

# The time every entry of the packages carries: SOURCE_DATE_EPOCH, or the
# time of the last commit; empty outside a git checkout (then the entries
# need only agree with each other).
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$repo" log -1 --format=%ct 2> /dev/null || true)}

# Checks the entries of a package, given one a line as "mode owner time
# name": every one dated $3 (or as the first, when $3 is empty), owned by
# $4, mode 0755 for a folder and for the program bin/$5, 0644 for any other
# file (a link has 0777), in the order of the names; with a top folder $6
# that folder first.
check_entries() {
  local label=$1 entries=$2 time=$3 owner=$4 program=$5 top=${6:-}
  local problems
  problems=$(awk -v time="$time" -v owner="$owner" -v program="$program" -v top="$top" '
    NR == 1 && time == "" { time = $3 }
    NR == 1 && top != "" && $4 != top "/" { print "the first entry is " $4 ", not " top "/" }
    $3 != time { print $4 " is dated " $3 ", not " time }
    $2 != owner { print $4 " is owned by " $2 ", not " owner }
    {
      mode = "-rw-r--r--"
      if ($4 ~ /\/$/) mode = "drwxr-xr-x"
      else if ($1 ~ /^l/) mode = "lrwxrwxrwx"
      else if ($4 ~ ("/bin/" program "$")) mode = "-rwxr-xr-x"
      if ($1 != mode) print $4 " has mode " $1 ", not " mode
    }' <<< "$entries")
  if ! diff <(cut -d' ' -f4 <<< "$entries") <(cut -d' ' -f4 <<< "$entries" | LC_ALL=C sort) \
    > /dev/null; then
    problems+=${problems:+$'\n'}"the entries are not in the order of their names"
  fi
  if [ -n "$problems" ]; then
    fail "$label: the entries are not as packed:"
    echo "$problems"
  else
    [ "$owner" != - ] || owner="no one"
    echo "ok: $label: every entry dated ${time:-alike}, owned by $owner, with mode 0755 or 0644," \
      "in the order of the names${top:+, the top folder first}"
  fi
}

# The entries of a tar archive on standard input as check_entries reads them.
tar_entries() {
  TZ=UTC0 tar -tv --full-time --numeric-owner | awk '{ print $1, $2, $4 "." $5, $6 }'
}

# Packs the build folder $1 a second time into a scratch folder, with
# another umask and another time zone than a packer has as a rule, and
# compares each of the packages $2... with the first pack's.
check_second_pack() {
  local build=$1 again
  shift
  again=$work/second-pack-$(basename "$build")
  (umask 0002 && TZ=EAST-14 cpack --config "$build/CPackConfig.cmake" -B "$again") \
    > "$work/second-pack.log" 2>&1 || {
    fail "packing $(basename "$build") a second time failed:"
    cat "$work/second-pack.log"
    return
  }
  local package
  for package in "$@"; do
    if cmp "$build/$package" "$again/$package"; then
      echo "ok: $package packed a second time is the same to the byte"
    else
      fail "$package packed a second time differs"
    fi
  done
}

# The debug file that a debugger finds for <program> by its .gnu_debuglink
# section (the file's name and its CRC-32), in the program's folder; <tools>
# the prefix of the target's binutils. Prints its path; fails and prints
# nothing when the section is missing or the file or its CRC does not match.
debuglink_file() {
  local label=$1 program=$2 tools=$3
  local section=$work/debuglink
  rm -f "$section"
  "${tools}objcopy" --dump-section ".gnu_debuglink=$section" "$program" "$work/debuglink-discard" \
    2> /dev/null || true
  if [ ! -s "$section" ]; then
    fail "$label: the program names no debug file (no .gnu_debuglink section)"
    return
  fi
  local name crc file
  name=$(tr '\0' '\n' < "$section" | head -n 1)
  crc=$(tail -c 4 "$section" | od -An -tx4 | tr -d ' ')
  file=$(dirname "$program")/$name
  if [ ! -f "$file" ]; then
    fail "$label: the program names the debug file $name, not beside it"
    return
  fi
  # gzip's trailer holds the CRC-32 of its input, the one of the debug link.
  if [ "$(gzip -c < "$file" | tail -c 8 | head -c 4 | od -An -tx4 | tr -d ' ')" != "$crc" ]; then
    fail "$label: $name beside the program is not the one its debug link names (CRC $crc)"
    return
  fi
  echo "ok: $label: the program's debug link names $name beside it, CRC $crc" >&2
  echo "$file"
}

# Runs a package's program (the command after the first four arguments) to a
# fatal end, 24 for a case file MV42IN.TXT that is not there, and resolves
# each frame of the stack trace in the program's own module (its file named
# <module>) with `<addr2line> -f -C -i -e <debug file>` at the offset as
# printed: the function the trace names must be the outermost one that
# addr2line gives there (the others inlined into it), and each frame out to
# main must lie on a line of the project's sources, a path relative to the
# source tree; the frames outside main are the C runtime's start.
check_trace() {
  local label=$1 debug=$2 addr2line=$3 module=$4
  shift 4
  local folder=$work/trace-$label trace=$work/trace-$label.txt
  mkdir -p "$folder"
  local run_status=0
  (cd "$folder" && printf '42\n\n' | "$@" > /dev/null 2> "$trace") || run_status=$?
  if [ $run_status -ne 24 ] || ! grep -q '^stack trace:$' "$trace"; then
    fail "$label: a run without MV42IN.TXT ended with $run_status, not 24 with a stack trace:"
    cat "$trace"
    return
  fi
  local line function frame_module offset resolved where problems="" frames=0 main=0
  local frame_pattern='^  (.+)\+0x[0-9a-f]+ in (.+)\+(0x[0-9a-f]+)$'
  local unnamed_pattern='^  ([^ ]+)\+(0x[0-9a-f]+)$'
  local source_pattern='^(\./)?([^/][^:]*):([1-9][0-9]*)( \(discriminator [0-9]+\))?$'
  while IFS= read -r line; do
    if [[ $line =~ $frame_pattern ]]; then
      function=${BASH_REMATCH[1]} frame_module=${BASH_REMATCH[2]} offset=${BASH_REMATCH[3]}
    elif [[ $line =~ $unnamed_pattern ]]; then
      function="" frame_module=${BASH_REMATCH[1]} offset=${BASH_REMATCH[2]}
    else
      continue
    fi
    frame_module=${frame_module##*[/\\]}
    [ "$frame_module" = "$module" ] || continue
    frames=$((frames + 1))
    resolved=$("$addr2line" -f -C -i -e "$debug" "$offset" | tail -n 2)
    where=$(sed -n 2p <<< "$resolved")
    resolved=$(sed -n 1p <<< "$resolved")
    echo "  $offset: ${function:-(unnamed)} -> $resolved at $where"
    if [ -n "$function" ] && [ "$function" != "$resolved" ]; then
      problems+="$offset: the trace names $function, addr2line $resolved"$'\n'
    fi
    if [ $main -eq 0 ]; then
      if [[ $where =~ $source_pattern ]] && [ -f "$repo/${BASH_REMATCH[2]}" ]; then
        :
      else
        problems+="$offset: $where is no line of the project's sources"$'\n'
      fi
    fi
    [ "$function" != main ] || main=$frames
  done < "$trace"
  if [ $main -lt 2 ]; then
    problems+="the trace holds no frames of $module out to main"$'\n'
  fi
  if [ -n "$problems" ]; then
    fail "$label: the stack trace does not resolve with the debug companion:"
    printf '%s' "$problems"
    cat "$trace"
  else
    echo "ok: $label: the stack trace's $frames frames of $module resolve with the debug" \
      "companion, each to the function the trace names, out to main on lines of the sources"
  fi
}

build_folder() {
  local build=$repo/build-package-$1
  [ -f "$build/CPackConfig.cmake" ] || {
    echo "no $build/CPackConfig.cmake: cmake --workflow --preset package-$1 first" >&2
    exit 2
  }
  echo "$build"
}

# The notices of the toolchain parts linked into the program of target $2,
# as its build $1 links them: the repository's copyright file of the target
# holds them word for word (packaging/notices.sh).
check_notices() {
  local build=$1 target=$2 compiler
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  local variable=MORVENDA_CXX
  [ "$target" = linux-x64 ] || variable=MORVENDA_MINGW_CXX
  env "$variable=$compiler" "$repo/packaging/notices.sh" --check "$target" || {
    fail "$target: the copyright file does not hold the toolchain's notices as they are"
  }
}

# The version of the packages, the one set in CMakeLists.txt.
package_version() {
  sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake"
}

check_linux() {
  local build
  build=$(build_folder linux-x64)
  version=$(package_version "$build")
  check_notices "$build" linux-x64
  local deb=$build/morvenda_${version}_amd64.deb
  local tgz=$build/morvenda-$version-linux-x64.tar.gz
  local ddeb=$build/morvenda-dbgsym_${version}_amd64.ddeb
  local tgz_debug=$build/morvenda-$version-linux-x64-debug.tar.gz
  for package in "$deb" "$tgz" "$ddeb" "$tgz_debug"; do
    [ -f "$package" ] || { fail "no package $package"; return; }
  done
  echo "---- $(basename "$deb")"
  dpkg-deb -I "$deb"
  local field
  for field in "Package=morvenda" "Version=$version" "Architecture=amd64"; do
    [ "$(dpkg-deb -f "$deb" "${field%%=*}")" = "${field#*=}" ] ||
      fail ".deb: ${field%%=*} is not ${field#*=}"
  done
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends =~ ^libc6(\ \(\>=\ [0-9.]+\))?$ ]] ||
    fail ".deb: Depends is \"$depends\", not libc6 alone"
  dpkg-deb -c "$deb"
  check_listing .deb "$(dpkg-deb --fsys-tarfile "$deb" | tar -t)" \
    "$(expected_files usr/bin usr/share/doc/morvenda morvenda deb)"
  check_entries .deb "$(dpkg-deb --fsys-tarfile "$deb" | tar_entries)" \
    "${epoch:+$(date -u -d "@$epoch" +%F.%T)}" 0/0 morvenda
  # lintian with the package's own overrides: no error, no warning.
  if lintian --info --fail-on error,warning "$deb"; then
    echo "ok: lintian gives the .deb no error and no warning"
  else
    fail ".deb: lintian gives an error or a warning"
  fi

  # Installed into a scratch root, started by name from the PATH.
  local root=$work/deb-root
  dpkg-deb -x "$deb" "$root"
  check_documents .deb "$root/usr/share/doc/morvenda"
  check_manual_page .deb "$root/usr/share/man/man1/morvenda.1.gz"
  local program=$root/usr/bin/morvenda
  check_hardened .deb "$program"
  check_elf_exports .deb "$program"
  check_installed_size .deb "$deb"
  file "$program"
  if readelf -S "$program" | grep -q '\.debug'; then fail ".deb: the program has debug information"; fi
  file "$program" | grep -q ', stripped' || fail ".deb: the program is not stripped"
  # The build's program has the debug information the companions take.
  readelf -S "$build/morvenda" | grep -q '\.debug_info' ||
    fail "the Release build's program has no debug information for the debug companions"
  local needed
  needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | sort | tr '\n' ' ')
  [ "$needed" = "ld-linux-x86-64.so.2 libc.so.6 libm.so.6 " ] ||
    fail ".deb: the program loads $needed, more than libc"
  run_example deb "$root/usr/share/doc/morvenda" env PATH="$root/usr/bin:$PATH" morvenda
  check_reference_cases .deb "$program"

  echo "---- $(basename "$ddeb")"
  dpkg-deb -I "$ddeb"
  dpkg-deb -c "$ddeb"
  local build_id
  build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')
  [ ${#build_id} -ge 16 ] || fail ".deb: the program has no build-id"
  for field in "Package=morvenda-dbgsym" "Version=$version" "Architecture=amd64" \
    "Depends=morvenda (= $version)" "Section=debug" "Build-Ids=$build_id"; do
    [ "$(dpkg-deb -f "$ddeb" "${field%%=*}")" = "${field#*=}" ] ||
      fail ".ddeb: ${field%%=*} is not ${field#*=}"
  done
  check_installed_size .ddeb "$ddeb"
  local debug=usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
  check_listing .ddeb "$(dpkg-deb --fsys-tarfile "$ddeb" | tar -t)" \
    "$(printf '%s\n' "$debug" usr/share/doc/morvenda-dbgsym)" \
    "the debug file by the program's build-id and the link to the package's documents"
  check_entries .ddeb "$(dpkg-deb --fsys-tarfile "$ddeb" | tar_entries)" \
    "${epoch:+$(date -u -d "@$epoch" +%F.%T)}" 0/0 -
  # lintian on the debug package: no error and no warning but the contact
  # without an e-mail address, which the .deb's overrides answer and a debug
  # package may not carry overrides for (a file that is no debug file).
  local tags
  tags=$(lintian "$ddeb" 2>&1 | grep -E '^[EW]: ' | grep -v '^E: morvenda-dbgsym: malformed-contact ' ||
    true)
  if [ -z "$tags" ]; then
    echo "ok: lintian gives the .ddeb no error and no warning but malformed-contact"
  else
    fail ".ddeb: lintian says:"
    echo "$tags"
  fi
  # Installed beside the package, where a debugger looks by the build-id.
  dpkg-deb -x "$ddeb" "$root"
  [ "$(readelf -n "$root/$debug" | sed -n 's/^ *Build ID: *\([0-9a-f]*\)$/\1/p')" = "$build_id" ] ||
    fail ".ddeb: $debug has another build-id than the program"
  check_trace .deb "$root/$debug" addr2line morvenda \
    env PATH="$root/usr/bin:$PATH" morvenda
  check_removal "$deb" "$ddeb"

  echo "---- $(basename "$tgz")"
  local top=morvenda-$version-linux-x64
  tar tvzf "$tgz"
  check_listing .tar.gz "$(tar tzf "$tgz")" \
    "$(expected_files "$top/bin" "$top/share/doc/morvenda" morvenda linux)"
  check_entries .tar.gz "$(gzip -dc "$tgz" | tar_entries)" \
    "${epoch:+$(date -u -d "@$epoch" +%F.%T)}" 0/0 morvenda "$top"
  mkdir -p "$work/tgz"
  tar xzf "$tgz" -C "$work/tgz"
  check_documents .tar.gz "$work/tgz/$top/share/doc/morvenda"
  check_manual_page .tar.gz "$work/tgz/$top/share/man/man1/morvenda.1"
  cmp -s "$work/tgz/$top/bin/morvenda" "$program" || fail ".tar.gz: the program is not the .deb's"
  run_example tgz "$work/tgz/$top/share/doc/morvenda" "$work/tgz/$top/bin/morvenda"

  echo "---- $(basename "$tgz_debug")"
  tar tvzf "$tgz_debug"
  check_listing "$(basename "$tgz_debug")" "$(tar tzf "$tgz_debug")" "$top/bin/morvenda.debug" \
    "the program's debug file"
  check_entries "$(basename "$tgz_debug")" "$(gzip -dc "$tgz_debug" | tar_entries)" \
    "${epoch:+$(date -u -d "@$epoch" +%F.%T)}" 0/0 - "$top"
  # Unpacked over the package: the debug file beside the program.
  tar xzf "$tgz_debug" -C "$work/tgz"
  cmp -s "$work/tgz/$top/bin/morvenda.debug" "$root/$debug" ||
    fail ".tar.gz: the debug file is not the .ddeb's"
  debug=$(debuglink_file .tar.gz "$work/tgz/$top/bin/morvenda" "")
  [ -z "$debug" ] || check_trace .tar.gz "$debug" addr2line morvenda "$work/tgz/$top/bin/morvenda"

  check_second_pack "$build" "$(basename "$deb")" "$(basename "$tgz")" "$(basename "$ddeb")" \
    "$(basename "$tgz_debug")"

  echo "---- cmake --install --strip of $(basename "$build")"
  local prefix="$work/install prefix linux"
  cmake --install "$build" --prefix "$prefix" --strip > /dev/null
  check_listing "the install" "$(cd "$prefix" && find . -type f)" \
    "$(expected_files bin share/doc/morvenda morvenda linux)"
  run_example install "$prefix/share/doc/morvenda" "$prefix/bin/morvenda"
}

# The dynamic symbols a shipped Linux program defines, which name the frames
# of a stack trace: the functions of namespace morvenda (mangled
# _ZN8morvenda... or _ZNK8morvenda...) and main, nothing else (no instance of
# a std:: template, no type information, no table of the C++ runtime, no
# data).
check_elf_exports() {
  local label=$1 program=$2
  local symbols
  if ! symbols=$(nm -D --defined-only "$program" 2>&1) || [ -z "$symbols" ]; then
    fail "$label: nm reads no dynamic symbols of the program"
    return
  fi
  # A function is T (or W, an inline one); data, which have other letters,
  # are marked so that no name of them passes.
  judge_exports "$label" "the program" \
    "$(awk '{ print ($(NF - 1) ~ /^[TW]$/ ? "" : "data ") $NF }' <<< "$symbols")"
}

# The names a shipped program exports (one a line, $3): the functions of
# namespace morvenda and main, nothing else.
judge_exports() {
  local label=$1 what=$2 exports=$3
  local outside
  outside=$(grep -v -E '^(_ZNK?8morvenda.*|main)$' <<< "$exports" || true)
  if [ -z "$exports" ]; then
    fail "$label: $what exports nothing, and its stack trace names no function"
  elif [ -n "$outside" ]; then
    fail "$label: $what exports symbols other than the functions of morvenda:: and main:" \
      "$(c++filt <<< "$outside" | head -n 5 | paste -sd '|' | sed 's/|/; /g')"
  else
    echo "ok: $label: $what exports $(wc -l <<< "$exports") functions, morvenda:: and main alone"
  fi
}

# The Installed-Size of a .deb or .ddeb, in KiB: at least the size of the
# files it installs, rounded up (dpkg-gencontrol rounds each file up).
check_installed_size() {
  local label=$1 package=$2
  local field bytes
  field=$(dpkg-deb -f "$package" Installed-Size)
  bytes=$(dpkg-deb --fsys-tarfile "$package" | tar -tv | awk '$1 ~ /^-/ { sum += $3 } END { print sum + 0 }')
  if [[ $field =~ ^[0-9]+$ ]] && [ "$field" -ge $(((bytes + 1023) / 1024)) ]; then
    echo "ok: $label: Installed-Size $field KiB holds its files' $bytes bytes"
  else
    fail "$label: Installed-Size is \"$field\", less than its files' $bytes bytes" \
      "($(((bytes + 1023) / 1024)) KiB)"
  fi
}

# The .deb and its .ddeb installed with dpkg into a scratch root of their
# own (libc6, which that root lacks, taken as there): `dpkg -r morvenda`
# alone is refused while morvenda-dbgsym depends on it, and
# `dpkg -r morvenda-dbgsym morvenda`, as the README says, removes both and
# every file they installed.
check_removal() {
  local deb=$1 ddeb=$2 root=$work/dpkg-root
  local dpkg=(dpkg --root="$root" --log=/dev/null --force-not-root)
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  if ! "${dpkg[@]}" --force-depends -i "$deb" > "$work/dpkg.log" 2>&1 ||
    ! "${dpkg[@]}" -i "$ddeb" >> "$work/dpkg.log" 2>&1; then
    fail "dpkg does not install the .deb and the .ddeb into a scratch root:"
    cat "$work/dpkg.log"
    return
  fi
  if "${dpkg[@]}" -r morvenda > "$work/dpkg.log" 2>&1; then
    fail "dpkg -r morvenda removed the package while morvenda-dbgsym depends on it"
  elif ! "${dpkg[@]}" -r morvenda-dbgsym morvenda > "$work/dpkg.log" 2>&1; then
    fail "dpkg -r morvenda-dbgsym morvenda fails:"
    cat "$work/dpkg.log"
  elif [ -n "$(find "$root" -mindepth 1 -path "$root/var" -prune -o -print)" ] ||
    [ -n "$("${dpkg[@]}" -l 2> /dev/null | grep '^[a-z][a-z] ' | grep -v '^rc ' || true)" ]; then
    fail "dpkg -r morvenda-dbgsym morvenda leaves files or packages behind:"
    find "$root" -mindepth 1 -path "$root/var" -prune -o -print
  else
    echo "ok: dpkg -r morvenda is refused while morvenda-dbgsym is installed;" \
      "dpkg -r morvenda-dbgsym morvenda removes both and their files"
  fi
}

# A shipped Linux program, hardened: a PIE bound at the start with its
# relocations made read-only, and the stack protector in it.
check_hardened() {
  local label=$1 program=$2
  local dynamic
  dynamic=$(readelf -d "$program")
  grep -q 'FLAGS_1.*NOW.*PIE' <<< "$dynamic" || fail "$label: the program is no PIE bound now"
  grep -q 'BIND_NOW' <<< "$dynamic" || fail "$label: the program is not bound at the start"
  grep -q GNU_RELRO <<< "$(readelf -lW "$program")" || fail "$label: the program has no RELRO"
  grep -q ' __stack_chk_fail@' <<< "$(readelf --dyn-syms -W "$program")" ||
    fail "$label: the program has no stack protector"
  echo "ok: $label: the program is a PIE with BIND_NOW, RELRO and the stack protector"
}

# A shipped morvenda.exe: self-contained, small, without debug information,
# with address randomization (64-bit) and no execution of data.
check_exe() {
  local label=$1 program=$2
  local imports size flags
  flags=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n '/^DllCharacteristics/,/^SizeOf/p')
  for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
    grep -q "$flag" <<< "$flags" || fail "$label: morvenda.exe lacks $flag"
  done
  echo "ok: $label: morvenda.exe has DYNAMIC_BASE, HIGH_ENTROPY_VA and NX_COMPAT"
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')
  [ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "$label: morvenda.exe imports $imports"
  size=$(stat -c %s "$program")
  [ "$size" -lt 1500000 ] || fail "$label: morvenda.exe has $size bytes, not under 1.5 MB"
  if x86_64-w64-mingw32-objdump -h "$program" | grep -q '\.debug'; then
    fail "$label: morvenda.exe has debug information"
  fi
  echo "$label: morvenda.exe has $size bytes and imports $imports"
  check_exe_exports "$label" "$program"
  check_version_resource "$label" "$program"
}

# The export table of a shipped morvenda.exe, which names the frames of a
# stack trace: the functions of namespace morvenda and main, as on Linux.
check_exe_exports() {
  local label=$1 program=$2
  judge_exports "$label" morvenda.exe "$(x86_64-w64-mingw32-objdump -p "$program" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p')"
}

# The version resource of morvenda.exe, what Explorer's Properties, Details
# show: its strings (UTF-16) with the project's version, the product's name
# and the copyright of the project's paragraph of packaging/copyright, and
# the fixed part's file and product versions (after the signature
# 0xFEEF04BD and the structure's version: major and minor, then patch and
# tweak, 16 bits each, little-endian); and the Translation of its
# VarFileInfo (language and code page, 16 bits each, after the key
# "Translation" in UTF-16, its NUL and 2 bytes that align the value), by
# which Explorer finds the strings: the name of the string block, e.g.
# 040904B0 for U.S. English (0x409) in Unicode (1200).
check_version_resource() {
  local label=$1 program=$2
  local strings copyright pair value problems=""
  strings=$(strings -el -n 3 "$program")
  copyright="Copyright $(sed -n 's/^Copyright: //p' "$repo/packaging/copyright" | head -n 1)"
  for pair in "FileVersion=$version" "ProductVersion=$version" "ProductName=Morvenda" \
    "LegalCopyright=$copyright" "InternalName=morvenda" "OriginalFilename=morvenda.exe"; do
    value=$(grep -x -A1 -- "${pair%%=*}" <<< "$strings" | sed -n 2p)
    [ "$value" = "${pair#*=}" ] || problems+="${pair%%=*} is \"$value\", not \"${pair#*=}\"; "
  done
  value=$(grep -x -A1 FileDescription <<< "$strings" | sed -n 2p)
  [[ $value == Morvenda:* ]] || problems+="FileDescription is \"$value\"; "
  local major minor patch tweak
  IFS=. read -r major minor patch tweak <<< "$version."
  le16() { printf '%02x%02x' $(($1 & 255)) $(($1 >> 8)); }
  local numbers
  numbers=$(le16 "$minor")$(le16 "$major")$(le16 "${patch:-0}")$(le16 "${tweak:-0}")
  value=$(od -An -tx1 -v "$program" | tr -d ' \n' | grep -o 'bd04effe.\{40\}' | head -n 1)
  [ "${value:16:32}" = "$numbers$numbers" ] ||
    problems+="the fixed versions are ${value:16:32}, not $numbers$numbers; "
  local key translation block language code_page
  key=$(printf 'Translation' | od -An -tx1 -v | tr -d ' \n' | sed 's/../&00/g')0000
  translation=$(od -An -tx1 -v "$program" | tr -d ' \n' | grep -o "${key}0000[0-9a-f]\{8\}" |
    head -n 1 | tail -c 9)
  block=$(grep -x -A1 StringFileInfo <<< "$strings" | sed -n 2p)
  if [ ${#translation} -ne 8 ]; then
    problems+="no Translation in VarFileInfo; "
  else
    language=$((16#${translation:2:2}${translation:0:2}))
    code_page=$((16#${translation:6:2}${translation:4:2}))
    [ "$(printf '%04X%04X' "$language" "$code_page")" = "${block^^}" ] ||
      problems+="the Translation $(printf '0x%x' "$language"), $code_page does not name the string block \"$block\"; "
  fi
  if [ -n "$problems" ]; then
    fail "$label: morvenda.exe's version resource: $problems"
  else
    echo "ok: $label: morvenda.exe's version resource names version $version" \
      "($major,$minor,${patch:-0},${tweak:-0}), Morvenda and \"$copyright\""
  fi
}

check_windows() {
  local build
  build=$(build_folder windows-x64)
  version=$(package_version "$build")
  check_notices "$build" windows-x64
  local zip=$build/morvenda-$version-windows-x64.zip
  local zip_debug=$build/morvenda-$version-windows-x64-debug.zip
  for package in "$zip" "$zip_debug"; do
    [ -f "$package" ] || { fail "no package $package"; return; }
  done
  echo "---- $(basename "$zip")"
  unzip -l "$zip"
  local top=morvenda-$version-windows-x64
  check_listing .zip "$(unzip -Z1 "$zip")" \
    "$(expected_files "$top/bin" "$top/bin" morvenda.exe windows)"
  # The .zip's times are local times to two seconds, zip rounding up; with
  # no extra field there is no owner and no other time.
  check_entries .zip "$(zipinfo -T "$zip" | awk '/^[-d]/ { print $1, "-", $7, $8 }')" \
    "${epoch:+$(date -u -d "@$(((epoch + 1) / 2 * 2))" +%Y%m%d.%H%M%S)}" - morvenda.exe "$top"
  if zipinfo -v "$zip" | grep "length of extra field" | grep -qv ": *0 bytes"; then
    fail ".zip: an entry has an extra field (owner or time)"
  fi
  unzip -q "$zip" -d "$work/zip"
  local folder=$work/zip/$top/bin
  check_documents .zip "$folder"
  local program=$folder/morvenda.exe
  check_exe .zip "$program"

  # Under Wine, through a launcher the reference cases' comparison can start.
  local launcher=$work/morvenda-wine
  printf '#!/bin/sh\nexec "%s" --prefix "%s" "%s" "$@"\n' "$repo/tools/wine_run.sh" \
    "$build/wine-prefix" "$program" > "$launcher"
  chmod +x "$launcher"
  run_example zip "$folder" "$launcher"
  check_reference_cases .zip "$launcher"

  echo "---- $(basename "$zip_debug")"
  unzip -l "$zip_debug"
  check_listing "$(basename "$zip_debug")" "$(unzip -Z1 "$zip_debug")" "$top/bin/morvenda.debug" \
    "the program's debug file"
  check_entries "$(basename "$zip_debug")" \
    "$(zipinfo -T "$zip_debug" | awk '/^[-d]/ { print $1, "-", $7, $8 }')" \
    "${epoch:+$(date -u -d "@$(((epoch + 1) / 2 * 2))" +%Y%m%d.%H%M%S)}" - - "$top"
  x86_64-w64-mingw32-objdump -h "$build/morvenda.exe" | grep -q '\.debug_info' ||
    fail "the Release build's morvenda.exe has no debug information for the debug companion"
  # Unzipped over the package: the debug file beside morvenda.exe. The
  # trace's offsets in morvenda.exe are addresses as the module was linked
  # (its ImageBase and the offset from its start), which addr2line takes as
  # printed.
  unzip -q -o "$zip_debug" -d "$work/zip"
  local debug
  debug=$(debuglink_file .zip "$program" x86_64-w64-mingw32-)
  [ -z "$debug" ] || check_trace .zip "$debug" x86_64-w64-mingw32-addr2line morvenda.exe "$launcher"

  check_second_pack "$build" "$(basename "$zip")" "$(basename "$zip_debug")"

  echo "---- cmake --install --strip of $(basename "$build")"
  local prefix="$work/install prefix windows"
  cmake --install "$build" --prefix "$prefix" --strip > /dev/null
  check_listing "the install" "$(cd "$prefix" && find . -type f)" \
    "$(expected_files bin bin morvenda.exe windows)"
  check_exe "the install" "$prefix/bin/morvenda.exe"
}

# The packages' date where there is no git to ask: an export of the last
# commit (`git archive`, which dates every file by the commit) dated by
# cmake/package_date.cmake without SOURCE_DATE_EPOCH must get the time of
# that commit, as a checkout does.
check_package_date() {
  local commit
  if ! commit=$(git -C "$repo" log -1 --format=%ct HEAD 2> /dev/null); then
    echo "skipped: the packages' date of an export (the repository is no git checkout)"
    return
  fi
  local export=$work/export
  mkdir -p "$export"
  git -C "$repo" archive HEAD | tar -x -C "$export"
  printf '%s\n' "include($repo/cmake/package_date.cmake)" \
    'file(WRITE ${OUTPUT} "$ENV{SOURCE_DATE_EPOCH}")' > "$work/package-date.cmake"
  rm -f "$work/package-date"
  # Its message, which names the fallback that the export takes, is shown
  # only where the date is wrong.
  if ! (cd "$work" && env -u SOURCE_DATE_EPOCH cmake -DCPACK_MORVENDA_SOURCE_DIR="$export" \
    -DOUTPUT="$work/package-date" -P "$work/package-date.cmake") > "$work/package-date.log" 2>&1; then
    fail "cmake/package_date.cmake fails on an export of the last commit:"
    cat "$work/package-date.log"
    return
  fi
  local dated
  dated=$(cat "$work/package-date" 2> /dev/null || true)
  if [ "$dated" = "$commit" ]; then
    echo "ok: an export of the last commit is dated $(date -u -d "@$commit" '+%F %T UTC'), the commit's time"
  else
    fail "an export of the last commit is dated \"$dated\", not the commit's time $commit"
    cat "$work/package-date.log"
  fi
}
# Sourced (by tools/check_packages_selftest.sh), the functions alone.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0

check_package_date

for target in "${targets[@]}"; do
  case $target in
    linux-x64) check_linux ;;
    windows-x64) check_windows ;;
    *)
      echo "unknown target $target (linux-x64, windows-x64)" >&2
      exit 2
      ;;
  esac
done

# The checks themselves, on doctored copies of these packages: each fault
# they exist for must fail them.
echo "---- the check's own test (tools/check_packages_selftest.sh)"
"$repo/tools/check_packages_selftest.sh" "${targets[@]}" || fail "the check's own test"

if [ $status -eq 0 ]; then
  echo "check_packages.sh: every check passed"
else
  echo "check_packages.sh: some checks FAILED"
fi
exit $status

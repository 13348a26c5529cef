#!/usr/bin/env bash
# The notices of the parts of the toolchains linked into the program, taken
# word for word from the toolchains' own Debian copyright files on this
# machine, written into the packages' copyright files in Debian's
# machine-readable format (copyright-format 1.0):
#   packaging/copyright              the .deb's and the .tar.gz's: libstdc++
#                                    and libgcc of GCC (-static-libstdc++
#                                    -static-libgcc)
#   packaging/copyright-windows.txt  the .zip's: libstdc++ and libgcc of GCC
#                                    for MinGW-w64, the MinGW-w64 runtime
#                                    and winpthreads (-static)
# Both begin with the header and the project's own paragraph of
# packaging/copyright, which this script keeps as they are. Each copyright
# file of a toolchain is the one of the Debian package that holds the
# library the compiler links (-print-file-name, then dpkg -S); each written
# paragraph names that file, its package and the package's version.
#
# Usage: packaging/notices.sh       writes both files
#        packaging/notices.sh --check [linux-x64] [windows-x64]
#            compares the target's file (default: both) with what it would
#            write: fails when a text differs, only tells when the versions
#            of the toolchains' packages alone changed
# The compilers: MORVENDA_CXX (default c++) and MORVENDA_MINGW_CXX (default
# x86_64-w64-mingw32-g++-posix), as the package builds use them.
set -euo pipefail
shopt -s inherit_errexit
here=$(cd "$(dirname "$0")" && pwd)
cxx=${MORVENDA_CXX:-c++}
mingw_cxx=${MORVENDA_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
usage="usage: packaging/notices.sh [--check [linux-x64] [windows-x64]]"
check=0
names=()
if [ "${1:-}" = --check ]; then
  check=1
  shift
  [ $# -gt 0 ] || set -- linux-x64 windows-x64
  for target in "$@"; do
    case $target in
      linux-x64) names+=(copyright) ;;
      windows-x64) names+=(copyright-windows.txt) ;;
      *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
  done
elif [ $# -gt 0 ]; then
  echo "$usage" >&2
  exit 2
fi

# The copyright file of the Debian package that holds the library $2 the
# compiler $1 links, as "<file> <package> <version>".
copyright_of() {
  local compiler=$1 library=$2 path owner file package
  path=$("$compiler" -print-file-name="$library") || {
    echo "notices.sh: $compiler does not run" >&2
    return 1
  }
  [ "${path#/}" != "$path" ] || {
    echo "notices.sh: $compiler links no $library" >&2
    return 1
  }
  owner=$(dpkg -S "$(readlink -f "$path")" | head -n 1)
  owner=${owner%%: *}
  file=$(readlink -f "/usr/share/doc/${owner%%:*}/copyright")
  package=$(dpkg -S "$file" | head -n 1)
  package=${package%%: *}
  package=${package%%:*}
  echo "$file $package $(dpkg-query -W -f='${Version}' "$package")"
}

# The copyright file of the libraries $2... of the compiler $1, one for all.
one_copyright_of() {
  local compiler=$1 library first="" next
  shift
  for library in "$@"; do
    next=$(copyright_of "$compiler" "$library")
    [ -z "$first" ] || [ "$next" = "$first" ] || {
      echo "notices.sh: $library of $compiler has its notices in ${next%% *}, not ${first%% *}" >&2
      return 1
    }
    first=$next
  done
  echo "$first"
}

# The lines of the file $1 from the first that matches $2 to the next that
# matches $3; none found is an error.
between() {
  local text
  text=$(awk -v start="$2" -v end="$3" '
    !on && $0 ~ start { on = 1 }
    on { print }
    on && $0 ~ end { done = 1; exit }
    END { if (!done) exit 1 }' "$1") || {
    echo "notices.sh: no lines from /$2/ to /$3/ in $1" >&2
    return 1
  }
  printf '%s\n' "$text"
}

# The paragraph of the machine-readable copyright file $1 whose first line
# is $2.
paragraph() {
  local text
  text=$(awk -v first="$2" '
    BEGIN { RS = ""; FS = "\n" }
    $1 == first { print; found = 1; exit }
    END { if (!found) exit 1 }' "$1") || {
    echo "notices.sh: no paragraph \"$2\" in $1" >&2
    return 1
  }
  printf '%s\n' "$text"
}

# Standard input as the continuation lines of a field: each line indented
# by one blank, an empty one as " .".
continuation() {
  sed -e 's/^$/./' -e 's/^/ /'
}

# The Comment field of a paragraph: the sentence $1, then where the text
# came from, $2 "<file> <package> <version>", on lines of their own.
source_comment() {
  local file package version
  read -r file package version <<< "$2"
  printf '%s\n' "$1" | fold -s -w 70 | sed -e 's/ *$//' -e '1s/^/Comment: /' -e '2,$s/^/ /'
  printf ' Word for word from %s\n of %s %s.\n' "$file" "$package" "$version"
}

# The Files paragraph of GCC's runtime (libstdc++ and libgcc) linked into
# the program $1, from the toolchain copyright file of GCC $2 ("<file>
# <package> <version>").
gcc_files() {
  local program=$1 source=$2
  echo "Files: libstdc++-v3/*"
  echo "       libgcc/*"
  between "${source%% *}" '^GCC is Copyright \(C\)' 'Free Software Foundation, Inc\.$' |
    sed -e '1s/^GCC is Copyright (C) /Copyright: /' -e '2,$s/^/ /'
  echo "License: GPL-3+ with GCC-exception-3.1 exception"
  local sentence="The C++ runtime library and libgcc (with its unwinder) of GCC,"
  source_comment "$sentence linked into $program." "$source"
}

# The License paragraph of GCC's runtime, from the same file.
gcc_license() {
  local source=$1 file=${1%% *}
  echo "License: GPL-3+ with GCC-exception-3.1 exception"
  {
    between "$file" '^GCC is free software;' "^license in \`/usr/share/common-licenses/GPL-3'\\.$"
    echo
    between "$file" '^The following runtime libraries are licensed' '^ - libvtv$'
    echo
    between "$file" '^GCC RUNTIME LIBRARY EXCEPTION$' '^requirements of the license of GCC\.$'
  } | continuation
  source_comment "GCC's licence and its runtime library exception." "$source"
}

# The paragraph of the MinGW-w64 copyright file $2 ("<file> <package>
# <version>") whose first line is $1, that line written as $3 if given, and
# a Comment: the sentence $4 and where the text came from.
mingw_paragraph() {
  local first=$1 source=$2 instead=${3:-$1} sentence=$4
  paragraph "${source%% *}" "$first" | sed "1s|.*|$instead|"
  source_comment "$sentence" "$source"
}

# The header and the project's paragraph: the first two paragraphs of the
# committed packaging/copyright.
project_part() {
  awk 'BEGIN { RS = ""; ORS = "\n\n" } NR <= 2 { print }' "$here/copyright"
}

linux_copyright() {
  local gcc
  gcc=$(one_copyright_of "$cxx" libstdc++.a libgcc.a libgcc_eh.a)
  project_part
  gcc_files usr/bin/morvenda "$gcc"
  echo
  gcc_license "$gcc"
}

windows_copyright() {
  local gcc mingw
  gcc=$(one_copyright_of "$mingw_cxx" libstdc++.a libgcc.a libgcc_eh.a)
  mingw=$(one_copyright_of "$mingw_cxx" crt2.o libmingw32.a libmingwex.a libwinpthread.a)
  project_part
  gcc_files bin/morvenda.exe "$gcc"
  echo
  # The runtime's own parts; its startup code (mingw-w64-crt/crt/) and the
  # parts of mingw-w64-crt/math/ and mingw-w64-crt/misc/ that the program
  # links are in the public domain and ask for no notice.
  local runtime="The MinGW-w64 runtime linked into bin/morvenda.exe; its startup code"
  runtime+=" and the parts of mingw-w64-crt/math/ and mingw-w64-crt/misc/ it links"
  runtime+=" are in the public domain, as the same file states."
  mingw_paragraph "Files: *" "$mingw" "Files: mingw-w64-crt/*" "$runtime"
  echo
  local conversions="The number conversions of the MinGW-w64 runtime, linked into bin/morvenda.exe."
  mingw_paragraph "Files: mingw-w64-crt/gdtoa/*" "$mingw" "" "$conversions"
  echo
  mingw_paragraph "Files: mingw-w64-crt/gdtoa/qnan.c" "$mingw" "" "$conversions"
  echo
  mingw_paragraph "Files: mingw-w64-crt/misc/basename.c" "$mingw" "" \
    "The formatted output of the MinGW-w64 runtime, linked into bin/morvenda.exe."
  echo
  mingw_paragraph "Files: mingw-w64-libraries/winpthreads/*" "$mingw" "" \
    "winpthreads, the POSIX threads of MinGW-w64, linked into bin/morvenda.exe."
  echo
  mingw_paragraph "Files: mingw-w64-libraries/winpthreads/include/pthread.h" "$mingw" "" \
    "The header of winpthreads."
  echo
  gcc_license "$gcc"
  echo
  mingw_paragraph "License: expat" "$mingw" "License: expat" \
    "The licence of winpthreads."
}

work=$(mktemp -d "${TMPDIR:-/tmp}/morvenda-notices.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [ $check -eq 0 ]; then
  linux_copyright > "$work/copyright"
  windows_copyright > "$work/copyright-windows.txt"
  cp "$work/copyright" "$work/copyright-windows.txt" "$here/"
  echo "notices.sh: wrote packaging/copyright and packaging/copyright-windows.txt"
  exit 0
fi

# Where a text differs from the toolchains', the check fails; where only
# the versions of their packages differ, it says so and passes.
unversioned() {
  sed -E 's/^ of ([^ ]+) [^ ]+\.$/ of \1./' "$1"
}
status=0
for name in "${names[@]}"; do
  case $name in
    copyright) linux_copyright > "$work/$name" ;;
    *) windows_copyright > "$work/$name" ;;
  esac
  if cmp -s "$here/$name" "$work/$name"; then
    echo "ok: packaging/$name holds the toolchains' notices word for word"
  elif cmp -s <(unversioned "$here/$name") <(unversioned "$work/$name"); then
    echo "note: packaging/$name holds the toolchains' notices word for word;" \
      "their packages' versions changed:"
    diff "$here/$name" "$work/$name" || true
    echo "note: packaging/notices.sh writes the versions of this machine"
  else
    echo "FAILED: packaging/$name differs from the toolchains' notices" \
      "(< committed, > toolchains'):"
    diff "$here/$name" "$work/$name" || true
    echo "packaging/notices.sh writes them anew; read the difference before committing it"
    status=1
  fi
done
exit $status

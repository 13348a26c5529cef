#!/usr/bin/env bash
# Installs what the builds of the chosen targets need and the machine lacks
# (Debian packages, with apt-get), then builds GoogleTest for each cross
# target from Debian's source package (/usr/src/googletest) into
# build-deps/<target>/, where that target's toolchain file looks for it.
# Quick when everything is already there: nothing is installed or built twice.
#
# Usage: tools/install_deps.sh [target...]   (default: linux-x64)
# Targets: linux-x64 (the host build), windows-x64 (MinGW-w64, runs under
# Wine), linux-aarch64 (runs under qemu-aarch64), package-linux-x64 and
# package-windows-x64 (their builds, the packing and tools/check_packages.sh:
# dpkg-shlibdeps, lintian, man and groff, file, zip and unzip, the binutils
# that split off and read the debug companions), all.
# Then, for a target: cmake --workflow --preset <target> (configure, build
# in build-<target>/, ctest under the target's emulator), or the steps one by
# one: cmake --preset <target>, cmake --build --preset <target>,
# ctest --preset <target>.
# GoogleTest builds with as many jobs as the machine has cores, or
# MORVENDA_JOBS.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=${MORVENDA_JOBS:-$(nproc)}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(linux-x64)
[ "${targets[*]}" != all ] ||
  targets=(linux-x64 windows-x64 linux-aarch64 package-linux-x64 package-windows-x64)

# Every target builds with the host's cmake, the presets with Ninja (which
# runs as many compilations as the machine has cores), GoogleTest for a
# cross target with make; GoogleTest's source comes with libgtest-dev
# (package googletest).
packages=(cmake ninja-build make g++ libgtest-dev)
for target in "${targets[@]}"; do
  case $target in
    linux-x64) ;;
    windows-x64) packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64) ;;
    linux-aarch64) packages+=(g++-aarch64-linux-gnu qemu-user) ;;
    package-linux-x64) packages+=(dpkg-dev binutils lintian man-db groff-base file) ;;
    package-windows-x64)
      packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 binutils wine wine64 zip unzip)
      ;;
    *)
      echo "unknown target $target (linux-x64, windows-x64, linux-aarch64," \
        "package-linux-x64, package-windows-x64, all)" >&2
      exit 2
      ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2> /dev/null)" = installed ] ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "install_deps.sh: installing ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" < /dev/null
fi

# GoogleTest for a cross target, static libraries only (no GoogleMock: the
# tests do not use it). The stamp names what it was built from; a change of
# the source package or of the toolchain file builds it anew.
build_gtest() {
  local target=$1 toolchain=$2
  local prefix=$repo/build-deps/$target
  local stamp
  stamp="googletest $(dpkg-query -W -f='${Version}' googletest)
toolchain $(sha256sum < "$toolchain" | cut -d' ' -f1)"
  if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$stamp" ]; then
    echo "install_deps.sh: GoogleTest for $target is up to date in $prefix"
    return
  fi
  echo "install_deps.sh: building GoogleTest for $target into $prefix"
  rm -rf "$prefix"
  local work=$repo/build-deps/$target-googletest-build
  rm -rf "$work"
  mkdir -p "$repo/build-deps"
  cmake -S /usr/src/googletest -B "$work" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_GMOCK=OFF \
    -DINSTALL_GTEST=ON -DBUILD_SHARED_LIBS=OFF > "$work.log" 2>&1 &&
    cmake --build "$work" -j"$jobs" >> "$work.log" 2>&1 &&
    cmake --install "$work" >> "$work.log" 2>&1 ||
    {
      echo "install_deps.sh: building GoogleTest for $target failed; the last lines of $work.log:" >&2
      tail -n 30 "$work.log" >&2
      exit 1
    }
  rm -rf "$work" "$work.log"
  printf '%s\n' "$stamp" > "$prefix/stamp"
}

for target in "${targets[@]}"; do
  case $target in
    windows-x64 | package-windows-x64)
      build_gtest windows-x64 "$repo/cmake/toolchains/mingw-w64-x86_64.cmake"
      ;;
    linux-aarch64) build_gtest "$target" "$repo/cmake/toolchains/aarch64-linux-gnu.cmake" ;;
  esac
done

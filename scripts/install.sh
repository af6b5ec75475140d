#!/usr/bin/env bash
# Builds and installs the packer for everyday use: a Release zoxpak without the
# sanitizers of the test builds, both installer modules, the manual page and the
# bash completion, under PREFIX (default /usr/local):
#   PREFIX/bin/zoxpak
#   PREFIX/share/zoxpak/zoxsfx32.exe and zoxsfx64.exe   (found by zoxpak a -sfx 32 / -sfx 64)
#   PREFIX/share/man/man1/zoxpak.1
#   PREFIX/share/bash-completion/completions/zoxpak
# Installs the build's packages when they are missing (apt-get). The builds go to
# build/release, build/w64 and build/w32 of the checkout (ZOX_BUILD_DIR changes
# build/); two parallel jobs (ZOX_JOBS).
# Usage: install.sh [PREFIX]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=${1:-/usr/local}
build=${ZOX_BUILD_DIR:-$root/build}
jobs=${ZOX_JOBS:-2}

"$root/scripts/install-prereqs.sh" cmake ninja-build g++ gcc-mingw-w64 g++-mingw-w64 binutils-mingw-w64 \
  mingw-w64 libgtest-dev googletest python3

# configure_and_build DIR TARGET [CMAKE ARGS...]
configure_and_build() {
  local dir=$1 target=$2
  shift 2
  echo "install: building $target in $dir"
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$target"
}

configure_and_build "$build/w64" zoxsfx64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake"
configure_and_build "$build/w32" zoxsfx32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake"
configure_and_build "$build/release" zoxpak -DCMAKE_BUILD_TYPE=Release -DZOX_SANITIZE=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DZOX_MODULES="$build/w32/zoxsfx32.exe;$build/w64/zoxsfx64.exe"
cmake --install "$build/release" --prefix "$prefix"
echo "install: zoxpak $("$prefix/bin/zoxpak" --version | sed 's/^zoxpak //') is in $prefix/bin"

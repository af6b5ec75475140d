#!/usr/bin/env bash
# Installs, with apt-get, every package the builds and tests need, or only the
# packages named as arguments. Idempotent: when all of them are installed it only asks
# dpkg and exits, without touching the network.
# Usage: install-prereqs.sh [PACKAGE...]
set -euo pipefail

all_packages=(
  cmake ninja-build g++ make
  gcc-mingw-w64 g++-mingw-w64 binutils-mingw-w64 mingw-w64
  wine wine64
  xvfb xauth x11-utils imagemagick
  libgtest-dev googletest
  clang libclang-rt-14-dev
  zlib1g-dev libdeflate-dev
  xz-utils gzip python3
)
if [[ $# -gt 0 ]]; then
  packages=("$@")
else
  packages=("${all_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "installed" ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-prereqs: installing ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  sudo=sudo
else
  sudo=
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"

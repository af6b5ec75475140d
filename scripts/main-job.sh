#!/usr/bin/env bash
# The main job: installs what is missing, builds everything (the host packer, both
# Windows modules), packs a sample folder into an archive and lists it, then joins the
# same folder to the x86-64 module as an installer, lists that and runs it under Wine
# (the Wine prefix build/wineprefix-main is made on the first run, about 20 s).
#
# Environment: ZOX_BUILD_DIR (default: build/ in the checkout), ZOX_JOBS (default 2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZOX_BUILD_DIR:-$root/build}
jobs=${ZOX_JOBS:-2}

"$root/scripts/install-prereqs.sh"

step() { echo; echo "=== $*"; }

step "host build ($build/host)"
cmake -S "$root" -B "$build/host" -G Ninja >/dev/null
cmake --build "$build/host" -j "$jobs"
step "Windows x86-64 build ($build/w64)"
cmake -S "$root" -B "$build/w64" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" >/dev/null
cmake --build "$build/w64" -j "$jobs"
step "Windows i686 build ($build/w32)"
cmake -S "$root" -B "$build/w32" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" >/dev/null
cmake --build "$build/w32" -j "$jobs"

zoxpak=$build/host/zoxpak
module64=$build/w64/zoxsfx64.exe
ls -l "$module64" "$build/w32/zoxsfx32.exe"

# A small tree with the cases that matter: nested folders, an empty file, an empty
# folder, names outside ASCII, a file larger than one read buffer.
work=$build/main-job
step "sample folder ($work/sample)"
rm -rf "$work"
mkdir -p "$work/sample/docs/deep" "$work/sample/empty folder"
printf 'Sample tree packed by the main job.\r\n' >"$work/sample/readme.txt"
printf 'Notes in a nested folder.\n' >"$work/sample/docs/deep/notes.txt"
printf 'Grüße, 日本語, Ελληνικά.\n' >"$work/sample/docs/Grüße 日本語.txt"
: >"$work/sample/empty.dat"
python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 7 + i // 251) & 255 for i in range(200000)))' \
  >"$work/sample/data.bin"
touch -d '2020-02-29 12:34:56' "$work/sample/readme.txt"
(cd "$work" && find sample | sort)

step "zoxpak a sample.zox sample"
(cd "$work" && "$zoxpak" a sample.zox sample)
step "zoxpak l sample.zox"
"$zoxpak" l "$work/sample.zox"

step "zoxpak a -sfx zoxsfx64.exe setup.exe sample"
(cd "$work" && "$zoxpak" a -sfx "$module64" setup.exe sample)
step "zoxpak l setup.exe"
"$zoxpak" l "$work/setup.exe"
ls -l "$work/sample.zox" "$work/setup.exe"

# The installer under Wine: until it has dialogs, the module only looks for the
# archive in its own file and ends with exit code 0 when it finds it (2 when not).
step "wine setup.exe (the module finds its archive)"
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix-main} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -d "$WINEPREFIX" ]]; then
  wineboot -i >/dev/null 2>&1
fi
status=0
wine "$work/setup.exe" || status=$?
echo "setup.exe: exit code $status (0: archive found)"
alone=0
wine "$module64" || alone=$?
echo "zoxsfx64.exe alone: exit code $alone (2: no archive)"
wineserver -k >/dev/null 2>&1 || true
[[ $status -eq 0 && $alone -eq 2 ]]

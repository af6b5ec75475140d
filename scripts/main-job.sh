#!/usr/bin/env bash
# The main job: installs what is missing, builds everything (the host packer, both
# Windows modules), packs a sample folder into an archive and lists it, then joins the
# folder with an installer script to the x86-64 module, lists the installer, runs it
# silently under Wine (exit code, installed tree, shortcut, Setup program) and takes a
# screenshot of its start dialog (the Wine prefix build/wineprefix-main is made on the
# first run, about 20 s).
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

# The installer: the sample folder with a script that sets the title, a start text, a
# license, the destination under the programs folder, a Start menu shortcut and a Setup
# program (a batch file that leaves a mark in the destination).
step "installer script ($work/setup-script.txt)"
printf '@echo off\r\necho Setup ran in %%CD%%> setup-ran.txt\r\n' >"$work/sample/after-install.bat"
cat >"$work/setup-script.txt" <<'SCRIPT'
Title=Zoxpak sample installer
Text
{
<b>Zoxpak sample</b><br>
This installs the sample tree: notes, a data file and an empty folder.<br>
Press Install to go on.
}
License=Sample license
{
The sample files may be copied and changed freely.
They come without any warranty.
}
Path=Zoxpak Sample
Shortcut=P, "readme.txt", Zoxpak Sample, "Zoxpak sample readme", "Zoxpak sample readme"
Setup=after-install.bat
SCRIPT
cat "$work/setup-script.txt"

step "zoxpak a -sfx zoxsfx64.exe -z setup-script.txt setup.exe sample"
(cd "$work/sample" && "$zoxpak" a -sfx "$module64" -z ../setup-script.txt ../setup.exe -- *)
step "zoxpak l setup.exe"
"$zoxpak" l "$work/setup.exe"
ls -l "$work/sample.zox" "$work/setup.exe"

# Under Wine: once silently (-s: no dialog, no license, straight into the script's
# destination), then once with the start dialog drawn on a virtual display for a
# screenshot. The dialogs exist even when not shown, so both need an X display.
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix-main} WINEDEBUG=-all
# winemenubuilder off: Wine would mirror the shortcut into this machine's own menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
display=()
[[ -n "${DISPLAY:-}" ]] || display=(xvfb-run -a -s "-screen 0 1024x768x24")
if [[ ! -d "$WINEPREFIX" ]]; then
  "${display[@]}" wineboot -i >/dev/null 2>&1
fi
installed="$WINEPREFIX/drive_c/Program Files/Zoxpak Sample"
rm -rf "$installed"
step "wine setup.exe -s (silent installation into C:\\Program Files\\Zoxpak Sample)"
status=0
"${display[@]}" bash -c 'wine "$1" -s; status=$?; wineserver -w; exit $status' _ "$work/setup.exe" ||
  status=$?
echo "setup.exe -s: exit code $status (0: installed)"
(cd "$installed" && find . | sort)
menu_link=$(find "$WINEPREFIX/drive_c/users" -path '*Programs/Zoxpak Sample/Zoxpak sample readme.lnk' | head -n 1)
echo "Start menu shortcut: ${menu_link:-missing}"
echo "Setup program: $(cat "$installed/setup-ran.txt" 2>/dev/null | tr -d '\r' || echo 'did not run')"

# The dialogs, worked by the test driver in a Wine desktop: the license comes first,
# Accept leads to the start dialog, Cancel ends the run (exit code 255).
step "dialog screenshots ($work/license-dialog.png, $work/start-dialog.png)"
driver=$build/w64/gui_driver.exe
setup_win=$(printf 'Z:%s' "${work//\//\\}\\setup.exe")
cat >"$work/dialogs.txt" <<SCENARIO
start $setup_win
wait Sample license
shot license-dialog
click 1
wait Zoxpak sample installer
shot start-dialog
click 2
exit 255
SCENARIO
rm -f "$work"/*-dialog.bmp "$work"/*-dialog.png
(cd "$work" && "${display[@]}" wine explorer /desktop=zoxpak,1024x768 "$driver" \
  dialogs.txt dialogs-result.txt) >/dev/null 2>&1 || true
echo "dialog run: $(cat "$work/dialogs-result.txt" 2>/dev/null || echo 'no result')"
for shot in license-dialog start-dialog; do
  [[ -f "$work/$shot.bmp" ]] && convert "$work/$shot.bmp" "$work/$shot.png" && rm "$work/$shot.bmp"
done
ls -l "$work"/*-dialog.png 2>/dev/null || echo "no screenshots"
wineserver -k >/dev/null 2>&1 || true

[[ $status -eq 0 && -n "$menu_link" && -f "$installed/setup-ran.txt" ]] &&
  cmp "$work/sample/data.bin" "$installed/data.bin"

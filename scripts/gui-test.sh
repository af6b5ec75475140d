#!/usr/bin/env bash
# Runs the x86-64 installer module's dialogs under Wine as a user would: installers
# made by the host packer, each worked through a scenario by the driver program
# (tests/win32/gui_driver), in a Wine virtual desktop on a virtual X display. Every
# scenario checks the dialogs' texts, the exit code and the files on disk, and leaves
# screenshots (PNG) of the dialogs it met in OUTPUT/shots.
#
# Usage: gui-test.sh MODULE DRIVER ZOXPAK OUTPUT [SCENARIO...]
# Without SCENARIO names every scenario runs. Exit status 0 when all pass, 1 when one
# fails, 77 (skipped) when wine, Xvfb or the packer is missing.
#
# Environment: DISPLAY (an X display to use; otherwise a virtual one is started),
# WINEPREFIX (default /tmp/wine-gui; made when missing).
set -uo pipefail

module=${1:?usage: gui-test.sh MODULE DRIVER ZOXPAK OUTPUT [SCENARIO...]}
driver=${2:?usage}
zoxpak=${3:-}
output=${4:?usage}
shift 4
wanted=("$@")

command -v wine >/dev/null 2>&1 || { echo "gui-test: wine not found"; exit 77; }
[[ -n "$zoxpak" && -x "$zoxpak" ]] || { echo "gui-test: no packer given (ZOX_HOST_ZOXPAK)"; exit 77; }

export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEPREFIX=${WINEPREFIX:-/tmp/wine-gui} WINEARCH=${WINEARCH:-win64}

xvfb_pid=
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap cleanup EXIT

# A virtual X display of our own when none is given.
start_display() {
  local n tries
  command -v Xvfb >/dev/null 2>&1 || return 1
  for n in $(seq 150 190); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for tries in $(seq 1 50); do
      if [[ -e /tmp/.X11-unix/X$n ]]; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
  return 1
}
if [[ -z "${DISPLAY:-}" ]] && ! start_display; then
  echo "gui-test: no X display and no Xvfb"
  exit 77
fi
if [[ ! -d "$WINEPREFIX" ]]; then
  wineboot -i >/dev/null 2>&1 || { echo "gui-test: wineboot failed"; exit 1; }
fi

# The packer runs in each case's folder: every path made absolute first.
absolute() { (cd "$(dirname "$1")" && printf '%s/%s' "$(pwd)" "$(basename "$1")"); }
module=$(absolute "$module")
driver=$(absolute "$driver")
zoxpak=$(absolute "$zoxpak")
rm -rf "$output"
mkdir -p "$output/shots"
output=$(cd "$output" && pwd)
driver_win="Z:${driver//\//\\}"
caption="Zoxpak self-extracting archive"
failed=0
passed=0

# win PATH: the path as the Windows programs see it (drive Z: is the root).
win() { printf 'Z:%s' "${1//\//\\}"; }

# make_installer CASE_DIR [SCRIPT_FILE] [MESSAGES_FILE]: CASE_DIR/setup.exe from
# CASE_DIR/tree, with the script as archive comment.
make_installer() {
  local dir=$1 script=${2:-} messages=${3:-}
  local args=(a -sfx "$module")
  [[ -n "$script" ]] && args+=(-z "$script")
  [[ -n "$messages" ]] && args+=(-messages "$messages")
  (cd "$dir/tree" && "$zoxpak" "${args[@]}" ../setup.exe *) >"$dir/pack.log" 2>&1
}

# new_case NAME: a fresh folder with a small tree to install, and an empty run folder
# (the installer's current directory, so the default destination).
new_case() {
  local dir=$output/$1
  mkdir -p "$dir/tree/docs" "$dir/run"
  printf 'first file\r\n' >"$dir/tree/readme.txt"
  printf 'Q7xZ-PAYLOAD-93kf\r\n' >"$dir/tree/docs/data.txt"
  echo "$dir"
}

# drive NAME SCENARIO_FILE: runs the driver in the case folder's run folder inside a
# virtual desktop, so that the screenshots show the frames. True when it passed.
drive() {
  local dir=$output/$1
  (cd "$dir/run" && timeout 300 wine explorer /desktop=zoxgui,1024x768 "$driver_win" \
     "$(win "$2")" "$(win "$dir/result.txt")") >"$dir/driver.log" 2>&1
  for shot in "$dir"/run/*.bmp; do
    [[ -e "$shot" ]] || continue
    convert "$shot" "$output/shots/$1-$(basename "${shot%.bmp}").png" 2>/dev/null && rm -f "$shot"
  done
  grep -q '^PASS' "$dir/result.txt" 2>/dev/null
}

# check NAME CONDITION MESSAGE: a check of the files after the run.
check() {
  if ! eval "$2"; then
    echo "gui-test: $1: $3"
    return 1
  fi
}

report() {
  local name=$1 status=$2 dir=$output/$1
  if [[ $status -eq 0 ]]; then
    echo "gui-test: $name: passed"
    passed=$((passed + 1))
  else
    echo "gui-test: $name: FAILED"
    cat "$dir/pack.log" "$dir/driver.log" "$dir/result.txt" 2>/dev/null | tail -20
    failed=$((failed + 1))
  fi
}

# ---- scenarios ---------------------------------------------------------------------
# Each takes its folder, writes its scenario and returns 0 when everything held.

# No script: the welcome text, Install into the current folder, exit 0.
scenario_default() {
  local dir=$1
  make_installer "$dir" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
contains 103 Press Install button to start extraction.
lacks 103 <b>
text 1 Install
enabled 101
enabled 102
shot start
click 1
exit 0
EOF
  drive default "$dir/scenario.txt" &&
    check default '[[ -f "$dir/run/readme.txt" && -f "$dir/run/docs/data.txt" ]]' "files missing" &&
    check default 'cmp -s "$dir/run/docs/data.txt" "$dir/tree/docs/data.txt"' "content differs"
}

# The module alone: the archive error is in the log of the start dialog, which waits
# for the user. Reading the script records no exit code for it, so Cancel ends the
# run as a user break.
scenario_no_archive() {
  local dir=$1
  cp "$module" "$dir/setup.exe"
  : >"$dir/pack.log"
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
log-contains The archive is either in unknown format or damaged
lacks 103 Press Install
shot start
click 2
exit 255
EOF
  drive no_archive "$dir/scenario.txt"
}

# Browse opens the shell's folder picker over the start dialog; Cancel there keeps
# the destination.
scenario_browse() {
  local dir=$1
  make_installer "$dir" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
set 101 $(win "$dir/kept")
click 102
wait Browse for Folder
contains 0 Select destination folder
shot picker
click 2
gone Browse for Folder
wait $caption
text 101 $(win "$dir/kept")
click 2
exit 255
EOF
  drive browse "$dir/scenario.txt"
}

# A script with text, caption and destination: they show; Install extracts there.
scenario_script_text() {
  local dir=$1
  mkdir -p "$dir/dest"
  cat >"$dir/script.txt" <<EOF
Title=Test installer
Text
{
Welcome to the <b>test</b> installer.
}
Path=$(win "$dir/dest/app")
EOF
  make_installer "$dir" "$dir/script.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait Test installer
contains 103 Welcome to the test installer.
text 101 $(win "$dir/dest/app")
shot start
click 1
exit 0
EOF
  drive script_text "$dir/scenario.txt" &&
    check script_text '[[ -f "$dir/dest/app/readme.txt" ]]' "not extracted into the script's destination"
}

# Silent=1: never shown, installs into the script's destination, exit 0.
scenario_silent() {
  local dir=$1
  printf 'Silent=1\r\nPath=%s\r\n' "$(win "$dir/dest")" >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
exit 0 quiet
EOF
  drive silent "$dir/scenario.txt" &&
    check silent '[[ -f "$dir/dest/docs/data.txt" ]]' "files missing"
}

# Silent without a value: the dialog is shown with the destination disabled and
# installs by itself.
scenario_silent_shown() {
  local dir=$1
  printf 'Silent\r\n' >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
exit 0
EOF
  drive silent_shown "$dir/scenario.txt" &&
    check silent_shown '[[ -f "$dir/run/docs/data.txt" ]]' "files missing"
}

# wait_for FILE: true when FILE appears within 20 seconds (a Setup program is not
# waited for by the installer).
wait_for() {
  local tries
  for tries in $(seq 1 100); do
    [[ -e "$1" ]] && return 0
    sleep 0.2
  done
  return 1
}

# The Setup program runs after a successful installation, in the destination, with
# the installer's command-line tail appended.
scenario_setup_runs() {
  local dir=$1
  printf 'Setup=cmd.exe /c echo ran>setup-ran.txt\r\n' >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
click 1
exit 0
EOF
  drive setup_runs "$dir/scenario.txt" &&
    check setup_runs 'wait_for "$dir/run/setup-ran.txt"' "the Setup program did not run"
}

# After an error line the Setup program does not run.
scenario_setup_skipped() {
  local dir=$1
  printf 'Setup=cmd.exe /c echo ran>setup-ran.txt\r\n' >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" || return 1
  python3 - "$dir/setup.exe" <<'PYTHON' || return 1
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.rfind(b"Q7xZ-PAYLOAD-93kf")
data[at + 10] ^= 0x01
open(path, "wb").write(data)
PYTHON
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
click 1
wait Error
click 1
wait $caption
click 1
exit 3
EOF
  drive setup_skipped "$dir/scenario.txt" || return 1
  sleep 3
  check setup_skipped '[[ ! -e "$dir/run/setup-ran.txt" ]]' "the Setup program ran after an error"
}

# TempMode: the installation starts by itself into a new temporary folder, the Setup
# program runs there (and is waited for), and the folder is removed afterwards.
scenario_temp_mode() {
  local dir=$1
  printf 'TempMode\r\nSetup=cmd.exe /c copy readme.txt %s\r\n' "$(win "$dir/copied.txt")" >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
exit 0
EOF
  drive temp_mode "$dir/scenario.txt" &&
    check temp_mode 'cmp -s "$dir/copied.txt" "$dir/tree/readme.txt"' "Setup did not run in the extracted files" &&
    check temp_mode '[[ ! -e "$dir/run/readme.txt" ]]' "extracted into the current folder"
}

# temp_folders: the ZoxSFX folders in the prefix's temporary folders.
temp_folders() {
  find "$WINEPREFIX/drive_c/users" -maxdepth 5 -type d -name 'ZoxSFX*' 2>/dev/null | sort
}

# TempMode without a program: the temporary folder with the extracted files is gone
# when the installer ends.
scenario_temp_mode_removed() {
  local dir=$1
  printf 'TempMode\r\n' >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" || return 1
  temp_folders >"$dir/temp-before.txt"
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
exit 0
EOF
  drive temp_mode_removed "$dir/scenario.txt" &&
    check temp_mode_removed 'temp_folders | cmp -s - "$dir/temp-before.txt"' "a temporary folder was left"
}

# The -s switch on the command line makes a plain installer silent too.
scenario_silent_switch() {
  local dir=$1
  make_installer "$dir" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe") -s
exit 0 quiet
EOF
  drive silent_switch "$dir/scenario.txt" &&
    check silent_switch '[[ -f "$dir/run/docs/data.txt" ]]' "files missing"
}

# License declined: the start dialog never shows, nothing extracted, exit 255.
scenario_license_decline() {
  local dir=$1
  printf 'License=Agreement\r\n{\r\nYou must accept these terms.\r\n}\r\n' >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait Agreement
contains 101 You must accept these terms.
text 1 Accept
text 2 Decline
shot license
click 2
exit 255
EOF
  drive license_decline "$dir/scenario.txt" &&
    check license_decline '[[ ! -e "$dir/run/readme.txt" ]]' "extracted after Decline"
}

# License accepted: the start dialog follows and installs.
scenario_license_accept() {
  local dir=$1
  printf 'License\r\n{\r\nTerms.\r\n}\r\n' >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait License
click 1
wait $caption
click 1
exit 0
EOF
  drive license_accept "$dir/scenario.txt" &&
    check license_accept '[[ -f "$dir/run/readme.txt" ]]' "files missing"
}

# Cancel before installing: exit 255, nothing extracted.
scenario_cancel() {
  local dir=$1
  make_installer "$dir" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
click 2
exit 255
EOF
  drive cancel "$dir/scenario.txt" &&
    check cancel '[[ ! -e "$dir/run/readme.txt" ]]' "extracted after Cancel"
}

# A damaged file: its CRC error is an error line in the log, the closing message
# names corrupt files, the button reads Close, exit 3 and the other file is there.
scenario_crc_error() {
  local dir=$1
  make_installer "$dir" || return 1
  python3 - "$dir/setup.exe" <<'PYTHON' || return 1
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.rfind(b"Q7xZ-PAYLOAD-93kf")
if at < 0:
    sys.exit("gui-test: the payload is not stored as it is")
data[at + 10] ^= 0x01
open(path, "wb").write(data)
PYTHON
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
click 1
wait Error
contains 0 Some installation files are corrupt.
shot closing-message
click 1
wait $caption
log-contains CRC failed in
log-contains data.txt
log-contains Extracting readme.txt
text 1 Close
shot log
click 1
exit 3
EOF
  drive crc_error "$dir/scenario.txt" &&
    check crc_error '[[ -f "$dir/run/readme.txt" ]]' "the good file is missing"
}

# A destination that cannot be created: the quoted path and "folder is not
# accessible", exit 1.
scenario_bad_destination() {
  local dir=$1
  make_installer "$dir" || return 1
  printf 'not a folder\n' >"$dir/blocker"
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
set 101 $(win "$dir/blocker/sub")
click 1
wait Error
contains 0 folder is not accessible
shot message
click 1
exit 1
EOF
  drive bad_destination "$dir/scenario.txt" &&
    check bad_destination '[[ ! -e "$dir/run/readme.txt" ]]' "extracted somewhere"
}

# An existing file: the replace prompt names it; Yes replaces it.
scenario_replace() {
  local dir=$1
  make_installer "$dir" || return 1
  printf 'old content\r\n' >"$dir/run/readme.txt"
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
click 1
wait Confirm file replace
contains 101 readme.txt
contains 104 bytes
shot prompt
click 108
exit 0
EOF
  drive replace "$dir/scenario.txt" &&
    check replace 'cmp -s "$dir/run/readme.txt" "$dir/tree/readme.txt"' "not replaced"
}

# An existing file kept with No: the old content stays.
scenario_replace_no() {
  local dir=$1
  make_installer "$dir" || return 1
  printf 'old content\r\n' >"$dir/run/readme.txt"
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
click 1
wait Confirm file replace
click 109
exit 0
EOF
  drive replace_no "$dir/scenario.txt" &&
    check replace_no 'grep -q "old content" "$dir/run/readme.txt"' "replaced after No" &&
    check replace_no '[[ -f "$dir/run/docs/data.txt" ]]' "the other file is missing"
}

# Cancel in the replace prompt ends the run as a fatal user break: the dialog stays
# with its log and a Close button that works, exit 255.
scenario_replace_cancel() {
  local dir=$1
  make_installer "$dir" || return 1
  printf 'old content\r\n' >"$dir/run/readme.txt"
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
click 1
wait Confirm file replace
click 113
gone Confirm file replace
wait $caption
text 1 Close
enabled 1
log-contains Extracting docs
shot after-cancel
click 1
exit 255
EOF
  drive replace_cancel "$dir/scenario.txt" &&
    check replace_cancel 'grep -q "old content" "$dir/run/readme.txt"' "replaced after Cancel"
}

# Cancel while a large file is written: exit 255, and the file is either complete or
# not there at all (a half-written output is deleted).
scenario_cancel_running() {
  local dir=$1 n
  # Cancel is pressed as soon as the log shows the large file, and further files follow
  # it, so that the press lands during the extraction however fast it runs.
  head -c 48000000 /dev/urandom >"$dir/tree/docs/large.bin"
  mkdir -p "$dir/tree/later"
  for n in $(seq 1 20); do head -c 1000000 /dev/urandom >"$dir/tree/later/part$n.bin"; done
  make_installer "$dir" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait $caption
click 1
wait-log large.bin
click 2
exit 255
EOF
  drive cancel_running "$dir/scenario.txt" &&
    check cancel_running '[[ ! -e "$dir/run/docs/large.bin" ]] || cmp -s "$dir/run/docs/large.bin" "$dir/tree/docs/large.bin"' \
      "a half-written file was left" &&
    check cancel_running '[[ ! -e "$dir/run/later/part20.bin" ]]' "the extraction went on after Cancel"
  local status=$?
  rm -rf "$dir/tree/docs/large.bin" "$dir/tree/later" "$dir/setup.exe" "$dir/run/docs/large.bin" "$dir/run/later"
  return $status
}

# A translated installer: dialog texts and messages from the messages block.
scenario_translated() {
  local dir=$1
  cat >"$dir/messages.txt" <<'EOF'
[strings]
Extracting %s=Entpacke %s
[STARTDLG]
Zoxpak self-extracting archive=Selbstentpackendes Archiv
Install=Installieren
Cancel=Abbrechen
&Destination folder=&Zielordner
EOF
  make_installer "$dir" "" "$dir/messages.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait Selbstentpackendes Archiv
text 1 Installieren
text 2 Abbrechen
contains 0 Zielordner
shot start
click 1
exit 0
EOF
  drive translated "$dir/scenario.txt" &&
    check translated '[[ -f "$dir/run/readme.txt" ]]' "files missing"
}

# A right-to-left installer: mirrored dialogs; it installs like any other.
scenario_rtl() {
  local dir=$1
  cat >"$dir/messages.txt" <<'EOF'
[LTR]
LTR=RTL
EOF
  printf 'License\r\n{\r\nTerms.\r\n}\r\n' >"$dir/script.txt"
  make_installer "$dir" "$dir/script.txt" "$dir/messages.txt" || return 1
  cat >"$dir/scenario.txt" <<EOF
start $(win "$dir/setup.exe")
wait License
shot license
click 1
wait $caption
shot start
click 1
exit 0
EOF
  drive rtl "$dir/scenario.txt" &&
    check rtl '[[ -f "$dir/run/readme.txt" ]]' "files missing"
}

all=(default no_archive browse script_text silent silent_shown silent_switch setup_runs setup_skipped temp_mode temp_mode_removed license_decline license_accept cancel crc_error
  bad_destination replace replace_no replace_cancel cancel_running translated rtl)
[[ ${#wanted[@]} -eq 0 ]] && wanted=("${all[@]}")
for name in "${wanted[@]}"; do
  dir=$(new_case "$name")
  "scenario_$name" "$dir"
  report "$name" $?
done
echo "gui-test: $passed passed, $failed failed; screenshots in $output/shots"
[[ $failed -eq 0 ]]

#!/usr/bin/env bash
# Runs the x86-64 module under Wine: alone it finds no archive in its own file and ends
# with exit code 2; joined to an archive by the host packer it finds the archive and
# ends with 0. Exit status 0 when both hold, 1 otherwise, 77 (skipped) when wine is
# missing. Without a packer (ZOXPAK unset or not built) only the first case runs.
# Usage: module-run-test.sh MODULE [ZOXPAK]
set -uo pipefail

module=${1:?usage: module-run-test.sh MODULE [ZOXPAK]}
zoxpak=${2:-}
command -v wine >/dev/null 2>&1 || { echo "module-run-test: wine not found"; exit 77; }
export WINEDEBUG=${WINEDEBUG:--all}

work=$(mktemp -d "${TMPDIR:-/tmp}/module-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# expect NAME CODE PROGRAM: runs PROGRAM under Wine and compares its exit code.
expect() {
  local name=$1 want=$2 program=$3
  wine "$program" >"$work/wine.log" 2>&1
  local got=$?
  if [[ $got -eq $want ]]; then
    echo "module-run-test: $name: exit code $got as expected"
  else
    echo "module-run-test: $name: exit code $got, expected $want"
    cat "$work/wine.log"
    failed=1
  fi
}

cp "$module" "$work/bare.exe"
expect "module without an archive" 2 "$work/bare.exe"

if [[ -n "$zoxpak" && -x "$zoxpak" ]]; then
  mkdir -p "$work/tree/folder"
  printf 'payload\n' >"$work/tree/folder/file.txt"
  if (cd "$work" && "$zoxpak" a -sfx "$module" setup.exe tree >"$work/pack.log" 2>&1); then
    expect "installer made by zoxpak" 0 "$work/setup.exe"
  else
    echo "module-run-test: zoxpak a -sfx failed"
    cat "$work/pack.log"
    failed=1
  fi
else
  echo "module-run-test: no packer given; the installer case is not run"
fi
exit $failed

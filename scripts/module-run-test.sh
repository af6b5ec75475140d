#!/usr/bin/env bash
# Runs the x86-64 module under Wine, joined to an archive by the host packer, with the
# silent switch: it finds its archive, installs it into the current folder without a
# question and ends with exit code 0. Exit status 0 when that holds, 1 otherwise, 77
# (skipped) when wine, an X display (the dialog exists even when it is never shown)
# or the packer is missing. The module alone, which shows its start dialog with the
# archive error, is a scenario of scripts/gui-test.sh.
# Usage: module-run-test.sh MODULE [ZOXPAK]
set -uo pipefail

module=${1:?usage: module-run-test.sh MODULE [ZOXPAK]}
zoxpak=${2:-}
command -v wine >/dev/null 2>&1 || { echo "module-run-test: wine not found"; exit 77; }
[[ -n "${DISPLAY:-}" ]] || { echo "module-run-test: no X display"; exit 77; }
[[ -n "$zoxpak" && -x "$zoxpak" ]] || { echo "module-run-test: no packer given"; exit 77; }
export WINEDEBUG=${WINEDEBUG:--all}

work=$(mktemp -d "${TMPDIR:-/tmp}/module-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0

# expect NAME CODE PROGRAM [ARGUMENTS...]: runs PROGRAM under Wine in the work folder
# and compares its exit code.
expect() {
  local name=$1 want=$2
  shift 2
  (cd "$work/run" && wine "$@") >"$work/wine.log" 2>&1
  local got=$?
  if [[ $got -eq $want ]]; then
    echo "module-run-test: $name: exit code $got as expected"
  else
    echo "module-run-test: $name: exit code $got, expected $want"
    cat "$work/wine.log"
    failed=1
  fi
}

mkdir -p "$work/tree/folder" "$work/run"
printf 'payload\n' >"$work/tree/folder/file.txt"
if (cd "$work" && "$zoxpak" a -sfx "$module" setup.exe tree >"$work/pack.log" 2>&1); then
  expect "installer made by zoxpak, silent" 0 "$work/setup.exe" -s
  if ! cmp -s "$work/tree/folder/file.txt" "$work/run/tree/folder/file.txt"; then
    echo "module-run-test: the installed file is missing or differs"
    failed=1
  fi
else
  echo "module-run-test: zoxpak a -sfx failed"
  cat "$work/pack.log"
  failed=1
fi
exit $failed

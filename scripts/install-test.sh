#!/usr/bin/env bash
# Checks the install step as a user meets it: scripts/install.sh into a temporary
# prefix gives a packer without sanitizers that reports its version, the manual page,
# the completion and both modules, and a packer that finds its modules with -sfx 32
# and -sfx 64 (also after the prefix was moved elsewhere) and makes installers that
# name their module in zoxpak l -v and test clean.
# Exit status 0 when every check passes, 1 otherwise.
# Usage: install-test.sh   (uses the builds of scripts/install.sh: ZOX_BUILD_DIR, ZOX_JOBS)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/install-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "install-test: $*"
  failed=1
}

if ! "$root/scripts/install.sh" "$work/prefix" >"$work/install.log" 2>&1; then
  tail -n 20 "$work/install.log"
  echo "install-test: scripts/install.sh failed"
  exit 1
fi

for file in bin/zoxpak share/zoxpak/zoxsfx32.exe share/zoxpak/zoxsfx64.exe share/man/man1/zoxpak.1 \
    share/bash-completion/completions/zoxpak; do
  [[ -f "$work/prefix/$file" ]] || fail "$file was not installed"
done
zoxpak=$work/prefix/bin/zoxpak
[[ $("$zoxpak" --version) == "zoxpak "[0-9]* ]] || fail "zoxpak --version does not give the version"
if ldd "$zoxpak" | grep -q 'libasan\|libubsan'; then
  fail "the installed zoxpak has the sanitizers of a test build"
fi

# installers PREFIX: packs a tree with both installed modules from PREFIX.
installers() {
  local zoxpak=$1/bin/zoxpak width
  for width in 32 64; do
    rm -f "$work/setup$width.exe"
    if ! (cd "$work" && "$zoxpak" a -sfx $width "setup$width.exe" tree >"$work/pack.log" 2>&1); then
      fail "$1: zoxpak a -sfx $width failed: $(tail -n 1 "$work/pack.log")"
      continue
    fi
    "$zoxpak" l -v "$work/setup$width.exe" >"$work/list.txt" 2>&1
    grep -q "^Module: Zoxpak .*($width-bit)" "$work/list.txt" ||
      fail "$1: zoxpak l -v does not name the $width-bit module"
    "$zoxpak" t "$work/setup$width.exe" >/dev/null 2>&1 || fail "$1: the $width-bit installer does not test clean"
  done
}

mkdir -p "$work/tree"
printf 'payload\n' >"$work/tree/file.txt"
installers "$work/prefix"
# The packer finds its modules beside itself, wherever the prefix went.
mv "$work/prefix" "$work/moved"
installers "$work/moved"

if [[ $failed -eq 0 ]]; then
  echo "install-test: the installed packer works and finds its modules"
fi
exit $failed

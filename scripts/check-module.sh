#!/usr/bin/env bash
# Checks a built installer module:
#   - it is a Windows GUI program;
#   - it imports only system DLLs (never a C or C++ run-time or a compiler support DLL);
#   - its bytes never hold the archive signature or the messages-block marker as one
#     contiguous run: the module searches its own file for both, and must find them
#     only in what the packer joined to it.
# Prints the module's size. Exit status 0 when every check passes, 1 otherwise, 77
# when the objdump program is missing.
# Usage: check-module.sh MODULE OBJDUMP
set -uo pipefail

module=${1:?usage: check-module.sh MODULE OBJDUMP}
objdump=${2:?usage: check-module.sh MODULE OBJDUMP}

if ! command -v "$objdump" >/dev/null 2>&1; then
  echo "check-module: $objdump not found" >&2
  exit 77
fi
if [[ ! -f "$module" ]]; then
  echo "check-module: $module does not exist" >&2
  exit 1
fi

failed=0
fail() {
  echo "check-module: $module: $*" >&2
  failed=1
}

headers=$("$objdump" -p "$module") || { fail "objdump cannot read it"; exit 1; }

# Subsystem 2 is the Windows GUI.
if ! grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' <<<"$headers"; then
  fail "not a Windows GUI program ($(grep -E '^Subsystem' <<<"$headers"))"
fi

allowed=(kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll shell32.dll ole32.dll
  oleaut32.dll advapi32.dll shlwapi.dll version.dll)
is_allowed() {
  local dll
  for dll in "${allowed[@]}"; do
    [[ "$1" == "$dll" ]] && return 0
  done
  return 1
}
imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$headers" | tr 'A-Z' 'a-z' | tr -d '\r')
for dll in $imports; do
  case "$dll" in
    msvcr*|ucrt*|api-ms-win-crt-*|libgcc*|libstdc++*|libwinpthread*|libssp*|vcruntime*)
      fail "imports the run-time DLL $dll" ;;
    *)
      is_allowed "$dll" || fail "imports $dll, which is not on the list of system DLLs" ;;
  esac
done

# The archive signature and the 13-byte marker of the messages block, written here as
# escapes so that this script's own text holds neither.
python3 - "$module" <<'PYTHON' || failed=1
import sys
path = sys.argv[1]
data = open(path, "rb").read()
runs = {
    "the archive signature": b"Zox!\x1a\x07\x00",
    "the messages-block marker": b"\x2a\x2a\x2amessages\x2a\x2a",
}
bad = False
for what, run in runs.items():
    at = data.find(run)
    if at >= 0:
        print(f"check-module: {path}: holds {what} at offset {at}", file=sys.stderr)
        bad = True
sys.exit(1 if bad else 0)
PYTHON

size=$(stat -c %s "$module")
echo "check-module: $(basename "$module"): $size bytes; imports: $(echo $imports)"
if [[ $failed -ne 0 ]]; then
  exit 1
fi
echo "check-module: $(basename "$module"): OK"

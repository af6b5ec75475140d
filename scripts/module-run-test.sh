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

# Files of each kind the packer filters (x86 code in PE and ELF files, a PCM wave, a
# 24-bit bitmap, fixed-width records) packed with the default filters: the module
# under Wine and zoxpak x must both give back the same bytes, and the installer must
# be smaller than one made with -nofilters (the filters were used).
mkdir -p "$work/filtered/media"
python3 - "$work/filtered" <<'PYTHON'
import math, random, struct, sys
out = sys.argv[1]
rng = random.Random(11)

def code(size, header):
    data = bytearray(size)
    data[:len(header)] = header
    functions = [rng.randrange(size) for _ in range(300)]
    words = [b"\x55", b"\x8b\xec", b"\x83\xec\x10", b"\x8b\x45\x08", b"\x33\xc0", b"\x5d\xc3", b"\x6a\x00"]
    at = 0x200
    while at + 8 < size:
        if rng.randrange(3) == 0:
            data[at] = 0xE8
            data[at + 1:at + 5] = struct.pack("<I", (rng.choice(functions) - (at + 5)) & 0xFFFFFFFF)
            at += 5
        else:
            w = rng.choice(words)
            data[at:at + len(w)] = w
            at += len(w)
    return data

pe = bytearray(b"MZ" + bytes(0x3A) + struct.pack("<I", 0x80) + bytes(0x40) + b"PE\0\0" + struct.pack("<H", 0x14C))
open(out + "/tool.exe", "wb").write(code(400000, pe))
open(out + "/libtool.so", "wb").write(code(200000, b"\x7fELF\x02\x01" + bytes(12) + struct.pack("<H", 62)))
frames = 60000
samples = b"".join(struct.pack("<hh", int(9000 * math.sin(i / 16.0)) + rng.randrange(64),
                               int(7000 * math.sin(i / 23.0)) + rng.randrange(64)) for i in range(frames))
open(out + "/media/tone.wav", "wb").write(b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " +
    struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) + b"data" + struct.pack("<I", len(samples)) + samples)
width, height = 200, 150
rows = b"".join(bytes((int(100 + 60 * math.sin(x / 17.0) * math.cos(y / 23.0)) + d * 9 + rng.randrange(5)) & 0xFF
                      for x in range(width) for d in range(3)) for y in range(height))
open(out + "/media/picture.bmp", "wb").write(b"BM" + struct.pack("<IIIIiiHHII", 54 + len(rows), 0, 54, 40, width,
    height, 1, 24, 0, len(rows)) + bytes(16) + rows)
value = 1000
records = bytearray()
for i in range(30000):
    value += rng.randrange(50)
    records += struct.pack("<IIHH", 100000 + 3 * i, value, 7 + rng.randrange(3), 0x4000 + (i >> 6))
open(out + "/records.dat", "wb").write(records)
PYTHON
if (cd "$work" && "$zoxpak" a -sfx "$module" setup-filtered.exe filtered >"$work/pack.log" 2>&1 &&
    "$zoxpak" a -nofilters -sfx "$module" setup-plain.exe filtered >>"$work/pack.log" 2>&1 &&
    "$zoxpak" x -y setup-filtered.exe extracted >>"$work/pack.log" 2>&1); then
  expect "installer with filtered entries, silent" 0 "$work/setup-filtered.exe" -s
  if ! diff -r "$work/filtered" "$work/run/filtered" >/dev/null 2>&1; then
    echo "module-run-test: the module installed filtered entries wrongly"
    failed=1
  fi
  if ! diff -r "$work/filtered" "$work/extracted/filtered" >/dev/null 2>&1; then
    echo "module-run-test: zoxpak x extracted filtered entries wrongly"
    failed=1
  fi
  filtered_size=$(stat -c %s "$work/setup-filtered.exe")
  plain_size=$(stat -c %s "$work/setup-plain.exe")
  if [[ $filtered_size -ge $plain_size ]]; then
    echo "module-run-test: filters did not make the installer smaller ($filtered_size >= $plain_size bytes)"
    failed=1
  else
    echo "module-run-test: filtered entries extracted alike by the module and zoxpak x ($filtered_size bytes, $plain_size without filters)"
  fi
else
  echo "module-run-test: packing or zoxpak x of the filtered tree failed"
  cat "$work/pack.log"
  failed=1
fi
exit $failed

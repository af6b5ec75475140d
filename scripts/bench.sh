#!/usr/bin/env bash
# Runs the benchmarks and prints their tables:
#   - CRC-32 throughput: ours (chosen way, tables, folding) against zlib, memcpy as reference;
#   - the LZ coder per corpus part: compression ratio and speed against gzip -9 and xz -6,
#     decoding speed against zlib and libdeflate, and -m3 with and without filters;
#   - each standard filter's speed, and the filter interpreter's on the x86 transform;
#   - peak memory of `zoxpak x` extracting a -m3 archive of the mixed corpus tree;
#   - peak memory of `zoxpak a` packing large sparse files (1 GB and 5 GB) at every
#     level, each archive tested with `zoxpak t` (every byte through the CRC).
# Installs what the benchmarks need when it is missing (apt-get), builds them in a
# Release build (-O2, no sanitizers: the numbers of the sanitized test build mean
# nothing) and makes the corpus from files on this machine (scripts/bench-corpus.sh).
# Benchmarks measure; they pass whatever the numbers are and fail only when a coder
# gives back wrong bytes or a step cannot run.
#
# Environment: ZOX_BENCH_BUILD_DIR (default build/bench), ZOX_BENCH_CORPUS (default
# ZOX_BENCH_BUILD_DIR/corpus), ZOX_BENCH_PART_MB (16), ZOX_JOBS (2), BENCH_RUNS (5),
# BENCH_ENCODE_RUNS (1).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZOX_BENCH_BUILD_DIR:-$root/build/bench}
corpus=${ZOX_BENCH_CORPUS:-$build/corpus}
jobs=${ZOX_JOBS:-2}

# What the benchmark build and its baselines need (not the Windows tool chain or Wine).
packages=(cmake ninja-build g++ libgtest-dev zlib1g-dev libdeflate-dev gzip xz-utils python3 time)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "bench: installing ${missing[*]}"
  sudo=$([[ $(id -u) -ne 0 ]] && echo sudo || true)
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${missing[@]}"
fi

echo "=== bench: building in $build (Release, -O2, no sanitizers)"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DZOX_SANITIZE=OFF >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs" --target zoxpak bench_crc32 bench_lz_codec bench_filters

echo "=== bench: corpus in $corpus"
"$root/scripts/bench-corpus.sh" "$corpus" "${ZOX_BENCH_PART_MB:-16}"

echo
"$build/bench_crc32"
echo
"$build/bench_lz_codec" "$corpus/text.bin" "$corpus/exe.bin" "$corpus/mixed.bin"
echo
"$build/bench_filters" "$corpus/exe.bin"
echo

# Peak memory of an extraction, as the installer's decoder would run it: the largest
# resident set of the zoxpak process, from GNU time (a small C program: a wrapper in
# Python would count its own memory, which a forked child keeps as its peak). Two
# archives: the mixed tree (files of up to 2 MB), and its joined file, one 16 MB
# entry that fills the whole 4 MB window. The extracted bytes are compared with the
# input.
work=$(mktemp -d "${TMPDIR:-/tmp}/zox-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "Peak memory of zoxpak x on -m3 archives (target: at most 16 MB)"
for input in mixed mixed.bin; do
  if ! (cd "$corpus" && "$build/zoxpak" a -m3 "$work/$input.zox" "$input" >"$work/pack.log" 2>&1); then
    echo "  $input: not measured: zoxpak a -m3 failed: $(tail -n 1 "$work/pack.log")"
    continue
  fi
  if ! /usr/bin/time -f '%M' -o "$work/peak" "$build/zoxpak" x -y "$work/$input.zox" "$work/out" \
       >/dev/null 2>"$work/extract.log"; then
    echo "  $input: zoxpak x failed: $(tail -n 1 "$work/extract.log")"
    exit 1
  fi
  if ! diff -r -q "$corpus/$input" "$work/out/$input" >"$work/diff.log" 2>&1; then
    echo "  $input: the extracted bytes differ from the corpus:"
    head -n 5 "$work/diff.log"
    exit 1
  fi
  peak_kb=$(tail -n 1 "$work/peak")
  archive_kb=$(( $(stat -c %s "$work/$input.zox") / 1024 ))
  verdict=$([[ $peak_kb -le 16384 ]] && echo within || echo OVER)
  printf '  %-10s archive %6.1f MB   peak resident set %5.1f MB   (%s the target)\n' "$input" \
    "$(awk "BEGIN { print $archive_kb / 1024 }")" "$(awk "BEGIN { print $peak_kb / 1024 }")" "$verdict"
  rm -rf "$work/out"
done

# Peak memory of packing: a sparse file (holes with a megabyte of the mixed corpus
# every 256 MB, so that the encoder meets real data) at each level. The packer
# streams an entry through its 4 MB window, so the peak must not grow with the file:
# targets 64 MB up to -m3 and 256 MB at -m4 and -m5. Each archive is then tested.
echo
echo "Peak memory of zoxpak a on sparse files (targets: 64 MB at -m1..-m3, 256 MB at -m4, -m5)"
for size in ${ZOX_BENCH_SPARSE_SIZES-1G 5G}; do
  sparse=$work/sparse-$size.bin
  truncate -s "$size" "$sparse"
  bytes=$(stat -c %s "$sparse")
  for ((at = 0; at + 1048576 <= bytes; at += 268435456)); do
    dd if="$corpus/mixed.bin" of="$sparse" bs=1M count=1 seek=$((at / 1048576)) conv=notrunc status=none
  done
  for level in 1 2 3 4 5; do
    rm -f "$work/sparse.zox"
    if ! /usr/bin/time -f '%M %e' -o "$work/peak" "$build/zoxpak" a -m$level "$work/sparse.zox" "$sparse" \
         >/dev/null 2>"$work/pack.log"; then
      echo "  $size -m$level: zoxpak a failed: $(tail -n 1 "$work/pack.log")"
      exit 1
    fi
    if ! "$build/zoxpak" t "$work/sparse.zox" >/dev/null 2>"$work/test.log"; then
      echo "  $size -m$level: the archive does not test clean: $(tail -n 1 "$work/test.log")"
      exit 1
    fi
    read -r peak_kb seconds <"$work/peak"
    target_kb=$(( level <= 3 ? 65536 : 262144 ))
    verdict=$([[ $peak_kb -le $target_kb ]] && echo within || echo OVER)
    printf '  %-3s -m%d  archive %8.1f MB  peak resident set %6.1f MB  %7.1f s  (%s the target)\n' "$size" \
      "$level" "$(awk "BEGIN { print $(stat -c %s "$work/sparse.zox") / 1048576 }")" \
      "$(awk "BEGIN { print $peak_kb / 1024 }")" "$seconds" "$verdict"
  done
  rm -f "$sparse" "$work/sparse.zox"
done

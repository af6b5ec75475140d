#!/usr/bin/env bash
# Bounded fuzzing of every target in fuzz/ (or the ones named) with libFuzzer.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 30 s, all targets)
# Builds in $ZOX_FUZZ_BUILD_DIR (default build-fuzz) with clang++ and -DZOX_FUZZ=ON. Each
# target runs on a scratch copy of fuzz/corpus/<name>/, so the stored corpus never changes.
# Exit status: 0 clean, 1 a target failed (crash files under <build>/fuzz-artifacts/),
# 77 clang with libFuzzer is not available.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
build=${ZOX_FUZZ_BUILD_DIR:-$root/build-fuzz}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not found (apt-get install clang libclang-rt-14-dev)" >&2
  exit 77
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long){return 0;}\n' \
  >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  echo "fuzz: clang++ cannot link libFuzzer (apt-get install libclang-rt-14-dev)" >&2
  exit 77
fi

if [[ $# -gt 0 ]]; then
  targets=("$@")
else
  targets=()
  for src in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name%_fuzz}")
  done
fi

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
         -DCMAKE_C_COMPILER=clang -DZOX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"; } >"$build/fuzz-build.log" 2>&1; then
  tail -n 40 "$build/fuzz-build.log" >&2
  echo "fuzz: the build failed; see $build/fuzz-build.log" >&2
  exit 1
fi

failed=0
for name in "${targets[@]}"; do
  work="$build/fuzz-work/$name"
  artifacts="$build/fuzz-artifacts/$name"
  rm -rf "$work"
  mkdir -p "$work" "$artifacts"
  echo "fuzz: $name for ${seconds}s"
  if ! "$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$root/fuzz/corpus/$name" \
      >"$build/fuzz-$name.log" 2>&1; then
    echo "fuzz: $name FAILED; see $build/fuzz-$name.log and $artifacts/" >&2
    tail -n 30 "$build/fuzz-$name.log" >&2
    failed=1
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz-$name.log" | sed "s/^/fuzz: $name: /"
  fi
done
exit $failed

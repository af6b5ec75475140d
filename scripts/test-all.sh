#!/usr/bin/env bash
# Runs every test of the project from a fresh or warm checkout:
#   1. installs what is missing (scripts/install-prereqs.sh);
#   2. host build (build/host: Ninja, AddressSanitizer and UndefinedBehaviorSanitizer)
#      and its tests, then every fuzz target for a bounded time (scripts/fuzz.sh in
#      build/fuzz; skipped without clang and libFuzzer);
#   3. Windows x86-64 build (build/w64) and its tests: the module checks and the Win32
#      backend's tests, run under Wine in one prefix made for this run, with a virtual
#      X display so that dialogs can be shown;
#   4. Windows i686 build (build/w32) and its tests (module checks only: nothing is run);
#   5. the install step: scripts/install.sh into a temporary prefix (a Release packer in
#      build/release, the modules of steps 3 and 4), checked by scripts/install-test.sh.
# Ends with the line "N passed, N failed" summed over all test runs (a build that
# fails counts as one failed test) and exits non-zero when anything failed.
#
# Environment: ZOX_BUILD_DIR (default: build/ in the checkout), ZOX_JOBS (default 2),
# ZOX_FUZZ_SECONDS (seconds per fuzz target, default 30).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZOX_BUILD_DIR:-$root/build}
jobs=${ZOX_JOBS:-2}
logs=$build/logs
start_seconds=$SECONDS

passed=0
failed=0
skipped=0
failures=()

note_failure() {
  failed=$((failed + 1))
  failures+=("$1")
  echo "test-all: FAILED: $1"
}

# build NAME DIR [CMAKE ARGS...]: configures and builds one tree; false on failure.
build() {
  local name=$1 dir=$2
  shift 2
  echo "=== $name: configure and build ($dir)"
  if ! cmake -S "$root" -B "$dir" -G Ninja "$@" >"$logs/$name-configure.log" 2>&1; then
    cat "$logs/$name-configure.log"
    note_failure "$name: configure"
    return 1
  fi
  cmake --build "$dir" -j "$jobs" 2>&1 | tee "$logs/$name-build.log"
  if [[ ${PIPESTATUS[0]} -ne 0 ]]; then
    note_failure "$name: build"
    return 1
  fi
}

# run_tests NAME DIR: runs one tree's tests with CTest and adds up its summary.
run_tests() {
  local name=$1 dir=$2 log=$logs/$1-ctest.log
  echo "=== $name: tests"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 900) 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  local summary
  summary=$(grep -a -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [[ -z "$summary" ]]; then
    note_failure "$name: ctest ended without a summary (status $status)"
    return
  fi
  local run_failed total run_skipped
  run_failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
  run_skipped=$(grep -a -cE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*Skipped' "$log" || true)
  passed=$((passed + total - run_failed - run_skipped))
  skipped=$((skipped + run_skipped))
  failed=$((failed + run_failed))
  if [[ $run_failed -ne 0 ]]; then
    failures+=("$name: $run_failed of $total tests")
  elif [[ $status -ne 0 ]]; then
    note_failure "$name: ctest exited with status $status"
  fi
}

# run_fuzz: every fuzz target for ZOX_FUZZ_SECONDS each; counts as one test, passed,
# failed or (exit status 77: no clang with libFuzzer here) skipped.
run_fuzz() {
  local seconds=${ZOX_FUZZ_SECONDS:-30}
  echo "=== fuzz: every target for ${seconds}s"
  ZOX_FUZZ_BUILD_DIR="$build/fuzz" "$root/scripts/fuzz.sh" "$seconds" 2>&1 | tee "$logs/fuzz.log"
  local status=${PIPESTATUS[0]}
  case $status in
    0) passed=$((passed + 1)) ;;
    77)
      skipped=$((skipped + 1))
      echo "test-all: fuzz skipped (no clang with libFuzzer)"
      ;;
    *) note_failure "fuzz: status $status (see $logs/fuzz.log and $build/fuzz/fuzz-artifacts/)" ;;
  esac
}

xvfb_pid=
wine_ready=false
cleanup() {
  if $wine_ready; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A virtual X display of our own, on the first display number that is free.
start_display() {
  local n
  for n in $(seq 90 130); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$logs/xvfb.log" 2>&1 &
      xvfb_pid=$!
      local tries
      for tries in $(seq 1 50); do
        if [[ -e /tmp/.X11-unix/X$n ]]; then
          export DISPLAY=":$n"
          return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
      done
      kill "$xvfb_pid" 2>/dev/null
      wait "$xvfb_pid" 2>/dev/null
      xvfb_pid=
    fi
  done
  return 1
}

# One Wine prefix for the whole run, made new: the tests see a clean system.
start_wine() {
  export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$WINEPREFIX"
  if ! start_display; then
    note_failure "wine: no virtual display could be started"
    return 1
  fi
  echo "=== wine: making the prefix $WINEPREFIX on display $DISPLAY"
  wine_ready=true
  # A persistent server keeps each test program's start short.
  wineserver -p >/dev/null 2>&1
  if ! wineboot -i >"$logs/wineboot.log" 2>&1; then
    cat "$logs/wineboot.log"
    note_failure "wine: wineboot -i"
    return 1
  fi
}

mkdir -p "$logs"
if ! "$root/scripts/install-prereqs.sh"; then
  note_failure "installing the prerequisites"
  echo "$passed passed, $failed failed"
  exit 1
fi

if build host "$build/host"; then
  run_tests host "$build/host"
fi
run_fuzz

if build w64 "$build/w64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" \
    -DZOX_HOST_ZOXPAK="$build/host/zoxpak"; then
  start_wine
  run_tests w64 "$build/w64"
fi

if build w32 "$build/w32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake"; then
  run_tests w32 "$build/w32"
fi

echo "=== install: scripts/install.sh into a temporary prefix"
if "$root/scripts/install-test.sh" 2>&1 | tee "$logs/install-test.log"; [[ ${PIPESTATUS[0]} -eq 0 ]]; then
  passed=$((passed + 1))
else
  note_failure "install: see $logs/install-test.log"
fi

minutes=$(( (SECONDS - start_seconds) / 60 ))
seconds=$(( (SECONDS - start_seconds) % 60 ))
echo "=== test-all: finished in ${minutes}m${seconds}s"
for failure in "${failures[@]}"; do
  echo "test-all: failed: $failure"
done
if [[ $skipped -ne 0 ]]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
[[ $failed -eq 0 ]]

#!/usr/bin/env bash
# Builds the engine kits and their tests with sanitizers into a folder of their own and runs the
# tests of the five kits (PlatformKit, CleanupKit, MonitorKit, UninstallHelperKit, PetArchiveKit):
# `address` (address and undefined behaviour, in build-asan, the default) or `thread` (in
# build-tsan). Any finding fails the run. Sources are compiled in batches with line tables only
# (files and lines in the reports), as CORVANE_UNITY_BUILD and CORVANE_DEBUG_INFO say.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-address}
case "$mode" in
  address) sanitize=address,undefined folder=build-asan ;;
  thread) sanitize=thread folder=build-tsan ;;
  *)
    echo "usage: $0 [address|thread]" >&2
    exit 2
    ;;
esac

scripts/setup.sh
# Warnings are checked by the plain build; the instrumented code only has to run.
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE="$sanitize" \
  -DCORVANE_BUILD_BENCHMARKS=OFF -DCORVANE_UNITY_BUILD="${CORVANE_UNITY_BUILD-ON}" \
  -DCORVANE_DEBUG_INFO="${CORVANE_DEBUG_INFO_SANITIZED-lines}" \
  -DCORVANE_LINKER="${CORVANE_LINKER-mold}" >/dev/null
jobs=${CORVANE_JOBS:-$(nproc)}
kits=(PlatformKitTests CleanupKitTests MonitorKitTests UninstallHelperKitTests PetArchiveKitTests)
cmake --build "$folder" --parallel "$jobs" --target "${kits[@]}"

suppressions=$PWD/scripts/sanitizer-suppressions
export ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/thread.txt
labels=$(IFS='|'; echo "^(${kits[*]})\$")
scripts/with-test-folders.sh ctest --test-dir "$folder" --label-regex "$labels" \
  --output-on-failure --parallel "$jobs" --timeout 600

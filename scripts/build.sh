#!/usr/bin/env bash
# Sets up, configures and builds Corvane into ./build: the targets named as arguments, or
# everything (every test and benchmark too) when none is named. Build settings given in the
# environment (CORVANE_BUILD_TYPE, CORVANE_WARNINGS_AS_ERRORS, CORVANE_UNITY_BUILD,
# CORVANE_DEBUG_INFO, CORVANE_LINKER, CORVANE_OPTIMIZATION) are passed on; the folder keeps the
# others it was given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
settings=(-DCMAKE_BUILD_TYPE="${CORVANE_BUILD_TYPE:-RelWithDebInfo}"
  -DCORVANE_WARNINGS_AS_ERRORS="${CORVANE_WARNINGS_AS_ERRORS:-OFF}")
for setting in CORVANE_UNITY_BUILD CORVANE_DEBUG_INFO CORVANE_LINKER CORVANE_OPTIMIZATION; do
  if [[ -v $setting ]]; then
    settings+=("-D$setting=${!setting}")
  fi
done
cmake -S . -B build -G Ninja "${settings[@]}" >/dev/null
cmake --build build --parallel "$(nproc)" ${1+--target "$@"}

#!/usr/bin/env bash
# Sets up, configures and builds Corvane into ./build: the targets named as arguments, or
# everything (every test and benchmark too) when none is named.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${CORVANE_BUILD_TYPE:-RelWithDebInfo}" \
  -DCORVANE_WARNINGS_AS_ERRORS="${CORVANE_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)" ${1+--target "$@"}

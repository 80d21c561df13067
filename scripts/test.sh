#!/usr/bin/env bash
# Sets up, checks the format and that no kit default reaches the real machine, builds and runs
# every test. Tests get a fresh home, temporary, data, config and cache folder each, so nothing
# touches the real ones. The engine tests then run again under the address and undefined-behaviour
# sanitizers; CORVANE_TEST_SANITIZED=0 leaves that run out.
# The build compiles sources in batches, at -O1, without debug information and links with mold,
# which makes a cold build several times faster; the environment can choose otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
export CORVANE_WARNINGS_AS_ERRORS=ON
export CORVANE_UNITY_BUILD=${CORVANE_UNITY_BUILD-ON}
export CORVANE_DEBUG_INFO=${CORVANE_DEBUG_INFO-none}
export CORVANE_LINKER=${CORVANE_LINKER-mold}
export CORVANE_OPTIMIZATION=${CORVANE_OPTIMIZATION-1}
scripts/build.sh
scripts/check-format.sh
scripts/check-machine-defaults.sh

# Many cases wait on timers, servers and rendering rather than compute: three at a time per core
# keep the cores busy (on two cores the run takes two thirds of the time it takes at one per core).
scripts/with-test-folders.sh \
  ctest --test-dir build --output-on-failure --parallel "$(($(nproc) * 3))" --timeout 300

if [[ "${CORVANE_TEST_SANITIZED:-1}" == 1 ]]; then
  scripts/test-sanitized.sh address
fi

#!/usr/bin/env bash
# Sets up and builds the desktop application alone, then starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh corvane
exec build/Corvane/corvane "$@"

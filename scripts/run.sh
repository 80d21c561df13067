#!/usr/bin/env bash
# Sets up and builds Corvane, then starts the desktop application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/Corvane/corvane "$@"

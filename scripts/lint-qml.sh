#!/usr/bin/env bash
# Lints the application's QML with the module's own import paths and resources; any warning fails.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target all_qmllint

#!/usr/bin/env bash
# Sets up, builds and runs every test. Tests get a fresh home, temporary, data, config and
# cache folder each, so nothing touches the real ones.
set -euo pipefail
cd "$(dirname "$0")/.."
CORVANE_WARNINGS_AS_ERRORS=ON scripts/build.sh

scratch=$(mktemp -d /tmp/corvane-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
for folder in home tmp data config cache; do
  mkdir -p "$scratch/$folder"
done
# Permission tests drop to an unprivileged user that must be able to reach its fixtures.
chmod 755 "$scratch" "$scratch/tmp"

HOME="$scratch/home" TMPDIR="$scratch/tmp" \
  XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
  ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300

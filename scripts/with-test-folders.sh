#!/usr/bin/env bash
# Runs a command with a fresh home, temporary, data, config and cache folder, removed afterwards,
# so tests never touch the real ones.
set -euo pipefail

scratch=$(mktemp -d /tmp/corvane-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
for folder in home tmp data config cache; do
  mkdir -p "$scratch/$folder"
done
# Permission tests drop to an unprivileged user that must be able to reach its fixtures.
chmod 755 "$scratch" "$scratch/tmp"

HOME="$scratch/home" TMPDIR="$scratch/tmp" \
  XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" \
  "$@"

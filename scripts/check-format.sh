#!/usr/bin/env bash
# Fails when a C++ source file differs from what the repository's .clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."

sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.hpp' '*.h'
  else
    find . \( -name .git -o -name '.deps' -o -name 'build*' \) -prune -o \
      \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) -print0
  fi
}
sources | xargs -0 clang-format --dry-run --Werror
